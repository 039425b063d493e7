#include "map/map.h"

#include <atomic>

#include "resources/texts.h"

namespace oxar::carto {
namespace {

/// "Map", "Map2", "Map3" and so on, for as long as the process runs. Tile jobs make maps on several threads.
String NextDefaultName() {
    static std::atomic<int32_t> maps_made = 0;
    const int32_t number = ++maps_made;
    const String name = LoadText(TextId::Map);
    return number > 1 ? String::Format(u"%s%d", name, number) : name;
}

}  // namespace

Map::Map(IUnknown* outer) : MapBase(outer) {
    for (const IID& events :
         {IActiveViewEvents::kIid, IMapEvents::kIid, IMapEvents2::kIid, IMapEvents3::kIid, IDynamicMapEvents::kIid}) {
        AddConnectionPoint(events);
    }
    document_.name = NextDefaultName();
    Create(CLSID_GeographicTransformationSet, reference_.transformations);
    LoadDefaultLabelEngine();
    InitializeView();
    CheckDisplayTransformation();

    if (SUCCEEDED(Create(CLSID_BasicGraphicsLayer, graphics_.basic))) {
        if (const auto layer = graphics_.basic.As<ILayer>())
            layer->SetName(BString(LoadText(TextId::DefaultGraphicsLayerName)));
        graphics_.basic->Attach(display_.screen);
        graphics_.active = graphics_.basic;
        RegisterGraphicsLayer(graphics_.basic, /*attach=*/false);
    }
}

Map::~Map() {
    // The steps below hand the map to others, whose references must not bring the count to zero a second time.
    InternalAddRef();
    TearDownView();
    UnregisterGraphicsLayer(graphics_.basic, /*detach=*/false);
    ClearMapSurrounds();
    ClearLayers();
    bookmarks_.ReleaseAndClear();
    RemoveAllStandaloneTables();
    ClearMapEventQueue();
    EndLifetime();
}

ComPtr<IDisplayTransformation> Map::Transformation() const {
    return Get(display_.screen, &IDisplay::GetTransformation);
}

double Map::MapScale() const {
    return Get(Transformation(), &IDisplayTransformation::GetScale);
}

void Map::CheckDisplayTransformation() {
    const auto scales = Transformation().As<IScaleList>();
    if (scales && Get(scales, &IScaleList::GetScaleCount) < 1) scales->LoadDefaultScales();
}

}  // namespace oxar::carto

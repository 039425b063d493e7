/*
 * Reads a map's shape, credits and selections through its interfaces. The functions for shapes
 * start from the frame of the display transformation or from the full extent, and hand out
 * geometries in the map's spatial reference. Those for layers let FindMatchingLayers collect the
 * layers that answer an interface and then work through the list.
 */
#include "platform/quire/map_queries.h"

#include <algorithm>
#include <chrono>

#include "oxar/carto/active_view.h"
#include "oxar/carto/map.h"
#include "oxar/carto/map_contents.h"
#include "oxar/carto/standalone_table.h"
#include "oxar/com/persistence.h"
#include "oxar/suite/data_layers.h"
#include "oxar/suite/display.h"
#include "oxar/suite/geometry_helpers.h"
#include "oxar/suite/geometry_operators.h"
#include "oxar/suite/layer_options.h"
#include "oxar/suite/relationships.h"
#include "platform/lamina/moments.h"
#include "platform/quire/layer_search.h"

namespace oxar {
namespace {

ComPtr<IGeometry> FrameShapeOf(IMap* map) {
    return Get(GetTransform(map).As<ITransformationFrame>(), &ITransformationFrame::GetFrameShape);
}

// A polygon is cloned before its reference is set, so the caller's shape keeps its own. Any other
// shape, such as an envelope, becomes the rectangle of its bounds.
ComPtr<IGeometry> PolygonFrom(IGeometry* shape, ISpatialReference* reference) {
    if (!Supports<IPolygon>(shape)) return MakeRectangle(BoundsOf(shape), reference);
    auto polygon = CloneOf(shape);
    if (polygon) polygon->SetSpatialReference(reference);
    return polygon;
}

void DropEmptySelection(ITableSelection* owner) {
    const auto selection = Get(owner, &ITableSelection::GetSelectionSet);
    // The set is replaced by null. An owner without a set is left alone.
    if (selection && Get(selection, &ISelectionSet::GetCount) == 0) owner->SetSelectionSet(nullptr);
}

}  // namespace

ComPtr<IDisplayTransformation> GetTransform(IMap* map) {
    return Get(Get(As<IActiveView>(map), &IActiveView::GetScreenDisplay), &IDisplay::GetTransformation);
}

ComPtr<IEnvelope> GetOutputExtent(IMap* map) {
    // A frame that is not an upright rectangle gives the box around it, which is larger than the
    // frame.
    return MakeEnvelope(BoundsOf(FrameShapeOf(map)), Get(map, &IMap::GetSpatialReference));
}

ComPtr<IGeometry> GetMapShape(IMap* map, bool full_extent, bool clipped) {
    if (!map) return nullptr;
    const ComPtr<IGeometry> area =
        full_extent ? ComPtr<IGeometry>(Get(As<IActiveView>(map), &IActiveView::GetFullExtent)) : FrameShapeOf(map);
    auto shape = PolygonFrom(area, Get(map, &IMap::GetSpatialReference));
    const auto clip = clipped ? Get(map, &IMap::GetClipGeometry) : nullptr;
    // When no clipping is asked for, or the clip geometry is empty, the shape goes out whole.
    return IsEmptyGeometry(clip) ? shape
                                 : Get(shape.As<ITopologicalOperator>(), &ITopologicalOperator::Intersect, clip);
}

void ChangeSpatialReference(IGeometry* geometry, ISpatialReference* from, ISpatialReference* to, IEnvelope* fallback) {
    if (!geometry) return;
    // Noted before projecting, since afterwards a geometry that was empty from the start looks the
    // same as one that the projection emptied. Only the second kind takes the fallback.
    const bool had_content = !IsEmptyGeometry(geometry);
    // Without `from`, the geometry's own reference is the one it is projected out of.
    if (from) geometry->SetSpatialReference(from);
    geometry->Project(to);
    if (had_content && IsEmptyGeometry(geometry) && fallback) {
        // The fallback is written into the caller's object, which stays the same object. Its
        // coordinates are not projected here, so they have to be in `to` already. A geometry that
        // is neither an envelope nor a collection of parts stays empty.
        if (const auto envelope = As<IEnvelope>(geometry)) {
            fallback->QueryEnvelope(envelope);
        } else if (const auto parts = As<IPartCollection>(geometry)) {
            parts->SetRectangle(fallback);
        }
    }
    // Set last, so that the geometry is given `to` after the fallback has been written into it
    // too.
    geometry->SetSpatialReference(to);
}

void ClearZeroSelections(IMap* map, bool with_tables) {
    LayerList layers;
    // Layers that cannot reach their data are included, so their empty selections go as well.
    FindMatchingLayers(map, ITableSelection::kIid, true, false, false, layers);
    for (const auto& layer : layers) DropEmptySelection(layer.As<ITableSelection>());
    if (!with_tables) return;

    const auto tables = As<IStandaloneTableCollection>(map);
    const int32_t count = Get(tables, &IStandaloneTableCollection::GetStandaloneTableCount);
    for (int32_t index = 0; index < count; ++index) {
        DropEmptySelection(Get(tables, &IStandaloneTableCollection::GetStandaloneTable, index).As<ITableSelection>());
    }
}

std::u16string GetServiceLayerCredits(IMap* map, std::u16string_view title, bool with_hidden,
                                      std::u16string_view separator) {
    LayerList layers;
    // Wrappers are taken off, because the credits are asked of the layer behind them. Layers that
    // cannot reach their data are passed over even with `with_hidden`.
    FindMatchingLayers(map, IServiceLayer::kIid, true, true, false, layers, true);

    std::vector<std::u16string> seen;
    std::u16string text;
    for (const auto& layer : layers) {
        if (!with_hidden && !Get(As<IMapLayers>(map), &IMapLayers::IsLayerShown, layer)) continue;
        auto credits = Get(layer.As<IServiceLayer>(), &IServiceLayer::GetCredits).Text();
        // Credits are compared exactly, so texts that differ in case both stay. They keep the
        // order in which they were first met: A, B, A with the title "Sources" and the separator
        // ": " gives "Sources: A; B".
        if (credits.empty() || std::find(seen.begin(), seen.end(), credits) != seen.end()) continue;
        text += (text.empty() ? u"" : u"; ") + credits;
        seen.push_back(std::move(credits));
    }
    return text.empty() || title.empty() ? text : std::u16string(title).append(separator).append(text);
}

bool CanGetRowCount(IUnknown* table) {
    // A join has to be carried out in full to be counted.
    const auto shown = Get(As<IDisplayTable>(table), &IDisplayTable::GetDisplayTable);
    // The join may sit on the table itself or on the table it displays, so both are tested. A null
    // table gives false.
    return table && !Supports<IJoinedTable>(table) && !Supports<IJoinedTable>(shown);
}

Variant GetCurrentDate() {
    Variant now = Variant::Typed(VT_DATE);
    // Fractions of a second are cut off.
    now.date = MomentOf(std::chrono::time_point_cast<std::chrono::seconds>(std::chrono::system_clock::now()));
    return now;
}

}  // namespace oxar

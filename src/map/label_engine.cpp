/// Which engine places the map's labels, and keeping the layers' label classes fit for it.

#include "map/map.h"
#include "oxar/suite/layer_options.h"
#include "platform/kernos/activation.h"
#include "platform/kernos/settings.h"

namespace oxar::carto {
namespace {

ComPtr<ILabelEngine> CreateUsersLabelEngine() {
    CRegKey settings;
    settings.Open(HKEY_CURRENT_USER, u"SOFTWARE\\OXAR\\Pentar\\Settings");
    String text;
    settings.QueryValue(u"DefaultLabelEngine", text);
    CLSID id{};
    return !text.empty() && SUCCEEDED(CLSIDFromString(text.c_str(), &id)) ? Create<ILabelEngine>(id) : nullptr;
}

CLSID GetEnginePropertiesClass(ILabelEngine* engine) {
    return Get(Get(engine, &ILabelEngine::GetPropertiesClass).As<IRawIdentifier>(), &IRawIdentifier::GetGuid);
}

bool BelongToEngine(ILabelEngineProperties* properties, ILabelEngine* engine) {
    return properties && Get(As<IPersistStream>(properties), &IPersist::GetClassID) == GetEnginePropertiesClass(engine);
}

ComPtr<ILabelEngine> FindEngineFor(ILabelEngineProperties* properties) {
    CategoryMgr engines(CATID_LabelEngines);
    while (auto engine = engines.CreateNext<ILabelEngine>()) {
        if (BelongToEngine(properties, engine)) return engine;
    }
    return nullptr;
}

/// Null when the layer's classes suit the engine as they are, or no converter knows them.
ComPtr<ILabelClassCollection> ConvertLabelClasses(ILabelledLayer* layer, IUnknown* settings,
                                                  IDisplayTransformation* transformation) {
    const auto classes = Get(layer, &ILabelledLayer::GetEngineLabelClasses);
    if (!classes || Get(classes, &ILabelClassCollection::SuitsEngine, settings)) return nullptr;

    CategoryMgr converters(CATID_LabelConverters);
    while (const auto converter = converters.CreateNext<ILabelConverter>()) {
        if (!Get(converter, &ILabelConverter::CanConvert, classes, settings)) continue;
        const int32_t shape_type = Get(As<ILayerRefreshArea>(layer), &ILayerRefreshArea::GetLabelShapeType);
        return Get(converter, &ILabelConverter::Convert, shape_type, transformation, classes,
                   Get(layer, &ILabelledLayer::GetLabelClasses), settings);
    }
    return nullptr;
}

}  // namespace

void Map::LoadDefaultLabelEngine() {
    labels_.default_engine = CreateUsersLabelEngine();
    if (!labels_.default_engine) Create(CLSID_LabelEngine, labels_.default_engine);
}

HRESULT Map::GetLabelEngine(ILabelEngine** engine) {
    OXAR_CLEAR_OUT(engine);
    EnsureLabelEngine();
    return labels_.overposter ? labels_.overposter.CopyTo(engine) : E_FAIL;
}

HRESULT Map::SetLabelEngine(ILabelEngine* engine) {
    return InstallLabelEngine(engine, /*notify_basemaps=*/true);
}

HRESULT Map::GetLabelEngineProperties(ILabelEngineProperties** properties) {
    OXAR_CLEAR_OUT(properties);
    if (!labels_.properties) EnsureLabelEngine();
    return labels_.properties.CopyTo(properties);
}

HRESULT Map::SetLabelEngineProperties(ILabelEngineProperties* properties) {
    if (!properties) return E_POINTER;
    AdoptLabelEngineProperties(properties);
    // The engine that these properties belong to is looked for when one is next needed.
    labels_.overposter = nullptr;
    return S_OK;
}

void Map::EnsureLabelEngine() {
    if (labels_.overposter) return;
    if (labels_.properties) {
        labels_.overposter = FindEngineFor(labels_.properties);
    } else {
        InstallLabelEngine(labels_.default_engine, /*notify_basemaps=*/false);
    }
}

HRESULT Map::InstallLabelEngine(ILabelEngine* engine, bool notify_basemaps) {
    if (!engine) return E_INVALIDARG;
    labels_.overposter = engine;
    if (BelongToEngine(labels_.properties, engine)) return S_OK;
    AdoptLabelEngineProperties(Create<ILabelEngineProperties>(GetEnginePropertiesClass(engine)));
    if (notify_basemaps) NotifyBasemapLayers(nullptr, VARIANT_TRUE);
    return S_OK;
}

void Map::AdoptLabelEngineProperties(ILabelEngineProperties* properties) {
    if (!properties) return;
    labels_.properties = properties;
    const auto settings = LabelEngineSettings();
    for (ILayer* layer : CollectMatchingLayers(ILabelledLayer::kIid, /*with_graphics=*/false, /*unwrap=*/true)) {
        AdaptLayerLabelsToEngine(layer, settings);
    }
}

ComPtr<IUnknown> Map::LabelEngineSettings() {
    return Get(Get(this, &IMap::GetLabelEngineProperties), &ILabelEngineProperties::GetEngineSettings);
}

void Map::AdaptLayerLabelsToEngine(ILayer* layer, IUnknown* settings) {
    if (!settings) return;
    const auto labelled = As<ILabelledLayer>(layer);
    if (!labelled) {
        for (ILayer* member : MembersOf(layer)) AdaptLayerLabelsToEngine(member, settings);
        return;
    }
    const auto converted = ConvertLabelClasses(labelled, settings, Transformation());
    labelled->SetLabelEngineSettings(settings);
    if (converted) labelled->SetLabelClasses(converted);
}

}  // namespace oxar::carto

/// The map cache: local copies of the features in view. The workspaces keep them; the map says when and where.
#include <algorithm>

#include "map/layer_tree.h"
#include "map/map.h"
#include "map/symbol_size.h"
#include "oxar/com/errors.h"
#include "oxar/suite/data_layers.h"
#include "oxar/suite/geodatabase.h"
#include "oxar/suite/geometry_helpers.h"
#include "oxar/suite/geometry_operators.h"
#include "resources/texts.h"

namespace oxar::carto {
namespace {

using Workspaces = std::vector<ComPtr<IUnknown>>;

/// The workspaces under a map's layers that can cache, and how far symbols reach beyond their features.
struct CacheSources {
    Workspaces workspaces;
    double largest_symbol_size = 0;
};

void CollectCacheDatasets(const LayerList& layers, IDisplay* display, CacheSources& sources) {
    for (const auto& layer : layers) {
        if (Supports<IGroupLayer>(layer)) {
            CollectCacheDatasets(MembersOf(layer), display, sources);
        } else if (const auto features = layer.As<IFeatureLayer>()) {
            sources.largest_symbol_size = std::max(sources.largest_symbol_size, GetLayerMaxSymbolSize(layer, display));
            const auto dataset = Get(features, &IFeatureLayer::GetFeatureClass).As<IDataset>();
            const auto workspace = Get(dataset, &IDataset::GetWorkspace).As<IUnknown>();
            if (Supports<IWorkspaceCache>(workspace) && std::ranges::count(sources.workspaces, workspace) == 0) {
                sources.workspaces.push_back(workspace);
            }
        }
    }
}

CacheSources FindCacheSources(const LayerList& layers, IDisplay* display) {
    CacheSources sources;
    CollectCacheDatasets(layers, display, sources);
    return sources;
}

void EmptyCacheWorkspaces(Workspaces& workspaces) {
    for (const auto& workspace : std::exchange(workspaces, {})) workspace.As<IWorkspaceCache>()->EmptyCache();
}

void RebuildCacheWorkspaceSet(MapCacheState& cache, const LayerList& layers, IDisplay* display) {
    EmptyCacheWorkspaces(cache.workspaces);
    CacheSources sources = FindCacheSources(layers, display);
    cache.workspaces = std::move(sources.workspaces);
    cache.largest_symbol_size = sources.largest_symbol_size;
}

bool HasValidCache(IUnknown* workspace) {
    return Get(As<IWorkspaceCache>(workspace), &IWorkspaceCache::IsCacheValid);
}

/// The names of the data sets to cache: those of the layers that reach their data and are not hidden below this scale.
HRESULT CollectCacheLayerNames(const LayerList& data_layers, double scale, ComPtr<INameList>& names) {
    constexpr double kScaleTolerance = 1e-12;
    OXAR_RETURN_IF_FAILED(Create(CLSID_NameList, names));
    if (scale > 1) scale = RoundScaleForTest(scale);
    for (const auto& layer : data_layers) {
        const double limit = Get(layer, &ILayer::GetLowerScaleLimit);
        const bool in_range = scale == 0 || limit == 0 || (limit - scale) / scale <= kScaleTolerance;
        if (!Get(layer, &ILayer::GetValid) || !in_range) continue;
        if (const auto name = Get(layer.As<IDataLayer>(), &IDataLayer::GetDataSourceName).As<IDatasetName>()) {
            names->Add(Get(name, &IDatasetName::GetName));
        }
    }
    return S_OK;
}

/// By how much the cached area exceeds the view, so that the symbols of features just outside it are drawn too.
double EnlargementFactor(const WKSEnvelope& view, double margin) {
    constexpr double kDefaultFactor = 1.2;
    constexpr double kMarginsPerView = 2.3000000000000003;
    const double side = std::min(view.Width(), view.Height());
    return margin > 0 && side > 0 ? margin * kMarginsPerView / side + 1 : kDefaultFactor;
}

HRESULT BuildWorkspaceCache(IUnknown* workspace, IDisplayTransformation* transformation, const LayerList& data_layers,
                            ITrackCancel* tracker, MapCacheState& cache) {
    if (!Supports<IFillableWorkspace>(workspace)) return S_OK;
    if (!transformation) return E_FAIL;
    ComPtr<IEnvelope> view;
    OXAR_RETURN_IF_FAILED(transformation->GetFittedBounds(view.Put()));
    const auto fill = As<IWorkspaceCacheFill>(workspace);
    if (!fill) return S_OK;

    ComPtr<INameList> names;
    OXAR_RETURN_IF_FAILED(
        CollectCacheLayerNames(data_layers, Get(transformation, &IDisplayTransformation::GetScale), names));
    const double factor = EnlargementFactor(BoundsOf(view), cache.largest_symbol_size);
    OXAR_RETURN_IF_FAILED(fill->FillCache(0, view, names, factor, tracker));
    return Store(cache.extent, CloneOf(view));
}

void WarnOfFailedFill() {
    const String description = ErrorText();
    if (!description.empty()) KxMessageBox(nullptr, description, LoadText(TextId::MapCacheCaption), MB_ICONWARNING);
}

bool IsBeyondScaleLimit(const MapCacheState& cache, double scale) {
    return cache.scale_limit && scale > cache.max_scale;
}

bool IsViewCached(IMapCache* cache, IDisplayTransformation* transformation) {
    const auto extent = Get(cache, &IMapCache::GetCacheExtent);
    return !IsEmptyGeometry(extent) && Get(extent.As<IRelationalOperator>(), &IRelationalOperator::Contains,
                                           Get(transformation, &IDisplayTransformation::GetFittedBounds));
}

}  // namespace

HRESULT Map::BuildMapCache() {
    if (map_cache_.building) return S_OK;
    const ScopedValue building(map_cache_.building, true);
    if (IsEmptyGeometry(map_cache_.extent)) RebuildCacheWorkspaceSet(map_cache_, layers_, display_.screen);
    const auto tracker = Create<ITrackCancel>(CLSID_DisplayCancelTracker);

    FireEvent(this, &IMapEvents3::OnBeforeCacheBuild, AsMap());
    // A fill may dispatch messages that empty the set, so a copy is walked.
    for (const auto& workspace : Workspaces(map_cache_.workspaces)) {
        if (tracker) tracker->ClearCancelled();
        const HRESULT filled = Guarded([&] {
            return BuildWorkspaceCache(workspace, Transformation(), CollectMatchingLayers(IDataLayer::kIid), tracker,
                                       map_cache_);
        });
        if (FAILED(filled)) WarnOfFailedFill();
        // What was filled after such an emptying is out of date, and no later one would reach it.
        if (map_cache_.workspaces.empty()) workspace.As<IWorkspaceCache>()->EmptyCache();
        if (FAILED(filled) || map_cache_.workspaces.empty() || !HasValidCache(workspace)) {
            EmptyMapCache();
            break;
        }
    }
    FireEvent(this, &IMapEvents3::OnAfterCacheBuild, AsMap());
    return S_OK;
}

HRESULT Map::EmptyMapCache() {
    EmptyCacheWorkspaces(map_cache_.workspaces);
    if (map_cache_.extent) map_cache_.extent->SetEmpty();
    return S_OK;
}

HRESULT Map::HasCacheableWorkspaces(VARIANT_BOOL* has) {
    if (!has) return E_POINTER;
    if (std::exchange(map_cache_.layer_set_dirty, false)) {
        const CacheSources sources = FindCacheSources(layers_, display_.screen);
        map_cache_.largest_symbol_size = sources.largest_symbol_size;
        map_cache_.has_workspaces = ToVariantBool(!sources.workspaces.empty());
    }
    return CopyOut(map_cache_.has_workspaces, has);
}

HRESULT Map::GetCacheExtent(IEnvelope** extent) {
    OXAR_CLEAR_OUT(extent);
    if (!map_cache_.building && !std::ranges::all_of(map_cache_.workspaces, HasValidCache)) EmptyMapCache();
    return CloneOf(map_cache_.extent).CopyTo(extent);
}

HRESULT Map::PutAutoCache(VARIANT_BOOL on) {
    map_cache_.automatic = on;
    if (on == VARIANT_TRUE) AutoBuildMapCache(display_.screen);
    return S_OK;
}

void Map::AutoBuildMapCache(IDisplay* display) {
    if (!map_cache_.automatic || !display || IsBeyondScaleLimit(map_cache_, MapScale())) return;
    if (!IsViewCached(this, Transformation())) BuildMapCache();
}

HRESULT Map::RefreshMapCacheIfAuto() {
    if (map_cache_.automatic && (!map_cache_.scale_limit || MapScale() < map_cache_.max_scale)) BuildMapCache();
    return S_OK;
}

HRESULT Map::GetAutoCache(VARIANT_BOOL* on) {
    return CopyOut(map_cache_.automatic, on);
}

HRESULT Map::SetCacheMaxScale(double scale) {
    return Store(map_cache_.max_scale, scale);
}

HRESULT Map::GetCacheMaxScale(double* scale) {
    return CopyOut(map_cache_.max_scale, scale);
}

HRESULT Map::GetCacheScaleLimit(VARIANT_BOOL* on) {
    return CopyOut(map_cache_.scale_limit, on);
}

HRESULT Map::SetCacheScaleLimit(VARIANT_BOOL on) {
    return Store(map_cache_.scale_limit, on);
}

HRESULT Map::SetStateSwitch(VARIANT_BOOL on) {
    if (!on) caches_.shared_cache = VARIANT_FALSE;
    return Store(document_.state_switch, on);
}

HRESULT Map::GetStateSwitch(VARIANT_BOOL* on) {
    return CopyOut(document_.state_switch, on);
}

HRESULT Map::GetContentsPage(IUnknown**) {
    return E_NOTIMPL;
}

HRESULT Map::GetView(IActiveView** view) {
    return CopyOut(this, view);
}

}  // namespace oxar::carto

// Nothing is redrawn unless it was invalidated. A refresh picks, phase by phase, the caches and areas that a change
// touches, and notes where the next draw has to start.

#include <algorithm>

#include "map/layer_tree.h"
#include "map/map.h"
#include "mapview/draw_scopes.h"
#include "mapview/layer_traits.h"
#include "oxar/carto/invalid_area.h"
#include "oxar/suite/geometry_helpers.h"
#include "oxar/suite/legend_info.h"

namespace oxar::carto {

/// What a partial refresh is narrowed to. Any of the objects may be null, except the last.
struct RefreshRequest {
    IUnknown* data;
    IEnvelope* area;
    double margin;
    IEnvelope* touched;  ///< Grows by what is invalidated, for the view's listeners.
};

namespace {

/// From this many selected features on, redrawing all is cheaper than finding out where they are.
constexpr uint32_t kManySelectedFeatures = 100;
constexpr double kMinSelectionMargin = 4;

}  // namespace

HRESULT Map::RefreshAll() {
    if (!display_.screen) return E_FAIL;
    {
        const ScopedValue muted(display_.events_muted, true);
        display_.screen->Invalidate(nullptr, VARIANT_TRUE, kAllCaches);
    }
    caches_.full_redraw = true;
    NotifyLayersOfViewChange();
    return PartialRefresh(ViewPhase::RefreshAll, nullptr, nullptr);
}

HRESULT Map::PartialRefresh(ViewPhase phases, IUnknown* data, IEnvelope* area) {
    return RefreshViewCaches(phases, data, area, 0);
}

HRESULT Map::RefreshViewCaches(ViewPhase phases, IUnknown* data, IEnvelope* area, double margin) {
    return Guarded([&] {
        const BusyScope busy(display_.screen);
        if (!display_.view_active) return S_OK;
        const ScopedValue no_draw(draw_.no_draw, VARIANT_TRUE);

        const auto touched = MakeEnvelope();
        if (!touched) return E_OUTOFMEMORY;
        if (area && phases != ViewPhase::RefreshAll) area->QueryEnvelope(touched);
        if (!InvalidatePhases(phases, {data, area, margin, touched})) return S_OK;

        SyncDisplayTransformation();
        FireEvent(this, &IActiveViewEvents::OnViewRefreshed, static_cast<IActiveView*>(this), phases, Variant(data),
                  IsEmptyGeometry(touched) ? nullptr : touched.Get());
        return S_OK;
    });
}

HRESULT Map::PartialRefreshUninterrupted(ViewPhase phases, IUnknown* data, IEnvelope* area) {
    return RefreshUninterrupted(phases, data, area, 0);
}

HRESULT Map::RefreshUninterrupted(ViewPhase phases, IUnknown* data, IEnvelope* area, double margin) {
    if (phases == ViewPhase::Foreground) return RefreshViewCaches(phases, data, area, margin);

    if (phases == ViewPhase::Geography) {
        // Caches that depend on what lies below them are about to lose that mark, so they are invalidated by hand.
        const auto control = display_.screen.As<IScreenCacheControl>();
        const auto invalidate_if_dependent = [&](CacheId id) {
            if (Get(control, &IScreenCacheControl::GetCacheFlags, id) & kCacheAlwaysDirty) InvalidateCache(id, area, 0);
        };
        for (int32_t above = FindTopLevelLayerIndex(As<ILayer>(data)) - 1; above >= 0; --above)
            invalidate_if_dependent(LayerCacheId(above));
        if (caches_.annotation_id >= 0) invalidate_if_dependent(caches_.annotation_id);
    }

    const ScopedValue quiet(draw_.layer_notice_suppressed, true);
    draw_.uninterrupted = true;
    MarkDirtyLayerCaches();
    RefreshViewCaches(phases, data, area, margin);
    return S_OK;
}

HRESULT Map::RefreshLayer(IUnknown* layer) {
    const auto refreshed = As<ILayer>(layer);
    if (!refreshed) return E_INVALIDARG;
    if (const int32_t index = FindTopLevelLayerIndex(refreshed); index >= 0) InvalidateLayerCacheAt(index);
    return S_OK;
}

HRESULT Map::RebuildLayerCaches() {
    if (const auto screen = display_.screen.As<ITransformEvents>())
        screen->VisibleBoundsChanged(Transformation(), VARIANT_TRUE);
    AssignLayerCaches();
    RefreshAll();
    return S_OK;
}

HRESULT Map::GetIncrementalRedraw(VARIANT_BOOL* on) {
    return CopyOut(draw_.incremental_redraw, on);
}

HRESULT Map::SetIncrementalRedraw(VARIANT_BOOL on) {
    return Store(draw_.incremental_redraw, on != VARIANT_FALSE);
}

HRESULT Map::GetPhaseCacheId(ViewPhase phase, IUnknown* data, int16_t* cache) {
    switch (phase) {
        case ViewPhase::Geography: {
            const auto layer = As<ILayer>(data);
            if (layer && GetLayerDrawKind(layer) == LayerDrawKind::Graphics)
                return CopyOut(caches_.annotation_id, cache);
            const int32_t index = FindTopLevelLayerIndex(layer);
            return CopyOut(index < 0 ? kCompositeCache : LayerCacheId(index), cache);
        }
        case ViewPhase::GeoSelection: return CopyOut(caches_.selection_id, cache);
        case ViewPhase::Graphics: return CopyOut(caches_.annotation_id, cache);
        case ViewPhase::Background:
        case ViewPhase::GraphicSelection: return CopyOut(kCompositeCache, cache);
        default: return CopyOut(kNoCache, cache);
    }
}

HRESULT Map::NotifyLayersOfViewChange() {
    if (draw_.layer_notice_suppressed) return S_OK;
    for (const auto& layer : CollectMatchingLayers(IDynamicLegendLayer::kIid))
        layer.As<IDynamicLegendLayer>()->NoteRefreshed();
    return S_OK;
}

bool Map::InvalidatePhases(ViewPhase phases, const RefreshRequest& request) {
    const ScopedValue muted(display_.events_muted, true);
    InvalidateCancelledRegion();
    if (phases == ViewPhase::RefreshAll) {
        display_.screen->Invalidate(nullptr, VARIANT_TRUE, kAllCaches);
        return true;
    }

    bool changed = HasPhase(phases, ViewPhase::Background | ViewPhase::Foreground);
    if (HasPhase(phases, ViewPhase::Background)) InvalidateCache(BackgroundCacheId(), request.area, request.margin);
    if (HasPhase(phases, ViewPhase::Geography)) changed |= InvalidateGeography(request);
    if (HasPhase(phases, ViewPhase::Graphics)) changed |= InvalidateGraphics(request);
    if (HasPhase(phases, ViewPhase::GeoSelection)) changed |= InvalidateGeoSelection(request);
    if (HasPhase(phases, ViewPhase::GraphicSelection)) changed |= InvalidateGraphicSelection(request);
    if (HasPhase(phases, ViewPhase::Foreground)) InvalidateCache(kNoCache, request.area, request.margin);
    return changed;
}

void Map::InvalidateCancelledRegion() {
    if (draw_.guard != DrawGuard::Idle || !draw_.cancelled_region || !draw_.incremental_redraw) return;
    display_.screen->Invalidate(std::exchange(draw_.cancelled_region, nullptr), VARIANT_TRUE, kAllCaches);
    display_.screen->Invalidate(nullptr, VARIANT_FALSE, kCompositeCache);
    caches_.full_redraw = true;
}

bool Map::InvalidateGeography(const RefreshRequest& request) {
    if (!request.data) return InvalidateAllLayerCaches(request.area, request.margin);
    const auto layer = As<ILayer>(request.data);
    if (layer) RefreshLayerCache(layer, request.area, request.margin);
    return layer != nullptr;
}

bool Map::InvalidateGraphics(const RefreshRequest& request) {
    IScreenDisplay* const screen = display_.screen;
    CacheId& cache = caches_.annotation_id;
    if (!HasGraphicsPhaseContent() && !HasPhaseFlag(ViewPhase::Graphics)) {
        if (cache > 0) screen->RemoveCache(std::exchange(cache, kCompositeCache));
        return false;
    }

    if (cache < 0) {
        screen->AddCache(&cache);
        OrderLayerCaches();
        const auto control = As<IScreenCacheControl>(screen);
        if (control && !draw_.uninterrupted) control->ChangeCacheFlags(cache, kCacheAlwaysDirty, 0);
    }
    ComPtr<IGeometry> area = request.area;
    if (!area)
        area = Get(Get(As<IElement>(request.data), &IElement::GetRefreshArea), &IElementRefreshArea::GetAreaToRefresh,
                   screen);
    InvalidateCache(cache, area, request.margin);
    request.touched->Union(area);
    return true;
}

bool Map::InvalidateGeoSelection(const RefreshRequest& request) {
    CacheId& cache = caches_.selection_id;
    if (cache < 0 && !layers_.empty()) {
        display_.screen->AddCache(&cache);
        OrderLayerCaches();
    }

    IEnvelope* area = request.area;
    if (!area) {
        const uint32_t count = Get(this, &IMap::GetSelectionCount);
        if (count == 0 && !HasPhaseFlag(ViewPhase::GeoSelection)) return false;
        if (count > 0 && count < kManySelectedFeatures) {
            AddSelectedFeaturesTo(request.touched);
            if (!IsEmptyGeometry(request.touched)) area = request.touched;
        }
    }
    InvalidateCache(cache, area, request.margin);
    return true;
}

void Map::AddSelectedFeaturesTo(IEnvelope* area) {
    const auto features = Get(this, &IMap::GetFeatureSelection).As<IEnumFeature>();
    while (const auto feature = NextItem(features)) {
        area->Union(Get(feature, &IFeature::GetExtent));
        const auto edited = Get(feature.As<IFeatureRedrawArea>(), &IFeatureRedrawArea::GetInvalidArea);
        if (edited) edited->Invalidate(caches_.selection_id);
    }
    const double margin = GetSelectionMargin();
    area->Expand(margin, margin, VARIANT_FALSE);
}

bool Map::InvalidateGraphicSelection(const RefreshRequest& request) {
    const auto bounds = Get(this, &IGraphicsContainerSelect::GetSelectionBounds, display_.screen);
    if (!bounds && !HasPhaseFlag(ViewPhase::GraphicSelection)) return false;
    display_.screen->Invalidate(bounds, VARIANT_TRUE, kCompositeCache);
    request.touched->Union(bounds);
    return true;
}

bool Map::InvalidateAllLayerCaches(IGeometry* area, double margin) {
    for (const CacheId cache : caches_.layer_ids) InvalidateCache(cache, area, margin);
    caches_.full_redraw = true;
    return !caches_.layer_ids.empty();
}

void Map::RefreshLayerCache(ILayer* layer, IEnvelope* given_area, double margin) {
    const ComPtr<IEnvelope> area = given_area ? ComPtr(given_area) : GetLayerRefreshArea(layer);
    if (const int32_t index = FindTopLevelLayerIndex(layer); index < 0) {
        InvalidateAllLayerCaches(area, margin);
    } else {
        // Layers that share a cache are redrawn together, from the lowest of them.
        const CacheId cache = Get(this, &IActiveView::GetPhaseCacheId, ViewPhase::Geography, layer);
        LayerRange run{index, index};
        while (run.top > 0 && LayerCacheId(run.top - 1) == cache) --run.top;
        while (run.bottom < LayerCount() - 1 && LayerCacheId(run.bottom + 1) == cache) ++run.bottom;
        caches_.pending_redraw.front() = std::max(caches_.pending_redraw.front(), run.bottom);

        InvalidateCache(cache, area, margin);
        for (int32_t above = run.top - 1; above >= 0 && !draw_.uninterrupted; --above) {
            if (IsLayerCacheAlwaysDirty(layers_[above], MapScale())) InvalidateCache(LayerCacheId(above), area, margin);
        }
    }

    if (LayerHasSelectedFeatures(layer)) {
        margin = std::max(margin, kMinSelectionMargin);
        InvalidateCache(caches_.selection_id, area, margin);
    }
    if (HasLayerDrawFlagInTree(layer)) {
        InvalidateCache(caches_.annotation_id, nullptr, margin);  // one label that moves may move all others
    } else if (LayerAffectsGraphicsPhase(layer)) {
        InvalidateCache(caches_.annotation_id, area, margin);
    }
    if (const auto legend = As<IDynamicLegendLayer>(layer)) legend->NoteRefreshed();
}

void Map::InvalidateCache(CacheId id, IGeometry* area, double margin) {
    if (const auto screen = display_.screen.As<IAreaInvalidation>())
        screen->InvalidateArea(area, margin, VARIANT_TRUE, id);
}

void Map::RefreshLayersOnTransform() {
    const double scale = MapScale();
    const auto follows_view = [scale](ILayer* layer) {
        return IsLayerShownAtScale(layer, scale) &&
               (Get(As<ILayerTransformRedraw>(layer), &ILayerTransformRedraw::GetRedrawOnTransform) == VARIANT_TRUE ||
                IsLayerCacheAlwaysDirty(layer, scale));
    };
    const LayerList layers = CollectMatchingLayers(ILayer::kIid);
    if (std::any_of(layers.begin(), layers.end(), follows_view)) PartialRefresh(ViewPhase::Geography, nullptr, nullptr);
}

std::vector<CacheId> Map::CollectDistinctCacheIds(LayerRange range) const {
    std::vector<CacheId> ids;
    CacheId previous = kUnassignedCache;
    for (int32_t index = range.bottom; index >= range.top; --index) {
        const CacheId id = LayerCacheId(index);
        if (std::exchange(previous, id) != id) ids.push_back(id);
    }
    return ids;
}

bool Map::IsAnyCacheDirty(LayerRange range) const {
    const auto ids = CollectDistinctCacheIds(range);
    return std::any_of(ids.begin(), ids.end(), [this](CacheId id) { return IsCacheDirty(id); });
}

}  // namespace oxar::carto

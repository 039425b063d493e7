/// Which screen cache each top-level layer draws into. A layer with a cache of its own is not redrawn when its
/// neighbours change; the others share one cache for each unbroken run.

#include <algorithm>

#include "map/layer_tree.h"
#include "map/map.h"
#include "platform/os/gdi.h"
#include "platform/os/heap.h"

namespace oxar::carto {
namespace {

/// Beyond this share of the machine's memory, only layers that insist get a cache of their own.
constexpr double kCacheShareOfMemory = 0.15;

int64_t GetDisplayCacheBitmapBytes(IScreenDisplay* screen) {
    const OLE_HANDLE dc = Get(screen, &IScreenDisplay::GetCacheDeviceContext, kCompositeCache);
    BITMAP bitmap{};
    if (!dc || !GetObjectW(GetCurrentObject(FromOleHandle<HDC>(dc), OBJ_BITMAP), sizeof bitmap, &bitmap)) return 0;
    const int64_t row_bytes = (int64_t{bitmap.bmBitsPixel} * bitmap.bmWidth + 31) / 32 * 4;
    return row_bytes * bitmap.bmHeight;
}

double CacheBudgetBytes() {
    MEMORYSTATUS memory{};
    GlobalMemoryStatus(&memory);
    return kCacheShareOfMemory * static_cast<double>(memory.dwTotalPhys);
}

/// One identifier for each run of layers that share a cache, from the bottom up.
std::vector<CacheId> CachesBottomUp(const std::vector<CacheId>& layer_ids) {
    std::vector<CacheId> caches;
    std::unique_copy(layer_ids.rbegin(), layer_ids.rend(), std::back_inserter(caches));
    return caches;
}

bool WantsOwnCache(ILayer* layer) {
    return Get(layer, &ILayer::GetCached);
}

}  // namespace

bool Map::GetsOwnCache(ILayer* layer) const {
    return (WantsOwnCache(layer) || !caches_.layer_caching) && !caches_.shared_cache;
}

CacheId Map::AddCache() {
    CacheId id = kNoCache;
    return display_.screen && SUCCEEDED(display_.screen->AddCache(&id)) ? id : kNoCache;
}

void Map::RemoveLayerCaches() {
    if (display_.screen) display_.screen->RemoveAllCaches();
    caches_.layer_ids.clear();
    caches_.annotation_id = caches_.selection_id = kCompositeCache;
}

void Map::AssignLayerCaches() {
    RemoveLayerCaches();
    if (layers_.empty()) return;
    const int64_t bytes_per_cache = GetDisplayCacheBitmapBytes(display_.screen);
    const double budget = CacheBudgetBytes();

    caches_.layer_ids.assign(layers_.size(), kNoCache);
    CacheId shared = kUnassignedCache;
    bool over_budget = false;
    for (int32_t index = LayerCount() - 1; index >= 0; --index) {
        ILayer* layer = layers_[index];
        if (GetsOwnCache(layer) && (!over_budget || WantsOwnCache(layer))) {
            caches_.layer_ids[index] = AddCache();
            shared = kUnassignedCache;
        } else {
            if (shared == kUnassignedCache) shared = AddCache();
            caches_.layer_ids[index] = shared;
        }
        over_budget =
            static_cast<double>(Get(display_.screen, &IScreenDisplay::GetCacheCount) * bytes_per_cache) > budget;
    }
    if (HasGraphicsPhaseContent()) caches_.annotation_id = AddCache();
    if (HasVisibleSelection()) caches_.selection_id = AddCache();

    MarkDirtyLayerCaches();
    OrderLayerCaches();
    caches_.full_redraw = true;
}

void Map::AssignLayerCacheAt(int32_t index) {
    auto& ids = caches_.layer_ids;
    if (GetsOwnCache(layers_[index])) {
        // Anywhere but on top, the new cache may split a shared one.
        if (index > 0) return AssignLayerCaches();
        ids[index] = AddCache();
        return;
    }
    const int32_t neighbour = index + 1 < LayerCount() ? index + 1 : index - 1;
    const bool joins = neighbour >= 0 && !WantsOwnCache(layers_[neighbour]) && ids[neighbour] != kUnassignedCache;
    ids[index] = joins ? ids[neighbour] : AddCache();
}

void Map::ReleaseLayerCacheAt(int32_t index) {
    const auto& ids = caches_.layer_ids;
    if (display_.screen && std::count(ids.begin(), ids.end(), ids[index]) == 1)
        display_.screen->RemoveCache(ids[index]);
}

void Map::OrderLayerCaches() {
    const auto control = display_.screen.As<IScreenCacheControl>();
    if (!control || caches_.layer_ids.empty()) return;
    int16_t position = 0;
    for (const CacheId id : CachesBottomUp(caches_.layer_ids)) control->SetCacheOrder(id, position++);
    for (const CacheId id : {caches_.annotation_id, caches_.selection_id}) {
        if (id >= 0) control->SetCacheOrder(id, position++);
    }
}

void Map::MarkDirtyLayerCaches() {
    const auto control = display_.screen.As<IScreenCacheControl>();
    if (!control || display_.activation_count < 1) return;
    const auto mark = [&](CacheId id) { control->ChangeCacheFlags(id, kCacheAlwaysDirty, 0); };
    const auto unmark = [&](CacheId id) { control->ChangeCacheFlags(id, 0, kCacheAlwaysDirty); };

    for (const CacheId id : CachesBottomUp(caches_.layer_ids)) unmark(id);
    if (!draw_.uninterrupted) {
        const double scale = MapScale();
        for (size_t index = 0; index < caches_.layer_ids.size(); ++index) {
            const CacheId id = caches_.layer_ids[index];
            if (id >= 0 && IsLayerCacheAlwaysDirty(layers_[index], scale)) mark(id);
        }
    }
    unmark(caches_.annotation_id);
    if (!draw_.uninterrupted && caches_.annotation_id != 0) mark(caches_.annotation_id);
}

void Map::InvalidateLayerCacheAt(int32_t index) {
    if (!display_.view_active || index < 0 || index >= LayerCount()) return;
    const auto layer = layers_[index];
    if (!IsShownWithParents(layer)) return;
    PartialRefresh(ViewPhase::Geography, layer, nullptr);
    if (index >= LayerCount()) return;  // A sink has removed layers.

    // What remains lets the next draw start at this layer instead of at the bottom.
    const double scale = MapScale();
    const auto always_dirty = [scale](ILayer* above) { return IsLayerCacheAlwaysDirty(above, scale); };
    if (std::any_of(layers_.begin(), layers_.begin() + index + 1, always_dirty)) return;
    if (caches_.shared_cache || Supports<IBasemapLayer>(layer) || draw_.cached_draw || !display_.screen) return;

    for (int32_t& position : caches_.pending_redraw) position = std::max(position, index);
    const CacheId id = caches_.layer_ids[index];
    if (const auto screen = display_.screen.As<IScreenDisplay2>()) screen->DiscardCache(id);
    display_.screen->Invalidate(nullptr, VARIANT_FALSE, id);
}

}  // namespace oxar::carto

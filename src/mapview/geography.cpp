// The geography phase: the layers from the bottom up, or their symbols level by level across all layers.

#include <set>

#include "map/layer_tree.h"
#include "map/map.h"
#include "mapview/draw_scopes.h"
#include "mapview/layer_traits.h"
#include "oxar/com/errors.h"
#include "oxar/suite/page_layout.h"
#include "oxar/suite/renderers.h"

namespace oxar::carto {

// Chooses between drawing by levels, when all layers share one cache, and drawing layer by layer.
// In the second case a screen display goes through its caches, while any other output is drawn on
// directly. The page index comes last, outside the block that holds the frame's clip.
void Map::DrawGeography(DrawPass& pass, LayerRange range) {
    if (layers_.empty()) return;
    if (caches_.shared_cache == VARIANT_TRUE) return DrawGeographyByLevels(pass, range);

    {
        const SavedClip frame_clip(pass.display, frame_.admin_geometry);
        const bool needed = NeedsGeographyDraw(pass.display);
        // The display clip is applied only when something needs drawing. If that yields false,
        // only the layers that `IsClipLayer` accepts are still drawn; without such layers, a clean
        // background is all there is to copy.
        const bool exempt_only = needed && !ApplyDisplayClip(pass.display);
        if (exempt_only && !HasClipLayers()) return CopyCleanBackground(pass.display);

        SetErrorInfo(0, nullptr);  // so that what the layers report is all there is
        if (Supports<IScreenDisplay>(pass.display)) {
            DrawLayersIntoCaches(pass, range, exempt_only);
        } else {
            ForEachLayer(range, pass, [&](int32_t index, ILayer* layer) {
                if (!exempt_only || IsClipLayer(layer)) DrawLayerGeography(index, layer, pass);
            });
        }
        // When every cache was clean, layers were only copied and not drawn, so the event is not
        // fired.
        if (needed && pass.go) FireAfterDraw(pass.display, ViewPhase::Geography);
    }

    if (pass.go && display_.page_index) {
        display_.page_index->Draw(pass.display, pass.tracker);
        pass.CheckContinue();
    }
}

// Only a screen display has caches to fall back on; any other output is drawn each time.
bool Map::NeedsGeographyDraw(IDisplay* display) const {
    return !Supports<IScreenDisplay>(display) || IsAnyCacheDirty(AllLayers());
}

// Brings the composite up to date from the bottom up: a clean cache is copied, a dirty one is
// drawn anew. Early starts come before all of this, so that those layers can work while lower ones
// are drawn.
void Map::DrawLayersIntoCaches(DrawPass& pass, LayerRange range, bool exempt_only) {
    IScreenDisplay* const screen = display_.screen;
    StartLayersEarly(pass, range);

    const OLE_HANDLE composite_dc = CompositeDeviceContext(screen);
    // Indexes grow downwards, so these are the layers beneath the range. With six layers and
    // `range.bottom` at 3, they are 5 and 4, and their caches must lie under what follows.
    for (const CacheId cache : CollectDistinctCacheIds({LayerCount() - 1, range.bottom + 1})) {
        CopyCache(screen, cache, composite_dc);
    }

    CacheId copied = kNoCache;
    ForEachLayer(range, pass, [&](int32_t index, ILayer* layer) {
        const bool clipped_away = exempt_only && !IsClipLayer(layer);
        const CacheId cache = LayerCacheId(index);
        if (IsCacheDirty(cache)) {
            if (clipped_away) return;
            // Layers that share a dirty cache go on in it while it is open, on top of what the
            // lower ones drew.
            if (OpenCacheOf(screen) != cache) SwitchDrawing(screen, pass.dc, cache);
            DrawLayerGeography(index, layer, pass);
            return;
        }
        // The bottom cache also holds the background, so it is copied even when none of its layers shows.
        const bool shows = cache == BackgroundCacheId() || (!clipped_away && IsLayerShownAtScale(layer, pass.scale));
        // A run of layers with the same clean cache copies it once, at the first of them that
        // shows.
        if (shows && cache != copied) {
            // The open cache belongs to lower layers, so it is completed before this one is copied
            // above it.
            CloseOpenCache(screen, pass.dc);
            CopyCache(screen, cache, composite_dc);
            copied = cache;
        }
    });
}

void Map::CopyCleanBackground(IDisplay* display) const {
    const auto screen = As<IScreenDisplay>(display);
    const CacheId cache = BackgroundCacheId();
    if (screen && !IsCacheDirty(cache)) CopyCache(screen, cache, CompositeDeviceContext(screen));
}

void Map::StartLayersEarly(const DrawPass& pass, LayerRange range) {
    ForEachLayer(range, pass, [&](int32_t index, ILayer* layer) {
        const auto hint = As<ILayerDrawHint>(layer);
        // A layer whose cache is clean, or that is hidden at this scale, will not be drawn, so an
        // early start would be wasted.
        if (hint && IsCacheDirty(LayerCacheId(index)) && IsLayerShownAtScale(layer, pass.scale) &&
            Get(hint, &ILayerDrawHint::GetDrawHint) == VARIANT_TRUE) {
            hint->StartEarly(LayerPhase::Geography, pass.display, pass.tracker);
        }
    });
}

void Map::DrawLayerGeography(int32_t index, ILayer* layer, DrawPass& pass) {
    if (!IsLayerShownAtScale(layer, pass.scale)) return;
    {
        const auto clip = LiftClipForExemptLayer(pass.display, layer);
        DrawMaskedLayer(index, layer, kAllDrawingLevels, pass);
    }
    pass.CheckContinue();
}

// Draws one layer at one level, behind its mask. A layer without `IDrawingLevel` cannot be split
// into levels, so it is drawn only at `kLevelOfPlainLayers` or when all levels are asked for;
// otherwise it would be drawn again at each level.
void Map::DrawMaskedLayer(int32_t index, ILayer* layer, int32_t level, DrawPass& pass) {
    const auto levels = As<IDrawingLevel>(layer);
    if (levels) {
        levels->SetLevel(level);
    } else if (level != kAllDrawingLevels && level != kLevelOfPlainLayers) {
        return;
    }

    const bool masked = MaskLayer(layer, level, pass.display, reference_.current, pass.tracker, pass.go);
    // Runs also when the drawing is cancelled or throws, so a mask does not stay behind on the
    // display.
    const ScopeExit unmask([&] {
        if (masked) CleanupMasking(layer, pass.display);
    });
    if (pass.go) DrawLayer(index, layer, LayerPhase::Geography, pass);
}

void Map::DrawGeographyByLevels(DrawPass& pass, LayerRange range) {
    const auto screen = As<IScreenDisplay>(pass.display);
    // All layers share one cache here, so the id of layer 0 stands for every layer, and one copy
    // replaces the whole phase when it is clean.
    const CacheId cache = LayerCacheId(0);
    if (screen && !IsCacheDirty(cache)) return CopyCache(screen, cache, CompositeDeviceContext(screen));

    const SavedClip frame_clip(pass.display, frame_.admin_geometry);
    if (!ApplyDisplayClip(pass.display)) return;
    // The background may have opened the cache already, and opening it again would wipe that.
    if (screen && OpenCacheOf(screen) != cache) SwitchDrawing(screen, pass.dc, cache);

    // The set sorts the levels and drops duplicates: 2, 0 and 2 become 0 and 2.
    std::set<int32_t> levels;
    ForEachLayer({range.bottom, 0}, pass, [&](int32_t, ILayer* layer) { CollectLayerLevels(levels, layer); });
    // One level is finished across the range before the next begins, so a symbol at level 1 of the
    // bottom layer covers a symbol at level 0 of the top layer.
    for (const int32_t level : levels) DrawLayersAtLevel(pass, range, level);
    if (pass.go) FireAfterDraw(pass.display, ViewPhase::Geography);
}

void Map::DrawLayersAtLevel(DrawPass& pass, LayerRange range, int32_t level) {
    ForEachLayer(range, pass, [&](int32_t index, ILayer* layer) {
        if (!IsLayerShownAtScale(layer, pass.scale)) return;
        DrawMaskedLayer(index, layer, level, pass);
        pass.CheckContinue();
    });
}

}  // namespace oxar::carto

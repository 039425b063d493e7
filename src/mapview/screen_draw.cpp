// Painting the map's window. The screen display keeps a bitmap for each run of layers, one each for the graphics and
// the selection, and a composite of them all; a draw redraws the dirty ones and copies the rest.

#include <optional>

#include "map/map.h"
#include "mapview/draw_log.h"
#include "mapview/tracker_scopes.h"
#include "platform/os/clock.h"
#include "platform/quire/performance_logger.h"

namespace oxar::carto {

namespace {

constexpr double kMillisecondsPerSecond = 1000;
constexpr CacheId kFirstCache = 0;
/// Tells the progress text that the draw was stopped.
constexpr ViewPhase kStoppedDraw = static_cast<ViewPhase>(-1);

}  // namespace

HRESULT Map::Draw(OLE_HANDLE dc, ITrackCancel* tracker) {
    if (draw_.no_draw) return S_OK;
    if (!display_.screen) return E_FAIL;
    return Guarded([&] {
        const BusyScope busy(display_.screen);
        const ScopeExit flush_log([] { DakLogger::PerformanceLogger::Flush(); });
        const PerformanceScope timing("Map::Draw", "Draw");
        return DrawScreen(dc, tracker ? tracker : display_.own_tracker.Get());
    });
}

HRESULT Map::SetNoDraw(VARIANT_BOOL no_draw) {
    if (draw_.no_draw && !no_draw && display_.screen) {
        display_.screen->Invalidate(Get(display_.screen, &IDisplay::GetInvalidArea), VARIANT_FALSE, kNoCache);
    }
    return Store(draw_.no_draw, no_draw);
}

HRESULT Map::IsDrawing(VARIANT_BOOL* drawing) {
    return CopyOut(draw_.guard != DrawGuard::Idle, drawing);
}

HRESULT Map::GetDrawGuard(DrawGuard* guard) {
    return CopyOut(draw_.guard, guard);
}

HRESULT Map::IsFullRedrawPending(VARIANT_BOOL* pending) {
    const int32_t start = caches_.pending_redraw.front();
    const bool partial = start >= 0 && start < LayerCount() - 1;
    return CopyOut(!draw_.uninterrupted && IsCacheDirty(kFirstCache) && !partial, pending);
}

HRESULT Map::DrawScreen(OLE_HANDLE dc, ITrackCancel* tracker) {
    IScreenDisplay* const screen = display_.screen;
    // Put back in the order: the status bar, the settings of an uninterrupted draw, then the quick drawing.
    ResetTracker(tracker);
    const QuickDrawScope quick_draw(screen, tracker);
    std::optional<UninterruptedScope> uninterrupted;
    ResetTracker(tracker);
    const StatusBarScope status_bar(tracker, quick_draw.IsQuick());
    PushGeographicTransformations();
    ApplyClipOption();

    if (const auto blender = display_.blender) {
        CollectBaseMapLayers(MapScale());
        if (Get(blender, &IBaseMapBlender::GetLayerCount) > 0 && QuickDrawBaseMapLayers(dc, tracker)) {
            return ReportBlenderError();
        }
        blender->BeforeFullDraw(screen);
    }
    if (const auto control = As<IQuickDrawControl>(screen)) control->BeforeFullDraw();
    draw_.cancelled_region = Get(screen, &IDisplay::GetInvalidArea);

    // The layers hear of the draw with the tracker as the caller set it up; it stays tuned until the draw is over.
    HRESULT drawn = S_OK;
    {
        const DrawNoticeScope notices(LayersWantingDrawNotices(), ViewPhase::All, screen, tracker);
        ResetTracker(tracker);
        if (draw_.uninterrupted) uninterrupted.emplace(tracker);
        drawn = Guarded([&] {
            CachedDraw(dc, tracker);
            return S_OK;
        });
    }
    if (display_.blender) ReportBlenderError();
    if (SUCCEEDED(drawn) && !IsCancelled(tracker)) draw_.cancelled_region.Reset();
    return FAILED(drawn) && StopsOnLayerFailure() ? E_FAIL : S_OK;
}

void Map::CachedDraw(OLE_HANDLE dc, ITrackCancel* tracker) {
    if (dynamic_.on && dynamic_.display) {
        if (const auto frames = dynamic_.display.As<IDynamicFrames>()) frames->DrawFrame();
        return;
    }

    const PerformanceScope timing("Map::CachedDraw", "CachedDraw");
    if (!IsCacheDirty(kCompositeCache)) {
        BlitCompositeCache(dc);
        timing.Note("pScreen->DrawCache");
        ResetTracker(tracker);
    } else if (draw_.guard == DrawGuard::Idle) {
        RedrawCaches(dc, tracker);
    }
}

void Map::BlitCompositeCache(OLE_HANDLE dc) {
    IScreenDisplay* const screen = display_.screen;
    const RECT frame = Get(Transformation(), &IDisplayTransformation::GetDeviceFrame);
    screen->DrawCache(dc, kCompositeCache, &frame, nullptr);
    if (IsMemoryDeviceContext(dc)) return;

    const DrawingScope drawing(screen, dc);
    if (!Get(screen, &IScreenDisplay::GetSuppressEvents)) FireAfterDraw(screen, ViewPhase::Foreground);
}

void Map::RedrawCaches(OLE_HANDLE dc, ITrackCancel* tracker) {
    // Layers, sinks and the messages that the tracker dispatches may ask for another draw; the guard turns it away.
    const ScopedValue guard(draw_.guard, DrawGuard::CachedDraw);
    draw_.cached_draw = true;
    const DWORD started = GetTickCount();
    IScreenDisplay* const screen = display_.screen;
    DrawPass pass{screen, dc, tracker, MapScale()};

    BuildMapOverlayTexts(false);
    OrderLayerCaches();
    MarkDirtyLayerCaches();
    screen->SetClipGeometry(frame_.admin_geometry);
    FireAfterDraw(screen, ViewPhase::BeforeDrawing);

    if (const auto blender = display_.blender) {
        blender->DrawFromState(screen, dc, GetBlendHint(), pass.scale, tracker, reference_.current, &pass.go);
        if (!pass.go) {
            blender->AfterGeography(VARIANT_FALSE);
            return;
        }
    }

    screen->SetCancelTracker(tracker);
    const ScopeExit unbind_tracker([screen] { screen->SetCancelTracker(nullptr); });
    const bool drew_into_composite = DrawPhasesIntoCaches(pass);
    draw_.last_draw_seconds = (GetTickCount() - started) / kMillisecondsPerSecond;

    DrawingProgressText(tracker, pass.go ? ViewPhase::None : kStoppedDraw);
    if (pass.go) {
        if (drew_into_composite) PresentCompositeCache(dc);
        if (!IsMemoryDeviceContext(dc)) FireForegroundNotice(dc);
        draw_.cached_draw = false;
    }
    draw_.last_scale_seen = pass.scale;
    draw_.uninterrupted = false;
}

bool Map::DrawPhasesIntoCaches(DrawPass& pass) {
    IScreenDisplay* const screen = display_.screen;
    const FullDrawScope full_draw(screen);
    const ScopeExit tell_blender([&] {
        if (display_.blender) display_.blender->AfterFullDraw(screen);
    });
    const OLE_HANDLE composite_dc = CompositeDeviceContext(screen);
    const DrawingScope drawing(screen, composite_dc);
    // Losing its tracker in the middle of a draw tells the display that the caches are incomplete.
    ScopeExit on_failure([screen] { screen->SetCancelTracker(nullptr); });

    const int32_t start = TakeRedrawStart();
    DrawPass geography = pass;
    if (!CanDrawGeographyDirect(start)) geography.dc = composite_dc;
    RedrawBackground(geography, start);
    {
        const PerformanceScope timing("Map::DrawGeography", "DrawGeography");
        DrawGeography(geography, {start, 0});
    }
    pass.go = geography.go;
    pass.CheckContinue();
    if (display_.blender) display_.blender->AfterGeography(pass.go);

    if (pass.go) DrawCachedPhase(pass, ViewPhase::Graphics);
    if (pass.go) DrawCachedPhase(pass, ViewPhase::GeoSelection);
    if (pass.go) DrawGraphicSelection(pass);

    on_failure.Dismiss();
    return Get(screen, &IDisplay::GetDeviceContext) == composite_dc;
}

void Map::RedrawBackground(DrawPass& pass, int32_t start) {
    const CacheId cache = BackgroundCacheId();
    if (!IsCacheDirty(cache) || start != LayerCount() - 1) return;

    DrawingProgressText(pass.tracker, ViewPhase::Background);
    if (cache != kCompositeCache) SwitchDrawing(pass.display, pass.dc, cache);
    const DWORD started = GetTickCount();
    DrawBackground(pass.display);
    draw_.background_draw_milliseconds = GetTickCount() - started;
}

void Map::DrawCachedPhase(DrawPass& pass, ViewPhase phase) {
    IScreenDisplay* const screen = display_.screen;
    const bool graphics = phase == ViewPhase::Graphics;
    const CacheId cache = graphics ? caches_.annotation_id : caches_.selection_id;
    if (IsCacheDirty(cache)) {
        DrawingProgressText(pass.tracker, phase);
        SwitchDrawing(screen, pass.dc, cache);
        graphics ? DrawAnnotationPhase(pass) : DrawSelectionPhase(pass);
    } else if (cache >= kFirstCache) {
        CloseOpenCache(screen, pass.dc);
        CopyCache(screen, cache, CompositeDeviceContext(screen));
    }
}

void Map::DrawGraphicSelection(DrawPass& pass) {
    if (OpenCacheOf(display_.screen) != kNoCache) {
        DrawingProgressText(pass.tracker, ViewPhase::GraphicSelection);
        SwitchDrawing(pass.display, pass.dc, kNoCache);
    }
    DrawClipBorder(pass.display);
    const auto selection = selection_.current_elements;
    if (selection && display_.show_graphic_selection) selection->Draw(pass.display, pass.tracker);
}

void Map::PresentCompositeCache(OLE_HANDLE dc) {
    IScreenDisplay* const screen = display_.screen;
    if (!IsDisplayManaged() && dc != CompositeDeviceContext(screen)) CopyCache(screen, kCompositeCache, dc);
}

int32_t Map::TakeRedrawStart() {
    const int32_t bottom = LayerCount() - 1;
    const int32_t pending = std::exchange(caches_.pending_redraw, {-1, -1}).front();
    if (std::exchange(caches_.full_redraw, false) || pending < 0 || pending >= bottom) return bottom;

    // What lies below the start is copied unseen, so it must not have gone stale in some other way, such as a pan.
    return IsAnyCacheDirty({bottom, pending + 1}) ? bottom : pending;
}

bool Map::CanDrawGeographyDirect(int32_t start) const {
    if (draw_.uninterrupted || !draw_.incremental_redraw) return false;
    const auto caches = CollectDistinctCacheIds({start, 0});
    if (caches.empty()) return true;
    if (IsCacheDirty(caches.back()) && caches_.annotation_id == kFirstCache && caches_.selection_id == kFirstCache)
        return true;
    return !Get(layers_[start], &ILayer::GetCached);
}

bool Map::IsCacheDirty(CacheId id) const {
    return Get(display_.screen, &IScreenDisplay::IsCacheDirty, id);
}

CacheId Map::LayerCacheId(int32_t index) const {
    return index >= 0 && index < std::ssize(caches_.layer_ids) ? caches_.layer_ids[index] : kNoCache;
}

CacheId Map::BackgroundCacheId() const {
    return caches_.layer_ids.empty() ? kCompositeCache : caches_.layer_ids.back();
}

}  // namespace oxar::carto

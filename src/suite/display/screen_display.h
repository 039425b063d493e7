/// The display of a window.
#pragma once

#include "oxar/suite/cancel.h"
#include "suite/display/display.h"
#include "suite/display/screen_caches.h"

namespace oxar::suite {

/// Keeps what is drawn in transparent caches, so that a redraw only repeats what was invalidated.
///
/// A cache is dirty or clean as a whole. It is also dirty while the view differs from the one it was drawn in, so
/// a view that is changed for a measurement and then put back costs no redraw.
class ScreenDisplay final : public Implements<Display, IScreenDisplayActivity, IAreaInvalidation, IScreenCacheControl,
                                              IScreenDisplayOverlays, IQuickDraw, IQuickDrawControl, ITransformEvents> {
public:
    OXAR_CLASS(ScreenDisplay, CLSID_ScreenDisplay);
    explicit ScreenDisplay(IUnknown* outer);

    HRESULT InternalQueryInterface(REFIID iid, void** object) override;

    // IDisplay
    HRESULT GetInvalidArea(IGeometry** area) override;
    // The device context is where the result finally shows; while a cache is open, the drawing
    // itself goes into that cache. A drawing still open is finished first.
    HRESULT StartDrawing(OLE_HANDLE dc, CacheId id) override;
    // S_FALSE when nothing is being drawn.
    HRESULT FinishDrawing() override;

    // IScreenDisplay and IScreenDisplay2
    HRESULT SetWindow(OLE_HANDLE window) override { return Store(window_.handle, window); }
    HRESULT GetWindow(OLE_HANDLE* window) override { return CopyOut(window_.handle, window); }
    // The new cache lies on top and starts out dirty.
    HRESULT AddCache(CacheId* id) override;
    HRESULT RemoveCache(CacheId id) override;
    // The composite is not counted.
    HRESULT GetCacheCount(int16_t* count) override { return CopyOut(static_cast<int16_t>(caches_.Count()), count); }
    HRESULT RemoveAllCaches() override;
    // Makes or resizes the bitmap as needed, so merely asking may take memory. It serves the
    // composite too.
    HRESULT GetCacheDeviceContext(CacheId id, OLE_HANDLE* dc) override;
    // Gives kNoCache between drawings, and also while drawing goes straight to a device context.
    HRESULT GetOpenCache(CacheId* id) override { return CopyOut(draw_.open, id); }
    // Like the scroll bar, managed and resize settings, this is only kept for callers; drawing
    // does not depend on it.
    HRESULT SetSharesWindow(VARIANT_BOOL shares) override { return Store(window_.shared, shares); }
    HRESULT GetSharesWindow(VARIANT_BOOL* shares) override { return CopyOut(window_.shared, shares); }
    // To be paired with EndFullDraw. The caches drawn in between are laid into the composite in
    // the order of their turns, not by their place in the stack.
    HRESULT BeginFullDraw() override;
    // Succeeds even when the pass was cancelled or disturbed; ask IsCacheDirty whether the
    // composite holds.
    HRESULT EndFullDraw() override;
    HRESULT SetShowScrollBars(VARIANT_BOOL show) override { return Store(window_.scroll_bars, show); }
    HRESULT GetShowScrollBars(VARIANT_BOOL* show) override { return CopyOut(window_.scroll_bars, show); }
    HRESULT GetScaleContents(VARIANT_BOOL* scale) override { return CopyOut(window_.scale_contents, scale); }
    // Silences this class's own events, and also keeps a new time value from making the caches
    // dirty.
    HRESULT SetSuppressEvents(VARIANT_BOOL suppress) override { return Store(suppress_events_, suppress); }
    HRESULT GetSuppressEvents(VARIANT_BOOL* suppress) override { return CopyOut(suppress_events_, suppress); }
    HRESULT GetManaged(VARIANT_BOOL* managed) override { return CopyOut(window_.managed, managed); }
    HRESULT SetManaged(VARIANT_BOOL managed) override { return Store(window_.managed, managed); }
    // A null tracker also closes a full draw that is still running, and marks all that it left
    // unfinished as dirty.
    HRESULT SetCancelTracker(ITrackCancel* tracker) override;
    HRESULT Invalidate(IGeometry* area, VARIANT_BOOL erase, CacheId id) override {
        return InvalidateArea(area, 0, erase, id);
    }
    // An identifier that is not known is reported as dirty, not as an error.
    HRESULT IsCacheDirty(CacheId id, VARIANT_BOOL* dirty) override;
    // Either rectangle may be null. The composite brings the overlays with it, except during a
    // full draw.
    HRESULT DrawCache(OLE_HANDLE dc, CacheId id, const RECT* target, const RECT* source) override;
    HRESULT GetBackgroundColor(OLE_COLOR* color) override { return CopyOut(window_.background, color); }
    HRESULT SetBackgroundColor(OLE_COLOR color) override;
    HRESULT DiscardCache(CacheId id) override;

    // IDisplayTime
    HRESULT SetTimeValue(ITimeValue* value) override;

    // IScreenDisplayActivity
    HRESULT SetBusy(VARIANT_BOOL busy) override {
        // Calls nest: busy twice and idle once leaves a depth of 1, still busy. An idle call too
        // many stays at 0 and cannot cancel out a later busy one.
        return Store(busy_depth_, std::max(0, busy_depth_ + (busy ? 1 : -1)));
    }
    HRESULT GetBusy(VARIANT_BOOL* busy) override { return CopyOut(busy_depth_ > 0, busy); }
    // The locks are only kept here; whoever navigates has to ask for them.
    HRESULT SetPanLocked(VARIANT_BOOL locked) override { return Store(navigation_.pan_locked, locked); }
    HRESULT GetPanLocked(VARIANT_BOOL* locked) override { return CopyOut(navigation_.pan_locked, locked); }
    HRESULT SetZoomLocked(VARIANT_BOOL locked) override { return Store(navigation_.zoom_locked, locked); }
    HRESULT GetZoomLocked(VARIANT_BOOL* locked) override { return CopyOut(navigation_.zoom_locked, locked); }
    HRESULT GetRefreshOnResize(VARIANT_BOOL* refresh) override { return CopyOut(window_.refresh_on_resize, refresh); }
    HRESULT SetRefreshOnResize(VARIANT_BOOL refresh) override { return Store(window_.refresh_on_resize, refresh); }

    // IAreaInvalidation
    HRESULT InvalidateArea(IGeometry* area, double margin, VARIANT_BOOL erase, CacheId id) override;

    // IScreenCacheControl
    HRESULT GetCacheFlags(CacheId id, int32_t* flags) override;
    HRESULT ChangeCacheFlags(CacheId id, int16_t set, int16_t clear) override;
    HRESULT SetCacheOrder(CacheId id, int16_t position) override {
        // A position past the top means the top; a negative one or an unknown cache is refused.
        // The moved cache stays clean, as only the composite depends on the order.
        return caches_.MoveTo(id, position) ? S_OK : E_INVALIDARG;
    }

    // IScreenDisplayOverlays
    HRESULT SetDrawOverlays(VARIANT_BOOL draw) override { return Store(overlays_.shown, draw != VARIANT_FALSE); }
    HRESULT SetOverlaysCallback(IScreenDisplayOverlaysCallback* callback) override {
        return Store(overlays_.callback, callback);
    }

    // IQuickDraw and IQuickDrawControl
    HRESULT GetPanning(VARIANT_BOOL* panning) override { return CopyOut(navigation_.panning, panning); }
    HRESULT SetPanning(VARIANT_BOOL panning) override { return Store(navigation_.panning, panning); }
    HRESULT GetZooming(VARIANT_BOOL* zooming) override { return CopyOut(navigation_.zooming, zooming); }
    HRESULT SetZooming(VARIANT_BOOL zooming) override { return Store(navigation_.zooming, zooming); }
    HRESULT GetQuickDrawing(VARIANT_BOOL* quick) override { return CopyOut(navigation_.quick, quick); }
    // While this is set, a full draw leaves the composite dirty when it ends.
    HRESULT SetQuickDrawing(VARIANT_BOOL quick) override { return Store(navigation_.quick, quick); }
    HRESULT SetHasBasemapLayers(VARIANT_BOOL present) override { return Store(navigation_.has_basemap, present); }
    HRESULT GetHasBasemapLayers(VARIANT_BOOL* present) override { return CopyOut(navigation_.has_basemap, present); }
    // Only the composite has to be put together again; the caches under it keep their state.
    HRESULT BeforeKeptImage() override { return Store(caches_.Composite().dirty, true); }
    // Lets the coming draw mark the composite clean at its end.
    HRESULT BeforeFullDraw() override { return Store(navigation_.quick, VARIANT_FALSE); }

    // ITransformEvents: the owner's way to say that no cache holds any more.
    HRESULT BoundsChanged(IDisplayTransformation*) override { return DirtyAll(); }
    // The flag tells whether the size changed, which makes no difference here: a mere pan moves
    // every picture as well.
    HRESULT VisibleBoundsChanged(IDisplayTransformation*, VARIANT_BOOL) override { return DirtyAll(); }
    HRESULT DeviceFrameChanged(IDisplayTransformation*, VARIANT_BOOL) override { return DirtyAll(); }
    HRESULT ResolutionChanged(IDisplayTransformation*) override { return DirtyAll(); }
    HRESULT RotationChanged(IDisplayTransformation*) override { return DirtyAll(); }
    HRESULT UnitsChanged(IDisplayTransformation*) override { return DirtyAll(); }

private:
    // Of these, only the handle and the background take part in drawing and invalidation.
    struct Window {
        OLE_HANDLE handle = 0;
        // White.
        OLE_COLOR background = 0xFFFFFF;
        VARIANT_BOOL shared = VARIANT_FALSE;
        VARIANT_BOOL managed = VARIANT_FALSE;
        VARIANT_BOOL scroll_bars = VARIANT_FALSE;
        VARIANT_BOOL scale_contents = VARIANT_FALSE;
        VARIANT_BOOL refresh_on_resize = VARIANT_FALSE;
    };

    // Only the quick flag changes what a draw does; the others are kept for callers.
    struct Navigation {
        VARIANT_BOOL pan_locked = VARIANT_FALSE;
        VARIANT_BOOL zoom_locked = VARIANT_FALSE;
        VARIANT_BOOL panning = VARIANT_FALSE;
        VARIANT_BOOL zooming = VARIANT_FALSE;
        VARIANT_BOOL quick = VARIANT_FALSE;
        VARIANT_BOOL has_basemap = VARIANT_FALSE;
    };

    // The state of the drawing in progress. After cache 3 is drawn and finished within a full
    // draw, open is back at kNoCache while unfinished is still 3.
    struct Draw {
        // Set between BeginFullDraw and EndFullDraw. It decides whether a completed cache goes to
        // the composite or to the destination.
        bool full = false;
        bool interrupted = false;  ///< Something was invalidated while the full draw ran.
        CacheId open = kNoCache;
        /// The cache opened last. It may be opened again to go on, so it is completed only when another turn comes.
        CacheId unfinished = kNoCache;
        // The unfinished cache was invalidated after its turn began, so completing it must leave
        // it dirty.
        bool unfinished_is_stale = false;
        OLE_HANDLE destination = 0;  ///< Where that cache shows when no full draw runs.
        ComPtr<ITrackCancel> tracker;
    };

    struct Overlays {
        // A plain pointer, unlike the tracker: it holds no reference, so the callback must be
        // reset before its object goes away.
        IScreenDisplayOverlaysCallback* callback = nullptr;
        bool shown = false;
        // Set while the callback runs.
        bool drawing = false;
    };

    // The frame of the current view. A cache in the middle of a drawing goes by the frame of the
    // drawn view, which may differ.
    const WKSEnvelope& Frame() const { return Transformation().View().Frame(); }
    bool ViewChanged() const { return !drawn_view_.ShowsSameAs(Transformation().View()); }
    bool IsCancelled() const;
    HRESULT DirtyAll();
    // Makes the current view the one to draw in. Not to be called within a full draw after its
    // start, as the caches already drawn would no longer fit.
    void AdoptView();
    // Begins or continues the turn of a cache. The one before it must have been completed by then,
    // since there is room for only one unfinished cache.
    OLE_HANDLE OpenCache(ScreenCache& cache);
    void CompleteCache();
    void DrawOverlays(OLE_HANDLE dc);

    template <class Event, class... Args>
    void Announce(Event event, Args... args) {
        // The display itself goes first, as IDisplay, followed by the event's own arguments.
        if (!suppress_events_) FireEvent(this, event, static_cast<IDisplay*>(this), args...);
    }

    ScreenCaches caches_;
    // The one view that all clean caches were drawn in.
    Viewport drawn_view_;
    // In map coordinates, so it stays meaningful when the view moves.
    WKSEnvelope invalid_area_ = WKSEnvelope::Empty();
    Draw draw_;
    Window window_;
    Navigation navigation_;
    Overlays overlays_;
    int busy_depth_ = 0;
    VARIANT_BOOL suppress_events_ = VARIANT_FALSE;
};

}  // namespace oxar::suite

/*
 * Sends each drawing to a cache, to the composite or straight to the caller's device context, and
 * tracks which pictures still hold. StartDrawing opens a cache, which stays unfinished beyond
 * FinishDrawing during a full draw, until another one has its turn; CompleteCache then settles its
 * dirty flag and paints it onward. BeginFullDraw and EndFullDraw bracket a pass that gathers the
 * caches in the composite. Invalidation during that pass is noted in the draw state, because
 * completing a cache overwrites its flag.
 */
#include "suite/display/screen_display.h"

#include <cmath>

#include "oxar/suite/geometry_helpers.h"
#include "platform/os/windows.h"

namespace oxar::suite {
namespace {

WKSEnvelope BoxOf(const RECT* rect, const WKSEnvelope& otherwise) {
    WKSEnvelope box = otherwise;
    if (rect) box.PutCoords(rect->left, rect->top, rect->right, rect->bottom);
    return box;
}

// Rounds outwards, so that pixels touched only in part are repainted too: 10.2 to 19.5 becomes 10
// to 20.
RECT RectAround(const WKSEnvelope& box) {
    return {static_cast<LONG>(std::floor(box.XMin)), static_cast<LONG>(std::floor(box.YMin)),
            static_cast<LONG>(std::ceil(box.XMax)), static_cast<LONG>(std::ceil(box.YMax))};
}

}  // namespace

ScreenDisplay::ScreenDisplay(IUnknown* outer) : Implements(outer) {
    AddConnectionPoint(IDisplayEvents::kIid);
}

HRESULT ScreenDisplay::InternalQueryInterface(REFIID iid, void** object) {
    // The base class has these two tables, but does not own up to them.
    const bool extends_display = iid == IScreenDisplay::kIid || iid == IScreenDisplay2::kIid;
    // A query for either comes back with the pointer for IDisplay; any other identifier passes
    // unchanged.
    return Implements::InternalQueryInterface(extends_display ? IDisplay::kIid : iid, object);
}

// The list of caches

HRESULT ScreenDisplay::AddCache(CacheId* id) {
    if (!id) return E_POINTER;
    *id = caches_.Add();
    // The only shortage reported here is that of identifiers; the bitmap is made later, when the
    // cache is opened.
    return *id == kNoCache ? E_OUTOFMEMORY : S_OK;
}

HRESULT ScreenDisplay::RemoveCache(CacheId id) {
    // Find knows the composite as well, so it has to be ruled out by name.
    if (id == kCompositeCache || !caches_.Find(id)) return E_INVALIDARG;
    if (id == draw_.open) FinishDrawing();
    // Identifiers are used again. A new cache under this one would otherwise be taken for the
    // unfinished one and go on without being cleared.
    if (id == draw_.unfinished) draw_.unfinished = kNoCache;
    draw_.interrupted = true;
    caches_.Remove(id);
    return S_OK;
}

HRESULT ScreenDisplay::RemoveAllCaches() {
    // Identifiers in the stack start at 0.
    if (draw_.open >= 0) FinishDrawing();
    draw_.unfinished = kNoCache;
    draw_.interrupted = true;
    caches_.RemoveAll();
    return S_OK;
}

HRESULT ScreenDisplay::GetCacheDeviceContext(CacheId id, OLE_HANDLE* dc) {
    OXAR_CLEAR_OUT(dc);
    ScreenCache* const cache = caches_.Find(id);
    if (!cache) return E_INVALIDARG;
    // A bitmap that is being drawn on must not be resized under the hands of whoever draws.
    *dc = cache->picture.Open(IsDrawing() || draw_.full ? drawn_view_.Frame() : Frame());
    return *dc ? S_OK : E_OUTOFMEMORY;
}

HRESULT ScreenDisplay::GetCacheFlags(CacheId id, int32_t* flags) {
    OXAR_CLEAR_OUT(flags);
    const ScreenCache* const cache = caches_.Find(id);
    return cache ? CopyOut(cache->flags, flags) : E_INVALIDARG;
}

HRESULT ScreenDisplay::ChangeCacheFlags(CacheId id, int16_t set, int16_t clear) {
    ScreenCache* const cache = caches_.Find(id);
    // Clearing comes last and wins for a bit named in both: flags 1 with set 3 and clear 1 end as
    // 2.
    return cache ? Store(cache->flags, (cache->flags | set) & ~clear) : E_INVALIDARG;
}

// Invalidation

HRESULT ScreenDisplay::IsCacheDirty(CacheId id, VARIANT_BOOL* dirty) {
    return CopyOut(ViewChanged() || caches_.IsDirty(id), dirty);
}

HRESULT ScreenDisplay::InvalidateArea(IGeometry* area, double margin, VARIANT_BOOL erase, CacheId id) {
    const Viewport& view = Transformation().View();
    WKSEnvelope box = area ? BoundsOf(area) : view.MapBounds();
    // The margin is given in points: 3 points at 2 map units per point widen the box by 6.
    box.Expand(margin * view.MapPerPoint(), margin * view.MapPerPoint());

    // Without a cache, only the window is repainted and the stored pictures keep their state.
    if (id != kNoCache) {
        caches_.Invalidate(id);
        // Grows until a full draw ends undisturbed, and is emptied there.
        invalid_area_.Union(box);
        draw_.interrupted = true;
        // What this cache has received so far may be outdated. Its own flag is not enough, as
        // CompleteCache sets that anew.
        if (id == kAllCaches || id == draw_.unfinished) draw_.unfinished_is_stale = true;
    }
    WKSEnvelope pixels = view.ToDevice(box);
    pixels.Intersect(view.Frame());
    if (window_.handle && !pixels.IsEmpty()) {
        const RECT rect = RectAround(pixels);
        InvalidateRect(FromOleHandle<HWND>(window_.handle), &rect, erase != VARIANT_FALSE);
    }
    // Listeners hear of it even when there is no window or the area lies outside the frame.
    Announce(&IDisplayEvents::Invalidated, area, erase, id);
    return S_OK;
}

HRESULT ScreenDisplay::GetInvalidArea(IGeometry** area) {
    OXAR_CLEAR_OUT(area);
    // Nothing invalid is a success with a null area.
    return invalid_area_.IsEmpty() ? S_OK
                                   : MakeEnvelope(invalid_area_, Transformation().State().reference).CopyTo(area);
}

HRESULT ScreenDisplay::DiscardCache(CacheId id) {
    ScreenCache* const cache = caches_.Find(id);
    if (!cache) return E_INVALIDARG;
    // The cache keeps its place, flags and bitmap; only the picture becomes transparent.
    cache->picture.Clear();
    caches_.Invalidate(id);
    return S_OK;
}

HRESULT ScreenDisplay::DirtyAll() {
    caches_.Invalidate(kAllCaches);
    draw_.interrupted = draw_.unfinished_is_stale = true;
    return S_OK;
}

HRESULT ScreenDisplay::SetBackgroundColor(OLE_COLOR color) {
    // The background is painted into the composite alone, so the transparent caches stay as they
    // are.
    caches_.Invalidate(kCompositeCache);
    return Store(window_.background, color);
}

HRESULT ScreenDisplay::SetTimeValue(ITimeValue* value) {
    if (!suppress_events_) DirtyAll();
    return Display::SetTimeValue(value);
}

void ScreenDisplay::AdoptView() {
    if (!ViewChanged()) return;
    drawn_view_ = Transformation().View();
    // From here on ViewChanged is false, so the flags must carry what it said before; otherwise
    // pictures of the old view would pass as current.
    caches_.Invalidate(kAllCaches);
}

// Drawing

bool ScreenDisplay::IsCancelled() const {
    // Without a tracker nothing is ever cancelled.
    return draw_.tracker && !Get(draw_.tracker, &ITrackCancel::CheckContinue);
}

HRESULT ScreenDisplay::SetCancelTracker(ITrackCancel* tracker) {
    if (!tracker && draw_.full) {
        // The draw broke off before it could close its bracket.
        draw_.interrupted = draw_.unfinished_is_stale = true;
        // Comes before the tracker is replaced, so that completing the last cache can still ask
        // it.
        EndFullDraw();
    }
    return Store(draw_.tracker, tracker);
}

HRESULT ScreenDisplay::BeginFullDraw() {
    FinishDrawing();
    AdoptView();
    ScreenCache& composite = caches_.Composite();
    // Uses the frame of the view just adopted, and fails before the draw counts as begun.
    if (!composite.picture.Open(Frame())) return E_OUTOFMEMORY;
    composite.picture.Fill(window_.background);
    composite.dirty = true;
    draw_.full = true;
    draw_.interrupted = false;
    draw_.unfinished = kNoCache;
    draw_.destination = 0;
    return S_OK;
}

HRESULT ScreenDisplay::EndFullDraw() {
    if (!draw_.full) return S_FALSE;
    // The full flag must still be set here, or the last cache would be painted to the destination
    // instead of the composite.
    FinishDrawing();
    CompleteCache();
    draw_.full = false;
    // A quick draw leaves only the basemap in the composite.
    if (IsCancelled() || draw_.interrupted || navigation_.quick) return S_OK;
    // Reached only by a pass that was neither cancelled, interrupted nor quick; otherwise the
    // composite stays dirty and the invalid area is kept for the next one.
    caches_.Composite().dirty = false;
    invalid_area_ = WKSEnvelope::Empty();
    return S_OK;
}

HRESULT ScreenDisplay::StartDrawing(OLE_HANDLE dc, CacheId id) {
    FinishDrawing();
    // The same identifier again goes on with its picture; any other ends its turn.
    if (id != draw_.unfinished) CompleteCache();

    OLE_HANDLE target = dc;
    ScreenCache* const cache = caches_.Find(id);
    if (cache && id != kCompositeCache) {
        // A full draw adopted its view at the start and keeps it, so that all its caches match.
        if (!draw_.full) AdoptView();
        draw_.destination = dc;
        target = OpenCache(*cache);
    } else if (cache || draw_.full) {
        // During a full draw, even drawing meant for no cache goes into the composite, in its turn
        // between the caches.
        OXAR_RETURN_IF_FAILED(GetCacheDeviceContext(kCompositeCache, &target));
    }
    OXAR_RETURN_IF_FAILED(Display::StartDrawing(target, id));
    draw_.open = cache ? id : kNoCache;
    Announce(&IDisplayEvents::DrawingStarted);
    return S_OK;
}

HRESULT ScreenDisplay::FinishDrawing() {
    if (!IsDrawing()) return S_FALSE;
    Display::FinishDrawing();
    draw_.open = kNoCache;
    // Outside a full draw no later turn is awaited, so the cache is shown at once.
    if (!draw_.full) CompleteCache();
    Announce(&IDisplayEvents::DrawingFinished);
    return S_OK;
}

OLE_HANDLE ScreenDisplay::OpenCache(ScreenCache& cache) {
    const OLE_HANDLE dc = cache.picture.Open(drawn_view_.Frame());
    // Still the same turn: clearing now would wipe what its earlier drawings left.
    if (!dc || draw_.unfinished == cache.id) return dc;
    // A clean cache keeps its picture, and new drawing is added on top.
    if (cache.dirty) cache.picture.Clear();
    draw_.unfinished = cache.id;
    draw_.unfinished_is_stale = false;
    return dc;
}

void ScreenDisplay::CompleteCache() {
    if (draw_.unfinished == kNoCache) return;
    const bool cancelled = IsCancelled();  // First, as it may dispatch messages that remove the cache.
    // The mark is taken away before painting, so that no cache is completed twice.
    ScreenCache* const cache = caches_.Find(std::exchange(draw_.unfinished, kNoCache));
    if (!cache) return;
    cache->dirty = cancelled || draw_.unfinished_is_stale;

    const WKSEnvelope& frame = drawn_view_.Frame();
    // Painted even when cancelled, so that a partial picture shows; its dirty flag has it drawn
    // again.
    cache->picture.PaintOn(draw_.full ? caches_.Composite().picture.Open(frame) : draw_.destination, frame, frame);
    // EndFullDraw may clear this afterwards. Outside a full draw it stays, since the composite
    // lacks what was just drawn.
    caches_.Composite().dirty = true;
}

HRESULT ScreenDisplay::DrawCache(OLE_HANDLE dc, CacheId id, const RECT* target, const RECT* source) {
    // Comes before the lookup, as it may ask the tracker and lose the cache on the way.
    if (draw_.open == kNoCache) CompleteCache();
    ScreenCache* const cache = caches_.Find(id);
    if (!cache || !dc) return E_INVALIDARG;
    // A missing source is taken from the target, and a missing target from the source, so either
    // one alone copies without stretching. With neither, the whole frame is copied.
    const WKSEnvelope from = BoxOf(source, BoxOf(target, Frame()));
    {
        // A cache was clipped when it was drawn; the clip of what is being drawn now is not its business.
        const ComPtr<IGeometry> clip = Get(this, &IDisplay::GetClipGeometry);
        SetClipGeometry(nullptr);
        cache->picture.PaintOn(dc, BoxOf(target, from), from);
        SetClipGeometry(clip);
    }
    if (id == kCompositeCache && !draw_.full) DrawOverlays(dc);
    return S_OK;
}

void ScreenDisplay::DrawOverlays(OLE_HANDLE dc) {
    // An overlay may ask for the composite under itself.
    if (!overlays_.shown || !overlays_.callback || overlays_.drawing) return;
    const ScopedValue drawing(overlays_.drawing, true);
    constexpr int32_t kAllOverlays = -1;
    overlays_.callback->DrawScreenOverlays(kAllOverlays, dc);
}

}  // namespace oxar::suite

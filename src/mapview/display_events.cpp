// The map listens to its screen display and to that display's transformation, and keeps its view in step with them.

#include <algorithm>

#include "map/layer_tree.h"
#include "map/map.h"
#include "oxar/suite/geometry_helpers.h"
#include "platform/os/gdi.h"
#include "platform/os/windows.h"

namespace oxar::carto {

namespace {

// Maps a cache to the phase reported to listeners. The fixed ids are tested before the map's own,
// and an id that matches none counts as Geography.
ViewPhase PhaseOfCache(CacheId id, const CacheState& caches) {
    if (id == kAllCaches) return ViewPhase::RefreshAll;
    if (id == kCompositeCache) return ViewPhase::Foreground;
    if (id == caches.selection_id) return ViewPhase::GeoSelection;
    return id == caches.annotation_id ? ViewPhase::Graphics : ViewPhase::Geography;
}

/// The parts of a frame that lie bare after its contents have moved.
std::vector<RECT> UncoveredStrips(const RECT& frame, int32_t dx, int32_t dy) {
    // The sign tells which side is bare. For a frame from (0, 0) to (100, 80) with dx = -10 and dy
    // = 5, the strips are (90, 0, 100, 80) and (0, 0, 100, 5). They overlap in the corner, and a
    // zero shift adds no strip.
    std::vector<RECT> strips;
    if (dx < 0) strips.push_back({frame.right + dx, frame.top, frame.right, frame.bottom});
    if (dx > 0) strips.push_back({frame.left, frame.top, frame.left + dx, frame.bottom});
    if (dy < 0) strips.push_back({frame.left, frame.bottom + dy, frame.right, frame.bottom});
    if (dy > 0) strips.push_back({frame.left, frame.top, frame.right, frame.top + dy});
    return strips;
}

}  // namespace

HRESULT Map::BoundsChanged(IDisplayTransformation*) {
    return S_OK;
}

// Events from a transformation other than the map's own are ignored. The extent is recorded before
// scale limits are checked, view states cleared and layers told.
HRESULT Map::VisibleBoundsChanged(IDisplayTransformation* sender, VARIANT_BOOL size_changed) {
    if (!sender) return E_POINTER;
    if (!SameObject(sender, Transformation())) return S_OK;

    RecordExtentAndUpdate(sender);
    CheckScaleVisibilityChange();
    ClearViewStates(size_changed);
    if (const auto dynamic = DynamicDisplayEvents()) dynamic->VisibleBoundsChanged(sender, size_changed);
    NotifyLayersOfViewChange();
    if (auto_extent_.type == AutoExtentType::FixedExtent) RefreshAll();
    return S_OK;
}

HRESULT Map::DeviceFrameChanged(IDisplayTransformation* sender, VARIANT_BOOL size_changed) {
    // An empty history means no extent has been recorded yet. The view state is restored and the
    // first extent pushed here, since recording is suppressed further down.
    if (Get(extents_.history, &IExtentStack::GetCount) == 0) {
        RestoreViewState();
        UpdateStoredExtent(true);
        extents_.history->PushExtent(Get(sender, &IDisplayTransformation::GetVisibleBounds));
    }

    // Resizing the window is no step that the user would want to take back.
    const ScopedValue unrecorded(extents_.recording_suppressed, VARIANT_TRUE);
    RecordExtentAndUpdate(sender);
    // A managed display skips these steps. ClearViewState takes the front record, so the list of
    // records must not be empty.
    if (!IsDisplayManaged()) {
        CheckScaleVisibilityChange();
        ClearViewState(view_states_.records.front(), true);
        if (Get(display_.screen.As<IScreenDisplayActivity>(), &IScreenDisplayActivity::GetRefreshOnResize))
            RefreshLayersOnTransform();
    }
    if (const auto dynamic = DynamicDisplayEvents()) dynamic->DeviceFrameChanged(sender, size_changed);
    return S_OK;
}

HRESULT Map::ResolutionChanged(IDisplayTransformation*) {
    return S_OK;
}

// Detaches the graphics layers and attaches them to the screen again, first the basic one and then
// those among the map's layers. Layers of other kinds come through the cast as null and are
// skipped.
HRESULT Map::RotationChanged(IDisplayTransformation* sender) {
    const auto attach_anew = [this](IGraphicsLayer* graphics) {
        if (!graphics) return;
        graphics->Detach();
        graphics->Attach(display_.screen);
    };
    attach_anew(graphics_.basic);
    for (const auto& layer : LayerList(layers_)) attach_anew(layer.As<IGraphicsLayer>());
    if (const auto dynamic = DynamicDisplayEvents()) dynamic->RotationChanged(sender);
    return S_OK;
}

HRESULT Map::UnitsChanged(IDisplayTransformation*) {
    return S_OK;
}

HRESULT Map::DrawingStarted(IDisplay*) {
    return S_OK;
}

HRESULT Map::DrawingFinished(IDisplay*) {
    return S_OK;
}

// Turns an invalidated cache into a view refresh event carrying the phase and the envelope of the
// area. InvalidateUncoveredStrips mutes it while it works.
HRESULT Map::Invalidated(IDisplay*, IGeometry* area, VARIANT_BOOL, CacheId id) {
    if (display_.events_muted || id == kNoCache) return S_OK;
    FireEvent(this, &IActiveViewEvents::OnViewRefreshed, static_cast<IActiveView*>(this), PhaseOfCache(id, caches_),
              Variant(), Get(area, &IGeometry::GetEnvelope));
    return S_OK;
}

// When the screen itself scrolled, the foreground is drawn again over its window. For another
// display, only the strips laid bare are invalidated on the screen.
HRESULT Map::Scrolled(IDisplay* display, int32_t dx, int32_t dy) {
    if (AnyLayerHasDrawFlag()) PartialRefresh(ViewPhase::Graphics, nullptr, nullptr);
    RefreshLayersOnTransform();
    if (SameObject(display, display_.screen)) {
        RedrawForegroundAfterScroll();
    } else {
        InvalidateUncoveredStrips(display, dx, dy);
    }
    return S_OK;
}

// The history grows only if recording is not suppressed and no view state is being restored, so
// going back to a view adds no new step. The stored extent is updated either way.
void Map::RecordExtentAndUpdate(IDisplayTransformation* transformation) {
    if (!extents_.recording_suppressed && !view_states_.restoring) {
        extents_.history->PushExtent(Get(transformation, &IDisplayTransformation::GetVisibleBounds));
    }
    UpdateStoredExtent(false);
}

// Fires one event if at least one layer appears or disappears between the last scale seen and this
// one. If a layer shows at 10000 but not at 50000, a change between those scales fires it; a
// change to 12000 that hides and shows nothing does not.
void Map::CheckScaleVisibilityChange() {
    const double scale = MapScale();
    const double former = std::exchange(draw_.last_scale_seen, scale);
    if (scale == former) return;

    const auto crosses_limit = [&](ILayer* layer) {
        return IsLayerVisibleAtScale(layer, former) != IsLayerVisibleAtScale(layer, scale);
    };
    const LayerList layers = CollectMatchingLayers(ILayer::kIid);
    if (std::any_of(layers.begin(), layers.end(), crosses_limit))
        FireMapEvent(MapEventId::ScaleRangeCrossed, Variant());
}

ComPtr<ITransformEvents> Map::DynamicDisplayEvents() const {
    return dynamic_.on ? dynamic_.display.As<ITransformEvents>() : nullptr;
}

// Draws the foreground straight to the window, leaving out the display's excluded envelopes. A
// display without a window is skipped.
void Map::RedrawForegroundAfterScroll() {
    const HWND window = FromOleHandle<HWND>(Get(display_.screen, &IScreenDisplay::GetWindow));
    if (!window) return;
    const HDC dc = GetDC(window);
    // The device context must go back to the window on every way out. The draw guard is declared
    // later, so it is restored before the release.
    const ScopeExit release([&] { ReleaseDC(window, dc); });

    const auto excluded = Get(display_.screen, &IDisplay::GetExcludedEnvelopes);
    // NextItem goes on from the set's position, so without the rewind envelopes already passed
    // would not be cut out.
    if (excluded) excluded->Reset();
    while (const auto item = NextItem(excluded)) {
        RECT rect{};
        Transformation()->TransformRect(item.As<IEnvelope>(), &rect, TransformOption::MapToDevice);
        ExcludeClipRect(dc, rect.left, rect.top, rect.right, rect.bottom);
    }
    const ScopedValue guard(draw_.guard, DrawGuard::CachedDraw);
    FireForegroundNotice(ToOleHandle(dc));
}

void Map::InvalidateUncoveredStrips(IDisplay* scrolled, int32_t dx, int32_t dy) {
    // Keeps the invalidations below from being reported as view refreshes through Invalidated.
    const ScopedValue muted(display_.events_muted, true);
    const RECT frame = Get(Get(scrolled, &IDisplay::GetTransformation), &IDisplayTransformation::GetDeviceFrame);
    for (RECT strip : UncoveredStrips(frame, dx, dy)) {
        const auto area = MakeEnvelope();
        // In this direction the strip is the input and the empty envelope receives the result. The
        // frame comes from the scrolled display, but the map's own transformation converts it.
        Transformation()->TransformRect(area, &strip, TransformOption::DeviceToMap);
        display_.screen->Invalidate(area, VARIANT_TRUE, kAllCaches);
    }
}

}  // namespace oxar::carto

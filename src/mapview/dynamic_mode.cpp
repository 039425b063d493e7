// Dynamic mode: the map hands its window to a display that redraws continuously.

#include "map/map.h"
#include "mapview/map_overlay.h"
#include "oxar/suite/basemap_layers.h"

namespace oxar::carto {
namespace {

// Creates the display on first need and keeps it, so later calls return at once. A navigator that
// was set while there was no display is handed over here, since `SetNavigator` could then only
// store it.
HRESULT EnsureDynamicDisplay(DynamicModeState& dynamic) {
    if (dynamic.display) return S_OK;
    OXAR_RETURN_IF_FAILED(Create(CLSID_DynamicDisplay, dynamic.display));
    // A creation that reports success but yields nothing counts as a failure, because callers use
    // the display without testing it again.
    if (!dynamic.display) return E_FAIL;
    if (dynamic.navigator) dynamic.display->SetNavigator(dynamic.navigator);
    return S_OK;
}

bool IsRunning(IDynamicDisplay* display) {
    return Get(display, &IDynamicDisplay::GetRunning) == VARIANT_TRUE;
}

/// The dynamic display shows every overlay but the time text.
void ShowOverlays(IDynamicDisplay* display, const OverlayState& overlays, bool shown) {
    // The loop tests the registry as well, so a display without `IDynamicOverlays` gets no
    // overlays and raises no error.
    const auto registry = As<IDynamicOverlays>(display);
    for (size_t index = 0; registry && index < overlays.list.size(); ++index) {
        if (index == kTimeOverlay) continue;
        if (shown) {
            registry->RegisterOverlay(overlays.list[index], 0);
        } else {
            registry->UnregisterOverlay(overlays.list[index]);
        }
    }
}

void CreateNavigator(IDynamicDisplay* display, DynamicModeState& dynamic, IActiveView* view) {
    dynamic.navigator = Create<INavigator>(CLSID_Navigator);
    if (const auto navigator = dynamic.navigator) {
        navigator->Bind(view, 0, 0, 0);
        if (const auto settings = Get(navigator, &INavigator::GetSettings)) {
            settings->SetActive(VARIANT_FALSE);
            settings->SetVisible(dynamic.show_navigator);
        }
        display->SetNavigator(navigator);
        navigator->SetPlacement(dynamic.navigator_placement);
        navigator->Update();
    }
    // Stands outside the navigator's branch, so a frame is drawn even when no navigator could be
    // created.
    if (const auto frames = As<IDynamicFrames>(display)) frames->DrawFrame();
}

}  // namespace

HRESULT Map::SetDynamicMode(VARIANT_BOOL on) {
    // Switching off a mode that has no display returns here, so that none is created just to be
    // stopped.
    if (!on && !dynamic_.display) return S_OK;
    OXAR_RETURN_IF_FAILED(EnsureDynamicDisplay(dynamic_));
    return Guarded([&] { return on == VARIANT_TRUE ? StartDynamicMode() : StopDynamicMode(); });
}

// Replaces the basemap layers, starts the display and only then gives it the overlays. A display
// that fails to start is dropped, so `GetDynamicMode` answers off and the next attempt creates a
// new one.
HRESULT Map::StartDynamicMode() {
    const auto display = dynamic_.display;
    SubstituteAllBasemapLayers();
    const HRESULT started = display->Start(this);
    if (FAILED(started)) {
        dynamic_.display.Reset();
        return started;
    }
    // Before the first frame, in which the map would otherwise draw the overlays a second time.
    dynamic_.on = IsRunning(display);
    BuildMapOverlayTexts(/*force=*/true);
    ShowOverlays(display, overlays_, true);
    // A navigator from the host or from an earlier run is kept; the display already has it from
    // `EnsureDynamicDisplay` or `SetNavigator`.
    if (!dynamic_.navigator) CreateNavigator(display, dynamic_, this);
    return started;
}

// The display and the navigator outlive the stop and serve the next start. The flag is read back
// from the display, so it stays on if the stop fails and the display still runs.
HRESULT Map::StopDynamicMode() {
    const auto display = dynamic_.display;
    ShowOverlays(display, overlays_, false);
    const HRESULT stopped = display->Stop();
    dynamic_.on = IsRunning(display);
    return stopped;
}

void Map::SubstituteAllBasemapLayers() {
    const EventBatch batch(*this);
    for (const auto& layer : CollectMatchingLayers(IBasemapLayer::kIid)) {
        const auto substitute = SubstituteBasemapLayer(layer);
        // A basemap layer that is not at the top level has no index here and stays as it is.
        const int32_t index = substitute ? FindTopLevelLayerIndex(layer) : -1;
        // The substitute goes in first, so a failed insertion leaves the original in the map. With
        // the original at index 2, the substitute takes 2 and the original moves down to 3; the
        // removal goes by layer, so the shift does not matter.
        if (index >= 0 && SUCCEEDED(InsertLayer(substitute, VARIANT_FALSE, index))) RemoveLayer(layer, /*detach=*/true);
    }
}

// Only asks: without a display the cleared value stands, and none is created for the question.
HRESULT Map::GetDynamicMode(VARIANT_BOOL* on) {
    OXAR_CLEAR_OUT(on);
    return dynamic_.display ? dynamic_.display->GetRunning(on) : S_OK;
}

HRESULT Map::GetDynamicInterval(int32_t* milliseconds) {
    // Written first, so the caller finds -1 when the display cannot be created.
    OXAR_RETURN_IF_FAILED(CopyOut(-1, milliseconds));
    OXAR_RETURN_IF_FAILED(EnsureDynamicDisplay(dynamic_));
    return dynamic_.display->GetFrameInterval(milliseconds);
}

// Creates the display when needed, even while the mode is off. The next start uses that same
// display, and with it this interval.
HRESULT Map::SetDynamicInterval(int32_t milliseconds) {
    OXAR_RETURN_IF_FAILED(EnsureDynamicDisplay(dynamic_));
    return dynamic_.display->SetFrameInterval(milliseconds);
}

HRESULT Map::GetDynamicSmoothing(VARIANT_BOOL* on) {
    // The caller gets true when the display cannot be created.
    OXAR_RETURN_IF_FAILED(CopyOut(true, on));
    OXAR_RETURN_IF_FAILED(EnsureDynamicDisplay(dynamic_));
    return dynamic_.display->GetSmoothing(on);
}

HRESULT Map::SetDynamicSmoothing(VARIANT_BOOL on) {
    OXAR_RETURN_IF_FAILED(EnsureDynamicDisplay(dynamic_));
    return dynamic_.display->SetSmoothing(on);
}

HRESULT Map::FireDynamicModeBegun(IDisplay* display, IUnknown* dynamic_display) {
    FireEvent(this, &IDynamicMapEvents::OnDynamicModeBegun, display, dynamic_display);
    return S_OK;
}

HRESULT Map::FireDynamicModeEnded(IDisplay* display, IUnknown* dynamic_display) {
    FireEvent(this, &IDynamicMapEvents::OnDynamicModeEnded, display, dynamic_display);
    return S_OK;
}

HRESULT Map::FireBeforeDynamicPhase(int32_t phase, IDisplay* display, IUnknown* dynamic_display) {
    FireEvent(this, &IDynamicMapEvents::OnBeforeDynamicPhase, phase, display, dynamic_display);
    return S_OK;
}

HRESULT Map::FireAfterDynamicPhase(int32_t phase, IDisplay* display, IUnknown* dynamic_display) {
    FireEvent(this, &IDynamicMapEvents::OnAfterDynamicPhase, phase, display, dynamic_display);
    return S_OK;
}

HRESULT Map::GetDynamicDisplay(IUnknown** dynamic_display) {
    return dynamic_.display.CopyTo(dynamic_display);
}

HRESULT Map::GetNavigator(IUnknown** navigator) {
    return dynamic_.navigator.CopyTo(navigator);
}

// An object without `INavigator` leaves the map with no navigator, and the next start then creates
// one. While there is no display, the navigator is only stored.
HRESULT Map::SetNavigator(IUnknown* navigator) {
    dynamic_.navigator = As<INavigator>(navigator);
    if (dynamic_.display) dynamic_.display->SetNavigator(dynamic_.navigator);
    return S_OK;
}

}  // namespace oxar::carto

/// The two ways of drawing a map other than through its screen caches: from tiles, and by a dynamic display.
#include "map/map.h"
#include "mapview/map_overlay.h"
#include "oxar/suite/basemap_layers.h"

namespace oxar::carto {
namespace {

HRESULT EnsureDynamicDisplay(DynamicModeState& dynamic) {
    if (!dynamic.display) OXAR_RETURN_IF_FAILED(Create(CLSID_DynamicDisplay, dynamic.display));
    return dynamic.display ? S_OK : E_FAIL;
}

/// The dynamic display shows every overlay but the time text.
void ShowOverlays(IDynamicDisplay* display, const OverlayState& overlays, bool shown) {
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

void CreateNavigator(DynamicModeState& dynamic, IActiveView* view) {
    dynamic.navigator = Create<INavigator>(CLSID_Navigator);
    if (const auto navigator = dynamic.navigator) {
        navigator->Bind(view, 0, 0, 0);
        if (const auto settings = Get(navigator, &INavigator::GetSettings)) {
            settings->SetActive(VARIANT_FALSE);
            settings->SetVisible(dynamic.show_navigator);
        }
        dynamic.display->SetNavigator(navigator);
        navigator->SetPlacement(dynamic.navigator_placement);
        navigator->Update();
    }
    if (const auto frames = dynamic.display.As<IDynamicFrames>()) frames->DrawFrame();
}

}  // namespace

HRESULT Map::SetDynamicMode(VARIANT_BOOL on) {
    if (!on && !dynamic_.display) return S_OK;
    OXAR_RETURN_IF_FAILED(EnsureDynamicDisplay(dynamic_));
    const auto display = dynamic_.display;

    HRESULT result = S_OK;
    if (on == VARIANT_TRUE) {
        SubstituteAllBasemapLayers();
        result = display->Start(this);
        if (FAILED(result)) {
            dynamic_.display.Reset();
            return result;
        }
        BuildMapOverlayTexts(true);
        ShowOverlays(display, overlays_, true);
        if (!dynamic_.navigator) CreateNavigator(dynamic_, this);
    } else {
        ShowOverlays(display, overlays_, false);
        result = display->Stop();
    }
    dynamic_.on = Get(display, &IDynamicDisplay::GetRunning) == VARIANT_TRUE;
    return result;
}

void Map::SubstituteAllBasemapLayers() {
    const bool delayed = std::exchange(events_.delay, VARIANT_TRUE);
    for (const auto& layer : CollectMatchingLayers(IBasemapLayer::kIid)) {
        const auto substitute = SubstituteBasemapLayer(layer);
        const int32_t index = substitute ? FindTopLevelLayerIndex(layer) : -1;
        if (index < 0) continue;
        InsertLayer(substitute, VARIANT_FALSE, index);
        RemoveLayer(layer, /*detach=*/true);
    }
    if (!delayed) FlushQueuedEvents(VARIANT_FALSE);
}

HRESULT Map::GetDynamicMode(VARIANT_BOOL* on) {
    OXAR_CLEAR_OUT(on);
    return dynamic_.display ? dynamic_.display->GetRunning(on) : S_OK;
}

HRESULT Map::GetDynamicInterval(int32_t* milliseconds) {
    OXAR_RETURN_IF_FAILED(CopyOut(-1, milliseconds));
    OXAR_RETURN_IF_FAILED(EnsureDynamicDisplay(dynamic_));
    return dynamic_.display->GetFrameInterval(milliseconds);
}

HRESULT Map::SetDynamicInterval(int32_t milliseconds) {
    OXAR_RETURN_IF_FAILED(EnsureDynamicDisplay(dynamic_));
    return dynamic_.display->SetFrameInterval(milliseconds);
}

HRESULT Map::GetDynamicSmoothing(VARIANT_BOOL* on) {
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

HRESULT Map::SetNavigator(IUnknown* navigator) {
    dynamic_.navigator = As<INavigator>(navigator);
    if (dynamic_.display) dynamic_.display->SetNavigator(dynamic_.navigator);
    return S_OK;
}

HRESULT Map::GetCachedMapDrawer(IMapCooker** drawer) {
    return draw_.cached_map_drawer.CopyTo(drawer);
}

HRESULT Map::SetCachedMapDrawer(IMapCooker* drawer) {
    return Store(draw_.cached_map_drawer, drawer);
}

HRESULT Map::SetBandSize(BandSize size) {
    return Store(output_.band_size, size);
}

HRESULT Map::GetBandSize(BandSize* size) {
    return CopyOut(output_.band_size, size);
}

HRESULT Map::GetLayerFailureSwitch(VARIANT_BOOL* on) {
    return CopyOut(draw_.layer_failure_switch, on);
}

HRESULT Map::SetLayerFailureSwitch(VARIANT_BOOL on) {
    return Store(draw_.layer_failure_switch, on);
}

HRESULT Map::GetBaseMapDrawingSwitch(int16_t* mode) {
    return CopyOut(draw_.base_map_drawing_switch, mode);
}

HRESULT Map::SetBaseMapDrawingSwitch(int16_t mode) {
    return Store(draw_.base_map_drawing_switch, mode);
}

}  // namespace oxar::carto

// Small elements drawn over the finished map at a fixed place of the view.
#pragma once

#include "oxar/com/unknown.h"

namespace oxar {

struct IElement;

/// A map's overlays. The map keeps its credits at index 0, its time text at 1 and a provider logo at 2.
struct IMapOverlay : IUnknown {
    OXAR_INTERFACE_ID("ED8D27B6-C5C0-4CCF-B189-35F2F7A3F4AD");

    virtual HRESULT GetOverlay(int32_t index, IElement** element) = 0;  // 3
    /// An index past the end grows the list with empty, invisible entries.
    virtual HRESULT SetOverlay(int32_t index, IElement* element) = 0;                            // 4
    virtual HRESULT GetOverlayVisible(int32_t index, VARIANT_BOOL* visible) = 0;                 // 5
    virtual HRESULT SetOverlayVisible(int32_t index, VARIANT_BOOL visible) = 0;                  // 6
    virtual HRESULT HitTestOverlay(int32_t index, int32_t x, int32_t y, VARIANT_BOOL* hit) = 0;  // 7
};

/// The credits that a map's service layers ask to have shown.
struct IServiceLayerCredits : IUnknown {
    OXAR_INTERFACE_ID("B52367CF-3B14-444D-B4FA-06A984D6ED15");

    virtual HRESULT GetServiceLayerCreditsText(BSTR text, BSTR* credits) = 0;  // 3
};

}  // namespace oxar

// Dynamic mode: the map hands its window to a display that redraws continuously.
#pragma once

#include "oxar/com/unknown.h"

namespace oxar {

struct IDisplay;

/// Switches dynamic mode and passes two settings on to the dynamic display.
struct IDynamicMap : IUnknown {
    OXAR_INTERFACE_ID("92191B6F-D881-4829-8B75-CE846970F67B");

    virtual HRESULT GetDynamicMode(VARIANT_BOOL* on) = 0;  // 3
    /// Only VARIANT_TRUE switches it on. Basemap layers are replaced by their dynamic substitutes, for good.
    virtual HRESULT SetDynamicMode(VARIANT_BOOL on) = 0;            // 4
    virtual HRESULT GetDynamicInterval(int32_t* milliseconds) = 0;  // 5
    virtual HRESULT SetDynamicInterval(int32_t milliseconds) = 0;   // 6
    virtual HRESULT GetDynamicSmoothing(VARIANT_BOOL* on) = 0;      // 7
    virtual HRESULT SetDynamicSmoothing(VARIANT_BOOL on) = 0;       // 8
};

/// How the dynamic display reaches the map's `IDynamicMapEvents` sinks.
struct IDynamicMapAdmin : IUnknown {
    OXAR_INTERFACE_ID("2EFC468C-D5FA-45BF-A9F4-DEF9CA0B5678");

    virtual HRESULT FireDynamicModeBegun(IDisplay* display, IUnknown* dynamic_display) = 0;                   // 3
    virtual HRESULT FireDynamicModeEnded(IDisplay* display, IUnknown* dynamic_display) = 0;                   // 4
    virtual HRESULT FireBeforeDynamicPhase(int32_t phase, IDisplay* display, IUnknown* dynamic_display) = 0;  // 5
    virtual HRESULT FireAfterDynamicPhase(int32_t phase, IDisplay* display, IUnknown* dynamic_display) = 0;   // 6
    virtual HRESULT GetDynamicDisplay(IUnknown** dynamic_display) = 0;                                        // 7
};

/// The on-screen navigator that the dynamic display shows.
struct IMapNavigatorAdmin : IUnknown {
    OXAR_INTERFACE_ID("95A94E10-7011-4F18-B290-63CA49341A19");

    virtual HRESULT GetNavigator(IUnknown** navigator) = 0;  // 3
    virtual HRESULT SetNavigator(IUnknown* navigator) = 0;   // 4
};

}  // namespace oxar

// Collecting what an edit has touched, to repaint it at once.
#pragma once

#include "oxar/com/unknown.h"

namespace oxar {

struct IDisplay;
struct IFeature;
struct ISymbol;

inline constexpr CLSID CLSID_InvalidArea = ParseGuid("A802BA72-D947-11D1-8484-0000F875B9C6");

/// An area that only grows, and the display it is invalidated on.
struct IInvalidArea : IUnknown {
    OXAR_INTERFACE_ID("A802BA73-D947-11D1-8484-0000F875B9C6");

    virtual HRESULT GetDisplay(IDisplay** display) = 0;  // 3
    virtual HRESULT SetDisplay(IDisplay* display) = 0;   // 4
    /// Takes a feature, a geometry, a set of either or a feature enumerator; ignores anything else.
    virtual HRESULT Add(IUnknown* item) = 0;  // 5
    /// Invalidates the area and ten pixels around it in one cache. E_UNEXPECTED without a display.
    virtual HRESULT Invalidate(int16_t cache) = 0;  // 6
};

/// Also allows for the symbol that a feature is drawn with.
struct IInvalidArea2 : IInvalidArea {
    OXAR_INTERFACE_ID("FCD50E05-696B-49A5-8872-2F43453FCD2F");

    virtual HRESULT AddFeature(IFeature* feature, ISymbol* symbol) = 0;  // 7
};

/// Also lets the caller choose the margin.
struct IInvalidArea3 : IInvalidArea2 {
    OXAR_INTERFACE_ID("34DDB0EC-4D41-4747-9507-D32ABE9FEEE8");

    virtual HRESULT InvalidateWithMargin(int16_t cache, double points) = 0;  // 8
};

}  // namespace oxar

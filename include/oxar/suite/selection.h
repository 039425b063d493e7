/// What is selected in a view, be it features or graphic elements.
#pragma once

#include "oxar/com/unknown.h"

namespace oxar {

struct IDisplay;
struct IGraphicsContainer;
struct ITrackCancel;

/// A selection and the commands that it offers.
struct ISelection : IUnknown {
    OXAR_INTERFACE_ID("B1A1CA6D-A96C-11D1-8745-0000F8751720");

    virtual HRESULT CanClear(VARIANT_BOOL* can) = 0;                     // 3
    virtual HRESULT HasSelection(VARIANT_BOOL* has) = 0;                 // 4
    virtual HRESULT CanSelectAll(VARIANT_BOOL* can) = 0;                 // 5
    virtual HRESULT CanInvert(VARIANT_BOOL* can) = 0;                    // 6
    virtual HRESULT CanDelete(VARIANT_BOOL* can) = 0;                    // 7
    virtual HRESULT Clear() = 0;                                         // 8
    virtual HRESULT SelectAll() = 0;                                     // 9
    virtual HRESULT Invert() = 0;                                        // 10
    virtual HRESULT Delete() = 0;                                        // 11
    virtual HRESULT Duplicate() = 0;                                     // 12
    virtual HRESULT Draw(IDisplay* display, ITrackCancel* tracker) = 0;  // 13
};

/// Fired by whatever holds a selection.
struct ISelectionEvents : IUnknown {
    OXAR_INTERFACE_ID("07E11311-D615-11D1-A21B-080009B6F22B");

    virtual HRESULT OnSelectionChanged() = 0;  // 3
};

/// Marks a selection of graphic elements.
struct IElementSelection : IUnknown {
    OXAR_INTERFACE_ID("730325D7-BEBE-4ACD-B733-9B182869EF39");
};

/// Ties an element selection to the container whose selected elements it stands for.
struct IElementSelectionBinding : IUnknown {
    OXAR_INTERFACE_ID("E46BDC13-40B1-11D4-A683-0008C7DF88DB");

    virtual HRESULT GetGraphicsContainer(IGraphicsContainer** container) = 0;  // 3
    /// The container is not counted; null detaches.
    virtual HRESULT SetGraphicsContainer(IGraphicsContainer* container) = 0;  // 4
};

inline constexpr CLSID CLSID_ElementSelection = ParseGuid("70A986C0-6B21-4379-AF25-181B24F3231B");
/// Forwards ISelectionEvents to a sink that it does not count (IConnectionHelper).
inline constexpr CLSID CLSID_SelectionEventsConnector = ParseGuid("70761D76-8D7D-11D3-9F50-00C04F6BC979");

}  // namespace oxar

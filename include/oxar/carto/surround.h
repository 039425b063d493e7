#pragma once

#include "oxar/com/unknown.h"

namespace oxar {

struct IDisplay;
struct IEnumElement;
struct IEnvelope;
struct IMap;
struct IObjectArray;
struct ITrackCancel;

/// Something drawn beside a map on a page: a scale bar, a legend, a north arrow. Bounds are in page units.
struct IMapSurround : IUnknown {
    OXAR_INTERFACE_ID("FE3115E9-ED6C-11D0-8683-0000F8751720");

    virtual HRESULT GetMap(IMap** map) = 0;  // 3
    /// The surround keeps the map without a reference; null unbinds it.
    virtual HRESULT SetMap(IMap* map) = 0;            // 4
    virtual HRESULT GetName(BSTR* name) = 0;          // 5
    virtual HRESULT SetName(BSTR name) = 0;           // 6
    virtual HRESULT GetIcon(OLE_HANDLE* bitmap) = 0;  // 7
    /// Fills `result` with the bounds that the surround takes when it is offered `offered`, which may be null.
    virtual HRESULT QueryBounds(IDisplay* display, IEnvelope* offered, IEnvelope* result) = 0;     // 8
    virtual HRESULT FitToBounds(IDisplay* display, IEnvelope* bounds, VARIANT_BOOL* changed) = 0;  // 9
    virtual HRESULT DelayEvents(VARIANT_BOOL delay) = 0;                                           // 10
    virtual HRESULT Invalidate() = 0;                                                              // 11
    virtual HRESULT Draw(IDisplay* display, ITrackCancel* tracker, IEnvelope* bounds) = 0;         // 12
};

/// What the frame that holds a surround needs of it.
struct IMapSurroundAdmin : IUnknown {
    OXAR_INTERFACE_ID("F81C8A13-AF7F-4B72-8B0C-D8C5F1736776");

    virtual HRESULT SetMapAndReconnect(IMap* map) = 0;              // 3
    virtual HRESULT GetSuppressEvents(VARIANT_BOOL* suppress) = 0;  // 4
    virtual HRESULT SetSuppressEvents(VARIANT_BOOL suppress) = 0;   // 5
    /// Takes out the map and its layers, so that the surround can be copied without them.
    virtual HRESULT DetachReferences(IObjectArray** references) = 0;   // 6
    virtual HRESULT ReattachReferences(IObjectArray* references) = 0;  // 7
    /// 0 to 8, row by row from the top left.
    virtual HRESULT SetAnchorPoint(uint32_t anchor) = 0;                                                // 8
    virtual HRESULT SetOption(VARIANT_BOOL on) = 0;                                                     // 9
    virtual HRESULT GetOption(VARIANT_BOOL* on) = 0;                                                    // 10
    virtual HRESULT GetOptionText(BSTR* caption) = 0;                                                   // 11
    virtual HRESULT QueryAnchorOffset(IDisplay* display, IEnvelope* bounds, double* x, double* y) = 0;  // 12
    /// The reason of the change being delivered; 0 outside a delivery.
    virtual HRESULT GetChangeReason(uint32_t* reason) = 0;  // 13
};

/// Postpones the rebuilding of a surround's elements.
struct IGraphicAdmin : IUnknown {
    OXAR_INTERFACE_ID("D98BFD80-6F28-460C-8CCF-4096AC7ECC5F");

    virtual HRESULT SuspendGraphicUpdates(VARIANT_BOOL suspend) = 0;          // 3
    virtual HRESULT AreGraphicUpdatesSuspended(VARIANT_BOOL* suspended) = 0;  // 4
};

/// A surround's natural size, in points.
struct IQuerySize : IUnknown {
    OXAR_INTERFACE_ID("4D582692-C52A-4287-9FCF-D6286C4775AF");

    virtual HRESULT QuerySize(double* width, double* height) = 0;  // 3
};

/// Whether a surround's contents overflow its frame.
struct IMapSurroundOverflow : IUnknown {
    OXAR_INTERFACE_ID("7491DCA9-E8A0-4AAA-9397-32919CE88F9D");

    virtual HRESULT GetOverflow(VARIANT_BOOL* overflows) = 0;  // 3
};

/// A surround that is made of graphic elements.
struct IGraphicsComposite : IUnknown {
    OXAR_INTERFACE_ID("969CDE4A-82D4-11D2-87DD-0000F8751720");

    /// The elements as they would be drawn in `bounds`, which must be an envelope.
    virtual HRESULT GetGraphics(IDisplay* display, IUnknown* bounds, IEnumElement** elements) = 0;  // 3
};

/// Outgoing: a surround has changed or is being drawn.
struct IMapSurroundEvents : IUnknown {
    OXAR_INTERFACE_ID("0DCA8F87-AFA7-11D2-87FB-0000F8751720");

    virtual HRESULT OnSurroundChanged() = 0;              // 3
    virtual HRESULT OnBeforeDraw(IDisplay* display) = 0;  // 4
    virtual HRESULT OnAfterDraw(IDisplay* display) = 0;   // 5
};

/// The surround's name as one line of text.
inline constexpr CLSID CLSID_MapTitle = ParseGuid("7A3F91DF-B9E3-11D1-8756-0000F8751720");
/// The scale bar of old documents: it keeps its settings and draws nothing.
inline constexpr CLSID CLSID_LegacyScalebar = ParseGuid("7A3F91DB-B9E3-11D1-8756-0000F8751720");

}  // namespace oxar

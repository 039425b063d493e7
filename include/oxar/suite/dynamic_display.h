// Dynamic mode: a display that redraws the whole map, frame by frame, with glyphs on top.
#pragma once

#include "oxar/com/unknown.h"

namespace oxar {

struct IActiveView;
struct IBasicMap;
struct IDisplay;
struct IPoint;
struct ITextSymbol;

/// Whether the navigator shows and whether it takes input.
struct INavigatorSettings : IUnknown {
    OXAR_INTERFACE_ID("FEAAED3C-8EA4-4967-8693-F250D58CFA34");

    virtual HRESULT GetActive(VARIANT_BOOL* active) = 0;  // 3
    virtual HRESULT SetActive(VARIANT_BOOL active) = 0;   // 4
    OXAR_UNUSED_SLOTS(5, 6);
    virtual HRESULT GetVisible(VARIANT_BOOL* visible) = 0;  // 7
    virtual HRESULT SetVisible(VARIANT_BOOL visible) = 0;   // 8
};

/// The on-screen navigation control of dynamic mode.
struct INavigator : IUnknown {
    OXAR_INTERFACE_ID("22CBAF36-2F5C-40B1-85D0-DDEDF7B1262A");

    /// The view is not counted. The other three arguments are reserved and must be 0.
    virtual HRESULT Bind(IActiveView* view, int32_t, int32_t, int32_t) = 0;  // 3
    OXAR_UNUSED_SLOTS(4, 31);
    /// Ends the set-up; fails when no view is bound.
    virtual HRESULT Update() = 0;  // 32
    OXAR_UNUSED_SLOTS(33, 37);
    virtual HRESULT GetSettings(INavigatorSettings** settings) = 0;  // 38
    OXAR_UNUSED_SLOTS(39, 44);
    virtual HRESULT GetPlacement(int32_t* placement) = 0;  // 45
    virtual HRESULT SetPlacement(int32_t placement) = 0;   // 46
};

/// Starts and stops dynamic mode.
struct IDynamicDisplay : IUnknown {
    OXAR_INTERFACE_ID("32D841DF-178A-4CF5-9BA7-13AFA08BA89F");

    virtual HRESULT GetRunning(VARIANT_BOOL* running) = 0;  // 3
    /// The map is not counted, and must be active in a window.
    virtual HRESULT Start(IBasicMap* map) = 0;  // 4
    virtual HRESULT Stop() = 0;                 // 5
    /// Milliseconds between the frames that a host should ask for.
    virtual HRESULT GetFrameInterval(int32_t* milliseconds) = 0;  // 6
    virtual HRESULT SetFrameInterval(int32_t milliseconds) = 0;   // 7
    virtual HRESULT GetSmoothing(VARIANT_BOOL* smooth) = 0;       // 8
    virtual HRESULT SetSmoothing(VARIANT_BOOL smooth) = 0;        // 9
    OXAR_UNUSED_SLOTS(10, 31);
    virtual HRESULT SetNavigator(INavigator* navigator) = 0;   // 32
    virtual HRESULT GetNavigator(INavigator** navigator) = 0;  // 33
};

/// Draws the frames of dynamic mode.
struct IDynamicFrames : IUnknown {
    OXAR_INTERFACE_ID("0779DF95-D5AD-40D1-9671-20041A322F5B");

    OXAR_UNUSED_SLOTS(3, 5);
    /// Draws the map and the overlays into the map's window.
    virtual HRESULT DrawFrame() = 0;  // 6
};

/// Something that draws itself on every frame.
struct IDynamicDrawing : IUnknown {
    OXAR_INTERFACE_ID("9D207A58-12D6-47D6-93F8-A5B097C48CA1");

    virtual HRESULT DrawDynamic(IDisplay* display, IDynamicDisplay* dynamic_display) = 0;  // 3
    /// Whether what it draws with must be made again before the next frame.
    virtual HRESULT GetDirty(VARIANT_BOOL* dirty) = 0;  // 4
    virtual HRESULT SetDirty(VARIANT_BOOL dirty) = 0;   // 5
};

/// The overlays of a dynamic display. It counts none of them, and forgets them when it stops.
struct IDynamicOverlays : IUnknown {
    OXAR_INTERFACE_ID("8A658E89-5353-40DD-B612-BC4688D94830");

    OXAR_UNUSED_SLOTS(3, 15);
    /// Overlays draw by ascending level, then in the order of their registration.
    virtual HRESULT RegisterOverlay(IDynamicDrawing* overlay, int32_t level) = 0;  // 16
    virtual HRESULT UnregisterOverlay(IDynamicDrawing* overlay) = 0;               // 17
};

/// A picture or a font made ready for drawing; it belongs to the dynamic display that made it.
using GlyphHandle = int32_t;
inline constexpr GlyphHandle kNoGlyph = 0;

/// Makes font glyphs, and deletes glyphs of every kind.
struct IDynamicGlyphFactory : IUnknown {
    OXAR_INTERFACE_ID("FCD99091-7D60-45BD-BFCD-D464EC54EA58");

    virtual HRESULT CreateTextGlyph(ITextSymbol* symbol, GlyphHandle* glyph) = 0;  // 3
    virtual HRESULT DeleteGlyph(GlyphHandle glyph) = 0;                            // 4
};

/// Makes marker glyphs.
struct IDynamicBitmapGlyphs : IUnknown {
    OXAR_INTERFACE_ID("06C19C7C-1B78-4468-908D-2E69A9AE6D22");

    /// Copies the bitmap, with or without its alpha channel. The two reserved arguments must be 0.
    virtual HRESULT CreateBitmapGlyph(int32_t, OLE_HANDLE bitmap, VARIANT_BOOL keep_alpha, int32_t,
                                      GlyphHandle* glyph) = 0;  // 3
};

/// Chooses what markers and texts are drawn with.
struct IDynamicAttributes : IUnknown {
    OXAR_INTERFACE_ID("B66F411F-0244-4578-803B-4DA18AEEBAAB");

    virtual HRESULT SetMarkerGlyph(GlyphHandle glyph) = 0;  // 3
    virtual HRESULT SetFontGlyph(GlyphHandle glyph) = 0;    // 4
};

/// Draws during a frame, centred on a point in pixels whose y counts upward from the bottom of the frame.
struct IDynamicScreenDraw : IUnknown {
    OXAR_INTERFACE_ID("6F74EFD8-1CE5-4012-B5FA-CBC9DFB17132");

    virtual HRESULT DrawScreenMarker(IPoint* center) = 0;           // 3
    virtual HRESULT DrawScreenText(IPoint* center, BSTR text) = 0;  // 4
};

inline constexpr CLSID CLSID_DynamicDisplay = ParseGuid("76B0BAF7-DB84-4F1E-AED9-E9D270F8A2BB");
inline constexpr CLSID CLSID_Navigator = ParseGuid("8604ADA0-654D-493F-8F12-4CCB846AC5DA");

}  // namespace oxar

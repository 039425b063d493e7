// Displays: a transformation, a device context and a clip, with or without bitmap caches.
#pragma once

#include "oxar/com/unknown.h"
#include "oxar/suite/coordinates.h"
#include "oxar/suite/transformation.h"

namespace oxar {

struct IGeometry;
struct ISet;
struct ISymbol;
struct ITrackCancel;

/// Names a bitmap cache of a screen display. Those that the display hands out count from 0.
using CacheId = int16_t;
inline constexpr CacheId kNoCache = -1;
inline constexpr CacheId kAllCaches = -2;
inline constexpr CacheId kCompositeCache = -3;
inline constexpr CacheId kUnassignedCache = 32767;

/// Changes the look of what a display draws.
struct IDisplayFilter : IUnknown {
    OXAR_INTERFACE_ID("19F85377-1387-11D3-B89C-00600802E603");

    /// From 0 (invisible) to 255 (solid).
    virtual HRESULT GetOpacity(int16_t* opacity) = 0;  // 3
};

/// A filter through which the picture below stays visible.
struct ISeeThroughFilter : IDisplayFilter {
    OXAR_INTERFACE_ID("19F85378-1387-11D3-B89C-00600802E603");

    virtual HRESULT SetOpacity(int16_t opacity) = 0;  // 4
};

/// Settings that travel from display to display and are saved with a map.
struct IDisplaySettings : IUnknown {
    OXAR_INTERFACE_ID("1C352F3F-298E-11D3-9F4F-00C04F6BC619");

    virtual HRESULT GetPosition(WKSPointZ* position) = 0;        // 3
    virtual HRESULT SetPosition(const WKSPointZ* position) = 0;  // 4
    virtual HRESULT GetValue(double* value) = 0;                 // 5
    virtual HRESULT SetValue(double value) = 0;                  // 6
};

/// Something to draw on, in map units.
struct IDisplay : IUnknown {
    OXAR_INTERFACE_ID("E6BDB002-4D35-11D0-98BE-00805F7CED21");

    virtual HRESULT GetTransformation(IDisplayTransformation** transformation) = 0;  // 3
    /// Copies the whole state of the given transformation into the display's own.
    virtual HRESULT SetTransformation(IDisplayTransformation* transformation) = 0;  // 4
    /// The area invalidated since the last complete draw; null when there is none.
    virtual HRESULT GetInvalidArea(IGeometry** area) = 0;  // 5
    /// The envelopes that a redraw of the foreground leaves alone.
    virtual HRESULT GetExcludedEnvelopes(ISet** envelopes) = 0;  // 6
    virtual HRESULT GetClipGeometry(IGeometry** clip) = 0;       // 7
    virtual HRESULT SetClipGeometry(IGeometry* clip) = 0;        // 8
    virtual HRESULT GetFilter(IDisplayFilter** filter) = 0;      // 9
    virtual HRESULT SetFilter(IDisplayFilter* filter) = 0;       // 10
    OXAR_UNUSED_SLOTS(11, 14);
    /// Confines the device context to the device frame and the clip geometry until FinishDrawing.
    virtual HRESULT StartDrawing(OLE_HANDLE dc, CacheId cache) = 0;  // 15
    /// Where drawing goes at present; 0 outside StartDrawing and FinishDrawing.
    virtual HRESULT GetDeviceContext(OLE_HANDLE* dc) = 0;  // 16
    virtual HRESULT FinishDrawing() = 0;                   // 17
    virtual HRESULT SetSymbol(ISymbol* symbol) = 0;        // 18
    /// Draws with the current symbol: a point with a marker, an envelope or polygon with a fill or as a line.
    virtual HRESULT DrawShape(IGeometry* shape) = 0;  // 19
    /// Draws with the current symbol, which must be a text symbol.
    virtual HRESULT DrawText(IGeometry* anchor, BSTR text) = 0;  // 20
    OXAR_UNUSED_SLOTS(21, 25);
    virtual HRESULT GetSettings(IDisplaySettings** settings) = 0;  // 26
    virtual HRESULT SetSettings(IDisplaySettings* settings) = 0;   // 27
};

/// A display with bitmap caches, bound to a window. A source of IDisplayEvents.
struct IScreenDisplay : IDisplay {
    OXAR_INTERFACE_ID("E6BDB004-4D35-11D0-98BE-00805F7CED21");

    virtual HRESULT SetWindow(OLE_HANDLE window) = 0;   // 28
    virtual HRESULT GetWindow(OLE_HANDLE* window) = 0;  // 29
    OXAR_UNUSED_SLOTS(30, 30);
    virtual HRESULT AddCache(CacheId* id) = 0;                              // 31
    virtual HRESULT RemoveCache(CacheId id) = 0;                            // 32
    virtual HRESULT GetCacheCount(int16_t* count) = 0;                      // 33
    virtual HRESULT RemoveAllCaches() = 0;                                  // 34
    virtual HRESULT GetCacheDeviceContext(CacheId id, OLE_HANDLE* dc) = 0;  // 35
    OXAR_UNUSED_SLOTS(36, 36);
    virtual HRESULT GetOpenCache(CacheId* id) = 0;  // 37
    /// Set when the window belongs to another view, of which this display shows one frame.
    virtual HRESULT SetSharesWindow(VARIANT_BOOL shares) = 0;   // 38
    virtual HRESULT GetSharesWindow(VARIANT_BOOL* shares) = 0;  // 39
    /// Between these two, all drawing ends up in the composite cache, which starts out blank.
    virtual HRESULT BeginFullDraw() = 0;                        // 40
    virtual HRESULT EndFullDraw() = 0;                          // 41
    virtual HRESULT SetShowScrollBars(VARIANT_BOOL show) = 0;   // 42
    virtual HRESULT GetShowScrollBars(VARIANT_BOOL* show) = 0;  // 43
    OXAR_UNUSED_SLOTS(44, 45);
    /// Set when the contents are to grow and shrink with the window.
    virtual HRESULT GetScaleContents(VARIANT_BOOL* scale) = 0;  // 46
    /// While set, the display raises no events and a change of its time leaves the caches as they are.
    virtual HRESULT SetSuppressEvents(VARIANT_BOOL suppress) = 0;   // 47
    virtual HRESULT GetSuppressEvents(VARIANT_BOOL* suppress) = 0;  // 48
    /// Set when the host, and not the map, places the device frame and presents the picture.
    virtual HRESULT GetManaged(VARIANT_BOOL* managed) = 0;  // 49
    virtual HRESULT SetManaged(VARIANT_BOOL managed) = 0;   // 50
    OXAR_UNUSED_SLOTS(51, 51);
    /// Caches whose drawing this tracker cancels stay dirty.
    virtual HRESULT SetCancelTracker(ITrackCancel* tracker) = 0;                      // 52
    virtual HRESULT Invalidate(IGeometry* area, VARIANT_BOOL erase, CacheId id) = 0;  // 53
    /// What has no cache is always dirty.
    virtual HRESULT IsCacheDirty(CacheId id, VARIANT_BOOL* dirty) = 0;  // 54
    /// Null rectangles mean the whole frame. The composite cache brings the overlays with it.
    virtual HRESULT DrawCache(OLE_HANDLE dc, CacheId id, const RECT* target, const RECT* source) = 0;  // 55
};

/// Every display has a screen display's methods in their places, whether it answers IScreenDisplay or not: one that
/// is no screen display answers them as a display without a window and without caches.
inline IScreenDisplay* ScreenMethodsOf(IDisplay* display) {
    return static_cast<IScreenDisplay*>(display);
}

/// A screen display with a background colour.
struct IScreenDisplay2 : IScreenDisplay {
    OXAR_INTERFACE_ID("DC321087-108F-43AE-932A-DFC1F7C4529E");

    OXAR_UNUSED_SLOTS(56, 67);
    virtual HRESULT GetBackgroundColor(OLE_COLOR* color) = 0;  // 68
    virtual HRESULT SetBackgroundColor(OLE_COLOR color) = 0;   // 69
    /// Throws away the picture that a cache holds.
    virtual HRESULT DiscardCache(CacheId id) = 0;  // 70
};

/// What happens on a screen display.
struct IDisplayEvents : IUnknown {
    OXAR_INTERFACE_ID("E6BDB003-4D35-11D0-98BE-00805F7CED21");

    virtual HRESULT DrawingStarted(IDisplay* display) = 0;                                                // 3
    virtual HRESULT DrawingFinished(IDisplay* display) = 0;                                               // 4
    virtual HRESULT Invalidated(IDisplay* display, IGeometry* area, VARIANT_BOOL erase, CacheId id) = 0;  // 5
    virtual HRESULT Scrolled(IDisplay* display, int32_t dx, int32_t dy) = 0;                              // 6
};

/// The part of the map that a display lets through.
struct IDisplayClipArea : IUnknown {
    OXAR_INTERFACE_ID("7EF23A93-F475-11D3-9F54-00C04F6BDF0D");

    OXAR_UNUSED_SLOTS(3, 8);
    /// The device frame cut by the clip geometry, in map units; empty when nothing is visible.
    virtual HRESULT GetClipArea(IGeometry** area) = 0;  // 9
};

/// What the owner of a screen display tells its host about its work and about the navigation it allows.
struct IScreenDisplayActivity : IUnknown {
    OXAR_INTERFACE_ID("D5E8E490-E1F6-432F-9BD8-53B3017744A4");

    OXAR_UNUSED_SLOTS(3, 11);
    /// Brackets a draw, a refresh or an activation. Calls nest.
    virtual HRESULT SetBusy(VARIANT_BOOL busy) = 0;   // 12
    virtual HRESULT GetBusy(VARIANT_BOOL* busy) = 0;  // 13
    OXAR_UNUSED_SLOTS(14, 14);
    virtual HRESULT SetPanLocked(VARIANT_BOOL locked) = 0;    // 15
    virtual HRESULT GetPanLocked(VARIANT_BOOL* locked) = 0;   // 16
    virtual HRESULT SetZoomLocked(VARIANT_BOOL locked) = 0;   // 17
    virtual HRESULT GetZoomLocked(VARIANT_BOOL* locked) = 0;  // 18
    /// Set when layers that depend on the view are to be refreshed as the device frame changes.
    virtual HRESULT GetRefreshOnResize(VARIANT_BOOL* refresh) = 0;  // 19
    virtual HRESULT SetRefreshOnResize(VARIANT_BOOL refresh) = 0;   // 20
};

/// Invalidation with room for the symbols that reach beyond a shape.
struct IAreaInvalidation : IUnknown {
    OXAR_INTERFACE_ID("C1CCBFC2-6722-49F0-9242-BA2F312E24BF");

    OXAR_UNUSED_SLOTS(3, 5);
    /// The margin is in points; a null area means the whole cache.
    virtual HRESULT InvalidateArea(IGeometry* area, double margin, VARIANT_BOOL erase, CacheId id) = 0;  // 6
};

/// The cache flag that makes a cache dirty whenever one below it is invalidated.
inline constexpr int16_t kCacheAlwaysDirty = 1;

/// The order and the flags of a screen display's caches.
struct IScreenCacheControl : IUnknown {
    OXAR_INTERFACE_ID("7B3572F2-57A7-46B3-AF86-9C9BCA1C8F15");

    OXAR_UNUSED_SLOTS(3, 11);
    virtual HRESULT GetCacheFlags(CacheId id, int32_t* flags) = 0;                 // 12
    virtual HRESULT ChangeCacheFlags(CacheId id, int16_t set, int16_t clear) = 0;  // 13
    /// Position 0 is the bottom.
    virtual HRESULT SetCacheOrder(CacheId id, int16_t position) = 0;  // 14
};

/// Supplies the pictures that float above a screen display's contents.
struct IScreenDisplayOverlaysCallback : IUnknown {
    OXAR_INTERFACE_ID("BE14E630-1139-44FA-970B-0E35179628F2");

    virtual HRESULT GetOverlayCount(int32_t* count) = 0;                      // 3
    virtual HRESULT GetOverlayRect(int32_t index, RECT* rect) = 0;            // 4
    virtual HRESULT GetOverlayBitmap(int32_t index, OLE_HANDLE* bitmap) = 0;  // 5
    /// A negative index means all of them.
    virtual HRESULT DrawScreenOverlays(int32_t index, OLE_HANDLE dc) = 0;  // 6
};

/// Hooks overlays into a screen display.
struct IScreenDisplayOverlays : IUnknown {
    OXAR_INTERFACE_ID("6701B79E-3BB2-4E01-8A21-F9B4B68AE3AB");

    virtual HRESULT SetDrawOverlays(VARIANT_BOOL draw) = 0;  // 3
    /// The callback is not counted: its owner passes null before it goes away.
    virtual HRESULT SetOverlaysCallback(IScreenDisplayOverlaysCallback* callback) = 0;  // 4
};

/// The host's navigation state, during which basemap layers alone are drawn.
struct IQuickDraw : IUnknown {
    OXAR_INTERFACE_ID("5002ADAE-AF04-42DE-86C0-93EC8C6BE487");

    virtual HRESULT GetPanning(VARIANT_BOOL* panning) = 0;     // 3
    virtual HRESULT SetPanning(VARIANT_BOOL panning) = 0;      // 4
    virtual HRESULT GetZooming(VARIANT_BOOL* zooming) = 0;     // 5
    virtual HRESULT SetZooming(VARIANT_BOOL zooming) = 0;      // 6
    virtual HRESULT GetQuickDrawing(VARIANT_BOOL* quick) = 0;  // 7
};

/// The map's side of quick drawing.
struct IQuickDrawControl : IUnknown {
    OXAR_INTERFACE_ID("EAB1BD61-9301-4B10-B045-4EFFCB28622F");

    OXAR_UNUSED_SLOTS(3, 4);
    virtual HRESULT SetQuickDrawing(VARIANT_BOOL quick) = 0;         // 5
    virtual HRESULT SetHasBasemapLayers(VARIANT_BOOL present) = 0;   // 6
    virtual HRESULT BeforeKeptImage() = 0;                           // 7
    virtual HRESULT BeforeFullDraw() = 0;                            // 8
    virtual HRESULT GetHasBasemapLayers(VARIANT_BOOL* present) = 0;  // 9
};

inline constexpr CLSID CLSID_ScreenDisplay = ParseGuid("E6BDB100-4D35-11D0-98BE-00805F7CED21");
inline constexpr CLSID CLSID_PlainDisplay = ParseGuid("E6BDB101-4D35-11D0-98BE-00805F7CED21");
inline constexpr CLSID CLSID_DisplaySettings = ParseGuid("0E5E113E-1581-440B-B052-338B11843401");
inline constexpr CLSID CLSID_SeeThroughFilter = ParseGuid("AD754A65-13B4-11D3-B89D-00600802E603");
inline constexpr CLSID CLSID_DisplayEventsHelper = ParseGuid("70761D77-8D7D-11D3-9F50-00C04F6BC979");

}  // namespace oxar

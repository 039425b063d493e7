/// The display of dynamic mode.
#pragma once

#include <map>
#include <vector>

#include "framework/unknown.h"
#include "oxar/carto/active_view.h"
#include "oxar/suite/dynamic_display.h"
#include "oxar/suite/symbols.h"
#include "suite/display/screen_caches.h"

namespace oxar::suite {

/// Each frame is an output of the map with the overlays on top, made offscreen and then shown in the window.
class DynamicDisplay final
    : public Implements<Unknown, IDynamicDisplay, IDynamicFrames, IDynamicOverlays, IDynamicGlyphFactory,
                        IDynamicBitmapGlyphs, IDynamicAttributes, IDynamicScreenDraw, ITransformEvents> {
public:
    OXAR_CLASS(DynamicDisplay, CLSID_DynamicDisplay);
    using Implements::Implements;

    // IDynamicDisplay
    HRESULT GetRunning(VARIANT_BOOL* running) override { return CopyOut(view_ != nullptr, running); }
    HRESULT Start(IBasicMap* map) override;
    HRESULT Stop() override;
    HRESULT GetFrameInterval(int32_t* milliseconds) override { return CopyOut(interval_, milliseconds); }
    // Zero is accepted; a negative interval is refused and the old one stays.
    HRESULT SetFrameInterval(int32_t milliseconds) override {
        return milliseconds < 0 ? E_INVALIDARG : Store(interval_, milliseconds);
    }
    HRESULT GetSmoothing(VARIANT_BOOL* smooth) override { return CopyOut(smooth_, smooth); }
    HRESULT SetSmoothing(VARIANT_BOOL smooth) override { return Store(smooth_, smooth); }
    HRESULT SetNavigator(INavigator* navigator) override { return Store(navigator_, navigator); }
    HRESULT GetNavigator(INavigator** navigator) override { return navigator_.CopyTo(navigator); }

    // IDynamicFrames
    HRESULT DrawFrame() override;

    // IDynamicOverlays
    HRESULT RegisterOverlay(IDynamicDrawing* overlay, int32_t level) override;
    // May be called while the overlays draw, also by the overlay whose turn it is.
    HRESULT UnregisterOverlay(IDynamicDrawing* overlay) override;

    // Glyphs
    HRESULT CreateTextGlyph(ITextSymbol* symbol, GlyphHandle* glyph) override;
    HRESULT CreateBitmapGlyph(int32_t, OLE_HANDLE bitmap, VARIANT_BOOL keep_alpha, int32_t,
                              GlyphHandle* glyph) override;
    // Fonts and markers take their handles from one counter, so a handle is in at most one of the
    // maps and the sum is 0 or 1. A deleted glyph may still be the selected one; drawing with it
    // then fails.
    HRESULT DeleteGlyph(GlyphHandle glyph) override {
        return fonts_.erase(glyph) + markers_.erase(glyph) ? S_OK : E_INVALIDARG;
    }
    // Stored without a lookup, so the choice may come before or after other glyph calls and is
    // checked only when a marker is drawn.
    HRESULT SetMarkerGlyph(GlyphHandle glyph) override { return Store(marker_, glyph); }
    HRESULT SetFontGlyph(GlyphHandle glyph) override { return Store(font_, glyph); }
    HRESULT DrawScreenMarker(IPoint* center) override;
    HRESULT DrawScreenText(IPoint* center, BSTR text) override;

    // ITransformEvents
    HRESULT BoundsChanged(IDisplayTransformation*) override { return RequestFrame(); }
    HRESULT VisibleBoundsChanged(IDisplayTransformation*, VARIANT_BOOL) override { return RequestFrame(); }
    HRESULT DeviceFrameChanged(IDisplayTransformation*, VARIANT_BOOL) override { return RequestFrame(); }
    HRESULT ResolutionChanged(IDisplayTransformation*) override { return RequestFrame(); }
    HRESULT RotationChanged(IDisplayTransformation*) override { return RequestFrame(); }
    HRESULT UnitsChanged(IDisplayTransformation*) override { return RequestFrame(); }

private:
    // The box runs from (0, 0) to the bitmap's size in pixels. It is both the area of the picture
    // that is copied and the size it has on the screen.
    struct Marker {
        ScreenBitmap picture;
        WKSEnvelope box;
    };

    // Depends on view_, so Stop has to call it before clearing that pointer.
    ComPtr<IScreenDisplay> Screen() const { return Get(view_, &IActiveView::GetScreenDisplay); }
    // Only invalidates the window, so several transformation changes in a row can end in a single
    // paint. Nothing in this class calls DrawFrame; whoever answers the paint has to.
    HRESULT RequestFrame();
    HRESULT DrawMap(IScreenDisplay* screen, OLE_HANDLE dc);
    HRESULT DrawOnTop(IScreenDisplay* screen, OLE_HANDLE dc);
    WKSPoint ToDevice(IPoint* screen_point) const;

    // Not counted, since a counted pointer back to the owner would keep both alive. It is set from
    // Start to Stop, and null means not running.
    IActiveView* view_ = nullptr;  // It owns this display.
    ComPtr<INavigator> navigator_;
    int32_t interval_ = 40;
    VARIANT_BOOL smooth_ = VARIANT_TRUE;

    // While true, a nested DrawFrame is turned away, RequestFrame does nothing and Stop leaves the
    // bitmap alone.
    bool in_frame_ = false;
    ScreenBitmap frame_;
    ComPtr<IDisplay> top_display_;  // Only while the overlays draw.
    // Keyed by level, so lower levels draw first and higher ones lie on top. The pointers are not
    // counted: an overlay must unregister before it is destroyed.
    std::multimap<int32_t, IDynamicDrawing*> overlays_;

    std::map<GlyphHandle, ComPtr<ITextSymbol>> fonts_;
    std::map<GlyphHandle, Marker> markers_;
    // Raised before each use and shared by both maps, so the first handle given out already
    // differs from kNoGlyph.
    GlyphHandle last_glyph_ = kNoGlyph;
    // Until a glyph is chosen this matches no entry, and drawing text returns E_UNEXPECTED.
    GlyphHandle font_ = kNoGlyph;
    GlyphHandle marker_ = kNoGlyph;
};

}  // namespace oxar::suite

/*
 * Draws the frames of a map offscreen and copies each finished one to the map's window. Start ties
 * the display to a view; DrawFrame then fills a bitmap with the map's output, lets the map's event
 * clients and after them the overlays draw on it, and paints it on the window. The overlays call
 * back into DrawScreenMarker and DrawScreenText, which work only while the temporary top display
 * is set. What they draw are glyphs, made earlier and chosen by handle. Callbacks may also stop
 * the display or change the overlays in the middle of a frame.
 */
#include "suite/display/dynamic_display.h"

#include <algorithm>
#include <cmath>

#include "oxar/carto/dynamic_map.h"
#include "oxar/carto/map.h"
#include "oxar/com/errors.h"
#include "oxar/com/persistence.h"
#include "oxar/suite/geometry_helpers.h"
#include "platform/os/windows.h"
#include "suite/display/canvas.h"

namespace oxar::suite {
namespace {

/// A frame has one phase in which the map's clients may draw: on top of the map, below the overlays.
constexpr int32_t kClientPhase = 0;

// Callers take a null result to mean that there is no window to draw in.
HWND WindowOf(IScreenDisplay* screen) {
    return FromOleHandle<HWND>(Get(screen, &IScreenDisplay::GetWindow));
}

}  // namespace

HRESULT DynamicDisplay::Start(IBasicMap* map) {
    const auto view = As<IActiveView>(map);
    if (!view) return E_INVALIDARG;
    // Starting again with the same view does nothing, while another view is refused until Stop has
    // been called.
    if (view_) return view_ == view ? S_OK : E_UNEXPECTED;
    if (!WindowOf(Get(view, &IActiveView::GetScreenDisplay))) {
        return ReportError(E_FAIL, u"Dynamic mode needs a map that is active in a window.");
    }
    // Set before the event goes out, because Screen() reads it and a listener that asks GetRunning
    // should already get true.
    view_ = view;
    if (const auto events = view.As<IDynamicMapAdmin>()) events->FireDynamicModeBegun(Screen(), AsUnknown());
    return S_OK;
}

HRESULT DynamicDisplay::Stop() {
    if (!view_) return S_OK;
    // Has to be fetched while view_ is still set, since Screen() goes through it.
    const auto screen = Screen();
    // Clearing view_ before the event means that a listener sees the mode as ended and that a
    // nested Stop returns at once.
    const auto events = As<IDynamicMapAdmin>(std::exchange(view_, nullptr));
    overlays_.clear();
    // An overlay may call Stop while it draws. DrawFrame still has to paint from the bitmap then,
    // so it is discarded only outside a frame.
    if (!in_frame_) frame_.Discard();
    if (events) events->FireDynamicModeEnded(screen, AsUnknown());
    return S_OK;
}

HRESULT DynamicDisplay::RequestFrame() {
    // Changes that arrive during a frame ask for no further one, so drawing cannot keep triggering
    // itself. FALSE leaves the background unerased.
    if (const HWND window = WindowOf(Screen()); window && !in_frame_) InvalidateRect(window, nullptr, FALSE);
    return S_OK;
}

HRESULT DynamicDisplay::DrawFrame() {
    const auto screen = Screen();
    const HWND window = WindowOf(screen);
    if (!window) return E_UNEXPECTED;
    // A callback that asks for a frame during a frame gets S_FALSE instead of recursion into the
    // same bitmap.
    if (in_frame_) return S_FALSE;
    // The view owns this display and a callback may make it let go, so a reference is held to the
    // end. It is declared before `drawing` and therefore released after it, while in_frame_ still
    // exists.
    const ComPtr<IUnknown> keep_alive = AsUnknown();
    const ScopedValue drawing(in_frame_, true);

    const WKSEnvelope frame = ViewportOf(screen).Frame();
    const OLE_HANDLE dc = frame_.Open(frame);
    if (!dc) return E_OUTOFMEMORY;
    // A failure in this step or the next returns before the window is painted, which leaves its
    // last picture in place.
    OXAR_RETURN_IF_FAILED(DrawMap(screen, dc));
    OXAR_RETURN_IF_FAILED(Guarded([&] { return DrawOnTop(screen, dc); }));

    const HDC window_dc = GetDC(window);
    // Target and source are the same box, so the frame is neither moved nor scaled.
    frame_.PaintOn(ToOleHandle(window_dc), frame, frame);
    ReleaseDC(window, window_dc);
    return S_OK;
}

HRESULT DynamicDisplay::DrawMap(IScreenDisplay* screen, OLE_HANDLE dc) {
    // The background goes down first, so that whatever the map leaves unpainted shows this colour
    // and not older contents.
    frame_.Fill(Get(As<IScreenDisplay2>(screen), &IScreenDisplay2::GetBackgroundColor));
    const auto transformation = Get(screen, &IDisplay::GetTransformation);
    const RECT pixels = Get(transformation, &IDisplayTransformation::GetDeviceFrame);
    // Output takes whole dots per inch, so 95.9 is rounded to 96 and not cut to 95.
    const auto dpi = static_cast<int32_t>(std::lround(ViewportOf(transformation).Resolution()));
    return view_->Output(dc, dpi, &pixels, nullptr, nullptr);
}

HRESULT DynamicDisplay::DrawOnTop(IScreenDisplay* screen, OLE_HANDLE dc) {
    ComPtr<IDisplay> display;
    // The clients and overlays get a display made for this frame, which draws into the offscreen
    // context and not into the window.
    OXAR_RETURN_IF_FAILED(Create(CLSID_PlainDisplay, display));
    OXAR_RETURN_IF_FAILED(display->SetTransformation(Get(screen, &IDisplay::GetTransformation)));
    Get(display, &IDisplay::GetTransformation)->SetReferenceScale(0);
    OXAR_RETURN_IF_FAILED(display->StartDrawing(dc, kNoCache));
    // From here to the end of the scope the DrawScreen methods have a display to draw on; outside
    // it they return E_UNEXPECTED.
    const ScopedValue open(top_display_, display);

    if (const auto events = As<IDynamicMapAdmin>(view_)) {
        events->FireBeforeDynamicPhase(kClientPhase, display, AsUnknown());
        events->FireAfterDynamicPhase(kClientPhase, display, AsUnknown());
    }
    // By position, since an overlay may unregister itself or others as it draws.
    for (ptrdiff_t position = 0; position < std::ssize(overlays_); ++position) {
        // Size and iterator are taken anew for each position, because erasing an entry invalidates
        // iterators to it. The result is ignored, so one failing overlay does not stop the others.
        std::next(overlays_.begin(), position)->second->DrawDynamic(display, this);
    }
    return display->FinishDrawing();
}

HRESULT DynamicDisplay::RegisterOverlay(IDynamicDrawing* overlay, int32_t level) {
    if (!overlay) return E_INVALIDARG;
    // Removing it first keeps each overlay in the map once, so registering again moves it to the
    // new level. Among equal levels the one registered last draws last.
    UnregisterOverlay(overlay);
    overlays_.emplace(level, overlay);
    return S_OK;
}

HRESULT DynamicDisplay::UnregisterOverlay(IDynamicDrawing* overlay) {
    // S_FALSE tells the caller that the overlay was not registered, which RegisterOverlay ignores.
    return std::erase_if(overlays_, [overlay](const auto& entry) { return entry.second == overlay; }) ? S_OK : S_FALSE;
}

HRESULT DynamicDisplay::CreateTextGlyph(ITextSymbol* symbol, GlyphHandle* glyph) {
    OXAR_CLEAR_OUT(glyph);
    // The alignment is set on a clone, so the caller's symbol keeps its own. Centring makes the
    // point given to DrawScreenText the middle of the text.
    const auto font = CloneOf(symbol);
    if (!font) return E_INVALIDARG;
    font->SetHorizontalAlignment(HorizontalAlignment::Center);
    font->SetVerticalAlignment(VerticalAlignment::Center);
    *glyph = ++last_glyph_;
    fonts_[*glyph] = font;
    return S_OK;
}

HRESULT DynamicDisplay::CreateBitmapGlyph(int32_t, OLE_HANDLE bitmap, VARIANT_BOOL keep_alpha, int32_t,
                                          GlyphHandle* glyph) {
    OXAR_CLEAR_OUT(glyph);
    BITMAP description{};
    // GetObjectW returns zero for a handle it cannot describe, and the call then ends before a
    // glyph handle is used up.
    if (!GetObjectW(FromOleHandle<HBITMAP>(bitmap), sizeof description, &description)) return E_INVALIDARG;

    const GlyphHandle handle = ++last_glyph_;
    Marker& marker = markers_[handle];
    marker.box.PutCoords(0, 0, description.bmWidth, description.bmHeight);
    const OLE_HANDLE dc = marker.picture.Open(marker.box);
    if (!KxBitmap::BitBltBitmap(FromOleHandle<HDC>(dc), FromOleHandle<HBITMAP>(bitmap), nullptr, 0, 0, SRCCOPY)) {
        // Takes out the entry made above, so that no marker without a picture can be selected; its
        // number is not given out again.
        markers_.erase(handle);
        return E_FAIL;
    }
    if (!keep_alpha) {
        Canvas canvas(dc, {});
        // Painting black beneath the picture adds nothing to the stored colours but raises alpha
        // to full, so a pixel with alpha 0 becomes opaque and keeps its colour values.
        cairo_set_operator(canvas.Cairo(), CAIRO_OPERATOR_DEST_OVER);
        canvas.SetColor(RGB(0, 0, 0));
        cairo_paint(canvas.Cairo());
    }
    return CopyOut(handle, glyph);
}

WKSPoint DynamicDisplay::ToDevice(IPoint* screen_point) const {
    const WKSPoint point = CoordsOf(screen_point);
    // Screen points count y upwards from the bottom and device points downwards from the top: with
    // YMax at 600, a y of 10 becomes 590.
    return {point.X, ViewportOf(top_display_).Frame().YMax - point.Y};
}

HRESULT DynamicDisplay::DrawScreenMarker(IPoint* center) {
    if (IsEmptyGeometry(center)) return E_INVALIDARG;
    const auto found = markers_.find(marker_);
    // SetMarkerGlyph does not check its handle, so an unknown or deleted glyph is found out here.
    if (!top_display_ || found == markers_.end()) return E_UNEXPECTED;
    Marker& marker = found->second;
    const WKSPoint middle = ToDevice(center);
    WKSEnvelope target = marker.box;
    // The box begins at (0, 0), so moving it by the middle less half its size centres it. Rounding
    // keeps it on whole pixels: a marker 32 wide about x = 100.5 starts at 85, not 84.5.
    target.Move(std::ceil(middle.X - target.Width() / 2), std::ceil(middle.Y - target.Height() / 2));
    marker.picture.PaintOn(Get(top_display_, &IDisplay::GetDeviceContext), target, marker.box);
    return S_OK;
}

HRESULT DynamicDisplay::DrawScreenText(IPoint* center, BSTR text) {
    if (IsEmptyGeometry(center)) return E_INVALIDARG;
    const auto font = fonts_.find(font_);
    if (!top_display_ || font == fonts_.end()) return E_UNEXPECTED;
    // DrawString expects map coordinates, so the device point is converted back through the top
    // display's own transformation.
    return font->second->DrawString(top_display_, MakePoint(ViewportOf(top_display_).ToMap(ToDevice(center))), text);
}

}  // namespace oxar::suite

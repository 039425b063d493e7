#include "suite/display/display.h"

#include "oxar/suite/basics.h"
#include "oxar/suite/geometry_helpers.h"
#include "platform/os/cairo_access.h"
#include "platform/vitra/geometry_helpers.h"
#include "suite/display/canvas.h"

namespace oxar::suite {

Display::Display(IUnknown* outer) : Implements(outer) {}

Display::~Display() {
    LiftClip();
}

HRESULT Display::SetTransformation(IDisplayTransformation* transformation) {
    const auto source = As<ITransformationState>(transformation);
    if (!source) return E_INVALIDARG;
    transformation_->CopyFrom(*source);
    ApplyClip();
    return S_OK;
}

HRESULT Display::GetExcludedEnvelopes(ISet** envelopes) {
    return Create<ISet>(CLSID_ObjectSet).CopyTo(envelopes);
}

HRESULT Display::GetSettings(IDisplaySettings** settings) {
    if (!settings_) OXAR_RETURN_IF_FAILED(Create(CLSID_DisplaySettings, settings_));
    return settings_.CopyTo(settings);
}

HRESULT Display::SetClipGeometry(IGeometry* clip) {
    clip_ = clip;
    ApplyClip();
    return S_OK;
}

HRESULT Display::GetClipArea(IGeometry** area) {
    const ComPtr<IGeometry> frame = transformation_->FrameOutline();
    return clip_ ? SafeIntersect(frame, clip_, area) : frame.CopyTo(area);
}

HRESULT Display::StartDrawing(OLE_HANDLE dc, CacheId) {
    if (!CairoContext(FromOleHandle<HDC>(dc), DrawnBounds::ByCaller)) return E_INVALIDARG;
    dc_ = dc;
    ApplyClip();
    return S_OK;
}

HRESULT Display::FinishDrawing() {
    LiftClip();
    return std::exchange(dc_, 0) ? S_OK : S_FALSE;
}

/// The clip lies on the device context itself, so that it binds whoever draws there: symbols, bitmaps, and the
/// display of an inset.
void Display::ApplyClip() {
    LiftClip();
    // A clip to the frame draws nothing; a clip to a shape counts, to be safe, as drawing anywhere.
    cairo_t* const cairo = CairoContext(FromOleHandle<HDC>(dc_), clip_ ? DrawnBounds::Anywhere : DrawnBounds::ByCaller);
    if (!cairo) return;
    clipped_ = cairo_reference(cairo);
    cairo_save(cairo);

    // A clip at the frame's edge would show the edge's change again, so it leaves the hidden margin beyond.
    const WKSEnvelope area = DrawnArea(dc_, transformation_->View().Frame());
    cairo_new_path(cairo);
    cairo_rectangle(cairo, area.XMin, area.YMin, area.Width(), area.Height());
    cairo_clip(cairo);
    if (!clip_) return;

    // The path outlasts the canvas, whose end would undo a clip.
    Canvas(dc_, transformation_->View()).AddShape(clip_);
    const cairo_fill_rule_t rule = cairo_get_fill_rule(cairo);
    cairo_set_fill_rule(cairo, CAIRO_FILL_RULE_EVEN_ODD);
    cairo_clip(cairo);
    cairo_set_fill_rule(cairo, rule);
}

void Display::LiftClip() {
    if (!clipped_) return;
    cairo_restore(clipped_);
    cairo_destroy(std::exchange(clipped_, nullptr));
}

template <class Draw>
HRESULT Display::DrawThroughFilter(Draw draw) {
    if (!IsDrawing()) return E_UNEXPECTED;
    if (!filter_) return draw();
    Canvas canvas(this);
    const SeeThroughScope see_through(canvas, Get(filter_, &IDisplayFilter::GetOpacity) / 255.0);
    return draw();
}

HRESULT Display::DrawShape(IGeometry* shape) {
    if (!shape) return E_INVALIDARG;
    if (!symbol_) return E_UNEXPECTED;
    return DrawThroughFilter([&] { return symbol_->Draw(this, shape); });
}

HRESULT Display::DrawText(IGeometry* anchor, BSTR text) {
    const auto point = As<IPoint>(anchor);
    const auto symbol = symbol_.As<ITextSymbol>();
    if (!point) return E_INVALIDARG;
    if (!symbol) return E_UNEXPECTED;
    return DrawThroughFilter([&] { return symbol->DrawString(this, point, text); });
}

}  // namespace oxar::suite

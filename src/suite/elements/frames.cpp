/*
 * Places the parts of a frame around a box, both for drawing and for measuring. Offsets are given
 * in points and turned into map units with the scale of the view, so a frame keeps its size on the
 * display while the map scale changes. Drawing and measuring share ApplyOffsets, which keeps the
 * measured bounds in line with what is drawn.
 */
#include "suite/elements/frames.h"

#include "suite/geometry/geometry_access.h"

namespace oxar::suite {
namespace {

// If a point is 2 map units, a gap of 3 expands the box by 6 and an offset of 4 moves it by 8.
WKSEnvelope ApplyOffsets(WKSEnvelope box, const FrameOffsets& offsets, double map_per_point) {
    box.Expand(offsets.gap * map_per_point, offsets.gap * map_per_point);
    box.Move(offsets.horizontal * map_per_point, offsets.vertical * map_per_point);
    return box;
}

/// The shape stretched from its own bounds to `target`.
Shape FitShape(Shape shape, const WKSEnvelope& target) {
    const WKSEnvelope from = shape.Bounds();
    // A shape without width or height is moved but not stretched in that direction, which avoids a
    // division by zero. From 0..10 to -1..11 the factor is 1.2, so 0 goes to -1, 5 stays and 10
    // goes to 11.
    const double sx = from.Width() > 0 ? target.Width() / from.Width() : 1;
    const double sy = from.Height() > 0 ? target.Height() / from.Height() : 1;
    shape.Transform([&](WKSPoint p) {
        return WKSPoint{target.XMin + (p.X - from.XMin) * sx, target.YMin + (p.Y - from.YMin) * sy};
    });
    return shape;
}

WKSEnvelope PartBounds(IUnknown* part, IUnknown* symbol, const Viewport& view, const WKSEnvelope& box) {
    const auto offsets = As<IFrameOffsets>(part);
    // The symbol draws beyond the shape's edge, so its reach is added to the gap; both are in
    // points.
    const double reach = Get(offsets, &IFrameOffsets::GetGap) + SymbolPainter(symbol).Reach();
    return ApplyOffsets(
        box,
        {Get(offsets, &IFrameOffsets::GetHorizontalOffset), Get(offsets, &IFrameOffsets::GetVerticalOffset), reach},
        view.MapPerPoint());
}

}  // namespace

HRESULT DrawFramePart(IDisplay* display, IGeometry* frame, IUnknown* symbol, const FrameOffsets& offsets) {
    if (!display || !frame) return E_INVALIDARG;
    const auto drawable = As<ISymbol>(symbol);
    const Shape& shape = ShapeOf(frame);
    if (!drawable || shape.IsEmpty()) return S_OK;
    const WKSEnvelope target = ApplyOffsets(shape.Bounds(), offsets, ViewportOf(display).MapPerPoint());
    // Without any shift or stretch the caller's geometry is drawn as it is, and no copy is made.
    if (target == shape.Bounds()) return drawable->Draw(display, frame);
    return Guarded([&] { return drawable->Draw(display, MakeGeometry(FitShape(shape, target))); });
}

WKSEnvelope Frame::Bounds(const Viewport& view, const WKSEnvelope& box) const {
    WKSEnvelope bounds = box;
    // The union starts from the box itself, so a part with a negative gap cannot make the result
    // smaller than the content.
    bounds.Union(
        PartBounds(border.Get(), Get(As<ISymbolBorder>(border.Get()), &ISymbolBorder::GetLineSymbol), view, box));
    for (IBackground* part : {background.Get(), shadow.Get()}) {
        bounds.Union(PartBounds(part, Get(As<ISymbolBackground>(part), &ISymbolBackground::GetFillSymbol), view, box));
    }
    return bounds;
}

}  // namespace oxar::suite

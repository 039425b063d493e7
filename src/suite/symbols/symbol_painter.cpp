/*
 * Paints shapes from a copy of a symbol's coats and works out how far that paint reaches. The
 * SymbolPainter constructor collects the coats once; Paint, Reach and Bounds then treat each coat
 * by the type of its look. Looks measure in points, which become device pixels for painting and
 * map units for bounds. Text coats add nothing in Paint, as they carry no string: TextCorners and
 * PaintText are given the look and the string directly.
 */
#include "suite/symbols/symbol_painter.h"

#include <algorithm>
#include <cmath>

#include "oxar/com/properties.h"
#include "suite/geometry/geometry_access.h"
#include "suite/symbols/marker_shapes.h"
#include "suite/symbols/text_block.h"

namespace oxar::suite {
namespace {

// Zero stands for no stroke: a null colour and a width that is NaN, infinite, zero or negative all
// end here, so callers need only test for above 0.
double StrokeWidth(const LineLook& look) {
    return !look.color.is_null && std::isfinite(look.width) && look.width > 0 ? look.width : 0;
}

double ReachOf(const LineLook& look) {
    return StrokeWidth(look) / 2;
}

double ReachOf(const FillLook& look) {
    return look.outline ? ReachOf(*look.outline) : 0;
}

// An unturned marker reaches as far as its longer side, while a turned one is given the distance
// to its corner, whatever the angle: with XMax 3 and YMax 4 that is 4 or 5 points. Reading only
// the maximum sides relies on a box centred on the marker's place.
double ReachOf(const MarkerLook& look) {
    const WKSEnvelope box = MarkerBox(look);
    return look.angle == 0 ? std::max(box.XMax, box.YMax) : std::hypot(box.XMax, box.YMax);
}

double ReachOf(const TextLook&) {
    return 0;
}

double ReachOf(const Coat& coat) {
    return std::visit([](const auto& look) { return ReachOf(look); }, coat.look);
}

/// A marker stands on a point, on every point of a multipoint, and in the middle of any other shape.
template <class Visit>
void ForEachMarkerPlace(IGeometry* geometry, Visit visit) {
    const Shape& shape = ShapeOf(geometry);
    if (shape.Kind() == ShapeKind::Points) {
        for (const WKSPoint& place : shape.Points()) visit(place);
    } else if (!shape.IsEmpty()) {
        visit(shape.Bounds().Center());
    }
}

/// Markers and text stay upright on a turned map, so in map terms they are turned the other way.
Corners CornersOnMap(const Viewport& view, const WKSEnvelope& box, WKSPoint anchor, double degrees) {
    // PlaceBox works with y downwards and the map has y upwards, hence the minus below. The box is
    // placed around the origin first, so that only its offsets are flipped and not the anchor.
    Corners corners = PlaceBox(box, {}, degrees - view.Rotation(), view.MapPerPoint());
    for (WKSPoint& corner : corners) corner = {anchor.X + corner.X, anchor.Y - corner.Y};
    return corners;
}

void PaintPath(Canvas& canvas, const LineLook& look) {
    if (const double width = StrokeWidth(look); width > 0) {
        canvas.SetColor(look.color.rgb);
        canvas.Stroke(width * canvas.View().DevicePerPoint());
    }
    // Drops the path even when nothing was stroked, or it would run into the next shape's path.
    canvas.NewPath();
}

void PaintPath(Canvas& canvas, const FillLook& look) {
    if (look.style == FillStyle::Solid && !look.color.is_null) {
        canvas.SetColor(look.color.rgb);
        canvas.Fill();
    }
    if (look.outline) PaintPath(canvas, *look.outline);
    canvas.NewPath();
}

void PaintShape(Canvas& canvas, IGeometry* shape, const LineLook& look) {
    const double reach = ReachOf(look) * canvas.View().DevicePerPoint();
    if (reach > 0 && canvas.AddShape(shape, reach)) PaintPath(canvas, look);
}

void PaintShape(Canvas& canvas, IGeometry* shape, const FillLook& look) {
    // A line has no inside to fill, so only the outline look is left to paint it.
    if (Get(shape, &IGeometry::GetShapeKind) == ShapeKind::Lines) {
        if (look.outline) PaintShape(canvas, shape, *look.outline);
    } else if (canvas.AddShape(shape, ReachOf(look) * canvas.View().DevicePerPoint())) {
        PaintPath(canvas, look);
    }
}

void PaintShape(Canvas& canvas, IGeometry* shape, const MarkerLook& look) {
    const double scale = canvas.View().DevicePerPoint();
    const double reach = (look.glyph ? look.size : ReachOf(look)) * scale;
    ForEachMarkerPlace(shape, [&](WKSPoint place) {
        if (!canvas.IsVisible({place.X, place.Y, place.X, place.Y}, reach)) return;
        PaintMarker(canvas.Cairo(), look, canvas.View().ToDevice(place), scale);
    });
}

void PaintShape(Canvas&, IGeometry*, const TextLook&) {}

}  // namespace

SymbolPainter::SymbolPainter(IUnknown* symbol) {
    if (const auto source = As<ICoatSource>(symbol)) source->AddCoats(coats_);
}

void SymbolPainter::Paint(Canvas& canvas, IGeometry* shape, std::optional<int32_t> level) const {
    if (!canvas || !shape) return;
    for (const Coat& coat : coats_) {
        // An empty `level` lets every coat through, while one that holds kNoLevel (-1) picks just
        // the coats without a level.
        if (level && *level != coat.level) continue;
        std::visit([&](const auto& look) { PaintShape(canvas, shape, look); }, coat.look);
    }
}

double SymbolPainter::Reach() const {
    double reach = 0;
    for (const Coat& coat : coats_) reach = std::max(reach, ReachOf(coat));
    return reach;
}

WKSEnvelope SymbolPainter::Bounds(const Viewport& view, IGeometry* shape) const {
    const WKSEnvelope extent = ShapeOf(shape).Bounds();
    WKSEnvelope bounds = extent;
    for (const Coat& coat : coats_) {
        if (const auto* marker = std::get_if<MarkerLook>(&coat.look)) {
            const WKSEnvelope box = MarkerBox(*marker);
            ForEachMarkerPlace(shape, [&](WKSPoint place) {
                bounds.Union(EnvelopeOf(CornersOnMap(view, box, place, marker->angle)));
            });
        } else {
            // Half a stroke of 2 points, at 10 map units to the point, widens the extent by 10 on
            // each side. Each coat starts from the extent and not from `bounds`, so the reaches of
            // several coats do not add up.
            WKSEnvelope stroked = extent;
            stroked.Expand(ReachOf(coat) * view.MapPerPoint(), ReachOf(coat) * view.MapPerPoint());
            bounds.Union(stroked);
        }
    }
    return bounds;
}

TextLook TextLookOf(ITextSymbol* symbol) {
    const SymbolPainter painter(symbol);
    // Only the bottom coat is looked at; a symbol whose first coat is no text gives the default
    // look.
    const TextLook* look = painter.Coats().empty() ? nullptr : std::get_if<TextLook>(&painter.Coats().front().look);
    return look ? *look : TextLook{};
}

WKSEnvelope EnvelopeOf(const Corners& corners) {
    WKSEnvelope envelope = WKSEnvelope::Empty();
    for (const WKSPoint& corner : corners) envelope.Union(corner);
    return envelope;
}

Corners TextCorners(const Viewport& view, const TextLook& look, std::u16string_view text, WKSPoint anchor,
                    double wrap_width) {
    WKSEnvelope box = AlignedBox(look, MeasureText(look, text, wrap_width));
    box.Expand(look.Halo(), look.Halo());
    return CornersOnMap(view, box, anchor, look.angle);
}

void PaintText(Canvas& canvas, const TextLook& look, std::u16string_view text, WKSPoint anchor, double wrap_width) {
    if (!canvas || text.empty()) return;
    const Viewport& view = canvas.View();
    // The box comes from MeasureText, which remembers answers, so a text out of sight can be
    // dropped without being shaped again.
    if (!canvas.IsVisible(EnvelopeOf(TextCorners(view, look, text, anchor, wrap_width)))) return;
    TextBlock(look, text, wrap_width).Paint(canvas.Cairo(), view.ToDevice(anchor), view.DevicePerPoint());
}

}  // namespace oxar::suite

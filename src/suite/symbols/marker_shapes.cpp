/*
 * Measures markers and paints them with Cairo. A look is one of three kinds: an ordinary font
 * glyph, the built-in north arrow, or a plain shape picked by style. Glyphs go through a text
 * block, while the arrow and the shapes become one path that is filled and then stroked. Measuring
 * works in points and painting in device pixels with y downwards, and both take the outline's
 * width from the same function.
 */
#include "suite/symbols/marker_shapes.h"

#include <algorithm>
#include <cmath>
#include <span>

#include "suite/display/svg_text.h"
#include "suite/symbols/pen.h"
#include "suite/symbols/text_block.h"

namespace oxar::suite {
namespace {

// Outlines for a marker of size 1 around the origin, y upwards.
constexpr WKSPoint kSquare[] = {{-0.5, -0.5}, {-0.5, 0.5}, {0.5, 0.5}, {0.5, -0.5}};
constexpr WKSPoint kTriangle[] = {{-0.5, -0.433}, {0, 0.433}, {0.5, -0.433}};
constexpr WKSPoint kDiamond[] = {{-0.5, 0}, {0, 0.5}, {0.5, 0}, {0, -0.5}};

// The built-in font's one glyph: a slender arrow with an open left half, under the letter N.
constexpr std::u16string_view kNorthFont = u"OXAR North";
constexpr double kNorthHalfWidth = 0.19;
constexpr WKSPoint kNorthArrow[] = {{0, 0.26}, {kNorthHalfWidth, -0.5}, {0, -0.33}, {-kNorthHalfWidth, -0.5}};
// Lies inside the arrow, so the even-odd fill in PaintMarker leaves it unpainted.
constexpr WKSPoint kNorthOpening[] = {{0, 0.2105}, {-0.1688, -0.4649}, {0, -0.3139}};
constexpr double kNorthLetterFoot = 0.31;
constexpr double kNorthLetterTop = 0.5;
// The foot at 0.31 clears the arrow's tip at 0.26; rings that overlapped would cancel out under
// the even-odd fill.
constexpr WKSPoint kNorthLetter[] = {{-0.072, kNorthLetterFoot},
                                     {-0.072, kNorthLetterTop},
                                     {-0.040, kNorthLetterTop},
                                     {0.044, 0.360},
                                     {0.044, kNorthLetterTop},
                                     {0.072, kNorthLetterTop},
                                     {0.072, kNorthLetterFoot},
                                     {0.040, kNorthLetterFoot},
                                     {-0.044, 0.450},
                                     {-0.044, kNorthLetterFoot}};

constexpr double kHairline = 0.5;

bool IsNorthArrow(const MarkerLook& look) {
    return look.glyph && look.glyph->typeface.family == kNorthFont;
}

// Zero means no stroke. A negative width stands for the hairline, while a width of exactly 0 stays
// 0; the north arrow has a glyph and so never gets an outline.
double OutlineWidth(const MarkerLook& look) {
    if (!look.outlined || look.glyph || look.outline.color.is_null) return 0;
    return look.outline.width < 0 ? kHairline : look.outline.width;
}

TextBlock ShapeGlyph(const MarkerLook& look) {
    TextLook text;
    text.typeface = look.glyph->typeface;
    text.size = look.size;
    text.color = look.color;
    text.angle = look.angle;
    text.horizontal = HorizontalAlignment::Left;
    text.vertical = VerticalAlignment::Top;
    return {text, std::u16string(1, static_cast<char16_t>(look.glyph->code))};
}

void PaintGlyph(cairo_t* cairo, const MarkerLook& look, WKSPoint center, double scale) {
    const TextBlock glyph = ShapeGlyph(look);
    // The text is shifted by minus its ink's centre, so that the visible shape lands centred on
    // the point. The box passed on has no extent, its corners coincide, and the first one serves.
    const WKSPoint middle = glyph.InkBox().Center();
    glyph.Paint(cairo, PlaceBox({-middle.X, -middle.Y, -middle.X, -middle.Y}, center, look.angle, scale)[0], scale);
}

/// The arrow's letter as text, for a document that holds text: an N as tall as the drawn one, on the same foot.
void WriteNorthLetter(cairo_t* cairo, const MarkerLook& look, WKSPoint center, double scale) {
    TextLook text;
    text.color = look.color;
    text.angle = look.angle;
    text.vertical = VerticalAlignment::Baseline;
    text.size = 1;
    // Measuring at size 1 gives the height per unit of text size: with 0.7, a marker of size 70
    // needs text of 70 * 0.19 / 0.7 = 19.
    const double unit_height = TextBlock(text, u"N").InkBox().Height();
    // Written as a negation so that NaN is turned away too, before the division.
    if (!(unit_height > 0)) return;
    text.size = look.size * (kNorthLetterTop - kNorthLetterFoot) / unit_height;
    const double foot = -kNorthLetterFoot * look.size;
    TextBlock(text, u"N").Paint(cairo, PlaceBox({0, foot, 0, foot}, center, look.angle, scale)[0], scale);
}

void AddShape(cairo_t* cairo, const MarkerLook& look, WKSPoint center, double size, bool with_letter = true) {
    const double cos = std::cos(ToRadians(look.angle)) * size;
    const double sin = std::sin(ToRadians(look.angle)) * size;
    const auto add_ring = [&](std::span<const WKSPoint> ring) {
        cairo_new_sub_path(cairo);
        for (const WKSPoint& p : ring) {
            // Turns counterclockwise and flips y for the device: at 90 degrees and size 10 the
            // point (0.5, 0) ends 5 pixels above the centre.
            cairo_line_to(cairo, center.X + p.X * cos - p.Y * sin, center.Y - p.X * sin - p.Y * cos);
        }
        cairo_close_path(cairo);
    };
    if (IsNorthArrow(look)) {
        add_ring(kNorthArrow);
        add_ring(kNorthOpening);
        if (with_letter) add_ring(kNorthLetter);
        return;
    }
    switch (look.style) {
        case MarkerStyle::Square: return add_ring(kSquare);
        case MarkerStyle::Triangle: return add_ring(kTriangle);
        case MarkerStyle::Diamond: return add_ring(kDiamond);
        case MarkerStyle::Circle: break;
    }
    cairo_arc(cairo, center.X, center.Y, size / 2, 0, 2 * std::numbers::pi);
    cairo_close_path(cairo);
}

}  // namespace

WKSEnvelope MarkerBox(const MarkerLook& look) {
    const double size = std::max(look.size, 0.0);
    WKSEnvelope box;
    if (IsNorthArrow(look)) {
        box.Expand(size * kNorthHalfWidth, size / 2);
    } else if (look.glyph) {
        const WKSEnvelope ink = ShapeGlyph(look).InkBox();
        box.Expand(ink.Width() / 2, ink.Height() / 2);
    } else {
        // Half of the stroke falls outside the edge: size 8 with an outline of 1 reaches 4.5.
        const double reach = (size + OutlineWidth(look)) / 2;
        box.Expand(reach, reach);
    }
    return box;
}

void PaintMarker(cairo_t* cairo, const MarkerLook& look, WKSPoint center, double scale) {
    // One infinite or NaN term makes the whole sum non-finite, so a single test covers them all.
    if (!(look.size > 0) || !std::isfinite(center.X + center.Y + look.angle + look.size * scale)) return;
    if (look.glyph && !IsNorthArrow(look)) return PaintGlyph(cairo, look, center, scale);

    const SavedCairoState saved(cairo);
    // The arrow's long, shallow edges would show the steps of the quick antialiasing.
    if (IsNorthArrow(look)) cairo_set_antialias(cairo, CAIRO_ANTIALIAS_DEFAULT);
    const bool letter_as_text = IsNorthArrow(look) && AcceptsSvgText(cairo);
    cairo_new_path(cairo);
    AddShape(cairo, look, center, look.size * scale, !letter_as_text);
    if (!look.color.is_null) {
        SetSourceColor(cairo, look.color);
        cairo_set_fill_rule(cairo, CAIRO_FILL_RULE_EVEN_ODD);
        // Keeps the path for the stroke below.
        cairo_fill_preserve(cairo);
    }
    if (const double width = OutlineWidth(look); width > 0) {
        SetSourceColor(cairo, look.outline.color);
        cairo_set_line_width(cairo, width * scale);
        cairo_set_line_join(cairo, CAIRO_LINE_JOIN_MITER);
        cairo_stroke_preserve(cairo);
    }
    // The saved state does not include the path, so it is cleared by hand; otherwise the caller's
    // next drawing could pick it up.
    cairo_new_path(cairo);
    if (letter_as_text) WriteNorthLetter(cairo, look, center, scale);
}

}  // namespace oxar::suite

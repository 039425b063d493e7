/*
 * Measures a text element's outline and draws it, taking the look and the anchor from the same
 * helpers in both cases, so that what is measured agrees with what is drawn. The wrapped text
 * differs: it is drawn inside the callback of its frame, hangs from the top of its box and passes
 * a width to wrap at.
 */
#include "suite/elements/text_elements.h"

namespace oxar::suite {
namespace {

/// The place in a box at which a text with this alignment is anchored.
WKSPoint AnchorIn(const WKSEnvelope& box, const TextLook& look) {
    // Y grows upwards, so Top is YMax. In a box from (0, 0) to (10, 4), Left with Top gives (0,
    // 4), while centred text keeps (5, 2).
    WKSPoint anchor = box.Center();
    if (look.horizontal == HorizontalAlignment::Left) anchor.X = box.XMin;
    if (look.horizontal == HorizontalAlignment::Right) anchor.X = box.XMax;
    if (look.vertical == VerticalAlignment::Top) anchor.Y = box.YMax;
    if (look.vertical == VerticalAlignment::Bottom) anchor.Y = box.YMin;
    return anchor;
}

}  // namespace

TextLook TextElement::Look() {
    TextLook look = TextLookOf(Symbol());
    // A box has no baseline; the text stands on its floor.
    if (look.vertical == VerticalAlignment::Baseline && Extent().Height() > 0)
        look.vertical = VerticalAlignment::Bottom;
    return look;
}

Corners TextElement::Outline(IDisplay* display) {
    // Without a symbol the outline shrinks to four equal corners at the centre.
    if (!Symbol()) return {Extent().Center(), Extent().Center(), Extent().Center(), Extent().Center()};
    const TextLook look = Look();
    return TextCorners(ViewportOf(display), look, ShownText(), AnchorIn(Extent(), look));
}

HRESULT TextElement::Paint(IDisplay* display, ITrackCancel*) {
    if (!Symbol()) return S_OK;
    Canvas canvas(display);
    if (!canvas) return E_UNEXPECTED;
    const TextLook look = Look();
    PaintText(canvas, look, ShownText(), AnchorIn(Extent(), look));
    return S_OK;
}

void TextElement::TurnSymbol(double degrees) {
    // Turns add up: 30 degrees and then 15 leave the symbol at 45.
    if (Symbol()) Symbol()->SetAngle(Get(Symbol(), &ITextSymbol::GetAngle) + degrees);
}

HRESULT ParagraphTextElement::Paint(IDisplay* display, ITrackCancel*) {
    const WKSEnvelope box = Extent();
    if (box.IsEmpty()) return S_OK;
    return state_.frame.DrawAround(display, Geometry(), [&] {
        if (!Symbol()) return S_OK;
        Canvas canvas(display);
        if (!canvas) return E_UNEXPECTED;
        TextLook look = TextLookOf(Symbol());
        look.vertical = VerticalAlignment::Top;
        // Replaces the symbol's own angle for this drawing; the symbol itself is not changed.
        look.angle = canvas.View().Rotation();
        // A box 500 map units wide, at 5 map units per point, wraps its text at 100 points.
        PaintText(canvas, look, ShownText(), AnchorIn(box, look), box.Width() / canvas.View().MapPerPoint());
        return S_OK;
    });
}

}  // namespace oxar::suite

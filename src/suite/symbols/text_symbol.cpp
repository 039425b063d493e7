/*
 * Draws, bounds and measures text, and exchanges a text symbol's values as property objects. The
 * drawing calls meet in DrawAt, which paints a given string, while QueryBounds places the stored
 * text by the same anchor rule, so the bounds follow what Draw paints. CurrentLike and Take test
 * for the same kinds of property, so what the first hands out has a matching branch in the second.
 */
#include "suite/symbols/text_symbol.h"

#include "suite/geometry/geometry_access.h"
#include "suite/symbols/property_objects.h"
#include "suite/symbols/text_block.h"

namespace oxar::suite {

HRESULT TextSymbol::DrawAt(IDisplay* display, IGeometry* geometry, std::u16string_view text) const {
    if (!display || !geometry) return E_INVALIDARG;
    return Guarded([&] {
        Canvas canvas(display);
        if (!canvas) return E_UNEXPECTED;
        // The text hangs on the middle of the shape's bounds, which for a point is the point
        // itself.
        PaintText(canvas, state_, text, ShapeOf(geometry).Bounds().Center());
        return S_OK;
    });
}

HRESULT TextSymbol::DrawString(IDisplay* display, IPoint* anchor, BSTR text) {
    return DrawAt(display, anchor, View(text));
}

HRESULT TextSymbol::QueryBounds(IDisplay* display, IGeometry* geometry, IEnvelope* bounds) {
    if (!display || !geometry || !bounds) return E_INVALIDARG;
    return Guarded([&] {
        const WKSPoint anchor = ShapeOf(geometry).Bounds().Center();
        const WKSEnvelope box = EnvelopeOf(TextCorners(ViewportOf(display), state_, state_.text, anchor));
        return bounds->PutWKSCoords(&box);
    });
}

HRESULT TextSymbol::MeasureString(BSTR text, double wrap_width, double* width, double* height) {
    OXAR_CLEAR_OUT(width);
    OXAR_CLEAR_OUT(height);
    return Guarded([&] {
        const TextMetrics metrics = MeasureText(state_, View(text), wrap_width);
        *width = metrics.width;
        *height = metrics.height;
        return S_OK;
    });
}

ComPtr<IUnknown> TextSymbol::CurrentLike(IUnknown* property) {
    if (Supports<ITextSymbol>(property)) return MakeValue<TextSymbol>(state_);
    if (Supports<IFont>(property)) return Get(this, &TextSymbol::GetFont).As<IUnknown>();
    if (Supports<ITextSizeProperty>(property)) return MakeValue<TextSizeProperty>(state_.size);
    if (Supports<IFontNameProperty>(property)) return MakeValue<FontNameProperty>(state_.typeface.family);
    if (Supports<IBoldProperty>(property)) return MakeValue<BoldProperty>(state_.typeface.bold);
    if (Supports<IItalicProperty>(property)) return MakeValue<ItalicProperty>(state_.typeface.italic);
    if (Supports<IUnderlineProperty>(property)) return MakeValue<UnderlineProperty>(state_.typeface.underlined);
    // What is no text property is left to the base class, which knows colours.
    return Symbol::CurrentLike(property);
}

HRESULT TextSymbol::Take(IUnknown* property) {
    Typeface& typeface = state_.typeface;
    // The cast narrows the assignment to the look, so this symbol's level, text and layout switch
    // stay as they are.
    if (const auto symbol = As<ITextSymbol>(property)) return Store(static_cast<TextLook&>(state_), TextLookOf(symbol));
    // A font brings its size along, so both the typeface and the symbol's size can change.
    if (Supports<IFont>(property)) return StoreFont(typeface, state_.size, property);
    // Goes through SetSize, so a size given as a property is stored in the same way as one set
    // directly.
    if (const auto size = As<ITextSizeProperty>(property)) return SetSize(Get(size, &ITextSizeProperty::GetValue));
    if (const auto name = As<IFontNameProperty>(property))
        return Store(typeface.family, Get(name, &IFontNameProperty::GetValue).Text());
    if (const auto bold = As<IBoldProperty>(property)) return Store(typeface.bold, Get(bold, &IBoldProperty::GetValue));
    if (const auto italic = As<IItalicProperty>(property))
        return Store(typeface.italic, Get(italic, &IItalicProperty::GetValue));
    if (const auto line = As<IUnderlineProperty>(property))
        return Store(typeface.underlined, Get(line, &IUnderlineProperty::GetValue));
    return Symbol::Take(property);
}

}  // namespace oxar::suite

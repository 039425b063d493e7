#include "platform/lamina/elements.h"

#include <algorithm>

#include "oxar/suite/display.h"
#include "oxar/suite/geometry_helpers.h"
#include "oxar/suite/symbol_helpers.h"

namespace oxar {

WKSPoint LowerLeftToAnchor(oxarAnchorPointEnum anchor, WKSPoint lower_left, double width, double height) {
    // The anchors count through three rows of three, from the top left.
    constexpr int kPerRow = 3;
    if (anchor < oxarAnchorTopLeft || anchor > oxarAnchorBottomRight) return lower_left;
    const int column = anchor % kPerRow;
    const int row_from_bottom = kPerRow - 1 - anchor / kPerRow;
    return {lower_left.X + width * column / 2, lower_left.Y + height * row_from_bottom / 2};
}

WKSPoint AnchorPointOffset(oxarAnchorPointEnum anchor, WKSPoint target, const WKSEnvelope& envelope) {
    if (envelope.IsEmpty()) return {};
    const WKSPoint present =
        LowerLeftToAnchor(anchor, {envelope.XMin, envelope.YMin}, envelope.Width(), envelope.Height());
    return {target.X - present.X, target.Y - present.Y};
}

oxarAnchorPointEnum GetAnchor(IElement* element) {
    const auto anchored = As<IElementAnchor>(element);
    return anchored ? Get(anchored, &IElementAnchor::GetAnchor) : oxarAnchorBottomLeft;
}

ComPtr<ISpatialReference> GetSpatialReference(IElement* element) {
    return Get(Get(element, &IElement::GetGeometry), &IGeometry::GetSpatialReference);
}

bool IsValidElement(IElement* element) {
    return !IsEmptyGeometry(Get(element, &IElement::GetGeometry));
}

WKSEnvelope CalcParagraphEnvelope(ITextSymbol* symbol, double width, IDisplay* display, bool fill_width) {
    const double map_per_point =
        Get(Get(display, &IDisplay::GetTransformation), &IDisplayTransformation::FromPoints, 1.0);
    WKSPoint size;
    if (!symbol || !(map_per_point > 0)) return {};
    if (FAILED(symbol->MeasureString(Get(symbol, &ITextSymbol::GetText), width / map_per_point, &size.X, &size.Y)))
        return {};
    return {0, 0, std::max(size.X * map_per_point, fill_width ? width : 0), size.Y * map_per_point};
}

HRESULT UpdateTextGeometry(IElement* element, double x, double y, double width, double height) {
    if (!Supports<ITextElement>(element)) return E_INVALIDARG;
    return element->SetGeometry(MakeEnvelope({x, y, x + width, y + height}, GetSpatialReference(element)));
}

bool TextSymbolMutant::IsMutant(ITextSymbol* original, ITextSymbol* changed, int32_t& differences) {
    differences = 0;
    if (!original || !changed) return false;
    const auto old_font = Get(original, &ITextSymbol::GetFont).As<IFont>();
    const auto new_font = Get(changed, &ITextSymbol::GetFont).As<IFont>();
    const auto fonts_differ = [&](auto getter) { return Get(old_font, getter) != Get(new_font, getter); };
    const auto color_of = [](ITextSymbol* symbol) { return RgbOf(Get(symbol, &ITextSymbol::GetColor)); };

    if (Get(original, &ITextSymbol::GetSize) != Get(changed, &ITextSymbol::GetSize)) differences |= kSize;
    if (color_of(original) != color_of(changed)) differences |= kColor;
    if (fonts_differ(&IFont::GetBold)) differences |= kBold;
    if (fonts_differ(&IFont::GetItalic)) differences |= kItalic;
    if (fonts_differ(&IFont::GetUnderline)) differences |= kUnderline;
    if (fonts_differ(&IFont::GetName)) differences |= kFontName;
    return differences != 0;
}

}  // namespace oxar

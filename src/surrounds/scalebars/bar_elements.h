/// Making the graphic elements and the plain symbols of a scale bar. Null arguments are passed over.
#pragma once

#include <string_view>

#include "oxar/suite/symbol_helpers.h"
#include "surrounds/element_helpers.h"
#include "surrounds/scalebars/label_placement.h"

namespace oxar::carto {

/// An element without a geometry when there are no points.
ComPtr<IElement> MakeLineElement(const std::vector<WKSPoint>& points, ILineSymbol* symbol);
/// Null without a symbol.
ComPtr<IElement> MakeBoxElement(WKSPoint corner, WKSPoint opposite, IFillSymbol* symbol);
ComPtr<IElement> MakeTextElement(std::u16string_view text, WKSPoint anchor, ITextSymbol* symbol);
/// Null without members.
ComPtr<IElement> MakeGroupElement(const ElementList& members);

/// Aligns a text element, or all the texts in a group.
void SetTextAlignment(IElement* element, HorizontalAlignment horizontal, VerticalAlignment vertical);
void AnchorText(IElement* element, const TextAnchor& anchor);

template <class Symbol>
void SetSymbolColor(const ComPtr<Symbol>& symbol, std::optional<OLE_COLOR> color) {
    if (symbol) symbol->SetColor(MakeColor(color));
}

ComPtr<ILineSymbol> MakeBlackLineSymbol();
/// Sets the style of a simple fill, and makes the outline of any fill black.
void SetFillStyleAndBlackOutline(IFillSymbol* symbol, FillStyle style);

}  // namespace oxar::carto

/*
 * Makes the lines, boxes, texts and groups from which a scale bar is drawn, and adjusts the
 * alignment and colours of what exists. Each maker answers null when its element cannot be had,
 * and MakeGroupElement skips such nulls, so results can be collected without checks in between.
 */
#include "surrounds/scalebars/bar_elements.h"

namespace oxar::carto {

ComPtr<IElement> MakeLineElement(const std::vector<WKSPoint>& points, ILineSymbol* symbol) {
    const auto line = Create<ILineElement>(CLSID_LineElement);
    auto element = line.As<IElement>();
    if (!element) return nullptr;
    if (!points.empty()) element->SetGeometry(MakePolyline(points));
    line->SetSymbol(symbol);
    return element;
}

ComPtr<IElement> MakeBoxElement(WKSPoint corner, WKSPoint opposite, IFillSymbol* symbol) {
    // Testing the symbol first means that no element is created only to be dropped.
    const auto shape = symbol ? Create<IFillShapeElement>(CLSID_RectangleElement) : nullptr;
    auto element = shape.As<IElement>();
    if (!element) return nullptr;
    WKSEnvelope box;
    box.PutCoords(corner.X, corner.Y, opposite.X, opposite.Y);
    element->SetGeometry(MakeEnvelope(box));
    shape->SetSymbol(symbol);
    return element;
}

ComPtr<IElement> MakeTextElement(std::u16string_view text, WKSPoint anchor, ITextSymbol* symbol) {
    const auto label = Create<ITextElement>(CLSID_TextElement);
    auto element = label.As<IElement>();
    if (!element) return nullptr;
    element->SetGeometry(MakePoint(anchor));
    label->SetText(BString(text));
    if (symbol) label->SetSymbol(symbol);
    return element;
}

ComPtr<IElement> MakeGroupElement(const ElementList& members) {
    const auto group = members.empty() ? nullptr : Create<IGroupElement>(CLSID_GroupElement);
    if (!group) return nullptr;
    // Null members are left out, so a list holding nothing but nulls gives an empty group, not
    // null.
    for (IElement* member : members) {
        if (member) group->AddElement(member);
    }
    return group.As<IElement>();
}

void SetTextAlignment(IElement* element, HorizontalAlignment horizontal, VerticalAlignment vertical) {
    if (const auto text = As<ITextElement>(element)) {
        const auto symbol = Get(text, &ITextElement::GetSymbol);
        if (!symbol) return;
        symbol->SetHorizontalAlignment(horizontal);
        symbol->SetVerticalAlignment(vertical);
        // The changed symbol is set back, as the element is not relied on to share the one it
        // handed out.
        text->SetSymbol(symbol);
    } else if (const auto group = As<IGroupElement>(element)) {
        // Calls itself for each member, so texts in nested groups are reached too.
        const auto members = Get(group, &IGroupElement::GetElements);
        while (const auto member = NextItem(members)) SetTextAlignment(member, horizontal, vertical);
        // Comes after the loop, so that the group is updated with all its members already changed.
        if (const auto updatable = group.As<IGroupElementUpdate>()) updatable->Update();
    }
}

void AnchorText(IElement* element, const TextAnchor& anchor) {
    if (!element) return;
    SetTextAlignment(element, anchor.horizontal, anchor.vertical);
    element->SetGeometry(MakePoint(anchor.point));
}

ComPtr<ILineSymbol> MakeBlackLineSymbol() {
    auto symbol = Create<ILineSymbol>(CLSID_SimpleLineSymbol);
    SetSymbolColor(symbol, kBlack);
    return symbol;
}

void SetFillStyleAndBlackOutline(IFillSymbol* symbol, FillStyle style) {
    // A fill of another kind keeps its own style and only has its outline blackened.
    if (const auto simple = As<ISimpleFillSymbol>(symbol)) simple->SetStyle(style);
    if (const auto outline = Get(symbol, &IFillSymbol::GetOutline)) {
        SetSymbolColor(outline, kBlack);
        symbol->SetOutline(outline);
    }
}

}  // namespace oxar::carto

#pragma once

#include "oxar/suite/elements.h"
#include "support/sheet.h"

namespace oxar::test {

inline constexpr OLE_COLOR kRed = MakeRgb(255, 0, 0);
inline constexpr OLE_COLOR kBlue = MakeRgb(0, 0, 255);

inline ComPtr<IElement> Placed(REFCLSID id, IGeometry* geometry) {
    auto element = Create<IElement>(id);
    EXPECT_OK(element->SetGeometry(geometry));
    return element;
}

inline ComPtr<IElement> Box(const WKSEnvelope& box, OLE_COLOR color = kRed) {
    auto element = Placed(CLSID_RectangleElement, MakeEnvelope(box));
    element.As<IFillShapeElement>()->SetSymbol(MakeFillSymbol(color));
    return element;
}

inline ComPtr<IElement> Dot(WKSPoint place, double size) {
    auto element = Placed(CLSID_MarkerElement, MakePoint(place));
    element.As<IMarkerElement>()->SetSymbol(MakeMarkerSymbol(kBlue, size));
    return element;
}

inline ComPtr<IElement> Text(REFCLSID id, IGeometry* geometry, const WCHAR* text) {
    auto element = Placed(id, geometry);
    element.As<ITextElement>()->SetText(BString(text));
    return element;
}

inline ComPtr<IElement> Group(std::initializer_list<ComPtr<IElement>> members) {
    const auto group = Create<IGroupElement>(CLSID_GroupElement);
    for (const auto& member : members) EXPECT_OK(group->AddElement(member));
    return group.As<IElement>();
}

inline WKSEnvelope BoundsOn(IElement* element, IDisplay* display) {
    const auto bounds = MakeEnvelope();
    EXPECT_OK(element->QueryBounds(display, bounds));
    return BoundsOf(bounds);
}

}  // namespace oxar::test

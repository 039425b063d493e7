/// Scale bars on a page, and what they consist of.
#pragma once

#include "oxar/carto/scale_bar.h"
#include "oxar/suite/elements.h"
#include "support/page_fixture.h"

namespace oxar::test {

using Elements = std::vector<ComPtr<IElement>>;

// Tests loop over this list and compare it with the registered category, so a new style has to be
// added here.
inline const CLSID kScaleBarStyles[] = {CLSID_AlternatingScaleBar, CLSID_DoubleAlternatingScaleBar,
                                        CLSID_HollowScaleBar,      CLSID_SingleDivisionScaleBar,
                                        CLSID_ScaleLine,           CLSID_SteppedScaleLine};

// Collects from where the enumerator stands until it yields null.
inline Elements ListOf(IEnumElement* walk) {
    Elements elements;
    while (const auto element = NextItem(walk)) elements.push_back(element);
    return elements;
}

inline Elements MembersOf(IElement* group) {
    return ListOf(Get(As<IGroupElement>(group), &IGroupElement::GetElements));
}

// Each member of the group must be a text element. The order is that of the group, so two results
// can be compared directly.
inline Texts TextsOf(IElement* group) {
    Texts texts;
    for (IElement* member : MembersOf(group))
        texts.push_back(ToUtf8(Get(As<ITextElement>(member), &ITextElement::GetText).View()));
    return texts;
}

/// Without what the symbol adds.
inline WKSEnvelope GeometryBox(IElement* element) {
    return BoundsOf(Get(element, &IElement::GetGeometry));
}

class ScaleBarTest : public PageTest {
protected:
    // A box of 360 by 40 points.
    static constexpr WKSEnvelope kBox{20, 20, 380, 60};

    /// In metres, and in the map's list.
    ComPtr<IScaleBar2> AddBar(REFCLSID style = CLSID_AlternatingScaleBar) {
        auto bar = Add<IScaleBar2>(style);
        // Fixed units keep the tests independent of the units of the map.
        bar->SetUnits(oxarMeters);
        return bar;
    }

    /// The bar, the numbers and the unit labels.
    Elements Graphics(IMapSurround* bar, const WKSEnvelope& box = kBox) {
        return ListOf(Get(As<IGraphicsComposite>(bar), &IGraphicsComposite::GetGraphics, page_, MakeEnvelope(box)));
    }

    // The extent as drawn on the page. The element fills an envelope that the caller provides,
    // unlike GeometryBox, which needs no display.
    WKSEnvelope Covered(IElement* element) {
        const auto bounds = MakeEnvelope();
        EXPECT_OK(element->QueryBounds(page_, bounds));
        return BoundsOf(bounds);
    }
};

}  // namespace oxar::test

#include "platform/lamina/elements.h"

#include <numbers>

#include "element_makers.h"
#include "oxar/suite/property_support.h"
#include "support/value_checks.h"

namespace oxar::test {
namespace {

/// Red in its upper half, blue in its lower.
ComPtr<IPicture> Flag() {
    KxBitmap bitmap;
    bitmap.Create(8, 8, 32);
    const auto pixels = bitmap.GetPixels();
    for (size_t i = 0; i < pixels.size(); ++i) pixels[i] = i < pixels.size() / 2 ? 0xFFFF0000 : 0xFF0000FF;
    PICTDESC description;
    description.hbitmap = bitmap.Detach();
    ComPtr<IPicture> picture;
    EXPECT_OK(OleCreatePictureIndirect(&description, IPicture::kIid, TRUE, picture.PutVoid()));
    return picture;
}

ComPtr<IElement> FramedFlag() {
    auto element = Placed(CLSID_PictureElement, MakeEnvelope({30, 30, 70, 70}));
    element.As<IPictureElement>()->SetPicture(Flag());
    const auto border = Create<ISymbolBorder>(CLSID_SymbolBorder);
    border->SetLineSymbol(MakeLineSymbol(kBlack, 2));
    border.As<IFrameOffsets>()->SetGap(5);
    const auto shadow = Create<ISymbolBackground>(CLSID_SymbolBackground);
    shadow->SetFillSymbol(MakeFillSymbol(0x808080));
    shadow.As<IFrameOffsets>()->SetHorizontalOffset(12);
    shadow.As<IFrameOffsets>()->SetVerticalOffset(-10);
    element.As<IElementFrame>()->SetBorder(border);
    element.As<IElementFrame>()->SetShadow(shadow);
    return element;
}

TEST(Elements, CloneSaveAndCompareAsValues) {
    const auto line = Placed(CLSID_LineElement, MakePolyline({{0, 0}, {5, 5}}));
    line.As<ILineElement>()->SetSymbol(nullptr);
    const auto paragraph = Text(CLSID_ParagraphTextElement, MakeEnvelope({0, 0, 50, 20}), u"Credits");
    paragraph.As<IElementAnchor>()->SetAnchor(oxarAnchorBottomRight);
    const auto nested =
        Group({Dot({1, 2}, 3), Group({Box({0, 0, 1, 1}), Text(CLSID_TextElement, MakePoint({1, 1}), u"A")})});
    for (const auto& element :
         {line, paragraph, nested, FramedFlag(), Placed(CLSID_PolygonElement, MakeRectangle({0, 0, 2, 2}))}) {
        ExpectBehavesAsValue(element);
    }
}

TEST(Elements, CopyWhatTheyAreGivenAndShareNothingWithClones) {
    const auto place = MakePoint({10, 10});
    const auto symbol = MakeMarkerSymbol(kRed, 4);
    const auto dot = Placed(CLSID_MarkerElement, place);
    dot.As<IMarkerElement>()->SetSymbol(symbol);
    const auto group = Group({dot});

    place->PutCoords(90, 90);
    symbol->SetSize(50);
    Get(dot, &IElement::GetGeometry).As<ITransform2D>()->Move(5, 5);
    CloneOf(group).As<ITransform2D>()->Scale(place, 3, 3);
    const Sheet sheet;
    EXPECT_TRUE(IsBox(BoundsOn(group, sheet), {8, 8, 12, 12}));
}

TEST(Elements, ScaleTheirSymbolsUnlessTheOutermostSwitchIsOff) {
    const Sheet sheet;
    const auto dot = Dot({10, 10}, 4);
    const auto text = Text(CLSID_TextElement, MakePoint({0, 0}), u"A");
    const auto group = Group({Group({dot, text})});
    const auto text_size = [&] {
        return Get(Get(text.As<ITextElement>(), &ITextElement::GetSymbol), &ITextSymbol::GetSize);
    };

    ASSERT_OK(group.As<ITransform2D>()->Scale(MakePoint({0, 0}), 2, 2));
    EXPECT_TRUE(IsBox(BoundsOn(dot, sheet), {16, 16, 24, 24}));
    EXPECT_EQ(text_size(), 20);

    group.As<IElementScaling>()->SetTransformsSymbol(VARIANT_FALSE);
    ASSERT_OK(group.As<ITransform2D>()->Scale(MakePoint({0, 0}), 2, 3));
    EXPECT_TRUE(IsBox(BoundsOn(dot, sheet), {36, 56, 44, 64}));
    EXPECT_EQ(text_size(), 20);
    EXPECT_TRUE(Get(dot.As<IElementScaling>(), &IElementScaling::GetTransformsSymbol));
}

TEST(Elements, AreHitWhereTheyAreDrawn) {
    const Sheet sheet;
    const auto line = Placed(CLSID_LineElement, MakePolyline({{0, 0}, {100, 100}}));
    line.As<ILineElement>()->SetSymbol(MakeLineSymbol(kRed, 6));
    const auto text = Text(CLSID_TextElement, MakePoint({50, 50}), u"A rather long text");
    text.As<ITransform2D>()->Rotate(MakePoint({50, 50}), std::numbers::pi / 4);
    const auto group = Group({Dot({10, 10}, 10), Box({80, 80, 90, 90})});
    const struct {
        IElement* element;
        double x, y, tolerance;
        bool hit;
    } cases[] = {
        {line, 50, 54, 0, true},  {line, 50, 56, 0, false}, {line, 50, 56, 2, true},  {text, 68, 72, 0, true},
        {text, 70, 32, 0, false}, {group, 14, 10, 0, true}, {group, 85, 85, 0, true}, {group, 50, 50, 1, false},
    };
    for (const auto& c : cases) {
        c.element->Activate(sheet);
        EXPECT_EQ(Get(c.element, &IElement::HitTest, c.x, c.y, c.tolerance) != 0, c.hit) << c.x << ", " << c.y;
    }
}

TEST(GroupElement, CannotHoldItself) {
    const auto inner = Group({});
    const auto outer = Group({inner});
    EXPECT_RESULT(E_INVALIDARG, inner.As<IGroupElement>()->AddElement(outer));
    EXPECT_RESULT(E_INVALIDARG, inner.As<IGroupElement>()->AddElement(inner));
    EXPECT_FALSE(IsValidElement(outer));
}

TEST(GroupElement, ClearingLetsGoOfEveryMember) {
    const auto member = Box({0, 0, 10, 10});
    const auto group = Group({member, Box({20, 20, 30, 30})});
    const auto members = group.As<IGroupElement>();
    EXPECT_OK(members->ClearElements());
    EXPECT_EQ(Get(members, &IGroupElement::GetElementCount), 0);
    EXPECT_TRUE(BoundsOf(Get(group, &IElement::GetGeometry)).IsEmpty());
    EXPECT_OK(members->AddElement(member));
    EXPECT_TRUE(IsBox(BoundsOf(Get(group, &IElement::GetGeometry)), {0, 0, 10, 10}));
}

TEST(MarkerElement, TakesSymbolsAndPassesOnColours) {
    const auto dot = Dot({0, 0}, 4);
    const auto support = dot.As<IPropertySupport>();
    ComPtr<IUnknown> previous;
    ASSERT_OK(support->Apply(MakeMarkerSymbol(kBlack, 9), previous.Put()));
    ASSERT_OK(support->Apply(MakeColor(kRed), nullptr));
    EXPECT_TRUE(EqualObjects(previous, MakeMarkerSymbol(kBlue, 4)));
    EXPECT_TRUE(EqualObjects(Get(dot.As<IMarkerElement>(), &IMarkerElement::GetSymbol), MakeMarkerSymbol(kRed, 9)));
    EXPECT_FALSE(Get(support, &IPropertySupport::Applies, MakeTextSymbol(kRed, 9)));
}

TEST(PictureElement, StandsUprightInItsFrame) {
    Sheet sheet;
    const auto element = FramedFlag();
    ASSERT_OK(element->Draw(sheet, nullptr));
    EXPECT_EQ(sheet.ColorAt(50, 65), kRed);
    EXPECT_EQ(sheet.ColorAt(50, 35), kBlue);
    EXPECT_EQ(sheet.ColorAt(25, 50), kBlack);
    EXPECT_EQ(sheet.ColorAt(80, 22), 0x808080U);
    EXPECT_TRUE(IsBox(BoundsOn(element, sheet), {24, 20, 82, 76}));
    EXPECT_TRUE(IsBox(sheet.Ink(), {24, 20, 82, 76}));
}

TEST(ParagraphElement, FitsTheEnvelopeThatWasCalculatedForIt) {
    for (const double width : {0, 60}) {
        Sheet sheet(200, 100, 144);
        const auto element = Text(CLSID_ParagraphTextElement, MakeEnvelope(), u"Several words that need wrapping");
        const auto symbol = Get(element.As<ITextElement>(), &ITextElement::GetSymbol);
        WKSEnvelope box = CalcParagraphEnvelope(symbol, width, sheet);
        EXPECT_NEAR(box.Height() / 11.17, width == 0 ? 1 : 4, 0.01);

        ASSERT_OK(UpdateTextGeometry(element, 10, 20, box.Width(), box.Height()));
        ASSERT_OK(element->Draw(sheet, nullptr));
        box.Move(10, 20);
        EXPECT_TRUE(IsBox(sheet.Ink(), box, 2));
    }
}

TEST(TextElement, AlignsWithinAGivenBox) {
    const Sheet sheet;
    const auto element = Text(CLSID_TextElement, MakePoint({0, 0}), u"Title");
    const WKSEnvelope natural = BoundsOn(element, sheet);
    ASSERT_OK(UpdateTextGeometry(element, 10, 20, 80, natural.Height()));
    EXPECT_TRUE(IsBox(BoundsOn(element, sheet),
                      {50 - natural.Width() / 2, 20, 50 + natural.Width() / 2, 20 + natural.Height()}));
    element.As<ITextAlignment>()->SetHorizontalAlignment(HorizontalAlignment::Right);
    EXPECT_NEAR(BoundsOn(element, sheet).XMax, 90, 1e-9);
}

TEST(TextElement, PuttingItsOwnSymbolBackChangesNothing) {
    const auto element = Text(CLSID_TextElement, MakePoint({0, 0}), u"Title").As<ITextElement>();
    const auto before = CloneOf(element);
    ASSERT_OK(element->SetSymbol(Get(element, &ITextElement::GetSymbol)));
    EXPECT_TRUE(EqualObjects(element, before));
}

TEST(Anchors, CountFromTheTopLeft) {
    EXPECT_EQ(LowerLeftToAnchor(oxarAnchorTopLeft, {1, 2}, 10, 20), (WKSPoint{1, 22}));
    EXPECT_EQ(LowerLeftToAnchor(oxarAnchorMiddleRight, {1, 2}, 10, 20), (WKSPoint{11, 12}));
    EXPECT_EQ(AnchorPointOffset(oxarAnchorBottomCenter, {0, 0}, {2, 3, 6, 9}), (WKSPoint{-4, -3}));
    EXPECT_EQ(AnchorPointOffset(oxarAnchorCenter, {5, 5}, WKSEnvelope::Empty()), WKSPoint{});
}

}  // namespace
}  // namespace oxar::test

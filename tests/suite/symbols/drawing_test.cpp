/*
 * Draws fill, marker and text symbols onto sheets and compares two things with numbers worked out
 * by hand: the bounds a symbol claims and the ink that lands on the sheet. The tests go through
 * one helper that draws first, then asks for the bounds with the same sheet and shape. Sample
 * points are chosen where a wrong layer order, turn or corner would show another colour. The last
 * test feeds in degenerate shapes and sizes and then checks that the same sheet still takes a
 * normal line.
 */
#include "support/sheet.h"

namespace oxar::test {
namespace {

constexpr OLE_COLOR kRed = MakeRgb(255, 0, 0);
constexpr OLE_COLOR kBlue = MakeRgb(0, 0, 255);

// From the tables of the default font, in ems: the advance of a digit, the ascent and the descent.
constexpr double kDigit = 1139.0 / 2048;
constexpr double kAscent = 1854.0 / 2048;
constexpr double kDescent = 434.0 / 2048;

/// Draws the symbol, and answers the bounds that it claims.
WKSEnvelope Draw(Sheet& sheet, IUnknown* symbol, IGeometry* shape) {
    // QueryBounds fills this envelope. Both calls must succeed, so a case that should draw nothing
    // still has to answer without an error.
    const auto bounds = MakeEnvelope();
    EXPECT_OK(As<ISymbol>(symbol)->Draw(sheet, shape));
    EXPECT_OK(As<ISymbol>(symbol)->QueryBounds(sheet, shape, bounds));
    return BoundsOf(bounds);
}

// Four digits of equal advance make the width exactly four advances. Each call gives a new symbol,
// so a test may change its own.
ComPtr<ITextSymbol> Digits(double halo = 0) {
    auto text = MakeTextSymbol(kBlack, 20, halo);
    text->SetText(BString(u"2468"));
    return text;
}

TEST(FillSymbol, PaintsInsideAndOutlineAndLeavesHoles) {
    const auto donut = MakeRectangle({10, 10, 90, 90});
    const WKSPoint hole[] = {{40, 40}, {40, 60}, {60, 60}, {60, 40}};
    donut.As<IPointCollection>()->AddWKSPart(4, hole);
    const auto fill = MakeFillSymbol(kRed, kBlue, 4);

    Sheet sheet(100, 100, 144);
    // Half of the outline of 4 lies outside the shape, so 10 to 90 grows to 8 to 92.
    EXPECT_TRUE(IsBox(Draw(sheet, fill, donut), {8, 8, 92, 92}));
    EXPECT_TRUE(IsBox(sheet.Ink(), {8, 8, 92, 92}));
    EXPECT_EQ(sheet.ColorAt(25, 25), kRed);
    EXPECT_EQ(sheet.ColorAt(11, 50), kBlue);
    // The point is about 2.5 from the corner at (10, 10), beyond the 2 that a round join would
    // reach, so only a square corner colours it.
    EXPECT_EQ(sheet.ColorAt(8.2, 8.2), kBlue) << "the corner is square";
    EXPECT_EQ(sheet.ColorAt(50, 50), kWhite);

    // Hollow drops the inside but must keep the outline, which covers 8 to 12 on the left.
    fill->SetStyle(FillStyle::Hollow);
    Sheet hollow;
    Draw(hollow, fill, donut);
    EXPECT_EQ(hollow.ColorAt(25, 25), kWhite);
    EXPECT_EQ(hollow.ColorAt(11, 50), kBlue);
}

TEST(FillSymbol, StackPaintsItsFirstLayerOnTop) {
    const auto stack = Create<IMultiLayerFillSymbol>(CLSID_MultiLayerFillSymbol);
    stack->AddLayer(MakeFillSymbol(kBlue, kBlue, 10));
    stack->AddLayer(MakeFillSymbol(kRed));
    Sheet sheet;
    EXPECT_TRUE(IsBox(Draw(sheet, stack, MakeEnvelope({20, 20, 80, 80})), {15, 15, 85, 85}));
    // The blue outline covers 15 to 25 and the red box starts at 20. Both cover 22, so red there
    // shows that the layer added last lies on top; 17 is reached by the outline alone.
    EXPECT_EQ(sheet.ColorAt(22, 50), kRed);
    EXPECT_EQ(sheet.ColorAt(17, 50), kBlue);
}

TEST(MarkerSymbol, CoversTheBoundsThatItClaims) {
    const auto square = MakeMarkerSymbol(kRed, 20);
    square->SetStyle(MarkerStyle::Square);
    square->SetAngle(45);
    const auto letter = Create<ICharacterMarkerSymbol>(CLSID_CharacterMarkerSymbol);
    letter->SetSize(60);
    letter->SetAngle(90);
    // The marker outline, the turned square and the turned letter each change the extent. A square
    // of 20 turned by 45 degrees, for example, is about 28.3 wide.
    const ComPtr<IUnknown> markers[] = {MakeMarkerSymbol(kRed, 20, kBlue, 2), square, letter};
    for (const auto& marker : markers) {
        Sheet sheet(100, 100, 144);
        const WKSEnvelope claimed = Draw(sheet, marker, MakePoint({40, 55}));
        EXPECT_NEAR(claimed.Center().X, 40, 1e-9);
        EXPECT_NEAR(claimed.Center().Y, 55, 1e-9);
        EXPECT_TRUE(IsBox(sheet.Ink(), claimed, 1));
    }
}

TEST(MarkerSymbol, BuiltInNorthArrowTurnsCounterClockwise) {
    const auto arrow = Create<ICharacterMarkerSymbol>(CLSID_CharacterMarkerSymbol);
    const auto font = Get(arrow, &ICharacterMarkerSymbol::GetFont);
    font.As<IFont>()->SetName(BString(u"OXAR North"));
    arrow->SetFont(font);
    arrow->SetCharacterIndex(46);
    arrow->SetSize(80);
    arrow->SetAngle(90);

    Sheet sheet(100, 100, 144);
    const WKSEnvelope claimed = Draw(sheet, arrow, MakePoint({50, 50}));
    EXPECT_NEAR(claimed.Width(), 80, 1e-9);
    EXPECT_TRUE(IsBox(sheet.Ink(), claimed, 1));
    // It points left, so its wide end is on the right and its solid half on top.
    EXPECT_EQ(sheet.ColorAt(75, 57), kBlack);
    // The two samples mirror each other across y = 50, so an arrow drawn as its mirror image would
    // swap their colours.
    EXPECT_EQ(sheet.ColorAt(75, 43), kWhite);
}

TEST(TextSymbol, MeasuresTheFontsTrueSizeAtEveryResolutionAndZoom) {
    // Unless told otherwise, text is centred on the anchor and its baseline runs through it. At
    // size 20 the box is about 44.5 wide and runs from 45.8 to 68.1 in height.
    const WKSEnvelope expected{50 - 40 * kDigit, 50 - 20 * kDescent, 50 + 40 * kDigit, 50 + 20 * kAscent};
    for (const double dpi : {72, 144, 720}) {
        Sheet sheet(100, 100, dpi);
        EXPECT_TRUE(IsBox(Draw(sheet, Digits(), MakePoint({50, 50})), expected, 0.02));
        // The ink is smaller than the claimed box: digits stand on the baseline at 50, have no
        // descenders and leave a little space at either side.
        EXPECT_TRUE(IsBox(sheet.Ink(), {expected.XMin + 1, 50, expected.XMax - 1, 64}, 1.2)) << dpi;
    }
    Sheet zoomed;
    zoomed.Transformation()->SetVisibleBounds(MakeEnvelope({0, 0, 1e-3, 1e-3}));
    // Here 1e-3 map units fill a sheet 100 wide, so a width in map units times 1e5 is a width on
    // the sheet.
    EXPECT_NEAR(Draw(zoomed, Digits(), MakePoint({0, 0})).Width() * 1e5, expected.Width(), 0.02);
}

TEST(TextSymbol, AlignsAndTurnsAboutItsAnchor) {
    constexpr double kWidth = 80 * kDigit;
    constexpr double kHeight = 20 * (kAscent + kDescent);
    // The box is about 44.5 by 22.3. Left and top put it at x 50 to 94.5 and y 27.7 to 50. Turned
    // by 90 degrees, the text runs upwards from the anchor, so its height is spread over x and its
    // width over y.
    const struct {
        HorizontalAlignment horizontal;
        VerticalAlignment vertical;
        double angle;
        WKSEnvelope box;
    } cases[] = {
        {HorizontalAlignment::Left, VerticalAlignment::Top, 0, {50, 50 - kHeight, 50 + kWidth, 50}},
        {HorizontalAlignment::Right, VerticalAlignment::Bottom, 0, {50 - kWidth, 50, 50, 50 + kHeight}},
        {HorizontalAlignment::Left,
         VerticalAlignment::Center,
         90,
         {50 - kHeight / 2, 50, 50 + kHeight / 2, 50 + kWidth}},
    };
    for (const auto& c : cases) {
        const auto text = Digits();
        text->SetHorizontalAlignment(c.horizontal);
        text->SetVerticalAlignment(c.vertical);
        text->SetAngle(c.angle);
        Sheet sheet(100, 100, 288);
        EXPECT_TRUE(IsBox(Draw(sheet, text, MakePoint({50, 50})), c.box, 0.02));
        EXPECT_TRUE(c.box.Contains(sheet.Ink()));
    }
}

TEST(TextSymbol, HaloReachesItsSizeBeyondTheLetters) {
    Sheet plain(100, 100, 288);
    Draw(plain, Digits(), MakePoint({50, 50}));
    // The halo is measured against the ink of the same text without one, so the test needs no
    // knowledge of the letter shapes. Both sheets need the same resolution for this.
    WKSEnvelope expected = plain.Ink();
    expected.Expand(3, 3);

    const auto text = Digits(3);
    text.As<ISymbolMask>()->SetMaskColor(MakeColor(kRed));
    Sheet sheet(100, 100, 288);
    Draw(sheet, text, MakePoint({50, 50}));
    EXPECT_TRUE(IsBox(sheet.Ink(), expected, 0.5));
}

TEST(Symbols, DegenerateInputDrawsNothingAndSpoilsNothing) {
    const auto no_size = Digits();
    no_size->SetSize(0);
    Sheet sheet;
    Draw(sheet, no_size, MakePoint({50, 50}));
    Draw(sheet, Digits(), Create<IGeometry>(CLSID_Point));
    // The coordinate is finite but far too large for an integer pixel position.
    Draw(sheet, MakeMarkerSymbol(kRed, 10), MakePoint({1e300, 50}));
    Draw(sheet, MakeFillSymbol(std::nullopt), MakeRectangle({0, 0, 100, 100}));
    EXPECT_TRUE(Draw(sheet, MakeFillSymbol(kRed), MakePolygon({})).IsEmpty());
    EXPECT_TRUE(sheet.Ink().IsEmpty());

    // A normal line on the same sheet shows that none of the calls above left it unusable.
    Draw(sheet, MakeLineSymbol(kRed, 2), MakePolyline({{10, 50}, {90, 50}}));
    EXPECT_EQ(sheet.ColorAt(50, 50), kRed);
}

}  // namespace
}  // namespace oxar::test

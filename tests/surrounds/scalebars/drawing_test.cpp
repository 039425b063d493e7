/// How scale bars are laid out and drawn.

#include <limits>

#include "oxar/suite/number_formats.h"
#include "scale_bar_fixture.h"

namespace oxar::test {
namespace {

constexpr double kMetresPerPoint = 0.0254 / 72;

double NumberOf(std::string text) {
    // stod stops at the first character it cannot read, so "1,500" would give 1 with its comma
    // left in.
    std::erase(text, ',');
    return std::stod(text);
}

TEST_F(ScaleBarTest, TheDrawnLengthIsTheLabelledDistanceAtEveryZoom) {
    for (const CLSID& style : kScaleBarStyles) {
        for (const auto hint : {oxarScaleBarAutoDivision, oxarScaleBarAutoDivisionAndDivisions}) {
            // A single division leaves no count to vary, so this style is tried with one hint
            // alone.
            if (style == CLSID_SingleDivisionScaleBar && hint != oxarScaleBarAutoDivision) continue;
            const auto bar = AddBar(style);
            bar->SetResizeHint(hint);
            bar->SetDivisionsBeforeZero(0);
            bar->SetLabelFrequency(oxarScaleBarMajorDivisions);
            for (const double scale : {10'000.0, 37.0, 123'456.0, 50'000'000.0}) {
                SCOPED_TRACE(testing::Message()
                             << ToUtf8(Get(bar, &IScaleBar::GetName).View()) << ", hint " << hint << ", 1:" << scale);
                ASSERT_OK(map_->SetMapScale(scale));
                const Elements graphics = Graphics(bar);
                // The second text is the number at the right end, as no division stands before
                // zero. Divided by the scale it gives the length on the page: 1,000 metres at
                // 1:10,000 are 0.1 metres, or 283.5 points.
                const double labelled = NumberOf(TextsOf(graphics.at(1)).at(1)) / scale / kMetresPerPoint;
                EXPECT_NEAR(GeometryBox(graphics[0]).Width(), labelled, 0.01);
                EXPECT_GT(labelled, kBox.Width() / 2);
                EXPECT_LT(Covered(graphics[2]).XMax, kBox.XMax + 5);

                // Without the texts, the ink is the bar and its outline of one point.
                Sheet sheet(400, 80, 288);
                ASSERT_OK(graphics[0]->Draw(sheet, nullptr));
                EXPECT_NEAR(sheet.Ink().Width() - 1, labelled, 0.5);
            }
        }
    }
}

TEST_F(ScaleBarTest, HasItsTrueSizeOnAPageInInches) {
    page_.Transformation()->SetUnits(oxarInches);
    page_.Transformation()->SetVisibleBounds(MakeEnvelope({0, 0, 400 / 72.0, 300 / 72.0}));
    const auto bar = AddBar();
    bar->SetUnits(oxarInches);
    bar->SetResizeHint(oxarScaleBarAutoDivisions);
    // At 1:10,000 a division of 10,000 inches is one inch on the page, so three divisions measure
    // 3 in page units. The bar's height stays 10 points, which is 10 / 72 inch.
    bar->SetDivision(10'000);
    const WKSEnvelope box{0.5, 1, 5, 1.5};
    const WKSEnvelope drawn = GeometryBox(Graphics(bar, box).at(0));
    EXPECT_EQ(Get(bar, &IScaleBar::GetDivisions), 3);
    EXPECT_NEAR(drawn.Width(), 3, 1e-6);
    EXPECT_NEAR(drawn.Height(), 10 / 72.0, 1e-6);

    // A division of 1e9 is 100,000 inches long at this scale, so not one fits. The layout then
    // consists of one element that covers the box, and drawing it leaves no ink.
    bar->SetDivision(1e9);
    const Elements placeholder = Graphics(bar, box);
    ASSERT_EQ(placeholder.size(), 1u);
    EXPECT_TRUE(IsBox(GeometryBox(placeholder[0]), box, 1e-3));
    EXPECT_OK(bar->Draw(page_, nullptr, MakeEnvelope(box)));
    EXPECT_TRUE(page_.Ink().IsEmpty());
}

TEST_F(ScaleBarTest, EachStyleHasItsPattern) {
    // Along the lower edge, a quarter, half and three quarters of the way up, and the upper edge: the middle of each
    // quarter of the first division, then of the second division.
    const Texts patterns[] = {
        {"#####", "#.#.#", "#.#.#", "#.#.#", "#####"}, {"#####", "#.#.#", "#####", ".#.#.", "#####"},
        {"#####", ".....", "#.#.#", ".....", "#####"}, {"####.", ".....", ".....", ".....", "####."},
        {"#####", ".....", ".....", ".....", "....."}, {".#.#.", ".....", ".....", ".....", "#.#.#"},
    };
    Sheet gallery(400, 300, 288);
    for (size_t i = 0; i < std::size(kScaleBarStyles); ++i) {
        const auto bar = AddBar(kScaleBarStyles[i]);
        const double y = 255 - 48 * static_cast<double>(i);
        const WKSEnvelope box{20, y, 380, y + 40};
        ASSERT_OK(bar->Draw(gallery, nullptr, MakeEnvelope(box)));

        const WKSEnvelope drawn = GeometryBox(Graphics(bar, box).at(0));
        const double division = drawn.Width() / Get(bar, &IScaleBar::GetDivisions);
        Texts pattern;
        for (const double height : {0.0, 2.5, 5.0, 7.5, 10.0}) {
            std::string& row = pattern.emplace_back();
            // Heights are in points on a bar 10 high. The fifth column, 1.125, is an eighth into
            // the second division, so a row such as #.#.# shows the four quarters of the first
            // division and then the start of the second.
            for (const double along : {0.125, 0.375, 0.625, 0.875, 1.125})
                row += gallery.ColorAt(drawn.XMin + along * division, drawn.YMin + height) == kBlack ? '#' : '.';
        }
        EXPECT_EQ(pattern, patterns[i]) << i;
    }
    KeepPicture(gallery, "scale_bars");
}

TEST_F(ScaleBarTest, MarksHaveTheSymbolAndHeightOfTheirRank) {
    const auto bar = Create<IScaleBar>(CLSID_ScaleLine);
    const auto marks = bar.As<IScaleMarks>();
    marks->SetSubdivisionMarkSymbol(MakeLineSymbol(kBlack, 0.25));
    marks->SetMarkFrequency(oxarScaleBarDivisionsAndFirstMidpoint);
    marks->SetMarkPosition(oxarBelow);

    const Elements parts = MembersOf(Graphics(bar).at(0));
    const WKSEnvelope line = GeometryBox(parts.at(1));
    const Elements ticks = MembersOf(parts[0]);
    // The divisions end at 0, 36 and 72 and bear the marks 7 high; the first midpoint, 36 / 2 =
    // 18, takes the lower mark of 5 and the subdivision symbol of 0.25. It stands last because
    // subdivision marks follow division marks in the list.
    const struct { double x, height, width; } expected[] = {{0, 7, 1}, {36, 7, 1}, {72, 7, 1}, {18, 5, 0.25}};
    ASSERT_EQ(ticks.size(), std::size(expected));
    for (size_t i = 0; i < ticks.size(); ++i) {
        const double x = line.XMin + expected[i].x;
        EXPECT_TRUE(IsBox(GeometryBox(ticks[i]), {x, line.YMin - expected[i].height, x, line.YMin}));
        EXPECT_EQ(Get(Get(ticks[i].As<ILineElement>(), &ILineElement::GetSymbol), &ILineSymbol::GetWidth),
                  expected[i].width);
    }
}

TEST_F(ScaleBarTest, NumbersKeepTheirGapFromTheBar) {
    const auto bar = AddBar();
    bar->SetLabelGap(5);
    for (const auto position : {oxarAbove, oxarTop, oxarOn, oxarBottom, oxarBelow}) {
        bar->SetLabelPosition(position);
        const Elements graphics = Graphics(bar);
        const WKSEnvelope body = Covered(graphics.at(0));
        const WKSEnvelope numbers = Covered(graphics.at(1));
        // Relies on the positions running from above to below with oxarOn in the middle. Above and
        // top both put the numbers over the bar, bottom and below both put them under it, each 5
        // away; on the bar there is no gap and the centres must meet.
        const double miss = position < oxarOn   ? numbers.YMin - body.YMax - 5
                            : position > oxarOn ? body.YMin - numbers.YMax - 5
                                                : numbers.Center().Y - body.Center().Y;
        EXPECT_NEAR(miss, 0, 0.05) << position;
        EXPECT_NEAR(Covered(graphics.at(2)).YMin, numbers.YMin, 0.05) << "the unit label is on the numbers' line";
    }
}

TEST_F(ScaleBarTest, TheUnitLabelStandsWhereItIsAsked) {
    // Each label by its column (before, at the left end, in the middle, at the right end or after: < L C R >) and its
    // row (above everything, on the numbers' line, on the bar's or below: ^ n b v).
    const char* const places[] = {"C^", "<n",   ">n",   "<b",   ">b", "Cv", "L^",
                                  "R^", "L^R^", "<n>n", "<b>b", "Lv", "Rv", "LvRv"};
    Sheet gallery(440, 440, 216);
    for (int32_t position = 0; position < std::ssize(places); ++position) {
        const auto bar = AddBar(kScaleBarStyles[position % 3]);
        bar->SetUnitLabelPosition(static_cast<oxarUnitLabelPosition>(position));
        const int32_t row = position / 2;
        WKSEnvelope box{10, 385, 205, 430};
        box.Move(position % 2 * 220, row * -62);
        const Elements graphics = Graphics(bar, box);
        EXPECT_OK(bar->Draw(gallery, nullptr, MakeEnvelope(box)));

        const WKSEnvelope body = Covered(graphics.at(0));
        const WKSEnvelope numbers = Covered(graphics.at(1));
        const auto at = [](double a, double b) { return std::abs(a - b) < 0.05; };
        std::string place;
        // Graphics 0 and 1 are the bar and its numbers; what follows is one unit label or two, and
        // each adds its letters, so L^R^ comes from two passes.
        for (size_t i = 2; i < graphics.size(); ++i) {
            const WKSEnvelope label = Covered(graphics[i]);
            const double baseline = GeometryBox(graphics[i]).YMin;
            // A label on the bar's line keeps its gap of 3 from the bar, one on the numbers' line
            // from the outermost number, so the neighbour has to be picked before < and > are
            // tested.
            const WKSEnvelope& neighbour = at(baseline, body.YMin) ? body : numbers;
            // The conditions run in a fixed order, column before row, and that order spells the
            // string: a centred label 3 above the numbers gives C and then ^.
            if (at(label.XMax + 3, neighbour.XMin)) place += '<';
            if (at(label.Center().X, body.XMin)) place += 'L';
            if (at(label.Center().X, body.Center().X)) place += 'C';
            if (at(label.Center().X, body.XMax)) place += 'R';
            if (at(label.XMin - 3, neighbour.XMax)) place += '>';
            if (at(baseline - 3, numbers.YMax)) place += '^';
            if (at(label.YMin, numbers.YMin)) place += 'n';
            if (at(baseline, body.YMin)) place += 'b';
            if (at(label.YMax + 3, body.YMin)) place += 'v';
        }
        EXPECT_EQ(place, places[position]);
    }
    KeepPicture(gallery, "unit_labels");
}

TEST_F(ScaleBarTest, NumbersAreExactAndUseFractionsOnlyWhenAllCan) {
    const auto bar = Create<IScaleBar2>(CLSID_AlternatingScaleBar);
    bar->SetDivisionsBeforeZero(0);
    const auto numbers = [&](double division) {
        bar->SetDivision(division);
        return TextsOf(Graphics(bar).at(1));
    };
    // Twice 1500.125 is 3000.25, and the first midpoint is 750.0625. They are written in full
    // although the format, read next, still has 2 digits: the bar takes more digits for its
    // numbers without changing the format it hands out.
    EXPECT_EQ(numbers(1500.125), (Texts{"0", "1,500.125", "3,000.25", "750.0625"}));
    EXPECT_EQ(Get(Get(bar, &IScaleBar::GetNumberFormat).As<INumericFormat>(), &INumericFormat::GetDigits), 2);
    bar->SetUseFractionCharacters(VARIANT_TRUE);
    EXPECT_EQ(numbers(1.5), (Texts{"0", "1½", "3", "¾"}));
    // 0.25 and 0.5 have characters of their own, but the midpoint 0.125 is written as a decimal
    // and takes the others with it, so the forms are not mixed on one bar.
    EXPECT_EQ(numbers(0.25), (Texts{"0", "0.25", "0.5", "0.125"}));
}

TEST_F(ScaleBarTest, ANewBarWithoutAMapHasDivisionsOfAnInch) {
    const auto bar = Create<IScaleBar>(CLSID_AlternatingScaleBar);
    // Numbers are off and the unit label goes underneath, so that nothing beside the bar adds to
    // the width: two divisions of 72 points plus one point for the outline.
    bar->SetLabelFrequency(oxarScaleBarNone);
    bar->SetUnitLabelPosition(oxarScaleBarBelow);
    double width = 0;
    double height = 0;
    ASSERT_OK(bar.As<IQuerySize>()->QuerySize(&width, &height));
    EXPECT_NEAR(width, 2 * 72 + 1, 0.05);
    EXPECT_EQ(Graphics(bar).size(), 2u);
}

TEST_F(ScaleBarTest, AWiderBoxGivesLongerDivisionsAndATallerOneLargerText) {
    const auto bar = AddBar(CLSID_SteppedScaleLine);
    const auto text_size = [&] { return Get(Get(bar, &IScaleBar::GetLabelSymbol), &ITextSymbol::GetSize); };
    const auto first = MakeEnvelope();
    // The height found here is reused for the wider box, because a box of another height would
    // scale the text and so hide the effect of the width.
    ASSERT_OK(bar->QueryBounds(page_, MakeEnvelope({0, 0, 150, 30}), first));
    const double height = BoundsOf(first).Height();
    const double narrow_division = Get(bar, &IScaleBar::GetDivision);

    WKSEnvelope wide = PlaceSurround(bar, page_, {0, 0, 300, height});
    // More than twice, because the numbers and the unit label keep their size and the whole extra
    // width goes to the divisions.
    EXPECT_GT(Get(bar, &IScaleBar::GetDivision), 2 * narrow_division);
    EXPECT_NEAR(text_size(), 10, 0.01);

    const auto before_move = Graphics(bar).at(0);
    VARIANT_BOOL changed = VARIANT_TRUE;
    // The same size at another place: the bar reports no change and keeps its element, and just
    // the position follows.
    ASSERT_OK(bar->FitToBounds(page_, MakeEnvelope({40, 50, 340, 50 + height}), &changed));
    EXPECT_FALSE(changed);
    EXPECT_EQ(Graphics(bar).at(0), before_move) << "a move rebuilds nothing";
    wide.Move(40, 50);
    EXPECT_TRUE(IsBox(NaturalBounds(bar, page_), wide, 0.01));

    double x = 0;
    double y = 1;
    ASSERT_OK(bar.As<IMapSurroundAdmin>()->QueryAnchorOffset(page_, MakeEnvelope(wide), &x, &y));
    // The group was fetched before the move but is the one the bar still holds, so its box is
    // already the moved one. Its centre is the zero point, with as much bar before zero as after
    // it.
    EXPECT_NEAR(wide.XMin + x, GeometryBox(before_move).Center().X, 0.51) << "the offset leads to the zero point";

    PlaceSurround(bar, page_, {0, 0, 300, 2 * height});
    // A box without height gives nothing to scale by, so the doubled sizes from the call before
    // have to survive it: text and bar from 10 to 20, gap from 3 to 6, marks from 7 to 14.
    PlaceSurround(bar, page_, {0, 0, 300, 0});
    EXPECT_NEAR(text_size(), 20, 0.05);
    EXPECT_NEAR(Get(bar, &IScaleBar::GetBarHeight), 20, 0.05);
    EXPECT_NEAR(Get(bar, &IScaleBar::GetLabelGap), 6, 0.05);
    EXPECT_NEAR(Get(bar.As<IScaleMarks>(), &IScaleMarks::GetDivisionMarkHeight), 14, 0.05);
}

TEST_F(ScaleBarTest, TheBarKeepsOneGroupAndRefillsItAtEveryLayout) {
    for (const CLSID& style : kScaleBarStyles) {
        const auto bar = AddBar(style);
        // With a fixed hint the layout takes the division and count as set; another hint could
        // refit them, and the width would not double.
        bar->SetResizeHint(oxarScaleBarFixed);
        const auto group = Graphics(bar).at(0);
        const WKSEnvelope first = GeometryBox(group);
        const int16_t count = Get(bar, &IScaleBar::GetDivisions);

        bar->SetDivision(2 * Get(bar, &IScaleBar::GetDivision));
        EXPECT_TRUE(SameObject(Graphics(bar).at(0), group));
        EXPECT_NEAR(GeometryBox(group).Width(), 2 * first.Width(), 1e-6) << "the held group shows the new bar";

        // Without divisions a placeholder stands alone, and the group is left empty.
        bar->SetDivisions(0);
        EXPECT_EQ(Graphics(bar).size(), 1u);
        EXPECT_EQ(Get(As<IGroupElement>(group), &IGroupElement::GetElementCount), 0);
        bar->SetDivision(Get(bar, &IScaleBar::GetDivision) / 2);
        bar->SetDivisions(count);
        EXPECT_TRUE(SameObject(Graphics(bar).at(0), group));
        EXPECT_TRUE(IsBox(GeometryBox(group), first, 1e-6));
    }
}

TEST_F(ScaleBarTest, SenselessValuesGiveAHarmlessLayout) {
    constexpr double kInfinity = std::numeric_limits<double>::infinity();
    // Zero, negative, infinite and undefined values are among the cases. 1e308 is finite, but two
    // such divisions exceed the largest double, about 1.8e308, so a plain product would become
    // infinite.
    const struct {
        double division;
        int16_t divisions, subdivisions;
        WKSEnvelope box = kBox;
    } cases[] = {{0, 2, 4},
                 {-50, 2, 4},
                 {50, 0, 4},
                 {50, -3, 4},
                 {50, -3, -4},
                 {50, 2, 0},
                 {kInfinity, 2, 4},
                 {std::nan(""), 2, 4},
                 {1e308, 2, 4},
                 {50, 2, 4, WKSEnvelope::Empty()},
                 {50, 0, 0, WKSEnvelope::Empty()},
                 {50, 2, 4, {5, 5, 5, 5}}};
    for (const CLSID& style : kScaleBarStyles) {
        for (int32_t hint = oxarScaleBarFixed; hint <= oxarScaleBarAutoDivisionAndDivisions; ++hint) {
            for (const auto& c : cases) {
                SCOPED_TRACE(testing::Message() << "hint " << hint << ", case " << &c - cases);
                const auto bar = AddBar(style);
                bar->SetResizeHint(static_cast<oxarResizeHint>(hint));
                bar->SetDivision(c.division);
                bar->SetDivisions(c.divisions);
                bar->SetSubdivisions(c.subdivisions);
                double width = 0;
                double height = 0;
                EXPECT_OK(bar.As<IQuerySize>()->QuerySize(&width, &height));
                const WKSEnvelope taken = PlaceSurround(bar, page_, c.box);
                EXPECT_OK(bar->Draw(page_, nullptr, MakeEnvelope(c.box)));
                EXPECT_TRUE(std::isfinite(width + height + taken.Width() + taken.Height()));
                // Permits a senseless division to be read back as it was set, but a finite one
                // must not turn infinite during a refit.
                EXPECT_TRUE(std::isfinite(Get(bar, &IScaleBar::GetDivision)) || !std::isfinite(c.division));
                EXPECT_OK(map_->DeleteMapSurround(bar));
            }
        }
    }
}

TEST_F(ScaleBarTest, DrawsWhatItCanWithoutSymbolsOrFormat) {
    class Uncopyable final : public CountedObject<INumberFormat> {
        HRESULT ValueToString(double, BSTR*) override { return E_FAIL; }
    };
    const auto bar = Create<IScaleBar>(CLSID_HollowScaleBar);
    // The setter succeeds but the getter then returns null: the bar keeps neither this object nor
    // its former format.
    EXPECT_OK(bar->SetNumberFormat(Make<Uncopyable>()));
    EXPECT_EQ(Get(bar, &IScaleBar::GetNumberFormat), nullptr);
    bar->SetLabelSymbol(nullptr);
    bar->SetUnitLabelSymbol(nullptr);
    bar.As<IDoubleFillScaleBar>()->SetFillSymbol1(MakeFillSymbol(kBlack));
    bar.As<IScaleMarks>()->SetMarkFrequency(oxarScaleBarDivisions);
    bar.As<IScaleMarks>()->SetMarkPosition(static_cast<oxarVerticalPosition>(9));
    PlaceSurround(bar, page_, kBox);

    SurroundRecorder events(bar);
    EXPECT_OK(bar->Draw(page_, nullptr, MakeEnvelope(kBox)));
    EXPECT_EQ(events.Take(), (Texts{"before", "after"}));
    EXPECT_GT(page_.Ink().Width(), 72);
    // Without a format the numbers are still written, in the order of left end, zero, right end
    // and first midpoint.
    EXPECT_EQ(TextsOf(Graphics(bar).at(1)), (Texts{"100", "0", "100", "50"}));
    EXPECT_RESULT(E_INVALIDARG, bar->Draw(page_, nullptr, nullptr));
}

}  // namespace
}  // namespace oxar::test

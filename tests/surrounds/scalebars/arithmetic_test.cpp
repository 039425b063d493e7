/// The numbers behind a scale bar, without a display.

#include "support/testing.h"
#include "surrounds/scalebars/divisions.h"
#include "surrounds/scalebars/graduation.h"
#include "surrounds/scalebars/label_placement.h"

namespace oxar::carto {
namespace {

using Pairs = std::vector<std::pair<double, double>>;

Pairs ValuesAndPlaces(const std::vector<Tick>& ticks) {
    Pairs pairs;
    for (const Tick& tick : ticks) pairs.emplace_back(tick.value, tick.x);
    return pairs;
}

TEST(Divisions, AreRoundNumbers) {
    // Rounds up just when the next whole number is within one percent: 4.96 lacks 0.04, under the
    // 0.05 that one percent of 5 makes, while 4.94 lacks 0.06 and is cut to 4.
    EXPECT_EQ(RoundWithinOnePercent(4.96), 5);
    EXPECT_EQ(RoundWithinOnePercent(4.94), 4);

    // The exponent is the power of ten that brings two digits in front of the point: 123.4 * 10^-1
    // = 12.34, and 0.012345 * 10^3 = 12.345.
    for (const auto& [x, exponent] : Pairs{{123.4, -1}, {5, 1}, {0.012345, 3}, {12, 0}, {0.5, 2}})
        EXPECT_EQ(SignificantDigitExponent(x, 2, u'.'), exponent) << x;
    EXPECT_EQ(SignificantDigitExponent(123.4, 2, u','), 0);

    for (const auto& [length, nice] :
         Pairs{{137, 130}, {7.3, 7}, {8.6, 8.5}, {7.6, 7.5}, {86, 80}, {0.0261, 0.025}, {13700, 13000}})
        EXPECT_EQ(NiceDivisionValue(length, 500), nice) << length;
    EXPECT_EQ(NiceDivisionValue(13.7, 5), 13) << "a bar far longer than its map gets a third digit";
    EXPECT_EQ(NiceDivisionValue(3.4, 500, u','), 3);
    EXPECT_DOUBLE_EQ(NiceDivisionValue(0.34, 500, u','), 0.3);
}

TEST(Divisions, FollowTheResizeHint) {
    constexpr auto kBoth = oxarScaleBarAutoDivisionAndDivisions;
    // In "length", 274 over 2 divisions gives 137 each, cut to 130. In "too few", 150 holds one
    // whole division of 100, so the bar returns to 2 of 75 and holds the 100 for later. In "too
    // many", 411 would hold 20 divisions of 20; instead 3 divisions share it, 137 each, and take
    // the largest multiple of 20 within that, 6 * 20 = 120.
    const struct {
        const char* what;
        oxarResizeHint hint;
        Divisions from;
        double points, ground_length;
        Divisions expected;
    } cases[] = {
        {"fixed", oxarScaleBarFixed, {10, 2}, 200, 274, {10, 2}},
        {"length", oxarScaleBarAutoDivision, {10, 2}, 200, 274, {130, 2}},
        {"count", oxarScaleBarAutoDivisions, {10, 2}, 200, 49.6, {10, 5}},
        {"no room for one", oxarScaleBarAutoDivisions, {10, 2}, 200, 9, {10, 0}},
        {"the held length comes back", kBoth, {4, 2, 10}, 200, 49.6, {10, 4}},
        {"too few", kBoth, {100, 2}, 200, 150, {75, 2, 100}},
        {"too many", kBoth, {20, 2}, 99, 411, {120, 3, 20}},
        {"more than a count holds", kBoth, {1, 2}, 99, 40000, {13000, 3, 1}},
        {"the multiple is at least 1", kBoth, {13, 2}, 99, 52, {13, 3, 13}},
        {"too few and then too many", kBoth, {100, 2}, 50, 150, {150, 1, 100}},
        {"no count to divide by", oxarScaleBarAutoDivision, {10, 0}, 200, 274, {10, 0}},
        {"no length to divide by", oxarScaleBarAutoDivisions, {0, 2}, 200, 274, {0, 2}},
        {"no length, both free", kBoth, {0, 2}, 200, 274, {0, 2}},
    };
    for (const auto& c : cases) {
        const Divisions fitted = FitDivisions(c.from, c.hint, true, {c.points, c.ground_length, 1000});
        EXPECT_TRUE(fitted == c.expected)
            << c.what << ": " << fitted.count << " of " << fitted.length << ", holding " << fitted.held_length;
    }
    EXPECT_EQ(FitDivisions({100, 2}, kBoth, false, {200, 150, 1000}), (Divisions{100, 1}));
}

TEST(Graduation, LabelsCountAwayFromZero) {
    // Zero stands at 60, one division in, and a subdivision is worth 4 and takes 20. Values grow
    // on both sides of zero, so the left end reads 12 and not -12. Subdivisions follow the
    // divisions in the list.
    const Graduation bar{.division = 12, .division_width = 60, .divisions = 2, .before_zero = 1, .subdivisions = 3};
    const std::pair<oxarLabelFrequency, Pairs> cases[] = {
        {oxarScaleBarNone, {}},
        {oxarScaleBarOne, {{24, 60}}},
        {oxarScaleBarMajorDivisions, {{12, 0}, {12, 120}, {0, 60}}},
        {oxarScaleBarDivisions, {{12, 0}, {0, 60}, {12, 120}}},
        {oxarScaleBarDivisionsAndFirstMidpoint, {{12, 0}, {0, 60}, {12, 120}, {6, 30}}},
        {oxarScaleBarDivisionsAndFirstSubdivisions, {{12, 0}, {0, 60}, {12, 120}, {8, 20}, {4, 40}}},
        {oxarScaleBarDivisionsAndSubdivisions, {{12, 0}, {0, 60}, {12, 120}, {8, 20}, {4, 40}, {4, 80}, {8, 100}}},
    };
    for (const auto& [frequency, labels] : cases)
        EXPECT_EQ(ValuesAndPlaces(ComputeLabelValues(bar, frequency)), labels) << frequency;

    EXPECT_EQ(ValuesAndPlaces(ComputeMarks({12, 60, 2, 0, 3}, oxarScaleBarOne)), (Pairs{{0, 0}, {24, 120}}));
    // 32,767 divisions have 32,768 edges, and no more marks than that come back; marking the
    // subdivisions too would ask for over a billion.
    EXPECT_EQ(ComputeMarks({12, 60, 32767, 0, 32767}, oxarScaleBarDivisionsAndSubdivisions).size(), 32768u);
}

TEST(Graduation, MarksStandOnOrBesideTheBar) {
    // Indexed by the position's own value, so the spans must keep the order of the enumeration. A
    // mark of 7 centred on a bar of 10 runs from 1.5 to 8.5.
    const Pairs spans{{10, 17}, {3, 10}, {1.5, 8.5}, {0, 7}, {-7, 0}};
    for (const auto position : {oxarAbove, oxarTop, oxarOn, oxarBottom, oxarBelow})
        EXPECT_EQ(MarkLine(5, 7, position, 10),
                  (std::vector<WKSPoint>{{5, spans[position].first}, {5, spans[position].second}}));
}

TEST(Graduation, StepsAlternateFromTheSubdivisionsIntoTheDivisions) {
    const auto steps = [](int32_t divisions, int32_t subdivisions) {
        return SteppedLine(ComputeSegments({1, 40, divisions, 0, subdivisions}), 7);
    };
    // The first division is cut into two steps of 20 and the second stays one step of 40; the line
    // changes between 0 and 7 at each step.
    EXPECT_EQ(steps(2, 2),
              (std::vector<WKSPoint>{{0, 0}, {0, 7}, {20, 7}, {20, 0}, {40, 0}, {40, 7}, {80, 7}, {80, 0}}));
    EXPECT_EQ(steps(2, 0), (std::vector<WKSPoint>{{0, 0}, {0, 7}, {40, 7}, {40, 0}, {80, 0}, {80, 7}}));
    EXPECT_EQ(steps(2, -3), steps(2, 0));
}

TEST(LabelPlacement, TheUnitLabelTakesRoomByItsPosition) {
    // Numbers that stick out by 10, a label of 40 with a gap of 3, and bounds 30 wide.
    const double expected[] = {20, 53, 53, 43, 43, 20, 20, 20, 40, 96, 96, 20, 20, 40, 10};
    for (int32_t position = 0; position < std::ssize(expected); ++position)
        EXPECT_EQ(OverhangWithUnitLabel(10, static_cast<oxarUnitLabelPosition>(position), 40, 3, 30),
                  expected[position])
            << position;
}

TEST(LabelPlacement, ASingleDivisionsAlignmentDependsOnBothPositions) {
    EXPECT_EQ(SingleDivisionAlignment(oxarTop, oxarScaleBarAboveEnds), (AlignmentCodes{1, 2, 0}));
    EXPECT_EQ(SingleDivisionAlignment(oxarOn, oxarScaleBarAfterBar), (AlignmentCodes{1, 4, 2}));
    EXPECT_EQ(SingleDivisionAlignment(oxarBottom, oxarScaleBarBelowLeft), (AlignmentCodes{1, 2, 4}));
    // 5 and 14 lie just past the last position of their kinds, and no codes come back for them.
    EXPECT_FALSE(SingleDivisionAlignment(static_cast<oxarVerticalPosition>(5), oxarScaleBarAbove));
    EXPECT_FALSE(SingleDivisionAlignment(oxarAbove, static_cast<oxarUnitLabelPosition>(14)));
}

}  // namespace
}  // namespace oxar::carto

/// What the tool makes of shapes: sides, rings, clipping and dissolving.
#include <numeric>
#include <random>

#include "buffer_fixture.h"
#include "oxar/suite/geometry_operators.h"
#include "support/stopping_tracker.h"

namespace oxar::test {
namespace {

using enum BufferSide;
using BufferShapes = BufferTest;

/// What two discs have in common.
double Lens(double r1, double r2, double apart) {
    // The law of cosines gives half the angle that the common chord spans at this circle's centre,
    // and the sector less its triangle is the segment. The circles must cross, or acos gets a
    // value outside -1 to 1. For Lens(5, 5, 6) the cosine is 36 / 60 = 0.6, a segment is 25 *
    // (0.927 - 0.48) = 11.2 and the lens 22.4.
    const auto segment = [&](double r, double other) {
        const double angle = std::acos((apart * apart + r * r - other * other) / (2 * apart * r));
        return r * r * (angle - std::sin(2 * angle) / 2);
    };
    return segment(r1, r2) + segment(r2, r1);
}

// A negative distance makes Outside and Inside change places, and Grown and Shrunk too, while Both
// stays the same. Lines ignore the option: side 7 leaves a polygon without a buffer but a line
// with its usual one, and Shrunk by -10 does not turn into growth for a line.
TEST_F(BufferShapes, SideOptionsApplyToPolygonsAndSwapWithTheSign) {
    // The line's buffer is a strip of 100 x 20 with half a disc at either end, hence 2000 +
    // Disc(10).
    const double outside = Square(10) - Square(), inside = Square() - Square(-10), sausage = 2000 + Disc(10);
    const char* const line = "LINESTRING (0 0, 100 0)";
    // An empty list of areas means that the run succeeds without giving a shape. Sixty is more
    // than half the square's width, so the inside band fills the whole square and the shrunken
    // square vanishes.
    const struct {
        const char* shape;
        BufferSide side;
        double distance;
        std::vector<double> areas;
    } cases[] = {
        {kSquare, Both, 10, {outside + inside}},
        {kSquare, Both, -10, {outside + inside}},
        {kSquare, Outside, 10, {outside}},
        {kSquare, Outside, -10, {inside}},
        {kSquare, Inside, 10, {inside}},
        {kSquare, Inside, -10, {outside}},
        {kSquare, Grown, 10, {Square(10)}},
        {kSquare, Grown, -10, {Square(-10)}},
        {kSquare, Shrunk, 10, {Square(-10)}},
        {kSquare, Shrunk, -10, {Square(10)}},
        {kSquare, Inside, 60, {Square()}},
        {kSquare, Shrunk, 60, {}},
        {kSquare, Grown, 0, {}},
        {kSquare, BufferSide{7}, 10, {}},
        {line, BufferSide{7}, 10, {sausage}},
        {line, Shrunk, -10, {}},
    };
    // The tool is kept from case to case, so both the side and the distance have to be set anew
    // each time.
    for (const auto& [shape, side, distance, areas] : cases) {
        SCOPED_TRACE(testing::Message() << shape << " side " << static_cast<int>(side) << " by " << distance);
        UseShapes({shape});
        tool_->PutSideOption(side);
        tool_->SetBufferDistance(distance);
        ASSERT_OK(Buffer());
        EXPECT_THAT(Areas(), AreNear(areas));
    }
}

// Growing by 10 narrows the hole from 60 x 60 to 40 x 40, so the band has a second part of 3600 -
// 1600 = 2000 in the hole. Both parts belong to one output shape.
TEST_F(BufferShapes, BandsKeepIslandsInsideHoles) {
    UseShapes({"POLYGON ((0 0, 0 100, 100 100, 100 0, 0 0), (20 20, 80 20, 80 80, 20 80, 20 20))"});
    tool_->PutSideOption(Outside);
    tool_->SetBufferDistance(10);
    ASSERT_OK(Buffer());
    EXPECT_THAT(Areas(), AreNear({Square(10) - Square() + 60 * 60 - 40 * 40}));
    // Along y = 50, -5 lies in the outer part, 10 in the polygon itself, 25 in the part within the
    // hole and 50 in what is left of the hole.
    const auto band = Shapes().at(0).As<IRelationalOperator>();
    for (const auto& [x, covered] : {std::pair{-5.0, true}, {10, false}, {25, true}, {50, false}}) {
        EXPECT_EQ(Get(band, &IRelationalOperator::Contains, MakePoint({x, 50})), ToVariantBool(covered)) << x;
    }
}

// The ring crosses itself at (50, 50), which makes two triangles of 100 * 50 / 2 = 2500 each. The
// tiny distance adds only about 0.5 to their 5000.
TEST_F(BufferShapes, ACrossedPolygonIsRepairedAndTheInputLeftAlone) {
    const char* const bow_tie = "POLYGON ((0 0, 100 100, 100 0, 0 100, 0 0))";
    UseShapes({bow_tie});
    tool_->PutSideOption(Grown);
    tool_->SetBufferDistance(0.001);
    ASSERT_OK(Buffer());
    EXPECT_THAT(Areas(), AreNear({5000}));
    // Four corners and the closing point, as written: the repair must work on a copy of the
    // feature's shape.
    EXPECT_EQ(VerticesOf(Get(Get(InputCursor(), &IFeatureCursor::NextFeature), &IFeature::GetShape)).size(), 5U);
}

// Distances come from a text field here. The row without a shape, the text that is no number and
// the negative distance for a point give no buffer, and the remaining rows must not take over a
// neighbour's distance.
TEST_F(BufferShapes, FieldDistancesStayWithTheirShapes) {
    UseInput({{"MULTIPOINT ((0 0), (6 0), (100 0))", "5"},
              {nullptr, "7"},
              {"MULTIPOINT ((200 0))", "wide"},
              {"MULTIPOINT ((300 0))", "-3"},
              {"MULTIPOINT ((400 0))", "2"}},
             kUtm, FieldType::String);
    tool_->SetDistanceField(BString(u"D"));
    tool_->PutDissolve(1);  // Not VARIANT_TRUE.
    ASSERT_OK(Buffer());
    // Each point of the multipoint gets a disc of its own, even the two that lie 6 apart and
    // overlap.
    EXPECT_THAT(Areas(), AreNear({Disc(5), Disc(5), Disc(5), Disc(2)}));
    EXPECT_EQ(Dump(Output(), u"ObjectID,BufferDist"), "1,5; 2,5; 3,5; 4,2");

    tool_->PutDissolve(VARIANT_TRUE);
    ASSERT_OK(Buffer());
    // Now the discs at 0 and 6 become one shape, whose overlap counts once: 157.1 - 22.4 = 134.7.
    EXPECT_THAT(Areas(), AreNear({2 * Disc(5) - Lens(5, 5, 6), Disc(5), Disc(2)}));
    // Dissolving by a distance field leaves the output without this field; dissolving by a fixed
    // distance keeps it, as the test of dissolved groups shows.
    EXPECT_EQ(Get(Output(), &IClass::FindField, BString(u"BufferDist")), -1);

    // The distance field set above is still in force. An inside buffer records its distance with a
    // minus sign.
    UseInput({{kSquare, 4}});
    tool_->PutDissolve(VARIANT_FALSE);
    tool_->PutSideOption(Inside);
    ASSERT_OK(Buffer());
    EXPECT_EQ(Dump(Output(), u"BufferDist"), "-4");
}

// Enough shapes to be buffered side by side: each buffer still has its own shape's distance, in the input's order,
// and a run stopped halfway stops there and leaves nothing.
TEST_F(BufferShapes, ManyShapesKeepTheirOrderAndDistances) {
    constexpr int kCount = 500;
    Rows rows;
    std::vector<double> areas;
    // A grid of 50 points to a row, 100 apart, with distances from 1 to 7: no two discs touch, so
    // a wrong order or distance shows in the areas.
    for (int i = 0; i < kCount; ++i) {
        rows.push_back(
            {"POINT (" + std::to_string(100 * (i % 50)) + " " + std::to_string(100 * (i / 50)) + ")", 1 + i % 7});
        areas.push_back(Disc(1 + i % 7));
    }
    UseInput(rows, kUtm, FieldType::Integer);
    tool_->SetDistanceField(BString(u"D"));
    ASSERT_OK(Buffer());
    EXPECT_THAT(Areas(), AreNear(areas));

    // The run asks once for each shape that it has buffered, and stops at the first no.
    const auto tracker = Make<StoppingTracker>(kCount / 2);
    int questions = 0;
    tracker->on_question = [&] { ++questions; };
    tool_->PutCancelTracker(tracker);
    EXPECT_RESULT(E_ABORT, Buffer());
    // The first 250 questions let the run go on and the 251st stops it.
    EXPECT_EQ(questions, kCount / 2 + 1);
    EXPECT_EQ(Dump(Output(), u"BufferDist"), "");
}

// Without clipping a ring reaches back to distance 0; with it, to the ring before. With a negative
// step the ring nearest the edge comes first, being the largest. By -30 the second ring would
// reach 60 deep, more than the square has, so it takes all that the first has left.
TEST_F(BufferShapes, RingsComeLargestFirstWithTheirDistances) {
    const char* const point = "POINT (0 0)";
    const struct {
        const char* shape;
        BufferSide side;
        double step;
        bool clip;
        const char* distances;
        std::vector<double> areas;
    } cases[] = {
        {point, Both, 10, false, "0,20; 0,10", {Disc(20), Disc(10)}},
        {point, Both, 10, true, "10,20; 0,10", {Disc(20) - Disc(10), Disc(10)}},
        {point, Both, -10, true, "", {}},
        {kSquare, Grown, 10, true, "10,20; 0,10", {Square(20) - Square(10), Square(10) - Square()}},
        {kSquare,
         Both,
         10,
         true,
         "-20,20; -10,10",
         {Square(20) - Square(10) + Square(-10) - Square(-20), Square(10) - Square(-10)}},
        {kSquare, Both, -10, false, "", {}},
        {kSquare, Grown, -10, false, "-10,0; -20,0", {Square(-10), Square(-20)}},
        {kSquare, Grown, -10, true, "-10,0; -20,-10", {Square() - Square(-10), Square(-10) - Square(-20)}},
        {kSquare, Grown, -30, true, "-30,0; -60,-30", {Square() - Square(-30), Square(-30)}},
    };
    // The clip option outlives a run, so it is set for the false cases too.
    for (const auto& [shape, side, step, clip, distances, areas] : cases) {
        SCOPED_TRACE(testing::Message() << shape << " side " << static_cast<int>(side) << " by " << step << " clip "
                                        << clip);
        UseShapes({shape});
        tool_->PutSideOption(side);
        tool_->SetRings(2, step);
        options_->PutClipRings(ToVariantBool(clip));
        ASSERT_OK(Buffer());
        EXPECT_EQ(Dump(Output(), u"FromBufDst,ToBufDist"), distances);
        EXPECT_THAT(Areas(), AreNear(areas));
    }
}

TEST_F(BufferShapes, DensifyingFollowsTheSizeOfTheDistance) {
    UseShapes({kSquare});
    tool_->PutSideOption(Grown);
    // Counts the closing point of each ring as well, so a plain square has five.
    const auto vertices = [&](double step) {
        tool_->SetRings(1, step);
        EXPECT_OK(Buffer());
        return VerticesOf(Shapes().at(0)).size();
    };
    EXPECT_EQ(vertices(-25), 5U);
    options_->PutDensifyBuffers(VARIANT_TRUE);
    // Shrinking by 25 leaves sides of 50, cut into 200 pieces of 0.25 each, a hundredth of the
    // distance.
    EXPECT_EQ(vertices(-25), 4 * 200 + 1U);
    // A hundredth of 0.001 would mean some 40 million vertices, so the pieces must have a lower
    // limit in length.
    EXPECT_LT(vertices(-0.001), 50'000U);

    options_->PutClipRings(VARIANT_TRUE);
    // With clipping on, a ring of distance 0 is the square itself, and no points are added to it.
    EXPECT_EQ(vertices(0), 5U);
    EXPECT_EQ(Dump(Output(), u"BufferDist"), "0");

    // Only buffers of one or two parts are densified.
    options_->PutClipRings(VARIANT_FALSE);
    UseShapes({"MULTIPOLYGON (((0 0, 0 100, 100 100, 100 0, 0 0)), ((200 0, 200 100, 300 100, 300 0, 200 0)))"});
    EXPECT_EQ(vertices(-25), 2 * (4 * 200 + 1U));
    UseShapes(
        {"MULTIPOLYGON (((0 0, 0 100, 100 100, 100 0, 0 0)), ((200 0, 200 100, 300 100, 300 0, 200 0)),"
         "((400 0, 400 100, 500 100, 500 0, 400 0)))"});
    EXPECT_EQ(vertices(-25), 3 * 5U);
}

// The first run turns the rings into negative ones. The second must find them done and not turn
// them again, so both runs record the same distances.
TEST_F(BufferShapes, TheSideOptionRewritesRingsForGood) {
    UseShapes({kSquare});
    options_->PutApplySideOptionToRings(VARIANT_TRUE);
    options_->PutClipRings(VARIANT_TRUE);
    tool_->PutSideOption(Inside);
    tool_->SetRings(2, 5);
    for (int run = 0; run < 2; ++run) {
        ASSERT_OK(Buffer());
        EXPECT_EQ(Dump(Output(), u"FromBufDst,ToBufDist"), "-5,0; -10,-5");
    }

    tool_->PutSideOption(Shrunk);
    // The rings have to be set again because the earlier runs rewrote them. Shrunk asks for whole
    // areas instead of bands, and the clip option set above is off afterwards.
    tool_->SetRings(2, 5);
    ASSERT_OK(Buffer());
    EXPECT_THAT(Areas(), AreNear({Square(-5), Square(-10)}));
    EXPECT_FALSE(Get(options_, &IBufferProcessingParameter::GetClipRings));
}

TEST_F(BufferShapes, DissolvedBandsLeaveOutWhatIsNearerToAnotherShape) {
    options_->PutClipRings(VARIANT_TRUE);
    tool_->PutDissolve(VARIANT_TRUE);
    tool_->SetRings(2, 10);
    UseShapes({"POINT (0 0)", "POINT (15 0)"});
    ASSERT_OK(Buffer());
    // Discs 15 apart overlap at both distances, and the area of a union is the sum less the lens.
    const double within_10 = 2 * Disc(10) - Lens(10, 10, 15), within_20 = 2 * Disc(20) - Lens(20, 20, 15);
    EXPECT_THAT(Areas(), AreNear({within_20 - within_10, within_10}));

    // The halves of the square: the outside of either must not cover the other, merged first or not.
    UseShapes({"POLYGON ((0 0, 0 100, 50 100, 50 0, 0 0))", "POLYGON ((50 0, 50 100, 100 100, 100 0, 50 0))"});
    tool_->PutSideOption(Outside);
    for (const VARIANT_BOOL merge_first : {VARIANT_FALSE, VARIANT_TRUE}) {
        options_->PutApplySideOptionToRings(merge_first);
        ASSERT_OK(Buffer());
        EXPECT_THAT(Areas(), AreNear({Square(20) - Square(10), Square(10) - Square()}));
    }

    // Of two overlapping squares' inner bands, each loses the 10 x 10 where it crosses the other's outer band, twice.
    UseShapes({kSquare, "POLYGON ((50 50, 50 150, 150 150, 150 50, 50 50))"});
    options_->PutApplySideOptionToRings(VARIANT_FALSE);
    tool_->PutSideOption(Grown);
    tool_->SetRings(2, -10);
    ASSERT_OK(Buffer());
    const std::vector<double> areas = Areas();
    // In numbers 2 * 3600 - 200 = 7000 for the first ring, and 2 * 2600 - 200 = 5000 for the
    // second, whose area is summed over however many rows follow.
    EXPECT_NEAR(areas.at(0), 2 * (Square() - Square(-10)) - 200, 1e-6);
    EXPECT_NEAR(std::accumulate(areas.begin() + 1, areas.end(), 0.0), 2 * (Square(-10) - Square(-20) - 200) - 200,
                1e-6);
}

TEST_F(BufferShapes, DissolvedGroupsComeInTheOrderOfTheirLastMembers) {
    // Two shuffled chains, longer than one batch, and a lone point whose bounds meet the first chain's.
    Rows rows;
    for (int i = 0; i < 70; ++i) rows.push_back({"POINT (" + std::to_string(15 * i) + " 0)", 0});
    for (int i = 1; i < 40; ++i) rows.push_back({"POINT (500 " + std::to_string(100 + 15 * i) + ")", 0});
    std::shuffle(rows.begin(), rows.end(), std::mt19937(1));
    // Added after the shuffle, these three settle the order of the groups: the second chain ends
    // first, then the lone point, then the first chain. The lone point is 22.6 from (0, 0), so the
    // discs of radius 10 stay apart although their boxes overlap.
    rows.insert(rows.end(), {{"POINT (500 100)", 0}, {"POINT (-16 16)", 0}, {"POINT (1050 0)", 0}});
    UseInput(rows);
    tool_->SetBufferDistance(10);
    tool_->PutDissolve(VARIANT_TRUE);
    ASSERT_OK(Buffer());
    // Neighbours are 15 apart and the next but one 30, so each link takes off exactly one lens.
    const auto chain = [](int count) { return count * Disc(10) - (count - 1) * Lens(10, 10, 15); };
    EXPECT_THAT(Areas(), AreNear({chain(40), chain(1), chain(71)}));
    EXPECT_EQ(Dump(Output(), u"BufferDist"), "10; 10; 10");
}

}  // namespace
}  // namespace oxar::test

/*
 * Exercises the geometry classes through their COM interfaces: envelopes, shared behaviour of
 * shapes, polygons, spatial relations, overlays, the geometry collector and persistence. Tests
 * build shapes with the Make helpers, ask each for the interface under test with As, and compare
 * bounds, areas, ring counts or vertices with values worked by hand. Exact comparison is used
 * where the expected coordinates are exact in floating point, and a tolerance where rotation,
 * curves or overlays may round. Several tests change one shape step by step, so their statements
 * depend on the order in which they stand.
 */
#include <cmath>
#include <numbers>

#include "oxar/com/errors.h"
#include "shape_checks.h"
#include "support/value_checks.h"

namespace oxar::test {
namespace {

constexpr double kPi = std::numbers::pi;

ComPtr<ITopologicalOperator2> Topology(IUnknown* shape) {
    return As<ITopologicalOperator2>(shape);
}

TEST(Envelope, IsEmptyUntilAllSidesAreSet) {
    const auto envelope = Create<IEnvelope>(CLSID_Envelope);
    envelope->SetXMin(5);
    envelope->SetYMin(6);
    envelope->SetXMax(7);
    // Three sides of four are not enough. Until the last one is set the width reads 0, not the 7 -
    // 5 = 2 that the two known sides would give.
    EXPECT_TRUE(IsEmptyGeometry(envelope));
    EXPECT_EQ(Get(envelope, &IEnvelope::GetWidth), 0);
    envelope->SetYMax(9);
    EXPECT_EQ(BoundsOf(envelope), (WKSEnvelope{5, 6, 7, 9}));

    double x = 0, y = 0;
    // The same two variables are passed for both corners, so the result depends on the order of
    // writing: the maximum must be stored after the minimum, or this would read 5, 6.
    EXPECT_OK(envelope->QueryCoords(&x, &y, &x, &y));
    EXPECT_EQ((WKSPoint{x, y}), (WKSPoint{7, 9}));
}

TEST(Envelope, GrowsMovesAndShrinks) {
    const auto envelope = MakeEnvelope();
    // A null shape is accepted and adds nothing. The next two calls grow the empty envelope to the
    // point 4, 2 and then to 0, 0, 4, 2.
    EXPECT_OK(envelope->Union(nullptr));
    EXPECT_OK(envelope->Union(MakePoint({4, 2})));
    EXPECT_OK(envelope->Union(MakePolyline({{0, 0}, {1, 1}})));
    // As a ratio, the factors apply about the centre 2, 1: the width goes from 4 to 8 and the
    // height from 2 to 6, which gives x from -2 to 6 and y from -2 to 4.
    EXPECT_OK(envelope->Expand(2, 3, VARIANT_TRUE));
    EXPECT_EQ(BoundsOf(envelope), (WKSEnvelope{-2, -2, 6, 4}));
    EXPECT_OK(envelope->CenterAt(MakePoint({0, 0})));
    // Centred, the envelope is 8 wide and 6 high. A quarter turn swaps the two, but kPi / 2 is
    // itself rounded, so the bounds are compared with a tolerance.
    EXPECT_OK(envelope.As<ITransform2D>()->Rotate(MakePoint({0, 0}), kPi / 2));
    ExpectNear(BoundsOf(envelope), {-3, -4, 3, 4}, 1e-12);
    // The argument has its corners the wrong way round, and must still be read as the area from 0,
    // 0 to 2, 1.
    EXPECT_OK(envelope->Intersect(MakeEnvelope({2, 1, 0, 0})));
    EXPECT_EQ(BoundsOf(envelope), (WKSEnvelope{0, 0, 2, 1}));
    // This is an amount and not a ratio. Only a height of 1 is left, and shrinking it away must
    // give an empty envelope, not one whose sides have changed places.
    EXPECT_OK(envelope->Expand(0, -1, VARIANT_FALSE));
    EXPECT_TRUE(IsEmptyGeometry(envelope));
}

TEST(Shapes, CopyWhatGoesInAndOut) {
    const auto reference = MakeSpatialReference(3857);
    const auto line = MakePolyline({{0, 0}}, reference);
    const auto vertices = line.As<IPointCollection>();
    const auto point = MakePoint({3, 4});
    EXPECT_OK(vertices->AddPoint(point));
    // Each of these three calls changes an object that went into the line or came out of it: the
    // point added, the envelope returned and the clone. If the line shared any of them, the bounds
    // below would differ from 0, 0, 3, 4.
    point->PutCoords(9, 9);
    Get(line, &IGeometry::GetEnvelope)->Expand(5, 5, VARIANT_FALSE);
    CloneOf(line).As<ITransform2D>()->Move(1, 1);
    EXPECT_EQ(BoundsOf(line), (WKSEnvelope{0, 0, 3, 4}));

    // The query overwrites the caller's point, which held 9, 9 and had no reference of its own. It
    // takes the vertex's coordinates and also the line's reference, as the very same object.
    EXPECT_OK(vertices->QueryPoint(1, point));
    EXPECT_EQ(CoordsOf(point), (WKSPoint{3, 4}));
    EXPECT_TRUE(SameObject(Get(point, &IPoint::GetSpatialReference), reference));
}

TEST(Shapes, RefuseBadArguments) {
    const auto line = MakePolyline({{0, 0}, {1e6, 0}});
    const auto vertices = line.As<IPointCollection>();
    // One coordinate that is not a number is enough to have the whole array refused. The array
    // then serves as the output buffer of the next call.
    WKSPoint points[] = {{0, NAN}, {}};
    EXPECT_RESULT(E_INVALIDARG, vertices->SetWKSPoints(2, points));
    // The line has two vertices, so two of them starting at index 1 would run past the end.
    EXPECT_RESULT(E_INVALIDARG, vertices->QueryWKSPoints(1, 2, points));
    // A newly created point has no coordinates yet, and an empty point cannot become a vertex.
    EXPECT_RESULT(E_INVALIDARG, vertices->AddPoint(Create<IPoint>(CLSID_Point)));
    EXPECT_RESULT(E_INVALIDARG, line.As<IGeometryCollection>()->AddGeometry(MakePoint({}), nullptr, nullptr));
    EXPECT_RESULT(E_INVALIDARG, line.As<IDensifiable>()->Densify(0, 0));
    // A line of 1e6 cut into steps of 1e-9 would need 1e15 segments, so the call must refuse
    // before it tries to make them. A step of 0, above, would never end.
    EXPECT_RESULT(E_INVALIDARG, line.As<IDensifiable>()->Densify(1e-9, 0));
    EXPECT_FALSE(ErrorText().empty());
    // A refused call must leave the line as it was, so after all of them both original vertices,
    // and nothing else, are there.
    EXPECT_EQ(VerticesOf(line), (std::vector<WKSPoint>{{0, 0}, {1e6, 0}}));
}

TEST(Shapes, ScaleRotateAndDensify) {
    const auto line = MakePolyline({{1, 1}, {3, 1}});
    // Scaling about 1, 0 keeps x = 1 and takes x = 3 to 1 + 2 * 3 = 7, while y = 1 becomes 2.
    EXPECT_OK(line.As<ITransform2D>()->Scale(MakePoint({1, 0}), 3, 2));
    // The step is an upper limit and not an exact length: 6 / 2.5 = 2.4 is rounded up to three
    // equal segments of 2.
    EXPECT_OK(line.As<IDensifiable>()->Densify(2.5, 0));
    EXPECT_EQ(VerticesOf(line), (std::vector<WKSPoint>{{1, 2}, {3, 2}, {5, 2}, {7, 2}}));
    // Positive angles turn counterclockwise: the end lies 6 to the right of the centre 1, 2 and
    // lands 6 above it.
    EXPECT_OK(line.As<ITransform2D>()->Rotate(MakePoint({1, 2}), kPi / 2));
    ExpectNear(VerticesOf(line).back(), {1, 8}, 1e-12);
}

TEST(Polygon, RingsNestWhateverTheirOrderAndDirection) {
    // A band, and an island band in its hole.
    const auto polygon = NestedSquares({2, 4, 1, 3});
    // The numbers given to NestedSquares are half sides, so 4, 3, 2 and 1 give areas of 64, 36, 16
    // and 4. Whether a ring adds or subtracts follows from its nesting, though the rings are given
    // out of order and are reversed below.
    constexpr double kArea = 64 - 36 + 16 - 4;
    EXPECT_EQ(Area(polygon), kArea);
    EXPECT_OK(polygon.As<IPolygon>()->ReverseOrientation());
    EXPECT_EQ(Area(polygon), kArea);

    const auto relations = polygon.As<IRelationalOperator>();
    // The probes step outwards through the rings: inside the inner hole, on the island, in the
    // outer hole and on the outer band.
    for (const auto& [x, inside] : {std::pair{0.5, false}, {1.5, true}, {2.5, false}, {3.5, true}}) {
        EXPECT_EQ(Get(relations, &IRelationalOperator::Contains, MakePoint({x, 0})) != 0, inside) << x;
    }
    const auto label = MakePoint({});
    // The centre of this polygon lies in a hole, so a label point taken from the centroid or the
    // middle of the bounds would fail the check that follows.
    EXPECT_OK(polygon.As<IArea>()->QueryLabelPoint(label));
    EXPECT_TRUE(Get(relations, &IRelationalOperator::Contains, label));

    // Clipping changes the polygon itself. The rectangle keeps the half with x of 0 or more, and
    // by symmetry half of the area.
    EXPECT_OK(Topology(polygon)->Clip(MakeEnvelope({0, -9, 9, 9})));
    EXPECT_EQ(Area(polygon), kArea / 2);
}

TEST(Polygon, HoleThatTouchesItsShellMovesTheCentroid) {
    const auto polygon = MakeRectangle({0, 0, 6, 6});
    // The triangle has a base of 4 and a height of 3, so an area of 6. Its corner 0, 3 lies on the
    // shell's left edge, and it must still count as a hole.
    const WKSPoint hole[] = {{0, 3}, {3, 1}, {3, 5}};
    EXPECT_OK(polygon.As<IPointCollection>()->AddWKSPart(3, hole));
    EXPECT_EQ(Area(polygon), 30);
    // The hole is subtracted with its weight: its own centroid has x = 2, so the result is (36 * 3
    // - 6 * 2) / 30 = 3.2. Both shapes are symmetric about y = 3.
    ExpectNear(CoordsOf(Get(polygon.As<IArea>(), &IArea::GetCentroid)), {(36 * 3 - 6 * 2) / 30.0, 3}, 1e-12);
}

TEST(Relations, HoldBetweenShapesOfEveryClass) {
    struct Case {
        ComPtr<IGeometry> other;
        bool contains, touches, disjoint;
    };
    // The cases include an envelope shrunk to a point, a neighbour that shares an edge, and a
    // polygon whose ring crosses itself. The line from 3, 6 to 6, 3 has bounds that overlap the
    // square, but it passes the corner 4, 4 at x + y = 9, so a test of bounds alone would be
    // wrong. The overlapping rectangle has none of the three relations, and an empty polygon is
    // only disjoint.
    const Case cases[] = {
        {MakePoint({1, 1}), true, false, false},
        {MakeEnvelope({1, 1, 1, 1}), true, false, false},
        {MakeEnvelope({4, 0, 5, 4}), false, true, false},
        {MakePolyline({{3, 6}, {6, 3}}), false, false, true},
        {MakeRectangle({3, 3, 5, 5}), false, false, false},
        {MakePolygon({{1, 1}, {3, 3}, {3, 1}, {1, 3}}), true, false, false},
        {MakePolygon({}), false, false, true},
    };
    // The same square as two classes, the second with an extra vertex in the middle of its lower
    // edge, so the answers must depend neither on the class nor on the vertices.
    const ComPtr<IGeometry> subjects[] = {MakeEnvelope({0, 0, 4, 4}),
                                          MakePolygon({{0, 0}, {2, 0}, {4, 0}, {4, 4}, {0, 4}})};
    for (const auto& subject : subjects) {
        const auto relations = subject.As<IRelationalOperator>();
        for (const Case& test : cases) {
            // The index of the case is added to failure messages, since the checks are the same
            // for each.
            SCOPED_TRACE(&test - cases);
            EXPECT_EQ(Get(relations, &IRelationalOperator::Contains, test.other) != 0, test.contains);
            // The reverse question, asked of the other shape, must agree with Contains.
            EXPECT_EQ(Get(test.other.As<IRelationalOperator>(), &IRelationalOperator::Within, subject) != 0,
                      test.contains);
            EXPECT_EQ(Get(relations, &IRelationalOperator::Touches, test.other) != 0, test.touches);
            EXPECT_EQ(Get(relations, &IRelationalOperator::Disjoint, test.other) != 0, test.disjoint);
        }
    }
}

TEST(Relations, FollowAPreparedShapeThatMoves) {
    const auto from = MakePoint({0, 0}).As<IShapeDistance>();
    const auto square = MakeRectangle({3, 4, 5, 6});
    // Preparing may keep data derived from the coordinates. Moving the square must make that data
    // invalid, or the second distance would still be 5.
    EXPECT_OK(square.As<IPreparableShape>()->SetPrepared(VARIANT_TRUE));
    EXPECT_EQ(Get(from, &IShapeDistance::GetDistance, square), 5);
    // The nearest corner goes from 3, 4 to 6, 8, so the distance from the origin goes from 5 to
    // 10.
    square.As<ITransform2D>()->Move(3, 4);
    EXPECT_EQ(Get(from, &IShapeDistance::GetDistance, square), 10);

    double distance = 0;
    // There is no distance to an empty shape, and this is reported as an error and not as 0 or a
    // huge number.
    EXPECT_RESULT(E_INVALIDARG, from->GetDistance(MakePolygon({}), &distance));
}

TEST(Topology, BuffersHaveTheirTrueAreas) {
    const auto square = MakeRectangle({0, 0, 10, 10});
    const auto buffer_area = [](IUnknown* shape, double distance) {
        return Area(Get(Topology(shape), &ITopologicalOperator::Buffer, distance));
    };
    // Arcs are made of straight segments, so a round buffer only comes close to its true area. The
    // tolerance grows with the radius.
    EXPECT_NEAR(buffer_area(MakePoint({5, 5}), 10), 100 * kPi, 0.2);
    // The square's 100, a strip of 10 along each of four sides, and four quarter circles that make
    // one circle of radius 1.
    EXPECT_NEAR(buffer_area(square, 1), 140 + kPi, 0.01);
    // Shrinking leaves sharp corners, so 8 * 8 has no arcs in it and is checked far more closely.
    EXPECT_NEAR(buffer_area(square, -1), 64, 1e-9);
    // The boundary is a line, buffered on both sides: the outer area of 140 + pi less the inner 64
    // gives 76 + pi.
    EXPECT_NEAR(buffer_area(Get(Topology(square), &ITopologicalOperator::GetBoundary), 1), 76 + kPi, 0.01);

    // Half the side is 5, so shrinking by 6 uses up the whole square. The answer is an empty
    // shape, not a null pointer.
    const auto nothing = Get(Topology(square), &ITopologicalOperator::Buffer, -6.0);
    ASSERT_TRUE(nothing);
    EXPECT_TRUE(IsEmptyGeometry(nothing));
}

// Distances far below the coordinates' precision and far beyond their size, on which GEOS fails.
TEST(Topology, BuffersOfAnyFiniteDistanceAreMade) {
    // Near 1e6 neighbouring doubles are about 1e-10 apart, so none of the small distances can move
    // a corner. The square must keep its area of 100, and a line, which has no area to start with,
    // must give an empty polygon.
    const auto square = MakeRectangle({1e6, 1e6, 1e6 + 10, 1e6 + 10});
    for (const double distance : {1e-300, -1e-300, 5e-324, 1e-12}) {
        const auto buffer = Get(Topology(square), &ITopologicalOperator::Buffer, distance);
        EXPECT_NEAR(Area(buffer), 100, 1e-6) << distance;
        const auto line =
            Get(Topology(MakePolyline({{1e6, 1e6}, {1e6 + 10, 1e6}})), &ITopologicalOperator::Buffer, distance);
        ASSERT_TRUE(line) << distance;
        EXPECT_TRUE(IsEmptyGeometry(line)) << distance;
    }
    // The squares of these distances overflow a double, so the area cannot be checked. The bounds
    // are divided by the distance instead: next to it the square's own coordinates vanish, which
    // leaves 1 and -1.
    for (const double distance : {1e200, 1e305, 1.7e308}) {
        const auto buffer = Get(Topology(square), &ITopologicalOperator::Buffer, distance);
        ASSERT_TRUE(buffer) << distance;
        const WKSEnvelope bounds = BoundsOf(buffer);
        EXPECT_NEAR(bounds.XMax / distance, 1, 1e-9) << distance;
        EXPECT_NEAR(bounds.YMin / distance, -1, 1e-9) << distance;
        EXPECT_EQ(PartCount(buffer), 1) << distance;
    }
}

TEST(Topology, OverlaysRepairCrossingRings) {
    // The ring crosses itself at 2, 2 and makes two triangles of area 4, the left one wholly
    // within the rectangle of area 8. So the union is 8 + 4, the intersection 4 and the difference
    // 8 - 4.
    const auto bow_tie = MakePolygon({{0, 0}, {4, 4}, {4, 0}, {0, 4}});
    const auto left = MakeRectangle({0, 0, 2, 4});
    EXPECT_EQ(Area(Get(Topology(bow_tie), &ITopologicalOperator::Union, left)), 12);
    EXPECT_EQ(Area(Get(Topology(bow_tie), &ITopologicalOperator::Intersect, left)), 4);
    EXPECT_EQ(Area(Get(Topology(left), &ITopologicalOperator::Difference, bow_tie)), 4);

    // Declaring the shape simple makes Simplify trust the claim and leave the single crossing ring
    // alone. SimplifyForStorage repairs it regardless, into two rings.
    EXPECT_OK(Topology(bow_tie)->SetKnownSimple(VARIANT_TRUE));
    EXPECT_OK(Topology(bow_tie)->Simplify());
    EXPECT_EQ(PartCount(bow_tie), 1);
    EXPECT_OK(Topology(bow_tie)->SimplifyForStorage());
    EXPECT_EQ(PartCount(bow_tie), 2);
    EXPECT_EQ(Area(bow_tie), 8);
}

// A difference takes from the shape cut away only those rings that reach its bounds; a hole that reaches them keeps
// its shell, and an island in a hole its hole. Areas worked by hand.
TEST(Topology, DifferencesTakeTheRingsThatReachTheShape) {
    // A square of 10 with a hole of 6 that holds an island of 2, and a square far off.
    const auto nested = [] {
        const auto rings = NestedSquares({5, 3, 1});
        EXPECT_OK(rings.As<IGeometryCollection>()->AddGeometryCollection(
            MakeRectangle({20, 20, 30, 30}).As<IGeometryCollection>()));
        return rings;
    };
    // The cases run once with rings as they were added and once after this call has sorted out
    // which are shells and which are holes. Both must give the same areas.
    const auto known_roles = nested();
    EXPECT_OK(Topology(known_roles)->SimplifyForStorage());
    // The rest is the area of the shape that remains. In the first case a rectangle of 2 loses the
    // half that lies on the band from -5 to -3. In the second a rectangle of 3 loses 1.5 to the
    // island. The last loses all of the nested square, 100 - 36 + 4 = 68.
    const struct {
        WKSEnvelope shape;
        double rest;
    } cases[] = {
        {{-4, -0.5, -2, 0.5}, 1},       // across the hole's edge
        {{-2.5, -0.5, 0.5, 0.5}, 1.5},  // in the hole, across the island
        {{4, -1, 6, 1}, 2},             // across the outer edge, far from the hole
        {{10, 10, 12, 12}, 4},          // between the squares
        {{-6, -6, 6, 6}, 144 - 68},     // around all but the far square
    };
    for (const ComPtr<IGeometry>& cut : {nested(), known_roles}) {
        for (const auto& [shape, rest] : cases) {
            const auto left = Get(Topology(MakeRectangle(shape)), &ITopologicalOperator::Difference, cut);
            EXPECT_NEAR(Area(left), rest, 1e-12) << shape.XMin << " " << shape.YMin;
        }
    }
}

/// The rings of the shapes, as parts of one polygon.
ComPtr<IGeometry> Together(std::initializer_list<ComPtr<IGeometry>> shapes) {
    const auto polygon = Create<IGeometryCollection>(CLSID_Polygon);
    // Rings are only appended here, with no overlay, so shapes that touch keep their own rings and
    // a small square within a larger ring reads as a hole.
    for (const auto& shape : shapes) EXPECT_OK(polygon->AddGeometryCollection(shape.As<IGeometryCollection>()));
    return polygon.As<IGeometry>();
}

// A shape of many polygons is cut only where the other reaches it. What lies well within a polygon becomes its holes,
// and the holes of what is cut away islands with their own holes; what touches or crosses a ring is overlaid. Areas
// and rings worked by hand.
TEST(Topology, DifferencesOfManyPolygonsCutEachWhereItIsReached) {
    // The cut is taken from two squares of area 100 each, hence the 200 in each sum. The points in
    // kept must lie in the result and those in taken must not. A ring count of 0 leaves the number
    // of rings unchecked.
    const struct {
        const char* name;
        ComPtr<IGeometry> cut;
        double rest;
        int32_t rings;
        std::vector<WKSPoint> kept, taken;
    } cases[] = {
        {"one inside each, one far off",
         Together(
             {MakeRectangle({-1, -1, 1, 1}), MakeRectangle({25, 25, 27, 27}), MakeRectangle({100, 100, 101, 101})}),
         200 - 4 - 4,
         4,
         {{2, 2}, {22, 22}},
         {{0, 0}, {26, 26}}},
        // A frame from 4 to 2 with an island of 1 in it: left are the frame from 5 to 4 and the one from 2 to 1.
        {"a frame with an island", NestedSquares({4, 2, 1}), 200 - 48 - 4, 5, {{4.5, 0}, {1.5, 0}}, {{3, 0}, {0, 0}}},
        {"an island with a hole in the frame's hole",
         Together({NestedSquares({4, 3}), NestedSquares({2, 1})}),
         200 - 28 - 12,
         6,
         {{4.5, 0}, {2.5, 0}, {0, 0}},
         {{3.5, 0}, {1.5, 0}}},
        {"touching the outer ring", MakeRectangle({3, 3, 5, 5}), 200 - 4, 2, {{2, 2}}, {{4, 4}}},
        {"crossing the outer ring", MakeRectangle({4, -1, 6, 1}), 200 - 2, 2, {{3.5, 0}}, {{4.5, 0}}},
        {"two that touch at a corner",
         Together({MakeRectangle({0, 0, 1, 1}), MakeRectangle({1, 1, 2, 2})}),
         200 - 2,
         0,
         {{1.5, 0.5}},
         {{0.5, 0.5}, {1.5, 1.5}}},
        // As holes they would cut off the water between them, which is left as an island.
        {"two that touch twice",
         Together({MakePolygon({{0, 0}, {1, 0.5}, {0.5, 1}, {1, 1.5}, {0, 2}}),
                   MakePolygon({{2, 0}, {2, 2}, {1, 1.5}, {1.5, 1}, {1, 0.5}})}),
         200 - 2.5,
         4,
         {{1, 1}, {3, 3}},
         {{0.25, 1}, {1.75, 1}}},
    };
    // In the case with a hole in the island, for example, the rings left are the squares of half
    // side 5, 4, 3, 2 and 1 and the far square, six in all. In the last case they are two shells,
    // one hole and the island of water.
    for (const auto& [name, cut, rest, rings, kept, taken] : cases) {
        SCOPED_TRACE(name);
        // Built anew for each case, so no case sees what an earlier one did to the squares.
        const auto squares = Together({MakeRectangle({-5, -5, 5, 5}), MakeRectangle({20, 20, 30, 30})});
        const auto left = Get(Topology(squares), &ITopologicalOperator::Difference, cut);
        EXPECT_NEAR(Area(left), rest, 1e-12);
        if (rings > 0) {
            EXPECT_EQ(PartCount(left), rings);
        }
        const auto holds = [&](WKSPoint point) {
            return Get(As<IRelationalOperator>(left), &IRelationalOperator::Contains, MakePoint(point)) != 0;
        };
        for (const WKSPoint point : kept) EXPECT_TRUE(holds(point)) << point.X << " " << point.Y;
        for (const WKSPoint point : taken) EXPECT_FALSE(holds(point)) << point.X << " " << point.Y;
        // Storing repairs what is not valid, and keeps the rest as it is.
        const auto stored = CloneOf(left);
        ASSERT_OK(Topology(stored)->SimplifyForStorage());
        // Equal bytes therefore show that the difference was valid as returned and needed no
        // repair.
        EXPECT_EQ(BytesOfObject(stored), BytesOfObject(left));
    }
}

TEST(Collector, UnitesTheMembersOfOneKind) {
    const auto collector = Create<IGeometryCollection>(CLSID_GeometryCollector);
    // Members of different dimensions may be mixed. The polygons decide the kind, and the point
    // still counts for the bounds, which is why these reach 9, 9.
    const ComPtr<IGeometry> members[] = {MakePoint({9, 9}), NestedSquares({2, 1}), MakeRectangle({0, -2, 3, 2})};
    for (const auto& member : members) EXPECT_OK(collector->AddGeometry(member, nullptr, nullptr));
    EXPECT_EQ(Get(collector.As<IGeometryCollector>(), &IGeometryCollector::GetShapeKind), ShapeKind::Areas);
    EXPECT_EQ(BoundsOf(collector.As<IGeometry>()), (WKSEnvelope{-2, -2, 9, 9}));
    ExpectBehavesAsValue(collector);

    const auto united = Create<ITopologicalOperator>(CLSID_Polygon);
    EXPECT_OK(united->ConstructUnion(collector.As<IGeometrySource>()));
    // Together the polygons cover 5 * 4 = 20. The rectangle fills the right half of the hole, so a
    // hole of 1 by 2 stays, which makes the second ring. The point plays no part in the union.
    EXPECT_EQ(Area(united), 20 - 2);
    EXPECT_EQ(PartCount(united), 2);
}

// Only polygons that meet are overlaid; the others stay as they are, an island in a frame's hole too, and so do
// polygons that touch at a point. Areas and rings worked by hand.
TEST(Collector, UnitesOnlyPolygonsThatMeet) {
    const ComPtr<IGeometry> members[] = {
        NestedSquares({5, 3}),                                                         // a frame of 64
        MakeRectangle({-1, -1, 1, 1}),                                                 // in its hole
        MakeRectangle({4, -1, 6, 1}),                                                  // half over its edge
        Together({MakeRectangle({20, 20, 21, 21}), MakeRectangle({40, 40, 41, 41})}),  // two apart
        MakeRectangle({21, 21, 22, 22}),                                               // touching the first of them
        MakeRectangle({40.5, 40, 41.5, 41}),                                           // half over the second
    };
    const auto collector = Create<IGeometryCollection>(CLSID_GeometryCollector);
    for (const auto& member : members) ASSERT_OK(collector->AddGeometry(member, nullptr, nullptr));
    const auto united = Create<ITopologicalOperator>(CLSID_Polygon);
    ASSERT_OK(united->ConstructUnion(collector.As<IGeometrySource>()));
    // One term for each group: the frame, the island, the half of the overlapping square that
    // sticks out, the two squares that touch at 21, 21, and the merged pair of 1 + 0.5.
    EXPECT_NEAR(Area(united), 64 + 4 + 2 + 1 + 1 + 1.5, 1e-12);
    // The merged frame has a shell and a hole; the island, the two touching squares and the merged
    // pair have one ring each.
    EXPECT_EQ(PartCount(united), 6);
    const auto stored = CloneOf(united.As<IGeometry>());
    ASSERT_OK(Topology(stored)->SimplifyForStorage());
    EXPECT_EQ(BytesOfObject(stored), BytesOfObject(united));
}

// Polygons that share most of their edges are united by matching those edges; where that would differ from the
// overlay, the overlay decides. The areas and rings are those of the overlay, worked by hand.
TEST(Collector, UnitesTilesAsTheOverlayDoes) {
    // Neighbouring tiles get exactly equal coordinates on their common edge, so the edges can be
    // matched without a tolerance.
    const auto tile = [](double x, double y) { return MakeRectangle({x, y, x + 1, y + 1}); };
    // Four tiles on top of a long one, meeting it at a point a little above or below its upper edge.
    const auto t_joint = [](double dip) -> std::vector<ComPtr<IGeometry>> {
        return {MakeRectangle({0, 0, 4, 2}), MakePolygon({{0, 2}, {2, 2 - dip}, {2, 3}, {0, 3}}),
                MakePolygon({{2, 2 - dip}, {4, 2}, {4, 3}, {2, 3}}), MakeRectangle({0, 3, 2, 4}),
                MakeRectangle({2, 3, 4, 4})};
    };
    // A dip below the edge overlaps the long tile and adds no area. A dip of -1e-3 leaves a
    // triangle 4 wide and 1e-3 high, an area of 2e-3. That gap reaches both ends of the edge, so
    // its two rings are separate shells, above and below. A tile read twice must not cancel its
    // own edges.
    const struct {
        const char* name;
        std::vector<ComPtr<IGeometry>> members;
        double area;
        int32_t rings;
    } cases[] = {
        {"a ring of tiles",
         {tile(0, 0), tile(1, 0), tile(2, 0), tile(0, 1), tile(2, 1), tile(0, 2), tile(1, 2), tile(2, 2)},
         8,
         2},
        {"a sliver of overlap", t_joint(1e-6), 16, 1},
        {"a sliver of gap", t_joint(-1e-3), 16 - 2e-3, 2},
        {"crossing edges", {tile(0, 0), tile(1, 0), tile(0, 1), tile(1, 1), tile(1.5, 1.5)}, 4.75, 1},
        {"the same tile twice", {tile(0, 0), tile(0, 0)}, 1, 1},
        {"a ring of tiles read twice",
         {tile(0, 0), tile(1, 0), tile(2, 0), tile(0, 1), tile(2, 1), tile(0, 2), tile(1, 2), tile(2, 2), tile(2, 2),
          tile(1, 2), tile(0, 2), tile(2, 1), tile(0, 1), tile(2, 0), tile(1, 0), tile(0, 0)},
         8,
         2},
        {"a repeat among overlaps", {tile(0, 0), tile(0.5, 0), tile(0, 0), tile(0.5, 0.5)}, 2, 1},
    };
    for (const auto& [name, members, area, rings] : cases) {
        SCOPED_TRACE(name);
        const auto collector = Create<IGeometryCollection>(CLSID_GeometryCollector);
        for (const auto& member : members) ASSERT_OK(collector->AddGeometry(member, nullptr, nullptr));
        const auto united = Create<ITopologicalOperator>(CLSID_Polygon);
        ASSERT_OK(united->ConstructUnion(collector.As<IGeometrySource>()));
        EXPECT_NEAR(Area(united), area, 1e-12);
        EXPECT_EQ(PartCount(united), rings);
    }
}

TEST(Shapes, CloneAndPersist) {
    const auto reference = MakeSpatialReference(4326);
    // Three corners that do not return to the first, so cloning and saving must cope with a ring
    // that is not closed.
    const auto open_ring = Create<IPointCollection>(CLSID_Polygon);
    for (const WKSPoint corner : {WKSPoint{0, 0}, {1, 0}, {1, 1}}) open_ring->AddPoint(MakePoint(corner));
    // Also covers shapes with and without a reference, and an empty envelope, whose reference must
    // be kept though it has no coordinates.
    const ComPtr<IUnknown> shapes[] = {MakePoint({1, 2}, reference),
                                       MakeEnvelope({1, 2, 3, 4}),
                                       MakeEnvelope(WKSEnvelope::Empty(), reference),
                                       MakeShape(CLSID_Multipoint, std::vector<WKSPoint>{{1, 2}, {3, 4}}),
                                       MakePolyline({{1, 2}, {3, 4}}),
                                       NestedSquares({2, 1}),
                                       open_ring};
    for (const auto& shape : shapes) ExpectBehavesAsValue(shape);
    // The lambda runs at once and looks up the class by its registered name, so this checks that
    // the name leads to a class that can be created as an envelope.
    EXPECT_TRUE(Create<IEnvelope>([] {
        CLSID id{};
        EXPECT_OK(CLSIDFromProgID(u"oxarGeometry.Envelope", &id));
        return id;
    }()));
}

}  // namespace
}  // namespace oxar::test

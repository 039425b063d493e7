/// Units, temporary projections, unknown coordinates and domains.
#include <cmath>

#include "buffer_fixture.h"
#include "datatools/buffer/central_line.h"
#include "support/files.h"

namespace oxar::test {
namespace {

using BufferReferences = BufferTest;

/// Cylindrical and equal in area, so it measures true areas anywhere.
constexpr int32_t kEqualArea = 6933;
// EPSG codes, like the one above. The first counts in US survey feet; the second stretches lengths
// to about double at latitude 60.
constexpr int32_t kUsFeet = 2263, kWebMercator = 3857;

TEST_F(BufferReferences, TemporaryProjectionsGiveTrueAreas) {
    // At latitude 60 a disc of 50 km reaches about 0.9 degrees east and west, so the one at 179.9
    // crosses the date line. In Web Mercator y = 8400000 is close to latitude 60, where 50,000 map
    // units would cover only a quarter of the true area. The last four cases set points apart from
    // east to west, from north to south and aslant.
    const struct {
        std::initializer_list<const char*> points;
        int32_t epsg;
    } cases[] = {
        {{"POINT (10 0)"}, kDegrees},
        {{"POINT (10 60)"}, kDegrees},
        {{"POINT (179.9 60)"}, kDegrees},
        {{"POINT (1000000 8400000)"}, kWebMercator},
        {{"POINT (0 60)", "POINT (8 60)"}, kDegrees},
        {{"POINT (5 40)", "POINT (5 70)"}, kDegrees},
        {{"POINT (0 50)", "POINT (4 54)", "POINT (9 57)"}, kDegrees},
        {{"POINT (12 30)", "POINT (11 50)", "POINT (10 70)"}, kDegrees},
    };
    // The map units come first and the units of the distance second, so a distance of 50 means
    // 50,000 metres.
    tool_->SetUnits(oxarMeters, oxarKilometers);
    tool_->SetBufferDistance(50);
    for (const auto projection : {BufferProjection::PerShape, BufferProjection::Fitted}) {
        options_->PutProjectionOption(projection);
        for (const auto& [points, epsg] : cases) {
            SCOPED_TRACE(testing::Message() << *points.begin() << " option " << static_cast<int>(projection));
            UseShapes(points, epsg);
            ASSERT_OK(Buffer());
            EXPECT_THAT(Areas(MakeSpatialReference(kEqualArea)), AreNear(std::vector(points.size(), Disc(50'000))));
        }
    }
}

/// The area of the circle of geodesic radius `radius` about a point at `latitude` on WGS 84, from the sphere of the
/// ellipsoid's curvature there.
double GeodesicDisc(double radius, double latitude) {
    constexpr double kSemiMajorAxis = 6378137, kFlattening = 1 / 298.257223563;
    constexpr double kEccentricitySquared = kFlattening * (2 - kFlattening);
    const double sine = std::sin(latitude * std::numbers::pi / 180);
    const double w = 1 - kEccentricitySquared * sine * sine;
    // About 6,356,752 m at the equator and 6,388,829 m at latitude 60.
    const double gaussian_radius = kSemiMajorAxis * std::sqrt(1 - kEccentricitySquared) / w;
    // The area of a spherical cap. At 50 km it is only about five millionths smaller than a flat
    // disc.
    return 2 * std::numbers::pi * gaussian_radius * gaussian_radius * (1 - std::cos(radius / gaussian_radius));
}

TEST_F(BufferReferences, FiftyKilometresAboutAPointCoverTheirTrueAreaOnTheEllipsoid) {
    const TempFolder folder;
    // Declared after the folder, so it is destroyed before the folder that holds its file.
    const ScratchWorkspace stored(folder / "zones.gpkg");
    tool_->SetUnits(oxarMeters, oxarKilometers);
    tool_->SetBufferDistance(50);
    for (const auto projection : {BufferProjection::PerShape, BufferProjection::Fitted}) {
        options_->PutProjectionOption(projection);
        for (const int latitude : {0, 60}) {
            SCOPED_TRACE(testing::Message() << latitude << " option " << static_cast<int>(projection));
            const std::string point = "POINT (10 " + std::to_string(latitude) + ")";
            UseShapes({point.c_str()}, kDegrees);
            // A name used twice would make the run append to the earlier class. The latitudes stay
            // below 100, so these numbers cannot collide.
            const std::string name = "zone" + std::to_string(static_cast<int>(projection) * 100 + latitude);
            ASSERT_OK(Buffer(MakeDatasetName(CLSID_FeatureClassName, stored.Path(), ToUtf16(name)).As<IName>()));
            // SpatiaLite measures in a cylindrical equal-area projection, which is true on the ellipsoid. Its own
            // ellipsoidal area is 0.45% too large at the equator.
            const CommandResult found =
                RunCommand("ogrinfo -q " + (folder / "zones.gpkg").string() +
                           " -sql 'SELECT ST_Area(ST_Transform(geom, 6933)) FROM " + name + "' | sed -n 's/.*) = //p'");
            ASSERT_EQ(found.exit_code, 0);
            const double expected = GeodesicDisc(50'000, latitude);
            // The tolerance of 0.2% is tighter than the 0.45% mentioned above, so the way of
            // measuring matters.
            EXPECT_NEAR(std::stod(found.output), expected, 0.002 * expected);
        }
    }
}

TEST_F(BufferReferences, BandsAstrideTheDateLineAreTrueAndValid) {
    // The two parts meet at 180 degrees and are each about 111 m wide. Next to rings of 200 km
    // they hardly count, so the areas can be compared with those of discs.
    UseShapes({"MULTIPOLYGON (((179.999 0, 179.999 0.001, 180 0.001, 180 0, 179.999 0)),"
               "((-180 0, -180 0.001, -179.999 0.001, -179.999 0, -180 0)))"},
              kDegrees);
    options_->PutProjectionOption(BufferProjection::PerShape);
    options_->PutClipRings(VARIANT_TRUE);
    tool_->PutSideOption(BufferSide::Outside);
    tool_->SetRings(2, 200'000);
    ASSERT_OK(Buffer());
    EXPECT_THAT(Areas(MakeSpatialReference(kEqualArea)), AreNear({Disc(400'000) - Disc(200'000), Disc(200'000)}));
    // Two halves of a band, and no holes that run along their edges.
    EXPECT_EQ(Get(Shapes().at(0).As<IPartCollection>(), &IPartCollection::GetPartCount), 2);
}

TEST_F(BufferReferences, DistancesGoIntoTheUnitsOfTheProcessingReference) {
    // 100 m become about 328.08 US survey feet.
    constexpr double kFeetPerMeter = 3937.0 / 1200;
    UseShapes({"POINT (1000000 200000)"}, kUsFeet);
    tool_->SetBufferDistance(100);
    ASSERT_OK(Buffer());
    EXPECT_THAT(Areas(), AreNear({Disc(100 * kFeetPerMeter)}));
    // The field keeps the distance as it was set, not as it was converted.
    EXPECT_EQ(Dump(Output(), u"BufferDist"), "100");

    // Without one, the map units hold whatever the input's are.
    tool_->PutProcessingSpatialReference(nullptr);
    // 100 m are 10,000 cm, and that number is used as it is in the input's coordinates, although
    // these are in feet.
    tool_->SetUnits(oxarCentimeters, oxarMeters);
    ASSERT_OK(Buffer());
    EXPECT_THAT(Areas(), AreNear({Disc(10'000)}));

    UseShapes({"POINT (15 60)"}, kDegrees);
    ASSERT_OK(Buffer());
    // The divisor is the length in metres of one degree along the equator. It is used at latitude
    // 60 too, so the disc is round in degrees but not on the ground.
    EXPECT_THAT(Areas(), AreNear({Disc(100 / 111'319.5)}));

    tool_->PutProcessingSpatialReference(MakeSpatialReference(kUtm));
    tool_->PutOutputSpatialReference(MakeSpatialReference(kEqualArea));
    ASSERT_OK(Buffer());
    EXPECT_THAT(Areas(), AreNear({Disc(100)}));
}

TEST_F(BufferReferences, FallingBackToUnknownCoordinatesLastsForOneRun) {
    const auto on_earth = MakeFeatureClass(workspace_, u"on_earth", kDegrees, {}, {{"POINT (10 60)"}});
    // A longitude of 190 is out of range. The run falls back to plain coordinates, takes 1000 as
    // map units and reports S_FALSE.
    UseShapes({"POINT (190 0)"}, kDegrees);
    options_->PutProjectionOption(BufferProjection::PerShape);
    tool_->SetBufferDistance(1000);
    ASSERT_RESULT(S_FALSE, Buffer());
    EXPECT_THAT(Areas(), AreNear({Disc(1000)}));

    // Only the input changes, so a true area and S_OK show that the tool has not kept the
    // fallback.
    input_ = on_earth;
    ASSERT_OK(Buffer());
    EXPECT_THAT(Areas(MakeSpatialReference(kEqualArea)), AreNear({Disc(1000)}));

    // Unknown coordinates are taken to be the output's, when that is known.
    UseShapes({"POINT (10 60)"}, kUnknown);
    EXPECT_RESULT(S_FALSE, Buffer());
    tool_->PutOutputSpatialReference(MakeSpatialReference(kDegrees));
    ASSERT_OK(Buffer());
    EXPECT_THAT(Areas(MakeSpatialReference(kEqualArea)), AreNear({Disc(1000)}));
}

TEST_F(BufferReferences, TheDomainGrowsByTheLargestDistanceOfEitherSign) {
    UseInput({{kSquare, 5}, {kSquare, -30}});
    const auto domain = MakeSpatialReference(kUtm);
    domain->SetDomain(0, 500, 0, 50);
    tool_->PutDomainSpatialReference(domain);
    tool_->SetDistanceField(BString(u"d"));
    ASSERT_OK(Buffer());
    WKSEnvelope widened;
    domain->GetDomain(&widened.XMin, &widened.XMax, &widened.YMin, &widened.YMax);
    // The larger size, 30, widens the square's 0 to 100 into -30 to 130. The domain only grows:
    // XMax stays at 500, since 130 lies within it. The envelope lists both minimums first, unlike
    // SetDomain.
    EXPECT_EQ(widened, (WKSEnvelope{-30, -30, 500, 130}));
}

TEST(CentralLine, FitsTheBoxesAndMeasuresTheirSpread) {
    const auto at = [](double x, double y) { return WKSEnvelope{x, y, x, y}; };
    // `east` is a second point on the line, 5 units from the centre along the axis that the line
    // follows more closely. For (0, 0) and (400, 300) the centre is (200, 150) and the slope 0.75,
    // which gives (205, 153.75). Where the boxes show no direction, a slope of 0.01 is expected.
    const struct {
        std::vector<WKSEnvelope> boxes;
        WKSPoint east;
        double secant;
    } cases[] = {
        {{at(5, 5)}, {35, 5.3}, 0},
        {{at(0, 0), at(400, 300)}, {205, 153.75}, 0},
        {{at(0, 400), at(300, 0)}, {146.25, 205}, 0},
        {{{0, 0, 400, 300}}, {205, 150.05}, 75},
        {{{0, 0, 300, 400}}, {150.05, 205}, 75},
        // The small box weighs a hundredth of the large one.
        {{{-200, -150, 200, 150}, {-20, -15, 20, 15}}, {5, 0.05}, (100 * 75 + 7.5) / 101},
        {{at(0, 0), at(0, 150), at(400, 150), at(400, 300)}, {205, 151.875}, 75 / std::hypot(1, 0.375)},
    };
    // The last case by hand: the centre is (200, 150) and the slope 60000 / 160000 = 0.375. Each
    // point lies 75 above or below the line, which is about 70.2 when measured at right angles to
    // it.
    for (const auto& [boxes, east, secant] : cases) {
        SCOPED_TRACE(east.Y);
        const carto::CentralLine line = carto::FitRegressionLine(boxes);
        EXPECT_NEAR(line.east.X, east.X, 1e-9);
        EXPECT_NEAR(line.east.Y, east.Y, 1e-9);
        EXPECT_NEAR(carto::MeasureSecantDistance(line, boxes), secant, 1e-9);
    }
    // Without any spread the factor is exactly 1, and it falls as the distance grows.
    EXPECT_EQ(carto::ComputeHotineScaleFactor(0), 1);
    EXPECT_NEAR(carto::ComputeHotineScaleFactor(1000), 0.987632, 1e-6);
    EXPECT_NEAR(carto::ComputeHotineScaleFactor(3000), 0.942821, 1e-6);
}

}  // namespace
}  // namespace oxar::test

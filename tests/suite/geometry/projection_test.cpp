// Expected coordinates are those of PROJ's own tools: cs2cs, cct and proj -V.
#include <array>
#include <cmath>
#include <numbers>
#include <string>
#include <thread>
#include <vector>

#include <proj.h>

#include "oxar/com/errors.h"
#include "shape_checks.h"
#include "support/value_checks.h"

namespace oxar::test {
namespace {

constexpr double kPi = std::numbers::pi;
// The X of longitude 180 in Web Mercator. The map is a square, so this is also the Y at which it
// ends.
constexpr double kMercatorEdge = 20037508.342789244;
/// Of the WGS 84 ellipsoid.
constexpr double kEarthArea = 510065621724088.4;
// Codes of the EPSG registry. The two Equal Earth systems differ in their central meridian: the
// Pacific one is centred on 150 east, which puts its seam at 30 west.
constexpr int32_t kWgs84 = 4326, kWebMercator = 3857, kEqualEarth = 8857, kPacificEqualEarth = 8859, kArctic = 3413;
// Keeps areas true over the whole globe, so the tests carry shapes into it when they need to
// measure them.
constexpr int32_t kCylindricalEqualArea = 6933;

ComPtr<ISpatialReferenceFactory> Factory() {
    return Create<ISpatialReferenceFactory>(CLSID_SpatialReferenceFactory);
}

// Takes well-known text, a PROJ string or a code such as EPSG:2218.
ComPtr<ISpatialReference> FromText(const WCHAR* text) {
    return Get(Factory(), &ISpatialReferenceFactory::CreateFromText, BString(text));
}

// Project changes the shape in place, and the result is another pointer to the same object, so a
// caller can go on with either. A failure is noted without ending the test.
template <class Shape>
Shape Projected(Shape shape, ISpatialReference* to) {
    EXPECT_OK(shape->Project(to));
    return shape;
}

WKSPoint Carry(WKSPoint point, int32_t from, int32_t to) {
    return CoordsOf(Projected(MakePoint(point, MakeSpatialReference(from)), MakeSpatialReference(to)));
}

// Projects the envelope object itself, which stays a box with sides along the axes. A rectangle
// made as a polygon may instead be bent, cut or split.
WKSEnvelope CarryBox(const WKSEnvelope& box, int32_t from, int32_t to) {
    return BoundsOf(Projected(MakeEnvelope(box, MakeSpatialReference(from)), MakeSpatialReference(to)));
}

ComPtr<IGeometry> DegreeRectangle(const WKSEnvelope& box) {
    return MakeRectangle(box, MakeSpatialReference(kWgs84));
}

TEST(Projection, PointsAgreeWithProj) {
    const struct {
        int32_t from, to;
        WKSPoint given, expected;
    } cases[] = {
        {kWgs84, kWebMercator, {13.4, 52.5}, {1491681.17663, 6891041.72389}},
        {kWgs84, 32633, {13.4, 52.5}, {391390.73134, 5817855.24082}},
        {kWgs84, 3035, {13.4, 52.5}, {4551801.97329, 3271028.98316}},   // Northing first in the catalogue.
        {4269, 2263, {-74, 40.75}, {984250, 212521.88663}},             // Feet.
        {kWgs84, 27700, {-0.12, 51.5}, {530591.16640, 179571.06538}},   // Another datum.
        {kWgs84, 27572, {2.35, 48.85}, {600990.89242, 2427961.51174}},  // Grads from Paris.
        {kWgs84, kArctic, {-40, 72}, {171299.44096, -1957961.56965}},
        {kWgs84, 3832, {-157.8, 21.3}, {5810877.41941, 2412171.99223}},
    };
    for (const auto& test : cases) {
        SCOPED_TRACE(test.to);
        // A millimetre on the way there. On the way back the unit is the degree, and 1e-7 of it is
        // about a centimetre on the ground.
        ExpectNear(Carry(test.given, test.from, test.to), test.expected, 1e-3);
        ExpectNear(Carry(test.expected, test.to, test.from), test.given, 1e-7);
    }
    // A PROJ context must not be used by two threads at once, so a thread that projects for the
    // first time is tried too. It is joined at once because it refers to local variables.
    std::thread([&] { ExpectNear(Carry(cases[1].given, kWgs84, cases[1].to), cases[1].expected, 1e-3); }).join();
}

TEST(Projection, LeavesCoordinatesAloneWithoutTwoKnownSystems) {
    const auto mercator = MakeSpatialReference(kWebMercator);
    // A point without a system takes on the target and keeps its numbers, as there is nothing to
    // convert from.
    const auto point = Projected(MakePoint({1, 2}), mercator);
    Projected(point, nullptr);
    EXPECT_TRUE(SameObject(Get(point, &IPoint::GetSpatialReference), mercator));
    // The unknown system replaces Mercator, so the next step again has no known source. If
    // Mercator had stayed, (1, 2) metres would turn into roughly (0.000009, 0.000018) degrees.
    Projected(point, Create<ISpatialReference>(CLSID_UnknownSystem));
    EXPECT_EQ(CoordsOf(Projected(point, MakeSpatialReference(kWgs84))), (WKSPoint{1, 2}));
}

TEST(Projection, FailsWhereNoWayLeadsToTheTarget) {
    const std::pair<const WCHAR*, const char*> cases[] = {{u"+proj=eqc +R=3396190", "datum"},  // Mars.
                                                          {u"EPSG:2218", "not supported"}};
    for (const auto& [target, cause] : cases) {
        const auto point = MakePoint({-20, 70}, MakeSpatialReference(kWgs84));
        EXPECT_RESULT(E_FAIL, point->Project(FromText(target)));
        EXPECT_NE(ToUtf8(ErrorText()).find(cause), std::string::npos) << cause;
        // A failed projection empties the shape, so that old coordinates can't be taken for
        // projected ones.
        EXPECT_TRUE(IsEmptyGeometry(point));
    }
}

TEST(Projection, CutsShapesAtTheHorizon) {
    // The pole lies at infinity in Mercator, so the shape has to be cut at the edge of the map.
    // The eastern side reaches a hair over 180, which must not split off a second part.
    const auto antarctic =
        Projected(DegreeRectangle({-180, -90, 180.0000001, -70}), MakeSpatialReference(kWebMercator));
    EXPECT_EQ(PartCount(antarctic), 1);
    ExpectNear(BoundsOf(antarctic), {-kMercatorEdge, -kMercatorEdge, kMercatorEdge, -11068715.659}, 0.01);

    // The radius of the sphere is also the unit of length, so the visible half of the globe is a
    // disc of radius 1 and area pi.
    const auto globe = FromText(u"+proj=ortho +lat_0=40 +lon_0=170 +R=6400000 +to_meter=6400000");
    EXPECT_NEAR(Area(Projected(DegreeRectangle({-180, -90, 180, 90}), globe)), kPi, 0.005);
    // This rectangle surrounds (-10, -40), the point opposite the centre of the view, and so lies
    // wholly on the far side.
    EXPECT_TRUE(IsEmptyGeometry(Projected(DegreeRectangle({-20, -50, 0, -30}), globe)));
    // The formulas of this view would put both points at (0, 0), the first one seen through the
    // globe. Only the second may remain.
    const auto both_sides =
        MakeShape(CLSID_Multipoint, std::vector<WKSPoint>{{-10, -40}, {170, 40}}, MakeSpatialReference(kWgs84));
    ASSERT_EQ(VerticesOf(Projected(both_sides, globe)).size(), 1U);
    // Reads the variable itself, which the projection above has changed in place.
    ExpectNear(VerticesOf(both_sides)[0], {0, 0}, 1e-12);
}

TEST(Projection, SplitsShapesAtTheSeamAndKeepsTheirArea) {
    // The lune reaches 18 degrees to either side of the seam at 30 west. It spans 36 of 360
    // degrees from pole to pole, which is a tenth of the Earth's surface.
    const auto lune = Projected(DegreeRectangle({-48, -90, -12, 90}), MakeSpatialReference(kPacificEqualEarth));
    EXPECT_EQ(PartCount(lune), 2);
    EXPECT_NEAR(Area(lune) / kEarthArea, 0.1, 1e-4);

    // A square of 2000 km a side, 4e12 square metres, with the pole in its middle. In degrees its
    // outline runs through all longitudes without closing, so it has to be led up to latitude 90
    // and back along the seam, or the area around the pole would be lost.
    const auto around_pole = MakeRectangle({-1e6, -1e6, 1e6, 1e6}, MakeSpatialReference(6931));
    Projected(around_pole, MakeSpatialReference(kWgs84));
    EXPECT_EQ(BoundsOf(around_pole).YMax, 90);
    EXPECT_NEAR(Area(Projected(around_pole, MakeSpatialReference(kCylindricalEqualArea))) / 4e12, 1, 0.005);

    // A ring about the pole whose first vertex is passed over, nearer the pole, by the edge that leads back to it. Its
    // area in the polar equal-area plane is the shoelace sum. Turned so that the seam lies off that edge, the ring is
    // cut there into one polygon; turned so that the edge crosses the seam, the ring is cut elsewhere.
    constexpr std::array<std::pair<double, double>, 6> kLongitudesAndRadii{
        {{10, 3e6}, {60, 4e6}, {150, 4e6}, {240, 4e6}, {330, 4e6}, {20, 2e6}}};
    // Unturned, longitude 180 is crossed by the edge from 150 to 240. With 165 added, the last
    // edge, from 20 to 10, runs from 185 to 175 and crosses it.
    for (const double turn : {0, 165}) {
        std::vector<WKSPoint> ring;
        for (const auto& [longitude, radius] : kLongitudesAndRadii) {
            const double angle = (longitude + turn) * kPi / 180;
            // Longitude 0 points down the Y axis in this plane and longitude 90 along the X axis:
            // radius 3e6 at 90 degrees gives (3e6, 0).
            ring.push_back({radius * std::sin(angle), -radius * std::cos(angle)});
        }
        double planar_area = 0;
        for (size_t i = 0; i < ring.size(); ++i) {
            // The remainder joins the last vertex to the first. The sum carries the sign of the
            // ring's direction, hence the absolute value further down.
            const WKSPoint a = ring[i], b = ring[(i + 1) % ring.size()];
            planar_area += (a.X * b.Y - b.X * a.Y) / 2;
        }
        const auto polar =
            Projected(MakeShape(CLSID_Polygon, ring, MakeSpatialReference(6931)), MakeSpatialReference(kWgs84));
        if (turn == 0) {
            EXPECT_EQ(PartCount(polar), 1);
        }
        EXPECT_EQ(BoundsOf(polar).YMax, 90);
        EXPECT_NEAR(Area(Projected(polar, MakeSpatialReference(kCylindricalEqualArea))) / std::abs(planar_area), 1,
                    0.001);
    }
}

TEST(Projection, EnvelopesCoverAllThatTheyHold) {
    // The world grown by a tenth on every side, beyond any valid latitude. The parts that don't
    // exist have to be dropped without making the result fail or come out empty.
    const WKSEnvelope padded_world{-198, -99, 198, 99};
    ExpectNear(CarryBox(padded_world, kWgs84, kWebMercator),
               {-kMercatorEdge, -kMercatorEdge, kMercatorEdge, kMercatorEdge}, 0.01);
    ExpectNear(CarryBox(padded_world, kWgs84, kEqualEarth), {-17243959, -8392928, 17243959, 8392928}, 1);
    // The south pole lies at infinity in this projection, so the box can't hold the whole world
    // and ends at a finite distance around the north pole.
    ExpectNear(CarryBox(padded_world, kWgs84, kArctic), {-12223967, -12223967, 12223967, 12223967}, 2000);
    // A box much larger than the map covers points that belong to no place on Earth, and still has
    // to give the whole world.
    ExpectNear(CarryBox({-2e8, -1e8, 3e8, 1e8}, kEqualEarth, kWgs84), {-180, -90, 180, 90}, 1e-3);
    // A box without width or height is a single place and not an empty envelope.
    ExpectNear(CarryBox({13.4, 52.5, 13.4, 52.5}, kWgs84, 32633), {391390.731, 5817855.241, 391390.731, 5817855.241},
               0.01);

    // The pole is at the origin, inside the box. Projecting the corners alone would miss both
    // latitude 90 and the full circle of longitudes.
    const WKSEnvelope polar = CarryBox({-1e6, -2e6, 3e6, 1e6}, kArctic, kWgs84);
    EXPECT_EQ((std::array{polar.XMin, polar.XMax, polar.YMax}), (std::array{-180.0, 180.0, 90.0}));

    // Begins at 179 degrees and goes on past the edge of the map. The result has to end at 180 and
    // not wrap round to the west.
    const WKSEnvelope overhanging = CarryBox({kMercatorEdge * 179 / 180, 0, 3e7, 1000}, kWebMercator, kWgs84);
    EXPECT_NEAR(overhanging.XMin, 179, 1e-6);
    EXPECT_NEAR(overhanging.XMax, 180, 1e-6);
    EXPECT_TRUE(CarryBox({-60, -60, -50, -50}, kWgs84, kArctic).IsEmpty());
}

TEST(Projection, UsesTheChosenDatumTransformation) {
    const auto british = MakeSpatialReference(4277), wgs84 = MakeSpatialReference(kWgs84);
    const auto chosen = Get(Factory(), &ISpatialReferenceFactory::CreateGeographicTransformation, 1195);
    const WKSPoint given{-0.12, 51.5}, expected{-0.12158718, 51.50045744};
    ExpectBehavesAsValue(chosen);

    const auto point = MakePoint(given, british);
    EXPECT_OK(point.As<IDatumProjection>()->ProjectWithTransformation(wgs84, TransformDirection::Forward, chosen,
                                                                      VARIANT_FALSE, nullptr, nullptr));
    ExpectNear(CoordsOf(point), expected, 1e-8);
    // Without a chosen transformation the latitude comes out more than 1e-5 degrees, about a
    // metre, away. This shows that the call above did use the given one.
    EXPECT_GT(std::abs(Carry(given, 4277, kWgs84).Y - expected.Y), 1e-5);

    const auto shared = Get(Factory(), &ISpatialReferenceFactory::GetSharedTransformations);
    EXPECT_OK(shared->Add(TransformDirection::Forward, chosen));
    // Takes the place of the entry before it, as the same transformation is listed once: Next
    // gives Reverse below and then nothing more. The entry serves projections in both directions
    // all the same.
    EXPECT_OK(shared->Add(TransformDirection::Reverse, chosen));
    ExpectNear(Carry(given, 4277, kWgs84), expected, 1e-8);
    ExpectNear(Carry(expected, kWgs84, 4277), given, 1e-7);

    TransformDirection direction{};
    ComPtr<IGeographicTransformation> found;
    EXPECT_OK(shared->Next(&direction, found.Put()));
    EXPECT_EQ(direction, TransformDirection::Reverse);
    EXPECT_TRUE(EqualObjects(found, chosen));
    EXPECT_RESULT(S_FALSE, shared->Next(&direction, found.Put()));
    // The list acts on plain Project calls that know nothing of it, so entries left here would
    // change the results of later tests.
    EXPECT_OK(shared->RemoveAll());

    const auto finder = Factory().As<IDefaultTransformationFinder>();
    // Both systems rest on the same datum, so there is nothing to transform.
    EXPECT_RESULT(S_FALSE, finder->FindTransformation(wgs84, MakeSpatialReference(kWebMercator), found.Put()));
    ASSERT_OK(finder->FindTransformation(MakeSpatialReference(27700), wgs84, found.Put()));
    EXPECT_OK(found.As<ILoadedTransformation>()->Prepare());
}

/// The true area of a buffer of 50 km that is made in `fitted`.
void ExpectTrueBuffer(WKSPoint place, ISpatialReference* fitted) {
    const auto point = Projected(MakePoint(place, MakeSpatialReference(kWgs84)), fitted);
    const auto buffer = Get(point.As<ITopologicalOperator>(), &ITopologicalOperator::Buffer, 50e3);
    // The circle should cover pi * 50000 * 50000 square metres on the ground. It does so only if
    // the fitted plane keeps distances there: in Web Mercator at latitude 60, where lengths are
    // doubled, the same buffer would cover about a quarter of it.
    EXPECT_NEAR(Area(Projected(buffer, MakeSpatialReference(kCylindricalEqualArea))) / (kPi * 50e3 * 50e3), 1, 0.002);
    EXPECT_TRUE(EqualObjects(ObjectFromBytes(BytesOfObject(fitted)), fitted));
    EXPECT_TRUE(Supports<IProjectedSystem>(FromText(Get(fitted, &ISpatialReference::GetWellKnownText))));
}

TEST(FittedProjections, KeepDistancesAroundTheirCentre) {
    // The last place is about 8 km from longitude 180, so its buffer crosses the seam.
    for (const WKSPoint place : {WKSPoint{0, 0}, {25, 60}, {179.9, -45}}) {
        SCOPED_TRACE(place.Y);
        const auto azimuthal =
            Get(Factory(), &ISpatialReferenceFactory::CreateProjectedSystem, kAzimuthalEquidistantCode);
        EXPECT_OK(azimuthal.As<IProjectionParameters>()->SetCentralMeridian(VARIANT_TRUE, place.X));
        EXPECT_OK(azimuthal.As<IProjectionParameters>()->SetLatitudeOfOrigin(place.Y));
        ExpectTrueBuffer(place, azimuthal);

        // Two points that are too close together for PROJ's two-point form.
        const auto oblique =
            Get(Factory(), &ISpatialReferenceFactory::CreateProjectedSystem, kTwoPointObliqueMercatorCode);
        EXPECT_OK(oblique.As<IProjectedSystemDefinition>()->Define(BString(u"Fitted"),
                                                                   MakeSpatialReference(4269).As<IGeographicSystem>()));
        const auto parameters = oblique.As<IProjectionParameters>();
        // The points lie 0.0006 degrees apart, about 67 metres on the equator, on a line that runs
        // almost due east.
        parameters->SetLongitudeOfFirstPoint(place.X - 3e-4);
        parameters->SetLatitudeOfFirstPoint(place.Y - 2e-6);
        parameters->SetLongitudeOfSecondPoint(place.X + 3e-4);
        parameters->SetLatitudeOfSecondPoint(place.Y + 2e-6);
        parameters->SetLatitudeOfCenter(place.Y);
        ExpectTrueBuffer(place, oblique);
        EXPECT_EQ(Get(oblique, &IProjectedSystem::GetName), u"Fitted");
    }
}

TEST(SpatialReference, DescribesItsSystem) {
    const auto feet = MakeSpatialReference(2263).As<IProjectedSystem>();
    // The US survey foot, which is 1200/3937 metres and not 0.3048.
    EXPECT_NEAR(Get(Get(feet, &IProjectedSystem::GetLinearUnit), &ILinearUnit::GetMetersPerUnit), 1200.0 / 3937, 1e-12);
    const auto geographic = Get(feet, &IProjectedSystem::GetGeographicSystem);
    EXPECT_EQ(Get(geographic, &IGeographicSystem::GetFactoryCode), 4269);
    const auto spheroid = Get(Get(geographic, &IGeographicSystem::GetDatum), &IDatum::GetSpheroid);
    EXPECT_EQ(Get(spheroid, &ISpheroid::GetSemiMajorAxis), 6378137);
    EXPECT_NEAR(1 / Get(spheroid, &ISpheroid::GetFlattening), 298.257222101, 1e-9);

    const auto utm = MakeSpatialReference(32633);
    WKSPoint berlin{391390.73134, 5817855.24082};
    // Close to the difference from the central meridian times the sine of the latitude: (13.4 -
    // 15) * sin(52.5) is about -1.269 degrees.
    EXPECT_NEAR(Get(utm.As<INorthAngle>(), &INorthAngle::GetNorthAngle, &berlin, -1), -1.26948854, 1e-6);
    // Converts the point in place, so from here on it holds degrees.
    EXPECT_OK(utm.As<IProjectedSystem>()->ConvertToGeographic(1, &berlin));
    ExpectNear(berlin, {13.4, 52.5}, 1e-9);

    ComPtr<ISpatialReference> missing;
    EXPECT_RESULT(E_INVALIDARG, Factory()->CreateSpatialReference(7, missing.Put()));
    EXPECT_EQ(ErrorText(), u"There is no coordinate system 7");
}

TEST(SpatialReference, ComparesSystemsByMeaningAndPrecisionOnRequest) {
    const auto wgs84 = MakeSpatialReference(kWgs84);
    // Carries other names and no code, but the same ellipsoid, prime meridian and unit as the
    // system that it has to equal.
    const auto from_text = FromText(
        uR"(GEOGCS["Mine",DATUM["WGS_1984",SPHEROID["WGS 84",6378137,298.257223563]],PRIMEM["Greenwich",0],UNIT["Degree",0.0174532925199433]])");
    EXPECT_TRUE(EqualObjects(wgs84, from_text));
    EXPECT_FALSE(EqualObjects(wgs84, MakeSpatialReference(4269)));
    const auto utm = MakeSpatialReference(32633);
    EXPECT_TRUE(EqualObjects(utm, FromText(Get(utm, &ISpatialReference::GetWellKnownText))));
    EXPECT_FALSE(EqualObjects(utm, MakeSpatialReference(32634)));

    const auto strict = wgs84.As<ISpatialReferenceComparison>();
    // Resolution and tolerance count in the strict comparison, so they are set to the defaults
    // first. The domain set further down then breaks that equality, while EqualObjects goes on
    // ignoring it.
    EXPECT_OK(wgs84.As<IReferenceResolution>()->SetDefaultXYPrecision());
    EXPECT_OK(wgs84.As<IReferenceTolerance>()->SetDefaultXYTolerance());
    EXPECT_TRUE(Get(strict, &ISpatialReferenceComparison::IsSameReference, from_text));
    EXPECT_OK(wgs84->SetDomain(0, 1, 2, 3));
    EXPECT_FALSE(Get(strict, &ISpatialReferenceComparison::IsSameReference, from_text));
    EXPECT_TRUE(EqualObjects(wgs84, from_text));

    ExpectBehavesAsValue(wgs84);
    // Being shared belongs to the one object and does not pass to its clone.
    EXPECT_OK(wgs84.As<IShareableReference>()->SetShared(VARIANT_TRUE));
    EXPECT_FALSE(Get(CloneOf(wgs84).As<IShareableReference>(), &IShareableReference::GetShared));
}

/// Puts PROJ's database out of reach of the contexts that are made from now on, which copy the default one, as on a
/// machine without it.
class HiddenProjDatabase {
public:
    HiddenProjDatabase() {
        const char* const nowhere[] = {"/nonexistent"};
        proj_context_set_search_paths(nullptr, 1, nowhere);
    }
    // An empty list brings back PROJ's own search. Without this, tests that run later would not
    // find the database either.
    ~HiddenProjDatabase() { proj_context_set_search_paths(nullptr, 0, nullptr); }
    // A copy would restore the search paths when it is destroyed, while the original still counts
    // on their being hidden.
    HiddenProjDatabase(const HiddenProjDatabase&) = delete;
    HiddenProjDatabase& operator=(const HiddenProjDatabase&) = delete;
};

struct MadeInThread {
    int32_t code = 0;
    std::u16string text;
};

/// Each thread makes the system at the same time as the others.
std::vector<MadeInThread> MakeInThreads(int32_t code) {
    constexpr size_t kThreads = 8;
    // Has its full size from the start, so the references that the threads hold stay valid, and
    // each thread writes to an element of its own.
    std::vector<MadeInThread> made(kThreads);
    std::vector<std::jthread> threads;
    for (MadeInThread& one : made) {
        threads.emplace_back([code, &one] {
            const auto reference = MakeSpatialReference(code);
            one.code = Get(reference, &ISpatialReference::GetFactoryCode);
            one.text = Get(reference, &ISpatialReference::GetWellKnownText).Text();
        });
    }
    // Destroying a jthread joins it, so all the elements are filled before they are returned.
    threads.clear();
    return made;
}

TEST(SpatialReference, OnceMadeServesEveryThreadWithoutTheDatabase) {
    const auto made = MakeInThreads(32633);
    const std::u16string text = made.front().text;
    // As projinfo -o WKT2_2019 --single-line EPSG:32633 writes it.
    EXPECT_TRUE(text.starts_with(uR"(PROJCRS["WGS 84 / UTM zone 33N",BASEGEOGCRS["WGS 84",)")) << ToUtf8(text);
    EXPECT_TRUE(text.ends_with(uR"(ID["EPSG",32633]])")) << ToUtf8(text);
    for (const MadeInThread& one : made) {
        EXPECT_EQ(one.code, 32633);
        EXPECT_EQ(one.text, text);
    }

    // Threads, since a context that once missed the database may keep missing it.
    const HiddenProjDatabase hidden;
    // These threads come with contexts that can't reach the database, so the system has to come
    // from what was kept when it was first made.
    for (const MadeInThread& one : MakeInThreads(32633)) {
        EXPECT_EQ(one.code, 32633);
        EXPECT_EQ(one.text, text);
    }
    // The temporary jthread is joined at the end of this statement, while the database is still
    // hidden. The code must be one that no other test makes: 32634, used further up, might already
    // be kept.
    std::jthread([] {
        // One that was never made needs the database.
        ComPtr<ISpatialReference> unseen;
        EXPECT_FALSE(SUCCEEDED(Factory()->CreateSpatialReference(32635, unseen.Put())));
    });
}

}  // namespace
}  // namespace oxar::test

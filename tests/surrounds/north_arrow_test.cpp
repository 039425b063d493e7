/*
 * Checks where a marker north arrow takes its angle, size and colour from, and how it reads older
 * streams. The fixture adds one arrow to the map; the tests then rotate the screen display, move
 * the view or reproject the map, and read back the angle that the arrow worked out in response.
 * Other tests change the marker symbol, which the arrow's size and colour follow. Fitting the
 * arrow to a box leaves a request behind, so several tests fit it first to see whether a later
 * change drops that request.
 */
#include "oxar/carto/north_arrow.h"

#include "oxar/suite/elements.h"
#include "oxar/suite/property_support.h"
#include "support/page_fixture.h"

namespace oxar::test {
namespace {

class NorthArrowTest : public PageTest {
protected:
    double Angle() const { return Get(arrow_, &INorthArrow::GetAngle); }
    double Size() const { return Get(arrow_, &INorthArrow::GetSize); }

    ComPtr<INorthArrow2> arrow_ = Add<INorthArrow2>(CLSID_MarkerNorthArrow);
};

TEST_F(NorthArrowTest, FollowsTheRotationLessTheCalibration) {
    // The angle is the rotation less the calibration, and a negative result gets 360 added just
    // once. So 30 - 45 = -15 becomes 345, and 0 - 400 = -400 becomes -40, while 30 + 340 = 370 is
    // left above the full circle.
    const struct {
        double rotation, calibration, angle;
    } cases[] = {{30, 0, 30}, {30, 45, 345}, {30, -340, 370}, {0, 400, -40}};
    for (const auto& each : cases) {
        arrow_->SetCalibrationAngle(each.calibration);
        Screen()->SetRotation(each.rotation);
        EXPECT_NEAR(Angle(), each.angle, 1e-6);
    }

    // The last case left the rotation at 0. An arrow that has been removed from the map no longer
    // hears of the new rotation, so the angle is 0 - 10 + 360 = 350; with the rotation of 30 it
    // would be 20.
    map_->ClearMapSurrounds();
    Screen()->SetRotation(30);
    arrow_->SetCalibrationAngle(10);
    EXPECT_EQ(Angle(), 350);
}

TEST_F(NorthArrowTest, IsDrawnTurnedWithTheMap) {
    arrow_->SetColor(MakeColor(MakeRgb(200, 0, 0)));
    Screen()->SetRotation(90);
    EXPECT_OK(arrow_->Draw(page_, nullptr, MakeEnvelope({100, 100, 200, 200})));
    KeepPicture(page_, "north_arrow");
    const WKSEnvelope ink = page_.Ink();
    // After a quarter turn, the arrow's 72 points of height run across the page.
    EXPECT_NEAR(ink.Width(), 72, 1.5);
    // North is to the left: the wide end of the arrow is on the right, its solid half on top.
    EXPECT_EQ(page_.ColorAt(ink.XMax - 15, ink.Center().Y + 6), MakeRgb(200, 0, 0));
    EXPECT_EQ(page_.ColorAt(ink.XMin + 15, ink.Center().Y + 9), kWhite);
}

TEST_F(NorthArrowTest, FollowsTheMeridiansOfAProjection) {
    // On this polar map, longitude 90 east runs to the right of the pole and longitude 180 upwards.
    constexpr int32_t kNorthPolar = 3995;
    ASSERT_OK(map_->SetSpatialReference(MakeSpatialReference(kNorthPolar)));
    // The view is centred a million metres to the right of the pole, which puts it on longitude 90
    // east.
    view_->SetExtent(MakeEnvelope({900'000, -50'000, 1'100'000, 50'000}));
    EXPECT_NEAR(Angle(), 90, 0.01);

    // Setting the reference point does not turn the arrow by itself, so the angle still reads 90.
    // The next rotation makes it look again: the point to the left of the pole gives 270, and the
    // rotation adds 10.
    arrow_->SetReferencePoint(MakePoint({-1'000'000, 0}));
    EXPECT_NEAR(Angle(), 90, 0.01);
    Screen()->SetRotation(10);
    EXPECT_NEAR(Angle(), 280, 0.01);

    EXPECT_RESULT(E_INVALIDARG, arrow_->SetAngleMode(NorthAngleMode{2}));
    // Grid north disregards the meridians, which leaves the bare rotation of 10. The new mode
    // takes effect at once, without an event from the display.
    EXPECT_OK(arrow_->SetAngleMode(NorthAngleMode::GridNorth));
    EXPECT_EQ(Angle(), 10);
}

TEST_F(NorthArrowTest, TurnsWhenTheMapIsReprojected) {
    AddBox("east", {89, 79, 91, 81}, kLongitudeLatitude);
    map_->SetSpatialReference(MakeSpatialReference(kLongitudeLatitude));
    view_->SetExtent(MakeEnvelope({89, 79.5, 91, 80.5}));
    // Nothing moves the view or rotates the display after this, so the change of projection alone
    // has to turn the arrow.
    map_->SetSpatialReference(MakeSpatialReference(3995));
    EXPECT_NEAR(Angle(), 90, 0.1);
}

// Loading has to connect the arrow to the new map's display. The rotation is therefore set on the
// loaded map's own screen and not on the fixture's.
TEST_F(NorthArrowTest, FollowsAMapThatItWasLoadedWith) {
    const auto map = Create<IMap>(CLSID_Map);
    ASSERT_OK(LoadBytes(map, SaveBytes(map_)));
    Get(Get(map.As<IActiveView>(), &IActiveView::GetScreenDisplay), &IDisplay::GetTransformation)->SetRotation(25);
    EXPECT_NEAR(Get(Get(map, &IMap::GetMapSurround, 0).As<INorthArrow>(), &INorthArrow::GetAngle), 25, 1e-6);
}

TEST_F(NorthArrowTest, TheSymbolDecidesTheSize) {
    SurroundRecorder events(arrow_);
    // The arrow is 72 points high already and belongs to this map, so neither call changes
    // anything and no event is due.
    arrow_->SetSize(72);
    arrow_->SetMap(map_);
    EXPECT_EQ(events.Take(), Texts{});

    arrow_.As<IMarkerNorthArrow>()->SetMarkerSymbol(MakeMarkerSymbol(kBlack, 20));
    arrow_->SetSize(72);
    EXPECT_EQ(Size(), 72);

    // The request for 200 by 200 would enlarge the arrow. Applying a symbol drops it, so the
    // natural height is the symbol's 15.
    arrow_->FitToBounds(page_, MakeEnvelope({0, 0, 200, 200}), nullptr);
    EXPECT_OK(arrow_.As<IPropertySupport>()->Apply(MakeMarkerSymbol(kBlack, 15), nullptr));
    EXPECT_NEAR(NaturalBounds(arrow_, page_).Height(), 15, 1e-6);

    // A box without height would scale the arrow to nothing; the size stays at 15 instead.
    PlaceSurround(arrow_, page_, {0, 0, 100, 0});
    EXPECT_EQ(Size(), 15);
}

TEST_F(NorthArrowTest, TakesADroppedColourAndIgnoresEventsThatDoNotTurnIt) {
    const auto support = arrow_.As<IPropertySupport>();
    const auto red = Create<IColorProperty>(CLSID_ColorProperty);
    red->SetValue(MakeColor(MakeRgb(200, 0, 0)));
    EXPECT_TRUE(Get(support, &IPropertySupport::Applies, red));
    EXPECT_TRUE(Get(support, &IPropertySupport::CanApply, red));
    // Leaves a request behind that would make the arrow 300 points high, so that its loss can be
    // seen after the colour is applied.
    arrow_->FitToBounds(page_, MakeEnvelope({0, 0, 300, 300}), nullptr);

    SurroundRecorder events(arrow_);
    ASSERT_OK(support->Apply(red, nullptr));
    EXPECT_EQ(events.Take(), Texts{"changed 0"});
    EXPECT_EQ(RgbOf(Get(arrow_, &INorthArrow::GetColor)), MakeRgb(200, 0, 0));
    const auto symbol = Get(arrow_.As<IMarkerNorthArrow>(), &IMarkerNorthArrow::GetMarkerSymbol);
    EXPECT_EQ(RgbOf(Get(symbol, &IMarkerSymbol::GetColor)), MakeRgb(200, 0, 0));
    const auto current = Get(support, &IPropertySupport::GetCurrent, red).As<IColorProperty>();
    EXPECT_EQ(RgbOf(Get(current, &IColorProperty::GetValue)), MakeRgb(200, 0, 0));
    EXPECT_NEAR(NaturalBounds(arrow_, page_).Height(), 72, 1e-6) << "the request was dropped";

    const auto point = MakePoint({1, 2});
    arrow_->SetReferencePoint(point);
    EXPECT_TRUE(SameObject(Get(arrow_, &INorthArrow::GetReferencePoint), point));
    // Discards whatever setting the reference point raised, so that the next check covers the
    // calls on the sink alone.
    events.Take();
    const auto sink = arrow_.As<ITransformEvents>();
    EXPECT_OK(sink->DeviceFrameChanged(Screen(), VARIANT_TRUE));
    EXPECT_OK(sink->ResolutionChanged(Screen()));
    EXPECT_OK(sink->UnitsChanged(Screen()));
    EXPECT_EQ(events.Take(), Texts{}) << "only bounds and rotation turn it";
    EXPECT_OK(sink->BoundsChanged(Screen()));
    EXPECT_EQ(events.Take(), Texts{"changed 0"});

    const auto graphics =
        Get(arrow_.As<IGraphicsComposite>(), &IGraphicsComposite::GetGraphics, page_, MakeEnvelope({0, 0, 100, 100}));
    const auto marker = NextItem(graphics);
    EXPECT_FALSE(NextItem(graphics));
    // The largest stream size is that of the one graphic in the composite plus a fixed 283 bytes
    // for the rest.
    EXPECT_EQ(Get(arrow_.As<IPersistStream>(), &IPersistStream::GetSizeMax),
              283 + Get(marker.As<IPersistStream>(), &IPersistStream::GetSizeMax));
}

TEST_F(NorthArrowTest, ReadsOldStreams) {
    // Both stream versions below contain this part, which begins with a version number of its own
    // and ends with two doubles.
    const auto arrow_part = [](StreamWriter& out) {
        out.Write(int16_t{1});
        WriteOldSurroundPart(out);
        out.Write(50.0, 33.0);
    };
    arrow_->SetCalibrationAngle(5);
    // In a version 1 stream the symbol follows directly. Its 18 points win over the 50 written
    // before it, the angle of 33 is taken as it stands, and the calibration of 5 set above goes
    // back to 0.
    ASSERT_OK(LoadBytes(arrow_, WrittenBytes([&](StreamWriter& out) {
                            arrow_part(out.Write(int16_t{1}));
                            out.Write(int32_t{7}, MakeMarkerSymbol(kBlack, 18));
                        })));
    EXPECT_EQ(Size(), 18);
    EXPECT_EQ(Angle(), 33);
    EXPECT_EQ(Get(arrow_, &INorthArrow::GetCalibrationAngle), 0);
    EXPECT_EQ(Get(arrow_, &INorthArrow2::GetAngleMode), NorthAngleMode::GridNorth);

    // This step relies on the previous load, which left a marker of 18 points in the arrow.
    ASSERT_OK(LoadBytes(arrow_, WrittenBytes([&](StreamWriter& out) {
                            arrow_part(out.Write(int16_t{2}));
                            out.Write(ComPtr<IMarkerElement>());
                        })));
    EXPECT_NEAR(NaturalBounds(arrow_, page_).Height(), 18, 1e-6) << "a stream without a marker leaves the one there is";
}

}  // namespace
}  // namespace oxar::test

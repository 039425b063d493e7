#include <limits>

#include "fixture.h"
#include "oxar/com/connection_points.h"

namespace oxar::test {
namespace {

class TransformationTest : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_OK(Create(CLSID_DisplayTransformation, view_));
        ASSERT_OK(view_->SetVisibleBounds(MakeEnvelope({1000, 2000, 1400, 2400})));
        ASSERT_OK(view_->SetDeviceFrame(&kFrame));
    }

    POINT ToDevice(WKSPoint map) {
        POINT device{};
        EXPECT_OK(view_->TransformPoints(&map, &device, 1, TransformOption::MapToDevice));
        return device;
    }
    WKSEnvelope Fitted() { return BoundsOf(Get(view_, &IDisplayTransformation::GetFittedBounds)); }
    double Scale() { return Get(view_, &IDisplayTransformation::GetScale); }
    double FromPoints(double points) { return Get(view_, &IDisplayTransformation::FromPoints, points); }

    static constexpr RECT kFrame{10, 20, 210, 120};  // Four map units to the pixel.
    ComPtr<IDisplayTransformation> view_;
};

TEST_F(TransformationTest, FitsTheBoundsWithoutDistortion) {
    EXPECT_EQ(BoundsOf(Get(view_, &IDisplayTransformation::GetVisibleBounds)), (WKSEnvelope{1000, 2000, 1400, 2400}));
    EXPECT_EQ(Fitted(), (WKSEnvelope{800, 2000, 1600, 2400}));
    EXPECT_EQ(ToDevice({800, 2400}), (POINT{10, 20}));
    EXPECT_EQ(ToDevice({1400, 2000}), (POINT{160, 120}));

    RECT rect{60, 45, 110, 70};
    const auto box = MakeEnvelope();
    ASSERT_OK(view_->TransformRect(box, &rect, TransformOption::DeviceToMap));
    EXPECT_EQ(BoundsOf(box), (WKSEnvelope{1000, 2200, 1200, 2300}));

    WKSPoint size;
    POINT pixels{10, 5};
    ASSERT_OK(view_->TransformPoints(&size, &pixels, 1, TransformOption::DeviceSizeToMap));
    EXPECT_EQ(size, (WKSPoint{40, 20}));
    EXPECT_GT(ToDevice({1e300, 2200}).x, kFrame.right) << "a far point must not wrap around";
}

TEST_F(TransformationTest, TurnsAnticlockwiseAboutTheCentre) {
    ASSERT_OK(view_->SetRotation(90));
    EXPECT_EQ(ToDevice({1300, 2200}), (POINT{110, 45})) << "east is up";

    WKSPoint map;
    POINT device{135, 70};
    ASSERT_OK(view_->TransformPoints(&map, &device, 1, TransformOption::DeviceToMap));
    EXPECT_NEAR(map.X, 1200, 1e-9);
    EXPECT_NEAR(map.Y, 2100, 1e-9);

    const WKSEnvelope shown = BoundsOf(Get(view_.As<ITransformationFrame>(), &ITransformationFrame::GetFrameShape));
    EXPECT_NEAR(shown.Width(), 400, 1e-9);
    EXPECT_NEAR(shown.Height(), 800, 1e-9);

    RECT rect{};
    ASSERT_OK(view_->TransformRect(Get(view_, &IDisplayTransformation::GetOutputBounds), &rect,
                                   TransformOption::MapToDevice));
    EXPECT_EQ(rect, kFrame);
}

TEST_F(TransformationTest, ScaleFollowsUnitsResolutionAndPage) {
    EXPECT_EQ(Scale(), 0);
    ASSERT_OK(view_->SetUnits(oxarMeters));
    EXPECT_NEAR(Scale(), 4 * 96 / 0.0254, 0.1);
    ASSERT_OK(view_->SetUnits(oxarInches));
    ASSERT_OK(view_->SetResolution(144));
    EXPECT_DOUBLE_EQ(Scale(), 576);
    EXPECT_DOUBLE_EQ(FromPoints(1), 8);

    ASSERT_OK(view_->SetScale(288));
    EXPECT_EQ(Fitted(), (WKSEnvelope{1000, 2100, 1400, 2300}));
    ASSERT_OK(view_->SetScale(0));
    EXPECT_DOUBLE_EQ(Scale(), 288);
    EXPECT_DOUBLE_EQ(FromPoints(1), 4);

    ASSERT_OK(view_->SetReferenceScale(576));
    EXPECT_DOUBLE_EQ(FromPoints(1), 8) << "symbols keep their size on the ground";
    EXPECT_DOUBLE_EQ(Get(view_, &IDisplayTransformation::ToPoints, 16.0), 2);

    ASSERT_OK(view_.As<ITransformationFrame>()->SetFrameInches(MakeEnvelope({0, 0, 8, 4})));
    EXPECT_DOUBLE_EQ(Scale(), 50);

    ASSERT_OK(view_.As<ITransformationFrame>()->SetFrameInches(nullptr));
    EXPECT_DOUBLE_EQ(Scale(), 288) << "off the page again";
}

TEST_F(TransformationTest, AScaleWaitsForItsFrameAndTheFullBoundsShowUntilOthersAreSet) {
    ASSERT_OK(Create(CLSID_DisplayTransformation, view_));
    ASSERT_OK(view_->SetUnits(oxarInches));
    ASSERT_OK(view_->SetBounds(MakeEnvelope({0, 0, 10, 10})));
    ASSERT_OK(view_->SetScale(96));
    EXPECT_EQ(Scale(), 96);
    ASSERT_OK(view_->SetDeviceFrame(&kFrame));
    EXPECT_NEAR(Fitted().XMin, -95, 1e-9);

    ASSERT_OK(view_->SetBounds(MakeEnvelope({0, 0, 5000, 5000})));
    EXPECT_NEAR(Scale(), 96, 1e-9);
}

TEST_F(TransformationTest, RefusesValuesThatWouldSpoilIt) {
    constexpr double kInfinity = std::numeric_limits<double>::infinity();
    EXPECT_RESULT(E_INVALIDARG, view_->SetVisibleBounds(nullptr));
    EXPECT_RESULT(E_INVALIDARG, view_->SetVisibleBounds(MakeEnvelope({-1e308, 0, 1e308, 1})));
    EXPECT_RESULT(E_INVALIDARG, view_->SetResolution(0));
    EXPECT_RESULT(E_INVALIDARG, view_->SetRotation(kInfinity));
    EXPECT_RESULT(E_INVALIDARG, view_->SetScale(-1));
    EXPECT_EQ(ToDevice({800, 2400}), (POINT{10, 20}));
}

TEST_F(TransformationTest, ADisplayCopiesItWhole) {
    ASSERT_OK(view_.As<IBandReduction>()->SetBandReduction(3));
    const auto display = Create<IDisplay>(CLSID_PlainDisplay);
    ASSERT_OK(display->SetTransformation(view_));
    const auto copy = Get(display, &IDisplay::GetTransformation);
    EXPECT_EQ(Get(copy.As<IBandReduction>(), &IBandReduction::GetBandReduction), 3);
    EXPECT_EQ(BoundsOf(Get(copy, &IDisplayTransformation::GetFittedBounds)), Fitted());

    ASSERT_OK(copy->SetRotation(45));
    EXPECT_EQ(Get(view_, &IDisplayTransformation::GetRotation), 0);
}

struct TransformSink : CountedObject<ITransformEvents> {
    HRESULT BoundsChanged(IDisplayTransformation*) override { return Hear("bounds"); }
    HRESULT VisibleBoundsChanged(IDisplayTransformation*, VARIANT_BOOL size) override {
        return Hear(size ? "zoom" : "pan");
    }
    HRESULT DeviceFrameChanged(IDisplayTransformation*, VARIANT_BOOL size) override {
        return Hear(size ? "resize" : "move");
    }
    HRESULT ResolutionChanged(IDisplayTransformation*) override { return Hear("resolution"); }
    HRESULT RotationChanged(IDisplayTransformation*) override { return Hear("rotation"); }
    HRESULT UnitsChanged(IDisplayTransformation*) override { return Hear("units"); }

    HRESULT Hear(const std::string& event) { return Store(heard, heard + event + ' '); }
    std::string heard;
};

TEST_F(TransformationTest, AnnouncesChangesThroughTheConnector) {
    const auto sink = Make<TransformSink>();
    const auto connector = Create<IConnectionHelper>(CLSID_TransformEventsHelper);
    ASSERT_OK(connector->AdviseSource(sink, ITransformEvents::kIid, view_));

    constexpr RECT kMoved{0, 0, 200, 100};
    view_->SetBounds(MakeEnvelope({0, 0, 9, 9}));
    view_->SetVisibleBounds(MakeEnvelope({0, 0, 400, 400}));
    view_->SetDeviceFrame(&kFrame);
    view_->SetDeviceFrame(&kMoved);
    view_->SetResolution(300);
    view_->SetRotation(0);
    view_->SetRotation(10);
    view_->SetUnits(oxarFeet);
    view_->SetScale(1000);
    ASSERT_OK(connector->UnadviseSource(view_));
    view_->SetRotation(20);
    EXPECT_EQ(sink->heard, "bounds pan move resolution rotation units zoom ");
}

}  // namespace
}  // namespace oxar::test

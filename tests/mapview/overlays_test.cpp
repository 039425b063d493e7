#include "oxar/carto/overlays.h"
#include "mapview/overlay_layout.h"
#include "oxar/carto/dynamic_map.h"
#include "oxar/carto/map_admin.h"
#include "oxar/carto/map_time.h"
#include "oxar/suite/dynamic_display.h"
#include "oxar/suite/layer_options.h"
#include "platform/os/gdi.h"
#include "platform/os/windows.h"
#include "support/map_fixture.h"
#include "support/sheet.h"

namespace oxar::carto {
namespace {

TEST(OverlayLayout, PlacesAtEachAnchorWithAMarginOfThreePoints) {
    const RECT frame{0, 0, 800, 600};
    const SIZE logo{40, 20};
    const struct {
        int anchor;
        double dpi;
        OverlayFrameOffsets offsets;
        POINT corner;
    } cases[] = {
        {8, 96, {}, {756, 576}},        {0, 300, {}, {13, 13}},       {4, 96, {5, 5, 1}, {380, 290}},
        {0, 96, {5, 6, 0}, {4, 10}},    {0, 96, {5, 6, 2}, {-1, 10}}, {8, 96, {5, 6, 0}, {751, 576}},
        {8, 96, {5, 6, 1}, {756, 582}},
    };
    for (const auto& [anchor, dpi, offsets, corner] : cases) {
        EXPECT_EQ(PlaceOverlay(logo, static_cast<oxarAnchorPointEnum>(anchor), frame, dpi, offsets),
                  (RECT{corner.x, corner.y, corner.x + 40, corner.y + 20}));
    }
    EXPECT_EQ(PlaceOverlay(logo, static_cast<oxarAnchorPointEnum>(9), frame, 96), RECT{});

    EXPECT_EQ(IntoBand({10, 90, 50, 110}, {0, 100, 800, 200}), (RECT{10, -10, 50, 10}));
    EXPECT_EQ(IntoBand({10, 70, 50, 90}, {0, 100, 800, 200}), RECT{});
    for (const auto& [view, wrap] : {std::pair{100, 108}, {600, 297}, {5000, 864}}) {
        EXPECT_EQ(LimitTextSize({static_cast<double>(view), 400}).width, wrap);
    }
}

/// An empty group that also answers as a service with credits.
class ServiceLayer final : public CountedObject<IServiceLayer> {
public:
    ServiceLayer() { CoCreateInstance(CLSID_GroupLayer, AsUnknown(), CLSCTX_ALL, IUnknown::kIid, group_.PutVoid()); }

    HRESULT QueryInterface(REFIID iid, void** object) override {
        return CountedObject::QueryInterface(iid, object) == S_OK ? S_OK : group_->QueryInterface(iid, object);
    }
    HRESULT GetService(IUnknown** service) override { return CopyOut(nullptr, service); }
    HRESULT GetCredits(BSTR* credits) override { return CopyOut(u"Survey Office", credits); }

private:
    ComPtr<IUnknown> group_;
};

class Overlays : public test::MapTest {
protected:
    Overlays() {
        AddBox("land")->SetVisible(VARIANT_FALSE);
        view_->ActivateView(ToOleHandle(window_.get()));
    }
    ~Overlays() override { view_->DeactivateView(); }

    int32_t Count() const {
        return Get(Face<IScreenDisplayOverlaysCallback>(), &IScreenDisplayOverlaysCallback::GetOverlayCount);
    }
    bool Shows(int32_t index) const { return Get(overlays_, &IMapOverlay::GetOverlayVisible, index); }
    RECT RectOf(int32_t index) const {
        return Get(Face<IScreenDisplayOverlaysCallback>(), &IScreenDisplayOverlaysCallback::GetOverlayRect, index);
    }

    /// What an output of 400 x 300 points puts on paper.
    WKSEnvelope OutputInk() const {
        test::Sheet sheet(400, 300);
        const RECT frame{0, 0, 400, 300};
        EXPECT_OK(view_->Output(ToOleHandle(sheet.Bitmap().CreateDCW()), 72, &frame, nullptr, nullptr));
        return sheet.Ink();
    }

    UniqueWindow window_{
        CreateWindowExW(0, u"STATIC", u"", WS_POPUP, 0, 0, 800, 600, nullptr, nullptr, nullptr, nullptr)};
    ComPtr<IMapOverlay> overlays_ = Face<IMapOverlay>();
};

TEST_F(Overlays, TheListGrowsOnlyByPutting) {
    EXPECT_TRUE(OutputInk().IsEmpty());
    EXPECT_EQ(Count(), 0);
    EXPECT_RESULT(E_INVALIDARG, overlays_->SetOverlayVisible(0, VARIANT_TRUE));
    EXPECT_RESULT(E_INVALIDARG, overlays_->SetOverlay(-1, nullptr));

    const auto text = Create<ITextElement>(CLSID_ParagraphTextElement);
    text->SetText(BString(u"Draft"));
    text.As<IElementAnchor>()->SetAnchor(oxarAnchorTopLeft);
    ASSERT_OK(overlays_->SetOverlay(5, text.As<IElement>()));
    EXPECT_EQ(Count(), 6);
    EXPECT_TRUE(SameObject(Get(overlays_, &IMapOverlay::GetOverlay, 5), text));
    EXPECT_TRUE(OutputInk().IsEmpty());

    overlays_->SetOverlayVisible(5, VARIANT_TRUE);
    EXPECT_TRUE((WKSEnvelope{3, 275, 50, 297}).Contains(OutputInk()));
}

TEST_F(Overlays, CreditsAreALogoOnTheScreenAndAnUprightTextOnPaper) {
    map_->AddLayer(Make<ServiceLayer>().As<ILayer>());
    EXPECT_EQ(Get(Face<IServiceLayerCredits>(), &IServiceLayerCredits::GetServiceLayerCreditsText, BString(u"Data")),
              u"Data: Survey Office");
    ASSERT_TRUE(Shows(0));
    EXPECT_FALSE(Shows(1) || Shows(2));

    HDC screen = GetDC(window_.get());
    ASSERT_OK(view_->Draw(ToOleHandle(screen), nullptr));
    const RECT logo = RectOf(0);
    EXPECT_EQ((POINT{logo.right, logo.bottom}), (POINT{796, 596}));
    EXPECT_NE(GetPixel(screen, logo.left + 3, (logo.top + logo.bottom) / 2), GetPixel(screen, 400, 300));
    ReleaseDC(window_.get(), screen);
    EXPECT_TRUE(Get(overlays_, &IMapOverlay::HitTestOverlay, 0, 796, 596));
    EXPECT_FALSE(Get(overlays_, &IMapOverlay::HitTestOverlay, 0, 797, 596));

    const WKSEnvelope upright = OutputInk();
    EXPECT_TRUE((WKSEnvelope{320, 2, 398, 16}).Contains(upright));
    EXPECT_GT(upright.Width(), 30);
    Get(Get(view_, &IActiveView::GetScreenDisplay), &IDisplay::GetTransformation)->SetRotation(30);
    EXPECT_TRUE(test::IsBox(OutputInk(), upright, 1));

    Face<IMapPrivate>()->SetHideCredits(VARIANT_TRUE);
    EXPECT_TRUE(OutputInk().IsEmpty());
    EXPECT_EQ(RectOf(0), RECT{});
}

TEST_F(Overlays, TheTimeTextStaysAwayWithoutTimeData) {
    Face<IMapTimeDisplay2>()->SetShowTimeText(VARIANT_TRUE);
    EXPECT_EQ(Count(), 3);
    EXPECT_TRUE(Shows(1));
    EXPECT_TRUE(OutputInk().IsEmpty());
}

TEST_F(Overlays, DynamicModeShowsThemAndOnlyTrueSwitchesItOn) {
    const auto dynamic = Face<IDynamicMap>();
    EXPECT_OK(dynamic->SetDynamicMode(VARIANT_FALSE));
    EXPECT_FALSE(Get(Face<IDynamicMapAdmin>(), &IDynamicMapAdmin::GetDynamicDisplay));

    map_->AddLayer(Make<ServiceLayer>().As<ILayer>());
    ASSERT_OK(dynamic->SetDynamicMode(VARIANT_TRUE));
    EXPECT_TRUE(Get(dynamic, &IDynamicMap::GetDynamicMode));
    EXPECT_EQ(RectOf(0).right, 796);
    const auto navigator = Get(Face<IMapNavigatorAdmin>(), &IMapNavigatorAdmin::GetNavigator).As<INavigator>();
    EXPECT_EQ(Get(navigator, &INavigator::GetPlacement), 7);

    ASSERT_OK(dynamic->SetDynamicMode(VARIANT_TRUE));
    EXPECT_TRUE(SameObject(Get(Face<IMapNavigatorAdmin>(), &IMapNavigatorAdmin::GetNavigator), navigator));
    EXPECT_OK(dynamic->SetDynamicMode(1));
    EXPECT_FALSE(Get(dynamic, &IDynamicMap::GetDynamicMode));
}

TEST_F(Overlays, ADynamicDisplayThatCannotStartIsDropped) {
    const auto windowless = Create<IDynamicMap>(CLSID_Map);
    EXPECT_TRUE(FAILED(windowless->SetDynamicMode(VARIANT_TRUE)));
    EXPECT_FALSE(Get(windowless.As<IDynamicMapAdmin>(), &IDynamicMapAdmin::GetDynamicDisplay));
}

}  // namespace
}  // namespace oxar::carto

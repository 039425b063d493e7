/*
 * Exercises the map inset and the image inset, first as live magnifiers of a source extent and
 * then as viewers with an extent of their own. The fixture builds a map with one red square and a
 * view of known scale, so expected extents and ink can be worked out by hand. Drawing goes through
 * a shared Draw with fixed bounds, and several tests then check that the map's settings are back
 * as they were. The image tests reuse the fixture with another class id and a window measured in
 * metres. The zoom lives in the settings, so it outlasts an inset and has to be reset after each
 * test.
 */
#include "oxar/carto/insets.h"

#include <array>

#include "oxar/carto/map_admin.h"
#include "oxar/suite/data_helpers.h"
#include "oxar/suite/raster.h"
#include "oxar/suite/renderers.h"
#include "oxar/suite/time.h"
#include "platform/kernos/settings.h"
#include "support/extended_objects.h"
#include "support/files.h"
#include "support/page_fixture.h"

namespace oxar::test {
namespace {

constexpr OLE_COLOR kRed = MakeRgb(255, 0, 0);
constexpr OLE_COLOR kBlue = MakeRgb(0, 0, 255);
constexpr const WCHAR* kSettings = u"Software\\OXAR\\Pentar\\Settings";

/// The map shows a red square of 10 metres around (50, 40), in the middle of the source extent.
class InsetTest : public PageTest {
protected:
    // The class id lets the image tests run on the same map. The inset is added last, when the
    // view already has its extent.
    explicit InsetTest(REFCLSID id = CLSID_MapInset) {
        const auto renderer = Create<ISimpleRenderer>(CLSID_SimpleRenderer);
        renderer->SetSymbol(MakeFillSymbol(kRed).As<ISymbol>());
        AddBox("square", {45, 35, 55, 45}).As<ILabelledLayer>()->SetRenderer(renderer.As<IFeatureRenderer>());
        view_->SetExtent(MakeEnvelope({0, 0, 1016, 508}));
        inset_ = Add<IMapInset2>(id);
    }
    // PutZoomPercent on a map inset writes the zoom to the settings, and new insets start from it.
    // Without the reset a later test would not start from 400 percent.
    ~InsetTest() override { WriteRegInt(kSettings, u"MagnifierZoom", 400); }

    void PutSource() { EXPECT_OK(inset_->PutSourceExtent(MakeEnvelope({0, 0, 100, 80}))); }
    ComPtr<IEnvelope> Shown() const { return Get(inset_, &IMapInset2::GetInsetExtent); }
    HRESULT Draw(IDisplay* display) {
        // 250 by 200 units has the same shape as the 100 by 80 source, so the source fills the
        // bounds without a margin.
        return inset_.As<IMapSurround>()->Draw(display, nullptr, MakeEnvelope({100, 100, 350, 300}));
    }

    ComPtr<IMapInset2> inset_;
};

TEST_F(InsetTest, EnlargesByZoomOrByScale) {
    // The view is at 1:10,000, and a zoom of 400 percent divides that by four.
    EXPECT_NEAR(Get(inset_, &IMapInset2::GetInsetScale), 2500, 1e-6);
    PutSource();
    // A quarter of 100 by 80 is 25 by 20, laid around the source's centre (50, 40).
    EXPECT_TRUE(SameBounds(Shown(), {37.5, 30, 62.5, 50}));
    // A scale replaces the zoom: 10,000 / 5000 enlarges twice, which leaves 50 by 40 metres around
    // the same centre.
    inset_->PutInsetScale(5000);
    EXPECT_TRUE(Get(inset_, &IMapInset2::GetScaleMode));
    EXPECT_TRUE(SameBounds(Shown(), {25, 20, 75, 60}));
    // Setting a zoom takes over from the scale again, and zero shows the whole source instead of
    // dividing by it.
    inset_->PutZoomPercent(0);
    EXPECT_TRUE(SameBounds(Shown(), {0, 0, 100, 80}));
    // While the inset is live its extent follows from the source, so a direct extent is refused.
    // The viewer test below sets one after PutLive(VARIANT_FALSE).
    EXPECT_RESULT(E_FAIL, inset_->PutInsetExtent(MakeEnvelope({0, 0, 1, 1})));
}

TEST_F(InsetTest, OnlyTheMagnifiersZoomIsRemembered) {
    inset_->PutZoomPercent(-2.5);
    // Halves are rounded away from zero; rounding to even would store -2 here.
    EXPECT_EQ(GetRegInt(kSettings, u"MagnifierZoom", 0), -3);
    inset_->PutZoomPercent(437.5);
    // The image inset's 200 must not reach the settings: both new insets below still read 438, the
    // rounded 437.5.
    Create<IMapInset>(CLSID_ImageInset)->PutZoomPercent(200);
    for (const CLSID& id : {CLSID_MapInset, CLSID_ImageInset})
        EXPECT_EQ(Get(Create<IMapInset>(id), &IMapInset::GetZoomPercent), 438);
}

TEST_F(InsetTest, HandsOutCopiesOfItsSourceButItsOwnLimitAndKeepsThemThroughItsStream) {
    for (const CLSID& id : {CLSID_MapInset, CLSID_ImageInset}) {
        const auto inset = Create<IMapInset2>(id);
        EXPECT_EQ(Get(inset, &IMapInset2::GetLive), VARIANT_TRUE);
        // A new inset has an empty source but a null limit, so callers have to tell the two apart.
        EXPECT_TRUE(IsEmptyGeometry(Get(inset, &IMapInset2::GetSourceExtent)));
        EXPECT_EQ(Get(inset, &IMapInset2::GetLimitExtent), nullptr);
        EXPECT_EQ(Get(inset, &IMapInset2::GetReferenceScale), 0);

        const auto source = MakeEnvelope({0, 0, 100, 80});
        source->SetSpatialReference(MakeSpatialReference(kWebMercator));
        const auto limit = MakeEnvelope({-500, -500, 500, 500});
        EXPECT_OK(inset->PutSourceExtent(source));
        EXPECT_OK(inset->PutLimitExtent(limit));
        EXPECT_OK(inset->PutReferenceScale(2500));
        EXPECT_OK(inset->PutLive(VARIANT_FALSE));
        // Changes the caller's envelope and then one that was handed out. Neither may reach the
        // inset, which copies the source on the way in and on the way out.
        source->PutCoords(1, 1, 2, 2);
        Get(inset, &IMapInset2::GetSourceExtent)->PutCoords(3, 3, 4, 4);
        const auto kept = Get(inset, &IMapInset2::GetSourceExtent);
        EXPECT_TRUE(SameBounds(kept, {0, 0, 100, 80}));
        EXPECT_NE(Get(kept, &IGeometry::GetSpatialReference), nullptr);
        // The limit is shared, not copied: the getter returns the very object that was put, so
        // later changes to it are the inset's too.
        EXPECT_TRUE(SameObject(Get(inset, &IMapInset2::GetLimitExtent), limit));
        EXPECT_EQ(Get(inset, &IMapInset2::GetLive), VARIANT_FALSE);
        EXPECT_EQ(Get(inset, &IMapInset2::GetReferenceScale), 2500);
        EXPECT_RESULT(E_POINTER, inset->GetLive(nullptr));
        EXPECT_RESULT(E_POINTER, inset->GetSourceExtent(nullptr));
        EXPECT_RESULT(E_POINTER, inset->GetLimitExtent(nullptr));
        EXPECT_RESULT(E_POINTER, inset->GetReferenceScale(nullptr));

        const auto copy = Create<IMapInset2>(id);
        // The copy starts with the defaults checked above, so the four values that follow can only
        // have come through the stream.
        ASSERT_OK(LoadBytes(copy, SaveBytes(inset)));
        EXPECT_TRUE(SameBounds(Get(copy, &IMapInset2::GetSourceExtent), {0, 0, 100, 80}));
        EXPECT_TRUE(SameBounds(Get(copy, &IMapInset2::GetLimitExtent), {-500, -500, 500, 500}));
        EXPECT_EQ(Get(copy, &IMapInset2::GetReferenceScale), 2500);
        EXPECT_EQ(Get(copy, &IMapInset2::GetLive), VARIANT_FALSE);
        EXPECT_OK(inset->PutLimitExtent(nullptr));
        EXPECT_EQ(Get(inset, &IMapInset2::GetLimitExtent), nullptr);
    }
}

TEST_F(InsetTest, OrdersTheCornersOfItsFrame) {
    // Left and right are given in reverse while top and bottom are already in order; each pair is
    // sorted by itself.
    inset_->PutFrameRect(200, 10, 0, 110);
    int32_t left = -1, top = -1, right = -1, bottom = -1;
    ASSERT_OK(inset_->GetFrameRect(&left, &top, &right, &bottom));
    EXPECT_EQ((std::array{left, top, right, bottom}), (std::array{0, 10, 200, 110}));
    EXPECT_RESULT(E_POINTER, inset_->GetFrameRect(&left, &top, &right, nullptr));
    EXPECT_EQ(Get(inset_.As<IPersistStream>(), &IPersistStream::GetSizeMax), 719);
    EXPECT_EQ(Get(Create<IPersistStream>(CLSID_ImageInset), &IPersistStream::GetSizeMax), 759);
}

TEST_F(InsetTest, AViewerIsFittedToItsFrameAndItsLimit) {
    // Has to come first, because a live inset refuses PutInsetExtent.
    inset_->PutLive(VARIANT_FALSE);
    EXPECT_EQ(Get(inset_, &IMapInset2::GetCaption), BString(u"Viewer"));
    // A square frame of 96 pixels, one inch wide, so each extent below is made square too.
    inset_->PutFrameRect(96, 96, 0, 0);
    // The shorter side grows about the centre: 25 by 20 around (22.5, 20) becomes 25 by 25, from
    // 7.5 to 32.5 in height. An extent outside the limit is moved in without changing its size, as
    // the third case shows, and one larger than the limit shrinks to it.
    const struct {
        WKSEnvelope put, shown;
    } cases[] = {
        {{10, 10, 35, 30}, {10, 7.5, 35, 32.5}},
        {{10, 10, 20, 30}, {5, 10, 25, 30}},
        {{-50, 250, -30, 270}, {0, 234, 20, 254}},
        {{-500, -500, 500, 500}, {0, 0, 254, 254}},
    };
    inset_->PutLimitExtent(MakeEnvelope({0, 0, 254, 254}));
    for (const auto& each : cases) {
        EXPECT_OK(inset_->PutInsetExtent(MakeEnvelope(each.put)));
        EXPECT_TRUE(SameBounds(Shown(), each.shown));
    }
    EXPECT_NEAR(Get(inset_, &IMapInset2::GetInsetScale), 10'000, 1e-6) << "254 metres in an inch";
}

TEST_F(InsetTest, DrawsTheMapInItsBoundsAndLeavesTheMapAsItWas) {
    PutSource();
    // Differs from the map's own value of 0, so that the check after drawing can tell whether the
    // map got its value back.
    inset_->PutReferenceScale(1000);
    SurroundRecorder events(inset_);
    ASSERT_OK(Draw(page_));
    KeepPicture(page_, "magnifier");
    // The inset shows 25 by 20 metres from (37.5, 30) in 250 by 200 units, which makes 10 units a
    // metre. The square's left edge at 45 lands on 100 + 7.5 * 10 = 175 and its foot at 35 on 100
    // + 5 * 10 = 150.
    EXPECT_TRUE(IsBox(page_.Ink(), {175, 150, 275, 250}, 1));
    EXPECT_EQ(events.Take(), (Texts{"before", "after"}));
    EXPECT_EQ(Get(map_, &IMap::GetReferenceScale), 0);
    EXPECT_FALSE(Get(Face<IMapPrivate>(), &IMapPrivate::GetOverlaysSuppressed));
    EXPECT_TRUE(SameBounds(Get(view_, &IActiveView::GetExtent), {0, 0, 1016, 508}));

    // Clearing the surrounds takes the inset off its map, and without a map drawing fails.
    map_->ClearMapSurrounds();
    EXPECT_RESULT(E_FAIL, Draw(page_));
}

TEST_F(InsetTest, ACopiedViewerShowsTheSamePlaceAtTheSameScale) {
    inset_->PutLive(VARIANT_FALSE);
    inset_->PutFrameRect(0, 0, 96, 96);
    // 20 metres across a frame of 96 pixels fixes the scale that the copy has to carry along.
    inset_->PutInsetExtent(MakeEnvelope({45, 35, 65, 55}));
    inset_ = CloneOf(inset_);

    // 20 metres to the inch, around (55, 45).
    Sheet window(144, 144);
    // With metres as its unit, the window itself decides where the map goes, not the bounds that
    // Draw passes.
    window.Transformation()->SetUnits(oxarMeters);
    ASSERT_OK(Draw(window));
    // The window is 144 units or two inches wide, so it shows 40 metres from (35, 25) at 3.6 units
    // a metre. The square starts 10 metres in, at 36, and is 36 units wide.
    EXPECT_TRUE(IsBox(window.Ink(), {36, 36, 72, 72}, 1));
}

TEST_F(InsetTest, AViewerShowsTheTimeOfItsOwnDisplay) {
    const auto plots =
        MakeFeatureLayer("plots", MakeFeatureClass(workspace_, u"plots", kWebMercator, {{u"built", FieldType::Date}},
                                                   {{"POLYGON((0 0, 0 50, 50 50, 50 0, 0 0))", "2020-01-01"},
                                                    {"POLYGON((50 0, 50 50, 100 50, 100 0, 50 0))", "2021-01-01"}}));
    // Each plot is dated by its field, so a display's time decides which of the two is drawn.
    plots.As<ITimeTableDefinition>()->put_StartTimeFieldName(BString(u"built"));
    plots.As<ITimeData2>()->put_UseTime(VARIANT_TRUE);
    map_->ClearLayers();
    map_->AddLayer(plots);
    const auto show_days = [](IUnknown* display, double first, double last) {
        const auto time = Create<ITimeExtent>(CLSID_TimeExtent);
        time->SetTimes(first, last);
        As<IDisplayTime>(display)->SetTimeValue(time);
    };
    const auto screen = Get(view_, &IActiveView::GetScreenDisplay);
    show_days(screen, 43800, 43900);  // Around the start of 2020.
    show_days(page_, 44150, 44250);   // And of 2021.

    inset_->PutLive(VARIANT_FALSE);
    inset_->PutInsetExtent(MakeEnvelope({0, 0, 100, 80}));
    ASSERT_OK(Draw(page_));
    // Just the plot of 2021, the eastern one: at 2.5 units a metre its left edge at 50 lands on
    // 100 + 125 = 225. The screen's time would have drawn the western plot from 100 to 225.
    EXPECT_TRUE(IsBox(page_.Ink(), {225, 100, 350, 225}, 2));
    // The screen's own time must survive the drawing.
    EXPECT_EQ(Get(Get(screen.As<IDisplayTime>(), &IDisplayTime::GetTimeValue), &ITimeValue::GetStartTime), 43800);
}

TEST_F(InsetTest, ReportsMemoryRunningOutWhileItDraws) {
    inset_->PutLive(VARIANT_FALSE);
    const auto display = Make<Exhausted<IDisplayTime>>(CLSID_PlainDisplay);
    EXPECT_RESULT(E_OUTOFMEMORY, Draw(display.As<IDisplay>()));
    // The failure must not leave the map's overlays switched off.
    EXPECT_FALSE(Get(Face<IMapPrivate>(), &IMapPrivate::GetOverlaysSuppressed));
}

TEST_F(InsetTest, TakesMissingExtentsForEmptyOnes) {
    const auto limit = MakeEnvelope({-500, -500, 500, 500});
    inset_->PutLimitExtent(limit);
    inset_->PutReferenceScale(2500);
    // A stream in the oldest form, with null in place of both extents. What it does not hold, the
    // limit and the reference scale, stays as it was before loading.
    ASSERT_OK(LoadBytes(inset_, WrittenBytes([](StreamWriter& out) {
                            WriteOldSurroundPart(out.Write(int16_t{1}));
                            out.Write(0, 200.0, 0.0, 0, ComPtr<IEnvelope>(), ComPtr<IEnvelope>());
                        })));
    EXPECT_TRUE(SameObject(Get(inset_, &IMapInset2::GetLimitExtent), limit)) << "the oldest stream has no limit";
    EXPECT_EQ(Get(inset_, &IMapInset2::GetReferenceScale), 2500);
    inset_->PutLimitExtent(nullptr);
    inset_.As<IMapSurround>()->SetMap(map_);
    // Without a source there is nothing to enlarge, so the shown extent is empty and drawing
    // succeeds.
    EXPECT_TRUE(IsEmptyGeometry(Shown()));
    EXPECT_OK(Draw(page_));
    PutSource();
    EXPECT_OK(inset_->UpdateInsetExtent());
    // The zoom of 200 came from the stream: half of 100 by 80 around (50, 40).
    EXPECT_TRUE(SameBounds(Shown(), {25, 20, 75, 60}));
}

class ImageInsetTest : public InsetTest {
protected:
    // The window already exists here, since members are built before the constructor's body runs.
    ImageInsetTest() : InsetTest(CLSID_ImageInset) { window_.Transformation()->SetUnits(oxarMeters); }

    /// Blue, 100 metres square from the origin.
    ComPtr<ILayer> Image() {
        // The length is spelled out because the pixel holds zero bytes, at which a plain C string
        // would end: 11 characters of header and 3 bytes of colour.
        WriteBytes(folder_ / "scan.ppm", std::string("P6 1 1 255\n\0\0\xFF", 14));
        // A world file gives the pixel's size and the centre of the first pixel: 100 metres around
        // (50, 50) covers 0 to 100 both ways.
        WriteBytes(folder_ / "scan.wld", "100\n0\n0\n-100\n50\n50\n");
        const auto layer = Create<IRasterLayer>(CLSID_RasterLayer);
        EXPECT_OK(layer->OpenFile(BString((folder_ / "scan.ppm").u16string())));
        return layer;
    }

    TempFolder folder_;
    // Relies on the base constructor having created inset_ before this initializer runs.
    ComPtr<IImageInset> image_inset_ = inset_.As<IImageInset>();
    Sheet window_{200, 100};
};

TEST_F(ImageInsetTest, WithoutAnImageItShowsTheMapsView) {
    view_->SetExtent(MakeEnvelope({0, 0, 200, 100}));
    ASSERT_OK(Draw(window_));
    // A view of 200 by 100 metres fills the window of 200 by 100 units, so coordinates on the map
    // and in the window are equal.
    EXPECT_TRUE(IsBox(window_.Ink(), {45, 35, 55, 45}, 1));
    EXPECT_EQ(CoordsOf(Get(image_inset_, &IImageInset::GetViewCenter)), (WKSPoint{100, 50}));
}

TEST_F(ImageInsetTest, RefusesMissingPartsAndKeepsWhatItIsGiven) {
    // A missing centre is reported as a bad pointer, a missing symbol or extra object as a bad
    // argument.
    EXPECT_RESULT(E_POINTER, image_inset_->SetViewCenter(nullptr));
    EXPECT_RESULT(E_INVALIDARG, image_inset_->SetControlPointSymbol(nullptr));
    EXPECT_RESULT(E_INVALIDARG, image_inset_->SetExtraObject(nullptr));
    EXPECT_OK(image_inset_->SetExtraObject(Create<IUnknown>(CLSID_Point)));
    const auto center = MakePoint({3, 4});
    EXPECT_OK(image_inset_->SetViewCenter(center));
    // The centre is kept by reference, unlike a source extent, which is copied.
    EXPECT_TRUE(SameObject(Get(image_inset_, &IImageInset::GetViewCenter), center));
    EXPECT_EQ(Get(image_inset_, &IImageInset::GetImageLayer), nullptr);
    const auto image = Image();
    EXPECT_OK(image_inset_->SetImageLayer(image));
    EXPECT_TRUE(SameObject(Get(image_inset_, &IImageInset::GetImageLayer), image));
    EXPECT_RESULT(E_POINTER, image_inset_->GetViewCenter(nullptr));
}

TEST_F(ImageInsetTest, JumpsToItsLimitOnlyFromWhollyOutside) {
    inset_->PutLimitExtent(MakeEnvelope({0, 0, 100, 100}));
    // Accepted although the inset is live, unlike the map inset. The extent overlaps its limit
    // from 90 to 100, so it stays as given and is not trimmed.
    EXPECT_OK(inset_->PutInsetExtent(MakeEnvelope({90, 90, 120, 120})));
    EXPECT_TRUE(SameBounds(Shown(), {90, 90, 120, 120}));
    // Starts at 110, beyond the limit's right edge at 100. With no overlap left, the whole limit
    // is shown instead.
    EXPECT_OK(inset_->PutInsetExtent(MakeEnvelope({110, 90, 120, 120})));
    EXPECT_TRUE(SameBounds(Shown(), {0, 0, 100, 100}));
    inset_->PutLive(VARIANT_FALSE);
    EXPECT_EQ(Get(inset_, &IMapInset2::GetInsetScale), 1);
}

TEST_F(ImageInsetTest, ReportsMemoryRunningOutWhileItDraws) {
    inset_->PutReferenceScale(1000);
    image_inset_->SetImageLayer(Make<Exhausted<IRasterLayer>>(CLSID_RasterLayer).As<ILayer>());
    EXPECT_RESULT(E_OUTOFMEMORY, Draw(window_));
    // The reference scale of 1000 must be taken back from the map even when drawing fails.
    EXPECT_EQ(Get(map_, &IMap::GetReferenceScale), 0);
}

TEST_F(ImageInsetTest, DrawsTheImageAndThenItsControlPoints) {
    view_->SetExtent(MakeEnvelope({0, 0, 200, 100}));
    inset_->PutReferenceScale(1000);
    image_inset_->SetControlPointSymbol(MakeMarkerSymbol(kRed, 8).As<ISymbol>());
    SurroundRecorder events(inset_);

    image_inset_->SetImageLayer(Create<ILayer>(CLSID_RasterLayer));
    EXPECT_RESULT(E_FAIL, Draw(window_)) << "a layer without a raster";
    image_inset_->SetImageLayer(Image());
    // The image is drawn before the control points are looked up, so the call fails although the
    // blue square is already in the window.
    EXPECT_RESULT(E_FAIL, Draw(window_)) << "no workspace for the control points";
    EXPECT_TRUE(IsBox(window_.Ink(), {0, 0, 100, 100}, 1));
    EXPECT_EQ(Get(map_, &IMap::GetReferenceScale), 0);
    // A failed drawing announces its start but no end.
    EXPECT_EQ(events.Take(), (Texts{"before", "before"}));

    ComPtr<IWorkspace> workspace;
    // The inset is never handed this workspace. Its mere existence turns the failure into success,
    // even before it holds any control points.
    ASSERT_OK(CreateWorkspace(u"memory:MemWS", workspace));
    EXPECT_OK(Draw(window_));
    MakeFeatureClass(workspace, u"georef_cps", kWebMercator, {{u"name"}}, {{"POINT(20 70)", "A"}});
    EXPECT_OK(Draw(window_));
    KeepPicture(window_, "image_inset");
    EXPECT_EQ(window_.ColorAt(20, 70), kRed);
    // The map's red square covers this place, so blue shows that the image is drawn instead of the
    // map.
    EXPECT_EQ(window_.ColorAt(50, 40), kBlue);
    // The point's name is written beside it.
    const auto pixels = window_.Bitmap().GetPixels();
    const auto is_ink = [](uint32_t pixel) {
        // Dark in all three channels, which neither the red marker, the blue image nor a white
        // page is.
        return std::max({pixel & 0xFF, pixel >> 8 & 0xFF, pixel >> 16 & 0xFF}) < 0x60;
    };
    EXPECT_GT(std::ranges::count_if(pixels, is_ink), 0);
    // Later tests must not find the workspace, since the first half above depends on its absence.
    EXPECT_OK(workspace.As<IDataset>()->Delete());
}

}  // namespace
}  // namespace oxar::test

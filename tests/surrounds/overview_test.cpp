/*
 * Tests the overview, a small picture of one map layer with a box that marks the map's current
 * view. The fixture builds a map with known colours and coordinates, adds the overview to it and
 * draws into a window of 200 by 200 points, so that single pixels can be compared with positions
 * worked out by hand. RenderPicture prepares the picture and Draw shows it together with the box.
 * The remaining tests cover the choice of layer, saving, failures, zooming to a feature, and a map
 * whose projection differs from that of its layer.
 */
#include "oxar/carto/overview.h"

#include "oxar/suite/graphics.h"
#include "oxar/suite/renderers.h"
#include "support/extended_objects.h"
#include "support/page_fixture.h"

namespace oxar::test {
namespace {

constexpr OLE_COLOR kLand = MakeRgb(0, 200, 0);
constexpr OLE_COLOR kSea = MakeRgb(200, 220, 255);
constexpr OLE_COLOR kOutline = MakeRgb(255, 141, 84);

// One plain fill for the whole layer lets the tests compare a pixel inside its areas with an exact
// colour.
void Paint(ILayer* layer, OLE_COLOR color) {
    const auto renderer = Create<ISimpleRenderer>(CLSID_SimpleRenderer);
    renderer->SetSymbol(MakeFillSymbol(color).As<ISymbol>());
    As<ILabelledLayer>(layer)->SetRenderer(renderer.As<IFeatureRenderer>());
}

/// The land is a triangle in the lower left of 10 by 10 kilometres, which the overview shows at 50 metres a point.
class OverviewTest : public PageTest {
protected:
    // The order matters. The land goes in first and so becomes the lowest layer, which is the one
    // the overview picks; the map has its layers and its name before the overview is added,
    // because the overview takes its own name from the map's.
    OverviewTest() {
        Paint(land_, kLand);
        map_->AddLayer(land_);
        AddBox("wider", {-50'000, -50'000, 50'000, 50'000});
        map_->SetName(BString(u"Coast"));
        overview_ = Add<IOverview2>(CLSID_Overview);
        overview_->SetBackgroundColor(MakeColor(kSea));
        view_->SetExtent(MakeEnvelope({5000, 7000, 9000, 9000}));
    }

    HRESULT Draw() {
        // The visible bounds are emptied before each drawing, so that no extent from an earlier
        // one carries over, and the overview is then given the whole of the window.
        const auto transformation = window_.Transformation();
        transformation->SetUnits(oxarMeters);
        transformation->SetVisibleBounds(MakeEnvelope());
        return overview_->Draw(window_, nullptr, Get(transformation, &IDisplayTransformation::GetFittedBounds));
    }

    // Counts pixels whose green part is below 64. Land has 200 and sea 220, so neither is counted,
    // while black label text is.
    size_t DarkPixels() {
        return static_cast<size_t>(std::ranges::count_if(window_.Bitmap().GetPixels(),
                                                         [](uint32_t pixel) { return (pixel & 0xFF00) < 0x4000; }));
    }

    // The second feature has no shape, which the test for zooming needs.
    ComPtr<ILayer> land_ = MakeFeatureLayer(
        "land", MakeFeatureClass(workspace_, u"land", kWebMercator, {{u"name"}},
                                 {{"POLYGON((0 0, 0 10000, 10000 0, 0 0))", "Isle"}, {nullptr, "Nowhere"}}));
    ComPtr<IOverview2> overview_;
    Sheet window_{200, 200};
};

TEST_F(OverviewTest, HoldsTheSymbolsAndColourItIsGivenAndSavesThem) {
    using O = IOverview2;
    // The defaults are read from a new overview, because the fixture has already changed the
    // background of its own.
    const auto fresh = Create<O>(CLSID_Overview);
    const auto rgb_of = [](IColor* color) { return Get(color, &IColor::GetRgb); };
    EXPECT_EQ(rgb_of(Get(Get(fresh, &O::GetFillSymbol), &IFillSymbol::GetColor)), MakeRgb(84, 141, 212));
    EXPECT_EQ(rgb_of(Get(fresh, &O::GetBackgroundColor)), MakeRgb(255, 255, 255));
    EXPECT_EQ(Get(fresh, &O::GetLabelSymbol), nullptr);

    SurroundRecorder events(overview_);
    const auto fill = MakeFillSymbol(kLand);
    const auto label = MakeTextSymbol(kBlack, 20);
    const auto background = MakeColor(kOutline);
    overview_->PutFillSymbol(fill);
    overview_->SetLabelSymbol(label);
    overview_->SetBackgroundColor(background);
    EXPECT_EQ(events.Take().size(), 3U);
    // The overview returns the very objects it was given. The loaded copy further down has its
    // own, so there the colours and the size are compared.
    EXPECT_TRUE(SameObject(Get(overview_, &O::GetFillSymbol), fill));
    EXPECT_TRUE(SameObject(Get(overview_, &O::GetLabelSymbol), label));
    EXPECT_TRUE(SameObject(Get(overview_, &O::GetBackgroundColor), background));

    const auto copy = Create<O>(CLSID_Overview);
    ASSERT_OK(LoadBytes(copy, SaveBytes(overview_)));
    EXPECT_EQ(rgb_of(Get(Get(copy, &O::GetFillSymbol), &IFillSymbol::GetColor)), kLand);
    EXPECT_EQ(Get(Get(copy, &O::GetLabelSymbol), &ITextSymbol::GetSize), 20);
    EXPECT_EQ(rgb_of(Get(copy, &O::GetBackgroundColor)), kOutline);

    overview_->SetLabelSymbol(nullptr);
    overview_->SetBackgroundColor(nullptr);
    EXPECT_EQ(Get(overview_, &O::GetLabelSymbol), nullptr);
    EXPECT_EQ(Get(overview_, &O::GetBackgroundColor), nullptr);
    overview_->PutFillSymbol(nullptr);
    EXPECT_EQ(Get(overview_, &O::GetFillSymbol), nullptr);
    EXPECT_OK(Draw()) << "without a box symbol or a background";
    EXPECT_RESULT(E_POINTER, overview_->GetFillSymbol(nullptr));
    EXPECT_RESULT(E_POINTER, overview_->GetLabelSymbol(nullptr));
    EXPECT_RESULT(E_POINTER, overview_->GetBackgroundColor(nullptr));
}

TEST_F(OverviewTest, ChoosesTheLowestDataLayerOnce) {
    const auto graphics = MakeLayer(CLSID_GraphicsLayer, "notes");
    map_->AddLayer(graphics);
    // Puts the graphics layer at the bottom, below the land. An overview that simply took the
    // lowest layer would choose it, although it holds no data.
    map_->MoveLayer(graphics, 2);
    EXPECT_EQ(Get(overview_, &IMapSurround::GetName), BString(u"Coast Overview"));

    // Layer 0 is the topmost, "wider". Setting the same map again must not override this explicit
    // choice.
    overview_->SetOverviewLayer(Get(map_, &IMap::GetLayer, 0));
    overview_->SetMap(map_);
    EXPECT_TRUE(EqualObjects(CloneOf(overview_), overview_));
    EXPECT_EQ(NameOf(Get(overview_, &IOverview::GetOverviewLayer)), "wider");

    // Taking the map away also clears the chosen layer, so the next map starts a new choice and
    // the result is "land" again.
    overview_->SetMap(nullptr);
    EXPECT_EQ(Get(overview_, &IOverview::GetOverviewLayer), nullptr);
    EXPECT_RESULT(E_FAIL, Draw());
    overview_->SetMap(map_);
    EXPECT_EQ(NameOf(Get(overview_, &IOverview::GetOverviewLayer)), "land");
}

TEST_F(OverviewTest, ShowsTheViewAsASeeThroughBoxOverItsPicture) {
    land_->SetVisible(VARIANT_FALSE);
    // Sizes of zero or less are accepted. The hidden layer appears in the picture all the same,
    // and its visibility must still be off afterwards.
    ASSERT_OK(overview_->RenderPicture(0, -5));
    EXPECT_FALSE(Get(land_, &ILayer::GetVisible));
    ASSERT_OK(Draw());
    // At 50 metres a point, (20, 150) is 1000 by 7500 metres, inside the triangle because the sum
    // stays below 10,000. (190, 50) is 9500 by 2500 and lies outside it.
    EXPECT_EQ(window_.ColorAt(20, 150), kLand);
    EXPECT_EQ(window_.ColorAt(190, 50), kSea);
    // 38 parts in 255 of the box's red, which is 84, over the sea's 200.
    EXPECT_NEAR(window_.ColorAt(140, 160) & 0xFF, 183, 1);
    // The view's left edge at 5000 metres falls on 5000 / 50 = 100, so 97 is just outside the box
    // and 100 is on its outline.
    EXPECT_EQ(window_.ColorAt(97, 160), kSea);
    EXPECT_GT(window_.ColorAt(100, 160) & 0xFF, 205U) << "the outline is solid";

    // A fill made of several layers is drawn as it was given: the sea no longer shows through, and
    // the same point is pure black.
    const auto stack = Create<IMultiLayerFillSymbol>(CLSID_MultiLayerFillSymbol);
    stack->AddLayer(MakeFillSymbol(kWhite));
    stack->AddLayer(MakeFillSymbol(kBlack));
    overview_->PutFillSymbol(stack);
    ASSERT_OK(Draw());
    EXPECT_EQ(window_.ColorAt(140, 160), kBlack);

    // A view of 100 by 50 metres covers only 2 by 1 points, from 99 to 101 across. The box must
    // not vanish at that size, so its outline colour has to be there.
    view_->SetExtent(MakeEnvelope({4950, 7975, 5050, 8025}));
    ASSERT_OK(Draw());
    EXPECT_EQ(window_.ColorAt(100.5, 160.5), kOutline);
}

TEST_F(OverviewTest, LabelsAreasWithTheirDisplayField) {
    overview_->SetLabelSymbol(MakeTextSymbol(kBlack, 20));
    ASSERT_OK(overview_->RenderPicture(200, 200));
    ASSERT_OK(Draw());
    EXPECT_GT(DarkPixels(), 50U);

    // A display field that the layer does not have costs the labels but is no error. The picture
    // is rendered again first, because the labels are part of it.
    land_.As<IFeatureLayer>()->SetDisplayField(BString(u"missing"));
    ASSERT_OK(overview_->RenderPicture(200, 200));
    ASSERT_OK(Draw());
    EXPECT_EQ(DarkPixels(), 0U);
}

TEST_F(OverviewTest, KeepsItsPictureWhenItCannotMakeANewOne) {
    ASSERT_OK(overview_->RenderPicture(200, 200));
    // A size that cannot be allocated makes the call fail but must leave the earlier picture in
    // place for the drawing at the end.
    EXPECT_RESULT(E_FAIL, overview_->RenderPicture(INT32_MAX, INT32_MAX));
    const auto admin = overview_.As<IMapSurroundAdmin>();
    // Without a map there is nothing to render or to zoom, and both calls fail. Putting the same
    // map back makes the overview usable again.
    admin->SetMapAndReconnect(nullptr);
    EXPECT_RESULT(E_FAIL, overview_->RenderPicture(200, 200));
    EXPECT_RESULT(E_FAIL, overview_->ZoomMapToFeature(1));
    admin->SetMapAndReconnect(map_);
    ASSERT_OK(Draw());
    EXPECT_EQ(window_.ColorAt(20, 150), kLand);
}

TEST_F(OverviewTest, ReportsMemoryRunningOutWhileItDraws) {
    // The layer's dataset interface reports that memory has run out. Both calls have to pass this
    // code on and not turn it into a general failure.
    overview_->SetOverviewLayer(Make<Exhausted<IGeoDataset>>(CLSID_FeatureLayer).As<ILayer>());
    EXPECT_RESULT(E_OUTOFMEMORY, Draw());
    EXPECT_RESULT(E_OUTOFMEMORY, overview_->RenderPicture(200, 200));
}

TEST_F(OverviewTest, ZoomsTheMapToAFeature) {
    // A square frame has the proportions of the triangle's bounds, so the extent comes out as
    // exactly those 10 by 10 kilometres and is not widened to fit.
    SetFrame(200, 200);
    EXPECT_OK(overview_->ZoomMapToFeature(1));
    EXPECT_TRUE(SameBounds(Get(view_, &IActiveView::GetExtent), {0, 0, 10'000, 10'000}));
    // Feature 2 exists but has no shape, and feature 3 does not exist. A group layer has no
    // features at all, which is reported as S_FALSE and not as an error.
    EXPECT_RESULT(E_FAIL, overview_->ZoomMapToFeature(2));
    EXPECT_TRUE(FAILED(overview_->ZoomMapToFeature(3)));
    overview_->SetOverviewLayer(MakeLayer(CLSID_GroupLayer, "group"));
    EXPECT_RESULT(S_FALSE, overview_->ZoomMapToFeature(1));
}

TEST_F(OverviewTest, WorksInTheCoordinatesOfTheMapAndNotOfTheLayer) {
    map_->ClearLayers();
    const auto countries = MakeFeatureLayer("countries", OpenCountries());
    Paint(countries, kLand);
    map_->AddLayer(countries);
    constexpr int32_t kEqualEarth = 8857;
    map_->SetSpatialReference(MakeSpatialReference(kEqualEarth));
    view_->SetExtent(MakeEnvelope({-1e6, 4e6, 5e6, 7e6}));
    overview_->SetOverviewLayer(countries);
    ASSERT_OK(overview_->RenderPicture(200, 200));
    ASSERT_OK(Draw());
    KeepPicture(window_, "overview");
    // The layer is in degrees, so a width of some 34.5 million shows that the window is in the
    // map's metres. That makes about 172,500 metres a point, and (170, 82) lies some 12,000
    // kilometres east and 3,100 south of the middle.
    EXPECT_NEAR(BoundsOf(Get(window_.Transformation(), &IDisplayTransformation::GetBounds)).Width(), 34.5e6, 0.5e6);
    EXPECT_EQ(window_.ColorAt(25, 90), kSea);
    EXPECT_EQ(window_.ColorAt(170, 82), kLand) << "Australia";

    overview_->SetLabelSymbol(MakeTextSymbol(kBlack, 6));
    ASSERT_OK(overview_->RenderPicture(200, 200));
    ASSERT_OK(Draw());
    EXPECT_GT(DarkPixels(), 1500U) << "labels placed in degrees would all lie in the middle";

    EXPECT_OK(overview_->ZoomMapToFeature(1));
    // In degrees the extent could not be wider than 360, so a width above 10,000 proves that the
    // shape was projected before the zoom.
    EXPECT_GT(BoundsOf(Get(view_, &IActiveView::GetExtent)).Width(), 10'000);
}

}  // namespace
}  // namespace oxar::test

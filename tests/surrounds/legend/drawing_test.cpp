/// What a legend shows, and where.

#include <cstdlib>
#include <optional>
#include <string>

#include "map/stand_ins.h"
#include "oxar/carto/map_admin.h"
#include "oxar/com/scope.h"
#include "oxar/suite/layer_options.h"
#include "platform/lamina/legends.h"
#include "support/legend_fixture.h"

namespace oxar::test {
namespace {

/// Texts are measured on a page of whole pixels.
constexpr double kHair = 0.1;

class LegendDrawing : public LegendTest {
protected:
    // The symbol is set before the layer joins the map. A layer added later stands higher in the
    // legend.
    ComPtr<ILayer> AddWith(const std::string& name, IUnknown* symbol) {
        const auto layer = Box(name);
        Get(layer.As<ILabelledLayer>(), &ILabelledLayer::GetRenderer)
            .As<ISimpleRenderer>()
            ->SetSymbol(As<ISymbol>(symbol));
        map_->AddLayer(layer);
        return layer;
    }

    void Draw(ITrackCancel* tracker = nullptr) { EXPECT_OK(legend_->Draw(page_, tracker, MakeEnvelope(kFrame))); }
    /// The colour on the page at a distance from the row's left edge.
    OLE_COLOR ColorIn(const LegendLine& row, double x, double above_middle = 0) {
        // Measured from the middle of the row's height, because rows differ in height with their
        // text and symbol.
        return page_.ColorAt(row.box.XMin + x, row.box.Center().Y + above_middle);
    }
};

TEST_F(LegendDrawing, SetsPatchesAndLabelsByTheFormat) {
    AddClassified("land", 2);
    AddWith("river", MakeLineSymbol(kBlue, 2));
    AddWith("town", MakeMarkerSymbol(kGreen, 6));
    Format()->SetVerticalItemGap(11);
    Format()->SetGapBetweenRows(3);
    Draw();

    ASSERT_EQ(Shown(), (Texts{"Legend", "town", "river", "land", "kind", "class 1", "class 2"}));
    const auto lines = Lines();
    // The second and third gaps are the item gap of 11 and the last is the row gap of 3, both set
    // above. The others are the format's defaults.
    const double gaps[] = {8, 11, 11, 5, 5, 3};
    const double sizes[] = {14, 10, 10, 12, 10, 10, 10};
    for (size_t i = 0; i < lines.size(); ++i) {
        EXPECT_NEAR(lines[i].box.XMin, kFrame.XMin, kHair) << i;
        EXPECT_EQ(lines[i].text_size, sizes[i]) << i;
        if (i > 0) {
            EXPECT_NEAR(lines[i - 1].box.YMin - lines[i].box.YMax, gaps[i - 1], kHair) << i;
        }
    }
    EXPECT_NEAR(lines.back().box.YMin, kFrame.YMin, kHair);

    // A marker of 6 sits in the middle of its patch, so 12 from the left is green and 3 is still
    // empty. The line, 2 thick, runs through the left part but not 4 above the middle.
    EXPECT_EQ(ColorIn(lines[1], 12), kGreen);
    EXPECT_EQ(ColorIn(lines[1], 3), kWhite);
    EXPECT_EQ(ColorIn(lines[2], 3), kBlue);
    EXPECT_EQ(ColorIn(lines[2], 3, 4), kWhite);
    // A class patch is 12 high and ends between 23 and 26 from the left, so the first point lies
    // just inside its corner.
    EXPECT_EQ(ColorIn(lines[5], 23, 5), kRed);
    EXPECT_EQ(ColorIn(lines[5], 26), kWhite);
}

TEST_F(LegendDrawing, HasTheSameSizeOnAPageInInches) {
    AddClassified("land", 3);
    double width = 0, height = 0;
    EXPECT_OK(legend_.As<IQuerySize>()->QuerySize(&width, &height));

    // QuerySize answers in points, 72 to the inch. The page keeps its size of 400 by 300 points
    // and merely counts in inches from here on.
    page_.Transformation()->SetUnits(oxarInches);
    page_.Transformation()->SetVisibleBounds(MakeEnvelope({0, 0, 400.0 / 72, 300.0 / 72}));
    EXPECT_TRUE(IsBox(NaturalBounds(legend_, page_), {0, 0, width / 72, height / 72}, 0.01));
    EXPECT_OK(legend_->Draw(page_, nullptr, MakeEnvelope({0, 0, width / 72, height / 72})));
    // Ink is still measured in the page's points, hence the undivided size.
    EXPECT_TRUE(IsBox(page_.Ink(), {0, 0, width, height}, 4));
}

TEST_F(LegendDrawing, ShowsATitleWheneverThereIsNothingElse) {
    Format()->SetShowTitle(VARIANT_FALSE);
    legend_->SetTitle(nullptr);
    // With no layers the default title appears, although it was both hidden and removed. One layer
    // is enough to leave it out again.
    EXPECT_EQ(Shown(), Texts{"Legend"});
    AddBox("a");
    EXPECT_EQ(Shown(), Texts{"a"});
}

TEST_F(LegendDrawing, WrapsTheTitleInAFixedFrame) {
    AddBox("a longer name");
    legend_->SetTitle(BString(u"Land and sea of the north"));
    const double one_line = Lines()[0].box.Height();
    Format().As<ILegendFormat2>()->SetFixedFrameWidth(100);
    // The legend was already laid out to measure one line, so it has to be laid out anew for the
    // fixed width.
    legend_->Invalidate();
    const auto lines = Lines();
    EXPECT_NEAR(lines[0].box.Width(), lines[1].box.Width(), 1);
    EXPECT_GT(lines[0].box.Height(), 1.9 * one_line);
}

TEST_F(LegendDrawing, ArrangesColumnsAndMirrorsThem) {
    AddClassified("land", 6);
    EXPECT_RESULT(E_INVALIDARG, legend_->ArrangeColumns(0));
    EXPECT_OK(legend_->ArrangeColumns(2));
    auto lines = Lines();
    EXPECT_NEAR(lines[5].box.YMax, lines[1].box.YMax, kHair);
    EXPECT_NEAR(lines[5].box.XMin, lines[4].box.XMax + 5, kHair);

    legend_->SetFlowsLeftToRight(VARIANT_FALSE);
    Draw();
    lines = Lines();
    EXPECT_NEAR(lines[5].box.XMax, lines[4].box.XMin - 5, kHair);
    // Mirrored, the first column is the right one, and the title lines up with its right edge.
    EXPECT_NEAR(lines[0].box.XMax, lines[4].box.XMax, kHair);
    // The patch now stands at the right end of its row.
    EXPECT_EQ(ColorIn(lines[4], lines[4].box.Width() - 2), kRed);
}

TEST_F(LegendDrawing, HandsTheUsersReadingDirectionToItsTitleOnce) {
    const char* former = std::getenv("LC_ALL");
    // The value is copied into a string before setenv runs, since the pointer from getenv may not
    // outlive the change. The guard restores it, or unsets it if there was none, however the test
    // ends.
    const ScopeExit back([kept = former ? std::optional<std::string>(former) : std::nullopt] {
        kept ? setenv("LC_ALL", kept->c_str(), 1) : unsetenv("LC_ALL");
    });
    setenv("LC_ALL", "he_IL.UTF-8", 1);
    // Created after the locale is set, unlike the fixture's legend.
    const auto legend = Create<ILegend>(CLSID_Legend);
    const auto format = Get(legend, &ILegend::GetFormat);
    const auto title = [&] { return Get(format, &ILegendFormat::GetTitleSymbol); };
    const auto build = [&] {
        legend->SetTitle(BString(u"Key"));
        Get(legend.As<IGraphicsComposite>(), &IGraphicsComposite::GetGraphics, page_, MakeEnvelope(kFrame));
    };
    // The reading direction is not applied at creation but when the graphics are first built.
    EXPECT_EQ(Get(title(), &ITextSymbol::GetHorizontalAlignment), HorizontalAlignment::Center);
    build();
    EXPECT_EQ(Get(title(), &ITextSymbol::GetHorizontalAlignment), HorizontalAlignment::Right);
    EXPECT_EQ(Get(title(), &ITextSymbol::GetRightToLeft), VARIANT_TRUE);

    const auto chosen = title();
    chosen->SetHorizontalAlignment(HorizontalAlignment::Left);
    format->SetTitleSymbol(chosen);
    build();
    // A second build leaves the chosen alignment alone, so the direction is applied once and does
    // not undo the user's choice.
    EXPECT_EQ(Get(title(), &ITextSymbol::GetHorizontalAlignment), HorizontalAlignment::Left);
}

TEST_F(LegendDrawing, ResizesItsFormatAndTextsButNotToNothing) {
    const auto layer = AddClassified("land", 2);
    const auto own = Create<ILegendClassFormat>(CLSID_LegendClassFormat);
    own->SetLabelSymbol(MakeTextSymbol(kBlack, 7));
    LegendClassesOf(layer)[1]->SetFormat(own);

    const WKSEnvelope natural = NaturalBounds(legend_, page_);
    // A height of zero and a growth of half a percent must both leave the format as it is; the
    // patch height stays 12.
    PlaceSurround(legend_, page_, {0, 0, natural.Width(), 0});
    PlaceSurround(legend_, page_, {0, 0, natural.Width() * 1.005, natural.Height() * 1.005});
    EXPECT_EQ(Get(Format(), &ILegendFormat::GetPatchHeight), 12);

    const WKSEnvelope doubled{10, 10, 10 + 2 * natural.Width(), 10 + 2 * natural.Height()};
    EXPECT_TRUE(IsBox(PlaceSurround(legend_, page_, doubled), doubled, 1.5));
    const auto lines = Lines(doubled);
    // Twice 14, 12, 10, 10 and 7. The last is the class with its own format, which has to grow
    // along with the legend's.
    const double sizes[] = {28, 24, 20, 20, 14};
    for (size_t i = 0; i < lines.size(); ++i) EXPECT_NEAR(lines[i].text_size, sizes[i], 0.2) << i;
}

TEST_F(LegendDrawing, ShowsSymbolsAsTheMapDoes) {
    const auto layer = AddWith("town", MakeMarkerSymbol(kBlack, 10));
    layer.As<IFeatureLayer>()->SetScaleSymbols(VARIANT_TRUE);
    map_->SetMapScale(10000);
    map_->SetReferenceScale(30000);
    // The marker of 10 is lower than the patch of 12, and the patch sets the row's height.
    EXPECT_NEAR(Lines()[1].box.Height(), 12, 0.5);
    legend_->SetUsesReferenceScale(VARIANT_TRUE);
    // Drawn at 1:10,000 with a reference of 1:30,000, the marker is three times its size.
    EXPECT_NEAR(Lines()[1].box.Height(), 30, 1);
    // A narrower window shows the same extent at a smaller scale, and the marker shrinks with it.
    const RECT narrower{0, 0, 192, 96};
    ASSERT_OK(Screen()->SetDeviceFrame(&narrower));
    const double scale = Get(map_, &IMap::GetMapScale);
    ASSERT_GT(scale, 10000);
    // The height is worked out from the scale the map reports: at 20,000 it would be 10 * 30,000 /
    // 20,000 = 15, and never less than the patch.
    EXPECT_NEAR(Lines()[1].box.Height(), std::max(12.0, 10 * 30000 / scale), 1);
    const RECT former{0, 0, 384, 192};
    ASSERT_OK(Screen()->SetDeviceFrame(&former));
    EXPECT_NEAR(Lines()[1].box.Height(), 30, 1);

    // The group's transparency wins over the layer's own.
    map_->DeleteLayer(layer);
    const auto group = MakeLayer(CLSID_GroupLayer, "group", {layer});
    layer.As<ILayerEffects>()->SetTransparency(80);
    group.As<ILayerEffects>()->SetTransparency(20);
    map_->AddLayer(group);
    Draw();
    // Black at 20 percent transparency on white gives 255 * 0.2 = 51. The layer's own 80 percent
    // would give 204.
    EXPECT_EQ(ColorIn(Lines()[1], 15), MakeRgb(51, 51, 51));

    Face<IMapAdmin4>()->SetMapSwitch(VARIANT_FALSE);
    Face<IMapEventSource>()->FireMapEvent(MapEventId::BookmarksChanged, Variant());
    Draw();
    // With the switch off, the group's transparency no longer shows in the legend.
    EXPECT_EQ(ColorIn(Lines()[1], 15), kBlack);
}

class StatusLog final : public CountedObject<IStatusBar> {
public:
    HRESULT SetPaneMessage(int32_t, BSTR message) override {
        // Empty messages are kept as well, so a test can see the bar being cleared.
        said.push_back(ToUtf8(View(message)));
        return S_OK;
    }

    Texts said;
};

TEST_F(LegendDrawing, CountsFeaturesAndHidesEmptyClasses) {
    const auto features = MakeFeatureClass(
        workspace_, u"land", kWebMercator, {{u"kind"}},
        {{BoxWkt(10, 10, 20, 20), "1"}, {BoxWkt(30, 10, 40, 20), "1"}, {BoxWkt(9000, 10, 9010, 20), "2"}});
    const auto layer = MakeFeatureLayer("land", features);
    Classify(layer, 3);
    map_->AddLayer(layer);
    view_->SetExtent(MakeEnvelope({0, 0, 1016, 508}));
    const auto status = Make<StatusLog>();
    const auto tracker = Create<ITrackCancel>(CLSID_DisplayCancelTracker);
    tracker.As<ITrackerProgress>()->SetStatusBar(status);
    Draw(tracker);
    // Drops what the drawing itself reported, so that only the messages of the recount remain.
    status->said.clear();

    const auto item = Item(0).As<IDynamicLegendItem>();
    const auto rows = [&] {
        legend_->Invalidate();
        const Texts shown = Shown();
        // Skips the title, the layer's name and the heading, which are always shown here.
        return Texts(shown.begin() + 3, shown.end());
    };
    item->SetHidesEmptyClasses(VARIANT_TRUE);
    EXPECT_EQ(rows(), Texts{"class 1"});
    // The text arrives on the bar of the tracker given to the earlier Draw and is cleared when
    // counting ends.
    EXPECT_EQ(status->said, (Texts{"land: Updating dynamic legend...", ""}));
    item->SetShowsCounts(VARIANT_TRUE);
    item->SetCountsInView(VARIANT_FALSE);
    // Counted over the whole layer, the second class comes back with its one feature. The third is
    // still empty and stays hidden.
    EXPECT_EQ(rows(), (Texts{"class 1 (2)", "class 2 (1)"}));

    layer->SetVisible(VARIANT_FALSE);
    legend_->SetVisibleLayersOnly(VARIANT_FALSE);
    // A hidden layer is not counted, so no numbers appear and no class can be taken for empty.
    EXPECT_EQ(rows(), (Texts{"class 1", "class 2", "class 3"}));
}

TEST_F(LegendDrawing, ACancelledCountLeavesTheLaterItemsAsTheyWere) {
    const auto later = AddBox("later");
    AddClassified("land", 2);
    const auto earlier = AddBox("earlier");
    // Besides checking the order, this lays the legend out once, so that there are old texts for a
    // cancelled update to keep.
    ASSERT_EQ(Shown().back(), "later");
    earlier->SetName(BString(u"renamed"));
    later->SetName(BString(u"renamed"));
    Item(1).As<IDynamicLegendItem>()->SetShowsCounts(VARIANT_TRUE);
    legend_->Invalidate();

    const auto tracker = Create<ITrackCancel>(CLSID_DisplayCancelTracker);
    tracker->SetCancelled();
    // The legend creates its tracker by class id and so receives the one already cancelled. The
    // tracker is created first, because afterwards the id would lead back to the replacement.
    const ReplacedClass cancelled(CLSID_DisplayCancelTracker, [&] { return tracker; });
    const Texts shown = Shown();
    // Items are updated from the top. The one above the counted layer has its new name, while the
    // one below still has the old.
    EXPECT_EQ(shown[1], "renamed");
    EXPECT_EQ(shown.back(), "later");
}

}  // namespace
}  // namespace oxar::test

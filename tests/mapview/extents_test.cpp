/*
 * Checks how a map view settles on the extent it shows and what follows from a change. An extent
 * can come from a caller, the display's transformation, the history, an automatic rule or the
 * current page of an index, and it is fitted to a window twice as wide as high. The fixture
 * supplies three layers, the view's history and a second map that rules and clips can refer to.
 * Rules take effect when the view is refreshed, so those tests set the rule, refresh and then read
 * the transformation. Clip settings are covered as well, and the geometry helpers are tested
 * directly at the end.
 */
#include "mapview/view_geometry.h"
#include "oxar/carto/view_options.h"
#include "oxar/suite/elements.h"
#include "oxar/suite/layer_options.h"
#include "oxar/suite/page_layout.h"
#include "support/extended_objects.h"
#include "view_fixture.h"

namespace oxar::test {
namespace {

// Starts with three layers because a map with nothing to show keeps no history, and the full
// extent would come from the display instead.
class Extents : public ViewTest {
protected:
    Extents() {
        AddThreeLayers();
        Activate();
    }

    // The size stays 200 by 100, which fits the window exactly, so the extent is not widened:
    // PanTo(10) shows {10, 0, 210, 100}.
    void PanTo(double x) { EXPECT_OK(view_->SetExtent(MakeEnvelope({x, 0, x + 200, 100}))); }

    /// A map that shows `kWindowExtent` moved right by 1000.
    ComPtr<IMap> OtherMap() {
        auto other = Create<IMap>(CLSID_Map);
        other->SetSpatialReference(MakeSpatialReference(kWebMercator));
        const auto view = other.As<IActiveView>();
        // The frame comes before the extent, so that there is a window to fit the extent to when
        // it is set.
        Get(Get(view, &IActiveView::GetScreenDisplay), &IDisplay::GetTransformation)->SetDeviceFrame(&kWindowFrame);
        view->SetExtent(MakeEnvelope({1000, 0, 1200, 100}));
        return other;
    }

    // Fetched once, after the base fixture has made the view and before the layers are added. This
    // reference keeps the history alive even when a test lets go of the map.
    ComPtr<IExtentStack> history_ = Get(view_, &IActiveView::GetExtentHistory);
};

TEST_F(Extents, FitTheWindowAndRefuseWhatCannotBeShown) {
    EXPECT_OK(view_->SetExtent(MakeEnvelope({0, 0, 50, 50})));
    // The 50 by 50 square keeps its height and its centre at 25. The width doubles to 100, which
    // gives 25 - 50 = -25 and 25 + 50 = 75.
    EXPECT_TRUE(SameBounds(Extent(), {-25, 0, 75, 50}));

    // The three refusals differ: an empty envelope gives S_FALSE, null gives E_POINTER, and one
    // without width succeeds but changes nothing.
    EXPECT_RESULT(S_FALSE, view_->SetExtent(MakeEnvelope()));
    EXPECT_RESULT(E_POINTER, view_->SetExtent(nullptr));
    EXPECT_OK(view_->SetExtent(MakeEnvelope({5, 5, 5, 80})));
    EXPECT_TRUE(SameBounds(Extent(), {-25, 0, 75, 50}));

    // One degree of longitude on the equator.
    view_->SetExtent(MakeEnvelope({0, -0.01, 1, 0.01}, MakeSpatialReference(kLongitudeLatitude)));
    // A degree is 6378137 * pi / 180 = 111319.49 metres in Web Mercator. The envelope is far wider
    // than the window's proportions, so fitting adds height and leaves XMax alone.
    EXPECT_NEAR(BoundsOf(Extent()).XMax, 111319.49, 0.01);
}

TEST_F(Extents, FollowAResizedWindowWithoutAStepInTheHistory) {
    const int32_t steps = Get(history_, &IExtentStack::GetCount);
    SetFrame(400, 100);
    // The scale and the centre at x = 100 are kept. Twice the window width shows 400 units instead
    // of 200, from 100 - 200 to 100 + 200.
    EXPECT_TRUE(SameBounds(Extent(), {-100, 0, 300, 100}));
    EXPECT_EQ(Get(view_, &IActiveView::GetDeviceFrame), (RECT{0, 0, 400, 100}));
    EXPECT_EQ(Get(history_, &IExtentStack::GetCount), steps);
}

TEST_F(Extents, FullExtentComesFromAnOverrideTheLayersOrTheDisplay) {
    // Kept for the comparison further down, once the override has come and gone.
    const auto of_layers = Get(view_, &IActiveView::GetFullExtent);
    EXPECT_TRUE(BoundsOf(of_layers).Contains(WKSEnvelope{10, 10, 190, 90}));

    // An override is answered in the map's system, whatever the layers hold.
    const auto degrees = MakeSpatialReference(kLongitudeLatitude);
    map_->SetFullExtentOverride(MakeEnvelope({0, 0, 1, 0.5}, degrees));
    const WKSEnvelope fixed = BoundsOf(Get(view_, &IActiveView::GetFullExtent));
    EXPECT_NEAR(fixed.XMax, 111319.49, 0.01);
    EXPECT_NEAR(fixed.YMin, 0, 1e-6);
    map_->SetFullExtentOverride(nullptr);

    // Neither null nor an empty envelope becomes an override, so the extent of the layers is
    // answered again.
    EXPECT_RESULT(E_POINTER, view_->SetFullExtent(nullptr));
    EXPECT_RESULT(S_FALSE, view_->SetFullExtent(MakeEnvelope()));
    EXPECT_TRUE(SameBounds(Get(view_, &IActiveView::GetFullExtent), BoundsOf(of_layers)));

    // Without layers the display's bounds stand in.
    map_->ClearLayers();
    const auto bounds = Get(Transformation(), &IDisplayTransformation::GetBounds);
    EXPECT_TRUE(SameBounds(Get(view_, &IActiveView::GetFullExtent), BoundsOf(bounds)));
    // Without this check the comparison above could pass on two empty envelopes.
    EXPECT_FALSE(IsEmptyGeometry(bounds));
}

TEST_F(Extents, FollowTheDisplaysOwnTransformationBeyondHalfAPoint) {
    const int32_t steps = Get(history_, &IExtentStack::GetCount);
    // The window shows one map unit per point, so a shift of 0.2 is ignored and one of 5 is
    // followed. The history ends up two entries longer after both.
    Transformation()->SetVisibleBounds(MakeEnvelope({0.2, 0, 200.2, 100}));
    EXPECT_TRUE(SameBounds(Extent(), kWindowExtent)) << "a move of less than half a point";
    Transformation()->SetVisibleBounds(MakeEnvelope({5, 0, 205, 100}));
    EXPECT_TRUE(SameBounds(Extent(), {5, 0, 205, 100}));
    EXPECT_EQ(Get(history_, &IExtentStack::GetCount), steps + 2);

    const auto events = Face<ITransformEvents>();
    EXPECT_RESULT(E_POINTER, events->VisibleBoundsChanged(nullptr, VARIANT_FALSE));
    // A transformation that is not the display's own may report a change and gets S_OK, but
    // neither the extent nor the history moves.
    const auto elsewhere = Create<IDisplayTransformation>(CLSID_DisplayTransformation);
    elsewhere->SetVisibleBounds(MakeEnvelope({500, 0, 700, 100}));
    EXPECT_OK(events->VisibleBoundsChanged(elsewhere, VARIANT_FALSE));
    EXPECT_EQ(Get(history_, &IExtentStack::GetCount), steps + 2);
    EXPECT_TRUE(SameBounds(Extent(), {5, 0, 205, 100}));
}

TEST_F(Extents, AnnounceALayerThatCrossesItsScaleLimit) {
    // The limit is three times the current scale. An extent 400 wide doubles the scale and stays
    // below it, while 800 wide makes it four times as large and crosses it, which is announced as
    // a change of contents.
    layers_[0]->SetUpperScaleLimit(Get(map_, &IMap::GetMapScale) * 3);
    EventRecorder events(map_);
    view_->SetExtent(MakeEnvelope({0, 0, 400, 200}));
    EXPECT_EQ(events.Take(), Texts{});
    view_->SetExtent(MakeEnvelope({0, 0, 800, 400}));
    EXPECT_EQ(events.Take(), Texts{"contents"});
}

TEST_F(Extents, HistoryStepsBackAndForgetsWhatLayAhead) {
    history_->Reset();
    // Panning to 20 twice adds one entry, so the four pans leave 10, 20 and 30.
    for (const double x : {10, 20, 20, 30}) PanTo(x);
    EXPECT_EQ(Get(history_, &IExtentStack::GetCount), 3);
    EXPECT_RESULT(E_FAIL, history_->GoForward());

    EXPECT_OK(history_->GoBack());
    EXPECT_OK(history_->GoBack());
    // The second step reached the oldest entry, so a third fails and leaves the extent at 10.
    EXPECT_RESULT(E_FAIL, history_->GoBack());
    EXPECT_TRUE(SameBounds(Extent(), {10, 0, 210, 100}));
    EXPECT_OK(history_->GoForward());
    EXPECT_TRUE(SameBounds(Extent(), {20, 0, 220, 100}));
    EXPECT_TRUE(Get(history_, &IExtentStack::CanGoForward));

    // The history stands at 20 with 30 still ahead. The new extent drops 30 and takes over its
    // index 2, so the count stays at 3 and index 3 is out of range.
    PanTo(40);
    EXPECT_FALSE(Get(history_, &IExtentStack::CanGoForward));
    EXPECT_TRUE(SameBounds(Get(history_, &IExtentStack::GetItem, 2), {40, 0, 240, 100}));
    IEnvelope* beyond = nullptr;
    EXPECT_RESULT(E_INVALIDARG, history_->GetItem(3, &beyond));
    EXPECT_TRUE(Get(history_, &IExtentStack::CanGoBack));
    history_->GoBack();
    history_->GoBack();
    EXPECT_FALSE(Get(history_, &IExtentStack::CanGoBack));
    EXPECT_RESULT(E_POINTER, history_->CanGoBack(nullptr));
}

TEST_F(Extents, HistoryBringsBackTheScaleOnlyInAWindowOfTheSameWidth) {
    history_->Reset();
    // Half the width in the same window halves the scale. This is the scale that going back has to
    // restore.
    view_->SetExtent(MakeEnvelope({0, 0, 100, 50}));
    const double zoomed_in = Get(map_, &IMap::GetMapScale);
    PanTo(500);
    history_->GoBack();
    EXPECT_NEAR(Get(map_, &IMap::GetMapScale), zoomed_in, 1e-6);
    EXPECT_TRUE(SameBounds(Extent(), {0, 0, 100, 50}));

    history_->GoForward();
    // The window shrinks from 200 to 100 points. Fitting the stored 100 units now takes one unit
    // per point instead of half a unit, so the scale is doubled. The resize adds no entry.
    SetFrame(100, 100);
    EXPECT_OK(history_->GoBack());
    EXPECT_NEAR(Get(map_, &IMap::GetMapScale), 2 * zoomed_in, 1e-6) << "the extent fitted into the narrower window";
    EXPECT_EQ(Get(history_, &IExtentStack::GetCount), 2);

    // A map with nothing to show keeps no history.
    map_->ClearLayers();
    // The push reports success although nothing is stored, and the two earlier entries are gone as
    // well.
    EXPECT_OK(history_->PushExtent(MakeEnvelope(kWindowExtent)));
    EXPECT_EQ(Get(history_, &IExtentStack::GetCount), 0);
}

TEST_F(Extents, HistoryIsBoundedAndMayOutliveTheMap) {
    history_->Reset();
    // The pans go from 0 to 102, one more than the history holds, so the oldest is dropped and the
    // first entry starts at x = 1.
    for (int x = 0; x < 103; ++x) PanTo(x);
    EXPECT_EQ(Get(history_, &IExtentStack::GetCount), 102);
    EXPECT_TRUE(SameBounds(Get(history_, &IExtentStack::GetItem, 0), {1, 0, 201, 100}));
    EXPECT_RESULT(E_POINTER, history_->PushExtent(nullptr));

    // The history remains usable as an object but has no map to drive, so its calls return E_FAIL.
    view_.Reset();
    map_.Reset();
    EXPECT_RESULT(E_FAIL, history_->GoBack());
    EXPECT_RESULT(E_FAIL, history_->PushExtent(MakeEnvelope(kWindowExtent)));
}

TEST_F(Extents, StayFixedUnderARule) {
    const auto options = Face<IMapAutoExtentOptions>();
    options->SetAutoExtentBounds(MakeEnvelope({50, 0, 250, 100}));
    options->SetAutoExtentType(AutoExtentType::FixedExtent);
    // Switching to a fixed extent empties the history.
    EXPECT_EQ(Get(history_, &IExtentStack::GetCount), 0);
    // PanTo still gets S_OK, but the bounds of the rule stay in force.
    PanTo(500);
    EXPECT_TRUE(SameBounds(Get(Transformation(), &IDisplayTransformation::GetVisibleBounds), {50, 0, 250, 100}));
    EXPECT_TRUE(Get(Screen().As<IScreenDisplayActivity>(), &IScreenDisplayActivity::GetPanLocked));

    options->SetAutoExtentType(AutoExtentType::FixedScale);
    options->SetAutoExtentScale(5000);
    PanTo(500);
    // A fixed scale leaves the position free: the view keeps the centre of {500, 0, 700, 100},
    // which is 600, and the refresh sets the scale to 5000.
    view_->RefreshAll();
    EXPECT_NEAR(Get(map_, &IMap::GetMapScale), 5000, 1e-6);
    EXPECT_NEAR(BoundsOf(Extent()).Center().X, 600, 1e-6);
    EXPECT_FALSE(Get(Screen().As<IScreenDisplayActivity>(), &IScreenDisplayActivity::GetPanLocked));
}

TEST_F(Extents, FollowAnotherMapWithAMargin) {
    struct Case {
        AutoExtentType type;
        double margin;
        oxarUnits units;
        WKSEnvelope bounds;
    };
    const auto options = Face<IMapAutoExtentOptions>();
    options->SetAutoExtentSourceMap(OtherMap());
    // The frame margins below are measured against this size. One inch on every side leaves 2 by 1
    // inches for the source's 200 by 100 units, or 100 units per inch.
    map_->SetFrameSize(4, 3);
    // The source shows {1000, 0, 1200, 100}. A ratio of 1.5 makes it 300 by 150 around the same
    // centre; 0.02 kilometres adds 20 metres on every side; 72 points are one inch and add 100
    // units. Two inches on both sides use up the 4 inch frame, so that margin is ignored.
    for (const Case& each : {Case{AutoExtentType::SourceWithRatio, 1.5, oxarInches, {950, -25, 1250, 125}},
                             Case{AutoExtentType::SourceWithDistance, 0.02, oxarKilometers, {980, -20, 1220, 120}},
                             Case{AutoExtentType::SourceWithFrameMargin, 72, oxarPoints, {900, -100, 1300, 200}},
                             Case{AutoExtentType::SourceWithFrameMargin, 2, oxarInches, {1000, 0, 1200, 100}}}) {
        options->SetAutoExtentType(each.type);
        options->SetAutoExtentMargin(each.margin);
        options->SetAutoExtentMarginUnits(each.units);
        view_->RefreshAll();
        EXPECT_TRUE(SameBounds(Get(Transformation(), &IDisplayTransformation::GetVisibleBounds), each.bounds))
            << each.margin;
    }
    // A frame without a size leaves no room to measure a margin in, so the growth is 0 instead of
    // a division by zero.
    EXPECT_EQ(carto::GrowthForFrameMargin(kWindowExtent, 0, 0, 1), 0);
}

TEST_F(Extents, TakeInTheSourceLayersFeaturesUntilItLeavesTheMap) {
    const auto options = Face<IMapAutoExtentOptions>();
    // The first box overlaps the source map's extent and stretches it to 1400 by 150. The second
    // lies far outside and must not count, or the result would reach to 5100.
    const auto parcels = Boxes("parcels", kRed, {{1150, 50, 1400, 150}, {5000, 0, 5100, 100}});
    // A layer has to be in the map before it can be a source.
    EXPECT_RESULT(E_INVALIDARG, options->SetAutoExtentSourceLayer(parcels));
    map_->AddLayer(parcels);
    options->SetAutoExtentSourceLayer(parcels);
    options->SetAutoExtentSourceMap(OtherMap());
    options->SetAutoExtentType(AutoExtentType::SourceWithRatio);
    view_->RefreshAll();
    EXPECT_TRUE(SameBounds(Get(Transformation(), &IDisplayTransformation::GetVisibleBounds), {1000, 0, 1400, 150}));

    map_->DeleteLayer(parcels);
    // The refresh notices that the source layer is gone. It ends the rule altogether and lets go
    // of the source map too.
    view_->RefreshAll();
    EXPECT_EQ(Get(options, &IMapAutoExtentOptions::GetAutoExtentType), AutoExtentType::None);
    EXPECT_FALSE(Get(options, &IMapAutoExtentOptions::GetAutoExtentSourceMap));
}

TEST_F(Extents, RuleSettingsAnswerForTheViewUntilTheyAreSet) {
    const auto options = Face<IMapAutoExtentOptions>();
    // Until a scale is set, the getter answers with the view's current one. Afterwards it returns
    // the stored value, even though no rule is in force.
    EXPECT_NEAR(Get(options, &IMapAutoExtentOptions::GetAutoExtentScale), Get(map_, &IMap::GetMapScale), 1e-9);
    options->SetAutoExtentScale(5000);
    EXPECT_EQ(Get(options, &IMapAutoExtentOptions::GetAutoExtentScale), 5000);
    EXPECT_EQ(Get(options, &IMapAutoExtentOptions::GetAutoExtentMargin), 0);
    EXPECT_EQ(Get(options, &IMapAutoExtentOptions::GetAutoExtentMarginUnits), oxarInches);
    options->SetAutoExtentMargin(0.25);
    EXPECT_EQ(Get(options, &IMapAutoExtentOptions::GetAutoExtentMargin), 0.25);

    options->SetAutoExtentBounds(MakeEnvelope({50, 0, 250, 100}));
    // Stored bounds stay hidden behind the view's own extent until the type is FixedExtent.
    // Setting null under that type clears them, and the getter then returns nothing.
    EXPECT_TRUE(SameBounds(Get(options, &IMapAutoExtentOptions::GetAutoExtentBounds), kWindowExtent));
    options->SetAutoExtentType(AutoExtentType::FixedExtent);
    EXPECT_TRUE(SameBounds(Get(options, &IMapAutoExtentOptions::GetAutoExtentBounds), {50, 0, 250, 100}));
    options->SetAutoExtentBounds(nullptr);
    EXPECT_FALSE(Get(options, &IMapAutoExtentOptions::GetAutoExtentBounds));

    EXPECT_FALSE(Get(options, &IMapAutoExtentOptions::GetAutoExtentSourceLayer));
    options->SetAutoExtentSourceLayer(layers_[1]);
    EXPECT_TRUE(SameObject(Get(options, &IMapAutoExtentOptions::GetAutoExtentSourceLayer), layers_[1]));
    EXPECT_OK(options->SetAutoExtentSourceLayer(nullptr));
    EXPECT_FALSE(Get(options, &IMapAutoExtentOptions::GetAutoExtentSourceLayer));

    struct Locks {
        int32_t type;
        VARIANT_BOOL zoom, pan;
    };
    // Zoom and pan are locked separately: type 1 locks the zoom but lets the view pan, 0 and 6
    // lock neither, and the other values tried, -1 among them, lock both.
    for (const Locks& each : {Locks{-1, VARIANT_TRUE, VARIANT_TRUE}, Locks{0, VARIANT_FALSE, VARIANT_FALSE},
                              Locks{1, VARIANT_TRUE, VARIANT_FALSE}, Locks{2, VARIANT_TRUE, VARIANT_TRUE},
                              Locks{5, VARIANT_TRUE, VARIANT_TRUE}, Locks{6, VARIANT_FALSE, VARIANT_FALSE},
                              Locks{7, VARIANT_TRUE, VARIANT_TRUE}}) {
        options->SetAutoExtentType(static_cast<AutoExtentType>(each.type));
        EXPECT_EQ(Get(options, &IMapAutoExtentOptions::IsZoomLocked), each.zoom) << each.type;
        EXPECT_EQ(Get(options, &IMapAutoExtentOptions::IsPanLocked), each.pan) << each.type;
    }
    EXPECT_RESULT(E_POINTER, options->IsPanLocked(nullptr));
}

TEST_F(Extents, ClipSettingsAreKeptAsCopiesAndAClearedViewStartsThemAgain) {
    const auto clip = Face<IMapClipOptions>();
    EXPECT_EQ(Get(clip, &IMapClipOptions::GetClipOptionValue), VARIANT_TRUE);
    EXPECT_OK(clip->SetClipOptionValue(VARIANT_FALSE));
    EXPECT_EQ(Get(clip, &IMapClipOptions::GetClipOptionValue), VARIANT_FALSE);

    const auto shape = Face<IClipShapeSettings>();
    // Reads the four settings anew at each call, in the order kind, filter, units, option.
    const auto values = [&] {
        return std::vector<int16_t>{
            Get(shape, &IClipShapeSettings::GetClipShapeKind), Get(shape, &IClipShapeSettings::GetClipShapeFilter),
            Get(shape, &IClipShapeSettings::GetClipShapeUnits), Get(shape, &IClipShapeSettings::GetClipShapeOption)};
    };
    EXPECT_EQ(values(), (std::vector<int16_t>{0, 0, -1, -1}));
    EXPECT_FALSE(Get(shape, &IClipShapeSettings::GetClipShapeSource));
    EXPECT_FALSE(Get(shape, &IClipShapeSettings::GetClipShapeEnvelope));

    shape->SetClipShapeKind(3);
    shape->SetClipShapeFilter(4);
    shape->SetClipShapeUnits(5);
    shape->SetClipShapeOption(6);
    EXPECT_EQ(values(), (std::vector<int16_t>{3, 4, 5, 6}));
    const ComPtr<IUnknown> source = MakeEnvelope();
    shape->SetClipShapeSource(source);
    EXPECT_TRUE(SameObject(Get(shape, &IClipShapeSettings::GetClipShapeSource), source)) << "the source is not copied";
    const auto envelope = MakeEnvelope({1, 2, 3, 4});
    shape->SetClipShapeEnvelope(envelope);
    // Changes the caller's envelope after it was stored. The map must still answer with the old
    // corners, and with a new copy each time.
    envelope->PutCoords(0, 0, 9, 9);
    const auto kept = Get(shape, &IClipShapeSettings::GetClipShapeEnvelope);
    EXPECT_TRUE(SameBounds(kept, {1, 2, 3, 4}));
    EXPECT_FALSE(SameObject(kept, Get(shape, &IClipShapeSettings::GetClipShapeEnvelope)));

    // The border is a copy both ways, so what a caller does to one does not reach the map.
    const auto border = Create<ISymbolBorder>(CLSID_SymbolBorder);
    EXPECT_OK(clip->SetClipBorder(border));
    const auto first = Get(clip, &IMapClipOptions::GetClipBorder);
    const auto second = Get(map_, &IMap::GetClipBorder);
    EXPECT_TRUE(first && second);
    EXPECT_FALSE(SameObject(first, second));
    EXPECT_FALSE(SameObject(first, border));
    EXPECT_OK(map_->SetClipBorder(nullptr));
    // Starts out non-null, so the test can tell a getter that writes null from one that leaves the
    // pointer untouched. It holds no reference, so overwriting it leaks nothing.
    IBorder* none = border;
    EXPECT_OK(clip->GetClipBorder(&none));
    EXPECT_EQ(none, nullptr);

    view_->ClearView();
    // A cleared view differs from a new map in one value: the kind is 1, where it was 0 at first.
    EXPECT_EQ(values(), (std::vector<int16_t>{1, 0, -1, -1}));
    EXPECT_FALSE(Get(shape, &IClipShapeSettings::GetClipShapeSource));
    EXPECT_FALSE(Get(shape, &IClipShapeSettings::GetClipShapeEnvelope));
}

TEST_F(Extents, ClipFollowsItsType) {
    const auto options = Face<IMapClipOptions>();
    const auto clip = [&] { return Get(map_, &IMap::GetClipGeometry); };
    // Setting a geometry also switches the type to Custom, and the envelope comes back as a
    // polygon. With the type None the map answers no clip at all.
    map_->SetClipGeometry(MakeEnvelope({1, 2, 3, 4}));
    EXPECT_EQ(Get(options, &IMapClipOptions::GetClipType), ClipType::Custom);
    EXPECT_EQ(Get(clip(), &IGeometry::GetGeometryType), GeometryType::Polygon);
    options->SetClipType(ClipType::None);
    EXPECT_FALSE(clip());

    const auto other = OtherMap();
    // A map may not take its clip from itself. The longer loop, through a second map, is accepted
    // and has to end by itself, as tried below.
    EXPECT_RESULT(E_INVALIDARG, options->SetClipMap(map_));
    options->SetClipMap(other);
    options->SetClipType(ClipType::MapShape);
    EXPECT_TRUE(SameBounds(clip(), {1000, 0, 1200, 100}));

    // Two maps that clip to each other must not ask each other for ever.
    other.As<IMapClipOptions>()->SetClipMap(map_);
    other.As<IMapClipOptions>()->SetClipType(ClipType::MapShape);
    EXPECT_TRUE(clip());
    // Breaks the loop, so that the two maps no longer refer to each other when the test ends.
    options->SetClipMap(nullptr);
}

/// A group that also wants to know the current page.
struct PagedLayer final : Extended<IPageAwareLayer, IPageReceiver> {
    PagedLayer() : Extended(CLSID_GroupLayer) {}
    HRESULT SetPageName(BSTR name) override { return Store(page_name, name); }
    // Notes whether there is a page and keeps no reference to it.
    HRESULT SetPage(IUnknown* page) override { return Store(has_page, page != nullptr); }

    std::u16string page_name;
    bool has_page = false;
};

TEST_F(Extents, FollowThePagesOfAnIndex) {
    // Kept by its own type, so that the test can read the fields the map sets through the
    // interfaces.
    const auto paged = Make<PagedLayer>();
    map_->AddLayer(paged.As<ILayer>());
    const auto pages = Create<IPageIndex>(CLSID_PageIndex);
    pages->AddPage(BString(u"west"), MakeRectangle({0, 0, 100, 50}), 0);
    pages->AddPage(BString(u"east"), MakeRectangle({100, 0, 200, 50}), 0);
    pages.As<IPageIndexMap>()->SetMap(map_);
    Face<IMapClipOptions>()->SetClipType(ClipType::PageShape);

    // Pages count from 0, so 1 is "east". Its 100 by 50 shape has the window's proportions, which
    // lets extent and clip match it exactly.
    EXPECT_OK(pages->SetCurrentPage(1));
    EXPECT_TRUE(SameBounds(Extent(), {100, 0, 200, 50}));
    EXPECT_TRUE(SameBounds(Get(map_, &IMap::GetClipGeometry), {100, 0, 200, 50}));
    EXPECT_TRUE(paged->has_page);
    EXPECT_EQ(paged->page_name, u"east");

    // Detaching the index tells the layer that there is no page any more: it gets null and an
    // empty name.
    pages.As<IPageIndexMap>()->SetMap(nullptr);
    EXPECT_FALSE(paged->has_page);
    EXPECT_EQ(paged->page_name, u"");

    // An index that drives another map only lends this one its page.
    const auto other = Create<IActiveView>(CLSID_Map);
    pages.As<IPageIndexMap>()->SetMap(other.As<IMap>());
    other->SetExtent(MakeEnvelope({0, 0, 10, 10}));
    // The call is made by hand, since the index now serves the other map. This map passes the page
    // on to its layers and leaves the other map's extent as it was.
    EXPECT_OK(Face<IPageIndexClient>()->OnPageChanged(pages));
    EXPECT_TRUE(SameBounds(Get(other, &IActiveView::GetExtent), {0, 0, 10, 10}));
    EXPECT_EQ(paged->page_name, u"east");
    // Undoes both links, from the index to the other map and from this map to the index.
    pages.As<IPageIndexMap>()->SetMap(nullptr);
    EXPECT_OK(Face<IPageIndexClient>()->PutPageIndex(nullptr));
}

TEST_F(Extents, AreaShapeTurnsWithTheDisplay) {
    Transformation()->SetRotation(90);
    Face<IViewAdmin>()->SetDisplayAreaShape(nullptr);
    const auto frame = Transformation().As<ITransformationFrame>();
    EXPECT_TRUE(Get(frame, &ITransformationFrame::GetUseFrameShape));
    // The shape is the visible extent turned about its centre (100, 50): 200 by 100 becomes 100 by
    // 200, so x runs over 100 ± 50 and y over 50 ± 100. The output frame below is not turned.
    EXPECT_TRUE(SameBounds(Get(frame, &ITransformationFrame::GetFrameShape), {50, -50, 150, 150}));
    EXPECT_EQ(Get(Face<IActiveViewAdmin>(), &IActiveViewAdmin::GetOutputFrame), kWindowFrame);
    EXPECT_OK(Face<IViewAdmin>()->ClearDisplayAreaShape());
    EXPECT_FALSE(Get(frame, &ITransformationFrame::GetUseFrameShape));
}

TEST(ViewGeometry, SnapsAndWidensBounds) {
    // The bounds measure 100.25 by 49.75 and come back in the reference's size, 100 by 50. The
    // lower left corner moves from 0.25 to 0 in x and stays at 0.5 in y.
    EXPECT_EQ(carto::SnapToReference({0.25, 0.5, 100.5, 50.25}, {0, 0, 100, 50}, 0.5),
              (WKSEnvelope{0, 0.5, 100, 50.5}));
    // Bounds grow about their centre and do not shrink. Proportions of 4 to 2 widen the square
    // from 10 to 20, and 2 to 4 raise its height in the same way.
    EXPECT_EQ(carto::WidenToProportions({0, 0, 10, 10}, {0, 0, 4, 2}), (WKSEnvelope{-5, 0, 15, 10}));
    EXPECT_EQ(carto::WidenToProportions({0, 0, 10, 10}, {0, 0, 2, 4}), (WKSEnvelope{0, -5, 10, 15}));
}

}  // namespace
}  // namespace oxar::test

/*
 * Checks what the view announces and marks for redrawing when something changes. Three things are
 * observed: the drawing events that a listener on the map receives, the dirty flags of the
 * display's caches, and the area the screen holds as invalid. The tests mostly activate the view,
 * draw once so that nothing is pending, make one change and then look at these. The last one works
 * on the object that gathers shapes and features and turns them into an invalid area on whichever
 * display it is given.
 */
#include "oxar/carto/invalid_area.h"
#include "oxar/suite/basics.h"
#include "oxar/suite/graphics.h"
#include "oxar/suite/selection.h"
#include "view_fixture.h"

namespace oxar::test {
namespace {

class Refresh : public ViewTest {
protected:
    /// A graphics layer that is shown counts as content even while it is empty.
    Refresh() { Get(map_, &IMap::GetBasicGraphicsLayer).As<ILayer>()->SetVisible(VARIANT_FALSE); }

    // Asked afresh each time, because the cache that serves a phase can change between refreshes.
    CacheId CacheOf(ViewPhase phase, ILayer* layer = nullptr) {
        return Get(view_, &IActiveView::GetPhaseCacheId, phase, layer);
    }
    bool IsDirty(CacheId cache) { return Get(Screen(), &IScreenDisplay::IsCacheDirty, cache); }
    ComPtr<IGeometry> InvalidatedArea() { return Get(Screen(), &IDisplay::GetInvalidArea); }
};

TEST_F(Refresh, IsHeardOnceAndOnlyWhileActive) {
    AddThreeLayers();
    EventRecorder events(map_);
    view_->PartialRefresh(ViewPhase::Geography, nullptr, nullptr);
    EXPECT_EQ(events.TakeDrawing(), Texts{});

    Activate();
    // Discards the events that activation itself caused.
    events.TakeDrawing();
    view_->RefreshAll();
    view_->PartialRefresh(ViewPhase::Geography | ViewPhase::Background, nullptr, nullptr);
    EXPECT_EQ(events.TakeDrawing(), (Texts{"refreshed 65535", "refreshed 3"}));

    // Nothing is in these phases, until a sink says that it draws in one.
    const ViewPhase empty = ViewPhase::Graphics | ViewPhase::GeoSelection | ViewPhase::GraphicSelection;
    view_->PartialRefresh(empty, nullptr, nullptr);
    // The tracker is no layer of the map, so a refresh for it announces nothing.
    view_->PartialRefresh(ViewPhase::Geography, tracker_, nullptr);
    EXPECT_EQ(events.TakeDrawing(), Texts{});
    // Flagging one of the three phases is enough: the event then carries the whole requested mask,
    // 4 + 8 + 16 = 28.
    Face<IViewManager>()->SetPhaseFlag(ViewPhase::GraphicSelection, VARIANT_TRUE);
    view_->PartialRefresh(empty, nullptr, nullptr);
    EXPECT_EQ(events.TakeDrawing(), Texts{"refreshed 28"});
}

TEST_F(Refresh, PassesOnWhatOthersInvalidate) {
    AddThreeLayers();
    Activate();
    EventRecorder events(map_);
    // These calls go to the screen directly, not through the view. Four caches give only three
    // events: kNoCache is silent, and the others are reported as 65535, 32 and 2.
    for (const CacheId cache : {kNoCache, kAllCaches, kCompositeCache, CacheOf(ViewPhase::Geography, layers_[0])}) {
        Screen()->Invalidate(nullptr, VARIANT_TRUE, cache);
    }
    EXPECT_EQ(events.TakeDrawing(), (Texts{"refreshed 65535", "refreshed 32", "refreshed 2"}));
}

TEST_F(Refresh, FollowsAScroll) {
    AddThreeLayers();
    Activate();
    DrawScreen();
    EventRecorder events(map_);
    // For the view's own screen a scroll only leads to one drawing, and nothing becomes invalid.
    Face<IDisplayEvents>()->Scrolled(Screen(), 5, 0);
    EXPECT_EQ(events.TakeDrawing(), Texts{"drew 32"});
    EXPECT_FALSE(InvalidatedArea());

    // Another display moves its contents to the left, then down.
    const auto other = Create<IDisplay>(CLSID_PlainDisplay);
    other->SetTransformation(Transformation());
    // Moving the contents 30 to the left uncovers a strip at the right edge, from 170 to 200.
    Face<IDisplayEvents>()->Scrolled(other, -30, 0);
    EXPECT_TRUE(SameBounds(InvalidatedArea(), {170, 0, 200, 100}));
    // Clears the first strip, so that the next check sees only what the downward move uncovers:
    // the top 20 units, from 80 to 100.
    DrawScreen();
    events.TakeDrawing();
    Face<IDisplayEvents>()->Scrolled(other, 0, 20);
    EXPECT_TRUE(SameBounds(InvalidatedArea(), {0, 80, 200, 100}));
    EXPECT_EQ(events.TakeDrawing(), Texts{});
}

TEST_F(Refresh, KeepsAnAnnotationCacheOnlyWhileThereAreLabels) {
    const auto land = Boxes("land", kGreen, {{20, 20, 100, 80}}).As<ILabelledLayer>();
    map_->AddLayer(land);
    Activate();
    EXPECT_EQ(CacheOf(ViewPhase::Graphics), kCompositeCache);

    land->SetShowLabels(VARIANT_TRUE);
    // The phase gets a cache of its own only with this refresh after labels were switched on, and
    // loses it again the same way further down.
    view_->PartialRefresh(ViewPhase::Graphics, nullptr, nullptr);
    const CacheId annotation = CacheOf(ViewPhase::Graphics);
    EXPECT_GT(annotation, 0);
    DrawScreen();
    EXPECT_FALSE(IsDirty(annotation));
    // Labels depend on the features, so refreshing the layer's geography has to make the
    // annotation cache dirty too.
    view_->PartialRefresh(ViewPhase::Geography, land, nullptr);
    EXPECT_TRUE(IsDirty(annotation));
    DrawScreen();

    land->SetShowLabels(VARIANT_FALSE);
    view_->PartialRefresh(ViewPhase::Graphics, nullptr, nullptr);
    EXPECT_EQ(CacheOf(ViewPhase::Graphics), kCompositeCache);
    const Picture screen = DrawScreen();
    EXPECT_EQ(screen.Differences(Output()), 0) << "the labels are gone from the screen";
}

TEST_F(Refresh, NarrowsASelectionToItsFeaturesUnlessTheyAreMany) {
    std::vector<WKSEnvelope> strips;
    // A hundred strips, each half a unit wide with a gap of the same width to the next.
    for (double x = 50; x < 150; ++x) strips.push_back({x + 0.25, 40, x + 0.75, 60});
    const auto layer = Boxes("strips", kGreen, strips);
    map_->AddLayer(layer);
    Activate();
    // Draws first so that all caches are clean, then selects and refreshes. Only the selection's
    // cache may become dirty; the layer's own picture stays valid.
    const auto refresh_selection_of = [&](const WKSEnvelope& box) {
        DrawScreen();
        map_->SelectByShape(MakeEnvelope(box), nullptr, VARIANT_FALSE);
        view_->PartialRefresh(ViewPhase::GeoSelection, nullptr, nullptr);
        EXPECT_FALSE(IsDirty(CacheOf(ViewPhase::Geography, layer)));
        EXPECT_TRUE(IsDirty(CacheOf(ViewPhase::GeoSelection)));
        return BoundsOf(InvalidatedArea());
    };
    // Selects the strips that begin at 50.25, 51.25 and 52.25. The area has to cover them with
    // some margin but stay near them, while selecting all hundred invalidates the whole window.
    const WKSEnvelope few = refresh_selection_of({50, 0, 53, 100});
    EXPECT_TRUE(few.Contains(WKSEnvelope{50, 39.9, 53, 60.1}));
    EXPECT_TRUE((WKSEnvelope{35, 25, 68, 75}).Contains(few));
    EXPECT_TRUE(refresh_selection_of(kWindowExtent).Contains(kWindowExtent));
}

TEST_F(Refresh, InvalidAreaCoversWhatWasAddedWithAMargin) {
    const auto land = Boxes("land", kGreen, {{100, 40, 120, 50}}).As<IFeatureLayer>();
    map_->AddLayer(land);
    Activate();
    DrawScreen();

    const auto area = Create<IInvalidArea3>(CLSID_InvalidArea);
    EXPECT_RESULT(E_UNEXPECTED, area->Invalidate(kAllCaches));
    EXPECT_RESULT(E_POINTER, area->AddFeature(nullptr, nullptr));
    EXPECT_FALSE(Get(area, &IInvalidArea::GetDisplay));
    EXPECT_RESULT(E_POINTER, area->SetDisplay(nullptr));
    area->SetDisplay(Screen());
    EXPECT_TRUE(SameObject(Get(area, &IInvalidArea::GetDisplay), Screen()));
    // An object without a shape is accepted but adds nothing, so the following Invalidate succeeds
    // and leaves no area.
    EXPECT_OK(area->Add(tracker_));
    EXPECT_OK(area->Invalidate(kAllCaches));
    EXPECT_FALSE(InvalidatedArea());

    const auto set = Create<ISet>(CLSID_ObjectSet);
    set->Add(MakePoint({30, 30}));
    set->Add(tracker_);
    // The members of a set are added one by one and the tracker is passed over. The point at 30
    // gets the default margin of 10 on each side.
    area->Add(set);
    area->Invalidate(kAllCaches);
    EXPECT_TRUE(SameBounds(InvalidatedArea(), {20, 20, 40, 40}));

    // At 96 dots per inch, 12 points are 16 pixels.
    const auto feature = Get(Get(land, &IFeatureLayer::GetFeatureClass), &IFeatureClass::GetFeature, 1);
    EXPECT_OK(area->AddFeature(feature, MakeFillSymbol(kRed).As<ISymbol>()));
    area->AddFeature(feature, MakeMarkerSymbol(kRed, 12).As<ISymbol>());
    // Clears the screen's invalid area but not what `area` has gathered, so the point still counts
    // below.
    DrawScreen();
    area->InvalidateWithMargin(kAllCaches, 3);
    // The point is widened by 4, from 30 to 26. The feature with the marker is widened by 20, from
    // 120 to 140 and from 40 to 20, which is the marker's 16 more.
    EXPECT_TRUE(SameBounds(InvalidatedArea(), {26, 20, 140, 70}));

    // The features of an enumeration count without a symbol.
    map_->SelectByShape(MakeEnvelope({105, 45, 106, 46}), nullptr, VARIANT_FALSE);
    const auto selected = Create<IInvalidArea>(CLSID_InvalidArea);
    selected->SetDisplay(Screen());
    EXPECT_OK(selected->Add(Get(map_, &IMap::GetFeatureSelection).As<IUnknown>()));
    DrawScreen();
    selected->Invalidate(kAllCaches);
    // The selected box of 100 to 120 by 40 to 50, again with the default margin of 10.
    EXPECT_TRUE(SameBounds(InvalidatedArea(), {90, 30, 130, 60}));

    // What was gathered follows a display in another coordinate system.
    const auto degrees = MakeSpatialReference(kLongitudeLatitude);
    const auto other = Create<IScreenDisplay>(CLSID_ScreenDisplay);
    const auto transformation = Get(other, &IDisplay::GetTransformation);
    transformation->SetSpatialReference(degrees);
    transformation->SetDeviceFrame(&kWindowFrame);
    transformation->SetVisibleBounds(MakeEnvelope({-2, -1, 2, 1}, degrees));
    const auto east = Create<IInvalidArea3>(CLSID_InvalidArea);
    east->SetDisplay(Screen());
    // In Web Mercator 111319.49 metres are one degree of longitude, so on the display in degrees
    // the point has to appear at (1, 0).
    east->Add(MakePoint({111319.49, 0}, MakeSpatialReference(kWebMercator)));
    east->SetDisplay(other);
    EXPECT_OK(east->InvalidateWithMargin(kAllCaches, 0));
    EXPECT_TRUE(SameBounds(Get(other, &IDisplay::GetInvalidArea), {1, 0, 1, 0}, 1e-7));

    // Any display is asked, and answers for itself: a plain one keeps no picture to invalidate.
    const auto plain = Create<IDisplay>(CLSID_PlainDisplay);
    ASSERT_FALSE(Supports<IScreenDisplay>(plain));
    Get(plain, &IDisplay::GetTransformation)->SetDeviceFrame(&kWindowFrame);
    east->SetDisplay(plain);
    // S_FALSE is still a success code, so a caller that tests only for failure will not notice
    // that nothing was invalidated.
    EXPECT_RESULT(S_FALSE, east->Invalidate(kAllCaches));
    EXPECT_RESULT(S_FALSE, east->InvalidateWithMargin(kAllCaches, 2));
}

}  // namespace
}  // namespace oxar::test

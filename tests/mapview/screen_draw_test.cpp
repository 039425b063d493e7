/*
 * Draws a small map of three overlapping layers to bitmaps and to a window, then checks both the
 * pixels and how often each layer was asked to draw. A typical test draws once to fill the caches,
 * changes or invalidates something, and draws again. TakeDraws zeroes the counters as it reads
 * them, so an expectation covers only the draws since the last reading. Counts follow layers_:
 * index 0 is the top layer (red), 1 is green and 2 is the bottom one (blue). Hooks on the layers
 * let a test cancel, fail or re-enter a draw midway.
 */
#include "oxar/carto/view_options.h"
#include "oxar/com/errors.h"
#include "oxar/suite/basemap_layers.h"
#include "oxar/suite/basics.h"
#include "oxar/suite/elements.h"
#include "support/extended_objects.h"
#include "view_fixture.h"

namespace oxar::test {
namespace {

class ScreenDraw : public ViewTest {
protected:
    // The layers go in before Activate, whose closing RefreshAll then covers them, so the first
    // draw of a test starts with nothing cached.
    ScreenDraw() {
        AddThreeLayers();
        Activate();
    }

    // Draws to the window's own device context instead of a bitmap, which is what makes the
    // foreground notice "drew 32" come. It passes tracker_, so a layer's hook can cancel the draw.
    // The context has to go back through ReleaseDC.
    void DrawWindow() {
        const HDC dc = GetDC(window_.get());
        EXPECT_OK(view_->Draw(ToOleHandle(dc), tracker_));
        ReleaseDC(window_.get(), dc);
    }

    void ExpectScreenMatchesOutput() {
        const Picture screen = DrawScreen();
        EXPECT_EQ(screen.Differences(Output()), 0);
    }
};

TEST_F(ScreenDraw, PaintsLayersFromTheBottomUpAndThenOnlyCopies) {
    const Picture first = DrawScreen();
    // The first three points tell the order of the layers: x 60 lies in both red (10 to 70) and
    // green (50 to 130), and x 120 in both green and blue (110 to 190). The upper layer must win
    // each time.
    EXPECT_EQ(first.At(60, 50), kRed);
    EXPECT_EQ(first.At(120, 50), kGreen);
    EXPECT_EQ(first.At(150, 50), kBlue);
    EXPECT_EQ(first.At(5, 5), kWhite);
    EXPECT_EQ(TakeDraws(), (Counts{1, 1, 1}));

    // With a tolerance of 0 the second picture must equal the first exactly, although no layer is
    // asked to draw again.
    EXPECT_EQ(DrawScreen().Differences(first, 0), 0);
    EXPECT_EQ(TakeDraws(), (Counts{0, 0, 0}));
}

TEST_F(ScreenDraw, MatchesOutputWithLabelsSelectionAndRotation) {
    const auto towns = Boxes("towns", MakeRgb(250, 220, 120), {{20, 5, 90, 25}, {120, 70, 180, 95}});
    towns.As<ILabelledLayer>()->SetShowLabels(VARIANT_TRUE);
    map_->AddLayer(towns);
    // The box from (30, 10) to (31, 11) touches only the first town, which spans y 5 to 25. Red,
    // the nearest other layer, begins at y 30.
    map_->SelectByShape(MakeEnvelope({30, 10, 31, 11}), nullptr, VARIANT_FALSE);
    Transformation()->SetRotation(20);
    Face<IViewRefresh>()->RebuildLayerCaches();

    const Picture screen = DrawScreen();
    // Up to 8 steps of difference per colour channel are allowed here between the screen and the
    // output. The later comparison of two screen drawings uses the default tolerance.
    EXPECT_EQ(screen.Differences(Output(), 8), 0);

    // The labels and the selection now come from their caches.
    Face<IViewRefresh>()->PartialRefresh(ViewPhase::Foreground | ViewPhase::Background, nullptr, nullptr);
    EXPECT_EQ(DrawScreen().Differences(screen), 0);
}

TEST_F(ScreenDraw, AnnouncesItsPhasesInOrder) {
    Face<IViewManager>()->SetPerLayerNotices(VARIANT_TRUE);
    // With green hidden, no finished notice for layer 1 may turn up between those of layers 2 and
    // 0.
    layers_[1]->SetVisible(VARIANT_FALSE);
    EventRecorder events(map_);
    DrawWindow();
    Texts heard = events.TakeDrawing();
    // Keeps only the layer notices that end in " 1", such as "drew layer 2 1". Notices of whole
    // phases, such as "drew 64", don't start with "drew layer" and stay.
    std::erase_if(heard,
                  [](const std::string& text) { return text.starts_with("drew layer") && !text.ends_with(" 1"); });
    EXPECT_EQ(heard, (Texts{"drew 64", "drew 1", "drew layer 2 1", "drew layer 0 1", "drew 2", "drew 8", "drew 4",
                            "drew 32"}));

    // Everything but the foreground now comes from caches, so only its notice is left.
    DrawWindow();
    EXPECT_EQ(events.TakeDrawing(), Texts{"drew 32"});
    DrawScreen();
    EXPECT_EQ(events.TakeDrawing(), Texts{}) << "a bitmap gets no foreground";
}

TEST_F(ScreenDraw, RedrawsOnlyTheInvalidatedLayer) {
    const Picture whole = DrawScreen();
    for (size_t index = 0; index < layers_.size(); ++index) {
        // Both ways of invalidating a single layer must have the same effect: by phase with the
        // layer as the object, and through RefreshLayer.
        for (const bool by_phase : {true, false}) {
            // Drops the counts of the draws before, so that for index 1 exactly {0, 1, 0} is
            // expected below.
            TakeDraws();
            ILayer* const layer = layers_[index];
            EXPECT_OK(by_phase ? view_->PartialRefresh(ViewPhase::Geography, layer, nullptr)
                               : Face<IViewRefresh>()->RefreshLayer(layer));
            EXPECT_EQ(DrawScreen().Differences(whole, 0), 0) << index;
            Counts expected(layers_.size());
            expected[index] = 1;
            EXPECT_EQ(TakeDraws(), expected);
        }
    }

    // A layer that is not in the map may be drawn by any of its layers.
    EXPECT_OK(view_->PartialRefresh(ViewPhase::Geography, Boxes("elsewhere", kBlack, {kWindowExtent}), nullptr));
    DrawScreen();
    EXPECT_EQ(TakeDraws(), (Counts{1, 1, 1}));
    // RefreshLayer accepts only layers and answers E_INVALIDARG to another kind of object, here
    // the tracker.
    EXPECT_RESULT(E_INVALIDARG, Face<IViewRefresh>()->RefreshLayer(tracker_));
}

TEST_F(ScreenDraw, RedrawsLayersThatShareACacheTogether) {
    // Red and green give up their own caches and, being neighbours, end up in a common one. Blue
    // keeps its own.
    layers_[0]->SetCached(VARIANT_FALSE);
    layers_[1]->SetCached(VARIANT_FALSE);
    Face<IViewRefresh>()->RebuildLayerCaches();
    const Picture whole = DrawScreen();
    TakeDraws();

    view_->PartialRefresh(ViewPhase::Geography, static_cast<ILayer*>(layers_[0]), nullptr);
    EXPECT_EQ(DrawScreen().Differences(whole, 0), 0);
    // Refreshing red empties the shared cache, so green has to draw again too, while blue is
    // copied.
    EXPECT_EQ(TakeDraws(), (Counts{1, 1, 0}));
}

TEST_F(ScreenDraw, DoesNotCopyStaleCachesFromBelowARefreshedLayer) {
    DrawScreen();
    // Only red is invalidated, and the extent moves before anything is drawn. The caches of green
    // and blue still show the old extent at this point, so copying them would put their boxes 40
    // units off.
    view_->PartialRefresh(ViewPhase::Geography, static_cast<ILayer*>(layers_[0]), nullptr);
    view_->SetExtent(MakeEnvelope({40, 0, 240, 100}));
    ExpectScreenMatchesOutput();
}

TEST_F(ScreenDraw, KeepsTheBackgroundWhenTheBottomLayerIsHiddenOrClippedAway) {
    const auto background = Create<ISymbolBackground>(CLSID_SymbolBackground);
    background->SetFillSymbol(MakeFillSymbol(kBlack));
    Face<IMapAdmin>()->SetBackground(background);
    // The point (150, 50) lies in blue's box and right of green's, which ends at 130. Without blue
    // it shows the background.
    layers_[2]->SetVisible(VARIANT_FALSE);
    view_->RefreshAll();
    EXPECT_EQ(DrawScreen().At(150, 50), kBlack);

    // Draws, then invalidates just the composite, so that the next draw must put it together again
    // from the caches below it. The background has to survive that step as well as the first draw.
    const auto recomposed = [&] {
        DrawScreen();
        Screen()->Invalidate(nullptr, VARIANT_FALSE, kCompositeCache);
        return DrawScreen().At(150, 50);
    };
    EXPECT_EQ(recomposed(), kBlack);

    // This clip area lies far to the right of all three boxes, so every layer is clipped away.
    map_->SetClipGeometry(MakeEnvelope({1000, 0, 1100, 100}));
    view_->RefreshAll();
    EXPECT_EQ(recomposed(), kBlack);

    // Red is freed from the clipping, which gives a layer that draws above a bottom layer that
    // does not. Red ends at x 70, so the tested point still shows background.
    const auto exempt = Create<ISet>(CLSID_ObjectSet);
    exempt->Add(layers_[0].As<IUnknown>());
    Face<IMapClipOptions>()->SetClipExemptLayers(exempt);
    view_->RefreshAll();
    EXPECT_EQ(recomposed(), kBlack);
}

TEST_F(ScreenDraw, StopsWhenCancelledAndFinishesNextTime) {
    // Cancels from inside green's drawing. Blue is finished by then, green has been counted, and
    // red is not reached, which gives {0, 1, 1}.
    layers_[1]->before_drawing = [](IDisplay*, ITrackCancel* tracker) { return tracker->SetCancelled(); };
    EventRecorder events(map_);
    DrawWindow();
    EXPECT_EQ(TakeDraws(), (Counts{0, 1, 1}));
    EXPECT_EQ(events.TakeDrawing(), (Texts{"drew 64", "drew 1"}));

    layers_[1]->before_drawing = nullptr;
    // The same tracker is passed again, so the cancel of the last draw must not carry over into
    // this one.
    const Picture screen = DrawScreen(tracker_);
    EXPECT_EQ(TakeDraws(), (Counts{1, 1, 0})) << "the bottom layer was complete";
    EXPECT_EQ(screen.Differences(Output()), 0);
}

TEST_F(ScreenDraw, ARefreshAfterACancelRedrawsWhatWasLeftOnlyWhenIncremental) {
    const auto refresh = Face<IViewRefresh>();
    for (const VARIANT_BOOL incremental : {VARIANT_TRUE, VARIANT_FALSE}) {
        SCOPED_TRACE(incremental);
        EXPECT_OK(refresh->SetIncrementalRedraw(incremental));
        EXPECT_EQ(Get(refresh, &IViewRefresh::GetIncrementalRedraw), incremental);
        // Each pass starts from empty caches, so the second one doesn't profit from what the first
        // has drawn.
        view_->RefreshAll();
        layers_[1]->before_drawing = [](IDisplay*, ITrackCancel* tracker) { return tracker->SetCancelled(); };
        DrawWindow();
        layers_[1]->before_drawing = nullptr;
        TakeDraws();

        view_->PartialRefresh(ViewPhase::Geography, static_cast<ILayer*>(layers_[0]), nullptr);
        DrawScreen(tracker_);
        // The cancel left blue complete and green unfinished, and then red was refreshed. With
        // incremental redraw all three layers draw again; without it blue's finished image is kept
        // and only green and red draw.
        EXPECT_EQ(TakeDraws(), incremental ? (Counts{1, 1, 1}) : (Counts{1, 1, 0}));
    }
    // A value other than VARIANT_TRUE that is not zero still switches it on, and reads back as
    // VARIANT_TRUE.
    refresh->SetIncrementalRedraw(2);
    EXPECT_EQ(Get(refresh, &IViewRefresh::GetIncrementalRedraw), VARIANT_TRUE);
}

TEST_F(ScreenDraw, SurvivesALayerThatFailsOrThrows) {
    // The expected outcome when green breaks; draws_above is the count of red, the layer above it.
    // A returned failure lets red draw unless the switch is on. An exception ends the draw in
    // either case, and the switch only decides whether the caller gets S_OK or E_FAIL.
    struct Case {
        bool throws;
        VARIANT_BOOL failure_switch;
        HRESULT result;
        int32_t draws_above;
    };
    // Gives the draw a clip area to set on the display, so that the check for a leftover one below
    // means something.
    map_->SetClipGeometry(MakeEnvelope({20, 0, 180, 100}));
    for (const Case& each : {Case{false, VARIANT_FALSE, S_OK, 1}, Case{false, VARIANT_TRUE, E_FAIL, 0},
                             Case{true, VARIANT_FALSE, S_OK, 0}, Case{true, VARIANT_TRUE, E_FAIL, 0}}) {
        SCOPED_TRACE(testing::Message() << "throws " << each.throws << ", switch " << each.failure_switch);
        Face<ICachedMap>()->SetLayerFailureSwitch(each.failure_switch);
        layers_[1]->before_drawing = [&](IDisplay*, ITrackCancel*) {
            // A throw may stand in one branch of a conditional expression; the other branch then
            // gives the type, so the lambda still returns an HRESULT.
            return each.throws ? throw std::runtime_error("broken") : ReportError(E_ACCESSDENIED, u"no such file");
        };
        view_->RefreshAll();
        TakeDraws();

        EXPECT_RESULT(each.result, view_->Draw(Picture().Dc(), tracker_));
        // A returned failure leaves its text, prefixed with the layer's name, even where the draw
        // itself reports S_OK. An exception leaves none.
        EXPECT_EQ(ToUtf8(ErrorText()), each.throws ? "" : "green: no such file");
        EXPECT_EQ(TakeDraws(), (Counts{each.draws_above, 1, 1}));
        // However the draw ended, it must have closed its notices, let go of the device context
        // and the clip area, and left the tracker uncancelled.
        EXPECT_EQ(layers_[1]->open_notices, 0);
        EXPECT_FALSE(Get(Face<IViewAdmin>(), &IViewAdmin::IsDrawing));
        EXPECT_FALSE(Get(Screen(), &IDisplay::GetDeviceContext));
        EXPECT_FALSE(Get(Screen(), &IDisplay::GetClipGeometry));
        EXPECT_FALSE(IsCancelled(tracker_));

        // A draw that broke off is taken up again by itself; one that ran to its end needs a refresh.
        layers_[1]->before_drawing = nullptr;
        if (each.draws_above > 0) Face<IViewRefresh>()->RefreshLayer(static_cast<ILayer*>(layers_[1]));
        ExpectScreenMatchesOutput();
    }
}

TEST_F(ScreenDraw, TurnsAwayDrawingsStartedInsideIt) {
    layers_[1]->before_drawing = [&](IDisplay*, ITrackCancel*) {
        Picture inner;
        // The two entry points refuse differently: a nested Draw reports success but paints
        // nothing, while Output returns E_PENDING. The comparison with a blank Picture shows that
        // neither touched the bitmap.
        EXPECT_OK(view_->Draw(inner.Dc(), nullptr));
        EXPECT_RESULT(E_PENDING, view_->Output(inner.Dc(), 0, &kWindowFrame, nullptr, nullptr));
        EXPECT_EQ(inner.Differences(Picture()), 0);
        return S_OK;
    };
    // The outer draw must go on undisturbed, with each layer drawn once.
    EXPECT_EQ(DrawScreen().At(90, 50), kGreen);
    EXPECT_EQ(TakeDraws(), (Counts{1, 1, 1}));
}

TEST_F(ScreenDraw, DrawsNothingWhileSuspended) {
    map_->SetNoDraw(VARIANT_TRUE);
    EXPECT_EQ(DrawScreen().At(30, 50), kWhite);
    map_->SetNoDraw(VARIANT_FALSE);
    EXPECT_EQ(DrawScreen().At(30, 50), kRed);

    // What was invalidated meanwhile is invalidated again once, when drawing resumes.
    const auto resumed = [&] {
        // Clears the window's update region first, so that GetUpdateRect reports only what the
        // resuming call itself invalidates.
        ValidateRect(window_.get(), nullptr);
        map_->SetNoDraw(VARIANT_FALSE);
        RECT area{};
        return GetUpdateRect(window_.get(), &area, FALSE) != FALSE;
    };
    // Suspending is a switch and not a count: after two calls a single VARIANT_FALSE resumes
    // drawing. The second call to resumed finds nothing left to invalidate.
    map_->SetNoDraw(VARIANT_TRUE);
    map_->SetNoDraw(VARIANT_TRUE);
    view_->RefreshAll();
    EXPECT_TRUE(resumed());
    EXPECT_FALSE(resumed());
}

TEST_F(ScreenDraw, IgnoresKeysForOneDrawAfterAnUninterruptedRefresh) {
    std::vector<bool> stops;
    tracker_->SetStopsOnKey(VARIANT_TRUE);
    layers_[0]->before_drawing = [&](IDisplay*, ITrackCancel* tracker) {
        stops.push_back(Get(tracker, &ITrackCancel::GetStopsOnKey));
        return S_OK;
    };
    // The layers' notices come before the tracker is tuned and after the draw, while it still is.
    std::vector<bool> stops_at_notices;
    layers_[1]->on_notice = [&] { stops_at_notices.push_back(Get(tracker_, &ITrackCancel::GetStopsOnKey)); };
    Face<IViewRefresh>()->PartialRefreshUninterrupted(ViewPhase::Geography, nullptr, nullptr);
    // The flag is down although Activate has just called RefreshAll, which raises it again further
    // below.
    EXPECT_FALSE(Get(Face<IMapAdmin2>(), &IMapAdmin2::IsFullRedrawPending));
    DrawScreen(tracker_);
    EXPECT_EQ(stops_at_notices, (std::vector{true, false}));
    EXPECT_TRUE(Get(tracker_, &ITrackCancel::GetStopsOnKey));
    view_->RefreshAll();
    EXPECT_TRUE(Get(Face<IMapAdmin2>(), &IMapAdmin2::IsFullRedrawPending));
    DrawScreen(tracker_);
    // Red saw key stopping off in the first draw and on in the second, so the effect of the
    // uninterrupted refresh lasts for one draw only.
    EXPECT_EQ(stops, (std::vector{false, true}));

    // In the foreground it is a plain refresh.
    view_->RefreshAll();
    Face<IViewRefresh>()->PartialRefreshUninterrupted(ViewPhase::Foreground, nullptr, nullptr);
    EXPECT_TRUE(Get(Face<IMapAdmin2>(), &IMapAdmin2::IsFullRedrawPending));
    DrawScreen(tracker_);
    EXPECT_EQ(stops, (std::vector{false, true, true}));
}

/// A tracker that notes what is done to its status bar, and whether it stops on keys at that moment.
struct StatusBarWatch final : Extended<ITrackerProgress> {
    StatusBarWatch() : Extended(CLSID_DisplayCancelTracker) {}
    // A null bar counts as taken, any other as given back. The key setting is read at the moment
    // of the call, so a null bar while keys still stop the draw is noted as "taken stopping".
    HRESULT SetStatusBar(IStatusBar* status_bar) override {
        const bool stops = Get(As<ITrackCancel>(this), &ITrackCancel::GetStopsOnKey);
        notes.push_back(std::string(status_bar ? "given back" : "taken") + (stops ? " stopping" : ""));
        return S_OK;
    }
    HRESULT GetStatusBar(IStatusBar** status_bar) override { return bar.CopyTo(status_bar); }
    HRESULT SetProgressMessage(BSTR) override { return S_OK; }

    struct Bar final : CountedObject<IStatusBar> {
        HRESULT SetPaneMessage(int32_t, BSTR) override { return S_OK; }
    };
    ComPtr<IStatusBar> bar = Make<Bar>();
    Texts notes;
};

TEST_F(ScreenDraw, AQuickDrawSilencesTheStatusBarAndGivesItBackBeforeTheKeys) {
    const auto watch = Make<StatusBarWatch>();
    const auto tracker = watch.As<ITrackCancel>();
    tracker->SetStopsOnKey(VARIANT_TRUE);
    DrawScreen(tracker);
    // An ordinary draw sets the bar twice without having taken it, and leaves key stopping on
    // throughout.
    EXPECT_EQ(watch->notes, (Texts{"given back stopping", "given back stopping"}));

    watch->notes.clear();
    Screen().As<IQuickDraw>()->SetPanning(VARIANT_TRUE);
    Face<IViewRefresh>()->PartialRefreshUninterrupted(ViewPhase::Geography, nullptr, nullptr);
    DrawScreen(tracker);
    // The order shows in the suffix: the bar is taken while keys still stop the draw, and returned
    // while they don't yet do so again.
    EXPECT_EQ(watch->notes, (Texts{"taken stopping", "given back"}));
    EXPECT_TRUE(Get(tracker, &ITrackCancel::GetStopsOnKey));
}

TEST_F(ScreenDraw, ShowsOnlyTheBasemapWhileTheUserPans) {
    // A strip along the bottom edge. At x 30 no other layer reaches down to it, so a black pixel
    // there can only come from the basemap.
    const auto land = Make<WatchedLayer>(Boxes("land", kBlack, {{0, 0, 200, 15}}));
    Face<IMapLayers2>()->InsertLayer(MakeLayer(CLSID_BasemapLayer, "base", {land}), VARIANT_FALSE, 3);
    const auto navigation = Screen().As<IQuickDraw>();

    navigation->SetPanning(VARIANT_TRUE);
    const Picture quick = DrawScreen();
    EXPECT_EQ(quick.At(30, 5), kBlack);
    // The three ordinary layers are skipped while panning. The land layer is not in layers_ and
    // keeps its own count.
    EXPECT_EQ(TakeDraws(), (Counts{0, 0, 0}));
    const HDC dc = GetDC(window_.get());
    view_->Draw(ToOleHandle(dc), nullptr);
    // The first window draw may fill the blender; only the second, counted from zero, has to do
    // without the layer.
    land->draws = 0;
    view_->Draw(ToOleHandle(dc), nullptr);
    EXPECT_EQ(land->draws, 0) << "the blender has kept its image";
    // GetPixel counts rows from the top, unlike Picture::At, so row 95 is near the bottom edge,
    // inside the strip.
    EXPECT_EQ(GetPixel(dc, 30, 95), kBlack);
    ReleaseDC(window_.get(), dc);

    navigation->SetPanning(VARIANT_FALSE);
    const Picture full = DrawScreen();
    EXPECT_EQ(full.At(30, 5), kBlack);
    EXPECT_EQ(full.At(30, 50), kRed);
}

TEST_F(ScreenDraw, AZoomBeyondABasemapLayersRangeTakesItOutOfTheQuickDraw) {
    const auto land = Make<WatchedLayer>(Boxes("land", kBlack, {{0, 0, 200, 15}}));
    const auto base = MakeLayer(CLSID_BasemapLayer, "base", {land});
    // The basemap may be shown up to twice the present scale. The extent set below, 800 by 400
    // units, goes past that.
    base->SetUpperScaleLimit(Get(map_, &IMap::GetMapScale) * 2);
    Face<IMapLayers2>()->InsertLayer(base, VARIANT_FALSE, 3);
    const auto navigation = Screen().As<IQuickDraw>();
    navigation->SetZooming(VARIANT_TRUE);
    EXPECT_EQ(DrawScreen().At(30, 5), kBlack);
    land->draws = 0;
    view_->SetExtent(MakeEnvelope({-300, -150, 500, 250}));
    const Picture zoomed = DrawScreen();
    // If the picture is 200 pixels wide, pixel (90, 40) stands for map point (60, 10), which is
    // inside the land box. It would be black if the basemap were still drawn.
    EXPECT_NE(zoomed.At(90, 40), kBlack);
    EXPECT_EQ(land->draws, 0);
}

}  // namespace
}  // namespace oxar::test

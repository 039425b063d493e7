/*
 * Plays the part of a map that draws through a screen display with two caches, and checks which
 * caches are redrawn, copied or left dirty. A full draw begins, handles the lower and then the
 * upper cache, and ends; the composite is then copied to the bitmap, where the pixels are read.
 * Order matters, because later caches cover earlier ones. Further tests cover cancelling,
 * invalidation events and overlays.
 */
#include "fixture.h"
#include "oxar/com/connection_points.h"
#include "oxar/suite/cancel.h"
#include "platform/os/windows.h"

namespace oxar::test {
namespace {

/// Two caches: red on the left and in the middle, below blue in the middle and on the right.
class ScreenDisplayTest : public DisplayFixture {
protected:
    void SetUp() override {
        SetUpDisplay(CLSID_ScreenDisplay);
        screen_ = display_.As<IScreenDisplay>();
        // The cache added first lies at the bottom.
        ASSERT_OK(screen_->AddCache(&lower_));
        ASSERT_OK(screen_->AddCache(&upper_));
    }

    bool IsDirty(CacheId id) { return Get(screen_, &IScreenDisplay::IsCacheDirty, id); }

    /// As a map does it: a dirty cache is drawn, a clean one copied.
    void Compose(CacheId id, const WKSEnvelope& box, OLE_COLOR color) {
        // The colour takes effect only if the cache is dirty. Tests use this: passing a new colour
        // for a clean cache shows whether it was copied or drawn.
        if (IsDirty(id)) {
            ASSERT_OK(screen_->StartDrawing(Dc(), id));
            Fill(box, color);
        } else {
            ASSERT_OK(screen_->StartDrawing(Dc(), kNoCache));
            // The clean cache goes into the composite, not to the bitmap, which changes only in
            // Present.
            ASSERT_OK(screen_->DrawCache(Get(screen_, &IScreenDisplay::GetCacheDeviceContext, kCompositeCache), id,
                                         nullptr, nullptr));
        }
        ASSERT_OK(screen_->FinishDrawing());
    }

    void DrawAll(const WKSEnvelope& lower_box = {0, 0, 60, 100}, OLE_COLOR upper_color = kBlue) {
        ASSERT_OK(screen_->BeginFullDraw());
        Compose(lower_, lower_box, kRed);
        Compose(upper_, {40, 0, 100, 100}, upper_color);
        Present();
    }

    void Present() {
        // The composite is complete only after the full draw ends, so the copy comes second.
        ASSERT_OK(screen_->EndFullDraw());
        ASSERT_OK(screen_->DrawCache(Dc(), kCompositeCache, nullptr, nullptr));
    }

    ComPtr<IScreenDisplay> screen_;
    CacheId lower_ = kNoCache;
    CacheId upper_ = kNoCache;
};

TEST_F(ScreenDisplayTest, RedrawsOneCacheUnderAnotherThatIsKept) {
    DrawAll();
    EXPECT_EQ(Pixel(30, 50), kRed);
    EXPECT_EQ(Pixel(50, 50), kBlue);
    EXPECT_FALSE(IsDirty(kCompositeCache));
    // No cache is reported as dirty, so a caller that has none draws afresh.
    EXPECT_TRUE(IsDirty(kNoCache));

    ASSERT_OK(screen_->Invalidate(nullptr, VARIANT_TRUE, lower_));
    EXPECT_TRUE(IsDirty(kCompositeCache));
    // Green never shows, because the upper cache is still clean and its old blue is copied.
    DrawAll({0, 0, 20, 100}, kGreen);
    EXPECT_EQ(Pixel(10, 50), kRed);
    EXPECT_EQ(Pixel(30, 50), kWhite) << "the old contents are gone";
    EXPECT_EQ(Pixel(50, 50), kBlue) << "the upper cache was copied, not drawn";
}

TEST_F(ScreenDisplayTest, ACacheOpenedTwiceInARowIsKeptAndBlendedOnce) {
    const auto filter = Create<ISeeThroughFilter>(CLSID_SeeThroughFilter);
    filter->SetOpacity(51);
    screen_->SetFilter(filter);
    ASSERT_OK(screen_->BeginFullDraw());
    Compose(lower_, {0, 0, 50, 100}, kBlack);
    Compose(lower_, {50, 0, 100, 100}, kBlack);
    Present();
    // An opacity of 51 in 255 is a fifth, so black takes white down to 204. Blending the cache
    // twice would give 163, and losing the first half would leave white at column 25.
    EXPECT_EQ(Pixel(25, 50), RGB(204, 204, 204));
    EXPECT_EQ(Pixel(75, 50), RGB(204, 204, 204));
}

TEST_F(ScreenDisplayTest, UncachedDrawingGoesToTheCompositeOnlyDuringAFullDraw) {
    ASSERT_OK(screen_->BeginFullDraw());
    ASSERT_OK(screen_->StartDrawing(Dc(), kNoCache));
    Fill({0, 0, 50, 100}, kRed);
    // The fill has gone to the composite, so the bitmap is still untouched.
    EXPECT_EQ(Pixel(25, 50), kWhite);
    Present();

    ASSERT_OK(screen_->StartDrawing(Dc(), kNoCache));
    Fill({0, 0, 100, 100}, kGreen);
    ASSERT_OK(screen_->FinishDrawing());
    constexpr RECT kStrip{20, 0, 30, 100};
    // Outside a full draw green went straight to the bitmap. Copying a strip of the composite
    // brings red back in columns 20 to 29, which shows that green never entered it.
    ASSERT_OK(screen_->DrawCache(Dc(), kCompositeCache, &kStrip, nullptr));
    EXPECT_EQ(Pixel(25, 50), kRed);
    EXPECT_EQ(Pixel(35, 50), kGreen);
}

TEST_F(ScreenDisplayTest, CachesAreDirtyOnlyWhileTheViewDiffers) {
    DrawAll();
    transformation_->SetRotation(30);
    EXPECT_TRUE(IsDirty(upper_));
    // Going back to the view that the caches were drawn for makes them valid again, with no
    // redrawing in between.
    transformation_->SetRotation(0);
    EXPECT_FALSE(IsDirty(kCompositeCache));

    transformation_->SetVisibleBounds(MakeEnvelope({-30, 0, 70, 100}));
    DrawAll();
    // Map x = 0 is now at column 30. Column 10 shows x = -20, which no box covers, and column 50
    // shows x = 20, which is red.
    EXPECT_EQ(Pixel(10, 50), kWhite);
    EXPECT_EQ(Pixel(50, 50), kRed);
    EXPECT_FALSE(IsDirty(kCompositeCache));
}

TEST_F(ScreenDisplayTest, AnAlwaysDirtyCacheFollowsThoseBelowIt) {
    const auto control = screen_.As<IScreenCacheControl>();
    // Despite the name of the flag, the cache is not dirty at all times: it becomes dirty with a
    // cache beneath it.
    ASSERT_OK(control->ChangeCacheFlags(upper_, kCacheAlwaysDirty, 0));
    DrawAll();
    screen_->Invalidate(nullptr, VARIANT_TRUE, lower_);
    EXPECT_TRUE(IsDirty(upper_));

    // The lower cache moves above the other one. After a fresh draw its invalidation no longer
    // concerns the flagged cache, which now has nothing beneath it.
    ASSERT_OK(control->SetCacheOrder(lower_, 1));
    DrawAll();
    screen_->Invalidate(nullptr, VARIANT_TRUE, lower_);
    EXPECT_FALSE(IsDirty(upper_));
}

TEST_F(ScreenDisplayTest, WhatIsCancelledOrInvalidatedWhileItDrawsStaysDirty) {
    const auto tracker = Create<ITrackCancel>(CLSID_DisplayCancelTracker);
    screen_->Invalidate(MakeEnvelope({1, 2, 3, 4}), VARIANT_TRUE, kAllCaches);
    screen_->SetCancelTracker(tracker);
    ASSERT_OK(screen_->BeginFullDraw());
    Compose(lower_, {0, 0, 9, 9}, kRed);
    Compose(upper_, {0, 0, 9, 9}, kRed);
    // The upper cache was the last one opened, and its state is settled when the full draw ends. A
    // cancel after its drawing finished thus still leaves it dirty, while the lower one is already
    // complete.
    tracker->SetCancelled();
    Present();
    EXPECT_FALSE(IsDirty(lower_));
    EXPECT_TRUE(IsDirty(upper_));
    // A cancelled draw keeps the invalid area; the complete one at the end clears it to null.
    EXPECT_EQ(BoundsOf(Get(screen_, &IDisplay::GetInvalidArea)), (WKSEnvelope{1, 2, 3, 4}));

    screen_->SetCancelTracker(nullptr);
    ASSERT_OK(screen_->BeginFullDraw());
    Compose(upper_, {0, 0, 9, 9}, kRed);
    // This arrives after the contents were drawn but before the full draw ends, so the end must
    // not mark the cache clean.
    screen_->Invalidate(nullptr, VARIANT_TRUE, upper_);
    Present();
    EXPECT_TRUE(IsDirty(upper_));

    DrawAll();
    EXPECT_FALSE(Get(screen_, &IDisplay::GetInvalidArea));
}

// Records the cache of each invalidation in the order of arrival, and ignores the other events.
struct DisplaySink : CountedObject<IDisplayEvents> {
    HRESULT DrawingStarted(IDisplay*) override { return S_OK; }
    HRESULT DrawingFinished(IDisplay*) override { return S_OK; }
    HRESULT Scrolled(IDisplay*, int32_t, int32_t) override { return S_OK; }
    HRESULT Invalidated(IDisplay*, IGeometry*, VARIANT_BOOL, CacheId id) override {
        invalidated.push_back(id);
        return S_OK;
    }
    std::vector<CacheId> invalidated;
};

TEST_F(ScreenDisplayTest, InvalidationReachesTheWindowAndTheSinks) {
    const UniqueHandle<HWND, DestroyWindow> window(
        CreateWindowExW(0, u"STATIC", u"", 0, 0, 0, 100, 100, nullptr, nullptr, nullptr, nullptr));
    // A new window may already need painting, so its update region is emptied first.
    ValidateRect(window.get(), nullptr);
    screen_->SetWindow(ToOleHandle(window.get()));
    const auto sink = Make<DisplaySink>();
    const auto connector = Create<IConnectionHelper>(CLSID_DisplayEventsHelper);
    ASSERT_OK(connector->AdviseSource(sink, IDisplayEvents::kIid, screen_));
    DrawAll();

    ASSERT_OK(
        screen_.As<IAreaInvalidation>()->InvalidateArea(MakeEnvelope({10, 10, 20, 30}), 3, VARIANT_TRUE, kNoCache));
    RECT update{};
    GetUpdateRect(window.get(), &update, FALSE);
    // The box covers columns 10 to 20 and, with y turned round, rows 70 to 90. Four pixels more on
    // each side give 6 to 24 and 66 to 94.
    EXPECT_EQ(update, (RECT{6, 66, 24, 94})) << "three points are four pixels";
    // Naming no cache asks the window to repaint and leaves the contents of the caches valid.
    EXPECT_FALSE(IsDirty(kCompositeCache));

    screen_->Invalidate(nullptr, VARIANT_TRUE, kAllCaches);
    screen_->SetSuppressEvents(VARIANT_TRUE);
    screen_->Invalidate(nullptr, VARIANT_TRUE, lower_);
    // The last invalidation came while events were suppressed, so its id is absent.
    EXPECT_EQ(sink->invalidated, (std::vector{kNoCache, kAllCaches}));
    ASSERT_OK(connector->UnadviseSource(screen_));
}

/// Like a logo, it asks for the composite under itself.
struct Overlay : CountedObject<IScreenDisplayOverlaysCallback> {
    HRESULT GetOverlayCount(int32_t* count) override { return CopyOut(1, count); }
    HRESULT GetOverlayRect(int32_t, RECT* rect) override { return CopyOut(kRect, rect); }
    HRESULT GetOverlayBitmap(int32_t, OLE_HANDLE*) override { return E_NOTIMPL; }
    HRESULT DrawScreenOverlays(int32_t, OLE_HANDLE dc) override {
        // This call runs inside the DrawCache that asked for the overlays, so the display must
        // bear the nesting.
        screen->DrawCache(dc, kCompositeCache, &kRect, &kRect);
        FillSolidRect(FromOleHandle<HDC>(dc), kRect, kGreen);
        return S_OK;
    }

    static constexpr RECT kRect{0, 0, 10, 10};
    // A plain pointer that holds no reference: the fixture keeps the screen alive for longer than
    // the test body needs it.
    IScreenDisplay* screen = nullptr;
};

TEST_F(ScreenDisplayTest, OverlaysFloatAboveTheCompositeWithoutEnteringIt) {
    const auto overlay = Make<Overlay>();
    overlay->screen = screen_;
    const auto overlays = screen_.As<IScreenDisplayOverlays>();
    overlays->SetOverlaysCallback(overlay);
    overlays->SetDrawOverlays(VARIANT_TRUE);
    DrawAll();
    EXPECT_EQ(Pixel(5, 5), kGreen);

    overlays->SetDrawOverlays(VARIANT_FALSE);
    // No new full draw takes place, so red here proves that the overlay was painted on the target
    // and not into the composite.
    ASSERT_OK(screen_->DrawCache(Dc(), kCompositeCache, nullptr, nullptr));
    EXPECT_EQ(Pixel(5, 5), kRed);
}

}  // namespace
}  // namespace oxar::test

#include "oxar/carto/overlays.h"

#include <gmock/gmock.h>

#include "mapview/overlay_layout.h"
#include "oxar/carto/dynamic_map.h"
#include "oxar/carto/map_admin.h"
#include "oxar/carto/map_time.h"
#include "oxar/com/errors.h"
#include "oxar/com/scope.h"
#include "oxar/suite/basemap_layers.h"
#include "oxar/suite/blender.h"
#include "oxar/suite/dynamic_display.h"
#include "oxar/suite/layer_options.h"
#include "platform/os/gdi.h"
#include "platform/os/windows.h"
#include "support/extended_objects.h"
#include "support/map_fixture.h"
#include "support/sheet.h"

namespace oxar::carto {
namespace {

TEST(OverlayLayout, PlacesAtEachAnchorWithAMarginOfThreePoints) {
    const RECT frame{0, 0, 800, 600};
    const SIZE logo{40, 20};
    // The margin grows with the resolution: three points are 4 pixels at 96 dpi, and at 300 dpi
    // they are 12.5, which rounds to 13. Anchor 8 is the bottom right corner, so the 40 x 20 logo
    // starts at 800 - 4 - 40 = 756 and 600 - 4 - 20 = 576.
    const struct {
        int anchor;
        double dpi;
        // The third value decides how the first two act, together with the anchor. With {5, 6, 0}
        // the top left logo moves down from 4 to 10 and keeps its x, while the bottom right one
        // moves left from 756 to 751 and keeps its y. With 2, the top left logo moves both ways
        // and may leave the frame, at x = 4 - 5 = -1. The centred case ignores its offsets.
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
    // The anchors used above run from 0 to 8, so 9 names no place and yields an empty rectangle
    // instead of a default corner.
    EXPECT_EQ(PlaceOverlay(logo, static_cast<oxarAnchorPointEnum>(9), frame, 96), RECT{});

    // A band starting at row 100 shifts the rectangle up by 100. The part above the band keeps its
    // negative top, -10, so the overlay is cut at the edge and not squeezed or moved. A rectangle
    // that ends at row 90 does not reach the band and becomes empty.
    EXPECT_EQ(IntoBand({10, 90, 50, 110}, {0, 100, 800, 200}), (RECT{10, -10, 50, 10}));
    EXPECT_EQ(IntoBand({10, 70, 50, 90}, {0, 100, 800, 200}), RECT{});
    // The middle case is half of 600 - 6, which is 297. The narrow and the wide view run into the
    // limits instead: 100 would give 47 and is raised to 108, and 5000 would give 2497 and is held
    // at 864.
    for (const auto& [view, wrap] : {std::pair{100, 108}, {600, 297}, {5000, 864}}) {
        EXPECT_EQ(LimitTextSize({static_cast<double>(view), 400}).width, wrap);
    }
}

/// The service whose provider wants its logo shown.
struct ProviderService final : CountedObject<IPersistStream> {
    // The class ID is the one thing this service can tell about itself; loading, saving and sizing
    // are refused, so whoever asks for the provider has to manage with the ID.
    HRESULT GetClassID(CLSID* id) override { return CopyOut(ParseGuid("1CE3AC83-26E0-42CD-AF4D-213B72CEB864"), id); }
    HRESULT IsDirty() override { return S_FALSE; }
    HRESULT Load(IStream*) override { return E_NOTIMPL; }
    HRESULT Save(IStream*, BOOL) override { return E_NOTIMPL; }
    HRESULT GetSizeMax(uint64_t*) override { return E_NOTIMPL; }
};

/// A group that also answers as a service with credits.
struct ServiceLayer final : test::Extended<IServiceLayer> {
    ServiceLayer() : Extended(CLSID_GroupLayer) {}
    // The service stays null unless a test sets it, so by default the layer has credits but no
    // provider.
    HRESULT GetService(IUnknown** out) override { return service.CopyTo(out); }
    HRESULT GetCredits(BSTR* out) override { return CopyOut(credits, out); }

    ComPtr<IUnknown> service;
    BString credits{u"Survey Office"};
};

/// A basemap layer that has another layer to stand for it in dynamic mode.
struct DynamicBasemap final : test::Extended<IBasemapSubstituteSource> {
    explicit DynamicBasemap(ComPtr<ILayer> layer) : Extended(CLSID_BasemapLayer), substitute(std::move(layer)) {}
    // The property number is ignored, so a request for any property gets the substitute. CopyTo
    // puts an owned reference into the variant, which the caller has to clear.
    HRESULT GetBasemapProperty(int32_t, VARIANT* value) override {
        value->vt = VT_UNKNOWN;
        return substitute.CopyTo(&value->punkVal);
    }

    ComPtr<ILayer> substitute;
};

/// The real dynamic display, counting the logo glyphs that it makes and the overlays that it shows.
struct CountingDynamicDisplay final : test::Extended<IDynamicBitmapGlyphs, IDynamicOverlays> {
    CountingDynamicDisplay() : Extended(CLSID_DynamicDisplay) {}
    HRESULT CreateBitmapGlyph(int32_t reserved, OLE_HANDLE bitmap, VARIANT_BOOL keep_alpha, int32_t more_reserved,
                              GlyphHandle* glyph) override {
        // Counted before the real call, so an attempt that fails counts as well.
        ++made;
        return Real<IDynamicBitmapGlyphs>()->CreateBitmapGlyph(reserved, bitmap, keep_alpha, more_reserved, glyph);
    }
    HRESULT RegisterOverlay(IDynamicDrawing* overlay, int32_t level) override {
        ++shown;
        // Recorded in order of registration, which lets a test take the first entry from the
        // front. The pointers hold no reference; they are dropped again when the overlay is
        // unregistered.
        registered.emplace_back(overlay);
        return Real<IDynamicOverlays>()->RegisterOverlay(overlay, level);
    }
    HRESULT UnregisterOverlay(IDynamicDrawing* overlay) override {
        --shown;
        std::erase(registered, overlay);
        return Real<IDynamicOverlays>()->UnregisterOverlay(overlay);
    }

    int made = 0;
    int shown = 0;
    std::vector<IDynamicDrawing*> registered;
};

/// The real blender, with the result of its last blend chosen by the test.
struct ReportingBlender final : test::Extended<IBaseMapBlender> {
    ReportingBlender() : Extended(CLSID_BaseMapBlender) {}
    // Each override below passes its arguments on through this, so collecting and drawing stay
    // genuine and only GetLastResult differs.
    ComPtr<IBaseMapBlender> Blender() const { return Real<IBaseMapBlender>(); }

    HRESULT NeedsCollection(int32_t force) override { return Blender()->NeedsCollection(force); }
    HRESULT EndCollection() override { return Blender()->EndCollection(); }
    HRESULT AddLayer(ILayer* layer) override { return Blender()->AddLayer(layer); }
    HRESULT StartCollection() override { return Blender()->StartCollection(); }
    HRESULT GetLayerCount(int32_t* count) override { return Blender()->GetLayerCount(count); }
    HRESULT DrawLayers(IDisplay* display, OLE_HANDLE dc, int32_t background, double scale, ITrackCancel* tracker,
                       VARIANT_BOOL keep_image, ISpatialReference* reference, VARIANT_BOOL* go) override {
        return Blender()->DrawLayers(display, dc, background, scale, tracker, keep_image, reference, go);
    }
    HRESULT Prepare(IDisplay* display, OLE_HANDLE dc, int32_t background, double scale, ISpatialReference* reference,
                    VARIANT_BOOL* go) override {
        return Blender()->Prepare(display, dc, background, scale, reference, go);
    }
    HRESULT BeforeFullDraw(IDisplay* display) override { return Blender()->BeforeFullDraw(display); }
    HRESULT DrawFromState(IDisplay* display, OLE_HANDLE dc, int32_t background, double scale, ITrackCancel* tracker,
                          ISpatialReference* reference, VARIANT_BOOL* go) override {
        return Blender()->DrawFromState(display, dc, background, scale, tracker, reference, go);
    }
    HRESULT AfterGeography(VARIANT_BOOL go) override { return Blender()->AfterGeography(go); }
    HRESULT AfterFullDraw(IDisplay* display) override { return Blender()->AfterFullDraw(display); }
    HRESULT PresentImage(IDisplay* display, OLE_HANDLE dc) override { return Blender()->PresentImage(display, dc); }
    HRESULT Attach(IScreenDisplay* display) override { return Blender()->Attach(display); }
    HRESULT Detach() override { return Blender()->Detach(); }
    // Read at the time of the call, so a test can change last_result between two draws with the
    // same blender.
    HRESULT GetLastResult() override { return last_result; }

    HRESULT last_result = S_OK;
};

class Overlays : public test::MapTest {
protected:
    Overlays() {
        // Gives the map a layer without adding ink, so OutputInk and ScreenInk see just the
        // overlays.
        AddBox("land")->SetVisible(VARIANT_FALSE);
        view_->ActivateView(ToOleHandle(window_.get()));
    }
    // Runs before the members are destroyed, so the view lets go of the window while the window
    // still exists.
    ~Overlays() override { view_->DeactivateView(); }

    // Asks the screen display's callback face and not IMapOverlay, so the count is what a display
    // would see.
    int32_t Count() const {
        return Get(Face<IScreenDisplayOverlaysCallback>(), &IScreenDisplayOverlaysCallback::GetOverlayCount);
    }
    bool Shows(int32_t index) const { return Get(overlays_, &IMapOverlay::GetOverlayVisible, index); }
    RECT RectOf(int32_t index) const {
        return Get(Face<IScreenDisplayOverlaysCallback>(), &IScreenDisplayOverlaysCallback::GetOverlayRect, index);
    }

    /// What an output of 400 x 300 points puts on paper.
    WKSEnvelope OutputInk(int32_t dpi = 72) const {
        test::Sheet sheet(400, 300, dpi);
        // The page keeps its size in points while the pixels grow with the resolution: 400 x 300
        // at 72 dpi, 800 x 600 at 144 and 2000 x 1500 at 360. Results at different resolutions can
        // therefore be compared directly.
        const RECT frame{0, 0, 400 * dpi / 72, 300 * dpi / 72};
        EXPECT_OK(view_->Output(ToOleHandle(sheet.Bitmap().CreateDCW()), dpi, &frame, nullptr, nullptr));
        return sheet.Ink();
    }

    /// What the window shows once `paint` has run, with y upwards.
    WKSEnvelope WindowInk(const std::function<HRESULT(HDC)>& paint) const {
        HDC window = GetDC(window_.get());
        EXPECT_OK(paint(window));
        // The window's pixels are copied after painting, so this also catches what `paint` drew
        // into the window by itself and not through the device context it was given.
        test::Sheet sheet(800, 600);
        BitBlt(sheet.Bitmap().CreateDCW(), 0, 0, 800, 600, window, 0, 0, SRCCOPY);
        ReleaseDC(window_.get(), window);
        return sheet.Ink();
    }
    WKSEnvelope ScreenInk() const {
        // Comes before Draw so that changes since the last draw, such as a rotation or a new
        // extent, get into the picture.
        view_->RefreshAll();
        return WindowInk([&](HDC dc) { return view_->Draw(ToOleHandle(dc), nullptr); });
    }
    ComPtr<IScreenDisplay> Screen() const { return Get(view_, &IActiveView::GetScreenDisplay); }

    // A popup without a border has a client area as large as the window, so overlay rectangles can
    // be checked against 800 x 600 exactly. It is never shown.
    UniqueWindow window_{
        CreateWindowExW(0, u"STATIC", u"", WS_POPUP, 0, 0, 800, 600, nullptr, nullptr, nullptr, nullptr)};
    ComPtr<IMapOverlay> overlays_ = Face<IMapOverlay>();
};

TEST_F(Overlays, TheListGrowsOnlyByPutting) {
    // An output must not add the standard entries as a side effect; the count is still 0
    // afterwards.
    EXPECT_TRUE(OutputInk().IsEmpty());
    EXPECT_EQ(Count(), 0);
    EXPECT_RESULT(E_INVALIDARG, overlays_->SetOverlayVisible(0, VARIANT_TRUE));
    EXPECT_RESULT(E_INVALIDARG, overlays_->SetOverlay(-1, nullptr));

    const auto text = Create<ITextElement>(CLSID_ParagraphTextElement);
    text->SetText(BString(u"Draft"));
    text.As<IElementAnchor>()->SetAnchor(oxarAnchorTopLeft);
    // Putting at index 5 into an empty list fills up the entries before it, which makes six. The
    // new entry starts hidden, so the output stays blank until it is made visible.
    ASSERT_OK(overlays_->SetOverlay(5, text.As<IElement>()));
    EXPECT_EQ(Count(), 6);
    EXPECT_TRUE(SameObject(Get(overlays_, &IMapOverlay::GetOverlay, 5), text));
    EXPECT_TRUE(OutputInk().IsEmpty());

    overlays_->SetOverlayVisible(5, VARIANT_TRUE);
    // At 72 dpi a point is a pixel: the margin of 3 puts the left edge at 3 and, with y upwards,
    // the top at 300 - 3 = 297.
    EXPECT_TRUE((WKSEnvelope{3, 275, 50, 297}).Contains(OutputInk()));
}

TEST_F(Overlays, CreditsAreALogoOnTheScreenAndAnUprightTextOnPaper) {
    map_->AddLayer(Make<ServiceLayer>().As<ILayer>());
    // The caller passes the title, and the layer's own credits follow after a colon.
    EXPECT_EQ(Get(Face<IServiceLayerCredits>(), &IServiceLayerCredits::GetServiceLayerCreditsText, BString(u"Data")),
              u"Data: Survey Office");
    ASSERT_TRUE(Shows(0));
    EXPECT_FALSE(Shows(1) || Shows(2));

    HDC screen = GetDC(window_.get());
    ASSERT_OK(view_->Draw(ToOleHandle(screen), nullptr));
    const RECT logo = RectOf(0);
    // The margin of 4 pixels at 96 dpi leaves 800 - 4 = 796 and 600 - 4 = 596.
    EXPECT_EQ((POINT{logo.right, logo.bottom}), (POINT{796, 596}));
    EXPECT_NE(GetPixel(screen, logo.left + 3, (logo.top + logo.bottom) / 2), GetPixel(screen, 400, 300));
    ReleaseDC(window_.get(), screen);
    // The right and bottom edges count as part of the overlay for a hit, unlike the usual reading
    // of a RECT; one pixel further is a miss.
    EXPECT_TRUE(Get(overlays_, &IMapOverlay::HitTestOverlay, 0, 796, 596));
    EXPECT_FALSE(Get(overlays_, &IMapOverlay::HitTestOverlay, 0, 797, 596));
    const auto callback = Face<IScreenDisplayOverlaysCallback>();
    BITMAP normal{};
    ASSERT_TRUE(GetObjectW(FromOleHandle<HBITMAP>(Get(callback, &IScreenDisplayOverlaysCallback::GetOverlayBitmap, 0)),
                           sizeof normal, &normal));
    EXPECT_EQ((SIZE{normal.bmWidth, normal.bmHeight}), (SIZE{logo.right - logo.left, logo.bottom - logo.top}));
    EXPECT_EQ(Get(callback, &IScreenDisplayOverlaysCallback::GetOverlayBitmap, 1), 0U) << "the time text has none";
    // An index equal to the count is past the end and yields no bitmap.
    EXPECT_EQ(Get(callback, &IScreenDisplayOverlaysCallback::GetOverlayBitmap, Count()), 0U);
    for (const int32_t index : {1, 0}) {
        test::Sheet painted(800, 600);
        EXPECT_OK(callback->DrawScreenOverlays(index, ToOleHandle(painted.Bitmap().CreateDCW())));
        const WKSEnvelope ink = painted.Ink();
        EXPECT_EQ(ink.IsEmpty(), index == 1) << index;
        // RECT counts rows downwards and ink upwards, so top and bottom are taken from 600 and
        // change places.
        EXPECT_TRUE(index == 1 || WKSEnvelope(logo.left, 600 - logo.bottom, logo.right, 600 - logo.top).Contains(ink));
    }

    const WKSEnvelope upright = OutputInk();
    EXPECT_TRUE((WKSEnvelope{320, 2, 398, 16}).Contains(upright));
    EXPECT_GT(upright.Width(), 30);
    // Rotating the map must not turn the credits: the ink has to stay in the same box to within
    // one point.
    Get(Get(view_, &IActiveView::GetScreenDisplay), &IDisplay::GetTransformation)->SetRotation(30);
    EXPECT_TRUE(test::IsBox(OutputInk(), upright, 1));

    // Hiding the credits also empties the rectangle of their entry, so no stale place is left
    // behind.
    Face<IMapPrivate>()->SetHideCredits(VARIANT_TRUE);
    EXPECT_TRUE(OutputInk().IsEmpty());
    EXPECT_EQ(RectOf(0), RECT{});
}

TEST_F(Overlays, TheCreditsAreRepaintedWhenTheMouseChangesTheirState) {
    map_->AddLayer(Make<ServiceLayer>().As<ILayer>());
    const auto admin = Face<IActiveViewAdmin>();
    // Validating the window after reading it makes each call report only what was invalidated
    // since the one before. Comparing with the credits' rectangle also shows that nothing beyond
    // the logo was marked for repainting.
    const auto repainted = [&] {
        RECT area{};
        const bool invalid = GetUpdateRect(window_.get(), &area, FALSE);
        ValidateRect(window_.get(), nullptr);
        return invalid && area == RectOf(0);
    };
    // The first draw gives the credits their place, which the mouse positions rely on; what it
    // left invalid is then cleared.
    ScreenInk();
    ValidateRect(window_.get(), nullptr);

    constexpr int32_t kLeft = 1, kRight = 2;
    // Starts as true, so the right button press passes only if the call itself writes false.
    VARIANT_BOOL handled = VARIANT_TRUE;
    admin->OnViewMouseMove(0, 0, 790, 590);
    EXPECT_TRUE(repainted()) << "hot";
    admin->OnViewMouseDown(kRight, 0, 790, 590, &handled);
    EXPECT_FALSE(repainted() || handled);
    admin->OnViewMouseDown(kLeft, 0, 790, 590, &handled);
    EXPECT_TRUE(repainted()) << "pressed";
    // Leaving the logo with the button held keeps the pressed look, so nothing is repainted until
    // the button is released, even though that happens elsewhere.
    admin->OnViewMouseMove(0, 0, 10, 10);
    EXPECT_FALSE(repainted()) << "stays pressed";
    admin->OnViewMouseUp(kLeft, 0, 10, 10, &handled);
    EXPECT_TRUE(repainted()) << "released";
}

TEST_F(Overlays, OnAPageTheCreditsAreATextInThePicture) {
    map_->AddLayer(Make<ServiceLayer>().As<ILayer>());
    map_->SetOutputSwitch(VARIANT_TRUE);
    view_->SetExtent(MakeEnvelope({0, 0, 800, 600}));
    const auto composite_ink = [&] {
        // Draws for its effect on the caches and discards the ink. The composite cache is then
        // painted alone, so the credits are found only if they are part of the picture itself and
        // not laid over the window.
        ScreenInk();
        EXPECT_FALSE(Get(Screen(), &IScreenDisplay::IsCacheDirty, kCompositeCache));
        return WindowInk(
            [&](HDC dc) { return Screen()->DrawCache(ToOleHandle(dc), kCompositeCache, nullptr, nullptr); });
    };
    const WKSEnvelope upright = composite_ink();
    EXPECT_TRUE((WKSEnvelope{700, 3, 797, 22}).Contains(upright));
    EXPECT_GT(upright.Width(), 40);
    Get(Screen(), &IDisplay::GetTransformation)->SetRotation(30);
    EXPECT_TRUE(test::IsBox(composite_ink(), upright, 1));

    Face<IMapPrivate>()->SetCreditsBlankSwitch(VARIANT_TRUE);
    EXPECT_TRUE(composite_ink().IsEmpty());
}

TEST_F(Overlays, TheProviderLogoShowsWhileItsLayerIsInViewAndKeepsItsSizeAcrossBands) {
    const auto provider = Make<ServiceLayer>();
    provider->service = Make<ProviderService>();
    // Empty credits keep entry 0 from adding ink, which leaves the provider logo as the only thing
    // to measure.
    provider->credits = BString();
    // The hidden member gives the group an area without drawing anything; whether the logo shows
    // depends on the view meeting that area.
    const auto coverage = Box("coverage");
    provider.As<IGroupLayer>()->AddMember(coverage);
    coverage->SetVisible(VARIANT_FALSE);
    map_->AddLayer(provider.As<ILayer>());
    view_->SetExtent(MakeEnvelope({0, 0, 800, 600}));

    const WKSEnvelope on_screen = ScreenInk();
    ASSERT_TRUE(Shows(2));
    EXPECT_EQ((POINT{RectOf(2).left, RectOf(2).bottom}), (POINT{4, 596}));
    // Turns 96 dpi pixels into points, 72 / 96 = 0.75. The window is 600 x 450 points and the page
    // 400 x 300, but the logo sits at the bottom left and y runs upwards, so its distances from
    // that corner agree.
    const WKSEnvelope in_points{on_screen.XMin * 0.75, on_screen.YMin * 0.75, on_screen.XMax * 0.75,
                                on_screen.YMax * 0.75};
    EXPECT_TRUE(test::IsBox(OutputInk(144), in_points, 1.5));

    // Too large for one piece; each band has 20 rows.
    Face<IViewManager>()->SetOutputBandSize(160);
    EXPECT_EQ(Get(Face<IViewManager>(), &IViewManager::GetRasterPhase), ViewPhase::Graphics);
    // The 1500 rows of this output make 75 bands of 20, so the logo is put together from several
    // pieces. A wrong shift in one band would change its box.
    EXPECT_TRUE(test::IsBox(OutputInk(360), in_points, 1.5));

    // Moves the view away from the coverage, so the logo has to go although the layer is still in
    // the map.
    view_->SetExtent(MakeEnvelope({5000, 0, 5800, 600}));
    EXPECT_TRUE(ScreenInk().IsEmpty());
}

TEST_F(Overlays, TheTimeTextShowsTheDisplayTimeOnceThereIsTimeData) {
    const auto time = Face<IMapTimeDisplay2>();
    time->SetShowTimeText(VARIANT_TRUE);
    time->SetTimeDisplaySwitch(VARIANT_TRUE);
    EXPECT_EQ(Count(), 3);
    // Being visible is not enough: the entry is switched on, yet nothing is drawn while no layer
    // has time data.
    EXPECT_TRUE(Shows(1));
    EXPECT_TRUE(OutputInk().IsEmpty());

    const auto timed = Box("timed");
    timed->SetVisible(VARIANT_FALSE);
    timed.As<ITimeData>()->put_UseTime(VARIANT_TRUE);
    map_->AddLayer(timed);
    // Measured while there is no display time yet, to show below that the time itself adds more
    // than 60 points of width.
    const double prefix_width = OutputInk().Width();
    const auto moment = Create<ITimeInstant>(CLSID_TimeInstant);
    moment->SetTime(45000);
    time->SetDisplayTime(moment);

    const WKSEnvelope text = OutputInk();
    EXPECT_GT(text.Width(), prefix_width + 60);
    // The text is centred at the top: x 140 to 260 lies around the middle of 400, and 297 is 300
    // less the margin. On the screen the same holds around 400, with the top at 596.
    EXPECT_TRUE((WKSEnvelope{140, 278, 260, 297}).Contains(text));
    EXPECT_TRUE((WKSEnvelope{320, 570, 480, 596}).Contains(ScreenInk()));
    Face<IViewManager>()->SetPresetRasterPhase(ViewPhase::Graphics);
    Face<IViewManager>()->SetOutputBandSize(160);
    EXPECT_TRUE(test::IsBox(OutputInk(360), text, 2.5));

    time->SetTimeDisplaySwitch(VARIANT_FALSE);
    EXPECT_TRUE(OutputInk().IsEmpty());
}

TEST_F(Overlays, InARightToLeftLanguageTheTimeTextEndsWithItsPrefix) {
    const auto time_text = [&] {
        // A new map for each call, because the text is composed for the language in force when the
        // map sets up its overlays.
        const auto map = Create<IMapTimeDisplay2>(CLSID_Map);
        map->SetShowTimeText(VARIANT_TRUE);
        return ToUtf8(
            Get(Get(map.As<IMapOverlay>(), &IMapOverlay::GetOverlay, 1).As<ITextElement>(), &ITextElement::GetText)
                .View());
    };
    constexpr std::string_view kTime = R"(<dyn type="dataFrame" property="time" emptyStr=""/>)";
    EXPECT_EQ(time_text(), "Time: " + std::string(kTime));

    const char* former = std::getenv("LC_ALL");
    // Keeps a copy of the text, since the pointer from getenv may no longer be valid after setenv.
    // A variable that was not set is removed again and not left empty, and this happens however
    // the test ends.
    const ScopeExit back([kept = former ? std::optional<std::string>(former) : std::nullopt] {
        kept ? setenv("LC_ALL", kept->c_str(), 1) : unsetenv("LC_ALL");
    });
    setenv("LC_ALL", "he_IL.UTF-8", 1);
    EXPECT_EQ(time_text(), std::string(kTime) + "Time: ");
}

TEST_F(Overlays, AFailedBlendIsReportedAfterTheDraw) {
    const auto blender = Make<ReportingBlender>();
    ASSERT_OK(Face<IBaseMapBlenderAdmin>()->SetBlender(blender->AsUnknown()));
    const auto reported = [&] {
        // Clears the thread's error information first, so the text read afterwards can come only
        // from this draw. The draw itself still has to succeed; the blender's failure travels
        // beside its result.
        SetErrorInfo(0, nullptr);
        ScreenInk();
        return ToUtf8(ErrorText());
    };
    EXPECT_EQ(reported(), "");
    blender->last_result = E_OUTOFMEMORY;
    const std::string report = reported();
    EXPECT_THAT(report, testing::HasSubstr("Blender Error."));
    EXPECT_THAT(report, testing::HasSubstr("Not enough memory to draw the map. Release memory by ungrouping base map "
                                           "layers or decelerating raster basemap layers."));
    // Gives the blender back before the fixture deactivates the view.
    Face<IBaseMapBlenderAdmin>()->SetBlender(nullptr);
}

TEST_F(Overlays, DynamicModeSubstitutesBasemapLayersForGood) {
    const auto basemap = Make<DynamicBasemap>(Box("tiles")).As<ILayer>();
    basemap->SetName(BString(u"base"));
    map_->AddLayer(basemap);
    AddBox("roads");
    // Runs at each event and finds the final order both times, so the events go out after the swap
    // is complete and listeners never see both layers or neither. The substitute takes the place
    // of the original between roads and land.
    test::EventRecorder events(map_, [&](const std::string&) { EXPECT_EQ(test::LayerTree(map_), "roads tiles land"); });

    ASSERT_OK(Face<IDynamicMap>()->SetDynamicMode(VARIANT_TRUE));
    EXPECT_EQ(events.Take(), (test::Texts{"added tiles", "deleted base"}));
    ASSERT_OK(Face<IDynamicMap>()->SetDynamicMode(VARIANT_FALSE));
    // Switching off does not bring the original back.
    EXPECT_EQ(test::LayerTree(map_), "roads tiles land");
}

TEST_F(Overlays, DynamicModeKeepsADelayThatWasThere) {
    map_->AddLayer(Make<DynamicBasemap>(Box("tiles")).As<ILayer>());
    test::EventRecorder events(map_);
    // Despite its name, true holds events back here and false lets them out. Dynamic mode has its
    // own delay for the swap and must not end this one early.
    map_->FlushQueuedEvents(VARIANT_TRUE);
    ASSERT_OK(Face<IDynamicMap>()->SetDynamicMode(VARIANT_TRUE));
    EXPECT_EQ(events.Take(), test::Texts{});
    map_->FlushQueuedEvents(VARIANT_FALSE);
    // The second text has nothing after the verb because this basemap was never given a name.
    EXPECT_EQ(events.Take(), (test::Texts{"added tiles", "deleted "}));
}

TEST_F(Overlays, DynamicFramesMakeTheLogoGlyphsAgainOnlyAfterAChange) {
    const auto display = Make<CountingDynamicDisplay>();
    // Has to be in place before dynamic mode is switched on, since the map then creates its
    // display by this class ID and gets the counting one.
    const test::ReplacedClass replaced(CLSID_DynamicDisplay, [&] { return ComPtr<IUnknown>(display->AsUnknown()); });
    map_->AddLayer(Make<ServiceLayer>().As<ILayer>());
    const auto dynamic = Face<IDynamicMap>();
    ASSERT_OK(dynamic->SetDynamicMode(VARIANT_TRUE));
    EXPECT_EQ(display->made, 3) << "normal, hot and pressed";
    EXPECT_EQ(std::pair(Count(), display->shown), std::pair(3, 2)) << "all but the time text";

    const auto frames = display.As<IDynamicFrames>();
    ASSERT_OK(frames->DrawFrame());
    const RECT credits = RectOf(0);
    // Makes the credits hot. The glyph for that state exists already, so the count stays at 3.
    Face<IActiveViewAdmin>()->OnViewMouseMove(0, 0, credits.left, credits.top);
    EXPECT_EQ(display->made, 3);

    overlays_->SetOverlay(0, Create<IElement>(CLSID_PictureElement));
    // The new element makes the old glyphs useless, and the next frame makes one for each of the
    // three states: 3 + 3 = 6.
    ASSERT_OK(frames->DrawFrame());
    EXPECT_EQ(display->made, 6);

    // A host may mark an entry for new glyphs itself.
    const ComPtr<IDynamicDrawing> entry = display->registered.front();
    EXPECT_FALSE(Get(entry, &IDynamicDrawing::GetDirty));
    EXPECT_RESULT(E_POINTER, entry->GetDirty(nullptr));
    EXPECT_OK(entry->SetDirty(VARIANT_TRUE));
    EXPECT_EQ(Get(entry, &IDynamicDrawing::GetDirty), VARIANT_TRUE);
    // The frame makes the three glyphs again, 6 + 3 = 9, and clears the mark, so the frames after
    // it do not repeat the work.
    ASSERT_OK(frames->DrawFrame());
    EXPECT_EQ(display->made, 9);
    EXPECT_FALSE(Get(entry, &IDynamicDrawing::GetDirty));

    EXPECT_EQ(Get(dynamic, &IDynamicMap::GetDynamicInterval), 40);
    EXPECT_OK(dynamic->SetDynamicSmoothing(VARIANT_FALSE));
    EXPECT_FALSE(Get(dynamic, &IDynamicMap::GetDynamicSmoothing));
    dynamic->SetDynamicMode(VARIANT_FALSE);
    EXPECT_EQ(display->shown, 0);
}

TEST_F(Overlays, DynamicModeShowsThemAndOnlyTrueSwitchesItOn) {
    const auto dynamic = Face<IDynamicMap>();
    // Switching off what is already off succeeds and creates no display.
    EXPECT_OK(dynamic->SetDynamicMode(VARIANT_FALSE));
    EXPECT_FALSE(Get(Face<IDynamicMapAdmin>(), &IDynamicMapAdmin::GetDynamicDisplay));

    map_->AddLayer(Make<ServiceLayer>().As<ILayer>());
    const WKSEnvelope logo = ScreenInk();
    // The device context is ignored: switching on has to leave the logo in the window by itself,
    // without a separate Draw, and where the ordinary drawing had it.
    EXPECT_TRUE(test::IsBox(WindowInk([&](HDC) { return dynamic->SetDynamicMode(VARIANT_TRUE); }), logo, 1));
    EXPECT_TRUE(Get(dynamic, &IDynamicMap::GetDynamicMode));
    EXPECT_EQ(RectOf(0).right, 796);
    const auto navigator = Get(Face<IMapNavigatorAdmin>(), &IMapNavigatorAdmin::GetNavigator).As<INavigator>();
    EXPECT_EQ(Get(navigator, &INavigator::GetPlacement), 7);

    // Switching on twice keeps the navigator, so a host's reference to it stays good.
    ASSERT_OK(dynamic->SetDynamicMode(VARIANT_TRUE));
    EXPECT_TRUE(SameObject(Get(Face<IMapNavigatorAdmin>(), &IMapNavigatorAdmin::GetNavigator), navigator));
    // VARIANT_TRUE is -1, so 1 does not count as true. The call succeeds and turns the mode off.
    EXPECT_OK(dynamic->SetDynamicMode(1));
    EXPECT_FALSE(Get(dynamic, &IDynamicMap::GetDynamicMode));
}

TEST_F(Overlays, ADynamicDisplayThatCannotStartIsDropped) {
    const auto windowless = Create<IDynamicMap>(CLSID_Map);
    // This map was never activated and so has no window to draw in. The display made for the
    // attempt must not stay behind, or a later attempt would find it half started.
    EXPECT_TRUE(FAILED(windowless->SetDynamicMode(VARIANT_TRUE)));
    const auto display = [&] {
        return Get(windowless.As<IDynamicMapAdmin>(), &IDynamicMapAdmin::GetDynamicDisplay).As<IDynamicDisplay>();
    };
    EXPECT_FALSE(display());

    const auto navigator = Create<INavigator>(CLSID_Navigator);
    windowless.As<IMapNavigatorAdmin>()->SetNavigator(navigator);
    // Setting the interval creates a display when there is none, even without a window. It takes
    // over the navigator set just before.
    EXPECT_OK(windowless->SetDynamicInterval(20));
    EXPECT_EQ(Get(display(), &IDynamicDisplay::GetNavigator), navigator) << "the next one gets the host's navigator";
}

}  // namespace
}  // namespace oxar::carto

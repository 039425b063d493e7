/*
 * Checks how a view draws itself into a device context it is given, whether directly or through
 * raster bands. Three layers with hooks count their draws and look at the view's state in the
 * middle of an output, while pictures are compared pixel by pixel. A raster boundary, a phase with
 * a layer index, splits an output in two: what lies at or below it goes through an image made in
 * bands, and the rest is drawn directly. The tests compare banded with direct pictures and check
 * that the view's state is back in place after success and failure. The last tests cover the
 * arithmetic of boundaries and bands without a map.
 */
#include <gmock/gmock.h>

#include "mapview/output_parts.h"
#include "oxar/com/errors.h"
#include "oxar/com/scope.h"
#include "oxar/suite/elements.h"
#include "oxar/suite/graphics.h"
#include "oxar/suite/selection.h"
#include "platform/kernos/messages.h"
#include "platform/os/cairo_access.h"
#include "support/extended_objects.h"
#include "view_fixture.h"

namespace oxar::test {
namespace {

using carto::BandLayout;
using carto::OutputPart;
using carto::RasterBoundary;

// Starts each test with an active view of three layers. Index 0 is the topmost, and drawing goes
// from the bottom up, so layers_[2] comes first and layers_[0] last.
class MapOutput : public ViewTest {
protected:
    MapOutput() {
        AddThreeLayers();
        Activate();
    }

    // Draws the given phases, or just one layer of them, into a new picture with the window's
    // frame and no bounds or tracker.
    Picture OutputPhases(ViewPhase phases, ILayer* layer = nullptr) {
        Picture picture;
        EXPECT_OK(admin_->OutputMapToDC(phases, layer, picture.Dc(), 0, &kWindowFrame, nullptr, nullptr));
        return picture;
    }

    // Checks the state that an output changes while it runs: the guard, the frame, the band and
    // the visible extent. Tests call it after failures too, since a value left behind would spoil
    // the next drawing.
    void ExpectIdle() {
        EXPECT_EQ(Get(admin_, &IActiveViewAdmin::GetDrawGuard), DrawGuard::Idle);
        EXPECT_EQ(Get(admin_, &IActiveViewAdmin::GetOutputFrame), kWindowFrame);
        EXPECT_EQ(Get(admin_, &IActiveViewAdmin::GetBandRectangle), RECT{});
        EXPECT_TRUE(SameBounds(Extent(), kWindowExtent));
    }

    // Sets a boundary by hand, so that bands can be tested without see-through layers. The view
    // merges it with the one it finds itself, and an empty one asks for no bands.
    void PresetRasterBoundary(RasterBoundary boundary) {
        manager_->SetPresetRasterPhase(boundary.phase);
        manager_->SetPresetRasterLayer(boundary.layer);
    }

    /// A frame too wide for a bitmap of it to pass as a screen's.
    static RECT LargeFrame() { return {0, 0, (GetSystemMetrics(SM_CXSCREEN) / 6 + 1) * 6, 301}; }

    ComPtr<IActiveViewAdmin> admin_ = Face<IActiveViewAdmin>();
    ComPtr<IViewManager> manager_ = Face<IViewManager>();
};

TEST_F(MapOutput, ShowsTheGivenBoundsAndLeavesTheViewAlone) {
    constexpr RECT kSquare{0, 0, 100, 100};
    // The checks run inside a layer's drawing because the frame, extent and resolution are back to
    // the view's own once the output returns. The bounds are 100 wide and 20 high but the frame is
    // square, so the extent grows about its middle at 50 to run from 0 to 100.
    layers_[2]->before_drawing = [&](IDisplay* display, ITrackCancel*) {
        EXPECT_TRUE(SameBounds(Extent(), {100, 0, 200, 100}));
        EXPECT_EQ(Get(admin_, &IActiveViewAdmin::GetOutputFrame), kSquare);
        EXPECT_EQ(Get(Get(display, &IDisplay::GetTransformation), &IDisplayTransformation::GetResolution), 300);
        return S_OK;
    };
    Picture picture(kSquare);
    EXPECT_OK(view_->Output(picture.Dc(), 300, &kSquare, MakeEnvelope({100, 40, 200, 60}), nullptr));
    // One pixel is one map unit here and the left edge is at 100, so pixel 20 shows map position
    // 120 and pixel 50 shows 150.
    EXPECT_EQ(picture.At(20, 50), kGreen);
    EXPECT_EQ(picture.At(50, 50), kBlue);
    ExpectIdle();

    double resolution = 0;
    // This replaces the first hook, whose expected extent and resolution do not hold for the
    // printer output.
    layers_[2]->before_drawing = [&](IDisplay* display, ITrackCancel*) {
        resolution = Get(Get(display, &IDisplay::GetTransformation), &IDisplayTransformation::GetResolution);
        return S_OK;
    };
    KxBitmap sheet;
    sheet.Create(kSquare.right, kSquare.bottom, 32);
    // The printer context draws on the bitmap's surface, and the output passes 0 as its
    // resolution, which leaves the choice to the device.
    const UniqueDc printer(CreateSurfaceDC(CairoSurface(sheet.GetHandle()),
                                           {DeviceKind::Printer, kSquare.right, kSquare.bottom, 150, {}}));
    EXPECT_OK(view_->Output(ToOleHandle(printer.get()), 0, &kSquare, nullptr, nullptr));
    EXPECT_EQ(resolution, 150) << "the device's own";

    // A device and a frame are required, while the bounds and the tracker may be null, as the
    // output above shows.
    EXPECT_RESULT(E_INVALIDARG, view_->Output(0, 0, &kSquare, nullptr, nullptr));
    EXPECT_RESULT(E_INVALIDARG, view_->Output(picture.Dc(), 0, nullptr, nullptr, nullptr));
}

TEST_F(MapOutput, DrawsOnlyThePhasesAndTheLayerAskedFor) {
    EventRecorder events(map_);
    // Neither phase changes a pixel on this map, yet listeners are still told about both.
    EXPECT_EQ(OutputPhases(ViewPhase::Background | ViewPhase::Foreground).Differences(Picture()), 0);
    EXPECT_EQ(events.TakeDrawing(), (Texts{"drew 64", "drew 1", "drew 32"}));

    EXPECT_EQ(OutputPhases(ViewPhase::Geography, layers_[1]).At(60, 50), kGreen);
    EXPECT_EQ(TakeDraws(), (Counts{0, 1, 0}));
    // This layer is not in the map, so asking for it draws nothing, neither itself nor the map's
    // own layers. TakeDraws starts the counts again each time, which is why they are back at zero.
    OutputPhases(ViewPhase::Geography, Boxes("stranger", kRed, {kWindowExtent}));
    EXPECT_EQ(TakeDraws(), (Counts{0, 0, 0}));
}

TEST_F(MapOutput, SkipsOneForegroundNoticeOnRequest) {
    EventRecorder events(map_);
    // The request is used up by the first foreground. Both outputs send "drew 64", but only the
    // second adds "drew 32".
    Face<IMapAdmin2>()->SkipNextForegroundNotice();
    OutputPhases(ViewPhase::Foreground);
    OutputPhases(ViewPhase::Foreground);
    EXPECT_EQ(events.TakeDrawing(), (Texts{"drew 64", "drew 64", "drew 32"}));
}

TEST_F(MapOutput, DrawsTheWatchedSelectionInOneOutputOnRequest) {
    // Every method but Draw refuses, so the output has to get by with Draw alone.
    struct CountingSelection final : CountedObject<ISelection> {
        HRESULT CanClear(VARIANT_BOOL*) override { return E_NOTIMPL; }
        HRESULT HasSelection(VARIANT_BOOL*) override { return E_NOTIMPL; }
        HRESULT CanSelectAll(VARIANT_BOOL*) override { return E_NOTIMPL; }
        HRESULT CanInvert(VARIANT_BOOL*) override { return E_NOTIMPL; }
        HRESULT CanDelete(VARIANT_BOOL*) override { return E_NOTIMPL; }
        HRESULT Clear() override { return E_NOTIMPL; }
        HRESULT SelectAll() override { return E_NOTIMPL; }
        HRESULT Invert() override { return E_NOTIMPL; }
        HRESULT Delete() override { return E_NOTIMPL; }
        HRESULT Duplicate() override { return E_NOTIMPL; }
        HRESULT Draw(IDisplay* display, ITrackCancel*) override {
            // Adds one only if a display is passed, so a call without one would not count as a
            // draw.
            draws += display != nullptr;
            return S_OK;
        }
        int draws = 0;
    };
    const auto admin = Face<IMapAdmin2>();
    const auto watched = Make<CountingSelection>();
    // The request is made once, before anything is watched. It has to outlast a selection output
    // with nothing to draw and then a geography output, and is spent on the first selection output
    // that finds a watched object.
    EXPECT_OK(admin->DrawNextGraphicSelection());
    OutputPhases(ViewPhase::GraphicSelection);
    ASSERT_OK(view_->SetWatchedViewObject(watched));
    OutputPhases(ViewPhase::Geography);
    EXPECT_EQ(watched->draws, 0) << "kept for an output that draws the graphic selection";
    OutputPhases(ViewPhase::GraphicSelection);
    OutputPhases(ViewPhase::GraphicSelection);
    EXPECT_EQ(watched->draws, 1);
}

TEST_F(MapOutput, PutsEverythingBackAfterAFailure) {
    Picture picture;
    const auto output = [&] {
        // These bounds differ from the window's extent, so ExpectIdle would notice an extent that
        // was not put back.
        return view_->Output(picture.Dc(), 0, &kWindowFrame, MakeEnvelope({0, 0, 50, 50}), nullptr);
    };
    {
        // Without this class the output has no display and fails before a layer is drawn. The
        // scope brings the class back for the steps below.
        const ReplacedClass missing(CLSID_PlainDisplay);
        EXPECT_RESULT(E_OUTOFMEMORY, output());
        ExpectIdle();
    }
    {
        // A listener that throws does not stop the output, and all three layers are still drawn.
        const ScopedValue notice(layers_[0]->on_notice, [] { throw 1; });
        EXPECT_OK(output());
        EXPECT_EQ(TakeDraws(), (Counts{1, 1, 1}));
        ExpectIdle();
    }
    // The same throwing layer is tried twice. By default the output passes over it and succeeds,
    // and with the failure switch on it returns E_FAIL.
    layers_[1]->before_drawing = [](IDisplay*, ITrackCancel*) -> HRESULT { throw 1; };
    EXPECT_OK(output());
    Face<ICachedMap>()->SetLayerFailureSwitch(VARIANT_TRUE);
    EXPECT_RESULT(E_FAIL, output());
    // Each opening notice must have had its closing one, even when a layer threw in between.
    EXPECT_EQ(layers_[0]->open_notices, 0);
    ExpectIdle();

    // The same in the middle of the bands.
    PresetRasterBoundary({ViewPhase::Graphics, 0});
    const RECT large = LargeFrame();
    // With the boundary at the graphics, the layers belong to the image part, so the layer that
    // still throws fails while a band is being drawn.
    EXPECT_RESULT(E_FAIL, view_->Output(Picture(large).Dc(), 0, &large, nullptr, nullptr));
    ExpectIdle();
}

TEST_F(MapOutput, StartsAfreshOnACancelledTrackerAndStopsBetweenFeatures) {
    // Counts the pixels of a layer of many small squares, with a tracker that says stop after a few questions.
    struct Impatient : CountedObject<ITrackCancel> {
        // Zero means the tracker starts out cancelled. If the output did not clear it first,
        // nothing would be drawn at all.
        int32_t patience = 0;
        HRESULT CheckContinue(VARIANT_BOOL* go_on) override {
            // Compares before it counts down. After ClearCancelled sets 3, three questions are
            // answered yes and the fourth no.
            return (*go_on = ToVariantBool(patience-- > 0)) ? S_OK : S_FALSE;
        }
        HRESULT ClearCancelled() override { return Store(patience, 3); }
        HRESULT SetCancelled() override { return Store(patience, 0); }
        HRESULT SetProgressor(IProgressor*) override { return E_NOTIMPL; }
        HRESULT GetProgressor(IProgressor**) override { return E_NOTIMPL; }
        HRESULT GetStopsOnClick(VARIANT_BOOL*) override { return E_NOTIMPL; }
        HRESULT SetStopsOnClick(VARIANT_BOOL) override { return E_NOTIMPL; }
        HRESULT GetStopsOnKey(VARIANT_BOOL*) override { return E_NOTIMPL; }
        HRESULT SetStopsOnKey(VARIANT_BOOL) override { return E_NOTIMPL; }
    };
    std::vector<WKSEnvelope> squares;
    // Makes 50 columns by 25 rows, 1250 squares of 2 by 2 units with gaps between them.
    for (double x = 0; x < 200; x += 4) {
        for (double y = 0; y < 100; y += 4) squares.push_back({x, y, x + 2, y + 2});
    }
    // Position 3 is below the three layers, so the squares are drawn first and the stop comes
    // before any of the others.
    Face<IMapLayers2>()->InsertLayer(Boxes("squares", kBlack, squares), VARIANT_FALSE, 3);

    Picture picture;
    EXPECT_OK(view_->Output(picture.Dc(), 0, &kWindowFrame, nullptr, Make<Impatient>()));
    // At one pixel to a unit each square covers 4 pixels, so the division gives the number of
    // squares drawn. It must lie between none and all 1250, which shows that the stop came inside
    // the layer. A stopped output still counts as a success.
    EXPECT_THAT(picture.Differences(Picture()) / 4, testing::AllOf(testing::Gt(0), testing::Lt(std::ssize(squares))));
    EXPECT_EQ(TakeDraws(), (Counts{0, 0, 0}));
}

TEST_F(MapOutput, AMetafileWithoutATrackerGetsOneOfItsOwn) {
    // Holding references keeps each tracker alive, so two outputs cannot appear to share one
    // merely because an address was used again.
    std::vector<ComPtr<ITrackCancel>> trackers;
    layers_[0]->before_drawing = [&](IDisplay*, ITrackCancel* tracker) {
        trackers.emplace_back(tracker);
        return S_OK;
    };
    Output();
    ASSERT_EQ(trackers.size(), 1U);
    const ComPtr<ITrackCancel> own = trackers[0];
    // The map's own tracker is left cancelled on purpose. The metafile must be drawn in full all
    // the same, and must not clear this one.
    own->SetCancelled();

    KxBitmap bitmap;
    bitmap.Create(kWindowFrame.right, kWindowFrame.bottom, 32);
    const UniqueDc metafile(CreateSurfaceDC(CairoSurface(bitmap.GetHandle()),
                                            {DeviceKind::Metafile, kWindowFrame.right, kWindowFrame.bottom, 96, {}}));
    EXPECT_OK(view_->Output(ToOleHandle(metafile.get()), 0, &kWindowFrame, nullptr, nullptr));
    // The counts cover both outputs so far, one draw for each layer in each.
    EXPECT_EQ(TakeDraws(), (Counts{2, 2, 2}));
    ASSERT_EQ(trackers.size(), 2U);
    EXPECT_FALSE(SameObject(trackers[1], own));
    EXPECT_FALSE(Get(trackers[1], &ITrackCancel::GetStopsOnKey)) << "a key meant for the window stops no metafile";
    EXPECT_FALSE(Get(own, &ITrackCancel::CheckContinue)) << "the map's own tracker is left as it was";

    Output();
    // An ordinary output goes back to the map's own tracker and clears it before drawing.
    EXPECT_TRUE(SameObject(trackers.back(), own));
    EXPECT_TRUE(Get(own, &ITrackCancel::CheckContinue));
}

TEST_F(MapOutput, BandsMatchDirectOutput) {
    // The width is a multiple of 6, such as 1926 for a screen of 1920, so it divides evenly by the
    // reduction of 3.
    const RECT frame = LargeFrame();
    // The band size is in kilobytes, worked out as the width times 4 bytes times 50 rows. The
    // division rounds down, so a band may hold 49 rows.
    manager_->SetOutputBandSize(frame.right * 4 * 50 / 1024);
    for (const double rotation : {0, 30}) {
        Transformation()->SetRotation(rotation);
        // Clears the boundary left by the previous rotation, or the picture to compare with would
        // be drawn in bands as well.
        PresetRasterBoundary({});
        const Picture direct = Output(frame);
        for (const int32_t reduction : {1, 3}) {
            SCOPED_TRACE(testing::Message() << "rotation " << rotation << ", reduction " << reduction);
            Transformation().As<IBandReduction>()->SetBandReduction(reduction);
            PresetRasterBoundary({ViewPhase::Geography, 1});
            // Throws away the counts of the direct output and of anything before it.
            TakeDraws();
            const Picture banded = Output(frame);
            // At about 50 rows to a band, 301 rows need 7 bands. Reduced by 3 they are only 101
            // shorter rows, and one band of the same size holds them all.
            const int32_t bands = reduction == 1 ? 7 : 1;
            // The top layer lies above the boundary and is drawn once directly, while the two
            // below are drawn again for each band.
            EXPECT_EQ(TakeDraws(), (Counts{1, bands, bands}));
            // Reduced bands blur the outlines of the two lower layers, which are about 1800 pixels long.
            EXPECT_LE(banded.Differences(direct, 40), reduction == 1 ? 0 : 1800 * reduction);
        }
    }
}

TEST_F(MapOutput, BandsDrawNothingOutsideTheFrame) {
    constexpr OLE_COLOR kSheet = MakeRgb(255, 0, 255);
    const LONG wide = LargeFrame().right;
    // Bands of 50 device rows without reduction, and one band of about 100 reduced rows with it.
    manager_->SetOutputBandSize(wide * 4 * 50 / 1024);
    struct Case {
        int32_t reduction;
        RECT frame;
    };
    // A height of 300 divides evenly by 3. A height of 301 needs 101 reduced rows, which cover 303
    // on the device and so reach 2 past the frame, and 299 reaches 1 past it. The frame narrowed
    // by one does the same across its width.
    for (const auto& [reduction, frame] :
         {Case{1, {0, 0, wide, 300}}, Case{1, {0, 0, wide, 301}}, Case{3, {0, 0, wide, 300}},
          Case{3, {0, 0, wide, 301}}, Case{3, {0, 0, wide - 1, 299}}}) {
        SCOPED_TRACE(testing::Message() << "reduction " << reduction << ", " << frame.right << " x " << frame.bottom);
        Transformation().As<IBandReduction>()->SetBandReduction(reduction);
        // Leaves a margin of 4 pixels to the right and below, wider than the overhang of a reduced
        // pixel.
        const RECT sheet{0, 0, frame.right + 4, frame.bottom + 4};
        const auto output = [&](RasterBoundary boundary) {
            PresetRasterBoundary(boundary);
            Picture picture(sheet, kSheet);
            const HDC dc = FromOleHandle<HDC>(picture.Dc());
            // Only the frame is made white and the margin keeps the sheet's colour, so a band that
            // spills over shows up there.
            PatBlt(dc, 0, 0, frame.right, frame.bottom, WHITENESS);
            EXPECT_OK(view_->Output(ToOleHandle(dc), 0, &frame, nullptr, nullptr));
            return picture;
        };
        const Picture direct = output({});
        const Picture banded = output({ViewPhase::Geography, 1});
        for (const Picture* picture : {&direct, &banded}) {
            // Compares the margins with an untouched sheet, first the strip on the right and then
            // the one below. The direct output is held to the same rule.
            EXPECT_EQ(picture->Differences(Picture(sheet, kSheet), 0, {frame.right, 0, sheet.right, sheet.bottom}), 0);
            EXPECT_EQ(picture->Differences(Picture(sheet, kSheet), 0, {0, frame.bottom, sheet.right, sheet.bottom}), 0);
        }
        EXPECT_LE(banded.Differences(direct, 40, frame), reduction == 1 ? 0 : 1800 * reduction);
    }
}

TEST_F(MapOutput, LabelsAndBackgroundRunOnAcrossBands) {
    // The large frame shows about 3 pixels to a unit, so even the lowest box, 20 units high, is
    // some 60 pixels tall and runs across several bands of about 20 rows.
    const auto towns = Boxes("towns", kWhite, {{20, 5, 90, 45}, {120, 30, 180, 95}, {60, 40, 150, 60}});
    towns.As<ILabelledLayer>()->SetShowLabels(VARIANT_TRUE);
    map_->AddLayer(towns);
    const auto background = Create<ISymbolBackground>(CLSID_SymbolBackground);
    background->SetFillSymbol(MakeFillSymbol(MakeRgb(200, 220, 240)));
    Face<IMapAdmin>()->SetBackground(background);

    const RECT frame = LargeFrame();
    // Drawn before the boundary is preset, so this picture is made without bands.
    const Picture direct = Output(frame);
    PresetRasterBoundary({ViewPhase::Graphics, 0});
    manager_->SetOutputBandSize(frame.right * 4 * 20 / 1024);
    EXPECT_EQ(Output(frame).Differences(direct, 40), 0);
}

TEST_F(MapOutput, DrawsEveryLayerWhateverTheRasterBoundary) {
    const RECT frame = LargeFrame();
    const Picture direct = Output(frame);
    // The map has three layers, so index 99 lies past the last and INT32_MIN before the first.
    // Other entries use phases where a layer index has little to say. In each case the picture
    // must match the direct one, with no layer lost between the two parts.
    for (const RasterBoundary boundary : {RasterBoundary{ViewPhase::Background, 0},
                                          {ViewPhase::Graphics, 3},
                                          {ViewPhase::Geography, 99},
                                          {ViewPhase::Geography, INT32_MIN},
                                          {ViewPhase::Foreground, 1}}) {
        PresetRasterBoundary(boundary);
        EXPECT_EQ(Output(frame).Differences(direct, 40), 0)
            << static_cast<int>(boundary.phase) << ' ' << boundary.layer;
    }
}

TEST_F(MapOutput, DrawsASingleLayerOnlyOnItsSideOfTheRasterBoundary) {
    PresetRasterBoundary({ViewPhase::Geography, 1});
    // One band of this size holds the whole frame. With smaller bands the lower layers would be
    // counted once for each band.
    manager_->SetOutputBandSize(1 << 20);
    const RECT frame = LargeFrame();
    for (const auto& layer : layers_) {
        EXPECT_OK(admin_->OutputMapToDC(ViewPhase::All, layer.As<IUnknown>(), Picture(frame).Dc(), 0, &frame, nullptr,
                                        nullptr));
    }
    // Each of the three outputs draws its own layer once, so the part on the other side of the
    // boundary leaves it alone.
    EXPECT_EQ(TakeDraws(), (Counts{1, 1, 1}));
}

TEST_F(MapOutput, UsesBandsOnlyForLargePicturesWithSeeThroughLayers) {
    const auto glass = Boxes("glass", kBlack, {kWindowExtent});
    glass.As<ILayerEffects>()->SetTransparency(50);
    const auto group = MakeLayer(CLSID_GroupLayer, "group", {glass});
    // The see-through layer is inside the group, so the group's place in the map, 2, is what the
    // boundary has to report. The other one goes in at 4, below the last of the three original
    // layers.
    Face<IMapLayers2>()->InsertLayer(group, VARIANT_FALSE, 2);
    const auto lower_glass = Boxes("lower glass", kBlack, {kWindowExtent});
    lower_glass.As<ILayerEffects>()->SetTransparency(50);
    Face<IMapLayers2>()->InsertLayer(lower_glass, VARIANT_FALSE, 4);
    EXPECT_EQ(Get(manager_, &IViewManager::GetRasterPhase), ViewPhase::Geography);
    EXPECT_EQ(Get(manager_, &IViewManager::GetRasterLayer), 2) << "the topmost of the two";
    group->SetVisible(VARIANT_FALSE);
    EXPECT_EQ(Get(manager_, &IViewManager::GetRasterLayer), 4) << "a hidden layer is passed over";
    lower_glass->SetVisible(VARIANT_FALSE);
    const auto filters = Face<IDisplayAdmin>();
    // With both see-through layers hidden, nothing is left that needs a filter.
    EXPECT_FALSE(Get(filters, &IDisplayAdmin::GetUsesFilter));
    group->SetVisible(VARIANT_TRUE);
    EXPECT_TRUE(Get(filters, &IDisplayAdmin::GetUsesFilter));

    // Reads the band rectangle while the bottom layer is being drawn, since it is empty again once
    // the output has finished.
    const auto is_banded = [&](const RECT& frame) {
        RECT band{};
        layers_[2]->before_drawing = [&](IDisplay*, ITrackCancel*) { return admin_->GetBandRectangle(&band); };
        Output(frame);
        return !IsRectEmpty(&band);
    };
    const RECT large = LargeFrame();
    EXPECT_FALSE(is_banded(kWindowFrame));
    EXPECT_TRUE(is_banded(large));
    // A band size as large as the frame lets the whole picture be drawn without bands, though the
    // see-through group is still shown.
    Face<ICachedMap>()->SetBandSize({large.right, large.bottom});
    EXPECT_FALSE(is_banded(large));

    // Graphics that let the map show through put everything below them into the pixels.
    struct SeeThroughGraphics final : Extended<IAlwaysHasGraphics, ILayerDrawKind> {
        SeeThroughGraphics() : Extended(CLSID_GroupLayer) {}
        // Reporting this kind is what makes the layer count as graphics, although it is built on a
        // group layer.
        HRESULT GetDrawKind(LayerDrawKind* kind) override { return CopyOut(LayerDrawKind::Graphics, kind); }
    };
    const auto graphics = Make<SeeThroughGraphics>();
    Face<IMapLayers2>()->InsertLayer(graphics.As<ILayer>(), VARIANT_FALSE, 0);
    // Graphics that are not see-through leave the boundary where the group put it.
    EXPECT_EQ(Get(manager_, &IViewManager::GetRasterPhase), ViewPhase::Geography);
    graphics.As<ILayerEffects>()->SetTransparency(30);
    EXPECT_EQ(Get(manager_, &IViewManager::GetRasterPhase), ViewPhase::Graphics);
    EXPECT_EQ(Get(manager_, &IViewManager::GetRasterLayer), 0);
    // A preset boundary in the geography cannot pull back the one found in the graphics, because
    // the later phase wins.
    PresetRasterBoundary({ViewPhase::Geography, 3});
    EXPECT_EQ(Get(manager_, &IViewManager::GetRasterPhase), ViewPhase::Graphics);
}

TEST_F(MapOutput, FailsWhenABandCannotBeMade) {
    std::u16string caption;
    const auto former = ReplaceMessageBoxHandler([&](auto, std::u16string_view shown, UINT) { caption = shown; });
    PresetRasterBoundary({ViewPhase::Geography, 1});
    Face<ICachedMap>()->SetLayerFailureSwitch(VARIANT_TRUE);

    // The width is far beyond any bitmap, so the image part fails when its first band is to be
    // made.
    constexpr RECT kBeyondAnyBitmap{0, 0, 2'000'000'000, 100};
    EXPECT_RESULT(E_FAIL, view_->Output(Picture().Dc(), 0, &kBeyondAnyBitmap, nullptr, nullptr));
    EXPECT_EQ(ToUtf8(caption), "Problem while generating output...");
    // The top layer lies above the boundary and is drawn although the bands failed, and the layers
    // below it are never reached.
    EXPECT_EQ(TakeDraws(), (Counts{1, 0, 0})) << "the direct part is still drawn";
    ReplaceMessageBoxHandler(former);
}

TEST_F(MapOutput, LogsItsStepsAndFailures) {
    std::vector<int32_t> numbers;
    Texts texts;
    ServerLogger::SetSink(5, [&](const ServerLogger::Message& message) {
        numbers.push_back(message.number);
        texts.push_back(ToUtf8(message.text));
    });
    layers_[1]->before_drawing = [](IDisplay*, ITrackCancel*) { return ReportError(E_FAIL, u"gone"); };
    Face<ICachedMap>()->SetLayerFailureSwitch(VARIANT_TRUE);
    EXPECT_RESULT(E_FAIL, view_->Output(Picture().Dc(), 0, &kWindowFrame, nullptr, nullptr));
    // The sink refers to the local lists, so it is taken away as soon as the output is done.
    ServerLogger::SetSink(0, {});

    // Blue, at the bottom, is drawn first and green fails after it. The number 103000 comes only
    // twice, so the layer on top is never begun.
    ASSERT_EQ(numbers, (std::vector{103004, 103000, 103001, 103000, 103800, 103001, 103005}));
    EXPECT_EQ(texts[1], "Beginning of layer draw: blue");
    EXPECT_EQ(texts[4], "green: gone");
    // The caller gets the same text as the log, with the layer's name put before the layer's own
    // error.
    EXPECT_EQ(ToUtf8(ErrorText()), "green: gone");
}

TEST(OutputParts, SplitThePhasesAtTheBoundary) {
    // Adds up the phases that the image part draws for a boundary in the given phase.
    const auto image_phases = [](ViewPhase last) {
        int32_t phases = 0;
        for (const int32_t bit : {1, 2, 4, 8, 16, 32}) {
            const bool image = PartDrawsPhase(OutputPart::Image, static_cast<ViewPhase>(bit), RasterBoundary{last, 0});
            const bool direct =
                PartDrawsPhase(OutputPart::Direct, static_cast<ViewPhase>(bit), RasterBoundary{last, 0});
            // A phase belongs to exactly one part, apart from the geography when the boundary lies
            // in it. Its layers are then shared out, so both parts have to run it.
            EXPECT_EQ(image == direct, bit == 2 && last == ViewPhase::Geography);
            phases |= image ? bit : 0;
        }
        return phases;
    };
    EXPECT_EQ(image_phases(ViewPhase::None), 0);
    EXPECT_EQ(image_phases(ViewPhase::Geography), 1 + 2);
    EXPECT_EQ(image_phases(ViewPhase::Graphics), 1 + 2 + 8);
    // The phases are not ordered by their bits: the selection of features, 4, comes after the
    // graphics, 8. Comparing the plain numbers would split them wrongly.
    EXPECT_EQ(image_phases(ViewPhase::GeoSelection), 1 + 2 + 8 + 4);

    constexpr RasterBoundary kSecondLayer{ViewPhase::Geography, 1};
    constexpr RasterBoundary kFifthLayer{ViewPhase::Geography, 4};
    constexpr RasterBoundary kGraphics{ViewPhase::Graphics, 0};
    // Within the geography the greater layer index is kept, so 1 and 4 give 4. A later phase wins
    // over any index, whichever argument it comes in.
    EXPECT_EQ(MergeBoundaries(kSecondLayer, kFifthLayer), kFifthLayer);
    EXPECT_EQ(MergeBoundaries(kSecondLayer, kGraphics), kGraphics);
    EXPECT_EQ(MergeBoundaries(kGraphics, kFifthLayer), kGraphics);
}

TEST(OutputParts, CutAFrameIntoBands) {
    // 512 band pixels of 4 bytes to a row, so 20 kilobytes hold 10 rows, which cover 20 on the device.
    const BandLayout exact({10, 100, 1034, 160}, 2, 20);
    // The frame is 1024 by 60, which reduced by 2 makes 512 by 30, or three bands of 10 rows.
    EXPECT_EQ(exact.Count(), 3);
    // The bitmap has one row more than the 10 that are copied. That is why the last band covers
    // device rows 140 to 162, past the frame's end at 160, while its place in the reduced frame is
    // still only 10 rows high.
    EXPECT_EQ(exact.BitmapSize(), (SIZE{512, 11}));
    EXPECT_EQ(exact.DeviceRect(2), (RECT{10, 140, 1034, 162}));
    EXPECT_EQ(exact.PlaceInReducedFrame(2), (RECT{0, 20, 512, 30}));
    EXPECT_EQ(exact.RowsToCopy(2), 10);

    // A reduction of 0 works like 1. The 31 rows make three full bands and a fourth with the
    // single row left over.
    const BandLayout one_more({0, 0, 512, 31}, 0, 20);
    EXPECT_EQ(one_more.Count(), 4);
    EXPECT_EQ(one_more.RowsToCopy(3), 1);
    // Halving 27 rows gives 13 and a half, which is rounded up to 14, so the second band has 4 to
    // copy.
    EXPECT_EQ(BandLayout({0, 0, 1024, 27}, 2, 20).RowsToCopy(1), 4) << "the last row half in the frame";

    // One kilobyte holds no full row of 20000 bytes, so the minimum of three applies and 30 rows
    // make 10 bands.
    EXPECT_EQ(BandLayout({0, 0, 5000, 30}, 1, 1).Count(), 10) << "never fewer than three rows";
    // The largest size must not overflow when it is turned into bytes, and one band then takes the
    // whole frame.
    EXPECT_EQ(BandLayout({0, 0, 5000, 7000}, 1, INT32_MAX).Count(), 1);
    // A frame without width gives no bands at all.
    EXPECT_EQ(BandLayout({5, 0, 5, 100}, 1, 2048).Count(), 0);
}

}  // namespace
}  // namespace oxar::test

// What a drawing tells others while it runs: the device, the status bar, the server's operator and eager layers.

#include <algorithm>

#include "oxar/carto/bookmarks.h"
#include "oxar/com/errors.h"
#include "oxar/suite/output.h"
#include "oxar/suite/process_environment.h"
#include "platform/os/cairo_access.h"
#include "support/extended_objects.h"
#include "view_fixture.h"

namespace oxar::test {
namespace {

// Gives the tests three layers in an active view. Drawing runs from the bottom up: layers_[2] is
// blue and comes first, then layers_[1], green, and layers_[0] on top.
class DrawReports : public ViewTest {
protected:
    DrawReports() {
        AddThreeLayers();
        Activate();
    }

    /// What an output to a metafile writes as comments, when all of them are asked for.
    Texts Comments() {
        // The options are not handed to the view, yet its output obeys them, so they reach beyond
        // this object. That is why both switches are turned off again before returning.
        const auto options = Create<IOutputOptions>(CLSID_OutputOptions);
        const auto switch_comments = [&](VARIANT_BOOL on) {
            options->SetLayerComments(on);
            options.As<IOutputOptions2>()->SetMapComments(on);
        };
        Texts comments;
        // The span merely lends its bytes, so they are copied into a string while the call lasts.
        const auto note = [&](std::span<const BYTE> bytes) { comments.emplace_back(bytes.begin(), bytes.end()); };
        KxBitmap bitmap;
        bitmap.Create(kWindowFrame.right, kWindowFrame.bottom, 32);
        // The device calls itself a metafile but paints into the bitmap. The bitmap and the
        // callback are declared first, so that they outlive the device that uses them.
        const UniqueDc metafile(
            CreateSurfaceDC(CairoSurface(bitmap.GetHandle()),
                            {DeviceKind::Metafile, kWindowFrame.right, kWindowFrame.bottom, 96, note}));

        switch_comments(VARIANT_TRUE);
        view_->Output(ToOleHandle(metafile.get()), 0, &kWindowFrame, nullptr, nullptr);
        EXPECT_TRUE(Get(options, &IOutputOptions::GetLayerComments));
        switch_comments(VARIANT_FALSE);
        return comments;
    }

    Texts reports_;
};

TEST_F(DrawReports, CommentsNameTheLayersAndAreClosedAfterAFailure) {
    map_->SetName(BString(u"town"));
    Face<ICachedMap>()->SetLayerFailureSwitch(VARIANT_TRUE);
    // The failure switch makes green's error end the drawing: the top layer is not begun, but both
    // the green layer and the map still get their closing comments. The unnamed pair comes before
    // the first layer.
    layers_[1]->before_drawing = [](IDisplay*, ITrackCancel*) { return E_FAIL; };
    EXPECT_EQ(Comments(), (Texts{"BeginMap town", "BeginLayer ", "EndLayer", "BeginLayer blue", "EndLayer",
                                 "BeginLayer green", "EndLayer", "EndMap"}));

    Face<IViewManager>()->SetPresetRasterPhase(ViewPhase::Geography);
    // Layer 2 is blue, the lowest one. A single "Image" pair now replaces the unnamed pair and
    // blue, and the output goes on with green, which still fails.
    Face<IViewManager>()->SetPresetRasterLayer(2);
    EXPECT_EQ(Comments(),
              (Texts{"BeginMap town", "BeginLayer Image", "EndLayer", "BeginLayer green", "EndLayer", "EndMap"}));
}

TEST_F(DrawReports, TheStatusBarFollowsThePhasesUpToACancel) {
    // Writes to the fixture's list by reference, so the messages can be read after the tracker has
    // taken over the object.
    struct StatusBar final : CountedObject<IStatusBar> {
        explicit StatusBar(Texts& texts) : shown(texts) {}
        HRESULT SetPaneMessage(int32_t, BSTR message) override { return shown.push_back(ToUtf8(View(message))), S_OK; }
        Texts& shown;
    };
    tracker_.As<ITrackerProgress>()->SetStatusBar(Make<StatusBar>(reports_));
    // A layer is announced before its hook runs, so "Drawing green..." is still shown, and
    // "Canceled" follows without a word about the top layer.
    layers_[1]->before_drawing = [](IDisplay*, ITrackCancel* tracker) { return tracker->SetCancelled(); };
    DrawScreen(tracker_);
    EXPECT_EQ(reports_, (Texts{"Drawing background...", "Drawing blue...", "Drawing green...", "Canceled"}));

    layers_[1]->before_drawing = nullptr;
    DrawScreen(tracker_);
    // The list is not emptied between the two drawings. A count of one therefore means that the
    // cancelled drawing did not get as far as labeling and the complete one did.
    EXPECT_EQ(std::ranges::count(reports_, "Labeling..."), 1);
    // A finished drawing leaves the pane blank.
    EXPECT_EQ(reports_.back(), "");
}

TEST_F(DrawReports, AServerHearsOfTheLayerThatEndedTheDrawing) {
    // One object plays all three parts: the environment returns itself as the extension, whichever
    // is asked for, and the extension returns itself as the reporter.
    struct Server final : CountedObject<IProcessEnvironment, IServerExtension, IMessageReporter> {
        explicit Server(Texts& texts) : heard(texts) {}
        HRESULT FindExtension(IUID*, IUnknown** extension) override { return CopyOut(AsUnknown(), extension); }
        HRESULT GetReporter(IMessageReporter** reporter) override { return CopyOut(this, reporter); }
        HRESULT GetProperties(IPropertySet**) override { return E_NOTIMPL; }
        HRESULT Report(int32_t level, int32_t code, BSTR message) override {
            // Level, code and text go into one string, so a single comparison covers all three.
            heard.push_back(std::to_string(level) + ' ' + std::to_string(code) + ' ' + ToUtf8(View(message)));
            return S_OK;
        }
        Texts& heard;
    };
    // The factory makes a new Server at every call, but they all write to the same list.
    const ReplacedClass server(CLSID_ProcessEnvironment, [&] { return Make<Server>(reports_).As<IUnknown>(); });
    layers_[1]->before_drawing = [](IDisplay*, ITrackCancel*) { return ReportError(E_FAIL, u"no data"); };
    Output();
    // The layer fails here too, but without the failure switch the server hears nothing of it.
    EXPECT_TRUE(reports_.empty());

    Face<ICachedMap>()->SetLayerFailureSwitch(VARIANT_TRUE);
    EXPECT_RESULT(E_FAIL, view_->Output(Picture().Dc(), 0, &kWindowFrame, nullptr, nullptr));
    ASSERT_EQ(reports_.size(), 1U);
    // The report begins with the name of the layer and ends with the text the layer gave to
    // ReportError. The wording in between is left open.
    EXPECT_TRUE(reports_[0].starts_with("1 10003 Failed to draw layer green")) << reports_[0];
    EXPECT_TRUE(reports_[0].ends_with("no data")) << reports_[0];
}

TEST_F(DrawReports, EagerLayersStartBeforeTheFirstLayerAndBookmarksDrawAfterTheLast) {
    // A real group layer with a drawing hint of its own. It shares its list with the bookmark
    // below, so the order of calls across both objects can be compared.
    struct EagerLayer final : Extended<ILayerDrawHint> {
        explicit EagerLayer(Texts& texts) : Extended(CLSID_GroupLayer), steps(texts) {}
        HRESULT GetDrawHint(VARIANT_BOOL* out) override { return CopyOut(hint, out); }
        HRESULT SetDrawHint(VARIANT_BOOL value) override { return Store(hint, value); }
        HRESULT StartEarly(LayerPhase, IDisplay*, ITrackCancel*) override { return steps.push_back("early"), S_OK; }
        Texts& steps;
        VARIANT_BOOL hint = VARIANT_FALSE;
    };
    struct ShownBookmark final : Extended<IDrawableBookmark> {
        explicit ShownBookmark(Texts& texts) : Extended(CLSID_AOIBookmark), steps(texts) {}
        HRESULT Draw(IDisplay*) override { return steps.push_back("bookmark"), S_OK; }
        Texts& steps;
    };
    map_->AddLayer(Make<EagerLayer>(reports_).As<ILayer>());
    Face<IMapBookmarks>()->AddBookmark(Make<ShownBookmark>(reports_).As<ISpatialBookmark>());
    // The lowest layer is the first to draw, so "early" ahead of "bottom" means the eager layer
    // was started before any layer had drawn.
    layers_[2]->before_drawing = [&](IDisplay*, ITrackCancel*) { return reports_.push_back("bottom"), S_OK; };

    view_->RefreshAll();
    DrawScreen();
    // The exchange empties the list, so the next comparison sees the output alone. An output
    // starts no layer early but still draws the bookmark last.
    EXPECT_EQ(std::exchange(reports_, {}), (Texts{"early", "bottom", "bookmark"}));
    Output();
    EXPECT_EQ(reports_, (Texts{"bottom", "bookmark"}));
}

}  // namespace
}  // namespace oxar::test

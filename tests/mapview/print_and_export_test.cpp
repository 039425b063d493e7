/*
 * Sends a map view through the print and export service into a temporary folder and checks the
 * files with gdalinfo and pdfinfo. The tests cover how pixel sizes follow from the view and the
 * resolution, what a cancelled or nested output leaves behind, and printing with and without an
 * installed printer. Two helpers reach into a running output: a layer that runs an action whenever
 * drawing begins, and an exporter that records how it is sized and then refuses to start. After an
 * output, the view's activation and band reduction have to be what they were before.
 */
#include "oxar/carto/print_and_export.h"

#include <gmock/gmock.h>

#include <cstdio>
#include <string>
#include <vector>

#include "oxar/carto/map_cache.h"
#include "oxar/suite/cancel.h"
#include "oxar/suite/display.h"
#include "oxar/suite/layer_options.h"
#include "oxar/suite/output.h"
#include "platform/kernos/settings.h"
#include "platform/os/windows.h"
#include "support/extended_objects.h"
#include "support/files.h"
#include "support/map_fixture.h"

namespace oxar {
namespace {

using testing::HasSubstr;

class PrintAndExport : public test::MapTest {
protected:
    PrintAndExport() { AddBox("land"); }

    template <class Interface>
    ComPtr<Interface> Writer(REFCLSID id, const char* name) const {
        const auto writer = Create<IOutputFile>(id);
        writer->SetFileName(BString((folder_ / name).u16string()));
        return writer.As<Interface>();
    }

    /// Runs `action` in the middle of every output.
    void DuringOutput(std::function<void()> action) {
        // BeforeDraw is called with a phase, so `action` may run more than once in one output and
        // has to bear that. The layer also stays in the map, so later drawings in the same test
        // run it too.
        struct Notices final : test::Extended<IDrawNotices> {
            Notices() : Extended(CLSID_GroupLayer) {}
            HRESULT BeforeDraw(ViewPhase, IDisplay*, ITrackCancel*) override { return action(), S_OK; }
            HRESULT AfterDraw(ViewPhase, IDisplay*, ITrackCancel*) override { return S_OK; }
            std::function<void()> action;
        };
        const auto layer = Make<Notices>();
        layer->action = std::move(action);
        map_->AddLayer(layer.As<ILayer>());
    }

    test::TempFolder folder_;
    ComPtr<IPrintAndExport> service_ = Create<IPrintAndExport>(CLSID_PrintAndExport);
};

TEST_F(PrintAndExport, AnExportKeepsTheViewsPhysicalSize) {
    const auto exporter = Writer<IExporter>(CLSID_PngExporter, "map.png");
    // Runs the tool anew on each call, because the same file is written several times.
    const auto size = [&] { return test::RunCommand("gdalinfo " + (folder_ / "map.png").string()).output; };
    // The frame of 640 by 480 pixels at 96 dots per inch is halved by a resolution of 48.
    ASSERT_OK(service_->ExportView(view_, exporter, 48, VARIANT_TRUE, nullptr));
    EXPECT_THAT(size(), HasSubstr("Size is 320, 240"));
    EXPECT_FALSE(Get(view_, &IActiveView::IsActive));

    const UniqueWindow window(
        CreateWindowExW(0, u"STATIC", u"", WS_POPUP, 0, 0, 800, 600, nullptr, nullptr, nullptr, nullptr));
    view_->ActivateView(ToOleHandle(window.get()));
    // The view now fills the window of 800 by 600, so 300 dots per inch give 800 * 300 / 96 = 2500
    // by 600 * 300 / 96 = 1875.
    ASSERT_OK(service_->Export(view_, exporter, nullptr, 300, nullptr));
    EXPECT_THAT(size(), HasSubstr("Size is 2500, 1875"));
    // The next call passes a resolution of 0, which leaves these bounds as they are instead of
    // deriving new ones from the view.
    exporter->SetPixelBounds(MakeEnvelope({0, 0, 30, 20}));
    ASSERT_OK(service_->Export(view_, exporter, nullptr, 0, nullptr));
    EXPECT_THAT(size(), HasSubstr("Size is 30, 20"));
    EXPECT_TRUE(Get(view_, &IActiveView::IsActive));
    // Takes the view off the window before the window is destroyed at the end of the scope.
    view_->DeactivateView();
}

/// An exporter that keeps a resolution of its own, whatever it is told, and notes how it is sized.
class OwnResolutionExporter final : public test::Extended<IExporter> {
public:
    OwnResolutionExporter() : Extended(CLSID_PngExporter) {}

    HRESULT GetFileName(BSTR* path) override { return Real<IExporter>()->GetFileName(path); }
    HRESULT SetFileName(BSTR path) override { return Real<IExporter>()->SetFileName(path); }
    HRESULT GetPixelBounds(IEnvelope** bounds) override { return Real<IExporter>()->GetPixelBounds(bounds); }
    HRESULT SetPixelBounds(IEnvelope* bounds) override {
        const WKSEnvelope b = BoundsOf(bounds);
        char text[100];
        std::snprintf(text, sizeof text, "bounds %.2f %.2f %.2f %.2f", b.XMin, b.YMin, b.XMax, b.YMax);
        calls.emplace_back(text);
        return Real<IExporter>()->SetPixelBounds(bounds);
    }
    HRESULT GetResolution(double* dpi) override {
        calls.push_back("ask resolution");
        return CopyOut(72.0, dpi);
    }
    // Reports success but keeps the value from the real exporter, so the caller can learn the true
    // resolution only by asking.
    HRESULT SetResolution(double dpi) override {
        calls.push_back("resolution " + std::to_string(static_cast<int>(dpi)));
        return S_OK;
    }
    // Refusing to start ends the export before anything is drawn. The two methods below answer
    // with a different code, which would show up in the test if the service called them and passed
    // their result on.
    HRESULT StartExporting(OLE_HANDLE*) override { return E_ACCESSDENIED; }
    HRESULT FinishExporting() override { return E_UNEXPECTED; }
    HRESULT Cleanup() override { return E_UNEXPECTED; }

    std::vector<std::string> calls;
};

TEST_F(PrintAndExport, AnExportIsScaledByTheResolutionThatTheExporterReports) {
    // The view's frame is 640 x 480 pixels of a 96 dpi screen; the exporter answers 72 dpi to every question.
    const auto exporter = Make<OwnResolutionExporter>();
    const auto face = exporter.As<IExporter>();
    EXPECT_RESULT(E_ACCESSDENIED, service_->ExportView(view_, face, 300, VARIANT_FALSE, nullptr));
    ASSERT_GE(exporter->calls.size(), 5U);
    // Only the first five calls matter here. Their number is checked beforehand because resize
    // would pad a shorter list with empty strings.
    exporter->calls.resize(5);
    // The service first sizes for the screen's 96 dots per inch and then asks what the exporter
    // made of it. The answer of 72 becomes the divisor: 640 * 300 / 72 = 2666.67 and 480 * 300 /
    // 72 = 2000.
    EXPECT_THAT(exporter->calls,
                testing::ElementsAre("bounds 0.00 0.00 640.00 480.00", "resolution 96", "ask resolution",
                                     "bounds 0.00 0.00 2666.67 2000.00", "resolution 300"));

    // Without a resolution the exporter keeps its own size.
    exporter->calls.clear();
    EXPECT_RESULT(E_ACCESSDENIED, service_->Export(view_, face, nullptr, 0, nullptr));
    for (const auto& call : exporter->calls) EXPECT_THAT(call, testing::Not(HasSubstr("bounds")));
}

TEST_F(PrintAndExport, ACancelledOrRefusedOutputLeavesNoFileAndTheViewAsItWas) {
    const auto tracker = Create<ITrackCancel>(CLSID_TrackCancel);
    const auto page = Create<IPage>(CLSID_Page);
    const auto reduction =
        Get(Get(view_, &IActiveView::GetScreenDisplay), &IDisplay::GetTransformation).As<IBandReduction>();
    reduction->SetBandReduction(3);
    // Runs inside both outputs below. It checks that the view's own reduction of 3 is out of
    // force, that a nested export or print is turned away with E_PENDING, and finally cancels the
    // output it runs in.
    DuringOutput([&] {
        EXPECT_NE(Get(reduction, &IBandReduction::GetBandReduction), 3);
        EXPECT_RESULT(E_PENDING,
                      service_->Export(view_, Writer<IExporter>(CLSID_PngExporter, "inner.png"), nullptr, 96, nullptr));
        EXPECT_RESULT(E_PENDING,
                      service_->Print(view_, Writer<IPrinter>(CLSID_PdfPrinter, "inner.pdf"), page, 1, 0, nullptr));
        tracker->SetCancelled();
    });

    // Cancelling counts as success, so the return value does not tell; only the missing file does.
    EXPECT_OK(service_->Export(view_, Writer<IExporter>(CLSID_PdfExporter, "map.pdf"), nullptr, 96, tracker));
    // The tracker is still cancelled from the export; cleared, it lets the print begin and be
    // cancelled midway as well.
    tracker->ClearCancelled();
    EXPECT_OK(service_->Print(view_, Writer<IPrinter>(CLSID_PdfPrinter, "print.pdf"), page, 1, 2, tracker));
    // Covers the two cancelled files and the two refused inner ones.
    EXPECT_TRUE(std::filesystem::is_empty(folder_.Path()));
    EXPECT_EQ(Get(reduction, &IBandReduction::GetBandReduction), 3);
}

TEST_F(PrintAndExport, PrintsWithOrWithoutASystemPrinter) {
    const auto page = Create<IPage>(CLSID_Page);
    const auto printer = Writer<IPrinter>(CLSID_PdfPrinter, "print.pdf");
    // Removes the previous file first, so that pdfinfo cannot report on a leftover from an earlier
    // call. Removing a file that does not exist is no error.
    const auto prints = [&] {
        std::filesystem::remove(folder_ / "print.pdf");
        EXPECT_OK(service_->PrintPages(view_, printer, page, nullptr, 0, nullptr));
        EXPECT_THAT(test::RunCommand("pdfinfo " + (folder_ / "print.pdf").string()).output, HasSubstr("(A4)"));
    };
    EXPECT_FALSE(Get(service_, &IPrintAndExport::GetPrinterNames));
    prints();

    // Each printer is a subkey named after it; creating one is all it takes for the service to
    // list it.
    CRegKey().Create(HKEY_CURRENT_USER, u"Software\\OXAR\\Printers\\Office");
    const auto names = Get(service_, &IPrintAndExport::GetPrinterNames);
    EXPECT_EQ(NextItem(names), u"Office");
    EXPECT_TRUE(NextItem(names).IsEmpty());
    EXPECT_OK(names->Reset());
    EXPECT_EQ(NextItem(names), u"Office");
    // One name differs from the installed printer only in case and the other matches none; both
    // have to print the same A4 page.
    for (const WCHAR* name : {u"OFFICE", u"not installed"}) {
        Get(printer, &IPrinter::GetPaper)->SetPrinterName(BString(name));
        prints();
    }
    // The registry outlives the test, and a key left behind would break the check for an empty
    // list on the next run.
    RegDeleteKeyW(HKEY_CURRENT_USER, u"Software\\OXAR\\Printers\\Office");

    EXPECT_RESULT(E_INVALIDARG, service_->Print(view_, printer, nullptr, 1, 0, nullptr));
    printer->SetPaper(nullptr);
    EXPECT_RESULT(E_FAIL, service_->Print(view_, printer, page, 1, 0, nullptr));
}

}  // namespace
}  // namespace oxar

// Printing and exporting a view that is a page with maps in frames, and one that brings its own delegate.

#include <gmock/gmock.h>

#include "oxar/carto/print_and_export.h"
#include "oxar/suite/elements.h"
#include "oxar/suite/graphics.h"
#include "oxar/suite/output.h"
#include "oxar/suite/page_layout.h"
#include "support/extended_objects.h"
#include "support/files.h"
#include "view_fixture.h"

namespace oxar::test {
namespace {

using testing::ContainsRegex;
using testing::HasSubstr;

// A rectangle element that also answers as a frame around `map`. It keeps a reference of its own,
// so the shown map lives at least as long as the frame.
struct MapFrame final : Extended<IMapFrame> {
    explicit MapFrame(IMap* shown) : Extended(CLSID_RectangleElement), map(shown) {}
    HRESULT GetMap(IMap** out) override { return map.CopyTo(out); }

    ComPtr<IMap> map;
};

/// A map without layers serves as the page: its graphics are the page's elements.
struct Layout final : Extended<IPageLayout, IElementSearch, IOutputDelegateProvider> {
    Layout() : Extended(CLSID_Map) {}
    HRESULT GetPage(IPage** out) override { return page.CopyTo(out); }
    // Neither the interface nor the flag is looked at: every call searches the square from 0 to
    // 100, so elements that a test wants found have to lie within it.
    HRESULT FindElements(const IID&, VARIANT_BOOL, IEnumElement** found) override {
        return As<IGraphicsContainer>(AsUnknown())->LocateElementsInEnvelope(MakeEnvelope({0, 0, 100, 100}), found);
    }
    HRESULT GetOutputDelegate(IOutputDelegate** out) override { return delegate.CopyTo(out); }

    ComPtr<IPage> page = Create<IPage>(CLSID_Page);
    // Empty unless a test assigns one; the layout then keeps it alive and hands it out from
    // GetOutputDelegate.
    ComPtr<IOutputDelegate> delegate;
};

/// Prints its view three times.
struct Atlas final : CountedObject<IOutputDelegate> {
    static constexpr int32_t kPages = 3;

    explicit Atlas(IActiveView* printed) : view(printed) {}
    HRESULT GetItemCount(int32_t* count) override { return CopyOut(kPages, count); }
    // An unknown key is reported as index -1 with a successful result, while "last" gives 2, the
    // one index that GetItem accepts.
    HRESULT FindItem(BSTR key, int32_t* index) override {
        return CopyOut(View(key) == u"last" ? kPages - 1 : -1, index);
    }
    HRESULT GetItem(int32_t index, IUnknown** item) override {
        return index == kPages - 1 ? CopyOut(AsUnknown(), item) : E_INVALIDARG;
    }
    // Prints through a service of its own while the outer call is still running, so nested calls
    // from a delegate have to be let through. `result` is returned only after all three have
    // succeeded, which lets a test fail the job with pages already printed.
    HRESULT Print(IPrinter* printer, IPage* page, IUnknown*, int32_t reduction, ITrackCancel* tracker) override {
        const auto service = Create<IPrintAndExport>(CLSID_PrintAndExport);
        for (int32_t count = 0; count < kPages; ++count)
            OXAR_RETURN_IF_FAILED(service->Print(view, printer, page, 1, reduction, tracker));
        return result;
    }
    // Writes nothing; it checks that the view is active while its delegate is at work, then
    // reports `result`.
    HRESULT Export(IUnknown*, IUnknown*, double, ITrackCancel*) override {
        EXPECT_TRUE(Get(view, &IActiveView::IsActive));
        return result;
    }

    // Not counted: the view is the layout that holds this delegate, and a reference back would
    // keep both alive for good.
    IActiveView* view;
    HRESULT result = S_OK;
};

class PageOutput : public ViewTest {
protected:
    PageOutput() {
        layout_->page->SetUnits(oxarCentimeters);
        page_view_->SetExtent(MakeEnvelope({0, 0, 40, 30}));
    }

    /// Shows the fixture's map in a red frame.
    void AddFrame(const WKSEnvelope& box) {
        const auto frame = Make<MapFrame>(map_).As<IElement>();
        frame->SetGeometry(MakeRectangle(box));
        frame.As<IFillShapeElement>()->SetSymbol(MakeFillSymbol(kRed));
        EXPECT_OK(layout_.As<IGraphicsContainer>()->AddElement(frame, kOnTopOfElements));
    }

    template <class Interface>
    ComPtr<Interface> Writer(REFCLSID id, const char* name) const {
        const auto writer = Create<IOutputFile>(id);
        writer->SetFileName(BString((folder_ / name).u16string()));
        return writer.As<Interface>();
    }

    std::string Inspect(const std::string& tool, const char* name, const std::string& arguments = {}) const {
        return RunCommand(tool + ' ' + (folder_ / name).string() + ' ' + arguments).output;
    }

    TempFolder folder_;
    ComPtr<Layout> layout_ = Make<Layout>();
    // Initialised from `layout_`, which therefore has to be declared above it.
    ComPtr<IActiveView> page_view_ = layout_.As<IActiveView>();
    ComPtr<IPrintAndExport> service_ = Create<IPrintAndExport>(CLSID_PrintAndExport);
};

TEST_F(PageOutput, AnExportIsClippedToTheGraphicsWhenThereAreAny) {
    const auto exporter = Writer<IExporter>(CLSID_PngExporter, "page.png");
    ASSERT_OK(service_->ExportView(page_view_, exporter, 48, VARIANT_TRUE, nullptr));
    EXPECT_THAT(Inspect("gdalinfo", "page.png"), HasSubstr("Size is 320, 240"));

    AddFrame({2, 3, 4, 8.05});
    AddFrame({10, 3, 12.15, 4});
    // The two boxes together span 10.15 by 5.05 centimetres. At 50 dots per inch that is 199.8 by
    // 99.4 pixels, and pixels that are only partly covered count, which gives 200 by 100.
    ASSERT_OK(service_->ExportView(page_view_, exporter, 50, VARIANT_TRUE, nullptr));
    EXPECT_THAT(Inspect("gdalinfo", "page.png"), HasSubstr("Size is 200, 100"));
    // Band 2 is green: 0 in the red frames and 255 on the white page. The top left pixel falls
    // into the first frame, the bottom right one into the second, and the top right one into
    // neither.
    const auto green_at = [&](const char* pixel) {
        return Inspect("gdallocationinfo -valonly -b 2", "page.png", pixel);
    };
    EXPECT_EQ((Texts{green_at("2 2"), green_at("197 97"), green_at("197 2")}), (Texts{"0\n", "0\n", "255\n"}));
}

TEST_F(PageOutput, AFramedMapGivesWayAndGetsItsWindowAndItsReductionBack) {
    Activate();
    // A second activation on top of Activate(), so that the end of the test can tell whether both
    // were given back.
    view_->ActivateView(ToOleHandle(window_.get()));
    const auto reduction = Transformation().As<IBandReduction>();
    reduction->SetBandReduction(3);
    AddFrame({2, 3, 4, 8});
    // Both frames show the same map, so its state has to be put back correctly although it turns
    // up twice.
    AddFrame({5, 3, 7, 8});

    const auto watcher = Make<WatchedLayer>(Boxes("watcher", kBlue, {}));
    // Runs in the middle of the print, when the framed map is inactive and has the print's
    // reduction of 2 instead of its own 3. The page view's extent is then about 29.7 high, the
    // height of an A4 sheet in centimetres, not the 30 set by the fixture.
    watcher->before_drawing = [&](IDisplay*, ITrackCancel*) {
        EXPECT_FALSE(Get(view_, &IActiveView::IsActive));
        EXPECT_EQ(Get(reduction, &IBandReduction::GetBandReduction), 2);
        EXPECT_NEAR(BoundsOf(Get(page_view_, &IActiveView::GetExtent)).Height(), 29.7, 0.05);
        return S_OK;
    };
    layout_.As<IMap>()->AddLayer(watcher);
    EXPECT_OK(
        service_->Print(page_view_, Writer<IPrinter>(CLSID_PdfPrinter, "page.pdf"), layout_->page, 1, 2, nullptr));
    // Without this count, the checks in the callback could be skipped unnoticed.
    EXPECT_EQ(watcher->draws, 1);

    EXPECT_FALSE(Get(page_view_, &IActiveView::IsActive));
    EXPECT_EQ(Get(reduction, &IBandReduction::GetBandReduction), 3);
    EXPECT_EQ(Get(Screen(), &IScreenDisplay::GetWindow), ToOleHandle(window_.get()));
    // One deactivation leaves the map active only if both earlier activations still count.
    view_->DeactivateView();
    EXPECT_TRUE(Get(view_, &IActiveView::IsActive)) << "it was activated twice";
}

TEST_F(PageOutput, ADelegatePrintsItsPagesIntoOneDocument) {
    EXPECT_EQ(Get(service_, &IPrintAndExport::GetViewItemCount, page_view_), 0);
    const auto atlas = Make<Atlas>(page_view_);
    layout_->delegate = atlas;
    EXPECT_EQ(Get(service_, &IPrintAndExport::GetViewItemCount, page_view_), 3);
    EXPECT_TRUE(Get(service_, &IPrintAndExport::GetViewItemByName, page_view_, BString(u"last")));
    ComPtr<IUnknown> missing;
    EXPECT_OK(service_->GetViewItemByName(page_view_, BString(u"other"), missing.Put()));

    const auto print = [&](const char* name) {
        return service_->PrintPages(page_view_, Writer<IPrinter>(CLSID_PdfPrinter, name), layout_->page, nullptr, 0,
                                    nullptr);
    };
    // The atlas makes three separate Print calls, yet they have to end up as three pages of the
    // one file.
    ASSERT_OK(print("atlas.pdf"));
    EXPECT_THAT(Inspect("pdfinfo", "atlas.pdf"), ContainsRegex("Pages: +3"));

    // From here the delegate fails after its three pages have been printed, and even then no file
    // may remain.
    atlas->result = E_ABORT;
    EXPECT_RESULT(E_ABORT, print("failed.pdf"));
    EXPECT_FALSE(std::filesystem::exists(folder_ / "failed.pdf"));
    EXPECT_RESULT(
        E_ABORT, service_->Export(page_view_, Writer<IExporter>(CLSID_PngExporter, "atlas.png"), nullptr, 96, nullptr));
}

}  // namespace
}  // namespace oxar::test

/*
 * Prints and exports a view through the printer or exporter that the caller supplies. Each output
 * first binds the view to a window, then leaves the work to the view's delegate if there is one,
 * or sizes the output itself and has the view draw into the device context that the printer or
 * exporter opens. What was opened is finished after a successful drawing, and aborted or cleaned
 * up after a failure or a cancel. Scoped objects put the window binding and the band reduction
 * back on the way out, so they must outlive the drawing.
 */
#include "mapview/print_and_export.h"

#include <cmath>

#include "framework/device.h"
#include "mapview/output_scopes.h"
#include "mapview/printer_devices.h"
#include "oxar/com/errors.h"
#include "oxar/suite/cancel.h"
#include "oxar/suite/display.h"
#include "oxar/suite/elements.h"
#include "oxar/suite/geometry_helpers.h"
#include "oxar/suite/graphics.h"
#include "oxar/suite/page_layout.h"
#include "platform/kernos/units.h"

namespace oxar::carto {
namespace {

// Owns its list of texts, so it stays valid after the call that made it. At the end Next answers
// S_FALSE with a cleared result, and Reset starts over.
class EnumBSTR final : public Implements<Unknown, IEnumBSTR> {
public:
    OXAR_CLASS_NAME(EnumBSTR);

    explicit EnumBSTR(StringArray texts) : texts_(std::move(texts)) {}

    HRESULT Next(BSTR* text) override {
        OXAR_CLEAR_OUT(text);
        return position_ < texts_.size() ? CopyOut(texts_[position_++], text) : S_FALSE;
    }

    HRESULT Reset() override { return Store(position_, 0U); }

private:
    size_t position_ = 0;
    StringArray texts_;
};

// Null means that the view has no delegate and is output directly.
ComPtr<IOutputDelegate> DelegateOf(IActiveView* view) {
    return Get(As<IOutputDelegateProvider>(view), &IOutputDelegateProvider::GetOutputDelegate);
}

RECT RoundToNearest(const WKSEnvelope& box) {
    // An empty envelope has no usable coordinates, so it becomes a zero rectangle before any
    // rounding.
    if (box.IsEmpty()) return {};
    const auto round = [](double value) { return static_cast<LONG>(std::lround(value)); };
    return {round(box.XMin), round(box.YMin), round(box.XMax), round(box.YMax)};
}

// Keeps pixels that are only partly covered: 0.2 to 99.1 becomes 0 to 100.
RECT RoundOutward(const WKSEnvelope& box) {
    return RoundToNearest({std::floor(box.XMin), std::floor(box.YMin), std::ceil(box.XMax), std::ceil(box.YMax)});
}

/// A page's size in pixels, as printers take it.
ComPtr<IEnvelope> SizeEnvelope(const RECT& frame) {
    return MakeEnvelope(
        {0, 0, static_cast<double>(frame.right - frame.left), static_cast<double>(frame.bottom - frame.top)});
}

void NoteDate(IActiveView* view, HRESULT (IActiveViewAdmin::*note)()) {
    if (const auto admin = As<IActiveViewAdmin>(view)) (admin->*note)();
}

/// What a view throws counts as its failure, so that the printer or exporter is still told to give up.
HRESULT OutputView(IActiveView* view, OLE_HANDLE dc, int32_t dpi, const RECT& pixels, IEnvelope* visible_bounds,
                   ITrackCancel* tracker) {
    return Guarded([&] { return view->Output(dc, dpi, &pixels, visible_bounds, tracker); });
}

/// Where one sheet lies on the printer's device and, for a page layout, on the page.
struct Sheet {
    RECT frame{};
    ComPtr<IEnvelope> visible_bounds;
};

// Asks the page for the sheet's pixels at the printer's resolution, or at the device's if the
// printer reports 0. The page's bounds are found only for a page layout. For a map they stay null.
HRESULT LocateSheet(IActiveView* view, IPrinter* printer, IPage* page, int32_t page_number, HDC device, Sheet& sheet) {
    const auto number = static_cast<int16_t>(page_number);
    int16_t dpi = Get(printer, &IPrinter::GetResolution);
    if (dpi == 0) dpi = static_cast<int16_t>(GetDeviceCaps(device, LOGPIXELSX));
    const auto pixels = MakeEnvelope();
    OXAR_RETURN_IF_FAILED(page->QueryDeviceBounds(printer, number, 0, dpi, pixels));
    sheet.frame = RoundToNearest(BoundsOf(pixels));
    if (!Supports<IFullSheetPrinter>(printer)) {
        // A printer's device coordinates start at the corner of the printable area, not of the
        // paper. With an offset of 100 pixels, a sheet from 0 to 4960 moves to -100 to 4860.
        // Full-sheet printers go without this shift.
        OffsetRect(&sheet.frame, -GetDeviceCaps(device, PHYSICALOFFSETX), -GetDeviceCaps(device, PHYSICALOFFSETY));
    }
    if (!Supports<IPageLayout>(view)) return S_OK;
    sheet.visible_bounds = MakeEnvelope();
    return page->QueryPageBounds(printer, number, 0, sheet.visible_bounds);
}

// Prints one sheet. Once the start has succeeded, each way out finishes or, where the printer can,
// aborts.
HRESULT PrintSheet(IActiveView* view, IPrinter* printer, const Sheet& sheet, HDC device, ITrackCancel* tracker) {
    // Clears what an earlier call left, so that old error information is not taken for this
    // print's.
    SetErrorInfo(0, nullptr);
    if (const auto cancellable = As<ICancellablePrinter>(printer); cancellable && tracker) {
        cancellable->SetCancelTracker(tracker);
    }
    // A delegate prints its pages into a document that is open already.
    const auto document = DelegateOf(view) ? As<IMultiPagePrinter>(printer) : nullptr;
    const auto size = SizeEnvelope(sheet.frame);
    OLE_HANDLE dc = 0;
    // The start decides the end: StartPage goes with FinishPage, and StartPrinting with
    // FinishPrinting.
    const HRESULT started = document ? document->StartPage(size, ToOleHandle(device), &dc)
                                     : printer->StartPrinting(size, ToOleHandle(device), &dc);
    OXAR_RETURN_IF_FAILED(started);

    // Noted before the drawing, so the date is already in place while the view draws.
    NoteDate(view, &IActiveViewAdmin::NotePrintDate);
    const HRESULT drawn =
        OutputView(view, dc, Get(printer, &IPrinter::GetResolution), sheet.frame, sheet.visible_bounds, tracker);
    if (SUCCEEDED(drawn) && !IsCancelled(tracker)) return document ? document->FinishPage() : printer->FinishPrinting();

    const auto abortable = As<IAbortablePrinter>(printer);
    // A printer that cannot abort leaves the successful result of the start.
    const HRESULT aborted = abortable ? abortable->AbortPrinting() : started;
    // A drawing failure outranks the result of the abort. A cancel by itself reports the abort's
    // result, so it may come back as success.
    return FAILED(drawn) ? drawn : aborted;
}

/// Sizes the export so that a frame of the screen keeps its physical size at `dpi`. The frame is given at the
/// screen's resolution, and the exporter then scales what it holds by the resolution that it reports: an exporter
/// that keeps its own resolution, or adjusts its bounds, has the last word on both.
void SizeExport(IExporter* exporter, const RECT& frame, double dpi) {
    const double screen = GetScreenDpi();
    exporter->SetPixelBounds(
        MakeEnvelope({double(frame.left), double(frame.top), double(frame.right), double(frame.bottom)}));
    exporter->SetResolution(screen);
    double current = 0;
    // Written as a negated comparison so that NaN, like 0 and negative values, falls back to the
    // screen's resolution and cannot spoil the division.
    if (FAILED(exporter->GetResolution(&current)) || !(current > 0)) current = screen;
    const double factor = dpi / current;
    const WKSEnvelope held = BoundsOf(Get(exporter, &IExporter::GetPixelBounds));
    exporter->SetPixelBounds(
        MakeEnvelope({held.XMin * factor, held.YMin * factor, held.XMax * factor, held.YMax * factor}));
    exporter->SetResolution(dpi);
}

/// Tells an exporter that records it which part of the world the picture shows.
void DescribeMapToExporter(IExporter* exporter, IDisplayTransformation* transformation) {
    const auto recorded = As<IExportMapExtent>(exporter);
    auto extent = Get(recorded, &IExportMapExtent::GetMapExtent);
    // An extent that the exporter already has is kept. The visible bounds only fill a gap, and
    // without either the rotation is not set.
    if (!extent) extent = Get(transformation, &IDisplayTransformation::GetVisibleBounds);
    if (!extent) return;
    if (recorded) recorded->SetMapExtent(extent);
    if (const auto rotation = As<IExportMapRotation>(exporter)) {
        rotation->SetMapRotation(Get(transformation, &IDisplayTransformation::GetRotation));
    }
}

/// What the elements of a page cover, in its units.
WKSEnvelope GraphicsBounds(IActiveView* layout) {
    const auto display = Get(layout, &IActiveView::GetScreenDisplay);
    const auto elements = Get(layout, &IActiveView::GetGraphicsContainer);
    // The container goes on from where it was last read, so without the rewind elements could be
    // left out.
    if (elements) elements->Reset();
    WKSEnvelope all = WKSEnvelope::Empty();
    while (const auto element = NextItem(elements)) {
        const auto bounds = MakeEnvelope();
        // An element that cannot tell its bounds is passed over and does not fail the export.
        if (SUCCEEDED(element->QueryBounds(display, bounds))) all.Union(BoundsOf(bounds));
    }
    return all;
}

/// Sizes the export to the elements of a page and answers their bounds; null, and no change, without elements.
ComPtr<IEnvelope> ClipExportToGraphics(IExporter* exporter, IActiveView* layout) {
    const WKSEnvelope bounds = GraphicsBounds(layout);
    if (bounds.IsEmpty()) return nullptr;
    const oxarUnits units = Get(Get(As<IPageLayout>(layout), &IPageLayout::GetPage), &IPage::GetUnits);
    // Uses the resolution that the exporter reports now, so SizeExport must have run before. A
    // width of 10 cm at 300 dpi becomes about 1181 pixels.
    const double dpi = Get(exporter, &IExporter::GetResolution);
    const auto pixels = [&](double length) { return ConvertUnits(length, units, oxarInches) * dpi; };
    // The export starts at 0, wherever the elements lie on the page. The returned bounds tell the
    // view which part to draw there.
    exporter->SetPixelBounds(MakeEnvelope({0, 0, pixels(bounds.Width()), pixels(bounds.Height())}));
    return MakeEnvelope(bounds);
}

// Runs one export from start to finish. An exporter without a band reduction of its own gets 1,
// while a reported 0 leaves the view's unchanged.
HRESULT RunExport(IActiveView* view, IExporter* exporter, IEnvelope* visible_bounds, ITrackCancel* tracker) {
    const auto wanted = As<IBandReduction>(exporter);
    const ScopedBandReduction reduction(view, wanted ? Get(wanted, &IBandReduction::GetBandReduction) : 1);
    OLE_HANDLE dc = 0;
    OXAR_RETURN_IF_FAILED(exporter->StartExporting(&dc));

    // Read after the start, so that changes the exporter makes to its bounds or resolution while
    // starting are respected. A fraction in the resolution is dropped.
    const RECT pixels = RoundOutward(BoundsOf(Get(exporter, &IExporter::GetPixelBounds)));
    const auto dpi = static_cast<int32_t>(Get(exporter, &IExporter::GetResolution));
    // A cancel left from an earlier run would otherwise make this one count as cancelled.
    if (tracker) tracker->ClearCancelled();
    NoteDate(view, &IActiveViewAdmin::NoteExportDate);
    const HRESULT drawn = OutputView(view, dc, dpi, pixels, visible_bounds, tracker);
    if (SUCCEEDED(drawn) && !IsCancelled(tracker)) return exporter->FinishExporting();

    // Reached after a failure or a cancel. A cancel alone answers with the result of the cleanup,
    // which may be success.
    const HRESULT cleaned = exporter->Cleanup();
    return FAILED(drawn) ? drawn : cleaned;
}

}  // namespace

HRESULT PrintAndExport::GetPrinterNames(IEnumBSTR** names) {
    OXAR_CLEAR_OUT(names);
    return Guarded([&] {
        StringArray printers = ListPrinters();
        // Without printers the call succeeds and the enumerator stays null, so callers must test
        // for that.
        return printers.empty() ? S_OK : Make<EnumBSTR>(std::move(printers)).CopyTo(names);
    });
}

HRESULT PrintAndExport::GetViewItemByName(IActiveView* view, BSTR key, IUnknown** item) {
    OXAR_CLEAR_OUT(item);
    if (!view) return E_INVALIDARG;
    const auto delegate = DelegateOf(view);
    int32_t index = -1;
    // A view without a delegate, a failed search and an unknown key all succeed with a null item.
    if (!delegate || FAILED(delegate->FindItem(key, &index)) || index < 0) return S_OK;
    return delegate->GetItem(index, item);
}

HRESULT PrintAndExport::GetViewItemCount(IActiveView* view, int32_t* count) {
    OXAR_CLEAR_OUT(count);
    if (!view) return E_INVALIDARG;
    const auto delegate = DelegateOf(view);
    // Without a delegate the count stays at its cleared value.
    return delegate ? delegate->GetItemCount(count) : S_OK;
}

HRESULT PrintAndExport::PrintPages(IActiveView* view, IPrinter* printer, IPage* page, IUnknown* pages,
                                   int32_t band_reduction, ITrackCancel* tracker) {
    if (!view || !printer || !page) return E_INVALIDARG;
    return Guarded([&] {
        const HiddenWindowBinding binding(view);
        const auto document = As<IMultiPagePrinter>(printer);
        const auto delegate = DelegateOf(view);
        // Several pages need both a printer that takes them and a delegate. Otherwise page 1 alone
        // is printed and `pages` is not used.
        if (!document || !delegate) return Print(view, printer, page, 1, band_reduction, tracker);
        // The document is opened before the delegate runs, because PrintSheet then adds pages to
        // it with StartPage.
        OXAR_RETURN_IF_FAILED(document->StartDocument());
        OXAR_RETURN_IF_FAILED(delegate->Print(printer, page, pages, band_reduction, tracker));
        return document->EndDocument();
    });
}

HRESULT PrintAndExport::Print(IActiveView* view, IPrinter* printer, IPage* page, int32_t page_number,
                              int32_t band_reduction, ITrackCancel* tracker) {
    if (!view || !printer || !page) return E_INVALIDARG;
    return Guarded([&] {
        const HiddenWindowBinding binding(view);
        const auto paper = Get(printer, &IPrinter::GetPaper);
        if (!paper) return E_FAIL;
        // Runs on each way out from here, after failures and cancels too, but not when the printer
        // has no paper.
        const ScopeExit closing_notice([&] { NoteDate(view, &IActiveViewAdmin::NotePrintDate); });

        const UniqueDc printer_dc = CreatePrinterDc(paper);
        const ScreenDcHolder screen;
        // The screen stands in when no printer context can be made. `device` is only borrowed, so
        // both holders must live until the sheet is printed.
        HDC device = printer_dc ? printer_dc.get() : screen.Get();
        Sheet sheet;
        OXAR_RETURN_IF_FAILED(LocateSheet(view, printer, page, page_number, device, sheet));
        // Lasts until PrintSheet has returned, and then each view gets its former value back.
        const ScopedBandReduction reduction(view, band_reduction);
        return PrintSheet(view, printer, sheet, device, tracker);
    });
}

HRESULT PrintAndExport::Export(IActiveView* view, IUnknown* exporter, IUnknown* delegate_settings, double dpi,
                               ITrackCancel* tracker) {
    if (!view || !exporter) return E_INVALIDARG;
    return Guarded([&] {
        const HiddenWindowBinding binding(view);
        // The delegate takes over the whole export, settings included. They are not used
        // otherwise.
        if (const auto delegate = DelegateOf(view)) return delegate->Export(exporter, delegate_settings, dpi, tracker);
        // An object that is no exporter arrives as null and is refused there with E_INVALIDARG.
        return ExportView(view, As<IExporter>(exporter), dpi, VARIANT_FALSE, tracker);
    });
}

// A `dpi` of 0 leaves the exporter's own size and resolution. `clip_to_graphics` matters for page
// layouts only.
HRESULT PrintAndExport::ExportView(IActiveView* view, IExporter* exporter, double dpi, VARIANT_BOOL clip_to_graphics,
                                   ITrackCancel* tracker) {
    if (!view || !exporter) return E_INVALIDARG;
    return Guarded([&] {
        const HiddenWindowBinding binding(view);
        ComPtr<IEnvelope> visible_bounds;
        if (Supports<IPageLayout>(view)) {
            if (dpi != 0) SizeExport(exporter, Get(view, &IActiveView::GetDeviceFrame), dpi);
            // Comes after the sizing, whose resolution it needs and whose bounds it replaces. A
            // page without elements keeps the full size.
            if (clip_to_graphics) visible_bounds = ClipExportToGraphics(exporter, view);
        } else {
            const auto transformation = ViewTransformation(view);
            if (dpi != 0) SizeExport(exporter, Get(transformation, &IDisplayTransformation::GetDeviceFrame), dpi);
            DescribeMapToExporter(exporter, transformation);
        }
        // The bounds are null for a map, and for a layout that is not clipped to its elements.
        return RunExport(view, exporter, visible_bounds, tracker);
    });
}

}  // namespace oxar::carto

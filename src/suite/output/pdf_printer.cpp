/*
 * Collects pages in one document and saves it under the printer's file name when the document
 * ends. StartPrinting and FinishPrinting wrap the other calls for a job of one page; longer jobs
 * call StartDocument, then StartPage and FinishPage for each page, then EndDocument. A page that
 * fails to start or finish discards the whole document.
 */
#include "suite/output/pdf_printer.h"

#include <cmath>

#include "oxar/com/errors.h"

namespace oxar::suite {

HRESULT PdfPrinter::StartPrinting(IEnvelope* pixel_bounds, OLE_HANDLE device, OLE_HANDLE* dc) {
    OXAR_CLEAR_OUT(dc);
    OXAR_RETURN_IF_FAILED(StartDocument());
    return StartPage(pixel_bounds, device, dc);
}

HRESULT PdfPrinter::FinishPrinting() {
    OXAR_RETURN_IF_FAILED(FinishPage());
    return EndDocument();
}

HRESULT PdfPrinter::StartDocument() {
    if (path_.empty()) return ReportError(E_INVALIDARG, u"The printer has no file name.");
    if (document_ && document_->HasOpenPage()) return E_UNEXPECTED;
    // A document that its caller never ended is given up.
    return Guarded([&] { return Store(document_, std::make_unique<OutputDocument>(DocumentFormat::Pdf)); });
}

HRESULT PdfPrinter::StartPage(IEnvelope* pixel_bounds, OLE_HANDLE device, OLE_HANDLE* dc) {
    OXAR_CLEAR_OUT(dc);
    if (!document_ || document_->HasOpenPage()) return E_UNEXPECTED;
    // Armed only after the check above, so a call out of turn leaves the current document alone,
    // while a later failure or a cancel discards it with the pages already finished.
    ScopeExit give_up([this] { AbortPrinting(); });
    if (!pixel_bounds) return E_INVALIDARG;
    if (!paper_) return ReportError(E_FAIL, u"The printer has no paper.");
    if (tracker_ && !Get(tracker_, &ITrackCancel::CheckContinue)) return E_ABORT;

    // A resolution of 0 takes the device's own. A4 at 300 dots per inch gives 2480 by 3508 pixels,
    // whatever the caller's bounds say.
    const int resolution = dots_per_inch_ != 0 ? dots_per_inch_ : GetDeviceCaps(FromOleHandle<HDC>(device), LOGPIXELSX);
    const SheetSize inches = PaperSizeOf(this);
    const RECT sheet{0, 0, static_cast<LONG>(std::lround(inches.width * resolution)),
                     static_cast<LONG>(std::lround(inches.height * resolution))};
    OXAR_RETURN_IF_FAILED(document_->StartPage(sheet, resolution, DeviceKind::Printer, dc));
    give_up.Dismiss();
    return S_OK;
}

HRESULT PdfPrinter::FinishPage() {
    if (!document_ || !document_->HasOpenPage()) return E_UNEXPECTED;
    const HRESULT result = document_->FinishPage();
    if (FAILED(result)) AbortPrinting();
    return result;
}

HRESULT PdfPrinter::EndDocument() {
    if (!document_) return E_UNEXPECTED;
    // Runs once Save has given its result, so the document and tracker are dropped even when
    // saving fails.
    const ScopeExit close([this] { AbortPrinting(); });
    return Guarded([&] { return document_->Save(path_); });
}

HRESULT PdfPrinter::AbortPrinting() {
    document_.reset();
    tracker_.Reset();
    return S_OK;
}

}  // namespace oxar::suite

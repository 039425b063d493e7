/// A printer whose sheets are the pages of a PDF file.
#pragma once

#include "oxar/suite/cancel.h"
#include "suite/output/output_document.h"
#include "suite/output/paper.h"

namespace oxar::suite {

// Offers printing of one page or many over a single document, which lasts from StartDocument until
// it is saved, fails or is aborted. File name, paper and resolution outlast it and serve the next
// document; the cancel tracker does not.
class PdfPrinter final : public Implements<Unknown, IPrinter, IOutputFile, IMultiPagePrinter, IAbortablePrinter,
                                           ICancellablePrinter, IFullSheetPrinter> {
public:
    OXAR_CLASS(PdfPrinter, CLSID_PdfPrinter);
    using Implements::Implements;

    // IOutputFile
    HRESULT GetFileName(BSTR* path) override { return CopyOut(path_, path); }
    HRESULT SetFileName(BSTR path) override { return Store(path_, path); }

    // IPrinter
    HRESULT GetPaper(IPaper** paper) override { return paper_.CopyTo(paper); }
    HRESULT SetPaper(IPaper* paper) override { return Store(paper_, paper); }
    HRESULT GetResolution(int16_t* dots_per_inch) override { return CopyOut(dots_per_inch_, dots_per_inch); }
    // Refuses negative values; 0 is allowed and makes StartPage ask the device for its resolution.
    HRESULT SetResolution(int16_t dots_per_inch) override {
        return dots_per_inch < 0 ? E_INVALIDARG : Store(dots_per_inch_, dots_per_inch);
    }
    HRESULT StartPrinting(IEnvelope* pixel_bounds, OLE_HANDLE device, OLE_HANDLE* dc) override;
    HRESULT FinishPrinting() override;

    // IMultiPagePrinter
    HRESULT StartDocument() override;
    HRESULT StartPage(IEnvelope* pixel_bounds, OLE_HANDLE device, OLE_HANDLE* dc) override;
    HRESULT FinishPage() override;
    HRESULT EndDocument() override;

    // IAbortablePrinter and ICancellablePrinter
    HRESULT AbortPrinting() override;
    // Needs setting again for each document, since ending or aborting one releases it.
    HRESULT SetCancelTracker(ITrackCancel* tracker) override { return Store(tracker_, tracker); }

private:
    // Must not be empty at StartDocument, and is read again when EndDocument saves.
    String path_;
    ComPtr<IPaper> paper_ = Make<Paper>();
    int16_t dots_per_inch_ = 300;
    ComPtr<ITrackCancel> tracker_;  // For one document.
    // Null when no document is under way; StartPage, FinishPage and EndDocument then return
    // E_UNEXPECTED.
    std::unique_ptr<OutputDocument> document_;
};

}  // namespace oxar::suite

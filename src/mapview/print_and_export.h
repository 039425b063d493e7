#pragma once

#include "framework/unknown.h"
#include "oxar/carto/print_and_export.h"

namespace oxar::carto {

/// Brackets a view's output with a printer's or exporter's start and finish. It keeps no state between calls.
class PrintAndExport final : public Implements<Unknown, IPrintAndExport> {
public:
    OXAR_CLASS(PrintAndExport, CLSID_PrintAndExport);
    using Implements::Implements;

    HRESULT GetPrinterNames(IEnumBSTR** names) override;
    HRESULT GetViewItemByName(IActiveView* view, BSTR key, IUnknown** item) override;
    HRESULT GetViewItemCount(IActiveView* view, int32_t* count) override;
    HRESULT PrintPages(IActiveView* view, IPrinter* printer, IPage* page, IUnknown* pages, int32_t band_reduction,
                       ITrackCancel* tracker) override;
    HRESULT Print(IActiveView* view, IPrinter* printer, IPage* page, int32_t page_number, int32_t band_reduction,
                  ITrackCancel* tracker) override;
    HRESULT Export(IActiveView* view, IUnknown* exporter, IUnknown* delegate_settings, double dpi,
                   ITrackCancel* tracker) override;
    HRESULT ExportView(IActiveView* view, IExporter* exporter, double dpi, VARIANT_BOOL clip_to_graphics,
                       ITrackCancel* tracker) override;
};

}  // namespace oxar::carto

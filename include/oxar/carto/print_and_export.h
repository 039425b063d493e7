/// Printing and exporting a view: a map, or a page that holds maps.
#pragma once

#include "oxar/com/unknown.h"

namespace oxar {

struct IActiveView;
struct IExporter;
struct IPage;
struct IPrinter;
struct ITrackCancel;

/// A walk over texts. Next answers S_FALSE and null at the end.
struct IEnumBSTR : IUnknown {
    OXAR_INTERFACE_ID("18A45BA8-1266-11D1-86AD-0000F8751720");

    virtual HRESULT Next(BSTR* text) = 0;  // 3
    virtual HRESULT Reset() = 0;           // 4
};

/// A view that is not bound to a window is bound to a hidden one of 640 x 480 pixels for the time of a call.
/// A cancelled call leaves no document behind, and answers what giving it up answered.
struct IPrintAndExport : IUnknown {
    OXAR_INTERFACE_ID("40A1760A-5439-4D26-B29D-0F0827A946F4");

    /// Null when the system has no printer.
    virtual HRESULT GetPrinterNames(IEnumBSTR** names) = 0;  // 3
    // The items of a view that brings an output delegate; any other view has none.
    virtual HRESULT GetViewItemByName(IActiveView* view, BSTR key, IUnknown** item) = 0;  // 4
    virtual HRESULT GetViewItemCount(IActiveView* view, int32_t* count) = 0;              // 5
    /// Lets the view's output delegate print several pages; without one, prints the first.
    virtual HRESULT PrintPages(IActiveView* view, IPrinter* printer, IPage* page, IUnknown* pages,
                               int32_t band_reduction, ITrackCancel* tracker) = 0;  // 6
    /// A `band_reduction` of 0 keeps the view's.
    virtual HRESULT Print(IActiveView* view, IPrinter* printer, IPage* page, int32_t page_number,
                          int32_t band_reduction, ITrackCancel* tracker) = 0;  // 7
    /// Hands the export to the view's output delegate; without one, it is `ExportView`.
    virtual HRESULT Export(IActiveView* view, IUnknown* exporter, IUnknown* delegate_settings, double dpi,
                           ITrackCancel* tracker) = 0;  // 8
    /// Exports the view at its size on the screen; a `dpi` of 0 keeps the exporter's pixel bounds and resolution.
    /// Only a page layout can be clipped to its graphics.
    virtual HRESULT ExportView(IActiveView* view, IExporter* exporter, double dpi, VARIANT_BOOL clip_to_graphics,
                               ITrackCancel* tracker) = 0;  // 9
};

inline constexpr CLSID CLSID_PrintAndExport = ParseGuid("569BB216-72A2-4278-92B4-17106EC80DCC");

}  // namespace oxar

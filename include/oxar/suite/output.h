// Exporting and printing, and the options and timing of an output.
#pragma once

#include "oxar/com/unknown.h"
#include "oxar/suite/units.h"

namespace oxar {

struct IDisplay;
struct IEnvelope;
struct IMap;
struct ITrackCancel;

/// An exporter or printer that writes a file. An existing file is replaced only when the output succeeds.
struct IOutputFile : IUnknown {
    OXAR_INTERFACE_ID("54FC59FB-5F6F-4432-BC3D-524566389C5C");

    virtual HRESULT GetFileName(BSTR* path) = 0;  // 3
    virtual HRESULT SetFileName(BSTR path) = 0;   // 4
};

/// Hands out a device context and turns what is drawn on it into a file.
struct IExporter : IOutputFile {
    OXAR_INTERFACE_ID("C9613C09-44AB-45D7-9DA5-746565F42309");

    virtual HRESULT GetPixelBounds(IEnvelope** bounds) = 0;    // 5
    virtual HRESULT SetPixelBounds(IEnvelope* bounds) = 0;     // 6
    virtual HRESULT GetResolution(double* dots_per_inch) = 0;  // 7
    virtual HRESULT SetResolution(double dots_per_inch) = 0;   // 8
    /// The picture starts out white.
    virtual HRESULT StartExporting(OLE_HANDLE* dc) = 0;  // 9
    virtual HRESULT FinishExporting() = 0;               // 10
    /// Gives up a running export and leaves no file behind.
    virtual HRESULT Cleanup() = 0;  // 11
};

/// The area of the map that an export shows.
struct IExportMapExtent : IUnknown {
    OXAR_INTERFACE_ID("27BF29CA-71A8-422A-A66D-FF875A9DE13B");

    /// Null when none was set.
    virtual HRESULT GetMapExtent(IEnvelope** extent) = 0;  // 3
    virtual HRESULT SetMapExtent(IEnvelope* extent) = 0;   // 4
};

/// The rotation of the map that an export shows.
struct IExportMapRotation : IUnknown {
    OXAR_INTERFACE_ID("167806FC-6BCB-491E-9FB0-827BAF2C3DEC");

    virtual HRESULT GetMapRotation(double* degrees) = 0;  // 3
    virtual HRESULT SetMapRotation(double degrees) = 0;   // 4
};

/// The sheet that a printer prints on, and the system printer that it is meant for.
struct IPaper : IUnknown {
    OXAR_INTERFACE_ID("C8381CE7-00F8-4C66-8836-9103F2D06A4A");

    virtual HRESULT GetPrinterName(BSTR* name) = 0;  // 3
    virtual HRESULT SetPrinterName(BSTR name) = 0;   // 4
    /// Global memory handles of a DEVMODE (null for the printer's defaults) and a DEVNAMES, freed by the caller.
    virtual HRESULT GetDeviceSettings(void** device_mode, void** device_names) = 0;  // 5
    /// In inches; A4 portrait at first.
    virtual HRESULT GetPaperSize(double* width, double* height) = 0;  // 6
    virtual HRESULT SetPaperSize(double width, double height) = 0;    // 7
};

/// Prints one page as one document.
struct IPrinter : IUnknown {
    OXAR_INTERFACE_ID("B9FFB8FD-3E90-4EDC-AEC7-C0B8FCC85572");

    virtual HRESULT GetPaper(IPaper** paper) = 0;  // 3
    virtual HRESULT SetPaper(IPaper* paper) = 0;   // 4
    /// 0 stands for the resolution of the device context that printing is started with.
    virtual HRESULT GetResolution(int16_t* dots_per_inch) = 0;                                      // 5
    virtual HRESULT SetResolution(int16_t dots_per_inch) = 0;                                       // 6
    virtual HRESULT StartPrinting(IEnvelope* pixel_bounds, OLE_HANDLE device, OLE_HANDLE* dc) = 0;  // 7
    virtual HRESULT FinishPrinting() = 0;                                                           // 8
};

/// Prints several pages as one document.
struct IMultiPagePrinter : IUnknown {
    OXAR_INTERFACE_ID("4004040C-A184-4C77-BA78-0475D93A3803");

    virtual HRESULT StartDocument() = 0;                                                        // 3
    virtual HRESULT StartPage(IEnvelope* pixel_bounds, OLE_HANDLE device, OLE_HANDLE* dc) = 0;  // 4
    virtual HRESULT FinishPage() = 0;                                                           // 5
    virtual HRESULT EndDocument() = 0;                                                          // 6
};

/// A printer that can give up a running document.
struct IAbortablePrinter : IUnknown {
    OXAR_INTERFACE_ID("2B8765EC-8808-474C-8FD3-869D08DF20F6");

    virtual HRESULT AbortPrinting() = 0;  // 3
};

/// A printer that starts no page once its tracker is cancelled.
struct ICancellablePrinter : IUnknown {
    OXAR_INTERFACE_ID("5E091C46-D015-471F-8187-F774C7AD9D48");

    virtual HRESULT SetCancelTracker(ITrackCancel* tracker) = 0;  // 3
};

/// Marks a printer whose device coordinates start at the corner of the sheet, not of its printable area.
struct IFullSheetPrinter : IUnknown {
    OXAR_INTERFACE_ID("DE6DCD82-3F54-11D1-885E-0000F87808EE");
};

/// A page of a given size. When it is larger than the paper it is tiled over sheets numbered from 1, row by row
/// from the top left, which share `overlap` page units with their neighbours.
struct IPage : IUnknown {
    OXAR_INTERFACE_ID("BC43884E-67E4-468D-9C56-CA6BCE175FBB");

    virtual HRESULT GetUnits(oxarUnits* units) = 0;  // 3
    /// The page keeps its physical size.
    virtual HRESULT SetUnits(oxarUnits units) = 0;               // 4
    virtual HRESULT GetSize(double* width, double* height) = 0;  // 5
    virtual HRESULT SetSize(double width, double height) = 0;    // 6
    virtual HRESULT QueryDeviceBounds(IPrinter* printer, int16_t sheet, double overlap, int16_t dots_per_inch,
                                      IEnvelope* pixels) = 0;                                                  // 7
    virtual HRESULT QueryPageBounds(IPrinter* printer, int16_t sheet, double overlap, IEnvelope* bounds) = 0;  // 8
};

/// Prints and exports in place of a view that consists of several items.
struct IOutputDelegate : IUnknown {
    OXAR_INTERFACE_ID("C7D0417B-4388-433D-9C3F-3003162647CB");

    virtual HRESULT GetItemCount(int32_t* count) = 0;  // 3
    /// A negative index means that there is no such item.
    virtual HRESULT FindItem(BSTR key, int32_t* index) = 0;       // 4
    virtual HRESULT GetItem(int32_t index, IUnknown** item) = 0;  // 5
    virtual HRESULT Print(IPrinter* printer, IPage* page, IUnknown* pages, int32_t band_reduction,
                          ITrackCancel* tracker) = 0;  // 6
    virtual HRESULT Export(IUnknown* exporter, IUnknown* settings, double dots_per_inch,
                           ITrackCancel* tracker) = 0;  // 7
};

/// A view that brings its own output delegate.
struct IOutputDelegateProvider : IUnknown {
    OXAR_INTERFACE_ID("848C2D5E-4A6A-44F1-A700-0628983F7C16");

    virtual HRESULT GetOutputDelegate(IOutputDelegate** delegate) = 0;  // 3
};

/// Whether outputs name their layers in comments. All options objects of a thread share their values.
struct IOutputOptions : IUnknown {
    OXAR_INTERFACE_ID("65856CD7-AD04-11D3-9FC2-00C04F6BC8DD");

    OXAR_UNUSED_SLOTS(3, 4);
    virtual HRESULT GetLayerComments(VARIANT_BOOL* on) = 0;  // 5
    virtual HRESULT SetLayerComments(VARIANT_BOOL on) = 0;   // 6
};

/// Whether a map frame writer brackets each map of an output.
struct IOutputOptions2 : IUnknown {
    OXAR_INTERFACE_ID("F8C203AE-65C9-4919-B39F-B006927B2979");

    OXAR_UNUSED_SLOTS(3, 18);
    virtual HRESULT GetMapComments(VARIANT_BOOL* on) = 0;  // 19
    virtual HRESULT SetMapComments(VARIANT_BOOL on) = 0;   // 20
};

/// Marks the part of an output that one map draws.
struct IMapFrameWriter : IUnknown {
    OXAR_INTERFACE_ID("D513E06B-7FF5-451D-9C73-DEED57ADE388");

    OXAR_UNUSED_SLOTS(3, 11);
    virtual HRESULT BeginMap(IDisplay* display, OLE_HANDLE dc, IMap* map) = 0;  // 12
    virtual HRESULT EndMap(OLE_HANDLE dc) = 0;                                  // 13
};

/// The object that a map holds for its drawing log; it answers IDrawTimer.
struct ILogSettings : IUnknown {
    OXAR_INTERFACE_ID("095AD80D-6326-4919-9C62-17E2025F48FC");
};

/// Stopwatches that leave out the time spent on writing the log.
struct IDrawTimer : IUnknown {
    OXAR_INTERFACE_ID("CCB4375E-6C0D-408B-9CF1-C512F5512CC3");

    OXAR_UNUSED_SLOTS(3, 5);
    virtual HRESULT StartTiming(int32_t* handle) = 0;  // 6
    OXAR_UNUSED_SLOTS(7, 8);
    virtual HRESULT EndTiming(int32_t handle, double* seconds) = 0;  // 9
    virtual HRESULT Pause() = 0;                                     // 10
    virtual HRESULT Resume() = 0;                                    // 11
};

inline constexpr CLSID CLSID_PngExporter = ParseGuid("79AAF65D-5F15-4812-93BD-D0ED77B072ED");
inline constexpr CLSID CLSID_JpegExporter = ParseGuid("29ABBA18-82D4-47BF-879A-82AAC3D8E6F4");
inline constexpr CLSID CLSID_PdfExporter = ParseGuid("6DF37276-10DD-4D41-B717-658219DC43ED");
inline constexpr CLSID CLSID_SvgExporter = ParseGuid("6D4CAF1E-C1D5-4B07-BB62-F34478EE3F39");
/// Answers IOutputFile for the name of the document; starts out with A4 paper at 300 dots per inch.
inline constexpr CLSID CLSID_PdfPrinter = ParseGuid("F1CAE53E-928F-478F-94A9-A04D26748D18");
inline constexpr CLSID CLSID_Paper = ParseGuid("D46A9647-AC2B-4F19-9062-8CC2F89B8158");
inline constexpr CLSID CLSID_Page = ParseGuid("D1714B63-5078-4672-A1C7-29C12D35493E");
inline constexpr CLSID CLSID_OutputOptions = ParseGuid("65856CD8-AD04-11D3-9FC2-00C04F6BC8DD");
inline constexpr CLSID CLSID_MapFrameWriter = ParseGuid("DA387BB5-5514-41C5-A3E7-3C02AC06B89D");
inline constexpr CLSID CLSID_LogSettings = ParseGuid("43427EAC-5D96-4E19-9029-25DFD7D2D860");

}  // namespace oxar

/*
 * Offers the printers listed in the registry and prints to them by writing PDF files. A client
 * finds a printer through EnumPrintersW or PrintDlgW and gets a PrinterContext from CreateDCW.
 * StartDocW then opens the file, EndPage closes each page, and EndDoc or AbortDoc ends the
 * document. Outside a document the context draws on a recording surface, so it can be used at any
 * time without writing a file. The job functions look the context up by its handle and answer 0
 * for a handle of another kind.
 */
#include "platform/os/printing.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <optional>

#include "platform/os/draft_names.h"
#include "platform/os/graphics/device_context.h"
#include "platform/os/heap.h"
#include "platform/os/kernel/posix.h"
#include "platform/os/registry.h"

using namespace oxar;
using namespace oxar::os;

namespace {

constexpr const WCHAR* kPrintersKey = u"Software\\OXAR\\Printers";
constexpr std::u16string_view kDriver = u"PDF";
constexpr SIZE kA4{2100, 2970};  // Paper is measured in tenths of a millimetre.
constexpr double kPaperUnitsPerInch = 254;
constexpr double kPointsPerInch = 72;
constexpr DWORD kDefaultDpi = 300;
constexpr DWORD kHighestDpi = 9600;
constexpr WORD kIsDefaultPrinter = 1;

struct Printer {
    std::u16string name;
    std::u16string port;
    int dpi;
};

// A key that cannot be opened gives an empty handle.
UniqueKey OpenKey(HKEY parent, const WCHAR* path) {
    HKEY key = nullptr;
    RegOpenKeyExW(parent, path, 0, KEY_READ, &key);
    return UniqueKey(key);
}

// Each subkey is one printer, named by the key, and the first one listed serves as the default in
// PrintDlgW. The list is read anew on each call, so changes in the registry show at once.
std::vector<Printer> InstalledPrinters() {
    constexpr DWORD kLongestPort = 4096;
    std::vector<Printer> printers;
    const UniqueKey list = OpenKey(HKEY_CURRENT_USER, kPrintersKey);
    for (DWORD index = 0;; ++index) {
        WCHAR name[MAX_PATH];
        // Set again in each round, because the calls below overwrite it.
        DWORD size = MAX_PATH;
        if (RegEnumKeyExW(list.get(), index, name, &size, nullptr, nullptr, nullptr, nullptr) != ERROR_SUCCESS)
            return printers;
        const UniqueKey key = OpenKey(list.get(), name);
        // One character longer than the size given to the query, and zeroed, so that the port ends
        // with a null even if the stored value does not.
        WCHAR port[kLongestPort + 1] = {};
        RegQueryValueExW(key.get(), u"Port", nullptr, nullptr, reinterpret_cast<BYTE*>(port),
                         &(size = kLongestPort * sizeof(WCHAR)));
        DWORD dpi = kDefaultDpi;
        RegQueryValueExW(key.get(), u"Resolution", nullptr, nullptr, reinterpret_cast<BYTE*>(&dpi),
                         &(size = sizeof dpi));
        // A resolution out of range falls back to the default rather than to the nearest limit:
        // both 0 and 9601 become 300.
        printers.push_back({name, port, static_cast<int>(dpi > 0 && dpi <= kHighestDpi ? dpi : kDefaultDpi)});
    }
}

// Names are compared without regard to case. No name finds no printer.
std::optional<Printer> FindPrinter(const WCHAR* name) {
    for (const Printer& printer : InstalledPrinters()) {
        if (name && UpperCase(printer.name) == UpperCase(name)) return printer;
    }
    return std::nullopt;
}

HGLOBAL CopyToGlobal(const void* bytes, size_t size) {
    const HGLOBAL block = GlobalAlloc(GHND, size);
    if (block) std::memcpy(GlobalLock(block), bytes, size);
    return block;
}

HGLOBAL MakeDeviceNames(const Printer& printer) {
    // Leaves room for the DEVNAMES record, which is filled in last, when the offsets are known.
    // Offsets count characters from the start of the block: the record takes 4, so the driver
    // starts at 4 and, with "PDF" and its null, the printer's name at 8.
    std::u16string block(sizeof(DEVNAMES) / sizeof(WCHAR), 0);
    const auto append = [&](std::u16string_view text) {
        const auto offset = static_cast<WORD>(block.size());
        block.append(text).push_back(0);
        return offset;
    };
    // A braced list is evaluated from left to right, so the strings are appended in the order of
    // the fields.
    const DEVNAMES names{append(kDriver), append(printer.name), append(printer.port), kIsDefaultPrinter};
    std::memcpy(block.data(), &names, sizeof names);
    return CopyToGlobal(block.data(), block.size() * sizeof(WCHAR));
}

HGLOBAL MakeDeviceMode(const Printer& printer) {
    const DEVMODEW mode{.dmSize = sizeof(DEVMODEW),
                        .dmFields = DM_ORIENTATION | DM_PAPERLENGTH | DM_PAPERWIDTH | DM_PRINTQUALITY,
                        .dmOrientation = DMORIENT_PORTRAIT,
                        .dmPaperLength = kA4.cy,
                        .dmPaperWidth = kA4.cx,
                        .dmPrintQuality = static_cast<int16_t>(printer.dpi)};
    return CopyToGlobal(&mode, sizeof mode);
}

DeviceDescription DescribePage(const Printer& printer, const DEVMODEW* mode) {
    const auto setting = [&](DWORD field, int16_t DEVMODEW::*member, int fallback) {
        // A member counts only if its flag is set and it is positive. The negative print
        // qualities, which stand for grades such as draft or high, thus give the printer's own
        // resolution.
        return mode && (mode->dmFields & field) != 0 && mode->*member > 0 ? mode->*member : fallback;
    };
    const int dpi = setting(DM_PRINTQUALITY, &DEVMODEW::dmPrintQuality, printer.dpi);
    // At 300 dpi, A4 becomes 2480 by 3508 pixels: 2100 / 254 * 300 is 2480.3, and 2970 / 254 * 300
    // is 3507.9.
    const auto pixels = [&](int length) { return static_cast<int>(std::lround(length / kPaperUnitsPerInch * dpi)); };
    int width = pixels(setting(DM_PAPERWIDTH, &DEVMODEW::dmPaperWidth, kA4.cx));
    int height = pixels(setting(DM_PAPERLENGTH, &DEVMODEW::dmPaperLength, kA4.cy));
    // Paper sizes are given for portrait, so landscape swaps the sides after both are known.
    if (setting(DM_ORIENTATION, &DEVMODEW::dmOrientation, DMORIENT_PORTRAIT) == DMORIENT_LANDSCAPE)
        std::swap(width, height);
    return {DeviceKind::Printer, width, height, dpi};
}

/// Writes a document beside its file, and puts it in that file's place only when it is whole.
class PrinterContext final : public DeviceContext {
public:
    PrinterContext(DeviceDescription page, std::string port) : DeviceContext(std::move(page)), port_(std::move(port)) {
        DrawNowhere();
    }
    // A document still open when the context goes away is dropped, as with AbortDoc.
    ~PrinterContext() override { EndDocument(false); }

    bool StartDocument(const WCHAR* output) {
        if (document_) return false;
        // The output named by the client goes before the port. With neither, there is nowhere to
        // write and the document is refused.
        file_ = output ? NativePath(output) : port_;
        if (file_.empty()) return false;
        // Cairo measures PDF pages in points: 2480 pixels at 300 dpi are 595.2 points.
        Surface document(Graphics().cairo_pdf_surface_create(PartialFile().c_str(),
                                                             device.width * kPointsPerInch / device.dpi,
                                                             device.height * kPointsPerInch / device.dpi));
        // On failure `document_` stays empty and the context keeps its recording surface, so
        // StartDocument can be tried again.
        if (Graphics().cairo_surface_status(document.get()) != CAIRO_STATUS_SUCCESS) return false;
        document_ = std::move(document);
        SetSurface(document_.get());
        return true;
    }

    bool IsPrinting() const { return document_ != nullptr; }

    bool EndPage() {
        // Emits the page and leaves the surface ready for the next one. An error sticks to a Cairo
        // surface, so after a failed page the later ones fail too.
        if (document_) Graphics().cairo_surface_show_page(document_.get());
        return document_ && Graphics().cairo_surface_status(document_.get()) == CAIRO_STATUS_SUCCESS;
    }

    /// Answers whether the document was kept or dropped as asked.
    bool EndDocument(bool keep) {
        // Emptying the member first ends the printing state, so a second call, such as the
        // destructor's after EndDoc, does nothing.
        const Surface document = std::move(document_);
        if (!document) return false;
        // The context must let go of the document before it is finished, since a finished surface
        // can no longer be drawn on.
        DrawNowhere();
        Graphics().cairo_surface_finish(document.get());
        // The status is read after the finish, which writes the rest of the file and may fail
        // itself. The rename comes last, so an earlier file of that name is replaced only by a
        // complete one.
        const bool kept = keep && Graphics().cairo_surface_status(document.get()) == CAIRO_STATUS_SUCCESS &&
                          rename(PartialFile().c_str(), file_.c_str()) == 0;
        if (!kept) unlink(PartialFile().c_str());
        // Dropping on request is a success; a document that should be kept but could not be is a
        // failure.
        return kept == keep;
    }

private:
    std::string PartialFile() const { return drafts::DraftNameOf<char>(file_); }

    void DrawNowhere() {
        const cairo_rectangle_t page{0, 0, 1.0 * device.width, 1.0 * device.height};
        // The handle here is destroyed at the end of the statement, so SetSurface must leave the
        // context with a reference of its own.
        SetSurface(Surface(Graphics().cairo_recording_surface_create(CAIRO_CONTENT_COLOR_ALPHA, &page)).get());
    }

    std::string port_;
    std::string file_;
    Surface document_;
};

}  // namespace

BOOL EnumPrintersW(DWORD /*flags*/, const WCHAR* /*name*/, DWORD level, BYTE* buffer, DWORD size, DWORD* needed,
                   DWORD* count) {
    if (level != 4 || !needed || !count) return Fail(ERROR_INVALID_PARAMETER);
    const std::vector<Printer> printers = InstalledPrinters();
    *count = 0;
    *needed = 0;
    // Room for each record and its name with the closing null.
    for (const Printer& printer : printers)
        *needed += static_cast<DWORD>(sizeof(PRINTER_INFO_4W) + (printer.name.size() + 1) * sizeof(WCHAR));
    if (printers.empty()) return TRUE;
    // By now `needed` holds the full size and `count` is 0, so a client can ask once without a
    // buffer and again with one that is large enough.
    if (!buffer || size < *needed) return Fail(ERROR_INSUFFICIENT_BUFFER);

    // The names follow the records.
    auto* records = reinterpret_cast<PRINTER_INFO_4W*>(buffer);
    auto* names = reinterpret_cast<WCHAR*>(records + printers.size());
    for (const Printer& printer : printers) {
        records[(*count)++] = {names, nullptr, 0};
        // copy_n returns the place after the null, where the next name starts.
        names = std::copy_n(printer.name.c_str(), printer.name.size() + 1, names);
    }
    return TRUE;
}

BOOL OpenPrinterW(const WCHAR* name, HANDLE* printer, void* /*defaults*/) {
    if (!printer) return Fail(ERROR_INVALID_PARAMETER);
    *printer = FindPrinter(name) ? OpenHandle(std::make_shared<HandleObject>()) : nullptr;
    return *printer != nullptr;
}

BOOL ClosePrinter(HANDLE printer) {
    if (!FindObject(printer)) return Fail(ERROR_INVALID_HANDLE);
    DropHandle(printer);
    return TRUE;
}

BOOL PrintDlgW(PRINTDLGW* dialog) {
    const std::vector<Printer> printers = InstalledPrinters();
    // Shows no dialog: only a request for the defaults is answered, and it fails if no printer is
    // installed.
    if (!dialog || dialog->lStructSize != sizeof *dialog || (dialog->Flags & PD_RETURNDEFAULT) == 0 || printers.empty())
        return FALSE;
    dialog->hDevNames = MakeDeviceNames(printers.front());
    dialog->hDevMode = MakeDeviceMode(printers.front());
    return dialog->hDevNames && dialog->hDevMode;
}

HDC CreateDCW(const WCHAR* /*driver*/, const WCHAR* device, const WCHAR* port, const DEVMODEW* mode) {
    const std::optional<Printer> printer = FindPrinter(device);
    if (!printer) return nullptr;
    // A port given by the client goes before the printer's own; a null or empty one does not
    // count.
    const std::string file = NativePath(port && *port ? port : printer->port.c_str());
    return static_cast<HDC>(OpenHandle(std::make_shared<PrinterContext>(DescribePage(*printer, mode), file)));
}

int StartDocW(HDC dc, const DOCINFOW* document) {
    const auto printer = Find<PrinterContext>(dc);
    // The answer is 1 or 0, not a job number.
    return printer && document && printer->StartDocument(document->lpszOutput);
}

int StartPage(HDC dc) {
    const auto printer = Find<PrinterContext>(dc);
    // Nothing has to be opened for a page, so this only tells whether a document is under way.
    return printer && printer->IsPrinting();
}

int EndPage(HDC dc) {
    const auto printer = Find<PrinterContext>(dc);
    return printer && printer->EndPage();
}

int EndDoc(HDC dc) {
    const auto printer = Find<PrinterContext>(dc);
    return printer && printer->EndDocument(true);
}

int AbortDoc(HDC dc) {
    const auto printer = Find<PrinterContext>(dc);
    return printer && printer->EndDocument(false);
}

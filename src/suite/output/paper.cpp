/*
 * Describes the printer's paper and the page to be printed, and works out which part of the page
 * falls on which sheet. Both sizes are kept in inches and converted only at the interface. The two
 * bounds queries share PartOnSheet, one giving its result in device pixels and the other in page
 * units.
 */
#include "suite/output/paper.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "oxar/suite/geometry.h"
#include "platform/kernos/units.h"
#include "platform/os/heap.h"
#include "platform/os/printing.h"

namespace oxar::suite {
namespace {

/// A device mode counts tenths of a millimetre in 16 bits.
constexpr double kDeviceModeUnitsPerInch = 254;
// About 129 inches. SetPaperSize refuses longer sides, so that the casts in MakeDeviceMode cannot
// overflow; 8.5 inches become 2159 there.
constexpr double kLongestPaperInches = INT16_MAX / kDeviceModeUnitsPerInch;

UniqueGlobal CopyToGlobal(const void* bytes, size_t count) {
    UniqueGlobal block(GlobalAlloc(GHND, count));
    if (!block) return nullptr;
    std::memcpy(GlobalLock(block.get()), bytes, count);
    GlobalUnlock(block.get());
    return block;
}

UniqueGlobal MakeDeviceMode(SheetSize inches) {
    DEVMODEW mode{};
    mode.dmSize = sizeof mode;
    mode.dmFields = DM_PAPERWIDTH | DM_PAPERLENGTH;
    mode.dmPaperWidth = static_cast<int16_t>(std::lround(inches.width * kDeviceModeUnitsPerInch));
    mode.dmPaperLength = static_cast<int16_t>(std::lround(inches.height * kDeviceModeUnitsPerInch));
    return CopyToGlobal(&mode, sizeof mode);
}

/// The header, one empty text that serves for the driver and the port, and the printer's name.
UniqueGlobal MakeDeviceNames(const String& printer) {
    // The offsets count characters, not bytes. The header takes 8 bytes or 4 characters, so the
    // empty text is the terminator at 4 and the printer's name starts at 5.
    constexpr WORD kEmptyText = sizeof(DEVNAMES) / sizeof(WCHAR);
    constexpr DEVNAMES kHeader{kEmptyText, kEmptyText + 1, kEmptyText, 0};
    std::u16string block = std::u16string(kEmptyText + 1, u'\0') + printer + u'\0';
    std::memcpy(block.data(), &kHeader, sizeof kHeader);
    return CopyToGlobal(block.data(), block.size() * sizeof(WCHAR));
}

/// A page that overhangs by a mere rounding error needs no further sheet.
double SheetsAlong(double page, double paper, double overlap) {
    constexpr double kSlack = 1e-6;
    // A page of 20 inches on paper of 11 with an overlap of 1 gives 19 / 10, rounded up to 2
    // sheets. The overlap must be smaller than the paper, which PartOnSheet checks.
    return std::max(1.0, std::ceil((page - overlap) / (paper - overlap) - kSlack));
}

}  // namespace

SheetSize PaperSizeOf(IPrinter* printer) {
    SheetSize inches{0, 0};
    // Without a printer or paper the size stays 0 by 0, which PartOnSheet takes as a sign to use
    // the page's own size.
    if (const auto paper = Get(printer, &IPrinter::GetPaper)) paper->GetPaperSize(&inches.width, &inches.height);
    return inches;
}

HRESULT Paper::GetDeviceSettings(void** device_mode, void** device_names) {
    OXAR_CLEAR_OUT(device_mode);
    OXAR_CLEAR_OUT(device_names);
    UniqueGlobal mode = MakeDeviceMode(inches_);
    UniqueGlobal names = MakeDeviceNames(printer_name_);
    // Neither block is handed out unless both exist. On failure the one that was made is freed and
    // both results stay cleared; on success the caller owns the two.
    if (!mode || !names) return E_OUTOFMEMORY;
    *device_mode = mode.release();
    *device_names = names.release();
    return S_OK;
}

HRESULT Paper::GetPaperSize(double* width, double* height) {
    OXAR_RETURN_IF_FAILED(CopyOut(inches_.width, width));
    return CopyOut(inches_.height, height);
}

HRESULT Paper::SetPaperSize(double width, double height) {
    // Comparisons with NaN are false, so it is refused as well.
    const auto fits = [](double side) { return side > 0 && side <= kLongestPaperInches; };
    return fits(width) && fits(height) ? Store(inches_, SheetSize{width, height}) : E_INVALIDARG;
}

double Page::UnitsPerInch() const {
    return ConvertUnits(1, oxarInches, units_);
}

HRESULT Page::SetUnits(oxarUnits units) {
    // Degrees are left out because they have no fixed length in inches. The size is stored in
    // inches, so new units change only how it is reported.
    const bool is_length = units > oxarUnknownUnits && units <= oxarDecimeters && units != oxarDecimalDegrees;
    return is_length ? Store(units_, units) : E_INVALIDARG;
}

HRESULT Page::GetSize(double* width, double* height) {
    OXAR_RETURN_IF_FAILED(CopyOut(inches_.width * UnitsPerInch(), width));
    return CopyOut(inches_.height * UnitsPerInch(), height);
}

HRESULT Page::SetSize(double width, double height) {
    if (!(width > 0 && height > 0 && std::isfinite(width + height))) return E_INVALIDARG;
    return Store(inches_, SheetSize{width / UnitsPerInch(), height / UnitsPerInch()});
}

// The result is in inches with y pointing up, and sheets are numbered from 1, row by row from the
// top left. For a page of 20 by 20, paper of 11 by 11 and an overlap of 1 there are two columns
// and two rows. Sheet 3 has left 0 and top 20 - 10 = 10, and is cut at the page's edge to 11 wide
// and 10 high.
WKSEnvelope Page::PartOnSheet(IPrinter* printer, int16_t sheet, double overlap) const {
    SheetSize paper = PaperSizeOf(printer);
    if (paper.width == 0) paper = inches_;
    const double shared = overlap / UnitsPerInch();
    // Written as a negation so that NaN fails too. Past this test the step from sheet to sheet is
    // positive.
    if (!(shared >= 0 && shared < std::min(paper.width, paper.height))) return WKSEnvelope::Empty();

    const double columns = SheetsAlong(inches_.width, paper.width, shared);
    if (sheet < 1 || sheet > columns * SheetsAlong(inches_.height, paper.height, shared)) return WKSEnvelope::Empty();
    const double left = std::fmod(sheet - 1, columns) * (paper.width - shared);
    const double top = inches_.height - std::floor((sheet - 1) / columns) * (paper.height - shared);
    return {left, std::max(0.0, top - paper.height), std::min(inches_.width, left + paper.width), top};
}

HRESULT Page::QueryDeviceBounds(IPrinter* printer, int16_t sheet, double overlap, int16_t dots_per_inch,
                                IEnvelope* pixels) {
    if (!pixels) return E_POINTER;
    const WKSEnvelope part = PartOnSheet(printer, sheet, overlap);
    if (part.IsEmpty() || dots_per_inch < 1) return E_INVALIDARG;
    // The pixels start at 0 for each sheet: a part of 11 by 10 inches at 300 dots per inch gives
    // 3300 by 3000.
    return pixels->PutCoords(0, 0, part.Width() * dots_per_inch, part.Height() * dots_per_inch);
}

HRESULT Page::QueryPageBounds(IPrinter* printer, int16_t sheet, double overlap, IEnvelope* bounds) {
    if (!bounds) return E_POINTER;
    const WKSEnvelope part = PartOnSheet(printer, sheet, overlap);
    if (part.IsEmpty()) return E_INVALIDARG;
    const double factor = UnitsPerInch();
    return bounds->PutCoords(part.XMin * factor, part.YMin * factor, part.XMax * factor, part.YMax * factor);
}

}  // namespace oxar::suite

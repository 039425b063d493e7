/// Sheets of paper, and the pages that are laid over them.
#pragma once

#include "framework/unknown.h"
#include "oxar/suite/coordinates.h"
#include "oxar/suite/output.h"
#include "platform/kernos/string.h"

namespace oxar::suite {

struct SheetSize {
    double width;
    double height;
};

inline constexpr SheetSize kA4Inches{210 / 25.4, 297 / 25.4};

/// The paper that a printer has, in inches; 0 by 0 when it has none.
SheetSize PaperSizeOf(IPrinter* printer);

class Paper final : public Implements<Unknown, IPaper> {
public:
    OXAR_CLASS(Paper, CLSID_Paper);
    using Implements::Implements;

    HRESULT GetPrinterName(BSTR* name) override { return CopyOut(printer_name_, name); }
    HRESULT SetPrinterName(BSTR name) override { return Store(printer_name_, name); }
    HRESULT GetDeviceSettings(void** device_mode, void** device_names) override;
    HRESULT GetPaperSize(double* width, double* height) override;
    HRESULT SetPaperSize(double width, double height) override;

private:
    String printer_name_;
    SheetSize inches_ = kA4Inches;
};

class Page final : public Implements<Unknown, IPage> {
public:
    OXAR_CLASS(Page, CLSID_Page);
    using Implements::Implements;

    HRESULT GetUnits(oxarUnits* units) override { return CopyOut(units_, units); }
    HRESULT SetUnits(oxarUnits units) override;
    HRESULT GetSize(double* width, double* height) override;
    HRESULT SetSize(double width, double height) override;
    HRESULT QueryDeviceBounds(IPrinter* printer, int16_t sheet, double overlap, int16_t dots_per_inch,
                              IEnvelope* pixels) override;
    HRESULT QueryPageBounds(IPrinter* printer, int16_t sheet, double overlap, IEnvelope* bounds) override;

private:
    double UnitsPerInch() const;
    /// In inches from the bottom left corner of the page; empty when there is no such sheet.
    WKSEnvelope PartOnSheet(IPrinter* printer, int16_t sheet, double overlap) const;

    oxarUnits units_ = oxarInches;
    SheetSize inches_ = kA4Inches;
};

}  // namespace oxar::suite

#include "mapview/printer_devices.h"

#include <algorithm>
#include <span>

#include "oxar/com/properties.h"
#include "platform/os/heap.h"
#include "platform/os/printing.h"

namespace oxar::carto {
namespace {

/// Owns a block of global memory, and keeps it locked.
template <class Content>
class LockedBlock {
public:
    explicit LockedBlock(HGLOBAL block)
        : block_(block), content_(block ? static_cast<const Content*>(GlobalLock(block)) : nullptr) {}
    LockedBlock(const LockedBlock&) = delete;
    LockedBlock& operator=(const LockedBlock&) = delete;
    ~LockedBlock() {
        if (content_) GlobalUnlock(block_.get());
    }

    const Content* Get() const { return content_; }

private:
    UniqueGlobal block_;
    const Content* content_;
};

const WCHAR* NameAt(const DEVNAMES* names, WORD DEVNAMES::*offset) {
    return reinterpret_cast<const WCHAR*>(names) + names->*offset;
}

/// Takes over the two blocks. Without `configured`, the port and the mode are the printer's own.
UniqueDc CreateDc(HGLOBAL mode_block, HGLOBAL names_block, bool configured) {
    const LockedBlock<DEVMODEW> mode(mode_block);
    const LockedBlock<DEVNAMES> block(names_block);
    const DEVNAMES* names = block.Get();
    if (!names) return nullptr;
    return UniqueDc(CreateDCW(NameAt(names, &DEVNAMES::wDriverOffset), NameAt(names, &DEVNAMES::wDeviceOffset),
                              configured ? NameAt(names, &DEVNAMES::wOutputOffset) : nullptr,
                              configured ? mode.Get() : nullptr));
}

bool CanOpenPrinter(const String& name) {
    HANDLE printer = nullptr;
    if (!OpenPrinterW(name.c_str(), &printer, nullptr)) return false;
    ClosePrinter(printer);
    return true;
}

UniqueDc CreateNamedPrinterDc(IPaper* paper, const StringArray& printers) {
    const String name = Get(paper, &IPaper::GetPrinterName);
    const bool listed =
        std::ranges::any_of(printers, [&](const String& printer) { return EqualNoCase(printer, name); });
    HGLOBAL mode = nullptr;
    HGLOBAL names = nullptr;
    if (!listed || !CanOpenPrinter(name) || FAILED(paper->GetDeviceSettings(&mode, &names))) return nullptr;
    return CreateDc(mode, names, true);
}

UniqueDc CreateDefaultPrinterDc() {
    PRINTDLGW dialog{};
    dialog.lStructSize = sizeof dialog;
    dialog.Flags = PD_RETURNDEFAULT;
    return PrintDlgW(&dialog) ? CreateDc(dialog.hDevMode, dialog.hDevNames, false) : nullptr;
}

}  // namespace

StringArray ListPrinters() {
    constexpr DWORD kKinds = PRINTER_ENUM_LOCAL | PRINTER_ENUM_CONNECTIONS;
    constexpr DWORD kNamesLevel = 4;
    DWORD size = 0;
    DWORD count = 0;
    EnumPrintersW(kKinds, nullptr, kNamesLevel, nullptr, 0, &size, &count);
    std::vector<BYTE> buffer(size);
    if (size == 0 || !EnumPrintersW(kKinds, nullptr, kNamesLevel, buffer.data(), size, &size, &count)) return {};

    StringArray names;
    for (const PRINTER_INFO_4W& printer : std::span(reinterpret_cast<PRINTER_INFO_4W*>(buffer.data()), count)) {
        names.emplace_back(printer.pPrinterName);
    }
    return names;
}

UniqueDc CreatePrinterDc(IPaper* paper) {
    const StringArray printers = ListPrinters();
    if (printers.empty()) return nullptr;
    UniqueDc dc = CreateNamedPrinterDc(paper, printers);
    return dc ? std::move(dc) : CreateDefaultPrinterDc();
}

}  // namespace oxar::carto

/// The system's printers.
#pragma once

#include "oxar/suite/output.h"
#include "platform/kernos/string.h"
#include "platform/os/gdi.h"

namespace oxar::carto {

/// The local and connected printers, in the system's order.
StringArray ListPrinters();

/// A device context on the printer that the paper names, else on the default printer; null without either.
UniqueDc CreatePrinterDc(IPaper* paper);

}  // namespace oxar::carto

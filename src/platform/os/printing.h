/// Printers. On Linux a printer writes PDF files, and is a subkey of HKEY_CURRENT_USER "Software\OXAR\Printers": its
/// name is the printer's, its text value "Port" names the file, and its number "Resolution" (300 when missing) gives
/// the dots per inch. The first by name is the default printer. The paper is A4 unless a DEVMODEW says otherwise.
#pragma once

#include "platform/os/handles.h"

inline constexpr DWORD PRINTER_ENUM_LOCAL = 2;
inline constexpr DWORD PRINTER_ENUM_CONNECTIONS = 4;
inline constexpr DWORD PD_RETURNDEFAULT = 0x400;

// Which members of a DEVMODEW are set.
inline constexpr DWORD DM_ORIENTATION = 0x1;
inline constexpr DWORD DM_PAPERLENGTH = 0x4;
inline constexpr DWORD DM_PAPERWIDTH = 0x8;
inline constexpr DWORD DM_PRINTQUALITY = 0x400;
inline constexpr int16_t DMORIENT_PORTRAIT = 1;
inline constexpr int16_t DMORIENT_LANDSCAPE = 2;

struct PRINTER_INFO_4W {
    WCHAR* pPrinterName;
    WCHAR* pServerName;
    DWORD Attributes;
};

struct DEVMODEW {
    WCHAR dmDeviceName[32];
    WORD dmSpecVersion, dmDriverVersion, dmSize, dmDriverExtra;
    DWORD dmFields;
    int16_t dmOrientation, dmPaperSize;
    int16_t dmPaperLength, dmPaperWidth;  ///< In tenths of a millimetre.
    int16_t dmScale, dmCopies, dmDefaultSource;
    int16_t dmPrintQuality;  ///< Dots per inch, when positive.
    BYTE further_settings[128];
};
static_assert(sizeof(DEVMODEW) == 220);

/// Heads a block that holds three texts; the offsets count characters from the start of the block.
struct DEVNAMES {
    WORD wDriverOffset, wDeviceOffset, wOutputOffset, wDefault;
};

struct PRINTDLGW {
    DWORD lStructSize;
    HWND hwndOwner;
    HGLOBAL hDevMode, hDevNames;
    HDC hDC;
    DWORD Flags;
    WORD nFromPage, nToPage, nMinPage, nMaxPage, nCopies;
    void* customisation[8];
};
static_assert(sizeof(PRINTDLGW) == 120);

struct DOCINFOW {
    int cbSize;
    const WCHAR* lpszDocName;
    const WCHAR* lpszOutput;  ///< A file to print to, in place of the printer's port.
    const WCHAR* lpszDatatype;
    DWORD fwType;
};

extern "C" {

/// Level 4 only.
BOOL EnumPrintersW(DWORD flags, const WCHAR* name, DWORD level, BYTE* buffer, DWORD size, DWORD* needed, DWORD* count);
BOOL OpenPrinterW(const WCHAR* name, HANDLE* printer, void* defaults);
BOOL ClosePrinter(HANDLE printer);
/// With PD_RETURNDEFAULT only. The caller frees the two blocks with GlobalFree.
BOOL PrintDlgW(PRINTDLGW* dialog);

HDC CreateDCW(const WCHAR* driver, const WCHAR* device, const WCHAR* port, const DEVMODEW* mode);
// These answer a positive number on success.
int StartDocW(HDC dc, const DOCINFOW* document);
int StartPage(HDC dc);
int EndPage(HDC dc);
int EndDoc(HDC dc);
int AbortDoc(HDC dc);

}  // extern "C"

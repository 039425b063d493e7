/// Device contexts, bitmaps, and drawing in pixels.
///
/// On Linux a 32-bit pixel is 0xAARRGGBB with premultiplied colours. A new bitmap is all zeros, which is transparent;
/// brushes, text and bitmaps of fewer bits paint opaquely; and blits between 32-bit bitmaps treat all four bytes alike.
#pragma once

#include "platform/os/handles.h"

using COLORREF = uint32_t;  ///< 0x00BBGGRR.

constexpr COLORREF RGB(BYTE red, BYTE green, BYTE blue) {
    return static_cast<COLORREF>(red | green << 8 | blue << 16);
}
constexpr BYTE GetRValue(COLORREF color) {
    return static_cast<BYTE>(color);
}
constexpr BYTE GetGValue(COLORREF color) {
    return static_cast<BYTE>(color >> 8);
}
constexpr BYTE GetBValue(COLORREF color) {
    return static_cast<BYTE>(color >> 16);
}
inline constexpr COLORREF CLR_INVALID = 0xFFFFFFFF;

inline constexpr DWORD OBJ_BRUSH = 2;
inline constexpr DWORD OBJ_DC = 3;
inline constexpr DWORD OBJ_PAL = 5;
inline constexpr DWORD OBJ_FONT = 6;
inline constexpr DWORD OBJ_BITMAP = 7;
inline constexpr DWORD OBJ_MEMDC = 10;
inline constexpr DWORD OBJ_ENHMETADC = 12;

// What GetDeviceCaps can be asked.
inline constexpr int TECHNOLOGY = 2;
inline constexpr int HORZSIZE = 4;
inline constexpr int VERTSIZE = 6;
inline constexpr int HORZRES = 8;
inline constexpr int VERTRES = 10;
inline constexpr int BITSPIXEL = 12;
inline constexpr int LOGPIXELSX = 88;
inline constexpr int LOGPIXELSY = 90;
inline constexpr int PHYSICALWIDTH = 110;
inline constexpr int PHYSICALHEIGHT = 111;
inline constexpr int PHYSICALOFFSETX = 112;
inline constexpr int PHYSICALOFFSETY = 113;
inline constexpr int DT_RASDISPLAY = 1;
inline constexpr int DT_RASPRINTER = 2;

// Raster operations.
inline constexpr DWORD SRCCOPY = 0x00CC0020;
inline constexpr DWORD SRCAND = 0x008800C6;
inline constexpr DWORD SRCPAINT = 0x00EE0086;
inline constexpr DWORD SRCINVERT = 0x00660046;
inline constexpr DWORD NOTSRCCOPY = 0x00330008;
inline constexpr DWORD DSTINVERT = 0x00550009;
inline constexpr DWORD BLACKNESS = 0x00000042;
inline constexpr DWORD WHITENESS = 0x00FF0062;

inline constexpr int COLORONCOLOR = 3;  ///< Stretching repeats and drops pixels.
inline constexpr int HALFTONE = 4;      ///< Stretching averages pixels.
inline constexpr BYTE AC_SRC_OVER = 0;
inline constexpr BYTE AC_SRC_ALPHA = 1;
inline constexpr DWORD BI_RGB = 0;
inline constexpr UINT DIB_RGB_COLORS = 0;
inline constexpr UINT IMAGE_BITMAP = 0;
inline constexpr UINT LR_CREATEDIBSECTION = 0x2000;

// What the clipping functions answer; 0 is a failure.
inline constexpr int NULLREGION = 1;
inline constexpr int SIMPLEREGION = 2;
inline constexpr int COMPLEXREGION = 3;

// The bounds that drawing on a device context reaches (SetBoundsRect, GetBoundsRect).
inline constexpr UINT DCB_RESET = 1;
inline constexpr UINT DCB_ACCUMULATE = 2;
inline constexpr UINT DCB_SET = DCB_RESET | DCB_ACCUMULATE;
inline constexpr UINT DCB_ENABLE = 4;
inline constexpr UINT DCB_DISABLE = 8;

inline constexpr int TRANSPARENT = 1;
inline constexpr int OPAQUE = 2;
inline constexpr LONG FW_NORMAL = 400;
inline constexpr LONG FW_BOLD = 700;
inline constexpr UINT DT_LEFT = 0;
inline constexpr UINT DT_CENTER = 1;
inline constexpr UINT DT_RIGHT = 2;
inline constexpr UINT DT_VCENTER = 4;
inline constexpr UINT DT_BOTTOM = 8;
inline constexpr UINT DT_WORDBREAK = 0x10;
inline constexpr UINT DT_SINGLELINE = 0x20;
inline constexpr UINT DT_NOCLIP = 0x100;
inline constexpr UINT DT_CALCRECT = 0x400;

struct BITMAP {
    LONG bmType;
    LONG bmWidth, bmHeight;
    LONG bmWidthBytes;
    WORD bmPlanes, bmBitsPixel;
    void* bmBits;  ///< Null unless the bitmap is a DIB section.
};

struct BITMAPINFOHEADER {
    DWORD biSize;
    LONG biWidth;
    LONG biHeight;  ///< Negative when the top row comes first.
    WORD biPlanes, biBitCount;
    DWORD biCompression, biSizeImage;
    LONG biXPelsPerMeter, biYPelsPerMeter;
    DWORD biClrUsed, biClrImportant;
};

struct RGBQUAD {
    BYTE rgbBlue, rgbGreen, rgbRed, rgbReserved;
};

struct BITMAPINFO {
    BITMAPINFOHEADER bmiHeader;
    RGBQUAD bmiColors[2];  ///< For 1-bit bitmaps, which here are always black (0) and white (1).
};

struct DIBSECTION {
    BITMAP dsBm;
    BITMAPINFOHEADER dsBmih;  ///< Its height is positive whichever row comes first.
    DWORD dsBitfields[3];
    HANDLE dshSection;
    DWORD dsOffset;
};
static_assert(sizeof(DIBSECTION) == 104);

struct BLENDFUNCTION {
    BYTE BlendOp, BlendFlags, SourceConstantAlpha, AlphaFormat;
};

struct LOGFONTW {
    LONG lfHeight;  ///< In pixels: of the line when positive, of the em when negative.
    LONG lfWidth, lfEscapement, lfOrientation, lfWeight;
    BYTE lfItalic, lfUnderline, lfStrikeOut, lfCharSet, lfOutPrecision, lfClipPrecision, lfQuality, lfPitchAndFamily;
    WCHAR lfFaceName[32];
};

extern "C" {

/// A memory device context with the resolution of `dc`, or of the screen.
HDC CreateCompatibleDC(HDC dc);
BOOL DeleteDC(HDC dc);
int GetDeviceCaps(HDC dc, int index);
int SaveDC(HDC dc);
BOOL RestoreDC(HDC dc, int level);
/// Completes the thread's drawing, so that the bits of DIB sections can be read.
BOOL GdiFlush();
BOOL GdiComment(HDC dc, UINT size, const BYTE* data);
/// While enabled, a device context gathers the bounds of what is drawn on it, in device pixels; DCB_RESET empties
/// them, and DCB_ACCUMULATE adds `rect`. Both answer the state before: DCB_SET or DCB_RESET for bounds or none, with
/// DCB_ENABLE or DCB_DISABLE; 0 for a bad handle. GetBoundsRect with DCB_RESET empties the bounds after reading them.
/// Whoever takes the device context's bitmap with GetCurrentObject may write its bits, so that counts as drawing over
/// all of it.
UINT SetBoundsRect(HDC dc, const RECT* rect, UINT flags);
UINT GetBoundsRect(HDC dc, RECT* rect, UINT flags);

DWORD GetObjectType(HGDIOBJ object);
/// Describes a bitmap as a BITMAP or a DIBSECTION, by `size`.
int GetObjectW(HGDIOBJ object, int size, void* description);
HGDIOBJ SelectObject(HDC dc, HGDIOBJ object);
HGDIOBJ GetCurrentObject(HDC dc, UINT type);
BOOL DeleteObject(HGDIOBJ object);

// Bitmaps have 1, 24 or 32 bits per pixel.
HBITMAP CreateBitmap(int width, int height, UINT planes, UINT bits_per_pixel, const void* bits);
HBITMAP CreateDIBSection(HDC dc, const BITMAPINFO* info, UINT usage, void** bits, HANDLE section, DWORD offset);
/// A width or height of 0 keeps the bitmap's. A DIB section made this way has its bottom row first.
HANDLE CopyImage(HANDLE bitmap, UINT type, int width, int height, UINT flags);
/// Copies all rows of a bitmap out in the format of `info`.
int GetDIBits(HDC dc, HBITMAP bitmap, UINT first_row, UINT rows, void* bits, BITMAPINFO* info, UINT usage);

BOOL BitBlt(HDC dc, int x, int y, int width, int height, HDC source, int source_x, int source_y, DWORD operation);
BOOL StretchBlt(HDC dc, int x, int y, int width, int height, HDC source, int source_x, int source_y, int source_width,
                int source_height, DWORD operation);
/// `source_y` counts from the bottom row.
int StretchDIBits(HDC dc, int x, int y, int width, int height, int source_x, int source_y, int source_width,
                  int source_height, const void* bits, const BITMAPINFO* info, UINT usage, DWORD operation);
BOOL AlphaBlend(HDC dc, int x, int y, int width, int height, HDC source, int source_x, int source_y, int source_width,
                int source_height, BLENDFUNCTION blend);
/// For the operations that take no source.
BOOL PatBlt(HDC dc, int x, int y, int width, int height, DWORD operation);
int SetStretchBltMode(HDC dc, int mode);

HBRUSH CreateSolidBrush(COLORREF color);
int FillRect(HDC dc, const RECT* rect, HBRUSH brush);
COLORREF GetPixel(HDC dc, int x, int y);

int IntersectClipRect(HDC dc, int left, int top, int right, int bottom);
int ExcludeClipRect(HDC dc, int left, int top, int right, int bottom);
/// Without a clip, the box is all of the device context's bitmap, or its page, in logical units.
int GetClipBox(HDC dc, RECT* box);
/// Logical units are device pixels less the viewport origin. Clips, bounds and blits go by logical units; a clip
/// already set stays on the same pixels. A device context that draws on a page without pixels keeps its origin at 0, 0.
BOOL SetViewportOrgEx(HDC dc, int x, int y, POINT* previous);
BOOL GetViewportOrgEx(HDC dc, POINT* origin);

// These two colours also stand for the 0s and the 1s of a 1-bit bitmap that is copied to one in colour.
COLORREF SetTextColor(HDC dc, COLORREF color);
COLORREF SetBkColor(HDC dc, COLORREF color);
int SetBkMode(HDC dc, int mode);
HFONT CreateFontIndirectW(const LOGFONTW* description);
int DrawTextW(HDC dc, const WCHAR* text, int length, RECT* rect, UINT format);

}  // extern "C"

namespace oxar {

using UniqueDc = UniqueHandle<HDC, DeleteDC>;
using UniqueBitmap = UniqueHandle<HBITMAP, DeleteObject>;
using UniqueBrush = UniqueHandle<HBRUSH, DeleteObject>;
using UniqueFont = UniqueHandle<HFONT, DeleteObject>;

/// The most pixels a side of a bitmap, and so of every picture drawn on one.
inline constexpr LONG kLongestSide = 32767;

/// Where an edge is cut at the left or right side of what is drawn on, its coverage of the pixels along that side
/// changes, by several pixels for a flat edge; at the top and bottom, now and then a pixel of the outer rows. So a
/// picture that is drawn in pieces, or that is to equal its part of a larger one, is drawn on pixels that hold a hidden
/// margin of these columns and rows on every side. Near the longest side the margin is narrower.
///
/// Whoever makes such pixels asks here how large they are, and gives the margin to its device context (HideMargin),
/// which keeps it: drawing asks the device context what shows.
struct HiddenMargin {
    LONG columns = 0;  ///< At the left, and as many at the right.
    LONG rows = 0;     ///< At the top, and as many at the bottom.

    /// The margin around a picture of the given pixels. Below 8 bits a pixel it is of whole bytes.
    static constexpr HiddenMargin Around(LONG width, LONG height, WORD bits_per_pixel = 32) {
        constexpr LONG kColumns = 32;
        constexpr LONG kRows = 16;
        const auto side = [](LONG length, LONG most) {
            const LONG room = (kLongestSide - length) / 2;
            return room < 0 ? 0 : room < most ? room : most;
        };
        HiddenMargin margin{side(width, kColumns), side(height, kRows)};
        if (bits_per_pixel < 8) margin.columns -= margin.columns % 8;
        return margin;
    }

    /// The pixels that hold a picture of the given size with the margin.
    constexpr LONG HeldWidth(LONG width) const { return width + 2 * columns; }
    constexpr LONG HeldHeight(LONG height) const { return height + 2 * rows; }

    friend constexpr bool operator==(const HiddenMargin&, const HiddenMargin&) = default;
};

/// Tells a device context that the pixels it draws on hold `margin` around what shows, and moves its viewport origin to
/// the top left of what shows. The device context keeps the margin, also as its origin moves, until another bitmap is
/// selected into it or a state saved before is restored. FALSE for a device context without pixels, or for a margin
/// that leaves nothing to show.
#ifdef _WIN32
// The system's drawing has no edges to hide, and nothing asks it what shows.
inline BOOL HideMargin(HDC dc, HiddenMargin margin) {
    return SetViewportOrgEx(dc, margin.columns, margin.rows, nullptr);
}
#else
BOOL HideMargin(HDC dc, HiddenMargin margin);
#endif

/// Describes a DIB whose top row comes first.
constexpr BITMAPINFO TopDownDib(int width, int height, WORD bits_per_pixel = 32) {
    return {{sizeof(BITMAPINFOHEADER), width, -height, 1, bits_per_pixel, BI_RGB, 0, 0, 0, 0, 0},
            {{0, 0, 0, 0}, {0xFF, 0xFF, 0xFF, 0}}};
}

/// Keeps an object selected into a device context until the end of the scope.
class ScopedSelection {
public:
    ScopedSelection(HDC dc, HGDIOBJ object) : dc_(dc), previous_(SelectObject(dc, object)) {}
    ScopedSelection(const ScopedSelection&) = delete;
    ScopedSelection& operator=(const ScopedSelection&) = delete;
    ~ScopedSelection() {
        if (previous_) SelectObject(dc_, previous_);
    }

private:
    HDC dc_;
    HGDIOBJ previous_;
};

}  // namespace oxar

/// Cairo underneath the device contexts. For the suite's classes only: a Windows build has none of this.
#pragma once

#include <cairo.h>

#include <functional>
#include <span>
#include <string_view>

#include "platform/os/gdi.h"

namespace oxar {

/// Who tells the device context's bounds (SetBoundsRect) where the drawing with a context reaches.
enum class DrawnBounds {
    Anywhere,  ///< Taking the context counts as drawing over the whole target.
    ByCaller,  ///< The caller adds the bounds of what it draws with SetBoundsRect, or draws nothing.
};

/// The context that draws on a device context; null for a bad handle. One unit is one device pixel.
///
/// It stays the device context's, and serves until that is deleted or draws on another bitmap or document. Everyone
/// shares it, so bracket changes of its state with cairo_save and cairo_restore. Its clip is the device context's
/// clip: blits obey it, and IntersectClipRect narrows it.
cairo_t* CairoContext(HDC dc, DrawnBounds bounds = DrawnBounds::Anywhere);

/// What a device context holds, and what of that shows, in logical units: all but the margin that its maker hid
/// (HideMargin), which is drawn on like the rest. Without one the two are the same.
struct DeviceArea {
    RECT held{};
    RECT shown{};
};
DeviceArea AreaOf(HDC dc);

enum class DeviceKind { Display, Memory, Printer, Metafile };

/// One line of text that a device context writes, in its device pixels.
struct WrittenLine {
    std::string_view text;  ///< UTF-8.
    std::string_view family;
    double size = 0;  ///< Of the em.
    bool bold = false;
    bool italic = false;
    bool underlined = false;
    bool struck_out = false;
    COLORREF color = 0;
    double x = 0;  ///< The left end of the baseline.
    double y = 0;
    double width = 0;
};

/// What a device context tells about itself.
struct DeviceDescription {
    DeviceKind kind = DeviceKind::Metafile;
    int width = 0;  ///< In device pixels.
    int height = 0;
    int dpi = 96;
    /// Receives what GdiComment is given.
    std::function<void(std::span<const BYTE>)> on_comment = nullptr;
    /// Takes each line of text in place of the shapes of its letters, for a document that holds text as text.
    std::function<void(cairo_t*, const WrittenLine&)> on_text = nullptr;
};

/// A device context that draws on `surface` and holds a reference to it; delete it with DeleteDC. A PDF or SVG
/// surface, which measures in points, is scaled to the device's pixels.
HDC CreateSurfaceDC(cairo_surface_t* surface, DeviceDescription device);

/// The image surface over a bitmap's pixels, which stays the bitmap's; null for a bad handle. It is ARGB32 for a
/// 32-bit bitmap and RGB24 for the others. Its stride is negative for a DIB section whose bottom row comes first.
cairo_surface_t* CairoSurface(HBITMAP bitmap);

}  // namespace oxar

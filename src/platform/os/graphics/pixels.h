/// Pixels in Cairo's images, and in the rows of DIBs.
#pragma once

#include "platform/os/gdi.h"
#include "platform/os/graphics/graphics_library.h"

namespace oxar::os {

using Surface = UniqueHandle<cairo_surface_t*, DestroySurface>;

using Pixel = uint32_t;
inline constexpr Pixel kAlphaBits = 0xFF000000;
inline constexpr Pixel kBlack = kAlphaBits;
inline constexpr Pixel kWhite = 0xFFFFFFFF;

constexpr Pixel ToPixel(COLORREF color) {
    return kAlphaBits | static_cast<Pixel>(GetRValue(color) << 16 | GetGValue(color) << 8 | GetBValue(color));
}

constexpr COLORREF ToColor(Pixel pixel) {
    return RGB(static_cast<BYTE>(pixel >> 16), static_cast<BYTE>(pixel >> 8), static_cast<BYTE>(pixel));
}

/// Whether the pixel is a 1 in a 1-bit bitmap.
constexpr bool IsLight(Pixel pixel) {
    return GetRValue(pixel) + GetGValue(pixel) + GetBValue(pixel) > 3 * 255 / 2;
}

inline void SetSourceColor(cairo_t* cairo, COLORREF color) {
    Graphics().cairo_set_source_rgb(cairo, GetRValue(color) / 255.0, GetGValue(color) / 255.0,
                                    GetBValue(color) / 255.0);
}

inline Pixel* RowOf(cairo_surface_t* image, int y) {
    return reinterpret_cast<Pixel*>(Graphics().cairo_image_surface_get_data(image) +
                                    ptrdiff_t{y} * Graphics().cairo_image_surface_get_stride(image));
}

/// What must be added to an image's pixels to give them their true alpha.
inline Pixel ImpliedAlpha(cairo_surface_t* image) {
    return Graphics().cairo_image_surface_get_format(image) == CAIRO_FORMAT_RGB24 ? kAlphaBits : 0;
}

/// How pixels lie in a client's memory.
struct RowLayout {
    int width = 0;
    int height = 0;
    int bits_per_pixel = 32;
    bool top_down = true;
    int alignment = 4;  ///< Of a row, in bytes.

    /// Invalid for a compressed DIB.
    static RowLayout Of(const BITMAPINFO* info);

    bool IsValid() const;
    int Stride() const { return (width * bits_per_pixel + 8 * alignment - 1) / (8 * alignment) * alignment; }
    size_t Size() const { return static_cast<size_t>(Stride()) * static_cast<size_t>(height); }
    /// Of the row that is `y` rows below the top.
    ptrdiff_t Offset(int y) const { return ptrdiff_t{top_down ? y : height - 1 - y} * Stride(); }

    Pixel PixelAt(const void* bits, int x, int y) const;
    // The image has the layout's size.
    void Unpack(const void* bits, cairo_surface_t* image) const;
    void Pack(cairo_surface_t* image, void* bits) const;
};

}  // namespace oxar::os

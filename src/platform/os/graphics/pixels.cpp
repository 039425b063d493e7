/*
 * Converts between rows of 1, 24 or 32 bits per pixel in a client's memory and Cairo's 32-bit
 * images. Of describes a DIB's rows, IsValid must accept that layout before its offsets are used,
 * and Unpack and Pack then copy whole images in either direction. Cairo is told to flush before
 * its memory is touched, and that it changed after Unpack.
 */
#include "platform/os/graphics/pixels.h"

#include <cstdlib>
#include <cstring>

namespace oxar::os {
namespace {

constexpr int kLeftmostBit = 0x80;

Pixel ReadPixel(const BYTE* row, int x, int bits_per_pixel) {
    // The leftmost pixel is the highest bit: pixel 10 is bit 0x20 of byte 1.
    if (bits_per_pixel == 1) return (row[x / 8] & (kLeftmostBit >> x % 8)) != 0 ? kWhite : kBlack;
    const BYTE* bytes = row + x * (bits_per_pixel / 8);
    // The mask puts the stored alpha in place of the opaque one. Bytes 10 20 30 80 (hex) give
    // FF302010, masked with 80FFFFFF to 80302010. A 24-bit pixel has no fourth byte and stays
    // opaque.
    return ToPixel(RGB(bytes[2], bytes[1], bytes[0])) &
           (bits_per_pixel == 32 ? Pixel{bytes[3]} << 24 | ~kAlphaBits : kWhite);
}

}  // namespace

RowLayout RowLayout::Of(const BITMAPINFO* info) {
    // The height is bounded before std::abs, which cannot represent the result for the lowest int.
    // The empty layout has width 0, which IsValid refuses.
    if (!info || info->bmiHeader.biCompression != BI_RGB || info->bmiHeader.biHeight < -kLongestSide) return {};
    const BITMAPINFOHEADER& header = info->bmiHeader;
    return {header.biWidth, std::abs(header.biHeight), header.biBitCount, header.biHeight < 0};
}

bool RowLayout::IsValid() const {
    return width > 0 && width <= kLongestSide && height > 0 && height <= kLongestSide &&
           (bits_per_pixel == 1 || bits_per_pixel == 24 || bits_per_pixel == 32) && Size() <= INT32_MAX;
}

Pixel RowLayout::PixelAt(const void* bits, int x, int y) const {
    return ReadPixel(static_cast<const BYTE*>(bits) + Offset(y), x, bits_per_pixel);
}

void RowLayout::Unpack(const void* bits, cairo_surface_t* image) const {
    Graphics().cairo_surface_flush(image);
    for (int y = 0; y < height; ++y) {
        const BYTE* from = static_cast<const BYTE*>(bits) + Offset(y);
        Pixel* to = RowOf(image, y);
        if (bits_per_pixel == 32) {
            std::memcpy(to, from, static_cast<size_t>(Stride()));
        } else {
            for (int x = 0; x < width; ++x) to[x] = ReadPixel(from, x, bits_per_pixel);
        }
    }
    Graphics().cairo_surface_mark_dirty(image);
}

void RowLayout::Pack(cairo_surface_t* image, void* bits) const {
    Graphics().cairo_surface_flush(image);
    const Pixel alpha = ImpliedAlpha(image);
    for (int y = 0; y < height; ++y) {
        const Pixel* from = RowOf(image, y);
        BYTE* to = static_cast<BYTE*>(bits) + Offset(y);
        // Clears the padding, and the 1-bit pixels too, since only light ones are set below.
        std::memset(to, 0, static_cast<size_t>(Stride()));
        for (int x = 0; x < width; ++x) {
            const Pixel pixel = from[x] | alpha;
            if (bits_per_pixel == 32) {
                std::memcpy(to + 4 * x, &pixel, 4);
            } else if (bits_per_pixel == 24) {
                // In little-endian memory a pixel lies as blue, green, red, alpha, so its first
                // three bytes are a 24-bit pixel.
                std::memcpy(to + 3 * x, &pixel, 3);
            } else if (IsLight(pixel)) {
                to[x / 8] |= kLeftmostBit >> x % 8;
            }
        }
    }
}

}  // namespace oxar::os

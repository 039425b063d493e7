// PNG and JPEG, between memory and pixels.
#pragma once

#include "oxar/com/unknown.h"

namespace oxar {

enum class ImageFormat : int32_t {
    Png8,   ///< A palette of up to 256 colours, with transparency.
    Png24,  ///< True colour; pixels without any alpha stay transparent, all others become solid.
    Png32,  ///< True colour with alpha.
    Jpeg,
};

/// What the fourth byte of a pixel means.
enum class PixelAlpha : int32_t { Ignored, Straight, Premultiplied };

/// Rows of 0xAARRGGBB pixels (blue first in memory), from the top down. It owns nothing.
struct ImagePixels {
    const uint32_t* pixels = nullptr;
    int32_t width = 0;
    int32_t height = 0;
    int32_t row_length = 0;  ///< Pixels from one row to the next, so that a part of a bitmap needs no copy.
    PixelAlpha alpha = PixelAlpha::Ignored;
};

struct ImageEncoding {
    ImageFormat format = ImageFormat::Png32;
    int32_t jpeg_quality = 90;
    OLE_COLOR background = 0xFFFFFF;  ///< What shows through where the format cannot keep a pixel's alpha.
    double dots_per_inch = 0;         ///< Noted in the file unless it is 0.
    /// A `Png24` or `Png32` image of at most 256 colours is written with a palette, which decodes to the same pixels:
    /// fewer bytes to compress and to store. A reader that takes the samples without their palette, rather than the
    /// colours, sees indices.
    bool exact_palette = false;
    /// Deflates faster for a file a little larger, as suits many small images such as tiles.
    bool fast_deflate = false;
};

/// What it hands out belongs to the codec and lasts until the next call of the same method. Keep one codec for
/// many images: it reuses its buffers.
struct IImageCodec : IUnknown {
    OXAR_INTERFACE_ID("33B99958-1D03-42FD-A990-CA95C245E1C1");

    virtual HRESULT Encode(const ImagePixels* image, const ImageEncoding* encoding, const uint8_t** bytes,
                           uint32_t* size) = 0;  // 3
    /// Gives packed rows with straight alpha. `format` may be null.
    virtual HRESULT Decode(const uint8_t* bytes, uint32_t size, ImagePixels* image, ImageFormat* format) = 0;  // 4
};

inline constexpr CLSID CLSID_ImageCodec = ParseGuid("1F2A1185-6F8E-499B-AE97-6DDF95F81104");

}  // namespace oxar

/// Pixels as the image formats want them.
#pragma once

#include <algorithm>
#include <span>
#include <vector>

#include "oxar/suite/image_codec.h"

namespace oxar::suite {

inline constexpr uint32_t kSolid = 0xFF000000;

/// The most pixels that an image read from a file may claim to have.
inline constexpr uint64_t kMaxDecodedPixels = uint64_t{1} << 28;

constexpr uint8_t Alpha(uint32_t pixel) {
    return static_cast<uint8_t>(pixel >> 24);
}
constexpr uint8_t Red(uint32_t pixel) {
    return static_cast<uint8_t>(pixel >> 16);
}
constexpr uint8_t Green(uint32_t pixel) {
    return static_cast<uint8_t>(pixel >> 8);
}
constexpr uint8_t Blue(uint32_t pixel) {
    return static_cast<uint8_t>(pixel);
}

/// Exchanges red and blue: a colour reference becomes a pixel, and a pixel gets the byte order of a PNG row.
constexpr uint32_t SwapRedAndBlue(uint32_t value) {
    return (value & 0xFF00FF00) | ((value >> 16) & 0xFF) | ((value & 0xFF) << 16);
}

/// The pixel with straight alpha. All invisible pixels become 0, which compresses best.
inline uint32_t Straighten(uint32_t pixel, PixelAlpha meaning) {
    const uint32_t alpha = Alpha(pixel);
    if (meaning == PixelAlpha::Ignored || alpha == 255) return pixel | kSolid;
    if (alpha == 0) return 0;
    if (meaning == PixelAlpha::Straight) return pixel;
    const auto divide = [alpha](uint32_t value) { return std::min(255U, (value * 255 + alpha / 2) / alpha); };
    return alpha << 24 | divide(Red(pixel)) << 16 | divide(Green(pixel)) << 8 | divide(Blue(pixel));
}

/// A pixel with straight alpha, laid over a solid one.
inline uint32_t Flatten(uint32_t pixel, uint32_t background) {
    const uint32_t alpha = Alpha(pixel);
    if (alpha == 255) return pixel;
    const auto mix = [alpha](uint32_t top, uint32_t below) {
        return (top * alpha + below * (255 - alpha) + 127) / 255;
    };
    return kSolid | mix(Red(pixel), Red(background)) << 16 | mix(Green(pixel), Green(background)) << 8 |
           mix(Blue(pixel), Blue(background));
}

inline std::span<const uint32_t> Row(const ImagePixels& image, int32_t y) {
    return {image.pixels + static_cast<ptrdiff_t>(y) * image.row_length, static_cast<size_t>(image.width)};
}

/// An image that was read: packed rows with straight alpha.
struct DecodedImage {
    std::vector<uint32_t> pixels;
    int32_t width = 0;
    int32_t height = 0;
    ImageFormat format = ImageFormat::Png32;
};

}  // namespace oxar::suite

/// Colour reduction for palette images.
#pragma once

#include <unordered_map>
#include <vector>

#include "oxar/suite/image_codec.h"

namespace oxar::suite {

/// Up to 256 colours that stand for those of an image. They are exact when the image has no more; otherwise its
/// large plain areas, and its invisible pixels, still keep their own.
class Palette {
public:
    explicit Palette(const ImagePixels& image);

    /// With straight alpha.
    const std::vector<uint32_t>& Colors() const { return colors_; }

    /// The entry for one of the image's pixels, given with straight alpha.
    uint8_t IndexOf(uint32_t color) const { return static_cast<uint8_t>(entries_.at(color)); }

private:
    std::vector<uint32_t> colors_;
    std::unordered_map<uint32_t, uint32_t> entries_;
};

}  // namespace oxar::suite

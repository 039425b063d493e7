/// An encoded tile as pixels.
#pragma once

#include <vector>

#include "oxar/suite/basics.h"

namespace oxar {

struct TileImage {
    int32_t width = 0;
    int32_t height = 0;
    /// 0xAARRGGBB with straight alpha, from the top row down.
    std::vector<uint32_t> pixels;

    HRESULT Decode(IMemoryBlobStream* tile);
};

constexpr uint32_t AlphaOf(uint32_t pixel) {
    return pixel >> 24;
}

/// One pixel with straight alpha laid over another.
uint32_t LayOver(uint32_t upper, uint32_t lower);

}  // namespace oxar

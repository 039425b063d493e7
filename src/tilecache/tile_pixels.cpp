/*
 * Halves an image by giving each tile pixel the mean of a square of two by two block pixels.
 */
#include "tilecache/tile_pixels.h"

#include <algorithm>

namespace oxar::carto {
namespace {

/// Works on every second byte at once: the gaps leave room for the sums.
uint32_t MeanOfFour(uint32_t a, uint32_t b, uint32_t c, uint32_t d) {
    constexpr uint32_t kEvenBytes = 0x00FF00FF;
    constexpr uint32_t kRounding = 0x00020002;
    const auto mean = [&](int shift) {
        const uint32_t sum = (a >> shift & kEvenBytes) + (b >> shift & kEvenBytes) + (c >> shift & kEvenBytes) +
                             (d >> shift & kEvenBytes);
        // Four bytes plus rounding reach at most 1022, which fits the 16 bits of each lane. The
        // mask drops bits shifted in from the lane above. Bytes 1, 2, 2, 2 give (7 + 2) >> 2 = 2.
        return ((sum + kRounding) >> 2 & kEvenBytes) << shift;
    };
    return mean(0) | mean(8);
}

}  // namespace

void AverageTile(std::span<const uint32_t> block, size_t block_width, std::span<uint32_t> tile, size_t tile_width) {
    for (size_t y = 0; y < tile.size() / tile_width; ++y) {
        // Tile row 3 reads block rows 6 and 7.
        const auto upper = block.subspan(2 * y * block_width);
        const auto lower = upper.subspan(block_width);
        for (size_t x = 0; x < tile_width; ++x) {
            tile[y * tile_width + x] = MeanOfFour(upper[2 * x], upper[2 * x + 1], lower[2 * x], lower[2 * x + 1]);
        }
    }
}

}  // namespace oxar::carto

/// Cutting a tile drawn at twice its size out of a render block.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

namespace oxar::carto {

// `block` begins at the tile's first pixel and has `block_width` pixels to a row.

/// For a block drawn at twice the size: each byte becomes the rounded mean of four.
void AverageTile(std::span<const uint32_t> block, size_t block_width, std::span<uint32_t> tile, size_t tile_width);

}  // namespace oxar::carto

/*
 * Turns map coordinates into ranges of tile indexes and back. Columns count rightwards from the
 * origin's X and rows downwards from its Y, which is why Y is subtracted from the origin. RangeOf
 * and RangeOfCorners share one calculation and differ only in how much they take off the far
 * edges.
 */
#include "platform/quire/tile_grid.h"

#include <algorithm>
#include <cmath>

namespace oxar {
namespace {

constexpr double kFarthestIndex = 2'000'000'000;

int32_t TileIndex(double pixels, int32_t tile_size) {
    const double index = pixels / tile_size;
    // NaN and values outside 32 bits must be dealt with before the cast, whose result would
    // otherwise be undefined.
    return std::isnan(index) ? 0 : static_cast<int32_t>(std::clamp(index, -kFarthestIndex, kFarthestIndex));
}

int32_t BlockStart(int32_t index, int32_t size) {
    // The integer division drops the remainder: index 13 in blocks of 8 gives 13 / 8 * 8 = 8, and
    // BlockEnd then gives 15.
    return index / size * size;
}

int32_t BlockEnd(int32_t index, int32_t size) {
    // Added in 64 bits, since the sum may pass INT32_MAX. The cap leaves room for a loop to step
    // one past the end.
    return static_cast<int32_t>(std::min<int64_t>(int64_t{BlockStart(index, size)} + size - 1, INT32_MAX - 1));
}

/// An area narrower or lower than the inset, such as a point, still has the tile that holds its near edge: the far
/// edge is never taken back past it.
TileRange RangeWithInset(const TileGrid& grid, const WKSEnvelope& area, double far_inset) {
    // The default range has its last indexes at -1, so it is empty.
    if (area.IsEmpty()) return {};
    const double left = (area.XMin - grid.origin.X) / grid.resolution;
    const double top = (grid.origin.Y - area.YMax) / grid.resolution;
    // With tiles of 256 pixels, an area ending at pixel 512 gives 511.5 / 256, so column 1;
    // without the inset it would be column 2.
    const double right = std::max((area.XMax - grid.origin.X) / grid.resolution - far_inset, left);
    const double bottom = std::max((grid.origin.Y - area.YMin) / grid.resolution - far_inset, top);
    return {TileIndex(left, grid.tile_width), TileIndex(top, grid.tile_height), TileIndex(right, grid.tile_width),
            TileIndex(bottom, grid.tile_height)};
}

}  // namespace

TileRange TileRange::BlockAt(int32_t row, int32_t column, TileSpan block) {
    return TileRange{column, row, column, row}.WidenedToBlocks(block);
}

TileRange TileRange::Intersection(const TileRange& other) const {
    // Ranges that do not meet give a last index below the first, which IsEmpty recognises.
    return {std::max(first_column, other.first_column), std::max(first_row, other.first_row),
            std::min(last_column, other.last_column), std::min(last_row, other.last_row)};
}

TileRange TileRange::FromOrigin() const {
    // The last indexes stay, so a range wholly above or left of the origin comes out empty.
    return {std::max(first_column, 0), std::max(first_row, 0), last_column, last_row};
}

TileRange TileRange::WidenedToBlocks(TileSpan block) const {
    return {BlockStart(first_column, block.columns), BlockStart(first_row, block.rows),
            BlockEnd(last_column, block.columns), BlockEnd(last_row, block.rows)};
}

TileRange TileGrid::RangeOf(const WKSEnvelope& area) const {
    return RangeWithInset(*this, area, 0.5);
}

TileRange TileGrid::RangeOfCorners(const WKSEnvelope& area) const {
    return RangeWithInset(*this, area, 0);
}

WKSEnvelope TileGrid::BoundsOf(const TileRange& tiles) const {
    const double width = tile_width * resolution;
    const double height = tile_height * resolution;
    const double left = origin.X + tiles.first_column * width;
    const double top = origin.Y - tiles.first_row * height;
    // Columns and Rows count both ends, so a single tile is one tile wide and high.
    return {left, top - static_cast<double>(tiles.Rows()) * height, left + static_cast<double>(tiles.Columns()) * width,
            top};
}

}  // namespace oxar

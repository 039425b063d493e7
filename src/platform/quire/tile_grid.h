/// The arithmetic of tiles: which ones an area takes, and where they lie.
#pragma once

#include <cstdint>

#include "oxar/suite/coordinates.h"

namespace oxar {

/// A tiling scheme has no more levels than this.
inline constexpr int32_t kMaxTileLevels = 40;

/// A size counted in tiles.
struct TileSpan {
    int32_t columns = 0;
    int32_t rows = 0;

    bool IsEmpty() const { return columns < 1 || rows < 1; }
    friend bool operator==(const TileSpan&, const TileSpan&) = default;
};

/// A rectangle of tiles, both ends included.
struct TileRange {
    int32_t first_column = 0;
    int32_t first_row = 0;
    int32_t last_column = -1;
    int32_t last_row = -1;

    /// The block that holds a tile, where blocks are counted from tile 0. The span must not be empty.
    static TileRange BlockAt(int32_t row, int32_t column, TileSpan block);

    bool IsEmpty() const { return last_column < first_column || last_row < first_row; }
    int64_t Columns() const { return int64_t{last_column} - first_column + 1; }
    int64_t Rows() const { return int64_t{last_row} - first_row + 1; }
    int64_t Count() const { return IsEmpty() ? 0 : Columns() * Rows(); }
    bool Contains(int32_t row, int32_t column) const {
        return row >= first_row && row <= last_row && column >= first_column && column <= last_column;
    }

    TileRange Intersection(const TileRange& other) const;
    /// With the first row and column raised to 0: no tile lies above or left of the origin.
    TileRange FromOrigin() const;
    TileRange WidenedToBlocks(TileSpan block) const;

    friend bool operator==(const TileRange&, const TileRange&) = default;
};

/// The tiles of one level. Indexes are truncated toward zero, and stop far enough from the ends of 32 bits that
/// stepping one block further is safe.
struct TileGrid {
    WKSPoint origin;
    double resolution = 1;  ///< Map units per pixel.
    int32_t tile_width = 0;
    int32_t tile_height = 0;

    /// Half a pixel is taken off the far edges, so an area that ends on a tile's border stays out of the next tile.
    TileRange RangeOf(const WKSEnvelope& area) const;
    /// From the tile of one corner to the tile of the other, with nothing taken off.
    TileRange RangeOfCorners(const WKSEnvelope& area) const;
    WKSEnvelope BoundsOf(const TileRange& tiles) const;
};

}  // namespace oxar

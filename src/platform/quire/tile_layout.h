/// A cache's description as plain values.
#pragma once

#include <vector>

#include "platform/quire/cache_utils.h"

namespace oxar {

struct TileLayout {
    struct Level {
        double scale = 0;
        double resolution = 0;
        /// Names the level's folder.
        int32_t id = 0;
        friend bool operator==(const Level&, const Level&) = default;
    };

    /// `extent` lends its upper-left corner to a scheme without an origin.
    static TileLayout Of(const CacheDescription& description, const WKSEnvelope& extent);

    int32_t LevelCount() const { return static_cast<int32_t>(levels.size()); }
    bool HasLevel(int32_t level) const { return level >= 0 && level < LevelCount(); }
    bool HasTile(int32_t level, int32_t row, int32_t column) const {
        return HasLevel(level) && row >= 0 && column >= 0;
    }
    bool HasPixels() const { return tile_width > 0 && tile_height > 0; }
    bool IsCompact() const { return storage == oxarMapCacheCompact; }
    bool IsMixed() const;

    TileGrid Grid(int32_t level) const { return {origin, levels[level].resolution, tile_width, tile_height}; }
    /// The level whose scale, or resolution, is nearest to `value` as a ratio. There must be a level.
    int32_t NearestLevel(double Level::*measure, double value) const;
    TileRange BundleAt(int32_t row, int32_t column) const {
        return TileRange::BlockAt(row, column, {packet_size, packet_size});
    }

    friend bool operator==(const TileLayout&, const TileLayout&) = default;

    std::vector<Level> levels;
    WKSPoint origin;
    int32_t tile_width = 0;
    int32_t tile_height = 0;
    int32_t dpi = 0;
    std::u16string format;
    int32_t jpeg_quality = 0;
    bool antialiasing = false;
    oxarMapCacheStorageFormat storage = oxarMapCacheExploded;
    int32_t packet_size = 0;
};

}  // namespace oxar

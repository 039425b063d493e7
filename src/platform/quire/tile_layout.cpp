/*
 * Copies a cache's description from its interfaces into plain values, so that later questions
 * about levels need no further calls. `Of` keeps the levels in the scheme's order, and a level's
 * place in that list, not its identifier, is what `NearestLevel` returns.
 */
#include "platform/quire/tile_layout.h"

#include <algorithm>
#include <cmath>

#include "oxar/suite/geometry_helpers.h"
#include "platform/egress/image_io.h"

namespace oxar {

TileLayout TileLayout::Of(const CacheDescription& description, const WKSEnvelope& extent) {
    TileLayout layout;
    const auto levels = Get(description.scheme, &ITileCacheInfo::GetLevelInfos);
    for (int32_t i = 0; i < Get(levels, &ILevelInfos::GetCount); ++i) {
        const auto level = Get(levels, &ILevelInfos::GetItem, i);
        layout.levels.push_back({Get(level, &ILevelInfo::GetScale), Get(level, &ILevelInfo::GetResolution),
                                 Get(level, &ILevelInfo::GetLevelId)});
    }
    if (const auto origin = Get(description.scheme, &ITileCacheInfo::GetOrigin)) {
        layout.origin = CoordsOf(origin);
    } else if (!extent.IsEmpty()) {
        // With neither an origin nor an extent, the origin keeps its default.
        layout.origin = {extent.XMin, extent.YMax};
    }
    layout.tile_width = Get(description.scheme, &ITileCacheInfo::GetTileWidth);
    layout.tile_height = Get(description.scheme, &ITileCacheInfo::GetTileHeight);
    layout.dpi = Get(description.scheme, &ITileCacheInfo::GetDpi);
    layout.format = Get(description.image, &ITileImageInfo::GetFormat).Text();
    layout.jpeg_quality = Get(description.image, &ITileImageInfo::GetCompressionQuality);
    layout.antialiasing = Get(description.image, &ITileImageInfo::GetAntialiasing) != VARIANT_FALSE;
    layout.storage = Get(description.storage, &ICacheStorageInfo::GetStorageFormat);
    layout.packet_size = Get(description.storage, &ICacheStorageInfo::GetPacketSize);
    return layout;
}

bool TileLayout::IsMixed() const {
    return EqualNoCase(format, kMixedTileFormat);
}

int32_t TileLayout::NearestLevel(double Level::*measure, double value) const {
    // Compares ratios, not differences: for 3000, a level of 4000 is |ln(4/3)| = 0.29 away and one
    // of 2000 is 0.41, so 4000 wins although both differ by 1000. The logarithm needs positive
    // measures and a positive value.
    const auto distance = [&](const Level& level) { return std::abs(std::log(level.*measure / value)); };
    // On a tie the earlier level wins.
    const auto nearest = std::min_element(levels.begin(), levels.end(),
                                          [&](const Level& a, const Level& b) { return distance(a) < distance(b); });
    return static_cast<int32_t>(nearest - levels.begin());
}

}  // namespace oxar

/// The descriptions of a tile cache from plain values. The makers give null when the class cannot be created.
#pragma once

#include <cmath>
#include <vector>

#include "oxar/suite/geometry_helpers.h"
#include "oxar/suite/tiling.h"

namespace oxar {

inline constexpr int32_t kWebMercatorCode = 3857;
/// Half the side of the square that web maps show the world in, in metres.
inline constexpr double kWebMercatorReach = 20037508.342789244;
inline constexpr int32_t kWebMercatorLevelCount = 24;

inline ComPtr<ILevelList> MakeLevelList(const std::vector<int32_t>& levels) {
    auto list = Create<ILevelList>(CLSID_LevelList);
    if (!list) return nullptr;
    for (const int32_t level : levels) list->Add(level);
    return list;
}

/// Appends levels that each halve the resolution of the one before.
inline void AddHalvingLevels(ITileCacheInfo* scheme, int32_t count, double first_resolution, double metres_per_unit) {
    constexpr double kMetresPerInch = 0.0254;
    const double dots_per_metre = Get(scheme, &ITileCacheInfo::GetDpi) / kMetresPerInch;
    for (int32_t level = 0; level < count; ++level) {
        const double resolution = std::ldexp(first_resolution, -level);
        scheme->AddLevel(resolution * metres_per_unit * dots_per_metre, resolution);
    }
}

/// The scheme of web maps: level 0 shows the world in one tile.
inline ComPtr<ITileCacheInfo> MakeWebMercatorScheme(int32_t level_count = kWebMercatorLevelCount) {
    auto scheme = Create<ITileCacheInfo>(CLSID_TileCacheInfo);
    if (!scheme) return nullptr;
    scheme->SetSpatialReference(MakeSpatialReference(kWebMercatorCode));
    scheme->SetOrigin(MakePoint({-kWebMercatorReach, kWebMercatorReach}));
    AddHalvingLevels(scheme, level_count, 2 * kWebMercatorReach / Get(scheme, &ITileCacheInfo::GetTileWidth), 1);
    return scheme;
}

inline ComPtr<ITileImageInfo> MakeTileImageInfo(std::u16string_view format) {
    auto image = Create<ITileImageInfo>(CLSID_TileImageInfo);
    if (image) image->SetFormat(BString(format));
    return image;
}

inline ComPtr<ICacheStorageInfo> MakeCacheStorageInfo(oxarMapCacheStorageFormat format, int32_t packet_size) {
    auto storage = Create<ICacheStorageInfo>(CLSID_CacheStorageInfo);
    if (!storage) return nullptr;
    storage->SetStorageFormat(format);
    storage->SetPacketSize(packet_size);
    return storage;
}

}  // namespace oxar

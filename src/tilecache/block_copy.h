/// Copying the tiles of one block from one cache into another.
#pragma once

#include "oxar/suite/cancel.h"
#include "oxar/suite/geodatabase.h"
#include "oxar/suite/geometry.h"
#include "platform/quire/cache_utils.h"

namespace oxar::carto {

/// One level of a cache.
struct CacheLevel {
    String folder;
    ComPtr<ITileImageInfo> image;
    ComPtr<ICacheStorageInfo> storage;

    bool IsDescribed() const { return !folder.empty() && image && storage; }
};

/// See IMapCacheExporterJobImpl.
struct CopyOptions {
    VARIANT_BOOL replace_tiles = VARIANT_FALSE;
    VARIANT_BOOL skip_area_test = VARIANT_TRUE;
    VARIANT_BOOL recompress_jpeg = VARIANT_FALSE;
    int32_t jpeg_quality = 100;
};

struct BlockCopyOrder {
    CacheLevel source;
    CacheLevel target;
    /// Names the files of both caches.
    String format;
    int32_t level = 0;
    TileRange block;
    TileGrid grid;

    WKSEnvelope area_bounds;
    /// Null when the area is all of its bounds.
    ComPtr<IGeometry> area;
    ComPtr<ISpatialReference> reference;
    CopyOptions options;

    // Null when nothing is to be recorded.
    ComPtr<IFeatureClass> tile_status;
    ComPtr<IFeatureClass> supertile_status;
};

/// S_FALSE when the source could not give some tile; E_ABORT when the tracker said stop. Whatever the answer, the
/// tiles that were written stay, and those that the target did not have are added to `new_tiles`.
HRESULT CopyBlock(const BlockCopyOrder& order, ITrackCancel* tracker, int32_t& new_tiles);

}  // namespace oxar::carto

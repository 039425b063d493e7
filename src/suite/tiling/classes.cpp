#include "framework/object_map.h"
#include "suite/tiling/descriptions.h"
#include "suite/tiling/tile_cache_info.h"

namespace oxar::suite {

ObjectMapEntries TilingClasses() {
    // Cache jobs create the last two in a server context, by names that begin as the component's do.
    return {Entry<LevelList>(), Entry<TileCacheInfo>(), Entry<CacheDatasetInfo>(),
            Entry<TileImageInfo>().InLibrary(u"oxarCarto"), Entry<CacheStorageInfo>().InLibrary(u"oxarCarto")};
}

}  // namespace oxar::suite

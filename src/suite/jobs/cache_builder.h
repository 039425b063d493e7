/// The worker's side of the command that builds a part of a cache.
#pragma once

#include <memory>
#include <optional>

#include "oxar/carto/map.h"
#include "oxar/carto/tile_cache.h"
#include "oxar/suite/basics.h"
#include "oxar/suite/coordinates.h"
#include "suite/jobs/packed_object.h"

namespace oxar::suite {

/// The command's arguments as plain values, which any thread may read.
struct BuildOrder {
    std::shared_ptr<const PackedObject> map;
    String map_folder;
    String cache_path;
    std::optional<WKSEnvelope> extent;
    PackedObject area;
    int32_t level = 0;
    oxarMapCacheUpdateMode mode = oxarMapCacheFillMissingTiles;
};

/// Reads orders on the caller's thread. A map that one command after another names is saved only once.
class BuildOrderReader {
public:
    HRESULT Read(IPropertySet* arguments, BuildOrder& order);

private:
    HRESULT PackMap(IUnknown* map, const String& map_path);

    ComPtr<IUnknown> map_;
    String map_path_;
    std::shared_ptr<const PackedObject> packed_map_;
};

/// One worker's map and cooker, which are kept while the orders are for the same map and cache.
class CacheBuilder {
public:
    HRESULT Build(const BuildOrder& order, ITrackCancel* tracker);

private:
    HRESULT Connect(const BuildOrder& order);

    BuildOrder connected_for_;
    ComPtr<IMap> map_;
    ComPtr<IMapCooker2> cooker_;
};

}  // namespace oxar::suite

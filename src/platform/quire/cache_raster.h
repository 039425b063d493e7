/// A layer cache seen as one raster.
#pragma once

#include "oxar/suite/raster.h"
#include "platform/quire/tile_layout.h"

namespace oxar {

/// The raster reads from the level nearest to the resolution asked for, in the cache's own coordinates, and is
/// transparent where tiles are missing. It also answers `IRasterProperties`.
ComPtr<IRaster> MakeCacheRaster(const String& layer_folder, const TileLayout& layout, const WKSEnvelope& extent,
                                ISpatialReference* reference);

}  // namespace oxar

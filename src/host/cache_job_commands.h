/// The work on caches that several threads can share.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "host/commands.h"
#include "oxar/carto/tile_cache.h"

namespace oxar::host {

/// Adds convert, export and import to the cache command.
void AddCacheJobCommands(CLI::App& cache);

void AddJobsOption(CLI::App& command, int32_t& jobs);

/// A cache's tile format in one spelling: upper case, and PNG as PNG32, which it stands for.
std::string TileFormatName(std::string_view format);

/// Builds the tiles in the cooker's extent as `mode` says. The cache's description must be on disk.
void BuildInParallel(IMap* map, IMapCooker* cooker, const std::vector<int32_t>& levels, oxarMapCacheUpdateMode mode,
                     int32_t jobs, ITrackCancel* tracker);

}  // namespace oxar::host

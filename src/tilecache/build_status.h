/// The record of a build in feature classes, for watching it on a map.
#pragma once

#include "oxar/suite/geodatabase.h"
#include "oxar/suite/geometry.h"
#include "platform/quire/cache_utils.h"

namespace oxar::carto {

/// Without a workspace, or when its classes cannot be made, it records nothing.
class BuildStatus {
public:
    enum class Unit { Bundle, Supertile, Tile };
    enum class Event { Locked, Skipped, Failed, Pending, Cached, Finished };

    /// `first_level` goes into the classes' names, with the process's identifier.
    BuildStatus(const String& workspace, ITileCacheInfo* scheme, IEnvelope* extent, int32_t first_level,
                bool has_bundles);

    void Record(Unit unit, int32_t level, const TileRange& tiles, Event event) const;
    /// Notes, among the bundles, the area that the build is about to work on.
    void RecordArea(IGeometry* area, int32_t level) const;

private:
    IFeatureClass* ClassOf(Unit unit) const { return classes_[static_cast<size_t>(unit)]; }

    std::array<ComPtr<IFeatureClass>, 3> classes_;
    ComPtr<ITileCacheInfo> scheme_;
    ComPtr<IEnvelope> extent_;
    ComPtr<IGeometry> outline_;
};

}  // namespace oxar::carto

/*
 * Keeps the progress of a build as map features: the constructor makes a feature class for each
 * unit that is wanted, and the record methods insert an outline with its level, first row, first
 * column and event text. A class that was not made leaves its slot null, and `Record` then returns
 * without any work.
 */
#include "tilecache/build_status.h"

#include "oxar/suite/geometry_helpers.h"
#include "platform/os/modules.h"

namespace oxar::carto {
namespace {

// In the order of the enumerations.
constexpr std::array kUnitNames = {u"bundles", u"supertiles", u"tiles"};
constexpr std::array kEventTexts = {u"Locked", u"Skipped", u"Failed", u"Pending", u"Cached", u"Finished"};

const WCHAR* TextOf(BuildStatus::Event event) {
    return kEventTexts[static_cast<size_t>(event)];
}

}  // namespace

BuildStatus::BuildStatus(const String& workspace, ITileCacheInfo* scheme, IEnvelope* extent, int32_t first_level,
                         bool has_bundles)
    : scheme_(scheme), extent_(extent) {
    if (workspace.empty()) return;
    const auto reference = Get(scheme, &ITileCacheInfo::GetSpatialReference);
    outline_ = MakePolygon({}, reference);
    // This is the order of creation. Slot and name follow the enumerator's value, so tiles land in
    // slot 2 although they are made second.
    for (const Unit unit : {Unit::Bundle, Unit::Tile, Unit::Supertile}) {
        if (unit == Unit::Bundle && !has_bundles) continue;
        const auto index = static_cast<size_t>(unit);
        // For process 4120 and first level 3, the tiles go into `SOC_4120_tiles_L03`.
        const String name = String::Format(u"SOC_%d_%s_L%02d", GetCurrentProcessId(), kUnitNames[index], first_level);
        CacheUtils::CreateOutputFeatureClass(workspace, name, reference, classes_[index].Put());
    }
}

void BuildStatus::Record(Unit unit, int32_t level, const TileRange& tiles, Event event) const {
    if (!ClassOf(unit)) return;
    // The one polygon made by the constructor is refilled for each record; when the shape cannot
    // be had, no feature is inserted.
    if (SUCCEEDED(CacheUtils::GetSuperTileShape(scheme_, extent_, level, tiles.first_row, tiles.first_column,
                                                static_cast<int32_t>(tiles.Columns()),
                                                static_cast<int32_t>(tiles.Rows()), outline_))) {
        CacheUtils::InsertFeature(ClassOf(unit), outline_, level, tiles.first_row, tiles.first_column, TextOf(event));
    }
}

void BuildStatus::RecordArea(IGeometry* area, int32_t level) const {
    CacheUtils::InsertFeature(ClassOf(Unit::Bundle), area, level, 0, 0, TextOf(Event::Locked));
}

}  // namespace oxar::carto

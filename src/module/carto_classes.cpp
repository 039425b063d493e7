#include "module/carto_classes.h"

#include "framework/track_cancel.h"
#include "map/bookmarks.h"
#include "map/event_helpers.h"
#include "map/map.h"
#include "mapview/invalid_area.h"
#include "mapview/print_and_export.h"

namespace oxar::carto {

ObjectMapEntries BuildObjectMap() {
    return {
        Entry<Map>(),
        Entry<AOIBookmark>(),
        Entry<FeatureBookmark>(),
        Entry<ActiveViewEventsHelper>(),
        Entry<MapEventsHelper>(),
        Entry<MapEvents2Helper>(),
        Entry<MapEvents3Helper>(),
        Entry<DynamicMapEventsHelper>(),
        Entry<InvalidArea>(),
        Entry<TrackCancel>(),
        Entry<PrintAndExport>(),
    };
}

}  // namespace oxar::carto

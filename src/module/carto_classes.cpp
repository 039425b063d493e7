#include "module/carto_classes.h"

#include "framework/track_cancel.h"

namespace oxar::carto {

ObjectMapEntries BuildObjectMap() {
    return {
        Entry<TrackCancel>(),
    };
}

}  // namespace oxar::carto

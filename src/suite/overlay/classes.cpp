/*
 * Hands the framework's object map its entry for `OverlayEngine`.
 */
#include "framework/object_map.h"
#include "suite/overlay/overlay_engine.h"

namespace oxar::suite {

ObjectMapEntries OverlayClasses() {
    return {Entry<OverlayEngine>()};
}

}  // namespace oxar::suite

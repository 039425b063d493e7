/*
 * Lists the display classes for the object map, one entry each, among them the plain display that
 * the base map blender creates by its class identifier; an entry needs the header of its class
 * above.
 */
#include "framework/object_map.h"
#include "suite/display/blender.h"
#include "suite/display/display_settings.h"
#include "suite/display/dynamic_display.h"
#include "suite/display/event_helpers.h"
#include "suite/display/navigator.h"
#include "suite/display/screen_display.h"

namespace oxar::suite {

ObjectMapEntries DisplayClasses() {
    return {Entry<DisplayTransformation>(), Entry<PlainDisplay>(),
            Entry<ScreenDisplay>(),         Entry<DisplaySettings>(),
            Entry<SeeThroughFilter>(),      Entry<DisplayEventsHelper>(),
            Entry<TransformEventsHelper>(), Entry<BaseMapBlender>(),
            Entry<DynamicDisplay>(),        Entry<Navigator>()};
}

}  // namespace oxar::suite

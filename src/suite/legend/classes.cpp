/*
 * Registers the legend item under the category of legend items, and the two patch classes.
 */
#include "suite/module/classes.h"

#include "suite/legend/default_legend_item.h"
#include "suite/legend/patches.h"

namespace oxar::suite {

ObjectMapEntries LegendClasses() {
    return {Entry<DefaultLegendItem>(CATID_LegendItems), Entry<LinePatch>(), Entry<AreaPatch>()};
}

}  // namespace oxar::suite

/*
 * Builds the object map entries for the labeling classes; of these, only the engine is entered
 * under a category, CATID_LabelEngines.
 */
#include "suite/module/classes.h"

#include "suite/labeling/label_classes.h"
#include "suite/labeling/label_engine.h"

namespace oxar::suite {

ObjectMapEntries LabelingClasses() {
    return {
        Entry<LabelEngine>(CATID_LabelEngines), Entry<LabelEngineProperties>(), Entry<LabelClass>(),
        Entry<LabelClassCollection>(),          Entry<LabelPassInput>(),        Entry<BarrierCollection>(),
    };
}

}  // namespace oxar::suite

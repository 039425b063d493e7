/*
 * Gathers the object map entries of the field info and display expression classes into one list.
 */
#include "suite/module/classes.h"

#include "suite/presentation/display_expression.h"
#include "suite/presentation/field_info.h"

namespace oxar::suite {

ObjectMapEntries PresentationClasses() {
    return {
        Entry<FieldInfo>(),
        Entry<FieldInfoSet>(),
        Entry<DisplayExpression>(),
    };
}

}  // namespace oxar::suite

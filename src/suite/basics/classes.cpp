/*
 * Joins the class entries of four groups, each built in its own source, with the two environment
 * classes that are defined in headers.
 */
#include "suite/module/classes.h"
#include "suite/basics/process_environment.h"
#include "suite/basics/selection_environment.h"

#include "suite/basics/classes.h"

namespace oxar::suite {

ObjectMapEntries BasicClasses() {
    return Concatenate({
        CancelTrackerClasses(),
        CollectionClasses(),
        StreamClasses(),
        XmlClasses(),
        {Entry<ProcessEnvironment>(), Entry<SelectionEnvironment>()},
    });
}

}  // namespace oxar::suite

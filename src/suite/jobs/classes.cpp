/*
 * Joins the commander, runner and server class entries into one list.
 */
#include "suite/jobs/classes.h"

#include "suite/module/classes.h"

namespace oxar::suite {

ObjectMapEntries JobClasses() {
    return Concatenate({CommanderClasses(), JobRunnerClasses(), ServerClasses()});
}

}  // namespace oxar::suite

/*
 * Declares the entry lists that the jobs' source files provide.
 */
#pragma once

#include "framework/object_map.h"

namespace oxar::suite {

ObjectMapEntries CommanderClasses();
ObjectMapEntries JobRunnerClasses();
ObjectMapEntries ServerClasses();

}  // namespace oxar::suite

/*
 * Declares the functions by which each group hands over its class entries.
 */
#pragma once

#include "framework/object_map.h"

namespace oxar::suite {

ObjectMapEntries CancelTrackerClasses();
ObjectMapEntries CollectionClasses();
ObjectMapEntries StreamClasses();
ObjectMapEntries XmlClasses();

}  // namespace oxar::suite

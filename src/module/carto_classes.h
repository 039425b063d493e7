#pragma once

#include "framework/object_map.h"

namespace oxar::carto {

/// The component's creatable classes, in the order in which they are searched and registered.
ObjectMapEntries BuildObjectMap();

}  // namespace oxar::carto

#pragma once

#include "oxar/com/types.h"
#include "oxar/suite/units.h"

namespace oxar {

struct ISpatialReference;

/// The units of a spatial reference's coordinates; unknown units for null or for a unit that has no code.
oxarUnits LookupUnitCode(ISpatialReference* reference);

}  // namespace oxar

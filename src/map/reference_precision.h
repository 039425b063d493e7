/// Readying a spatial reference for use by a map.
#pragma once

#include "oxar/suite/spatial_reference.h"

namespace oxar::carto {

/// Gives the defaults to the precisions and tolerances that are unset.
void FillUnsetPrecision(ISpatialReference* reference, bool including_xy);

/// Replaces a data set's tolerance by the default, or by the minimum when it was finer than the default.
void ResetTolerance(ISpatialReference* reference);

}  // namespace oxar::carto

/// Geometry as displays need it.
#pragma once

#include "oxar/suite/geometry.h"
#include "oxar/suite/transformation.h"

namespace oxar {

/// What two envelopes or polygons have in common, as a new shape that is empty when they do not meet. Neither is
/// changed, and they need not be simple; `b` is projected to the system of `a`.
HRESULT SafeIntersect(IGeometry* a, IGeometry* b, IGeometry** common);

/// The length of some pixels in the middle of the view, in the units of the data's spatial reference; 0 when it
/// cannot be told.
double GetPixelLength(IDisplayTransformation* transformation, ISpatialReference* map_reference,
                      ISpatialReference* data_reference, int32_t pixels);

}  // namespace oxar

/// How the suite's other classes reach a geometry's coordinates without a call for each vertex.
#pragma once

#include "oxar/com/com_ptr.h"
#include "suite/geometry/shape.h"

namespace oxar::suite {

/// The geometry's own coordinates, valid until it is changed or released. An envelope is a polygon here. Null and a
/// collector (see IGeometryCollection) give an empty shape.
const Shape& ShapeOf(IGeometry* geometry);

/// A point, multipoint, polyline or polygon, as the shape's type says; null for `GeometryType::None`.
ComPtr<IGeometry> MakeGeometry(Shape shape, ISpatialReference* reference = nullptr);

}  // namespace oxar::suite

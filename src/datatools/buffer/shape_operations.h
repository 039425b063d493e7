/// What the buffer tool does to single shapes. An operation that fails, or is given null, gives null.
#pragma once

#include <vector>

#include "oxar/suite/geometry_helpers.h"
#include "oxar/suite/geometry_operators.h"

namespace oxar::carto {

using ShapeList = std::vector<ComPtr<IGeometry>>;

inline bool IsPolygon(IGeometry* shape) {
    return Get(shape, &IGeometry::GetGeometryType) == GeometryType::Polygon;
}

inline ComPtr<IGeometry> BufferOf(IGeometry* shape, double distance) {
    return Get(As<ITopologicalOperator>(shape), &ITopologicalOperator::Buffer, distance);
}

inline ComPtr<IGeometry> BoundaryOf(IGeometry* shape) {
    return Get(As<ITopologicalOperator>(shape), &ITopologicalOperator::GetBoundary);
}

/// The bounds of each shape; empty ones for null.
std::vector<WKSEnvelope> BoundsOfEach(const ShapeList& shapes);

void ForceSimplify(IGeometry* shape);
/// Repairs a shape that is not known to be simple or, with `always`, any shape.
void SimplifyIfNeeded(IGeometry* shape, bool always);

/// Gives a buffer of one or two parts vertices enough to keep its form in another projection.
void DensifyBuffer(IGeometry* buffer, double distance);

/// `outer` with `inner`, which lies within it, cut out.
ComPtr<IGeometry> SubtractInnerShape(IGeometry* outer, IGeometry* inner);

/// The union of polygons.
ComPtr<IGeometry> UnionOf(const ShapeList& polygons);

/// `piece` less `other`. Unless the shapes are `already_simplified`, a failure is tried again with repaired ones.
ComPtr<IGeometry> ClipAgainstShape(IGeometry* piece, IGeometry* other, bool already_simplified);

}  // namespace oxar::carto

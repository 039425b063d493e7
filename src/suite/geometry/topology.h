/// Topology on plain shapes. An operation that fails on crossing rings is tried again on repaired ones; when that
/// fails too it throws `GeosError`.
#pragma once

#include "suite/geometry/shape.h"

namespace oxar::suite {

/// The segments to a quarter circle of a finely rounded buffer.
inline constexpr int kFineQuadrantSegments = 30;

/// The shape itself when it is valid, else a valid one that covers the same places.
Shape Repaired(const Shape& shape);
Shape BoundaryOf(const Shape& shape);
Shape Buffered(const Shape& shape, double distance, int quadrant_segments = kFineQuadrantSegments);
Shape Clipped(const Shape& shape, const WKSEnvelope& box);
/// Of the lower kind of the two.
Shape IntersectionOf(const Shape& a, const Shape& b);
Shape DifferenceOf(const Shape& a, const Shape& b);
/// Of the higher kind of the two.
Shape UnionOf(const Shape& a, const Shape& b);
/// The union of those shapes that are of the given kind. Shapes that are `known_valid` are not checked again.
Shape UnionOfAll(std::span<const Shape* const> shapes, ShapeKind kind, bool known_valid = false);
/// A place on the shape, well inside when it is a polygon; NaN for an empty shape.
WKSPoint InteriorPointOf(const Shape& shape);

}  // namespace oxar::suite

/// Arithmetic on shapes that needs no topology.
#pragma once

#include "suite/geometry/shape.h"

namespace oxar::suite {

/// The rings of one connected polygon, as part indexes: the shell, then its holes.
using RingGroup = std::vector<size_t>;

/// Sorts a polygon's rings into shells and holes; an island in a hole is a shell again. Rings that enclose nothing
/// for want of vertices are left out.
std::vector<RingGroup> GroupRings(const Shape& polygon);

/// Whether the point lies inside a polygon, or on its edge: within an odd number of its rings.
bool Encloses(const Shape& polygon, WKSPoint point);

/// Positive when the ring runs counter-clockwise.
double SignedArea(std::span<const WKSPoint> ring);
/// 0 for points and lines.
double AreaOf(const Shape& shape);
/// A polygon's centre of gravity; for a shape without area, the centre of its bounds.
WKSPoint CentroidOf(const Shape& shape);
double LongestSegment(const Shape& shape);
/// The shape with every longer segment split evenly. Throws `std::length_error` for an absurd number of vertices.
Shape Densified(const Shape& shape, double max_segment_length);

}  // namespace oxar::suite

/// Distances along the ellipsoid from one place to shapes in longitude and latitude.
#pragma once

#include <geodesic.h>

#include "oxar/suite/geometry.h"
#include "oxar/suite/spatial_reference.h"

namespace oxar::host {

class EllipsoidDistance {
public:
    /// `place` is in the system's unit, as the shapes are.
    EllipsoidDistance(IGeographicSystem* system, WKSPoint place);

    /// False for a latitude beyond a pole or a longitude beyond a full turn.
    bool IsOnEarth() const;

    /// In metres, to the nearest vertex or point of an edge; an edge runs straight in longitude and latitude. It
    /// does not look inside polygons. Infinite for an empty shape, and at least `nearest` where the shape lies
    /// farther than that.
    double To(IGeometry* shape, double nearest) const;

private:
    double ToPoint(WKSPoint point) const;
    double ToEdge(WKSPoint from, WKSPoint to, double at_from, double at_to, double nearest) const;
    /// More than any edge from `from` to `to` is long.
    double LongestPath(WKSPoint from, WKSPoint to) const;

    geod_geodesic ellipsoid_{};
    decltype(&geod_inverse) inverse_ = nullptr;
    double degrees_per_unit_ = 1;
    double longest_radius_ = 0;
    WKSPoint place_{};
};

}  // namespace oxar::host

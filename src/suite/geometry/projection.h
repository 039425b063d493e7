/// The step between a coordinate system and degrees of longitude and latitude on its own datum.
#pragma once

#include "suite/geometry/coordinate_system.h"
#include "suite/geometry/proj_objects.h"

namespace oxar::suite {

/// For use on the thread that made it. Points that cannot be converted become infinite.
class Projection {
public:
    explicit Projection(SystemPtr system);

    const CoordinateSystem& System() const { return *system_; }
    bool IsProjected() const { return system_->kind == SystemKind::Projected; }
    /// False for a projection that PROJ knows by name but cannot compute.
    bool IsComputable() const { return !IsProjected() || operation_; }

    void ToDegrees(std::span<WKSPoint> points) const;
    void FromDegrees(std::span<WKSPoint> points) const;
    WKSPoint ToDegrees(WKSPoint point) const;
    WKSPoint FromDegrees(WKSPoint point) const;

    /// What a rectangle covers of the earth.
    struct Coverage {
        /// Places spread over it, in degrees.
        std::vector<WKSPoint> samples;
        WKSEnvelope bounds = WKSEnvelope::Empty();
        /// It reaches beyond the edge of the map.
        bool overhangs = false;
    };
    Coverage CoverageOf(const WKSEnvelope& box) const;

    /// Radians counter-clockwise from the y axis to true north; NaN off the earth.
    double NorthAngle(WKSPoint point) const;

private:
    /// Infinite for a point beside the map, where inverse projections give plausible but wrong answers.
    WKSPoint PlaceOf(WKSPoint point) const;
    WKSPoint PlaceAtEdge(WKSPoint on_map, WKSPoint off_map) const;
    void AddPlacesWithin(const WKSEnvelope& box, Coverage& coverage) const;

    SystemPtr system_;
    ProjPtr operation_;
};

void ScalePoints(std::span<WKSPoint> points, double factor);

/// An even grid over the rectangle and its edges, row by row.
std::vector<WKSPoint> GridOver(const WKSEnvelope& box);

}  // namespace oxar::suite

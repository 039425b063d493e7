/// Fitting the central line of an oblique Mercator projection to a set of shapes, given by their bounds.
#pragma once

#include <span>

#include "oxar/suite/coordinates.h"

namespace oxar::carto {

struct CentralLine {
    enum class Course { Sloping, Horizontal, Vertical, Undetermined };

    /// 0 from an undetermined line, which runs through the only place there is.
    double DistanceTo(WKSPoint point) const;

    Course course = Course::Undetermined;
    WKSPoint centre;
    double slope = 0;
    /// Two points near the centre that give the line. They never have the same x or y.
    WKSPoint west, east;
};

/// The least-squares line through the middles of the boxes, of which there is at least one.
CentralLine FitRegressionLine(std::span<const WKSEnvelope> boxes);

/// The mean distance of the boxes from the line; large boxes count for more.
double MeasureSecantDistance(const CentralLine& line, std::span<const WKSEnvelope> boxes);

/// The scale on the central line that makes the projection true at that distance from it.
double ComputeHotineScaleFactor(double secant_kilometers);

}  // namespace oxar::carto

/*
 * Fits a line through the middles of the shapes' bounds, measures how far the boxes lie from it on
 * average, and turns such a distance into a scale factor. The measuring step needs the fitted line
 * and gives its result in the units of the boxes, while the scale factor expects kilometres, so
 * the caller converts in between.
 */
#include "datatools/buffer/central_line.h"

#include <algorithm>
#include <cmath>

namespace oxar::carto {
namespace {

using Course = CentralLine::Course;

constexpr double kNegligible = 1e-7;
/// How far from the centre the two points lie: as a share of the extent's diagonal, and for a single place.
constexpr double kReachOfDiagonal = 0.01;
constexpr double kReachAtOnePlace = 30;
/// Keeps the two points of a level or upright line off one parallel or meridian.
constexpr double kTilt = 0.01;

constexpr size_t kMostUnsampledBoxes = 2000;
constexpr size_t kSampleSize = 1000;
constexpr double kWeightWithoutArea = 0.25;

constexpr double kEarthRadiusKilometers = 6378;
constexpr double kSecantLimitFactor = 0.3333;

// The plain mean of the middles, whatever the size of the boxes. An empty list would divide by
// zero.
WKSPoint ComputeInputCentre(std::span<const WKSEnvelope> boxes) {
    WKSPoint sum;
    for (const WKSEnvelope& box : boxes) sum = {sum.X + box.Center().X, sum.Y + box.Center().Y};
    const auto count = static_cast<double>(boxes.size());
    return {sum.X / count, sum.Y / count};
}

/// Halfway between the smallest and the largest.
double MidRange(std::span<const WKSEnvelope> boxes, double (WKSEnvelope::*measure)() const) {
    const auto [smallest, largest] = std::minmax_element(
        boxes.begin(), boxes.end(), [&](const auto& a, const auto& b) { return (a.*measure)() < (b.*measure)(); });
    // Only the extremes count: widths of 1, 2 and 9 give 5, not their mean of 4.
    return (((*smallest).*measure)() + ((*largest).*measure)()) / 2;
}

CentralLine LineThrough(WKSPoint centre, Course course, WKSPoint step, double slope = 0) {
    return {course, centre, slope, {centre.X - step.X, centre.Y - step.Y}, {centre.X + step.X, centre.Y + step.Y}};
}

}  // namespace

double CentralLine::DistanceTo(WKSPoint point) const {
    const double dx = point.X - centre.X, dy = point.Y - centre.Y;
    switch (course) {
        // The vertical offset from the line, reduced to the perpendicular one. With slope 0.75, a
        // point 4 right of and 8 above the centre is (8 - 3) / 1.25 = 4 away.
        case Course::Sloping: return std::abs(dy - slope * dx) / std::hypot(1, slope);
        case Course::Horizontal: return std::abs(dy);
        case Course::Vertical: return std::abs(dx);
        default: return 0;
    }
}

CentralLine FitRegressionLine(std::span<const WKSEnvelope> boxes) {
    const WKSPoint centre = ComputeInputCentre(boxes);
    WKSEnvelope extent = WKSEnvelope::Empty();
    double sum_xy = 0, sum_xx = 0;
    for (const WKSEnvelope& box : boxes) {
        const double dx = box.Center().X - centre.X, dy = box.Center().Y - centre.Y;
        sum_xy += dx * dy;
        sum_xx += dx * dx;
        extent.Union(box);
    }
    // An extent of 300 by 400 has a diagonal of 500 and gives a reach of 5.
    const double reach = kReachOfDiagonal * std::hypot(extent.Width(), extent.Height());

    // The sum is also near zero for middles without a trend, such as the four corners of a square;
    // the shape of the extent then decides. A larger sum implies that `sum_xx` is not zero, so the
    // division holds.
    if (std::abs(sum_xy) > kNegligible) {
        const double slope = sum_xy / sum_xx;
        // The longer component is the reach, so a steep line does not throw its points far off:
        // with a reach of 10, slope 4 gives the step (2.5, 10) and slope 0.5 gives (10, 5).
        const WKSPoint step = std::abs(slope) > 1 ? WKSPoint{reach / slope, reach} : WKSPoint{reach, reach * slope};
        return LineThrough(centre, Course::Sloping, step, slope);
    }
    if (sum_xx <= kNegligible && reach <= kNegligible) {
        return LineThrough(centre, Course::Undetermined, {kReachAtOnePlace, kReachAtOnePlace * kTilt});
    }
    // The tilt affects only the two points: a reach of 10 gives the step (10, 0.1), while
    // `DistanceTo` still measures from a level line.
    return extent.Width() > extent.Height() ? LineThrough(centre, Course::Horizontal, {reach, reach * kTilt})
                                            : LineThrough(centre, Course::Vertical, {reach * kTilt, reach});
}

double MeasureSecantDistance(const CentralLine& line, std::span<const WKSEnvelope> boxes) {
    const double mean_area = MidRange(boxes, &WKSEnvelope::Width) * MidRange(boxes, &WKSEnvelope::Height);
    const double reference_area = mean_area > kNegligible ? mean_area : 1;
    // Up to 2000 boxes are all measured. At 2001 the step becomes 2001 / 1000 + 1 = 3, which
    // visits 667 of them.
    const size_t step = boxes.size() > kMostUnsampledBoxes ? boxes.size() / kSampleSize + 1 : 1;

    double sum = 0, weights = 0;
    for (size_t i = 0; i < boxes.size(); i += step) {
        const double area = boxes[i].Width() * boxes[i].Height();
        // Points and level or upright lines have no area, and would drop out of the mean without a
        // weight of their own.
        const double weight = area > 0 ? area / reference_area : kWeightWithoutArea;
        // The middles of the box's four quarters stand for it.
        WKSEnvelope inner = boxes[i];
        inner.Expand(0.5, 0.5, true);
        for (const double x : {inner.XMin, inner.XMax}) {
            for (const double y : {inner.YMin, inner.YMax}) {
                sum += weight * line.DistanceTo({x, y});
                weights += weight;
            }
        }
    }
    return sum / weights;
}

double ComputeHotineScaleFactor(double secant_kilometers) {
    if (!(secant_kilometers > 0)) return 1;
    // The cosine of the arcsine is sqrt(1 - s * s): 637.8 km gives s = 0.1 and a scale of about
    // 0.995. The cap takes hold near 2126 km and keeps the scale from falling below about 0.943.
    const double sine = std::min(secant_kilometers / kEarthRadiusKilometers, kSecantLimitFactor);
    return std::cos(std::asin(sine));
}

}  // namespace oxar::carto

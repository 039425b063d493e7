/*
 * Measures how far a shape lies from one fixed place, in metres over the ellipsoid of a geographic
 * coordinate system. The constructor turns the place into degrees and sets up PROJ's ellipsoid,
 * which the distance methods then share. `To` measures each vertex first and hands those distances
 * to `ToEdge`, which skips an edge that cannot come nearer than the best so far and searches the
 * others.
 */
#include "host/ellipsoid_distance.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>
#include <vector>

#include "host/failure.h"
#include "oxar/com/text.h"
#include "oxar/suite/geometry_helpers.h"
#include "platform/os/modules.h"

namespace oxar::host {
namespace {

constexpr double kDegreesPerRadian = 180 / std::numbers::pi;
/// An edge is first measured at places this far apart, in degrees, so that its nearest stretch is found.
constexpr double kSampleDegrees = 0.25;
// At the sample distance this covers 360 degrees; a longer edge is sampled more coarsely.
constexpr int kMostSamples = 1440;
/// The search along the nearest stretch ends when it is shorter than this, in metres.
constexpr double kTolerance = 1e-6;
// Each step keeps about 0.618 of the stretch, so half a degree, some 55 km, reaches the tolerance
// in about 50 steps.
constexpr int kMostRefinements = 200;

std::vector<ComPtr<IGeometry>> PartsOf(IGeometry* shape) {
    std::vector<ComPtr<IGeometry>> parts;
    const auto collection = As<IGeometryCollection>(shape);
    const int32_t count = Get(collection, &IGeometryCollection::GetGeometryCount);
    for (int32_t i = 0; i < count; ++i) parts.push_back(Get(collection, &IGeometryCollection::GetGeometry, i));
    return parts;
}

struct Geodesics {
    decltype(&geod_init) init = nullptr;
    decltype(&geod_inverse) inverse = nullptr;
};

/// PROJ's geodesics, opened on first use; the library stays open.
const Geodesics& OpenGeodesics() {
    // The outcome is kept for good: a library that did not open leaves null pointers, and each
    // later call throws without trying again.
    static const Geodesics geodesics = [] {
        Geodesics found;
        if (const HMODULE library = LoadLibraryW(ToUtf16(OXARMAP_GEODESICS).c_str())) {
            found.init = reinterpret_cast<decltype(found.init)>(GetProcAddress(library, "geod_init"));
            found.inverse = reinterpret_cast<decltype(found.inverse)>(GetProcAddress(library, "geod_inverse"));
        }
        return found;
    }();
    if (!geodesics.init || !geodesics.inverse) throw Failure("cannot open " OXARMAP_GEODESICS " to measure distances");
    return geodesics;
}

}  // namespace

EllipsoidDistance::EllipsoidDistance(IGeographicSystem* system, WKSPoint place) {
    const auto spheroid = Get(Get(system, &IGeographicSystem::GetDatum), &IDatum::GetSpheroid);
    const double radians = Get(Get(system, &IGeographicSystem::GetAngularUnit), &IAngularUnit::GetRadiansPerUnit);
    // Written as a negation so that a NaN unit is refused too.
    if (!spheroid || !(radians > 0)) throw Failure("the coordinate system of the data has no ellipsoid");
    const double axis = Get(spheroid, &ISpheroid::GetSemiMajorAxis);
    const double flattening = Get(spheroid, &ISpheroid::GetFlattening);
    inverse_ = OpenGeodesics().inverse;
    OpenGeodesics().init(&ellipsoid_, axis, flattening);
    // A unit of pi/200 radians, for instance, gives 0.9 degrees.
    degrees_per_unit_ = radians * kDegreesPerRadian;
    // No radius of curvature of the ellipsoid is larger than the one at the poles.
    longest_radius_ = axis / (1 - flattening);
    place_ = {place.X * degrees_per_unit_, place.Y * degrees_per_unit_};
}

bool EllipsoidDistance::IsOnEarth() const {
    constexpr double kPole = 90, kFullTurn = 360;
    return std::abs(place_.Y) <= kPole && std::abs(place_.X) <= kFullTurn;
}

double EllipsoidDistance::ToPoint(WKSPoint point) const {
    double meters = 0;
    // PROJ takes latitude before longitude, hence Y before X.
    inverse_(&ellipsoid_, place_.Y, place_.X, point.Y * degrees_per_unit_, point.X * degrees_per_unit_, &meters,
             nullptr, nullptr);
    return meters;
}

double EllipsoidDistance::LongestPath(WKSPoint from, WKSPoint to) const {
    // An upper bound, not the distance itself: `ToEdge` may skip an edge only because the true way
    // is never longer. On WGS 84 one degree counts as about 111,694 m.
    return longest_radius_ * std::hypot(to.X - from.X, to.Y - from.Y) * degrees_per_unit_ / kDegreesPerRadian;
}

double EllipsoidDistance::ToEdge(WKSPoint from, WKSPoint to, double at_from, double at_to, double nearest) const {
    // A place on the edge lies no nearer than an end less the way to it along the edge.
    const double length = LongestPath(from, to);
    // With ends at 100 and 120 km and a length of 40 km, nothing on the edge is nearer than 90 km,
    // so a `nearest` of 80 km stands.
    if ((at_from + at_to - length) / 2 >= nearest) return nearest;

    const auto at = [&](double share) {
        return ToPoint({from.X + share * (to.X - from.X), from.Y + share * (to.Y - from.Y)});
    };
    const double degrees = std::max(std::abs(to.X - from.X), std::abs(to.Y - from.Y)) * degrees_per_unit_;
    // At least one sample, so that an edge of no length does not divide by zero below.
    const int samples = std::clamp(static_cast<int>(std::ceil(degrees / kSampleDegrees)), 1, kMostSamples);
    int best = 0;
    double best_distance = at_from;
    for (int i = 1; i <= samples; ++i) {
        const double distance = i == samples ? at_to : at(static_cast<double>(i) / samples);
        if (distance < best_distance) best = i, best_distance = distance;
    }

    // The nearest place lies between the samples beside the nearest one; a golden section finds it.
    const double golden = (std::sqrt(5.0) - 1) / 2;
    // The bracket stops at the edge's ends: with 40 samples, a best of 12 gives 11/40 to 13/40,
    // and a best of 0 gives 0 to 1/40.
    double low = std::max(best - 1, 0) / static_cast<double>(samples);
    double high = std::min(best + 1, samples) / static_cast<double>(samples);
    double left = high - golden * (high - low), right = low + golden * (high - low);
    double at_left = at(left), at_right = at(right);
    for (int step = 0; step < kMostRefinements && (high - low) * length > kTolerance; ++step) {
        if (at_left < at_right) {
            // The old left place becomes the new right one, so each step measures just one new
            // place. The assignments must keep this order, as each reads what the next overwrites.
            high = right, right = left, at_right = at_left;
            left = high - golden * (high - low), at_left = at(left);
        } else {
            low = left, left = right, at_left = at_right;
            right = low + golden * (high - low), at_right = at(right);
        }
    }
    return std::min({nearest, best_distance, at_left, at_right});
}

double EllipsoidDistance::To(IGeometry* shape, double nearest) const {
    if (IsEmptyGeometry(shape)) return std::numeric_limits<double>::infinity();
    const GeometryType type = Get(shape, &IGeometry::GetGeometryType);
    if (type == GeometryType::Point) return std::min(nearest, ToPoint(CoordsOf(As<IPoint>(shape))));
    const bool has_edges = type == GeometryType::Polyline || type == GeometryType::Polygon;
    // Parts are taken one by one so that no edge joins the end of one to the start of the next.
    for (const auto& part : has_edges ? PartsOf(shape) : std::vector<ComPtr<IGeometry>>{ComPtr<IGeometry>(shape)}) {
        const std::vector<WKSPoint> vertices = VerticesOf(part);
        std::vector<double> distances(vertices.size());
        // All vertices come before the edges, so that `nearest` is already low when `ToEdge`
        // decides what to skip.
        for (size_t i = 0; i < vertices.size(); ++i) nearest = std::min(nearest, distances[i] = ToPoint(vertices[i]));
        if (!has_edges) continue;
        for (size_t i = 1; i < vertices.size(); ++i) {
            nearest = ToEdge(vertices[i - 1], vertices[i], distances[i - 1], distances[i], nearest);
        }
    }
    return nearest;
}

}  // namespace oxar::host

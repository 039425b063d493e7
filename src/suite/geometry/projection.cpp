/*
 * Converts points between a coordinate system and degrees, and finds which places on earth a
 * rectangle covers. The plain conversions take whatever PROJ answers, while PlaceOf also projects
 * the answer back to reject points beside the map. CoverageOf relies on that check to sample a
 * grid, follow the map's edge between grid points and add the poles. NorthAngle uses it to find
 * the place whose meridian it measures.
 */
#include "suite/geometry/projection.h"

#include <algorithm>
#include <cmath>

namespace oxar::suite {
namespace {

constexpr size_t kGridCells = 16;
// Sixteen cells have seventeen grid lines, so a grid holds 289 points.
constexpr size_t kGridSide = kGridCells + 1;
/// Some world projections have only an approximate inverse.
constexpr double kRoundTripMeters = 5000;
// Thirty halvings narrow a grid step to about a billionth of its length.
constexpr int kEdgeSearchSteps = 30;

}  // namespace

void ScalePoints(std::span<WKSPoint> points, double factor) {
    if (factor == 1) return;
    for (WKSPoint& point : points) point = {point.X * factor, point.Y * factor};
}

std::vector<WKSPoint> GridOver(const WKSEnvelope& box) {
    std::vector<WKSPoint> grid;
    grid.reserve(kGridSide * kGridSide);
    for (size_t row = 0; row < kGridSide; ++row) {
        const double y = std::lerp(box.YMin, box.YMax, static_cast<double>(row) / kGridCells);
        for (size_t column = 0; column < kGridSide; ++column) {
            grid.push_back({std::lerp(box.XMin, box.XMax, static_cast<double>(column) / kGridCells), y});
        }
    }
    return grid;
}

Projection::Projection(SystemPtr system) : system_(std::move(system)) {
    if (!IsProjected()) return;
    const std::string& text = system_->projection;
    operation_ = CachedOperation(text, [&] { return OwnProj(proj_create(ProjContext(), text.c_str())); });
}

void Projection::ToDegrees(std::span<WKSPoint> points) const {
    if (IsProjected()) RunOperation(operation_.get(), PJ_INV, points);
    // PROJ's inverse gives radians, while a geographic system's own unit says how many radians it
    // has. For a unit of pi / 200 the factor is 0.9, so 100 becomes 90 degrees.
    ScalePoints(points, (IsProjected() ? 1 : system_->unit) / kRadiansPerDegree);
}

void Projection::FromDegrees(std::span<WKSPoint> points) const {
    // The reverse order of ToDegrees: the scaling has to come first, as PROJ takes radians.
    ScalePoints(points, kRadiansPerDegree / (IsProjected() ? 1 : system_->unit));
    if (IsProjected()) RunOperation(operation_.get(), PJ_FWD, points);
}

WKSPoint Projection::ToDegrees(WKSPoint point) const {
    ToDegrees(std::span(&point, 1));
    return point;
}

WKSPoint Projection::FromDegrees(WKSPoint point) const {
    FromDegrees(std::span(&point, 1));
    return point;
}

WKSPoint Projection::PlaceOf(WKSPoint point) const {
    const WKSPoint place = ToDegrees(point);
    const WKSPoint back = FromDegrees(place);
    // The unit turns the distance into metres for a projected system. If either conversion failed,
    // the distance is infinite or not a number, the comparison is false and the point counts as
    // off the map.
    const bool on_map = std::hypot(back.X - point.X, back.Y - point.Y) * system_->unit <= kRoundTripMeters;
    return on_map ? WKSPoint{system_->horizon.Nearest(place.X), place.Y} : WKSPoint{HUGE_VAL, HUGE_VAL};
}

WKSPoint Projection::PlaceAtEdge(WKSPoint on_map, WKSPoint off_map) const {
    // Halves the gap while on_map keeps a place and off_map has none. The result is taken from the
    // on_map side, so it is finite.
    for (int step = 0; step < kEdgeSearchSteps; ++step) {
        const WKSPoint middle{(on_map.X + off_map.X) / 2, (on_map.Y + off_map.Y) / 2};
        (IsFinite(PlaceOf(middle)) ? on_map : off_map) = middle;
    }
    return PlaceOf(on_map);
}

// Samples from the earth's side find a map that is small in the rectangle, and the map's corners.
void Projection::AddPlacesWithin(const WKSEnvelope& box, Coverage& coverage) const {
    const Horizon& horizon = system_->horizon;
    // A map without a seam goes all the way round, so half a turn each way covers it.
    const double reach = horizon.HasSeam() ? horizon.half_width : kHalfTurn;
    for (const WKSPoint& place :
         GridOver({horizon.center.X - reach, horizon.south, horizon.center.X + reach, horizon.north})) {
        if (horizon.Shows(place) && box.Contains(FromDegrees(place))) coverage.samples.push_back(place);
    }
}

Projection::Coverage Projection::CoverageOf(const WKSEnvelope& box) const {
    const std::vector<WKSPoint> grid = GridOver(box);
    std::vector<bool> on_map;
    Coverage coverage;
    for (const WKSPoint& point : grid) {
        const WKSPoint place = PlaceOf(point);
        on_map.push_back(IsFinite(place));
        if (on_map.back()) coverage.samples.push_back(place);
    }
    // Taken before edge places are added, which would raise the sample count and hide the points
    // that failed.
    coverage.overhangs = coverage.samples.size() < grid.size();

    const auto follow_to_edge = [&](size_t a, size_t b) {
        // Only a pair with one point on the map and one off it has an edge between them to search
        // for.
        if (on_map[a] == on_map[b]) return;
        coverage.samples.push_back(on_map[a] ? PlaceAtEdge(grid[a], grid[b]) : PlaceAtEdge(grid[b], grid[a]));
    };
    for (size_t i = 0; i < grid.size(); ++i) {
        // Each point is paired with its left neighbour and the one in the row before, so no pair
        // comes twice. Point 17 starts the second row and is paired only with point 0.
        if (i % kGridSide > 0) follow_to_edge(i - 1, i);
        if (i >= kGridSide) follow_to_edge(i - kGridSide, i);
    }
    if (coverage.overhangs) AddPlacesWithin(box, coverage);
    coverage.bounds = BoundsOfPoints(coverage.samples);

    const Horizon& horizon = system_->horizon;
    for (const double pole : {-kPoleLatitude, kPoleLatitude}) {
        const WKSPoint place{horizon.center.X, pole};
        if (!horizon.Shows(place) || !box.Contains(FromDegrees(place))) continue;
        // All meridians meet at a pole, so a rectangle that holds one covers a whole turn of
        // longitude, which scattered samples need not show.
        coverage.bounds.Union(WKSEnvelope{place.X - kHalfTurn, pole, place.X + kHalfTurn, pole});
    }
    return coverage;
}

double Projection::NorthAngle(WKSPoint point) const {
    constexpr double kStepDegrees = 1e-4;
    const WKSPoint place = PlaceOf(point);
    if (!IsFinite(place)) return std::nan("");
    // At a pole the step is cut off on one side, and the direction comes from the other side
    // alone.
    const WKSPoint south = FromDegrees(WKSPoint{place.X, std::max(place.Y - kStepDegrees, -kPoleLatitude)});
    const WKSPoint north = FromDegrees(WKSPoint{place.X, std::min(place.Y + kStepDegrees, kPoleLatitude)});
    // The x difference is reversed to make angles counter-clockwise: if north lies one unit left
    // and one up, atan2(1, 1) gives 45 degrees in radians.
    return IsFinite(south) && IsFinite(north) ? std::atan2(south.X - north.X, north.Y - south.Y) : std::nan("");
}

}  // namespace oxar::suite

/*
 * Lists the places where the label of a point or a line could go, in order of preference, because
 * the placer takes the first one that is free. A line is clipped to the frame and cut into runs,
 * the longest first, and stretches as long as the label are tried from the middle of each run
 * outwards. A stretch is judged by its chord and yields one place on either side of it. Y grows
 * downwards, so "above" means a smaller Y. Obstacles play no part here.
 */
#include <algorithm>
#include <array>
#include <cmath>
#include <optional>

#include "suite/labeling/candidates.h"

namespace oxar::suite {
namespace {

/// How far a line may stray from a label's baseline, in label heights.
constexpr double kMostBend = 0.5;
// With the middle one, a run is tried at no more than 25 stretches, which makes 50 places.
constexpr int kMostStepsEachWay = 12;

/// A piece of a line with the distance of each vertex from its start.
struct Run {
    std::vector<WKSPoint> points;
    std::vector<double> distances;

    double Length() const { return distances.back(); }

    void Append(WKSPoint point) {
        const bool first = points.empty();
        distances.push_back(first ? 0 : Length() + std::hypot(point.X - points.back().X, point.Y - points.back().Y));
        points.push_back(point);
    }

    /// The first vertex beyond a distance, or the last.
    size_t VertexAfter(double distance) const {
        // The first and last vertices are left out of the search, so the result always has a
        // segment before it; this needs two vertices or more. With distances 0, 4 and 10, a
        // distance of 4 gives vertex 2, and so does 12.
        return std::upper_bound(distances.begin() + 1, distances.end() - 1, distance) - distances.begin();
    }

    WKSPoint At(double distance) const {
        const size_t end = VertexAfter(distance);
        const double length = distances[end] - distances[end - 1];
        // Repeated vertices make a segment without length, which must not be divided by.
        const double share = length > 0 ? (distance - distances[end - 1]) / length : 0;
        return {std::lerp(points[end - 1].X, points[end].X, share), std::lerp(points[end - 1].Y, points[end].Y, share)};
    }
};

/// The shares of a segment's length at which it enters and leaves the frame.
std::optional<std::pair<double, double>> StretchInFrame(WKSPoint a, WKSPoint b, const WKSEnvelope& frame) {
    double enters = 0;
    double leaves = 1;
    // Narrows the stretch by one axis at a time. From X = -5 to 15 in a frame from 0 to 10, the
    // step is 20 and the shares become 0.25 and 0.75. Taking the minimum and maximum of both
    // crossings makes the direction irrelevant.
    const auto narrow = [&](double start, double step, double low, double high) {
        // Without movement on this axis there is no crossing to compute; the segment is within the
        // band or misses it altogether.
        if (step == 0) return low <= start && start <= high;
        enters = std::max(enters, std::min((low - start) / step, (high - start) / step));
        leaves = std::min(leaves, std::max((low - start) / step, (high - start) / step));
        return enters <= leaves;
    };
    if (!narrow(a.X, b.X - a.X, frame.XMin, frame.XMax) || !narrow(a.Y, b.Y - a.Y, frame.YMin, frame.YMax)) return {};
    return std::pair(enters, leaves);
}

std::vector<Run> RunsInFrame(const Shape& line, const WKSEnvelope& frame) {
    std::vector<Run> runs;
    for (size_t part = 0; part < line.PartCount(); ++part) {
        const auto points = line.Part(part);
        bool running = false;
        for (size_t end = 1; end < points.size(); ++end) {
            const WKSPoint a = points[end - 1];
            const WKSPoint b = points[end];
            const auto at = [&](double share) {
                return WKSPoint{std::lerp(a.X, b.X, share), std::lerp(a.Y, b.Y, share)};
            };
            const auto stretch = StretchInFrame(a, b, frame);
            // A start is always followed by the end of the same stretch, so each run has at least
            // two vertices, as `VertexAfter` requires.
            if (stretch && !running) runs.emplace_back().Append(at(stretch->first));
            if (stretch) runs.back().Append(at(stretch->second));
            // The share stays exactly 1 unless the frame cuts the segment short; after a cut, the
            // next visible stretch starts a new run.
            running = stretch && stretch->second == 1;
        }
    }
    std::stable_sort(runs.begin(), runs.end(), [](const Run& a, const Run& b) { return a.Length() > b.Length(); });
    return runs;
}

/// Adds the places above and below the stretch that starts at a distance, unless it bends too much.
void AddPlacesBeside(const Run& run, double start, LabelSize size, double reach, std::vector<Candidate>& places) {
    Box chord = Box::Along(run.At(start), run.At(start + size.width), 0);
    // A stretch that curls has a short chord: for a label 40 wide, the ends must be at least 30
    // apart.
    if (2 * chord.half_width < size.width * (1 - kMostBend / 2)) return;
    // Turns the baseline so that text reads from left to right, and upwards on a vertical line.
    if (chord.axis.X < 0 || (chord.axis.X == 0 && chord.axis.Y > 0)) chord.axis = {-chord.axis.X, -chord.axis.Y};

    const WKSPoint up = {chord.axis.Y, -chord.axis.X};
    // Both ends of the chord lie on the line, so the rise is never above zero at its lowest nor
    // below zero at its highest.
    double highest = 0;
    double lowest = 0;
    for (size_t vertex = run.VertexAfter(start); vertex < run.VertexAfter(start + size.width); ++vertex) {
        const double rise =
            (run.points[vertex].X - chord.center.X) * up.X + (run.points[vertex].Y - chord.center.Y) * up.Y;
        highest = std::max(highest, rise);
        lowest = std::min(lowest, rise);
    }
    if (highest - lowest > kMostBend * size.height) return;

    const double clearance = reach + size.height / 2;
    // The clearance counts from the line's farthest bulge, not from the chord. With a bulge of 3,
    // a reach of 2 and a height of 10, the centre rises 10 and the near edge stays 2 off the
    // bulge.
    for (const double rise : {highest + clearance, lowest - clearance}) {
        const WKSPoint center = {chord.center.X + up.X * rise, chord.center.Y + up.Y * rise};
        places.push_back({Box{center, size.width / 2, size.height / 2, chord.axis}});
    }
}

}  // namespace

std::vector<Candidate> PlacesAroundPoint(WKSPoint point, LabelSize size, double reach) {
    // The order is the preference: the right-hand corners, the left-hand corners, then right,
    // left, above and below.
    constexpr std::array<WKSPoint, 8> kSides = {{{1, -1}, {1, 1}, {-1, -1}, {-1, 1}, {1, 0}, {-1, 0}, {0, -1}, {0, 1}}};
    std::vector<Candidate> places;
    for (const WKSPoint side : kSides) {
        // At a corner the text is clear of the marker sideways, so it need not rise above it as well.
        const double rise = side.X == 0 ? reach : 0;
        const WKSPoint center = {point.X + side.X * (reach + size.width / 2),
                                 point.Y + side.Y * (rise + size.height / 2)};
        places.push_back({Box{center, size.width / 2, size.height / 2}});
    }
    return places;
}

std::vector<Candidate> PlacesAlongLine(const Shape& line, const WKSEnvelope& frame, LabelSize size, double reach) {
    std::vector<Candidate> places;
    for (const Run& run : RunsInFrame(line, frame)) {
        // Both the start of the centred stretch and the room left on either side of it.
        const double middle = (run.Length() - size.width) / 2;
        // Runs are sorted by length, so the remaining ones are too short as well.
        if (middle < 0) break;
        // Steps are at least a label height, and longer where twelve must span the run: a length
        // of 340 and a width of 100 leave 120 each way, hence steps of 10 for a height of 8.
        const double step = std::max(size.height, middle / kMostStepsEachWay);
        AddPlacesBeside(run, middle, size, reach, places);
        for (int steps = 1; steps <= kMostStepsEachWay && steps * step <= middle; ++steps) {
            AddPlacesBeside(run, middle - steps * step, size, reach, places);
            AddPlacesBeside(run, middle + steps * step, size, reach, places);
        }
    }
    return places;
}

}  // namespace oxar::suite

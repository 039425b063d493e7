/*
 * Cuts a bar into ticks and segments by plain arithmetic on a Graduation, with no state of its
 * own. ComputeMarks builds the ticks, and ComputeLabelValues reuses them unless one number is to
 * stand for the whole bar, so numbers and marks of the same frequency fall on the same places.
 * ComputeSegments lists the stretches from left to right, and SteppedLine relies on that order and
 * on their alternating from an odd one.
 */
#include "surrounds/scalebars/graduation.h"

#include <algorithm>
#include <cmath>

namespace oxar::carto {
namespace {

/// Two 16-bit counts can ask for a billion subdivisions. A bar with more than this shows none of them.
constexpr int32_t kMostSubdivisions = 1 << 15;

/// Cuts each of the first `divisions` into `parts`.
void AddInnerTicks(const Graduation& bar, int32_t divisions, int32_t parts, std::vector<Tick>& ticks) {
    // The product fits into 32 bits as long as both factors come from 16-bit counts.
    if (divisions <= 0 || parts <= 0 || divisions * parts > kMostSubdivisions) return;
    for (int32_t i = 1; i < divisions * parts; ++i) {
        // The division boundaries are in the list already.
        if (i % parts == 0) continue;
        const int32_t from_zero = i - bar.before_zero * parts;
        // Multiplying by a double first avoids an integer division. With one division of 100
        // before zero and four parts, tick 1 lies three parts left of zero and gets 75, while tick
        // 5 gets 25.
        ticks.push_back({std::abs(from_zero * bar.division / parts), i * bar.division_width / parts, true});
    }
}

// Zero comes last, and only where it is not the left end, so the ticks are not sorted by x. Four
// divisions of 100, one of them before zero, give 100, 300 and 0.
std::vector<Tick> MajorTicks(const Graduation& bar) {
    std::vector<Tick> ticks{{bar.before_zero * bar.division, 0},
                            {(bar.divisions - bar.before_zero) * bar.division, bar.Width()}};
    if (bar.before_zero != 0) ticks.push_back({0, bar.ZeroPosition()});
    return ticks;
}

}  // namespace

std::vector<Tick> ComputeMarks(const Graduation& bar, oxarLabelFrequency frequency) {
    if (frequency == oxarScaleBarNone) return {};
    if (frequency == oxarScaleBarOne || frequency == oxarScaleBarMajorDivisions) return MajorTicks(bar);

    std::vector<Tick> ticks;
    for (int32_t i = 0; i <= bar.divisions; ++i)
        ticks.push_back({std::abs((i - bar.before_zero) * bar.division), i * bar.division_width});
    switch (frequency) {
        case oxarScaleBarDivisionsAndFirstMidpoint: AddInnerTicks(bar, 1, 2, ticks); break;
        case oxarScaleBarDivisionsAndFirstSubdivisions: AddInnerTicks(bar, 1, bar.subdivisions, ticks); break;
        case oxarScaleBarDivisionsAndSubdivisions: AddInnerTicks(bar, bar.divisions, bar.subdivisions, ticks); break;
        default: break;
    }
    return ticks;
}

std::vector<Tick> ComputeLabelValues(const Graduation& bar, oxarLabelFrequency frequency) {
    // The number is the whole length, including what lies before zero, and stands at the middle of
    // the bar.
    if (frequency == oxarScaleBarOne) return {{bar.divisions * bar.division, bar.Width() / 2}};
    return ComputeMarks(bar, frequency);
}

bool AreAllQuarters(std::span<const Tick> ticks) {
    return std::all_of(ticks.begin(), ticks.end(), [](const Tick& tick) {
        double whole = 0;
        const double fraction = std::modf(tick.value, &whole);
        // Comparing exactly works because quarters have exact binary forms. An empty list counts
        // as all quarters.
        return fraction == 0 || fraction == 0.25 || fraction == 0.5 || fraction == 0.75;
    });
}

std::vector<WKSPoint> MarkLine(double x, double height, oxarVerticalPosition position, double bar_height) {
    const auto rising_from = [&](double y) { return std::vector<WKSPoint>{{x, y}, {x, y + height}}; };
    // On a bar 10 high, a mark of 4 runs from 10 to 14 above, 6 to 10 at the top, 3 to 7 on it, 0
    // to 4 at the bottom and -4 to 0 below.
    switch (position) {
        case oxarAbove: return rising_from(bar_height);
        case oxarTop: return rising_from(bar_height - height);
        case oxarOn: return rising_from((bar_height - height) / 2);
        case oxarBottom: return rising_from(0);
        case oxarBelow: return rising_from(-height);
        default: return {};
    }
}

std::vector<Segment> ComputeSegments(const Graduation& bar) {
    std::vector<Segment> segments;
    const auto extend_to = [&segments](double right) {
        // Starting at the previous right end gives neighbours the very same coordinate, so no gap
        // can open through rounding.
        segments.push_back({segments.empty() ? 0 : segments.back().right, right, segments.size() % 2 == 0});
    };
    for (int32_t i = 1; i <= bar.subdivisions; ++i) extend_to(i * bar.division_width / bar.subdivisions);
    // Subdivisions have covered the first division by now; without them it becomes one segment
    // here.
    for (int32_t i = segments.empty() ? 1 : 2; i <= bar.divisions; ++i) extend_to(i * bar.division_width);
    return segments;
}

std::vector<WKSPoint> SteppedLine(std::span<const Segment> segments, double step_height) {
    std::vector<WKSPoint> line{{0, 0}};
    double y = step_height;
    for (const Segment& segment : segments) {
        line.insert(line.end(), {{segment.left, y}, {segment.right, y}});
        y = segment.odd ? 0 : step_height;
    }
    // Adds the last upright. Segments from 0 to 10 and 10 to 20 with a step of 5 end in (20, 0)
    // and (20, 5).
    line.push_back({line.back().X, y});
    return line;
}

}  // namespace oxar::carto

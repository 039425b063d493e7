/// Where the boxes, marks and numbers of a scale bar lie. Positions are in points from the left end of the bar.
#pragma once

#include <span>
#include <vector>

#include "oxar/carto/scale_bar.h"
#include "oxar/suite/coordinates.h"

namespace oxar::carto {

/// How a bar is cut up.
struct Graduation {
    /// The ground length of a division.
    double division = 0;
    /// Its length on the page.
    double division_width = 0;
    int32_t divisions = 0;
    int32_t before_zero = 0;
    int32_t subdivisions = 0;

    double Width() const { return divisions * division_width; }
    double ZeroPosition() const { return before_zero * division_width; }
};

/// A place along the bar that gets a number or a mark.
struct Tick {
    /// The ground distance from zero.
    double value = 0;
    double x = 0;
    bool inside_division = false;
};

/// The division boundaries first, then the places between them.
std::vector<Tick> ComputeLabelValues(const Graduation& graduation, oxarLabelFrequency frequency);
std::vector<Tick> ComputeMarks(const Graduation& graduation, oxarLabelFrequency frequency);

/// Whether all values are whole numbers of quarters, and so can be written with fraction characters.
bool AreAllQuarters(std::span<const Tick> ticks);

/// The two ends of a mark on a bar whose bottom is at y = 0; none for an unknown position.
std::vector<WKSPoint> MarkLine(double x, double height, oxarVerticalPosition position, double bar_height);

/// One of the stretches in which a bar alternates.
struct Segment {
    double left = 0;
    double right = 0;
    /// True for the first, third and so on.
    bool odd = true;
};

/// The subdivisions of the first division, then the other divisions.
std::vector<Segment> ComputeSegments(const Graduation& graduation);

/// A line that runs at `step_height` along the odd segments and at 0 along the others, with an upright at each end.
std::vector<WKSPoint> SteppedLine(std::span<const Segment> segments, double step_height);

}  // namespace oxar::carto

/// Choosing how long a scale bar's divisions are and how many it has, so that it fills a width with round numbers.
#pragma once

#include "oxar/carto/scale_bar.h"

namespace oxar::carto {

/// Rounds down, except that a value within one percent below a whole number counts as that number.
double RoundWithinOnePercent(double x);

/// The power of ten that gives `x` so many digits before the decimal point. 0 when the process prints its numbers
/// with another separator.
int SignificantDigitExponent(double x, int digits, char16_t separator);

/// A round number close to `length`: a multiple of 5, 10 or 25 at two or three significant digits.
double NiceDivisionValue(double length, double map_width, char16_t separator = u'.');

/// What a resize hint may change.
struct Divisions {
    /// On the ground.
    double length = 0;
    int16_t count = 0;
    /// The length that the user set, while `length` has had to replace it; otherwise 0.
    double held_length = 0;

    friend bool operator==(const Divisions&, const Divisions&) = default;
};

/// The room that a bar is to fill. Ground lengths are in the bar's units.
struct BarRoom {
    double points = 0;
    double ground_length = 0;
    double map_width = 0;
    char16_t decimal_separator = u'.';
};

/// A first guess at what `FitDivisions` will answer, good enough to tell how wide the labels will be.
Divisions EstimateDivisions(Divisions current, oxarResizeHint hint, const BarRoom& room);

/// Leaves the divisions alone when the length or count that the hint starts from is not above 0.
Divisions FitDivisions(Divisions current, oxarResizeHint hint, bool extends_before_zero, const BarRoom& room);

}  // namespace oxar::carto

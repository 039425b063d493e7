/*
 * Turns the ground length that a bar has to cover into a division length, a count or both, as the
 * resize hint asks. FitLength keeps the count and FitLengthAndCount weighs the wanted length
 * against the room for labels; both get new lengths from NiceDivisionValue, which shifts the
 * decimal point, rounds the leading digits and shifts back. Nothing is stored here: held_length
 * travels in the returned Divisions and has to be passed in again for the next fit to start from
 * the user's length.
 */
#include "surrounds/scalebars/divisions.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>
#include <string_view>
#include <utility>

#include "platform/kernos/numbers.h"

namespace oxar::carto {
namespace {

/// In points: any narrower and the labels would run into each other.
constexpr double kNarrowestDivision = 28;

/// Divides for a negative exponent, because a tenth is inexact and ten is not.
double ShiftDecimalPoint(double x, int exponent) {
    const double power = std::pow(10.0, std::abs(exponent));
    return exponent < 0 ? x / power : x * power;
}

/// Ties go to the rounder multiple.
double RoundestMultiple(double whole, bool allow_fives) {
    const auto multiple_of = [whole](double step) { return RoundWithinOnePercent(whole / step) * step; };
    const auto distance = [&](double step) { return std::abs(multiple_of(step) - whole); };
    // For 87 the multiples are 85, 80 and 75, so 85 wins when fives are allowed and 80 when they
    // are not.
    if (allow_fives && distance(5) < distance(10) && distance(5) < distance(25)) return multiple_of(5);
    return multiple_of(distance(25) <= distance(10) ? 25 : 10);
}

/// The low 16 bits of the whole part.
int16_t TruncatedCount(double count) {
    // The remainder is taken first because converting a double beyond the range of int32_t is
    // undefined. The low 16 bits survive it: 70000 becomes 4464.
    constexpr double kRange = 1 << 16;
    return std::isfinite(count) ? static_cast<int16_t>(static_cast<int32_t>(std::fmod(count, kRange))) : int16_t{0};
}

int16_t ClampedCount(double count) {
    constexpr double kMost = std::numeric_limits<int16_t>::max();
    return count > 0 ? static_cast<int16_t>(std::min(count, kMost)) : int16_t{0};
}

double NiceShare(const BarRoom& room, int16_t count) {
    return NiceDivisionValue(room.ground_length / count, room.map_width, room.decimal_separator);
}

Divisions FitLength(Divisions divisions, const BarRoom& room) {
    if (divisions.count > 0) divisions.length = NiceShare(room, divisions.count);
    return divisions;
}

Divisions FitLengthAndCount(Divisions divisions, int16_t fewest, const BarRoom& room) {
    // Starts from the user's length again, so that a bar that has grown can return to it.
    if (divisions.held_length != 0) divisions.length = std::exchange(divisions.held_length, 0);
    const double wanted = divisions.length;
    if (!(wanted > 0)) return divisions;

    divisions.count = ClampedCount(room.ground_length / wanted);
    if (divisions.count < fewest) divisions = {NiceShare(room, fewest), fewest, wanted};

    const int16_t most = std::max<int16_t>(ClampedCount(room.points / kNarrowestDivision), 1);
    // With 200 points, 1000 on the ground and a wanted length of 10, there would be 100 divisions
    // where 7 fit. A seventh of the ground rounds to 140, so the bar gets 7 divisions of 140 and
    // holds 10. This limit comes after `fewest` and wins over it.
    if (divisions.count > most) {
        // The new divisions are whole multiples of the old ones.
        const double multiple = std::max(1.0, std::floor(NiceShare(room, most) / divisions.length));
        divisions = {multiple * divisions.length, most, wanted};
    }
    return divisions;
}

}  // namespace

double RoundWithinOnePercent(double x) {
    const double above = std::ceil(x);
    // The percentage is of the whole number above: 9.95 gives 10, but 9.8 gives 9. For 0 the
    // quotient is NaN, and the floor is returned.
    return (above - x) / above < 0.01 ? above : std::floor(x);
}

int SignificantDigitExponent(double x, int digits, char16_t separator) {
    char printed[1024] = {};
    std::snprintf(printed, sizeof printed, "%f", x);
    const std::string_view text = printed;

    const auto separator_at = std::find(text.begin(), text.end(), separator);
    if (separator_at == text.end()) return 0;
    // For 0.042 and two digits, the separator is at 1 and the first digit at 3, so the exponent is
    // 3 - 1 + 2 - 1 = 3 and the value shifts to 42.
    const auto first_digit =
        std::find_if(text.begin(), text.end(), [&](char16_t c) { return c != u'0' && c != separator; });
    // The separator takes a place in the text, but is no digit.
    return static_cast<int>(first_digit - separator_at) + digits - (first_digit > separator_at ? 1 : 0);
}

double NiceDivisionValue(double length, double map_width, char16_t separator) {
    const int digits = length < 100 && length / map_width < 2 ? 2 : 3;
    const int exponent = SignificantDigitExponent(length, digits, separator);
    const double leading = std::floor(ShiftDecimalPoint(length, exponent));
    const double nice = ShiftDecimalPoint(RoundestMultiple(leading, /*allow_fives=*/length < 10), -exponent);
    // Zero can come up when the separator was not found and the exponent stayed 0: 3.4 then rounds
    // to the multiple 0, and the fallback gives 3.
    if (nice != 0) return nice;

    const double whole = std::round(length);
    return whole != 0 ? whole : static_cast<double>(Double(length, 1));
}

Divisions EstimateDivisions(Divisions current, oxarResizeHint hint, const BarRoom& room) {
    if (hint == oxarScaleBarAutoDivision) return FitLength(current, room);
    // Leaves out the one percent tolerance: 995 over 100 gives 9 here, but 10 in FitDivisions
    // under oxarScaleBarAutoDivisions.
    if ((hint == oxarScaleBarAutoDivisions || hint == oxarScaleBarAutoDivisionAndDivisions) && current.length > 0)
        current.count = TruncatedCount(room.ground_length / current.length);
    return current;
}

Divisions FitDivisions(Divisions current, oxarResizeHint hint, bool extends_before_zero, const BarRoom& room) {
    switch (hint) {
        case oxarScaleBarAutoDivision: return FitLength(current, room);
        case oxarScaleBarAutoDivisions:
            if (current.length > 0)
                current.count = TruncatedCount(RoundWithinOnePercent(room.ground_length / current.length));
            return current;
        // A bar that extends before zero needs a division on either side of it.
        case oxarScaleBarAutoDivisionAndDivisions: return FitLengthAndCount(current, extends_before_zero ? 2 : 1, room);
        default: return current;
    }
}

}  // namespace oxar::carto

/*
 * Works out, from sizes and rectangles alone, where an overlay lies and how much room its text may
 * take. PlaceOverlay splits the anchor into a column and a row and puts both axes through the same
 * two helpers, and IntoBand shifts a placed rectangle to a band's origin.
 */
#include "mapview/overlay_layout.h"

#include <algorithm>
#include <cmath>

#include "oxar/suite/units.h"
#include "platform/os/windows.h"

namespace oxar::carto {
namespace {

constexpr double kMarginPoints = 3;

enum class Place { Start, Middle, End };

LONG Round(double value) {
    return static_cast<LONG>(std::lround(value));
}

// With low 0, high 100, size 20 and margin 4 the three places give 4, 40 and 76. The middle
// ignores the margin.
LONG StartOf(Place place, LONG low, LONG high, LONG size, LONG margin) {
    switch (place) {
        case Place::Start: return low + margin;
        case Place::Middle: return Round((low + high) * 0.5 - size * 0.5);
        default: return high - margin - size;
    }
}

/// An offset counts when it points inwards or the frame has a border, unless the two cancel out at the far side.
double Shift(Place place, double offset, double border_width) {
    const double weight = place == Place::Start ? (offset > 0) + border_width : (offset < 0) - border_width;
    return place != Place::Middle && weight != 0 ? offset : 0;
}

}  // namespace

RECT PlaceOverlay(SIZE size, oxarAnchorPointEnum anchor, const RECT& frame, double dpi,
                  const OverlayFrameOffsets& offsets) {
    if (anchor < oxarAnchorTopLeft || anchor > oxarAnchorBottomRight) return {};
    // Anchors run row by row, three to a row: 5 gives column 2 and row 1.
    const auto column = static_cast<Place>(anchor % 3);
    const auto row = static_cast<Place>(anchor / 3);
    const LONG margin = Round(dpi * kMarginPoints / kPointsPerInch);
    // The horizontal offset is negated, so a positive one moves the overlay left.
    const LONG left = StartOf(column, frame.left, frame.right, size.cx, margin) +
                      Round(Shift(column, -offsets.horizontal, offsets.border_width));
    const LONG top = StartOf(row, frame.top, frame.bottom, size.cy, margin) +
                     Round(Shift(row, offsets.vertical, offsets.border_width));
    return {left, top, left + size.cx, top + size.cy};
}

RECT IntoBand(const RECT& rect, const RECT& band) {
    if (IsRectEmpty(&band)) return rect;
    RECT moved{};
    if (!IntersectRect(&moved, &rect, &band)) return {};
    // The intersection only tests for a hit. The whole rectangle moves, so 90 to 110 in a band
    // from 100 becomes -10 to 10.
    moved = rect;
    OffsetRect(&moved, -band.left, -band.top);
    return moved;
}

TextLimits LimitTextSize(TextLimits view) {
    constexpr double kNarrowest = 1.5 * kPointsPerInch;
    constexpr double kWidest = 12 * kPointsPerInch;
    return {std::clamp(view.width / 2 - kMarginPoints, kNarrowest, kWidest), view.height / 4};
}

}  // namespace oxar::carto

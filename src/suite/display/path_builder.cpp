#include "suite/display/path_builder.h"

#include <algorithm>
#include <cmath>

namespace oxar::suite {
namespace {

/// How far outside the box a vertex may stay. Cairo's 24.8 numbers hold more, but its slopes lose precision.
constexpr double kSafeDistance = 8192;

enum Side : unsigned { kLeft = 1, kRight = 2, kAbove = 4, kBelow = 8, kAllSides = 15 };

/// The sides of the box beyond which the point lies.
unsigned SidesBeyond(WKSPoint point, const WKSEnvelope& box) {
    return (point.X < box.XMin ? kLeft : 0U) | (point.X > box.XMax ? kRight : 0U) | (point.Y < box.YMin ? kAbove : 0U) |
           (point.Y > box.YMax ? kBelow : 0U);
}

bool IsNear(WKSPoint a, WKSPoint b, double tolerance) {
    return std::abs(a.X - b.X) < tolerance && std::abs(a.Y - b.Y) < tolerance;
}

/// Where the segment crosses the line through one side of the box.
WKSPoint Crossing(WKSPoint inside, WKSPoint outside, Side side, const WKSEnvelope& box) {
    if (side == kLeft || side == kRight) {
        const double x = side == kLeft ? box.XMin : box.XMax;
        return {x, std::lerp(inside.Y, outside.Y, (x - inside.X) / (outside.X - inside.X))};
    }
    const double y = side == kAbove ? box.YMin : box.YMax;
    return {std::lerp(inside.X, outside.X, (y - inside.Y) / (outside.Y - inside.Y)), y};
}

}  // namespace

std::span<const WKSPoint> PathBuilder::Build(std::span<const WKSPoint> points, PathKind kind, const Viewport& viewport,
                                             const WKSEnvelope& box, double tolerance) {
    path_.clear();
    unsigned common_sides = kAllSides;
    unsigned any_sides = 0;
    unsigned last_sides = 0;  // Of the last vertex kept, and of the one before it.
    unsigned earlier_sides = 0;
    // Thinning looks at the vertices alone and never at the box, so that it keeps the same ones whichever part of the
    // map is drawn: the last vertex it kept stays the one to compare with, also where the path was cut short since.
    WKSPoint thinned_from{};
    size_t thinned_count = 0;

    for (const WKSPoint& map : points) {
        const WKSPoint point = viewport.ToDevice(map);
        if (!std::isfinite(point.X + point.Y)) continue;
        const unsigned sides = SidesBeyond(point, box);
        common_sides &= sides;
        any_sides |= sides;
        if (thinned_count != 0 && IsNear(point, thinned_from, tolerance) && &map != &points.back()) continue;
        thinned_from = point;
        ++thinned_count;

        if (sides & last_sides & earlier_sides) {
            // All three lie beyond one side, and so does the short cut past the middle one.
            path_.back() = point;
        } else {
            path_.push_back(point);
            earlier_sides = last_sides;
        }
        last_sides = sides;
    }
    if (common_sides != 0) return {};

    WKSEnvelope safe = box;
    safe.Expand(kSafeDistance, kSafeDistance);
    const auto is_far = [&](WKSPoint point) { return SidesBeyond(point, safe) != 0; };
    if (any_sides != 0 && std::any_of(path_.begin(), path_.end(), is_far)) {
        CutToBox(kind, box);
    } else if (kind == PathKind::Ring && thinned_count <= 3 && points.size() > 3) {
        // A speck keeps three corners, or a town of small houses would vanish as the map zooms out.
        path_.resize(1);
        for (size_t corner = 1; corner < 3; ++corner) {
            const WKSPoint point = viewport.ToDevice(points[corner * points.size() / 3]);
            if (std::isfinite(point.X + point.Y)) path_.push_back(point);
        }
    }
    return path_;
}

/// Side by side, replaces what lies beyond by a stretch along the side.
void PathBuilder::CutToBox(PathKind kind, const WKSEnvelope& box) {
    for (const Side side : {kLeft, kRight, kAbove, kBelow}) {
        if (path_.empty()) return;
        scratch_.clear();
        WKSPoint previous = kind == PathKind::Ring ? path_.back() : path_.front();
        for (const WKSPoint point : path_) {
            const bool was_inside = !(SidesBeyond(previous, box) & side);
            const bool inside = !(SidesBeyond(point, box) & side);
            if (inside != was_inside) {
                scratch_.push_back(inside ? Crossing(point, previous, side, box)
                                          : Crossing(previous, point, side, box));
            }
            if (inside) scratch_.push_back(point);
            previous = point;
        }
        path_.swap(scratch_);
    }
}

}  // namespace oxar::suite

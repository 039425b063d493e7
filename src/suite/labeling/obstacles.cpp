/*
 * Answers whether a label box would cover something already taken, using a square grid so that few
 * boxes need an exact comparison. Shapes are broken down first, a square for a point and a
 * thickened segment for each stretch of an outline, and every box is listed in the cells that its
 * bounds touch. A query reads the cells under its own bounds, then tests its centre against the
 * stored polygons. Adding and asking share one mapping to cells, so a stored box that overlaps the
 * queried one is found in a common cell.
 */
#include "suite/labeling/obstacles.h"

#include <algorithm>
#include <cmath>

namespace oxar::suite {
namespace {

constexpr int kGridSide = 64;

double Dot(WKSPoint a, WKSPoint b) {
    return a.X * b.X + a.Y * b.Y;
}

WKSPoint Across(WKSPoint direction) {
    return {-direction.Y, direction.X};
}

/// Half the length of the box's shadow on a line with that direction.
double ReachAlong(const Box& box, WKSPoint direction) {
    return box.half_width * std::abs(Dot(box.axis, direction)) +
           box.half_height * std::abs(Dot(Across(box.axis), direction));
}

// Counts the edges that a ray towards larger X crosses; an odd count is inside. In a square from 0
// to 10, the point (5, 5) crosses only the edge at X = 10. A hole's edge adds a second crossing,
// so its inside counts as outside.
bool Surrounds(const Shape& polygon, WKSPoint point) {
    if (!polygon.Bounds().Contains(point)) return false;
    bool inside = false;
    for (size_t part = 0; part < polygon.PartCount(); ++part) {
        WKSPoint a = polygon.Part(part).back();
        for (const WKSPoint b : polygon.Part(part)) {
            // The first test lets a vertex at the ray's height count for one side only, and it
            // drops level edges, so the division never meets a zero.
            if ((a.Y > point.Y) != (b.Y > point.Y) && point.X < a.X + (point.Y - a.Y) / (b.Y - a.Y) * (b.X - a.X)) {
                inside = !inside;
            }
            a = b;
        }
    }
    return inside;
}

}  // namespace

Box Box::Along(WKSPoint from, WKSPoint to, double half_thickness) {
    const double length = std::hypot(to.X - from.X, to.Y - from.Y);
    // Two equal points still need an axis of length 1, so they get a level one.
    const WKSPoint axis = length > 0 ? WKSPoint{(to.X - from.X) / length, (to.Y - from.Y) / length} : WKSPoint{1, 0};
    return {{(from.X + to.X) / 2, (from.Y + to.Y) / 2}, length / 2, half_thickness, axis};
}

WKSEnvelope Box::Bounds() const {
    const double dx = ReachAlong(*this, {1, 0});
    const double dy = ReachAlong(*this, {0, 1});
    return {center.X - dx, center.Y - dy, center.X + dx, center.Y + dy};
}

bool Box::Overlaps(const Box& other) const {
    // Two rectangles are apart exactly when their shadows part along a side of one of them.
    const WKSPoint between = {other.center.X - center.X, other.center.Y - center.Y};
    for (const WKSPoint direction : {axis, Across(axis), other.axis, Across(other.axis)}) {
        // Boxes that merely touch are apart: half widths of 5 with centres 10 apart give 10 >= 5 +
        // 5.
        if (std::abs(Dot(between, direction)) >= ReachAlong(*this, direction) + ReachAlong(other, direction))
            return false;
    }
    return true;
}

// The longer side sets the cell size; the floor of 1.0 keeps it above zero for an empty frame.
Obstacles::Obstacles(const WKSEnvelope& frame)
    : frame_(frame),
      cell_size_(std::max({frame.Width(), frame.Height(), 1.0}) / kGridSide),
      cells_(kGridSide * kGridSide) {}

Obstacles::CellRange Obstacles::CellsOf(const WKSEnvelope& bounds) const {
    const auto cell = [&](double offset) {
        // Clamped before the cast, so anything beyond the frame lands in a border cell: with cells
        // of 20, an offset of 1500 gives 63 and -30 gives 0.
        return static_cast<int>(std::clamp(offset / cell_size_, 0.0, kGridSide - 1.0));
    };
    return {cell(bounds.XMin - frame_.XMin), cell(bounds.YMin - frame_.YMin), cell(bounds.XMax - frame_.XMin),
            cell(bounds.YMax - frame_.YMin)};
}

void Obstacles::Add(const Box& box) {
    const WKSEnvelope bounds = box.Bounds();
    if (!bounds.Intersects(frame_)) return;
    const CellRange range = CellsOf(bounds);
    for (int row = range.top; row <= range.bottom; ++row) {
        for (int column = range.left; column <= range.right; ++column) {
            // This is the index the box receives from the `push_back` after the loops, so stored
            // boxes must never be reordered or removed alone.
            cells_[row * kGridSide + column].push_back(static_cast<uint32_t>(boxes_.size()));
        }
    }
    boxes_.push_back(box);
}

void Obstacles::Add(const Shape& shape, double reach) {
    if (shape.Kind() == ShapeKind::Points) {
        for (const WKSPoint point : shape.Points()) Add(Box{point, reach, reach});
    }
    for (size_t part = 0; part < shape.PartCount(); ++part) {
        const auto points = shape.Part(part);
        for (size_t end = 1; end < points.size(); ++end) Add(Box::Along(points[end - 1], points[end], reach));
    }
    if (shape.Kind() == ShapeKind::Areas && shape.Bounds().Intersects(frame_)) areas_.push_back(shape);
}

bool Obstacles::Block(const Box& box) const {
    const CellRange range = CellsOf(box.Bounds());
    for (int row = range.top; row <= range.bottom; ++row) {
        for (int column = range.left; column <= range.right; ++column) {
            for (const uint32_t index : cells_[row * kGridSide + column]) {
                if (boxes_[index].Overlaps(box)) return true;
            }
        }
    }
    // A box that meets no outline lies wholly inside an area or wholly outside it.
    return std::any_of(areas_.begin(), areas_.end(), [&](const Shape& area) { return Surrounds(area, box.center); });
}

}  // namespace oxar::suite

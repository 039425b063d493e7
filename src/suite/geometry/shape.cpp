/*
 * Builds and edits shapes held as one array of vertices plus the index at which each part starts.
 * A part ends where the next begins, so only the last one can grow, and appending is the only way
 * to add. Points and multipoints have no parts at all. Each change also keeps the bounds in step,
 * by union when vertices are added and from scratch when they move.
 */
#include "suite/geometry/shape.h"

#include <algorithm>
#include <cmath>
#include <iterator>
#include <limits>

namespace oxar::suite {

ShapeKind KindOf(GeometryType type) {
    switch (type) {
        case GeometryType::Point:
        case GeometryType::Multipoint: return ShapeKind::Points;
        case GeometryType::Polyline: return ShapeKind::Lines;
        case GeometryType::Polygon:
        // An envelope is held as a ring, so it counts as an area.
        case GeometryType::Envelope: return ShapeKind::Areas;
        default: return ShapeKind::None;
    }
}

// Not the exact inverse of KindOf: a point comes back as a multipoint, an envelope as a polygon.
GeometryType TypeFor(ShapeKind kind) {
    switch (kind) {
        case ShapeKind::Points: return GeometryType::Multipoint;
        case ShapeKind::Lines: return GeometryType::Polyline;
        case ShapeKind::Areas: return GeometryType::Polygon;
        default: return GeometryType::None;
    }
}

bool IsFinite(WKSPoint point) {
    return std::isfinite(point.X) && std::isfinite(point.Y);
}

WKSEnvelope BoundsOfPoints(std::span<const WKSPoint> points) {
    constexpr double kInfinity = std::numeric_limits<double>::infinity();
    // Starts inside out, so the first number replaces the infinities.
    WKSEnvelope bounds{kInfinity, kInfinity, -kInfinity, -kInfinity};
    for (const WKSPoint& point : points) {
        // The order of arguments matters: std::min and std::max return the first when the second
        // is NaN, so NaN coordinates are passed over.
        bounds = {std::min(bounds.XMin, point.X), std::min(bounds.YMin, point.Y), std::max(bounds.XMax, point.X),
                  std::max(bounds.YMax, point.Y)};
    }
    return bounds.IsEmpty() ? WKSEnvelope::Empty() : bounds;
}

Shape Shape::FromPoint(WKSPoint point) {
    Shape shape(GeometryType::Point);
    if (IsFinite(point)) shape.AddPoint(point);
    return shape;
}

Shape Shape::FromRectangle(const WKSEnvelope& box) {
    Shape shape;
    shape.SetRectangle(box);
    return shape;
}

Shape Shape::FromPoints(GeometryType type, std::span<const WKSPoint> points) {
    Shape shape(type);
    shape.AddPart(points);
    return shape;
}

ShapeKind Shape::Kind() const {
    return KindOf(type_);
}

void Shape::Reset(GeometryType type) {
    type_ = type;
    points_.clear();
    parts_.clear();
    bounds_ = WKSEnvelope::Empty();
}

// Takes the box by value, since Reset would otherwise wipe it when a caller passes the shape's own
// Bounds().
void Shape::SetRectangle(WKSEnvelope box) {
    Reset(GeometryType::Polygon);
    if (box.IsEmpty()) return;
    const WKSPoint ring[] = {
        {box.XMin, box.YMin}, {box.XMin, box.YMax}, {box.XMax, box.YMax}, {box.XMax, box.YMin}, {box.XMin, box.YMin}};
    AddPart(ring, RingRole::Shell);
}

// `points` must not view this shape's own vertices, because the insertion may move them and the
// span is read again afterwards.
void Shape::AddPart(std::span<const WKSPoint> points, RingRole role) {
    if (points.empty()) return;
    if (Kind() != ShapeKind::Points) parts_.push_back({static_cast<uint32_t>(points_.size()), role});
    points_.insert(points_.end(), points.begin(), points.end());
    // A ring a, b, c is stored as a, b, c, a. A single vertex equals itself and is not doubled.
    if (Kind() == ShapeKind::Areas && points.back() != points.front()) points_.push_back(points.front());
    bounds_.Union(BoundsOfPoints(points));
}

void Shape::AddPoint(WKSPoint point) {
    if (Kind() != ShapeKind::Points) {
        if (parts_.empty()) parts_.push_back({0, RingRole::Unknown});
        // The ring is no longer the one whose role was known. It is not closed either; the new
        // vertex simply becomes its last.
        parts_.back().role = RingRole::Unknown;
    }
    points_.push_back(point);
    bounds_.Union(point);
}

void Shape::AddPartsOf(const Shape& other) {
    // Appending from itself would read moved memory, and the loop below would never end as its
    // part count grew.
    if (&other == this) return AddPartsOf(Shape(other));
    if (Kind() == ShapeKind::Points) AddPart(other.Points());
    Reserve(other.Points().size(), other.PartCount());
    for (size_t i = 0; i < other.PartCount(); ++i) AddPart(other.Part(i));
}

void Shape::ReverseParts() {
    for (size_t i = 0; i < parts_.size(); ++i) {
        const auto first = points_.begin() + parts_[i].start;
        // Reversing swaps equal ends, so closed rings stay closed, and part starts and bounds
        // still hold.
        std::reverse(first, first + std::ssize(Part(i)));
    }
}

void Shape::DropUnusablePoints() {
    // With nothing to drop the shape stays untouched, including short parts, roles and an open
    // last ring.
    if (std::all_of(points_.begin(), points_.end(), IsFinite)) return;

    Shape kept(type_);
    const auto keep = [&kept](std::span<const WKSPoint> part, size_t fewest) {
        std::vector<WKSPoint> usable;
        std::copy_if(part.begin(), part.end(), std::back_inserter(usable), IsFinite);
        // If a is unusable in the ring a, b, c, d, a, then b, c, d remain and AddPart closes them
        // with b. Roles are lost.
        if (usable.size() >= fewest) kept.AddPart(usable);
    };
    if (Kind() == ShapeKind::Points) keep(points_, 1);
    for (size_t i = 0; i < parts_.size(); ++i) keep(Part(i), Kind() == ShapeKind::Areas ? 3 : 2);
    *this = std::move(kept);
}

void Shape::UpdateBounds() {
    // A union could only grow the old bounds, but vertices that move may shrink them.
    bounds_ = BoundsOfPoints(points_);
}

}  // namespace oxar::suite

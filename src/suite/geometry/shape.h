/// The coordinates of a geometry as a plain value: one flat array that can go straight to a path.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "oxar/suite/geometry.h"

namespace oxar::suite {

/// What is known of a ring. When every ring of a shape has a role, each shell is followed by its holes.
enum class RingRole : uint8_t { Unknown, Shell, Hole };

/// A point, multipoint, polyline or polygon. Rings fill by the even-odd rule, whichever way they run, and count as
/// closed even when the last vertex is not the first.
class Shape {
public:
    Shape() = default;
    explicit Shape(GeometryType type) : type_(type) {}

    /// Empty for coordinates that are not finite.
    static Shape FromPoint(WKSPoint point);
    static Shape FromRectangle(const WKSEnvelope& box);
    /// A multipoint, or a polyline or polygon of one part.
    static Shape FromPoints(GeometryType type, std::span<const WKSPoint> points);

    GeometryType Type() const { return type_; }
    ShapeKind Kind() const;
    bool IsEmpty() const { return points_.empty(); }
    const WKSEnvelope& Bounds() const { return bounds_; }

    /// The vertices of all parts.
    std::span<const WKSPoint> Points() const { return points_; }
    /// The number of paths or rings; points and multipoints have none.
    size_t PartCount() const { return parts_.size(); }
    std::span<const WKSPoint> Part(size_t index) const {
        const size_t end = index + 1 < parts_.size() ? parts_[index + 1].start : points_.size();
        return Points().subspan(parts_[index].start, end - parts_[index].start);
    }
    RingRole Role(size_t index) const { return parts_[index].role; }

    /// Empties the shape and keeps its memory.
    void Reset(GeometryType type);
    /// Makes the shape the polygon of a rectangle.
    void SetRectangle(WKSEnvelope box);
    /// Makes room for so many more points and parts, so that appending them moves none.
    void Reserve(size_t points, size_t parts) {
        points_.reserve(points_.size() + points);
        parts_.reserve(parts_.size() + parts);
    }
    /// Appends a path, a ring (which is closed if need be) or loose points.
    void AddPart(std::span<const WKSPoint> points, RingRole role = RingRole::Unknown);
    /// Appends to the last part.
    void AddPoint(WKSPoint point);
    /// Appends all parts of a shape of the same kind. They may lie anywhere, so their roles are forgotten.
    void AddPartsOf(const Shape& other);
    void ReverseParts();

    /// Replaces each vertex by `move(vertex)`.
    template <class Move>
    void Transform(const Move& move) {
        for (WKSPoint& point : points_) point = move(point);
        UpdateBounds();
    }

    /// Lets `edit` change all vertices at once.
    template <class Edit>
    void EditPoints(const Edit& edit) {
        edit(std::span<WKSPoint>(points_));
        UpdateBounds();
    }

    /// Drops the vertices that are not finite, and the parts that are then too short to draw.
    void DropUnusablePoints();

    friend bool operator==(const Shape& a, const Shape& b) {
        return a.type_ == b.type_ && a.points_ == b.points_ && a.parts_ == b.parts_;
    }

private:
    struct PartStart {
        uint32_t start;
        RingRole role;
        bool operator==(const PartStart& other) const { return start == other.start; }
    };

    void UpdateBounds();

    GeometryType type_ = GeometryType::None;
    std::vector<WKSPoint> points_;
    std::vector<PartStart> parts_;
    WKSEnvelope bounds_ = WKSEnvelope::Empty();
};

ShapeKind KindOf(GeometryType type);
/// Multipoint, polyline or polygon.
GeometryType TypeFor(ShapeKind kind);
bool IsFinite(WKSPoint point);
/// The bounds of the points whose coordinates are numbers.
WKSEnvelope BoundsOfPoints(std::span<const WKSPoint> points);

}  // namespace oxar::suite

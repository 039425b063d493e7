/// What labels must keep clear of, in device units.
#pragma once

#include <vector>

#include "suite/geometry/shape.h"

namespace oxar::suite {

/// A rectangle that may be turned. One without height is a segment.
struct Box {
    WKSPoint center;
    double half_width = 0;
    double half_height = 0;
    WKSPoint axis = {1, 0};  ///< The direction of its width, of length 1.

    static Box Along(WKSPoint from, WKSPoint to, double half_thickness);

    Box Widened(double margin) const { return {center, half_width + margin, half_height + margin, axis}; }
    WKSEnvelope Bounds() const;
    bool Overlaps(const Box& other) const;
};

/// Boxes and areas within a frame, indexed by a grid.
class Obstacles {
public:
    explicit Obstacles(const WKSEnvelope& frame);

    void Add(const Box& box);
    /// A shape whose paint reaches `reach` beyond it. A polygon blocks its inside too.
    void Add(const Shape& shape, double reach);

    bool Block(const Box& box) const;

private:
    struct CellRange {
        int left, top, right, bottom;
    };

    CellRange CellsOf(const WKSEnvelope& bounds) const;

    WKSEnvelope frame_;
    double cell_size_;
    std::vector<Box> boxes_;
    std::vector<std::vector<uint32_t>> cells_;  ///< Indexes into `boxes_`, row by row.
    std::vector<Shape> areas_;
};

}  // namespace oxar::suite

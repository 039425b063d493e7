/// The places where a label could go, best first. Everything is in device units, with y downwards.
#pragma once

#include <vector>

#include "suite/labeling/obstacles.h"

namespace oxar::suite {

struct LabelSize {
    double width = 0;
    double height = 0;
};

struct Candidate {
    Box box;
    /// For an area, the share of the label that lies inside it.
    double fit = 1;
};

/// The eight places around a marker that reaches `reach`, starting above and to the right.
std::vector<Candidate> PlacesAroundPoint(WKSPoint point, LabelSize size, double reach);

/// Beside the straight enough stretches of the line within the frame, nearest the middle of its longest run first.
/// The boxes' axes never point left, so that text along them reads upright.
std::vector<Candidate> PlacesAlongLine(const Shape& line, const WKSEnvelope& frame, LabelSize size, double reach);

/// The largest connected part of a polygon that shows in a frame, as a coarse picture.
class AreaPlaces {
public:
    AreaPlaces(const Shape& polygon, const WKSEnvelope& frame);

    /// In square device units.
    double Area() const { return sums_.empty() ? 0 : sums_.back() * cell_width_ * cell_height_; }

    /// Places whose centre is inside, where at least `least_fit` of the label is too, and all of it is in the frame.
    std::vector<Candidate> For(LabelSize size, double least_fit) const;

private:
    AreaPlaces(const Shape& polygon, std::span<const size_t> rings, const WKSEnvelope& bounds,
               const WKSEnvelope& frame);

    WKSPoint CenterOf(int column, int row) const;
    double CellsBefore(double x, double y) const;
    double ShareInside(WKSPoint center, LabelSize size) const;

    WKSEnvelope frame_;
    WKSEnvelope bounds_;
    double cell_width_ = 0;
    double cell_height_ = 0;
    std::vector<WKSPoint> inner_cells_;
    /// For each corner of the grid, the number of inner cells above it and to its left.
    std::vector<int> sums_;
};

}  // namespace oxar::suite

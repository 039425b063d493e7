// An area is drawn into a small grid whose running sums tell, in constant time, how much of any box is inside.
#include <algorithm>
#include <array>
#include <cmath>

#include "suite/geometry/measures.h"
#include "suite/labeling/candidates.h"

namespace oxar::suite {
namespace {

constexpr int kSide = 40;
constexpr int kCorners = kSide + 1;
constexpr size_t kMostPartsTried = 4;
constexpr size_t kMostPlaces = 12;

// What makes a place good: above all that the label is inside, then room around it, then being near the middle.
constexpr double kFitWeight = 2;
constexpr double kRoomWeight = 1;
constexpr double kOffCenterWeight = 0.5;
/// Scores are rounded so that arithmetic noise breaks no ties: every band of an output must choose the same place.
constexpr double kScoreSteps = 1e6;
/// The side of the square in which room is measured, in square roots of the area.
constexpr double kRoomSide = 0.6;

struct Part {
    RingGroup rings;
    WKSEnvelope visible;
    double likely_area;
};

std::vector<Part> LikelyLargestParts(const Shape& polygon, const WKSEnvelope& frame) {
    std::vector<Part> parts;
    for (RingGroup& rings : GroupRings(polygon)) {
        const auto shell = polygon.Part(rings.front());
        WKSEnvelope visible = BoundsOfPoints(shell);
        visible.Intersect(frame);
        const double area = std::min(std::abs(SignedArea(shell)), visible.Width() * visible.Height());
        if (!visible.IsEmpty() && area > 0) parts.push_back({std::move(rings), visible, area});
    }
    std::stable_sort(parts.begin(), parts.end(),
                     [](const Part& a, const Part& b) { return a.likely_area > b.likely_area; });
    parts.resize(std::min(parts.size(), kMostPartsTried));
    return parts;
}

/// The first cell whose centre is not before a position, which is given in cells.
int FirstCellFrom(double position) {
    return static_cast<int>(std::clamp(std::ceil(position - 0.5), 0.0, double{kSide}));
}

}  // namespace

AreaPlaces::AreaPlaces(const Shape& polygon, const WKSEnvelope& frame) {
    for (const Part& part : LikelyLargestParts(polygon, frame)) {
        if (part.likely_area <= Area()) break;
        if (AreaPlaces places(polygon, part.rings, part.visible, frame); places.Area() > Area())
            *this = std::move(places);
    }
}

AreaPlaces::AreaPlaces(const Shape& polygon, std::span<const size_t> rings, const WKSEnvelope& bounds,
                       const WKSEnvelope& frame)
    : frame_(frame),
      bounds_(bounds),
      cell_width_(bounds.Width() / kSide),
      cell_height_(bounds.Height() / kSide),
      sums_(kCorners * kCorners) {
    // An edge that crosses a row turns inside into outside, or back, from the next cell on.
    std::array<std::array<bool, kCorners>, kSide> turns{};
    const auto row_from = [&](WKSPoint point) { return FirstCellFrom((point.Y - bounds.YMin) / cell_height_); };
    for (const size_t ring : rings) {
        WKSPoint a = polygon.Part(ring).back();
        for (const WKSPoint b : polygon.Part(ring)) {
            for (int row = std::min(row_from(a), row_from(b)); row < std::max(row_from(a), row_from(b)); ++row) {
                const double x = a.X + (CenterOf(0, row).Y - a.Y) / (b.Y - a.Y) * (b.X - a.X);
                turns[row][FirstCellFrom((x - bounds.XMin) / cell_width_)] ^= true;
            }
            a = b;
        }
    }
    for (int row = 0; row < kSide; ++row) {
        bool inside = false;
        int in_row = 0;
        for (int column = 0; column < kSide; ++column) {
            inside ^= turns[row][column];
            if (inside) inner_cells_.push_back(CenterOf(column, row));
            in_row += inside;
            sums_[(row + 1) * kCorners + column + 1] = sums_[row * kCorners + column + 1] + in_row;
        }
    }
}

WKSPoint AreaPlaces::CenterOf(int column, int row) const {
    return {bounds_.XMin + (column + 0.5) * cell_width_, bounds_.YMin + (row + 0.5) * cell_height_};
}

/// The running sum at any position; between corners it is bilinear.
double AreaPlaces::CellsBefore(double x, double y) const {
    const double u = std::clamp((x - bounds_.XMin) / cell_width_, 0.0, double{kSide});
    const double v = std::clamp((y - bounds_.YMin) / cell_height_, 0.0, double{kSide});
    const int column = std::min(static_cast<int>(u), kSide - 1);
    const int row = std::min(static_cast<int>(v), kSide - 1);
    const auto along = [&](int corner) { return sums_[corner] + (u - column) * (sums_[corner + 1] - sums_[corner]); };
    const double above = along(row * kCorners + column);
    return above + (v - row) * (along((row + 1) * kCorners + column) - above);
}

double AreaPlaces::ShareInside(WKSPoint center, LabelSize size) const {
    const double left = center.X - size.width / 2;
    const double top = center.Y - size.height / 2;
    const double right = left + size.width;
    const double bottom = top + size.height;
    const double cells =
        CellsBefore(right, bottom) - CellsBefore(left, bottom) - CellsBefore(right, top) + CellsBefore(left, top);
    return cells * cell_width_ * cell_height_ / (size.width * size.height);
}

std::vector<Candidate> AreaPlaces::For(LabelSize size, double least_fit) const {
    if (inner_cells_.empty() || Area() < least_fit * size.width * size.height) return {};
    WKSPoint middle;
    for (const WKSPoint cell : inner_cells_) middle = {middle.X + cell.X, middle.Y + cell.Y};
    middle = {middle.X / std::ssize(inner_cells_), middle.Y / std::ssize(inner_cells_)};
    const double span = std::sqrt(Area());

    std::vector<std::pair<double, Candidate>> scored;
    for (const WKSPoint cell : inner_cells_) {
        const Candidate place{Box{cell, size.width / 2, size.height / 2}, ShareInside(cell, size)};
        if (place.fit < least_fit || !frame_.Contains(place.box.Bounds())) continue;
        const double room = ShareInside(cell, {kRoomSide * span, kRoomSide * span});
        const double off_center = std::hypot(cell.X - middle.X, cell.Y - middle.Y) / span;
        const double score = kFitWeight * place.fit + kRoomWeight * room - kOffCenterWeight * off_center;
        scored.emplace_back(std::round(score * kScoreSteps), place);
    }
    std::stable_sort(scored.begin(), scored.end(), [](const auto& a, const auto& b) { return a.first > b.first; });

    // Fallbacks are only worth having where they differ from the places before them.
    const double apart = std::max(size.height / 3, span / 6);
    std::vector<Candidate> places;
    for (const auto& entry : scored) {
        const WKSPoint center = entry.second.box.center;
        const auto is_near = [&](const Candidate& place) {
            return std::abs(place.box.center.X - center.X) < apart && std::abs(place.box.center.Y - center.Y) < apart;
        };
        if (std::none_of(places.begin(), places.end(), is_near)) places.push_back(entry.second);
        if (places.size() == kMostPlaces) break;
    }
    return places;
}

}  // namespace oxar::suite

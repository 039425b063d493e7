// The cells that a fill or a stroke can touch, checked against the pixels that Cairo itself draws.
#include "suite/display/paint_footprint.h"

#include <cairo.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>
#include <numbers>
#include <string>

namespace oxar::test {
namespace {

using suite::CellGrid;
using suite::PaintFootprint;

// Twelve cells of 8 pixels.
constexpr int kSide = 96;
// Pixels added about a shape for the soft edge that Cairo gives it.
constexpr double kAntialiasing = 2;

// Points of all parts lie in one list. A part holds the index just past its last point and whether
// it is closed, so two rings of four points have the ends 4 and 8, and each part starts where the
// one before it ends.
struct Path {
    PaintFootprint::Points points;
    PaintFootprint::Parts parts;

    Path& Part(std::initializer_list<std::pair<double, double>> corners, bool closed = true) {
        points.insert(points.end(), corners);
        parts.emplace_back(points.size(), closed);
        return *this;
    }
};

/// A star of `tips` that crosses itself, about (x, y).
Path Star(double x, double y, double radius, int tips) {
    Path path;
    for (int i = 0; i < tips; ++i) {
        // Each step skips a vertex: five tips come at 0, 144, 288, 72 and 216 degrees. The number
        // must be odd, as an even one would visit half of the vertices twice.
        const double angle = 2 * std::numbers::pi * (2 * i) / tips;
        path.points.emplace_back(x + radius * std::cos(angle), y + radius * std::sin(angle));
    }
    path.parts.emplace_back(path.points.size(), true);
    return path;
}

// The order of the fields matters to the brace lists below. The fill rule counts for fills only,
// and the width for strokes only.
struct Painting {
    Path path;
    bool stroke = false;
    bool even_odd = false;
    double width = 0;
};

struct FreeSurface {
    void operator()(cairo_surface_t* surface) const { cairo_surface_destroy(surface); }
};

/// Whether Cairo, filling or stroking the path on a clear picture at an offset, touches each pixel.
std::vector<bool> Touched(const Painting& painting, double offset) {
    std::unique_ptr<cairo_surface_t, FreeSurface> surface(cairo_image_surface_create(CAIRO_FORMAT_A8, kSide, kSide));
    // A point at x lands on pixel x + offset, so pixel 0 stands for -offset. The grid in the test
    // starts there too.
    cairo_surface_set_device_offset(surface.get(), offset, offset);
    cairo_t* const cairo = cairo_create(surface.get());
    // Runs on across the parts, since their ends index the common list.
    size_t at = 0;
    for (const auto& [end, closed] : painting.path.parts) {
        cairo_move_to(cairo, painting.path.points[at].first, painting.path.points[at].second);
        for (++at; at < end; ++at)
            cairo_line_to(cairo, painting.path.points[at].first, painting.path.points[at].second);
        if (closed) cairo_close_path(cairo);
    }
    if (painting.stroke) {
        cairo_set_line_width(cairo, painting.width);
        // The reach in FootprintOf relies on this same limit of 10.
        cairo_set_miter_limit(cairo, 10);
        cairo_stroke(cairo);
    } else {
        cairo_set_fill_rule(cairo, painting.even_odd ? CAIRO_FILL_RULE_EVEN_ODD : CAIRO_FILL_RULE_WINDING);
        cairo_fill(cairo);
    }
    cairo_destroy(cairo);
    // Cairo may hold back drawing until a flush, so the flush comes before the bytes are read.
    cairo_surface_flush(surface.get());
    const unsigned char* const data = cairo_image_surface_get_data(surface.get());
    // A row in memory can be longer than the picture is wide.
    const int stride = cairo_image_surface_get_stride(surface.get());
    std::vector<bool> touched(kSide * kSide);
    for (int y = 0; y < kSide; ++y) {
        for (int x = 0; x < kSide; ++x) touched[y * kSide + x] = data[y * stride + x] != 0;
    }
    return touched;
}

PaintFootprint FootprintOf(const Painting& painting, const CellGrid& grid) {
    // A miter reaches up to its limit times half the width.
    const double reach = painting.stroke ? 10 * painting.width / 2 : 0;
    return PaintFootprint::Of(painting.path.points, painting.path.parts, !painting.stroke, painting.even_odd,
                              reach + kAntialiasing, grid);
}

TEST(PaintFootprint, HoldsEveryPixelThatCairoTouchesAndLittleBeyond) {
    Path ring;
    // The inner ring runs against the outer one, so its winding adds up to 0 and the hole stays
    // empty. Run the same way, it adds up to 2, and only the even-odd rule leaves the hole.
    ring.Part({{10, 10}, {80, 10}, {80, 80}, {10, 80}}).Part({{25, 25}, {25, 65}, {65, 65}, {65, 25}});
    Path same_way;
    same_way.Part({{10, 10}, {80, 10}, {80, 80}, {10, 80}}).Part({{25, 25}, {65, 25}, {65, 65}, {25, 65}});
    Path corner;  // An L whose inner corner is far from its lines.
    corner.Part({{8, 8}, {8, 88}, {88, 88}}, false);
    Path needle;  // Sharp turns, where a miter reaches far.
    needle.Part({{20, 50}, {80, 47}, {20, 44}}, false);
    Path tilted;
    tilted.Part({{48.3, 3.7}, {91.1, 47.9}, {47.6, 91.4}, {4.2, 48.8}});
    const struct {
        std::string name;
        Painting painting;
        // Without this bound a footprint that held the whole grid would pass. For the ring, the
        // hole from 25 to 65 shrinks by the margin to 27 to 63, which contains the cells from 32
        // to 56: three by three, thus 9.
        int spared_cells;  ///< At least, of those that its box meets.
    } cases[] = {
        {"a ring wound both ways", {ring}, 9},
        {"a ring wound one way, which fills its hole", {same_way}, 0},
        {"a ring wound one way, even-odd", {same_way, false, true}, 9},
        {"a crossing star, non-zero", {Star(48, 48, 40, 5)}, 30},
        {"a crossing star, even-odd", {Star(48, 48, 40, 5), false, true}, 30},
        {"a tilted square", {tilted}, 30},
        {"a thin stroke of an open corner", {corner, true, false, 0.7}, 70},
        {"a thick stroke of an open corner", {corner, true, false, 3}, 40},
        {"a stroke with sharp miters", {needle, true, false, 1}, 0},
    };
    // The offset of 3 moves the shapes against the cell borders, so the result cannot hang on one
    // lucky alignment.
    for (const double offset : {0.0, 3.0}) {
        const CellGrid grid = CellGrid::Over(-offset, -offset, kSide, kSide, 8, 256);
        ASSERT_EQ(grid.columns, 12);
        for (const auto& [name, painting, spared_cells] : cases) {
            SCOPED_TRACE(name + " at an offset of " + std::to_string(offset));
            const PaintFootprint footprint = FootprintOf(painting, grid);
            const std::vector<bool> touched = Touched(painting, offset);
            int missed = 0;
            for (int y = 0; y < kSide; ++y) {
                // A touched pixel in a cell that is not held is the one error that may not occur;
                // holding too much is merely limited below.
                for (int x = 0; x < kSide; ++x) missed += touched[y * kSide + x] && !footprint.Holds(x / 8, y / 8);
            }
            EXPECT_EQ(missed, 0);
            // The cells of the box about the shape that it leaves alone.
            double left = kSide, top = kSide, right = -kSide, bottom = -kSide;
            for (const auto& [x, y] : painting.path.points) {
                left = std::min(left, x), top = std::min(top, y), right = std::max(right, x),
                bottom = std::max(bottom, y);
            }
            int spared = 0;
            for (int row = 0; row < grid.rows; ++row) {
                for (int column = 0; column < grid.columns; ++column) {
                    // Cell 1 at an offset of 3 spans 5 to 13 in the coordinates of the path, so a
                    // box that starts at 10 meets it.
                    const bool in_box = (column + 1) * 8 - offset > left && column * 8 - offset <= right &&
                                        (row + 1) * 8 - offset > top && row * 8 - offset <= bottom;
                    spared += in_box && !footprint.Holds(column, row);
                }
            }
            EXPECT_GE(spared, spared_cells);
        }
    }
}

TEST(PaintFootprint, TellsWhetherTwoShapesShareACell) {
    const CellGrid grid = CellGrid::Over(0, 0, kSide, kSide, 8, 256);
    Path corner;
    corner.Part({{8, 8}, {24, 8}, {24, 72}, {88, 72}, {88, 88}, {8, 88}});
    Path inside;  // In the box of the corner, away from it.
    inside.Part({{50, 20}, {70, 20}, {70, 40}, {50, 40}});
    Path beside;  // Against its upright.
    // It starts at 25 and the upright ends at 24, so the shapes do not touch, but both reach the
    // cells from 24 to 32.
    beside.Part({{25, 30}, {40, 30}, {40, 40}, {25, 40}});
    const PaintFootprint fill = FootprintOf({corner}, grid);
    EXPECT_FALSE(fill.Meets(FootprintOf({inside}, grid)));
    EXPECT_TRUE(fill.Meets(FootprintOf({beside}, grid)));
    // Half of 60 times the miter limit gives a reach of 300, more than the picture is wide.
    EXPECT_TRUE(fill.Meets(FootprintOf({inside, true, false, 60}, grid)));  // A stroke wide enough to reach it.
    EXPECT_FALSE(fill.Touches(50, 20, 70, 40, grid));
    // From 20 on, the box overlaps the upright, which ends at 24.
    EXPECT_TRUE(fill.Touches(20, 20, 70, 40, grid));
}

TEST(PaintFootprint, TakesShapesThatReachFarBeyondThePicture) {
    const CellGrid grid = CellGrid::Over(0, 0, kSide, kSide, 8, 256);
    // Far enough that a walk over the cells along an edge would be hopeless.
    const double far = 1e12;
    const auto holds_all = [&](const PaintFootprint& footprint) {
        for (int row = 0; row < grid.rows; ++row) {
            for (int column = 0; column < grid.columns; ++column) {
                if (!footprint.Holds(column, row)) return false;
            }
        }
        return true;
    };
    Path around;  // Covers the picture, with no edge in it.
    around.Part({{-far, -far}, {far, -far}, {far, far}, {-far, far}});
    EXPECT_TRUE(holds_all(FootprintOf({around}, grid)));
    // The stroke has its lines far outside, so it leaves the picture empty, although the fill of
    // the same path covers it.
    EXPECT_TRUE(FootprintOf({around, true, false, 1}, grid).IsEmpty());

    Path across;  // One long edge across the picture, the rest far away.
    across.Part({{-far, 47}, {far, 49}, {far, far}});
    const PaintFootprint below = FootprintOf({across}, grid);
    // Within the picture the edge is level at 48, where row 6 begins, and the inside is toward
    // larger y. Row 4 ends at 40, beyond the margin.
    EXPECT_TRUE(below.Holds(0, 11) && below.Holds(11, 6) && !below.Holds(5, 4));

    Path lost;
    lost.Part({{10, 10}, {std::numeric_limits<double>::quiet_NaN(), 20}, {20, 20}});
    // With a coordinate that is not a number the place is unknown, so the footprint claims the
    // whole grid rather than risk a miss.
    EXPECT_TRUE(holds_all(FootprintOf({lost}, grid)));

    Path away;
    away.Part({{far, far}, {far + 10, far}, {far, far + 10}});
    EXPECT_TRUE(FootprintOf({away}, grid).IsEmpty());
    // An empty footprint meets nothing, not even one that holds each cell.
    EXPECT_FALSE(FootprintOf({away}, grid).Meets(FootprintOf({around}, grid)));
}

}  // namespace
}  // namespace oxar::test

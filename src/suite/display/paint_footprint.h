/// Which parts of a picture a fill or a stroke can touch, in cells of a few pixels.
#pragma once

#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

namespace oxar::suite {

/// Square cells over a picture, in the units of its paths.
struct CellGrid {
    double left = 0;  ///< Where the picture's first column and row begin.
    double top = 0;
    double cell = 1;  ///< The side of a cell.
    int columns = 0;
    int rows = 0;

    /// The grid over a picture of `width` by `height` pixels that begins at (left, top), with cells of at least
    /// `least_cell` pixels and no more than `most_cells` of them to a side.
    static CellGrid Over(double left, double top, int width, int height, int least_cell, int most_cells);
};

/// The cells of a grid that a shape can touch: every cell within a reach of its outline, and for a fill the cells
/// inside it. Two operations whose footprints share no cell touch no pixel in common, so either may be drawn first.
class PaintFootprint {
public:
    /// Points, and where each part ends among them with whether it is closed, as a path is given to be drawn.
    using Points = std::vector<std::pair<double, double>>;
    using Parts = std::vector<std::pair<std::size_t, bool>>;

    /// The cells that a stroke touches that reaches `reach` beyond its lines, or, for a fill, the cells within `reach`
    /// of its outline and those inside it by its rule (non-zero winding, else even-odd). A path with a point that is
    /// not a number may touch any cell.
    static PaintFootprint Of(const Points& points, const Parts& parts, bool fill, bool even_odd, double reach,
                             const CellGrid& grid);

    /// Whether the two footprints, over the same grid, share a cell.
    bool Meets(const PaintFootprint& other) const;
    /// Whether the footprint holds a cell that the box meets.
    bool Touches(double left, double top, double right, double bottom, const CellGrid& grid) const;

    bool Holds(int column, int row) const;
    bool IsEmpty() const;

private:
    static constexpr int kBitsPerWord = 64;

    /// The box about points that follow one another, and the last of them.
    struct Run {
        double left = 0, top = 0, right = 0, bottom = 0;
        double last_x = 0, last_y = 0;
    };

    void Mark(int first_column, int last_column, int row);
    void MarkBox(const Run& run, double reach, const CellGrid& grid);
    void MarkAround(double x0, double y0, double x1, double y1, double reach, const CellGrid& grid);

    int top_ = 0;         ///< The first row held.
    int rows_ = 0;        ///< Rows held.
    int first_word_ = 0;  ///< Of every row, counted from the grid's first column.
    int words_ = 0;       ///< Of each row.
    std::vector<uint64_t> bits_;
};

}  // namespace oxar::suite

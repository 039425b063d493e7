/*
 * Works out which cells of a grid a drawn path can touch, and tells whether two such sets overlap.
 * Of first finds the rows and columns the path can reach and sets aside one bit for each cell
 * there, 64 to a word. It then marks the outline, short steps by MarkBox and long lines by
 * MarkAround, and for a fill adds the inner cells row by row. All of them write through Mark,
 * which clips to the bits held. In doubt a cell is marked, since a missing one would make Meets
 * report overlapping shapes as separate.
 */
#include "suite/display/paint_footprint.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace oxar::suite {
namespace {

/// The first cell whose centre lies at or after `at`, in cells of `cell` from `origin`.
double FirstCentreFrom(double at, double origin, double cell) {
    // Cell k has its centre at origin + (k + 0.5) * cell. With cells of 4 from 0, a position of 10
    // gives cell 2, whose centre is 10, and 10.1 gives cell 3.
    return std::ceil((at - origin) / cell - 0.5);
}

/// Cuts the line from (x0, y0) to (x1, y1) to the box; false when none of it lies inside.
bool CutToBox(double& x0, double& y0, double& x1, double& y1, double left, double top, double right, double bottom) {
    // The part kept is the stretch between the fractions `from` and `to` of the line, and each
    // side of the box narrows it. A line from x = -10 to 30 in a box from 0 to 20 is left with
    // 0.25 to 0.75.
    double from = 0, to = 1;
    const double dx = x1 - x0, dy = y1 - y0;
    const double moves[] = {-dx, dx, -dy, dy};
    const double room[] = {x0 - left, right - x0, y0 - top, bottom - y0};
    for (int side = 0; side < 4; ++side) {
        // A line parallel to this side never crosses it: it is either wholly beyond it or not
        // limited by it. This also avoids a division by zero.
        if (moves[side] == 0) {
            if (room[side] < 0) return false;
            continue;
        }
        const double t = room[side] / moves[side];
        if (moves[side] < 0) {
            from = std::max(from, t);
        } else {
            to = std::min(to, t);
        }
        if (from > to) return false;
    }
    // The far end is worked out first, because both ends are measured from the old x0 and y0.
    x1 = x0 + to * dx;
    y1 = y0 + to * dy;
    x0 += from * dx;
    y0 += from * dy;
    return true;
}

}  // namespace

CellGrid CellGrid::Over(double left, double top, int width, int height, int least_cell, int most_cells) {
    const int longer = std::max({width, height, 1});
    // Divides rounding up, so the longer side fits in most_cells, which must be positive. For 1000
    // by 600 pixels, a least cell of 4 and at most 128 cells, this gives cells of 8 in 125 columns
    // and 75 rows.
    const int cell = std::max(least_cell, (longer + most_cells - 1) / most_cells);
    // Rounding up counts a partly covered last cell. A size of zero or less gives no cells, for
    // which Of returns an empty footprint.
    return {left, top, static_cast<double>(cell), (std::max(width, 0) + cell - 1) / cell,
            (std::max(height, 0) + cell - 1) / cell};
}

PaintFootprint PaintFootprint::Of(const Points& points, const Parts& parts, bool fill, bool even_odd, double reach,
                                  const CellGrid& grid) {
    PaintFootprint footprint;
    if (grid.columns <= 0 || grid.rows <= 0 || points.empty()) return footprint;
    double left = std::numeric_limits<double>::infinity(), top = left;
    double right = -left, bottom = -left;
    // One infinite or NaN value makes the bounds useless, so the whole grid is marked further down
    // instead.
    bool numbers = std::isfinite(reach);
    for (const auto& [x, y] : points) {
        numbers = numbers && std::isfinite(x) && std::isfinite(y);
        left = std::min(left, x);
        right = std::max(right, x);
        top = std::min(top, y);
        bottom = std::max(bottom, y);
    }
    reach = numbers ? std::abs(reach) : 0;
    // Clamped while still a double, because converting a value out of range to int is undefined.
    // The results -1 and grid.columns stand for left and right of the grid.
    const auto column_of = [&](double x) {
        return std::clamp(std::floor((x - grid.left) / grid.cell), -1.0, static_cast<double>(grid.columns));
    };
    const auto row_of = [&](double y) {
        return std::clamp(std::floor((y - grid.top) / grid.cell), -1.0, static_cast<double>(grid.rows));
    };
    const int first_column = numbers ? static_cast<int>(std::max(0.0, column_of(left - reach))) : 0;
    const int last_column =
        numbers ? static_cast<int>(std::min(grid.columns - 1.0, column_of(right + reach))) : grid.columns - 1;
    const int first_row = numbers ? static_cast<int>(std::max(0.0, row_of(top - reach))) : 0;
    const int last_row = numbers ? static_cast<int>(std::min(grid.rows - 1.0, row_of(bottom + reach))) : grid.rows - 1;
    // A shape wholly left of the grid has a last column of -1, and one wholly to the right has a
    // first column of grid.columns; both end here with nothing held.
    if (first_column > last_column || first_row > last_row) return footprint;

    footprint.top_ = first_row;
    footprint.rows_ = last_row - first_row + 1;
    // Only the words that the columns fall in are stored. Columns 70 to 130 need words 1 and 2, so
    // first_word_ is 1 and words_ is 2.
    footprint.first_word_ = first_column / kBitsPerWord;
    footprint.words_ = last_column / kBitsPerWord - footprint.first_word_ + 1;
    footprint.bits_.assign(static_cast<size_t>(footprint.rows_) * static_cast<size_t>(footprint.words_), 0);
    if (!numbers) {
        for (int row = first_row; row <= last_row; ++row) footprint.Mark(first_column, last_column, row);
        return footprint;
    }

    // The outline, in runs of points whose box is no wider or taller than a cell, each marked with its box. A fill
    // closes every part.
    const double most = grid.cell;
    Run run;
    // A point joins the run while the box stays within a cell each way, so a curve of many tiny
    // steps is marked once per run and not once per point.
    const auto add_point = [&](double x, double y) {
        if (x - run.left <= most && run.right - x <= most && y - run.top <= most && run.bottom - y <= most) {
            run.left = std::min(run.left, x);
            run.right = std::max(run.right, x);
            run.top = std::min(run.top, y);
            run.bottom = std::max(run.bottom, y);
            return;
        }
        // The finished run has to be marked before it is replaced. After a long step MarkAround
        // covers the line and the new run starts at the point alone; after a short one the new run
        // includes the previous point, so that the line between them is covered.
        footprint.MarkBox(run, reach, grid);
        const double from_x = run.last_x, from_y = run.last_y;
        if (std::abs(x - from_x) > most || std::abs(y - from_y) > most) {
            footprint.MarkAround(from_x, from_y, x, y, reach, grid);
            run = {x, y, x, y};
        } else {
            run = {std::min(from_x, x), std::min(from_y, y), std::max(from_x, x), std::max(from_y, y)};
        }
    };
    size_t at = 0;
    for (const auto& [end, closed] : parts) {
        const size_t last = std::min(end, points.size());
        // Skips a part without points. The end was capped above, so a part that claims more points
        // than there are stays within the array.
        if (at >= last) continue;
        run = {points[at].first, points[at].second, points[at].first, points[at].second};
        for (size_t i = at; i < last; ++i) {
            add_point(points[i].first, points[i].second);
            // Set after add_point, which needs the previous point in these fields and clears them
            // when it starts a new run.
            run.last_x = points[i].first;
            run.last_y = points[i].second;
        }
        // Covers the closing line back to the first point, also for an open part that is filled.
        if (fill || closed) add_point(points[at].first, points[at].second);
        footprint.MarkBox(run, reach, grid);
        at = last;
    }
    if (!fill) return footprint;

    // A cell that no edge comes near is all inside the shape or all outside it, as its centre is. An edge crosses the
    // centres of the rows from the first at or below its one end to that at or below its other, so that the crossings
    // of every row balance.
    std::vector<std::vector<std::pair<double, int>>> crossings(static_cast<size_t>(footprint.rows_));
    // Gives the first row whose centre is at or below y. With cells of 4 from 0, y = 5 gives row 1
    // and y = 13 gives row 3, so an edge between them crosses the centres of rows 1 and 2, at 6
    // and 10.
    const auto rank = [&](double y) { return std::ceil((y - grid.top) / grid.cell - 0.5); };
    const auto add_edge = [&](const std::pair<double, double>& from, double from_rank,
                              const std::pair<double, double>& to, double to_rank) {
        // Such an edge passes no row centre. Level edges end here too, so y1 - y0 is never zero in
        // the division below.
        if (from_rank == to_rank) return;
        const auto [x0, y0] = from;
        const auto [x1, y1] = to;
        // Rows are limited to those held, but x is not: an edge left of the picture still decides
        // whether the cells to its right are inside.
        const double first = std::clamp(std::min(from_rank, to_rank), static_cast<double>(first_row), last_row + 1.0);
        const double after = std::clamp(std::max(from_rank, to_rank), static_cast<double>(first_row), last_row + 1.0);
        for (int row = static_cast<int>(first); row < static_cast<int>(after); ++row) {
            const double y = grid.top + (row + 0.5) * grid.cell;
            // Stores where the edge meets the row's centre line, with +1 for an edge going down
            // and -1 for one going up.
            crossings[static_cast<size_t>(row - first_row)].emplace_back(x0 + (y - y0) * (x1 - x0) / (y1 - y0),
                                                                         y1 > y0 ? 1 : -1);
        }
    };
    at = 0;
    for (const auto& [end, closed] : parts) {
        const size_t last = std::min(end, points.size());
        if (at >= last) continue;
        const double first_rank = rank(points[at].second);
        // Each point's rank is worked out once and handed to the next edge, so two edges that
        // share a point agree on the row where one stops and the other goes on.
        double before = first_rank;
        for (size_t i = at; i + 1 < last; ++i) {
            const double next = rank(points[i + 1].second);
            add_edge(points[i], before, points[i + 1], next);
            before = next;
        }
        // Closes the part with the very rank it began with, whether or not it was given as closed.
        add_edge(points[last - 1], before, points[at], first_rank);
        at = last;
    }
    for (int row = first_row; row <= last_row; ++row) {
        auto& across = crossings[static_cast<size_t>(row - first_row)];
        // Sorts by x, so that the running sum at a crossing holds up to the next one.
        std::ranges::sort(across);
        int winding = 0;
        for (size_t i = 0; i + 1 < across.size(); ++i) {
            winding += across[i].second;
            // For two nested squares drawn the same way the sum goes 1, 2, 1: non-zero fills all
            // three stretches, even-odd leaves out the middle one.
            if (!(even_odd ? (winding & 1) != 0 : winding != 0)) continue;
            // Takes the cells whose centres lie from this crossing up to, but not at, the next.
            // Crossings at 3 and 11 with cells of 4 give cells 1 and 2; the partly covered ones
            // beside them were marked with the outline.
            const double from = std::max(FirstCentreFrom(across[i].first, grid.left, grid.cell), 0.0);
            const double to = std::min(FirstCentreFrom(across[i + 1].first, grid.left, grid.cell) - 1,
                                       static_cast<double>(last_column));
            if (from <= to) footprint.Mark(std::max(static_cast<int>(from), first_column), static_cast<int>(to), row);
        }
    }
    return footprint;
}

void PaintFootprint::Mark(int first_column, int last_column, int row) {
    const int row_at = row - top_;
    if (row_at < 0 || row_at >= rows_) return;
    // Clips to the words held, not to the exact columns of the shape, which is enough to keep the
    // index below within the row.
    first_column = std::max(first_column, first_word_ * kBitsPerWord);
    last_column = std::min(last_column, (first_word_ + words_) * kBitsPerWord - 1);
    uint64_t* const words = bits_.data() + static_cast<size_t>(row_at) * static_cast<size_t>(words_);
    for (int column = first_column; column <= last_column;) {
        const int word = column / kBitsPerWord;
        const int from = column % kBitsPerWord;
        const int to = std::min(last_column - word * kBitsPerWord, kBitsPerWord - 1);
        // Shifting by 64 is undefined, so a full word is a case of its own. For columns 3 to 5 the
        // mask is 7 shifted by 3, which sets bits 3, 4 and 5.
        const uint64_t ones = to - from == kBitsPerWord - 1 ? ~uint64_t{0} : ((uint64_t{1} << (to - from + 1)) - 1);
        words[word - first_word_] |= ones << from;
        // Goes on at the first column of the next word, so a long span costs one step per word.
        column = (word + 1) * kBitsPerWord;
    }
}

void PaintFootprint::MarkAround(double x0, double y0, double x1, double y1, double reach, const CellGrid& grid) {
    // Only what lies near the picture can touch it.
    const double margin = reach + grid.cell;
    // The cut also bounds the number of steps for a line whose ends lie far outside the picture.
    // The margin keeps the parts that are outside but within reach of it.
    if (!CutToBox(x0, y0, x1, y1, grid.left - margin, grid.top - margin, grid.left + grid.columns * grid.cell + margin,
                  grid.top + grid.rows * grid.cell + margin))
        return;
    // In steps of no more than a cell, each marked with the box about it.
    const double length = std::max(std::abs(x1 - x0), std::abs(y1 - y0));
    // At least one step, so that a line cut down to a single point is still marked. A length of 10
    // with cells of 4 takes 3 steps.
    const int steps = std::max(1, static_cast<int>(std::ceil(length / grid.cell)));
    for (int step = 0; step < steps; ++step) {
        const double t0 = static_cast<double>(step) / steps, t1 = static_cast<double>(step + 1) / steps;
        const double ax = x0 + (x1 - x0) * t0, ay = y0 + (y1 - y0) * t0;
        // The last step ends at the exact end point, which the interpolation might miss by a
        // rounding error.
        const double bx = step + 1 == steps ? x1 : x0 + (x1 - x0) * t1;
        const double by = step + 1 == steps ? y1 : y0 + (y1 - y0) * t1;
        const int from_column = static_cast<int>(std::floor((std::min(ax, bx) - reach - grid.left) / grid.cell));
        const int to_column = static_cast<int>(std::floor((std::max(ax, bx) + reach - grid.left) / grid.cell));
        const int from_row = static_cast<int>(std::floor((std::min(ay, by) - reach - grid.top) / grid.cell));
        const int to_row = static_cast<int>(std::floor((std::max(ay, by) + reach - grid.top) / grid.cell));
        // Limited to the rows held and the grid's columns, since the box about a step may reach
        // past both.
        for (int row = std::max(from_row, top_); row <= std::min(to_row, top_ + rows_ - 1); ++row)
            Mark(std::max(from_column, 0), std::min(to_column, grid.columns - 1), row);
    }
}

void PaintFootprint::MarkBox(const Run& run, double reach, const CellGrid& grid) {
    const double from_x = (run.left - reach - grid.left) / grid.cell,
                 to_x = (run.right + reach - grid.left) / grid.cell;
    const double from_y = (run.top - reach - grid.top) / grid.cell, to_y = (run.bottom + reach - grid.top) / grid.cell;
    // A box wholly off the grid is turned away first; clamping it would mark cells along the
    // border.
    if (to_x < 0 || to_y < 0 || from_x >= grid.columns || from_y >= grid.rows) return;
    // Limited as a double before the conversion. The value is not negative here, so cutting off
    // the fraction is the same as rounding down.
    const int last_row = static_cast<int>(std::min(to_y, top_ + rows_ - 1.0));
    for (int row = std::max(static_cast<int>(std::max(from_y, 0.0)), top_); row <= last_row; ++row)
        Mark(static_cast<int>(std::max(from_x, 0.0)), static_cast<int>(std::min(to_x, grid.columns - 1.0)), row);
}

bool PaintFootprint::Meets(const PaintFootprint& other) const {
    // Only rows and words held by both are compared. An empty footprint holds no rows, so the loop
    // does not run and it meets nothing.
    const int first_row = std::max(top_, other.top_);
    const int after_row = std::min(top_ + rows_, other.top_ + other.rows_);
    const int first_word = std::max(first_word_, other.first_word_);
    const int after_word = std::min(first_word_ + words_, other.first_word_ + other.words_);
    for (int row = first_row; row < after_row; ++row) {
        const uint64_t* const mine = bits_.data() + static_cast<size_t>(row - top_) * static_cast<size_t>(words_);
        const uint64_t* const theirs =
            other.bits_.data() + static_cast<size_t>(row - other.top_) * static_cast<size_t>(other.words_);
        for (int word = first_word; word < after_word; ++word) {
            // Words are counted from the grid's first column in both footprints, so equal bits
            // stand for the same cell, provided both were made over the same grid.
            if (mine[word - first_word_] & theirs[word - other.first_word_]) return true;
        }
    }
    return false;
}

bool PaintFootprint::Touches(double left, double top, double right, double bottom, const CellGrid& grid) const {
    // Written as a negation so that a NaN side is refused as well as a box turned inside out.
    if (!(left <= right && top <= bottom) || rows_ == 0) return false;
    // The limits are applied to doubles, so a box with an infinite side is cut to the cells held
    // before the conversion to int.
    const double from_x = std::max(std::floor((left - grid.left) / grid.cell), first_word_ * double{kBitsPerWord});
    const double to_x =
        std::min(std::floor((right - grid.left) / grid.cell), (first_word_ + words_) * double{kBitsPerWord} - 1);
    const double from_y = std::max(std::floor((top - grid.top) / grid.cell), static_cast<double>(top_));
    // A side exactly on a cell border counts for the cell after it: with cells of 4 from 0, a
    // bottom of 8 includes row 2.
    const double to_y = std::min(std::floor((bottom - grid.top) / grid.cell), top_ + rows_ - 1.0);
    if (from_x > to_x || from_y > to_y) return false;
    const int first_column = static_cast<int>(from_x), last_column = static_cast<int>(to_x);
    for (int row = static_cast<int>(from_y); row <= static_cast<int>(to_y); ++row) {
        const uint64_t* const words = bits_.data() + static_cast<size_t>(row - top_) * static_cast<size_t>(words_);
        for (int column = first_column; column <= last_column;) {
            const int word = column / kBitsPerWord;
            const int from = column % kBitsPerWord;
            const int to = std::min(last_column - word * kBitsPerWord, kBitsPerWord - 1);
            const uint64_t ones = to - from == kBitsPerWord - 1 ? ~uint64_t{0} : ((uint64_t{1} << (to - from + 1)) - 1);
            // Uses the same mask as Mark and stops at the first marked cell.
            if (words[word - first_word_] & (ones << from)) return true;
            column = (word + 1) * kBitsPerWord;
        }
    }
    return false;
}

bool PaintFootprint::IsEmpty() const {
    // Looks at the bits and not at rows_, because rows may be held without a marked cell. With no
    // words at all the answer is true.
    return std::ranges::none_of(bits_, [](uint64_t word) { return word != 0; });
}

bool PaintFootprint::Holds(int column, int row) const {
    // Any cell outside the block held, negative ones included, is unmarked; this must be settled
    // before the index is formed.
    if (row < top_ || row >= top_ + rows_ || column < first_word_ * kBitsPerWord ||
        column >= (first_word_ + words_) * kBitsPerWord)
        return false;
    // Column 70 with first_word_ at 1 is word 0 of its row, and the shift below picks bit 6.
    const uint64_t word = bits_[static_cast<size_t>(row - top_) * static_cast<size_t>(words_) +
                                static_cast<size_t>(column / kBitsPerWord - first_word_)];
    return (word >> (column % kBitsPerWord)) & 1;
}

}  // namespace oxar::suite

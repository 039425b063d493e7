/*
 * Checks how a legend's rows are arranged in columns, using plain boxes of known size in place of
 * real legend items. ColumnStack places items one after another, ReflowColumns fills a frame from
 * the top, BalanceColumns chooses the number of columns, and ShareOutColumns decides where the
 * breaks go. The blocks are moved in place, so the checks read positions back from the same
 * vectors. A row takes 12 units, 10 for itself and 2 for the gap, so n rows are 12n - 2 high.
 */
#include "surrounds/legend/columns.h"

#include <map>

#include "support/sheet.h"

namespace oxar::test {
namespace {

using namespace carto;
using Counts = std::vector<int>;

/// Rows 10 high and 2 apart, which hang from (left, 0).
std::vector<Block> RowsOf(int count, double width = 30, double left = -100) {
    std::vector<Block> rows;
    for (int index = 0; index < count; ++index)
        rows.push_back({{left, -12.0 * index - 10, left + width, -12.0 * index}});
    return rows;
}

/// How many blocks each column holds, from the left.
Counts PerColumn(std::span<const Block> blocks) {
    // Blocks belong to one column when their left edges are exactly equal. The map sorts by that
    // edge, so a right-to-left layout is still counted from the left.
    std::map<double, int> columns;
    for (const Block& block : blocks) ++columns[block.box.XMin];
    Counts counts;
    for (const auto& column : columns) counts.push_back(column.second);
    return counts;
}

TEST(ColumnStack, StacksItemsAndStartsColumnsBeyondTheWidestInEitherDirection) {
    for (const bool right_to_left : {false, true}) {
        auto wide = RowsOf(2), narrow = RowsOf(1, 20), next = RowsOf(1, 20);
        // 5 separates items and 7 separates columns. The narrow item hangs from -22 - 5 = -27, and
        // the next column starts at 30 + 7 = 37, beyond the widest item and not the last one.
        ColumnStack stack(5, 7, right_to_left);
        stack.PlaceItem(wide, 1);
        stack.PlaceItem(narrow, 0);
        stack.StartColumn();
        stack.PlaceItem(next, 1);

        // Right to left is the same layout reflected at x = 0, where the stack begins.
        const auto mirrored = [&](WKSEnvelope box) {
            return right_to_left ? WKSEnvelope{-box.XMax, box.YMin, -box.XMin, box.YMax} : box;
        };
        EXPECT_TRUE(IsBox(UnionOf(wide), mirrored({0, -22, 30, 0})));
        EXPECT_TRUE(IsBox(narrow[0].box, mirrored({0, -37, 20, -27})));
        EXPECT_TRUE(IsBox(next[0].box, mirrored({37, -10, 57, 0})));
    }
}

TEST(ColumnStack, SpreadsAnItemEvenlyEvenFromNegativeCoordinates) {
    auto rows = RowsOf(6);
    ColumnStack(5, 7, false).PlaceItem(rows, 2);
    // Three rows a column: 3 * 12 - 2 = 34 high, both columns hanging from 0 wherever the rows
    // started.
    EXPECT_TRUE(IsBox(UnionOf(std::span(rows).first(3)), {0, -34, 30, 0}));
    EXPECT_TRUE(IsBox(UnionOf(std::span(rows).last(3)), {37, -34, 67, 0}));
}

TEST(ColumnStack, KeepsAHeadingWithItsRowAndEndsTheColumnThatAnItemDoesNotOutgrow) {
    auto rows = RowsOf(6);
    // An even split would leave this heading at the foot of the first column, so it moves on
    // together with the row after it.
    rows[2].is_heading = true;
    ColumnStack(5, 7, false).PlaceItem(rows, 2);
    EXPECT_EQ(PerColumn(rows), (Counts{2, 4}));

    auto only = RowsOf(1), next = RowsOf(1);
    ColumnStack stack(5, 7, false);
    // One row cannot fill three columns, but asking for more than one still ends its column. The
    // next item goes to 37 and keeps the item gap of 5 above it, as StartColumn was not called.
    stack.PlaceItem(only, 3);
    stack.PlaceItem(next, 1);
    EXPECT_TRUE(IsBox(next[0].box, {37, -15, 67, -5}));
}

TEST(ReflowColumns, FillsEachColumnToTheFramesFoot) {
    const struct {
        double height;
        int heading;
        Counts expected;
    } cases[] = {
        {36, -1, {3, 2}}, {33.3, -1, {3, 2}}, {33.2, -1, {2, 2, 1}}, {36, 2, {2, 3}}, {5, -1, {1, 1, 1, 1, 1}}};
    for (const auto& c : cases) {
        auto rows = RowsOf(5);
        if (c.heading >= 0) rows[c.heading].is_heading = true;
        // The result is the number of blocks in the last column.
        EXPECT_EQ(ReflowColumns(rows, {0, 0, 100, c.height}, {.column_gap = 5, .tolerance = 0.75}), c.expected.back());
        EXPECT_EQ(PerColumn(rows), c.expected) << c.height;
        EXPECT_DOUBLE_EQ(UnionOf(rows).YMax, c.height);
    }
}

TEST(ReflowColumns, PutsTheTitleAboveTheColumnsByItsAlignment) {
    const std::pair<HorizontalAlignment, double> cases[] = {
        {HorizontalAlignment::Left, 35}, {HorizontalAlignment::Center, 45}, {HorizontalAlignment::Right, 90}};
    for (const auto& [alignment, left] : cases) {
        auto blocks = RowsOf(4);
        blocks[0].box.XMax = blocks[0].box.XMin + 10;
        ReflowColumns(
            blocks, {0, 0, 100, 40},
            {.column_gap = 5, .right_to_left = true, .has_title = true, .title_gap = 8, .title_alignment = alignment});
        EXPECT_TRUE(IsBox(blocks[0].box, {left, 30, left + 10, 40}));
        EXPECT_TRUE(IsBox(blocks[2].box, {70, 0, 100, 10}));
        // The title ends at 30 and the gap of 8 puts the first rows at 22. Two rows reach down to
        // 0, so the last block opens a second column to the left.
        EXPECT_TRUE(IsBox(blocks[3].box, {35, 12, 65, 22}));
    }
}

TEST(BalanceColumns, FollowsTheFramesProportions) {
    const struct {
        int rows;
        WKSEnvelope frame;
        Counts expected;
    } cases[] = {
        {40, {0, 0, 100, 100}, {10, 10, 10, 10}},
        {37, {0, 0, 100, 100}, {10, 10, 10, 7}},
        {21, {0, 0, 140, 50}, {6, 6, 6, 3}},
        // Much of the frame's width would stay empty: fewer, longer columns.
        {10, {0, 0, 200, 20}, {3, 3, 3, 1}},
        // A last column of no more than a fifth is spread over the others.
        {21, {0, 0, 100, 30}, {6, 6, 6, 3}},
        {40, {0, 0, 1, 1000}, {40}},
        {40, {0, 0, 100, 0}, {40}},
    };
    for (const auto& c : cases) {
        auto rows = RowsOf(c.rows);
        BalanceColumns(rows, c.frame, {.column_gap = 5, .tolerance = 0.75});
        EXPECT_EQ(PerColumn(rows), c.expected) << c.rows << " in " << c.frame.Width() << " by " << c.frame.Height();
    }
}

TEST(ShareOutColumns, BreaksBetweenItemsWhereItCanAndInsideThemWhereItMust) {
    using Requests = std::vector<ColumnRequest>;
    // Round brackets matter: one(1, 10) is a single height of 10, while braces would make two
    // heights.
    const std::vector<double> one(1, 10), three(3, 10), eight(8, 10);
    EXPECT_EQ(ShareOutColumns({three, three}, 1), (Requests{{false, 1}, {false, 1}}));
    // The flag asks for a new column before the item, and the number says over how many columns
    // the item is spread.
    EXPECT_EQ(ShareOutColumns({three, three}, 2), (Requests{{false, 1}, {true, 1}}));
    // The single row stays above the eight, which are then spread over all three columns, as no
    // break between the items would even them out.
    EXPECT_EQ(ShareOutColumns({one, eight}, 3), (Requests{{false, 1}, {false, 3}}));
}

}  // namespace
}  // namespace oxar::test

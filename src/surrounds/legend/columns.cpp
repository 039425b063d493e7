#include "surrounds/legend/columns.h"

#include <algorithm>
#include <cmath>
#include <numeric>

namespace oxar::carto {
namespace {

/// No item is broken before this share of the column's target height is used.
constexpr double kLeastShareOfColumn = 0.1;
/// One more column is worth having when this much of a column's width would stay empty.
constexpr double kSpareColumnThreshold = 0.75;
/// A last column that is filled no further than this is spread over the others.
constexpr double kLastColumnThreshold = 0.2;

double GapBelow(std::span<const Block> blocks, size_t index) {
    return index + 1 < blocks.size() ? blocks[index].box.YMin - blocks[index + 1].box.YMax : 0;
}

/// Whether a block needs more height than there is room for. A heading needs room for all up to the first row below it.
bool NeedsMoreThan(double room, std::span<const Block> blocks, size_t index) {
    const double gap = GapBelow(blocks, index);
    double height = blocks[index].box.Height();
    while (height <= room && blocks[index].is_heading && ++index < blocks.size())
        height += blocks[index].box.Height() + gap;
    return height > room;
}

/// How many blocks go into a column of the target height of which some is used; at least one.
size_t CountForColumn(std::span<const Block> blocks, double used, double target) {
    for (size_t index = 0; index < blocks.size(); ++index) {
        if (index > 0 && used / target > kLeastShareOfColumn && NeedsMoreThan(target - used, blocks, index))
            return index;
        used += blocks[index].box.Height() + GapBelow(blocks, index);
    }
    return blocks.size();
}

double StartEdge(const WKSEnvelope& box, bool right_to_left) {
    return right_to_left ? box.XMax : box.XMin;
}

void PlaceTitle(WKSEnvelope& title, const WKSEnvelope& frame, double left_edge, HorizontalAlignment alignment) {
    double dx = left_edge - title.XMin;
    if (alignment == HorizontalAlignment::Center) dx = frame.Center().X - title.Center().X;
    if (alignment == HorizontalAlignment::Right) dx = frame.XMax - title.XMax;
    title.Move(dx, frame.YMax - title.YMax);
}

}  // namespace

WKSEnvelope UnionOf(std::span<const Block> blocks) {
    auto bounds = WKSEnvelope::Empty();
    for (const Block& block : blocks) bounds.Union(block.box);
    return bounds;
}

bool HasArea(const WKSEnvelope& box) {
    return box.Width() > 0 && box.Height() > 0;
}

void ColumnStack::StartColumn() {
    const double step = column_width_ + column_gap_;
    column_x_ += right_to_left_ ? -step : step;
    column_width_ = 0;
    cursor_y_ = 0;
}

void ColumnStack::PlaceItem(std::span<Block> blocks, int columns) {
    const double height = UnionOf(blocks).Height();
    const double half_a_row = height / static_cast<double>(blocks.size()) / 2;
    const double target = (height - cursor_y_) / std::max(columns, 1) + half_a_row;

    for (int column = 1; column < columns && !blocks.empty(); ++column) {
        const size_t count = CountForColumn(blocks, -cursor_y_, target);
        PlacePart(blocks.first(count), blocks.front().box.YMax);
        StartColumn();
        blocks = blocks.subspan(count);
    }
    if (!blocks.empty()) PlacePart(blocks, UnionOf(blocks).YMax);
    cursor_y_ -= item_gap_;
}

void ColumnStack::PlacePart(std::span<Block> part, double top) {
    const WKSEnvelope bounds = UnionOf(part);
    for (Block& block : part) block.box.Move(column_x_ - StartEdge(bounds, right_to_left_), cursor_y_ - top);
    column_width_ = std::max(column_width_, bounds.Width());
    cursor_y_ -= bounds.Height();
}

size_t ReflowColumns(std::span<Block> blocks, const WKSEnvelope& frame, const Flow& flow) {
    const size_t first = flow.has_title ? 1 : 0;
    if (first >= blocks.size()) return 0;

    const double top = flow.has_title ? frame.YMax - blocks.front().box.Height() - flow.title_gap : frame.YMax;
    double x = StartEdge(frame, flow.right_to_left);
    double y = top;
    double column_width = 0;
    size_t column_start = first;
    for (size_t index = first; index < blocks.size(); ++index) {
        if (NeedsMoreThan(y - frame.YMin + flow.tolerance, blocks, index)) {
            const double step = column_width + flow.column_gap;
            x += flow.right_to_left ? -step : step;
            y = top;
            column_width = 0;
            column_start = index;
        }
        const double gap = GapBelow(blocks, index);
        WKSEnvelope& box = blocks[index].box;
        box.Move(x - StartEdge(box, flow.right_to_left), y - box.YMax);
        column_width = std::max(column_width, box.Width());
        y = box.YMin - gap;
    }

    if (flow.has_title) {
        const double left_edge = std::min(frame.XMax, UnionOf(blocks.subspan(first)).XMin);
        PlaceTitle(blocks.front().box, frame, left_edge, flow.title_alignment);
    }
    return blocks.size() - column_start;
}

WKSEnvelope ScaledInto(const WKSEnvelope& content, const WKSEnvelope& frame) {
    const double excess = std::max(content.Width() / frame.Width(), content.Height() / frame.Height());
    // The side that binds is taken as it is, so that no rounding makes it look short.
    const bool height_binds = content.Height() / frame.Height() > content.Width() / frame.Width();
    return {frame.XMin, frame.YMin, height_binds ? frame.XMin + content.Width() / excess : frame.XMax,
            height_binds ? frame.YMax : frame.YMin + content.Height() / excess};
}

void BalanceColumns(std::span<Block> blocks, const WKSEnvelope& frame, const Flow& flow) {
    const WKSEnvelope content = UnionOf(blocks);
    if (!HasArea(content) || !HasArea(frame)) return;

    const auto count = static_cast<double>(blocks.size());
    const double width = content.Width();
    const double row_height = content.Height() / count;
    const auto box_for = [&](double columns, double rows) {
        return WKSEnvelope{frame.XMin, frame.YMin, frame.XMin + (columns - 1) * flow.column_gap + columns * width,
                           frame.YMin + rows * row_height};
    };

    // A first guess takes all rows to be alike.
    const double columns =
        std::max(1.0, std::round(std::sqrt(count * frame.Width() / frame.Height() * row_height / width)));
    double rows = std::ceil(count / columns);
    const WKSEnvelope guess = box_for(columns, rows);
    std::vector<Block> trial(blocks.begin(), blocks.end());
    const auto in_last_column = static_cast<double>(ReflowColumns(trial, guess, flow));

    // It is corrected once, by how it would fill the frame.
    const WKSEnvelope scaled = ScaledInto(UnionOf(trial), frame);
    if ((frame.Width() - scaled.Width()) / width > kSpareColumnThreshold) {
        rows += 1 - std::floor((2 * rows - in_last_column) / (columns + 1));
    } else if (in_last_column / rows > kLastColumnThreshold) {
        std::copy(trial.begin(), trial.end(), blocks.begin());
        return;
    } else if (guess.Height() > guess.Width() || columns <= 2 || frame.Height() > scaled.Height()) {
        rows += 1;
    } else {
        rows += 1 - std::floor((rows - in_last_column) / columns);
    }
    ReflowColumns(blocks, box_for(count / rows, rows), flow);
}

std::vector<ColumnRequest> ShareOutColumns(const std::vector<std::vector<double>>& items, int32_t columns) {
    double total = 0;
    for (const auto& rows : items) total = std::accumulate(rows.begin(), rows.end(), total);
    const double column_height = total / columns;

    std::vector<ColumnRequest> requests;
    double used = 0;
    for (const auto& rows : items) {
        ColumnRequest& request = requests.emplace_back();
        request.starts_column = used >= column_height;
        if (request.starts_column) used = 0;
        for (size_t index = 0; index < rows.size(); ++index) {
            used += rows[index];
            // A column that an item's last row fills is left for the next item to end.
            if (used < column_height || index == 0 || index + 1 == rows.size()) continue;
            if (request.column_count < INT16_MAX) ++request.column_count;
            used = 0;
        }
    }
    return requests;
}

}  // namespace oxar::carto

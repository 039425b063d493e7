/// The arithmetic of a legend's columns. It moves boxes, with y growing upwards; the legend moves its elements after
/// them.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "oxar/suite/coordinates.h"
#include "oxar/suite/symbols.h"

namespace oxar::carto {

/// The bounds of one element.
struct Block {
    WKSEnvelope box;
    /// A heading is never left at the foot of a column without what it heads.
    bool is_heading = false;
};

/// Empty for no blocks.
WKSEnvelope UnionOf(std::span<const Block> blocks);

/// Stacks items from the origin downwards, in columns that follow each other in the reading direction.
class ColumnStack {
public:
    ColumnStack(double item_gap, double column_gap, bool right_to_left)
        : item_gap_(item_gap), column_gap_(column_gap), right_to_left_(right_to_left) {}

    void StartColumn();
    /// Moves an item's blocks, of which there is at least one, to the end of the stack. It spreads them over at most
    /// `columns` columns of about equal height.
    void PlaceItem(std::span<Block> blocks, int columns);

private:
    void PlacePart(std::span<Block> part, double top);

    double item_gap_;
    double column_gap_;
    bool right_to_left_;
    /// The edge at which the current column starts.
    double column_x_ = 0;
    double column_width_ = 0;
    double cursor_y_ = 0;
};

/// How a single column is broken up to fit a frame.
struct Flow {
    double column_gap = 0;
    /// How far a block may reach below the frame.
    double tolerance = 0;
    bool right_to_left = false;
    /// Whether the first block is a title, which stays above all columns.
    bool has_title = false;
    double title_gap = 0;
    HorizontalAlignment title_alignment = HorizontalAlignment::Left;
};

/// Pours the blocks into as many columns of the frame's height as they need, keeping the gaps between them. Answers
/// how many are in the last column.
size_t ReflowColumns(std::span<Block> blocks, const WKSEnvelope& frame, const Flow& flow);

/// Pours the blocks into columns that together have about the frame's proportions, so that they need the least
/// shrinking. Nothing moves when the blocks or the frame have no area.
void BalanceColumns(std::span<Block> blocks, const WKSEnvelope& frame, const Flow& flow);

/// The largest box with the content's proportions that fits into the frame, at the frame's lower left corner.
WKSEnvelope ScaledInto(const WKSEnvelope& content, const WKSEnvelope& frame);

bool HasArea(const WKSEnvelope& box);

struct ColumnRequest {
    bool starts_column = false;
    int16_t column_count = 1;

    friend bool operator==(const ColumnRequest&, const ColumnRequest&) = default;
};

/// What each item, given by the heights of its rows, must ask for so that all fill `columns` equal columns.
std::vector<ColumnRequest> ShareOutColumns(const std::vector<std::vector<double>>& items, int32_t columns);

}  // namespace oxar::carto

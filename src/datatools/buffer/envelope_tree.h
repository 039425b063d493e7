#pragma once

#include <cstddef>
#include <span>
#include <vector>

#include "oxar/suite/coordinates.h"

namespace oxar::carto {

/// Finds the boxes of a fixed list that meet a given one. Boxes go by their positions in the list; empty ones are
/// left out.
class EnvelopeTree {
public:
    explicit EnvelopeTree(std::span<const WKSEnvelope> boxes);

    /// In no particular order. A common border counts as meeting.
    std::vector<size_t> Search(const WKSEnvelope& box) const;
    /// All positions, in an order that keeps neighbours together.
    std::vector<size_t> InSpatialOrder() const;

private:
    /// The middle node of a run is the root of that run, and the two halves beside it are its subtrees.
    struct Node {
        size_t position;
        WKSEnvelope box;
        WKSEnvelope subtree_bounds;
    };

    static void Arrange(std::span<Node> nodes);
    static void Collect(std::span<const Node> nodes, const WKSEnvelope& box, std::vector<size_t>& found);

    std::vector<Node> nodes_;
};

}  // namespace oxar::carto

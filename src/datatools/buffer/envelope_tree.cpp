/*
 * Keeps a balanced spatial tree in one flat array, where a node's children are found from its
 * place in a run instead of through pointers. Arrange and Collect must therefore split a run at
 * the same index, size / 2. Collect also relies on the bounds that Arrange stores at each root to
 * skip whole runs.
 */
#include "datatools/buffer/envelope_tree.h"

#include <algorithm>

namespace oxar::carto {

EnvelopeTree::EnvelopeTree(std::span<const WKSEnvelope> boxes) {
    for (size_t i = 0; i < boxes.size(); ++i) {
        if (!boxes[i].IsEmpty()) nodes_.push_back({i, boxes[i], boxes[i]});
    }
    Arrange(nodes_);
}

std::vector<size_t> EnvelopeTree::Search(const WKSEnvelope& box) const {
    std::vector<size_t> found;
    Collect(nodes_, box, found);
    return found;
}

std::vector<size_t> EnvelopeTree::InSpatialOrder() const {
    std::vector<size_t> positions;
    positions.reserve(nodes_.size());
    for (const Node& node : nodes_) positions.push_back(node.position);
    return positions;
}

void EnvelopeTree::Arrange(std::span<Node> nodes) {
    if (nodes.empty()) return;
    WKSEnvelope bounds = WKSEnvelope::Empty();
    for (const Node& node : nodes) bounds.Union(node.box);

    const auto axis = bounds.Width() > bounds.Height() ? &WKSPoint::X : &WKSPoint::Y;
    const auto comes_first = [&](const Node& a, const Node& b) { return a.box.Center().*axis < b.box.Center().*axis; };
    const size_t middle = nodes.size() / 2;
    // Of five nodes, the one with the third smallest centre lands at index 2, with two on either
    // side. Splitting by count keeps the depth logarithmic even when all centres coincide.
    std::nth_element(nodes.begin(), nodes.begin() + std::ssize(nodes) / 2, nodes.end(), comes_first);
    nodes[middle].subtree_bounds = bounds;
    Arrange(nodes.first(middle));
    Arrange(nodes.subspan(middle + 1));
}

void EnvelopeTree::Collect(std::span<const Node> nodes, const WKSEnvelope& box, std::vector<size_t>& found) {
    const size_t middle = nodes.size() / 2;
    if (nodes.empty() || !nodes[middle].subtree_bounds.Intersects(box)) return;
    if (nodes[middle].box.Intersects(box)) found.push_back(nodes[middle].position);
    Collect(nodes.first(middle), box, found);
    Collect(nodes.subspan(middle + 1), box, found);
}

}  // namespace oxar::carto

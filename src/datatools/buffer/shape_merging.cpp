/// Dissolving: a tree finds the groups of polygons that meet, and each group is united half by half.
#include <algorithm>
#include <numeric>

#include "datatools/buffer/buffer_run.h"
#include "datatools/buffer/envelope_tree.h"

namespace oxar::carto {
namespace {

/// So many polygons are united in one call, during which the run cannot be cancelled.
constexpr size_t kBatchSize = 32;

/// Groups of list positions, each known by its last member.
class Groups {
public:
    explicit Groups(size_t count) : later_(count) { std::iota(later_.begin(), later_.end(), size_t{0}); }

    size_t LastOf(size_t member) {
        while (later_[member] != member) member = later_[member] = later_[later_[member]];
        return member;
    }

    void Join(size_t a, size_t b) {
        const size_t first = LastOf(a), second = LastOf(b);
        later_[std::min(first, second)] = std::max(first, second);
    }

private:
    std::vector<size_t> later_;
};

/// For each position, the members of the group that ends there, with neighbours next to each other.
std::vector<std::vector<size_t>> FindOverlappingPolygons(const ShapeList& shapes) {
    std::vector<WKSEnvelope> bounds;
    for (const auto& shape : shapes) bounds.push_back(IsPolygon(shape) ? BoundsOf(shape) : WKSEnvelope::Empty());
    const EnvelopeTree tree(bounds);
    const std::vector<size_t> polygons = tree.InSpatialOrder();

    Groups groups(shapes.size());
    for (const size_t i : polygons) {
        const auto relations = shapes[i].As<IRelationalOperator>();
        for (const size_t other : tree.Search(bounds[i])) {
            if (other <= i || groups.LastOf(other) == groups.LastOf(i)) continue;
            if (!Get(relations, &IRelationalOperator::Disjoint, shapes[other])) groups.Join(i, other);
        }
        // The tests have built an index, which is larger than the shape.
        if (const auto indexed = shapes[i].As<IPreparableShape>()) indexed->SetPrepared(VARIANT_FALSE);
    }

    std::vector<std::vector<size_t>> members(shapes.size());
    for (const size_t i : polygons) members[groups.LastOf(i)].push_back(i);
    return members;
}

class Merger {
public:
    Merger(const ShapeList& shapes, bool already_simplified, BufferProgress& progress)
        : shapes_(shapes), already_simplified_(already_simplified), progress_(progress) {}

    /// `united` is left null when the union fails. A group of n members counts n - 1 items, each just before the
    /// union that takes it in, so that the largest unions, which come last, can be cancelled too.
    HRESULT Unite(std::span<const size_t> members, ComPtr<IGeometry>& united) {
        ShapeList pieces;
        if (members.size() <= kBatchSize) {
            OXAR_RETURN_IF_FAILED(CountItems(members.size() - 1));
            for (const size_t member : members) pieces.push_back(shapes_[member]);
        } else {
            pieces.resize(2);
            OXAR_RETURN_IF_FAILED(Unite(members.first(members.size() / 2), pieces.front()));
            OXAR_RETURN_IF_FAILED(Unite(members.subspan(members.size() / 2), pieces.back()));
            OXAR_RETURN_IF_FAILED(CountItems(1));
        }
        united = UnionOf(pieces);
        if (!united && !already_simplified_) {
            for (const auto& piece : pieces) ForceSimplify(piece);
            united = UnionOf(pieces);
        }
        return S_OK;
    }

    /// Every entry of the list is an item of the step, except the last, which has nothing to merge into.
    HRESULT CountItems(size_t count) {
        for (; count > 0 && progress_.ItemsCounted() + 1 < shapes_.size(); --count) {
            OXAR_RETURN_IF_FAILED(progress_.NextItem(shapes_.size()));
        }
        return S_OK;
    }

private:
    const ShapeList& shapes_;
    bool already_simplified_;
    BufferProgress& progress_;
};

}  // namespace

HRESULT UnionShapes(ShapeList& shapes, bool always_simplify, BufferProgress& progress) {
    return UniteGroups(shapes, shapes, always_simplify, progress);
}

HRESULT UniteGroups(const ShapeList& grouped, ShapeList& shapes, bool always_simplify, BufferProgress& progress) {
    for (const auto& shape : grouped) SimplifyIfNeeded(shape, always_simplify);
    if (&grouped != &shapes) {
        for (const auto& shape : shapes) SimplifyIfNeeded(shape, always_simplify);
    }
    const auto groups = FindOverlappingPolygons(grouped);
    Merger merger(shapes, always_simplify, progress);
    for (size_t last = 0; last < groups.size(); ++last) {
        if (groups[last].size() < 2) continue;
        ComPtr<IGeometry> united;
        OXAR_RETURN_IF_FAILED(merger.Unite(groups[last], united));
        if (!united) continue;
        for (const size_t member : groups[last]) shapes[member] = nullptr;
        shapes[last] = united;
    }
    // What is left to count needed no merging.
    return merger.CountItems(shapes.size());
}

}  // namespace oxar::carto

/// Dissolving: a tree finds the groups of polygons that meet, and each group is united by one union.
#include <algorithm>
#include <atomic>
#include <mutex>
#include <numeric>

#include "datatools/buffer/buffer_run.h"
#include "datatools/buffer/envelope_tree.h"
#include "datatools/buffer/parallel.h"

namespace oxar::carto {
namespace {

/// Shapes asked about their neighbours that pay for a thread of their own.
constexpr size_t kAskedPerThread = 16;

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

    // Of each pair whose bounds meet, the larger shape is asked: its index then serves all its pairs, and only the
    // smaller is copied for each test. Its pairs are asked one after another, and it lets its index go after the last.
    std::vector<int32_t> sizes(shapes.size());
    std::vector<size_t> rank(shapes.size());
    for (size_t k = 0; k < polygons.size(); ++k) {
        sizes[polygons[k]] = Get(As<IPointCollection>(shapes[polygons[k]]), &IPointCollection::GetPointCount);
        rank[polygons[k]] = k;
    }
    std::vector<std::pair<size_t, size_t>> pairs;
    for (const size_t i : polygons) {
        for (const size_t other : tree.Search(bounds[i])) {
            if (other <= i) continue;
            pairs.push_back(sizes[i] < sizes[other] ? std::pair(other, i) : std::pair(i, other));
        }
    }
    std::ranges::stable_sort(pairs, std::less{}, [&](const auto& pair) { return rank[pair.first]; });

    // The pairs of each asked shape are one item, and the items are shared out among threads: a shape's index serves
    // one thread at a time. Pairs found in one group meanwhile are skipped; which ones that is depends on the threads,
    // but the groups do not.
    std::vector<size_t> firsts;
    for (size_t k = 0; k < pairs.size(); ++k) {
        if (k == 0 || pairs[k].first != pairs[k - 1].first) firsts.push_back(k);
    }
    firsts.push_back(pairs.size());
    Groups groups(shapes.size());
    std::mutex groups_mutex;
    const auto apart = [&](size_t a, size_t b) {
        const std::lock_guard lock(groups_mutex);
        return groups.LastOf(a) != groups.LastOf(b);
    };
    // A test that fails counts as a meeting, and so nothing here fails.
    ForEachNumber(
        firsts.size() - 1,
        [&](size_t item) {
            const size_t asked = pairs[firsts[item]].first;
            for (size_t k = firsts[item]; k < firsts[item + 1]; ++k) {
                const size_t other = pairs[k].second;
                if (apart(asked, other) &&
                    !Get(shapes[asked].As<IRelationalOperator>(), &IRelationalOperator::Disjoint, shapes[other])) {
                    const std::lock_guard lock(groups_mutex);
                    groups.Join(asked, other);
                }
            }
            // The tests have built an index, which is larger than the shape.
            if (const auto indexed = shapes[asked].As<IPreparableShape>()) indexed->SetPrepared(VARIANT_FALSE);
        },
        [] { return S_OK; }, kAskedPerThread);

    std::vector<std::vector<size_t>> members(shapes.size());
    for (const size_t i : polygons) members[groups.LastOf(i)].push_back(i);
    return members;
}

/// Null when it fails. The union itself shares a large group out among threads.
ComPtr<IGeometry> UniteGroup(const ShapeList& shapes, std::span<const size_t> members, bool already_simplified,
                             const ShapeList* cores, const WKSEnvelope& world) {
    if (cores) {
        if (auto united = UnionOf(ThinnedRings(shapes, *cores, members, world))) return united;
    }
    ShapeList pieces;
    for (const size_t member : members) pieces.push_back(shapes[member]);
    auto united = UnionOf(pieces);
    if (!united && !already_simplified) {
        for (const auto& piece : pieces) ForceSimplify(piece);
        united = UnionOf(pieces);
    }
    return united;
}

}  // namespace

HRESULT UnionShapes(ShapeList& shapes, bool always_simplify, BufferProgress& progress) {
    return UniteGroups(shapes, shapes, always_simplify, progress);
}

HRESULT UniteGroups(ShapeList grouped, ShapeList& shapes, bool always_simplify, BufferProgress& progress,
                    const ShapeList* cores, const WKSEnvelope& world) {
    for (const auto& shape : grouped) SimplifyIfNeeded(shape, always_simplify);
    for (size_t i = 0; i < shapes.size(); ++i) {
        if (i >= grouped.size() || shapes[i] != grouped[i]) SimplifyIfNeeded(shapes[i], always_simplify);
    }
    const auto groups = FindOverlappingPolygons(grouped);
    grouped = {};
    // The groups to unite, largest first, so that the longest unions start first.
    std::vector<size_t> lasts;
    for (size_t last = 0; last < groups.size(); ++last) {
        if (groups[last].size() > 1) lasts.push_back(last);
    }
    std::ranges::stable_sort(lasts, std::greater{}, [&](size_t last) { return groups[last].size(); });

    // A group of n members counts n - 1 items, and so every entry is an item but the last, which has nothing to
    // merge into. The groups are united side by side, and counted on this thread as they end.
    const size_t most_items = shapes.size() - std::min<size_t>(shapes.size(), 1);
    const auto count_items = [&](size_t count) {
        for (; count > 0 && progress.ItemsCounted() < most_items; --count) {
            OXAR_RETURN_IF_FAILED(progress.NextItem(shapes.size()));
        }
        return S_OK;
    };
    ShapeList united(lasts.size());
    std::atomic<size_t> items_united = 0;
    size_t items_counted = 0;
    OXAR_RETURN_IF_FAILED(ForEachNumber(
        lasts.size(),
        [&](size_t k) {
            united[k] = UniteGroup(shapes, groups[lasts[k]], always_simplify, cores, world);
            items_united += groups[lasts[k]].size() - 1;
        },
        [&] {
            const size_t now = items_united;
            const HRESULT result = count_items(now - items_counted);
            items_counted = now;
            return result;
        },
        1));
    for (size_t k = 0; k < lasts.size(); ++k) {
        if (!united[k]) continue;  // The group stays as it is.
        for (const size_t member : groups[lasts[k]]) shapes[member] = nullptr;
        shapes[lasts[k]] = united[k];
    }
    // What is left to count needed no merging.
    return count_items(shapes.size());
}

}  // namespace oxar::carto

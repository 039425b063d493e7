#include "suite/geometry/topology.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <bit>
#include <cmath>
#include <exception>
#include <iterator>
#include <memory>
#include <mutex>
#include <numbers>
#include <numeric>
#include <optional>
#include <thread>
#include <tuple>
#include <unordered_set>

#include "suite/geometry/geos.h"

namespace oxar::suite {
namespace {

using Overlay = GEOSGeometry* (*)(GEOSContextHandle_t, const GEOSGeometry*, const GEOSGeometry*);

/// With `within_a`, only what of `b` reaches into the bounds of `a` takes part, which is all that a difference needs.
/// The overlay would cut the rest away itself, but it places the loose rings of `a` in the whole of `b`, and so
/// indexed all of the world's coasts again for each small shape that was cut from them.
Shape Combine(Overlay overlay, const Shape& a, const Shape& b, ShapeKind kind, bool within_a = false) {
    const auto second = [&](const Shape& shape) { return within_a ? ToGeos(shape, a.Bounds()) : ToGeos(shape); };
    GeosPtr result(overlay(GeosContext(), ToGeos(a).get(), second(b).get()));
    if (!result) result = OwnGeos(overlay(GeosContext(), ToGeos(Repaired(a)).get(), second(Repaired(b)).get()));
    return FromGeos(result.get(), kind);
}

/// How far the area of a coverage's union may stray from the sum of its members' areas, as a part of that sum. That is
/// a thousand times the rounding seen when uniting the counties of a state; the one sliver of overlap among them, of
/// 100 square metres, strays two thousand times as far.
constexpr double kCoverageAreaTolerance = 1e-12;

/// Below so many points in all, work on groups of polygons is not shared out among threads.
constexpr size_t kPointsForThreads = 100'000;
constexpr unsigned kMostThreads = 4;

/// Runs `work` for the position of each item, the heaviest first, on several threads when the items weigh enough in
/// all. Each `work` must touch only what belongs to its item. The first failure is thrown once all have ended.
template <class Items, class Weight, class Work>
void ForEachHeaviestFirst(const Items& items, const Weight& weight, const Work& work) {
    std::vector<size_t> weights, order(items.size());
    size_t total = 0;
    for (const auto& item : items) total += weights.emplace_back(weight(item));
    std::iota(order.begin(), order.end(), size_t{0});
    std::ranges::stable_sort(order, std::greater{}, [&](size_t k) { return weights[k]; });
    const size_t threads = total < kPointsForThreads
                               ? 1
                               : std::min<size_t>({kMostThreads, std::thread::hardware_concurrency(), items.size()});
    std::atomic<size_t> next = 0;
    std::atomic<bool> stop = false;
    std::atomic_flag failed;
    std::exception_ptr failure;
    const auto run = [&] {
        for (size_t i; !stop && (i = next++) < order.size();) {
            try {
                work(order[i]);
            } catch (...) {
                if (!failed.test_and_set()) failure = std::current_exception();
                stop = true;
            }
        }
    };
    {
        std::vector<std::jthread> others;
        for (size_t t = 1; t < threads; ++t) others.emplace_back(run);
        run();
    }
    if (failure) std::rethrow_exception(failure);
}

/// Polygons that meet only along edges that they have in common, as the counties of a state do, unite by dropping
/// those edges, which is far cheaper than an overlay. That union is kept only when it is what the overlay would give:
/// it and every member are valid and its area is the members' sum. An overlap fails that test, and so do edges that
/// cross or run along each other without common vertices. Null when the overlay has to decide.
GeosPtr UnitedCoverage(const GEOSGeometry* members) {
    const GEOSContextHandle_t geos = GeosContext();
    double total = 0;
    const int count = GEOSGetNumGeometries_r(geos, members);
    for (int i = 0; i < count; ++i) {
        const GEOSGeometry* member = GEOSGetGeometryN_r(geos, members, i);
        const int type = GEOSGeomTypeId_r(geos, member);
        double area = 0;
        if ((type != GEOS_POLYGON && type != GEOS_MULTIPOLYGON) || !GEOSArea_r(geos, member, &area)) return nullptr;
        total += area;
    }
    GeosPtr united(GEOSCoverageUnion_r(geos, members));
    double area = 0;
    if (!united || !GEOSArea_r(geos, united.get(), &area) ||
        !(std::abs(area - total) <= kCoverageAreaTolerance * total))
        return nullptr;
    if (GEOSisValid_r(geos, united.get()) != 1) return nullptr;
    for (int i = 0; i < count; ++i) {
        if (GEOSisValid_r(geos, GEOSGetGeometryN_r(geos, members, i)) != 1) return nullptr;
    }
    return united;
}

/// How many edges `SharesEdges` looks for elsewhere.
constexpr size_t kEdgeSample = 64;

/// An edge whichever way it runs.
struct Edge {
    Edge(WKSPoint a, WKSPoint b) : from(a), to(b) {
        if (b.X < a.X || (b.X == a.X && b.Y < a.Y)) std::swap(from, to);
    }
    friend bool operator==(const Edge&, const Edge&) = default;
    size_t Hash() const {
        constexpr uint64_t kMix = 0x9e3779b97f4a7c15;
        return static_cast<size_t>(((std::bit_cast<uint64_t>(from.X) * kMix) ^ std::bit_cast<uint64_t>(from.Y)) * kMix);
    }
    WKSPoint from, to;
};

template <class Visit>
void ForEachEdge(std::span<const Shape* const> shapes, const Visit& visit) {
    for (const Shape* shape : shapes) {
        if (shape->Kind() != ShapeKind::Areas) continue;
        for (size_t i = 0; i < shape->PartCount(); ++i) {
            const std::span<const WKSPoint> ring = shape->Part(i);
            for (size_t j = 0; j < ring.size(); ++j) {
                const WKSPoint& next = j + 1 < ring.size() ? ring[j + 1] : ring.front();
                if (next != ring[j]) visit(Edge(ring[j], next));
            }
        }
    }
}

/// Whether the polygons look like a coverage: a quarter of a sample of their edges occur twice.
/// This costs little next to either union, and spares shapes that overlap, such as buffers, a coverage union that
/// would be slow to fail.
bool SharesEdges(std::span<const Shape* const> shapes) {
    size_t points = 0;
    for (const Shape* shape : shapes) {
        if (shape->Kind() == ShapeKind::Areas) points += shape->Points().size();
    }
    const size_t step = std::max<size_t>(1, points / kEdgeSample);
    std::vector<Edge> sample;
    size_t skipped = step;
    ForEachEdge(shapes, [&](const Edge& edge) {
        if (++skipped < step || sample.size() == kEdgeSample) return;
        sample.push_back(edge);
        skipped = 0;
    });
    if (sample.empty()) return false;

    // An open table, small enough to stay in the cache while every edge is looked up in it.
    constexpr size_t kSlots = 4 * kEdgeSample;
    constexpr int kFree = -1;
    std::array<int, kSlots> slots;
    slots.fill(kFree);
    for (size_t i = 0; i < sample.size(); ++i) {
        size_t slot = sample[i].Hash() % kSlots;
        while (slots[slot] != kFree) slot = (slot + 1) % kSlots;
        slots[slot] = static_cast<int>(i);
    }
    std::vector<int> uses(sample.size());
    ForEachEdge(shapes, [&](const Edge& edge) {
        for (size_t slot = edge.Hash() % kSlots; slots[slot] != kFree; slot = (slot + 1) % kSlots) {
            if (sample[slots[slot]] == edge) ++uses[slots[slot]];
        }
    });
    return 4 * std::ranges::count_if(uses, [](int count) { return count > 1; }) >= std::ssize(sample);
}

/// The same vertices in the same parts, each ring a shell or a hole alike.
bool SameShape(const Shape& a, const Shape& b) {
    if (!(a == b)) return false;
    for (size_t i = 0; i < a.PartCount(); ++i) {
        if (a.Role(i) != b.Role(i)) return false;
    }
    return true;
}

/// The shapes, each once: a repeat adds nothing to a union, and a coverage read twice would otherwise look like
/// polygons that overlap, which only the slow overlay unites.
std::vector<const Shape*> WithoutRepeats(std::span<const Shape* const> shapes) {
    // By their bits, which order even the bounds of an empty shape.
    const auto key = [](const Shape* shape) {
        const WKSEnvelope& box = shape->Bounds();
        return std::tuple(std::bit_cast<uint64_t>(box.XMin), std::bit_cast<uint64_t>(box.YMin),
                          std::bit_cast<uint64_t>(box.XMax), std::bit_cast<uint64_t>(box.YMax), shape->Points().size());
    };
    std::vector<const Shape*> sorted(shapes.begin(), shapes.end());
    std::ranges::stable_sort(sorted, [&](const Shape* a, const Shape* b) { return key(a) < key(b); });
    std::vector<bool> repeated(sorted.size());
    for (size_t first = 0; first < sorted.size();) {
        size_t end = first + 1;
        while (end < sorted.size() && key(sorted[end]) == key(sorted[first])) ++end;
        for (size_t i = first; i < end; ++i) {
            for (size_t j = first; j < i && !repeated[i]; ++j)
                repeated[i] = !repeated[j] && SameShape(*sorted[j], *sorted[i]);
        }
        first = end;
    }
    std::vector<const Shape*> kept;
    for (size_t i = 0; i < sorted.size(); ++i) {
        if (!repeated[i]) kept.push_back(sorted[i]);
    }
    if (kept.size() == shapes.size()) return {shapes.begin(), shapes.end()};
    // In their first order, which the overlay's result may depend on.
    std::unordered_set<const Shape*> keep(kept.begin(), kept.end());
    kept.clear();
    for (const Shape* shape : shapes) {
        if (keep.erase(shape)) kept.push_back(shape);
    }
    return kept;
}

/// Finds polygons by their bounds.
class PolygonTree {
public:
    /// The polygons must outlive the tree.
    explicit PolygonTree(const std::vector<GeosPolygon>& polygons)
        : positions_(polygons.size()), tree_(GEOSSTRtree_create_r(GeosContext(), kNodeCapacity)) {
        if (!tree_) throw GeosError();
        std::iota(positions_.begin(), positions_.end(), size_t{0});
        for (size_t& position : positions_)
            GEOSSTRtree_insert_r(GeosContext(), tree_.get(), polygons[position].geometry.get(), &position);
    }

    /// The positions, in ascending order, of the polygons whose bounds meet those of `geometry`.
    std::vector<size_t> Near(const GEOSGeometry* geometry) const {
        std::vector<size_t> found;
        const auto collect = [](void* position, void* list) {
            static_cast<std::vector<size_t>*>(list)->push_back(*static_cast<size_t*>(position));
        };
        GEOSSTRtree_query_r(GeosContext(), tree_.get(), geometry, collect, &found);
        std::ranges::sort(found);
        return found;
    }

private:
    static constexpr size_t kNodeCapacity = 10;
    struct TreeDeleter {
        void operator()(GEOSSTRtree* tree) const { GEOSSTRtree_destroy_r(GeosContext(), tree); }
    };

    /// The tree's items point here.
    std::vector<size_t> positions_;
    std::unique_ptr<GEOSSTRtree, TreeDeleter> tree_;
};

/// Groups of positions, each known by its last member.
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

    /// The members of each group that has any, each in ascending order.
    std::vector<std::vector<size_t>> Members() {
        std::vector<std::vector<size_t>> members(later_.size());
        for (size_t i = 0; i < later_.size(); ++i) members[LastOf(i)].push_back(i);
        std::erase_if(members, [](const auto& group) { return group.empty(); });
        return members;
    }

private:
    std::vector<size_t> later_;
};

/// Tells whether two polygons share a point. One of the two is asked, and indexed the first time: the larger, when it
/// has an index or will be asked often enough to pay for one, else the smaller. The index sorts all of a polygon's
/// edges; a test without one reads through them once. The nearer ground of a world's rings is met by each small band
/// only a few times, and was indexed in each of their cuts. Threads may ask at once: each polygon is asked by one at a
/// time, and all of them are read by any.
class Meetings {
public:
    explicit Meetings(const std::vector<GeosPolygon>& polygons)
        : polygons_(polygons),
          indexed_(polygons.size()),
          has_index_(std::make_unique<std::atomic<bool>[]>(polygons.size())),
          asking_(std::make_unique<std::mutex[]>(polygons.size())),
          partners_(polygons.size(), kPartnersForAnIndex) {
        sizes_.reserve(polygons.size());
        for (const GeosPolygon& polygon : polygons) {
            sizes_.push_back(GEOSGetNumCoordinates_r(GeosContext(), polygon.geometry.get()));
            KnowBounds(polygon.geometry.get());
        }
    }

    /// How many polygons each one will be tested with at most.
    void ExpectPartners(std::vector<size_t> partners) { partners_ = std::move(partners); }

    bool Meet(size_t a, size_t b) {
        if (!polygons_[a].bounds.Intersects(polygons_[b].bounds)) return false;
        if (sizes_[a] < sizes_[b]) std::swap(a, b);
        if (!has_index_[a] && (has_index_[b] || partners_[a] < kPartnersForAnIndex)) std::swap(a, b);
        const std::lock_guard lock(asking_[a]);
        return GeosAnswer(GEOSPreparedIntersects_r(GeosContext(), Indexed(a), polygons_[b].geometry.get()));
    }

    /// Lets the indexes of some polygons go.
    void Forget(std::span<const size_t> positions) {
        for (const size_t position : positions) {
            const std::lock_guard lock(asking_[position]);
            has_index_[position] = false;
            indexed_[position].reset();
        }
    }

    /// Whether `inner` lies within `outer` and touches none of its rings.
    bool HoldsWell(size_t outer, size_t inner) {
        if (!polygons_[outer].bounds.Contains(polygons_[inner].bounds)) return false;
        const std::lock_guard lock(asking_[outer]);
        return GeosAnswer(
            GEOSPreparedContainsProperly_r(GeosContext(), Indexed(outer), polygons_[inner].geometry.get()));
    }

private:
    /// While `a` is asked.
    const GEOSPreparedGeometry* Indexed(size_t a) {
        if (!indexed_[a]) indexed_[a].reset(GEOSPrepare_r(GeosContext(), polygons_[a].geometry.get()));
        if (!indexed_[a]) throw GeosError();
        has_index_[a] = true;
        return indexed_[a].get();
    }

    /// Tests of the larger polygon that pay for its index.
    static constexpr size_t kPartnersForAnIndex = 8;

    const std::vector<GeosPolygon>& polygons_;
    std::vector<int> sizes_;
    std::vector<PreparedGeosPtr> indexed_;
    std::unique_ptr<std::atomic<bool>[]> has_index_;
    std::unique_ptr<std::mutex[]> asking_;
    std::vector<size_t> partners_;
};

/// The positions of the polygons in groups such that no polygon meets one of another group; `tested` tells which
/// pairs matter. With `share_out`, the tests of many points are shared out among threads.
template <class Tested>
std::vector<std::vector<size_t>> MeetingGroups(const std::vector<GeosPolygon>& polygons, Meetings& meetings,
                                               const Tested& tested, bool share_out = false) {
    const PolygonTree tree(polygons);
    std::vector<std::vector<size_t>> near(polygons.size());
    std::vector<size_t> partners(polygons.size());
    for (size_t i = 0; i < polygons.size(); ++i) {
        for (const size_t other : tree.Near(polygons[i].geometry.get())) {
            if (other <= i || !tested(i, other)) continue;
            near[i].push_back(other);
            ++partners[i];
            ++partners[other];
        }
    }
    meetings.ExpectPartners(std::move(partners));
    Groups groups(polygons.size());
    if (!share_out) {
        for (size_t i = 0; i < polygons.size(); ++i) {
            for (const size_t other : near[i]) {
                if (groups.LastOf(other) != groups.LastOf(i) && meetings.Meet(i, other)) groups.Join(i, other);
            }
        }
        return groups.Members();
    }
    // Pairs found in one group meanwhile are skipped; which ones that is depends on the threads, but the groups do not.
    std::mutex joining;
    const auto apart = [&](size_t a, size_t b) {
        const std::lock_guard lock(joining);
        return groups.LastOf(a) != groups.LastOf(b);
    };
    const std::vector<size_t> positions = [&] {
        std::vector<size_t> all(polygons.size());
        std::iota(all.begin(), all.end(), size_t{0});
        return all;
    }();
    ForEachHeaviestFirst(
        positions,
        [&](size_t i) {
            size_t points = 0;
            for (const size_t other : near[i])
                points += GEOSGetNumCoordinates_r(GeosContext(), polygons[other].geometry.get());
            return near[i].empty() ? 0 : points + GEOSGetNumCoordinates_r(GeosContext(), polygons[i].geometry.get());
        },
        [&](size_t i) {
            for (const size_t other : near[i]) {
                if (apart(i, other) && meetings.Meet(i, other)) {
                    const std::lock_guard lock(joining);
                    groups.Join(i, other);
                }
            }
        });
    return groups.Members();
}

WKSEnvelope BoundsOfGeos(const GEOSGeometry* geometry) {
    const GEOSContextHandle_t geos = GeosContext();
    WKSEnvelope box;
    if (!GEOSGeom_getXMin_r(geos, geometry, &box.XMin) || !GEOSGeom_getXMax_r(geos, geometry, &box.XMax) ||
        !GEOSGeom_getYMin_r(geos, geometry, &box.YMin) || !GEOSGeom_getYMax_r(geos, geometry, &box.YMax))
        throw GeosError();
    return box;
}

/// A ring of a polygon, and its bounds.
struct GeosRing {
    GeosPtr ring;
    WKSEnvelope bounds;
};

GeosRing CopyRing(const GEOSGeometry* ring, bool reversed) {
    GeosPtr copy = OwnGeos(reversed ? GEOSReverse_r(GeosContext(), ring) : GEOSGeom_clone_r(GeosContext(), ring));
    const WKSEnvelope bounds = BoundsOfGeos(copy.get());
    return {std::move(copy), bounds};
}

GeosPtr MakeGeosPolygon(GeosRing shell, std::vector<GeosRing> holes) {
    std::vector<GEOSGeometry*> rings;
    rings.reserve(holes.size());
    for (GeosRing& hole : holes) rings.push_back(hole.ring.release());
    return OwnGeos(GEOSGeom_createPolygon_r(GeosContext(), shell.ring.release(), rings.data(),
                                            static_cast<unsigned>(rings.size())));
}

/// A polygon less polygons that lie well within it, each touching none of its rings nor any other: their outer rings
/// become its holes, and their holes islands, each with those holes that lie in it. No overlay is needed.
GeosPtr CutOutInner(const GEOSGeometry* outer, std::span<const GEOSGeometry* const> inner) {
    const GEOSContextHandle_t geos = GeosContext();
    std::vector<GeosRing> holes, islands;
    for (int i = 0; i < GEOSGetNumInteriorRings_r(geos, outer); ++i)
        holes.push_back(CopyRing(GEOSGetInteriorRingN_r(geos, outer, i), false));
    for (const GEOSGeometry* polygon : inner) {
        holes.push_back(CopyRing(GEOSGetExteriorRing_r(geos, polygon), true));
        for (int i = 0; i < GEOSGetNumInteriorRings_r(geos, polygon); ++i)
            islands.push_back(CopyRing(GEOSGetInteriorRingN_r(geos, polygon, i), true));
    }
    GeosRing shell = CopyRing(GEOSGetExteriorRing_r(geos, outer), false);
    if (islands.empty()) return MakeGeosPolygon(std::move(shell), std::move(holes));

    // Each hole goes to the smallest island that holds it, or else to the outer shell. Rings touch at most at points.
    std::vector<GeosPtr> areas;
    std::vector<PreparedGeosPtr> indexed;
    std::vector<double> sizes;
    for (const GeosRing& island : islands) {
        areas.push_back(MakeGeosPolygon(CopyRing(island.ring.get(), false), {}));
        indexed.emplace_back(GEOSPrepare_r(geos, areas.back().get()));
        if (!indexed.back()) throw GeosError();
        double area = 0;
        if (!GEOSArea_r(geos, areas.back().get(), &area)) throw GeosError();
        sizes.push_back(area);
    }
    std::vector<std::vector<GeosRing>> island_holes(islands.size());
    std::vector<GeosRing> shell_holes;
    for (GeosRing& hole : holes) {
        std::optional<size_t> holder;
        for (size_t k = 0; k < islands.size(); ++k) {
            if (!islands[k].bounds.Contains(hole.bounds) || (holder && sizes[k] >= sizes[*holder])) continue;
            if (GeosAnswer(GEOSPreparedContains_r(geos, indexed[k].get(), hole.ring.get()))) holder = k;
        }
        (holder ? island_holes[*holder] : shell_holes).push_back(std::move(hole));
    }
    std::vector<GeosPtr> polygons;
    polygons.push_back(MakeGeosPolygon(std::move(shell), std::move(shell_holes)));
    for (size_t k = 0; k < islands.size(); ++k)
        polygons.push_back(MakeGeosPolygon(std::move(islands[k]), std::move(island_holes[k])));
    return CollectGeos(GEOS_MULTIPOLYGON, std::move(polygons));
}

/// Throws `GeosError` for a polygon whose rings cross, which only an overlay, or a repair, makes whole. The shortcuts
/// that take polygons as they are call it for each that no overlay sees.
void RequireValid(const GEOSGeometry* polygon) {
    if (!GeosAnswer(GEOSisValid_r(GeosContext(), polygon))) throw GeosError();
}

/// The polygons at some positions, as one geometry.
GeosPtr Collect(std::vector<GeosPolygon>& polygons, std::span<const size_t> positions) {
    if (positions.size() == 1) return std::move(polygons[positions.front()].geometry);
    std::vector<GeosPtr> members;
    for (const size_t position : positions) members.push_back(std::move(polygons[position].geometry));
    return CollectGeos(GEOS_MULTIPOLYGON, std::move(members));
}

/// The polygons of a polygonal geometry, each with the bounds of its shell.
std::vector<GeosPolygon> PolygonsOf(const GEOSGeometry* geometry) {
    const GEOSContextHandle_t geos = GeosContext();
    std::vector<GeosPolygon> polygons;
    for (int i = 0; i < GEOSGetNumGeometries_r(geos, geometry); ++i) {
        const GEOSGeometry* member = GEOSGetGeometryN_r(geos, geometry, i);
        const int type = GEOSGeomTypeId_r(geos, member);
        if (type == GEOS_MULTIPOLYGON || type == GEOS_GEOMETRYCOLLECTION) {
            std::ranges::move(PolygonsOf(member), std::back_inserter(polygons));
            continue;
        }
        if (type != GEOS_POLYGON || GEOSisEmpty_r(geos, member)) continue;
        GeosPtr polygon = OwnGeos(GEOSGeom_clone_r(geos, member));
        const WKSEnvelope bounds = BoundsOfGeos(polygon.get());
        polygons.push_back({std::move(polygon), bounds});
    }
    return polygons;
}

/// Of a group of polygons to cut and polygons to cut them by, which cutters can simply become holes: for each polygon
/// to cut, those that lie well within it and meet no other cutter. Any other cutter is in `overlaid`.
struct HeldCutters {
    std::vector<std::vector<size_t>> inner;
    std::vector<size_t> overlaid;
};

HeldCutters HoldCutters(Meetings& meetings, std::span<const size_t> cut, std::span<const size_t> cutters) {
    HeldCutters held{std::vector<std::vector<size_t>>(cut.size()), {}};
    for (const size_t cutter : cutters) {
        const auto holder = std::ranges::find_if(cut, [&](size_t outer) { return meetings.HoldsWell(outer, cutter); });
        if (holder == cut.end()) {
            held.overlaid.push_back(cutter);
            continue;
        }
        // Two holes of one polygon that touch twice would cut off what lies between them, and so both are overlaid.
        auto& inner = held.inner[holder - cut.begin()];
        const auto met = std::ranges::find_if(inner, [&](size_t other) { return meetings.Meet(other, cutter); });
        if (met != inner.end()) {
            held.overlaid.push_back(*met);
            held.overlaid.push_back(cutter);
            inner.erase(met);
            continue;
        }
        inner.push_back(cutter);
    }
    // A hole must also keep clear of what the overlay changes; each cutter that it meets takes it into the overlay,
    // where it may meet others in turn.
    for (size_t checked = 0; checked < held.overlaid.size(); ++checked) {
        for (auto& inner : held.inner) {
            std::erase_if(inner, [&](size_t cutter) {
                if (!meetings.Meet(cutter, held.overlaid[checked])) return false;
                held.overlaid.push_back(cutter);
                return true;
            });
        }
    }
    return held;
}

/// `outer` with those `inner` polygons cut out, which lie well within it, meet none of its rings nor each other.
GeosPtr CutOutHeld(GeosPtr outer, std::span<const GEOSGeometry* const> inner) {
    return inner.empty() ? std::move(outer) : CutOutInner(outer.get(), inner);
}

/// The parts of the cut polygons that the cutters leave. Cutters that lie well within a polygon simply become its
/// holes; only the others are overlaid, so that an overlay at the date line, where the nearer ground shares the edge
/// of the farther rings, neither works through the rest of that ground nor places each of its polygons as a hole.
/// Null when the overlay fails.
std::optional<std::vector<GeosPtr>> CutGroup(std::vector<GeosPolygon>& polygons, Meetings& meetings,
                                             std::span<const size_t> cut, std::span<const size_t> cutters) {
    const HeldCutters held = HoldCutters(meetings, cut, cutters);
    // The group has no more tests, and its indexes would outlast the overlay.
    meetings.Forget(cut);
    meetings.Forget(cutters);
    const auto inner_of = [&](std::span<const size_t> positions) {
        std::vector<const GEOSGeometry*> inner;
        for (const size_t position : positions) {
            RequireValid(polygons[position].geometry.get());
            inner.push_back(polygons[position].geometry.get());
        }
        return inner;
    };
    std::vector<GeosPtr> pieces;
    if (held.overlaid.empty()) {
        for (size_t k = 0; k < cut.size(); ++k) {
            RequireValid(polygons[cut[k]].geometry.get());
            pieces.push_back(CutOutHeld(std::move(polygons[cut[k]].geometry), inner_of(held.inner[k])));
        }
        return pieces;
    }

    std::vector<size_t> inner;
    for (const auto& own : held.inner) inner.insert(inner.end(), own.begin(), own.end());
    const std::vector<const GEOSGeometry*> holes = inner_of(inner);
    std::optional<std::vector<GeosPolygon>> left = [&]() -> std::optional<std::vector<GeosPolygon>> {
        // The inputs go once the overlay is done.
        const GeosPtr whole = Collect(polygons, cut), cutter = Collect(polygons, held.overlaid);
        const GeosPtr rest(GEOSDifference_r(GeosContext(), whole.get(), cutter.get()));
        if (!rest) return std::nullopt;
        return PolygonsOf(rest.get());
    }();
    if (!left) return std::nullopt;
    std::vector<GeosPolygon>& parts = *left;
    // Each hole lies well within one part of what is left: the one whose bounds hold it, or when several do, the one
    // that holds it. The largest of those is left to the last, and is not asked.
    std::vector<int> sizes;
    for (const GeosPolygon& part : parts) sizes.push_back(GEOSGetNumCoordinates_r(GeosContext(), part.geometry.get()));
    std::vector<std::vector<const GEOSGeometry*>> parts_inner(parts.size());
    std::vector<PreparedGeosPtr> indexed(parts.size());
    for (size_t h = 0; h < holes.size(); ++h) {
        const WKSEnvelope& bounds = polygons[inner[h]].bounds;
        std::vector<size_t> candidates;
        for (size_t k = 0; k < parts.size(); ++k) {
            if (parts[k].bounds.Contains(bounds)) candidates.push_back(k);
        }
        std::ranges::stable_sort(candidates, std::less{}, [&](size_t k) { return sizes[k]; });
        while (candidates.size() > 1) {
            const size_t k = candidates.front();
            if (!indexed[k]) indexed[k].reset(GEOSPrepare_r(GeosContext(), parts[k].geometry.get()));
            if (!indexed[k]) throw GeosError();
            if (GeosAnswer(GEOSPreparedContainsProperly_r(GeosContext(), indexed[k].get(), holes[h]))) break;
            candidates.erase(candidates.begin());
        }
        if (candidates.empty()) throw GeosError();
        parts_inner[candidates.front()].push_back(holes[h]);
    }
    for (size_t k = 0; k < parts.size(); ++k)
        pieces.push_back(CutOutHeld(std::move(parts[k].geometry), parts_inner[k]));
    return pieces;
}

/// Polygons this many or fewer, or a group of fewer points, are united by one overlay, and on one thread.
constexpr size_t kPolygonsInOneOverlay = 8;
constexpr unsigned kMostUnionThreads = 8;

size_t PointsOf(const std::vector<GeosPolygon>& polygons) {
    size_t points = 0;
    for (const GeosPolygon& polygon : polygons)
        points += GEOSGetNumCoordinates_r(GeosContext(), polygon.geometry.get());
    return points;
}

WKSEnvelope BoundsOfAll(const std::vector<GeosPolygon>& polygons) {
    WKSEnvelope bounds = WKSEnvelope::Empty();
    for (const GeosPolygon& polygon : polygons) bounds.Union(polygon.bounds);
    return bounds;
}

/// The polygons of a union, or none when GEOS fails.
using United = std::optional<std::vector<GeosPolygon>>;

United PolygonsOfUnion(GEOSGeometry* result) {
    if (!result) return std::nullopt;
    return PolygonsOf(GeosPtr(result).get());
}

United UniteInOne(std::vector<GeosPolygon> polygons) {
    std::vector<GeosPtr> members;
    for (GeosPolygon& polygon : polygons) members.push_back(std::move(polygon.geometry));
    const GeosPtr all = CollectGeos(GEOS_GEOMETRYCOLLECTION, std::move(members));
    return PolygonsOfUnion(GEOSUnaryUnion_r(GeosContext(), all.get()));
}

/// Which polygons of `apart` touch one of `overlaid`, or one that touches one, and so on.
std::vector<bool> TouchingOverlaid(const std::vector<GeosPolygon>& apart,
                                   const std::vector<GeosPolygon> (&overlaid)[2]) {
    std::vector<bool> touching(apart.size());
    std::vector<const GeosPolygon*> work;
    for (const auto& side : overlaid) {
        for (const GeosPolygon& polygon : side) work.push_back(&polygon);
    }
    while (!work.empty()) {
        const GeosPolygon& polygon = *work.back();
        work.pop_back();
        PreparedGeosPtr indexed;
        for (size_t i = 0; i < apart.size(); ++i) {
            if (touching[i] || !apart[i].bounds.Intersects(polygon.bounds)) continue;
            if (!indexed) indexed.reset(GEOSPrepare_r(GeosContext(), polygon.geometry.get()));
            if (!indexed) throw GeosError();
            if (GeosAnswer(GEOSPreparedIntersects_r(GeosContext(), indexed.get(), apart[i].geometry.get()))) {
                touching[i] = true;
                work.push_back(&apart[i]);
            }
        }
    }
    return touching;
}

/// Whether a polygon kept out of an overlay overlaps what it gave or shares an edge with it, which a union may not.
bool Conflicts(const GeosPolygon& kept, const std::vector<GeosPolygon>& united) {
    for (const GeosPolygon& polygon : united) {
        if (!kept.bounds.Intersects(polygon.bounds)) continue;
        char* const matrix = GEOSRelate_r(GeosContext(), kept.geometry.get(), polygon.geometry.get());
        if (!matrix) throw GeosError();
        // The interiors meet, or the boundaries run along each other.
        const bool conflict = matrix[0] != 'F' || matrix[4] == '1';
        GEOSFree_r(GeosContext(), matrix);
        if (conflict) return true;
    }
    return false;
}

/// The union of two unions. A polygon of either that reaches not into the bounds of the other meets none of it, and
/// is kept out of the overlay. The overlay nodes the edges that it is given and may move them by a hair where it does,
/// so that a polygon kept out that touched one of them, if only at a point, could come to share an edge with what it
/// gives, or overlap it; the overlay is then done again with all that touch it.
United UniteTwo(std::vector<GeosPolygon> first, std::vector<GeosPolygon> second) {
    const WKSEnvelope first_bounds = BoundsOfAll(first), second_bounds = BoundsOfAll(second);
    std::vector<GeosPolygon> apart;
    std::vector<GeosPolygon> overlaid[2];
    for (GeosPolygon& polygon : first) {
        (polygon.bounds.Intersects(second_bounds) ? overlaid[0] : apart).push_back(std::move(polygon));
    }
    const size_t first_apart = apart.size();
    for (GeosPolygon& polygon : second) {
        (polygon.bounds.Intersects(first_bounds) ? overlaid[1] : apart).push_back(std::move(polygon));
    }
    if (overlaid[0].empty() || overlaid[1].empty()) {
        for (auto& side : overlaid) std::ranges::move(side, std::back_inserter(apart));
        return apart;
    }
    const std::vector<bool> touching = TouchingOverlaid(apart, overlaid);
    const bool kept_touching = std::ranges::find(touching, true) != touching.end();
    // The inputs go as soon as the overlay is done, unless it may have to be done again.
    const auto overlay = [&](bool keep) {
        std::vector<GeosPtr> sides[2];
        for (int side = 0; side < 2; ++side) {
            for (GeosPolygon& polygon : overlaid[side]) {
                sides[side].push_back(keep ? OwnGeos(GEOSGeom_clone_r(GeosContext(), polygon.geometry.get()))
                                           : std::move(polygon.geometry));
            }
        }
        const GeosPtr one = CollectGeos(GEOS_MULTIPOLYGON, std::move(sides[0]));
        const GeosPtr other = CollectGeos(GEOS_MULTIPOLYGON, std::move(sides[1]));
        return PolygonsOfUnion(GEOSUnion_r(GeosContext(), one.get(), other.get()));
    };
    United united = overlay(kept_touching);
    if (!united) return std::nullopt;
    const auto conflicts = [&] {
        for (size_t i = 0; i < apart.size(); ++i) {
            if (touching[i] && Conflicts(apart[i], *united)) return true;
        }
        return false;
    };
    if (kept_touching && conflicts()) {
        std::vector<GeosPolygon> still_apart;
        for (size_t i = 0; i < apart.size(); ++i)
            (touching[i] ? overlaid[i < first_apart ? 0 : 1] : still_apart).push_back(std::move(apart[i]));
        apart = std::move(still_apart);
        united = overlay(false);
        if (!united) return std::nullopt;
    }
    std::ranges::move(*united, std::back_inserter(apart));
    return apart;
}

/// The union of polygons that meet, half by half: the halves lie on either side of a line across the longer side of
/// their bounds, so that each overlay meets only what lies near that line, and with more than one of `threads` they
/// are united side by side. A union of all at once works through each of the many buffers that overlap in a
/// continent again at every step, one after the other.
United UniteInHalves(std::vector<GeosPolygon> polygons, unsigned threads) {
    if (polygons.size() <= kPolygonsInOneOverlay) return UniteInOne(std::move(polygons));
    const WKSEnvelope bounds = BoundsOfAll(polygons);
    const bool across = bounds.Width() >= bounds.Height();
    const auto middle = [&](const GeosPolygon& polygon) {
        return across ? polygon.bounds.XMin / 2 + polygon.bounds.XMax / 2
                      : polygon.bounds.YMin / 2 + polygon.bounds.YMax / 2;
    };
    const auto half = polygons.begin() + static_cast<std::ptrdiff_t>(polygons.size() / 2);
    std::ranges::nth_element(polygons, half, std::less{}, middle);
    std::vector<GeosPolygon> second(std::make_move_iterator(half), std::make_move_iterator(polygons.end()));
    polygons.erase(half, polygons.end());

    United first_united, second_united;
    if (threads < 2 || PointsOf(polygons) + PointsOf(second) < kPointsForThreads) {
        first_united = UniteInHalves(std::move(polygons), 1);
        if (first_united) second_united = UniteInHalves(std::move(second), 1);
    } else {
        std::exception_ptr failure;
        {
            const std::jthread side([&] {
                try {
                    first_united = UniteInHalves(std::move(polygons), threads / 2);
                } catch (...) {
                    failure = std::current_exception();
                }
            });
            second_united = UniteInHalves(std::move(second), threads - threads / 2);
        }
        if (failure) std::rethrow_exception(failure);
    }
    if (!first_united || !second_united) return std::nullopt;
    return UniteTwo(std::move(*first_united), std::move(*second_united));
}

/// The union of polygons. Only polygons that meet are overlaid, in groups that meet no other; the rest are taken as
/// they are. An overlay of polygons far apart works through all their edges, places every free hole among all their
/// shells and indexes them again to place each loose ring, so that a continent with its islands took seconds for
/// what is mostly a list of shapes that do not meet. Polygons that are `known_valid` are taken as they are unchecked.
GeosPtr UniteMeeting(std::vector<GeosPolygon> polygons, bool known_valid) {
    // The indexes of the tests go before the overlays begin.
    const auto groups = [&] {
        Meetings meetings(polygons);
        return MeetingGroups(polygons, meetings, [](size_t, size_t) { return true; });
    }();
    const unsigned threads = std::min(kMostUnionThreads, std::max(std::thread::hardware_concurrency(), 1u));
    std::vector<GeosPtr> united;
    for (const std::vector<size_t>& group : groups) {
        if (group.size() == 1) {
            if (!known_valid) RequireValid(polygons[group.front()].geometry.get());
            united.push_back(std::move(polygons[group.front()].geometry));
            continue;
        }
        std::vector<GeosPolygon> members;
        for (const size_t member : group) members.push_back(std::move(polygons[member]));
        United one = UniteInHalves(std::move(members), threads);
        if (!one) return nullptr;
        for (GeosPolygon& polygon : *one) united.push_back(std::move(polygon.geometry));
    }
    return CollectGeos(GEOS_GEOMETRYCOLLECTION, std::move(united));
}

/// `a` less `b`: each polygon of `a` is cut only by the polygons of `b` that reach it, in groups that meet no other,
/// and one that meets none stays as it is. Where the polygons of `b` lie well within those of `a`, as nearer ground
/// lies within farther rings, they simply become holes. The overlay of the whole shapes noded, labelled and placed
/// the islands of a continent's coast among all the others. The first `cut_count` polygons are those of `a`. Null
/// when GEOS fails.
GeosPtr CutMeeting(std::vector<GeosPolygon> polygons, size_t cut_count) {
    const auto cut = [&](size_t position) { return position < cut_count; };
    Meetings meetings(polygons);
    const auto groups = MeetingGroups(
        polygons, meetings, [&](size_t i, size_t j) { return cut(i) != cut(j); }, true);
    // Each group touches only its own polygons and their indexes, so the groups are cut side by side.
    std::vector<std::optional<std::vector<GeosPtr>>> rests(groups.size());
    ForEachHeaviestFirst(
        groups,
        [&](const std::vector<size_t>& group) {
            size_t points = 0;
            for (const size_t member : group)
                points += GEOSGetNumCoordinates_r(GeosContext(), polygons[member].geometry.get());
            return points;
        },
        [&](size_t k) {
            const std::vector<size_t>& group = groups[k];
            const auto others = std::ranges::find_if_not(group, cut);
            if (others == group.begin()) {
                rests[k].emplace();  // Nothing of `a`.
                return;
            }
            rests[k] = CutGroup(polygons, meetings, {group.begin(), others}, {others, group.end()});
        });
    std::vector<GeosPtr> pieces;
    for (auto& rest : rests) {
        if (!rest) return nullptr;
        std::ranges::move(*rest, std::back_inserter(pieces));
    }
    return CollectGeos(GEOS_GEOMETRYCOLLECTION, std::move(pieces));
}

/// Null when GEOS fails.
GeosPtr Unite(std::span<const Shape* const> shapes, ShapeKind kind, bool coverage, bool repair, bool known_valid) {
    const auto convert = [&](const Shape& shape) { return repair ? ToGeos(Repaired(shape)) : ToGeos(shape); };
    if (kind == ShapeKind::Areas && !coverage) {
        std::vector<GeosPolygon> polygons;
        for (const Shape* shape : shapes) {
            if (shape->Kind() != kind || shape->IsEmpty()) continue;
            std::vector<GeosPolygon> own = ToGeosPolygons(repair ? Repaired(*shape) : *shape);
            std::ranges::move(own, std::back_inserter(polygons));
        }
        try {
            return UniteMeeting(std::move(polygons), known_valid || repair);
        } catch (const GeosError&) {
            return nullptr;
        }
    }
    std::vector<GeosPtr> members;
    for (const Shape* shape : shapes) {
        if (shape->Kind() == kind && !shape->IsEmpty()) members.push_back(convert(*shape));
    }
    const GeosPtr all = CollectGeos(GEOS_GEOMETRYCOLLECTION, std::move(members));
    if (coverage) {
        if (GeosPtr united = UnitedCoverage(all.get())) return united;
    }
    return GeosPtr(GEOSUnaryUnion_r(GeosContext(), all.get()));
}

/// The distance beyond which a shape has the same buffer as its convex hull, as near as the buffer's arcs are drawn.
/// Between the buffers of a shape and of its hull lie at most L * L / (8 * d), where L is the longest edge of the hull
/// and d the distance; an arc of d in `quadrant_segments` chords per quarter lies up to d * (1 - cos(pi / 4 / n))
/// inside the circle.
double HullDistance(double diagonal, int quadrant_segments) {
    const double chord_gap = 1 - std::cos(std::numbers::pi / 4 / std::max(quadrant_segments, 1));
    return diagonal / std::sqrt(8 * chord_gap);
}

double HullDistance(const Shape& shape, int quadrant_segments) {
    return HullDistance(std::hypot(shape.Bounds().Width(), shape.Bounds().Height()), quadrant_segments);
}

/// The buffers of a shape's parts, each on its own, united. The buffer of all parts at once crosses the offset curves
/// of every part with those of every other, which far out took minutes for the world's coasts; the union of the parts'
/// buffers is the same area in a small share of the time.
GeosPtr BufferEachPart(const GEOSGeometry* parts, double distance, int quadrant_segments) {
    const GEOSContextHandle_t geos = GeosContext();
    const int count = GEOSGetNumGeometries_r(geos, parts);
    std::vector<GeosPtr> buffers;
    buffers.reserve(count);
    for (int i = 0; i < count; ++i) {
        const GEOSGeometry* part = GEOSGetGeometryN_r(geos, parts, i);
        WKSEnvelope box;
        GeosPtr hull;
        if (GEOSGeom_getXMin_r(geos, part, &box.XMin) && GEOSGeom_getXMax_r(geos, part, &box.XMax) &&
            GEOSGeom_getYMin_r(geos, part, &box.YMin) && GEOSGeom_getYMax_r(geos, part, &box.YMax) &&
            distance > HullDistance(std::hypot(box.Width(), box.Height()), quadrant_segments)) {
            hull = OwnGeos(GEOSConvexHull_r(geos, part));
        }
        buffers.push_back(OwnGeos(GEOSBuffer_r(geos, hull ? hull.get() : part, distance, quadrant_segments)));
    }
    const GeosPtr all = CollectGeos(GEOS_GEOMETRYCOLLECTION, std::move(buffers));
    return OwnGeos(GEOSUnaryUnion_r(geos, all.get()));
}

/// A distance below this share of the coordinates' size cannot move them, and GEOS fails on it; from about a tenth of
/// it GEOS gives the buffers of the world's countries in metres.
constexpr double kFinestDistanceShare = 1e-12;
/// GEOS fails on ever more shapes beyond about 1e301, where its products overflow.
constexpr double kWidestGeosDistance = 1e150;

/// The size of the numbers that a shape's coordinates hold.
double CoordinateSize(const WKSEnvelope& box) {
    return std::max({std::abs(box.XMin), std::abs(box.XMax), std::abs(box.YMin), std::abs(box.YMax),
                     std::hypot(box.Width(), box.Height())});
}

/// A disc about the middle of `box`, of `quadrant_segments` chords to a quarter.
Shape Disc(const WKSEnvelope& box, double radius, int quadrant_segments) {
    const WKSPoint center{box.XMin / 2 + box.XMax / 2, box.YMin / 2 + box.YMax / 2};
    const int corners = 4 * std::max(quadrant_segments, 1);
    std::vector<WKSPoint> ring;
    ring.reserve(corners + 1);
    for (int i = 0; i < corners; ++i) {
        const double angle = -2 * std::numbers::pi * i / corners;
        ring.push_back({center.X + radius * std::cos(angle), center.Y + radius * std::sin(angle)});
    }
    Shape disc(GeometryType::Polygon);
    // Its area may be too large to tell which way it runs.
    disc.AddPart(ring, RingRole::Shell);
    return disc;
}

}  // namespace

Shape Repaired(const Shape& shape) {
    if (shape.Kind() == ShapeKind::Points || shape.IsEmpty()) return shape;
    GeosPtr geometry = ToGeos(shape);
    if (!GeosAnswer(GEOSisValid_r(GeosContext(), geometry.get()))) {
        geometry = OwnGeos(GEOSMakeValid_r(GeosContext(), geometry.get()));
    }
    return FromGeos(geometry.get(), shape.Kind());
}

Shape BoundaryOf(const Shape& shape) {
    if (shape.Kind() == ShapeKind::Points) return Shape(GeometryType::Multipoint);
    const ShapeKind kind = shape.Kind() == ShapeKind::Areas ? ShapeKind::Lines : ShapeKind::Points;
    return FromGeos(OwnGeos(GEOSBoundary_r(GeosContext(), ToGeos(shape).get())).get(), kind);
}

Shape Buffered(const Shape& shape, double distance, int quadrant_segments) {
    if (shape.IsEmpty()) return Shape(GeometryType::Polygon);
    const WKSEnvelope& box = shape.Bounds();
    // A distance that moves no coordinate by a number that it can hold leaves an area as it is, and gives a point or
    // a line no area. GEOS fails on such distances.
    if (std::abs(distance) < CoordinateSize(box) * kFinestDistanceShare) {
        return shape.Kind() == ShapeKind::Areas ? Repaired(shape) : Shape(GeometryType::Polygon);
    }
    const GEOSContextHandle_t geos = GeosContext();
    GeosPtr input = ToGeos(shape);
    // Far out the offset curves of the shape's dents cross each other ever more often, so that a buffer took time in
    // proportion to its distance; the hull's buffer is as good and takes no longer than a near one. Going inward by
    // more than the shape's size leaves nothing.
    const double diagonal = std::hypot(box.Width(), box.Height());
    if (distance < 0 && -distance > diagonal) return Shape(GeometryType::Polygon);
    // So far out the products within GEOS overflow, and the shape is no more than a point to the buffer's arcs.
    if (distance > kWidestGeosDistance && diagonal < distance * kFinestDistanceShare) {
        return Disc(box, distance, quadrant_segments);
    }
    if (distance > HullDistance(shape, quadrant_segments)) input = OwnGeos(GEOSConvexHull_r(geos, input.get()));
    const int type = GEOSGeomTypeId_r(geos, input.get());
    const bool parts = (type == GEOS_MULTIPOLYGON || type == GEOS_MULTILINESTRING) &&
                       GEOSGetNumGeometries_r(geos, input.get()) > 1 && distance > 0;
    const GeosPtr buffer = parts ? BufferEachPart(input.get(), distance, quadrant_segments)
                                 : OwnGeos(GEOSBuffer_r(geos, input.get(), distance, quadrant_segments));
    return FromGeos(buffer.get(), ShapeKind::Areas);
}

Shape Clipped(const Shape& shape, const WKSEnvelope& box) {
    if (box.Contains(shape.Bounds())) return shape;
    Shape kept(shape.Type());
    if (!box.Intersects(shape.Bounds())) return kept;
    if (shape.Kind() != ShapeKind::Points) return IntersectionOf(shape, Shape::FromRectangle(box));
    for (const WKSPoint& point : shape.Points()) {
        if (box.Contains(point)) kept.AddPoint(point);
    }
    return kept;
}

Shape IntersectionOf(const Shape& a, const Shape& b) {
    return Combine(GEOSIntersection_r, a, b, std::min(a.Kind(), b.Kind()));
}

Shape DifferenceOf(const Shape& a, const Shape& b) {
    if (a.Kind() == ShapeKind::Areas && b.Kind() == ShapeKind::Areas) {
        std::vector<GeosPolygon> polygons = ToGeosPolygons(a);
        const size_t cut_count = polygons.size();
        std::ranges::move(ToGeosPolygons(b, a.Bounds()), std::back_inserter(polygons));
        if (cut_count > 1 || polygons.size() > cut_count + 1) {
            try {
                if (const GeosPtr rest = CutMeeting(std::move(polygons), cut_count))
                    return FromGeos(rest.get(), a.Kind());
            } catch (const GeosError&) {
                // The overlay of the whole shapes, which repairs them when it fails, decides.
            }
        }
    }
    return Combine(GEOSDifference_r, a, b, a.Kind(), true);
}

Shape UnionOf(const Shape& a, const Shape& b) {
    return Combine(GEOSUnion_r, a, b, std::max(a.Kind(), b.Kind()));
}

Shape UnionOfAll(std::span<const Shape* const> all, ShapeKind kind, bool known_valid) {
    const std::vector<const Shape*> shapes = WithoutRepeats(all);
    const bool coverage = kind == ShapeKind::Areas && SharesEdges(shapes);
    GeosPtr united = Unite(shapes, kind, coverage, false, known_valid);
    if (!united) united = Unite(shapes, kind, coverage, true, false);
    if (!united) throw GeosError();
    return FromGeos(united.get(), kind);
}

WKSPoint InteriorPointOf(const Shape& shape) {
    const GeosPtr point(GEOSPointOnSurface_r(GeosContext(), ToGeos(shape).get()));
    const Shape found = point ? FromGeos(point.get(), ShapeKind::Points) : Shape();
    return (found.IsEmpty() ? shape : found).Bounds().Center();
}

}  // namespace oxar::suite

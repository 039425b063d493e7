/// Rings that exclude each other.
#include <algorithm>
#include <atomic>
#include <chrono>
#include <future>
#include <numbers>
#include <thread>
#include <utility>

#include "datatools/buffer/buffer_run.h"
#include "datatools/buffer/envelope_tree.h"
#include "datatools/buffer/parallel.h"
#include "platform/os/heap.h"

namespace oxar::carto {
namespace {

/// For each shape, the ground that the other shapes' bands of one place must leave to it.
class ClipList {
public:
    /// Clips a shape that is none of the list's.
    static constexpr size_t kNoOwner = static_cast<size_t>(-1);

    explicit ClipList(ShapeList shapes) : shapes_(std::move(shapes)), bounds_(BoundsOfEach(shapes_)), tree_(bounds_) {}

    void Clip(ComPtr<IGeometry>& band, size_t owner, bool already_simplified) const {
        std::vector<size_t> neighbours = tree_.Search(BoundsOf(band));
        std::sort(neighbours.begin(), neighbours.end());
        for (const size_t other : neighbours) {
            // The band may have shrunk since the search.
            if (other == owner || !BoundsOf(band).Intersects(bounds_[other])) continue;
            if (auto rest = ClipAgainstShape(band, shapes_[other], already_simplified)) band = std::move(rest);
        }
    }

private:
    ShapeList shapes_;
    std::vector<WKSEnvelope> bounds_;
    EnvelopeTree tree_;
};

/// Threads that cut the bands of one place.
constexpr size_t kCutThreads = 3;

/// How often a thread that waits for others looks whether the run is to stop.
constexpr auto kWaitStep = std::chrono::milliseconds(5);

bool IsInward(const BufferRun& run) {
    return run.distances.ring_distance < 0;
}

/// For each shape, the ring that is one step nearer to it than the one at `place`. Nearest of all is the shape itself.
ShapeList NearerRings(const BufferRun& run, size_t place) {
    if (RingNumber(run.distances, place) == 1) return run.shapes;
    return run.BuffersAt(IsInward(run) ? place - 1 : place + 1);
}

/// A shape's ring that is one step nearer to it than the one at `place`, or the shape itself.
IGeometry* NearerRing(BufferRun& run, size_t shape, size_t place) {
    if (RingNumber(run.distances, place) == 1) return run.shapes[shape];
    return run.BufferAt(shape, IsInward(run) ? place - 1 : place + 1);
}

/// Where a geographic system's longitudes and latitudes end, in its units; empty for any other system.
WKSEnvelope WorldOf(ISpatialReference* reference) {
    const auto geographic = As<IGeographicSystem>(reference);
    if (!geographic) return WKSEnvelope::Empty();
    const double per_unit = Get(Get(geographic, &IGeographicSystem::GetAngularUnit), &IAngularUnit::GetRadiansPerUnit);
    if (!(per_unit > 0)) return WKSEnvelope::Empty();
    const double half_turn = std::numbers::pi / per_unit;
    return {-half_turn, -half_turn / 2, half_turn, half_turn / 2};
}

/// Merges the whole rings at a place in the groups of their bands. It touches only that place's rings and bands.
HRESULT MergeWholeRings(BufferRun& run, size_t place, BufferProgress& progress) {
    ShapeList bands = run.BuffersAt(place);
    ShapeList& rings = run.whole_rings[place];
    // The bands serve only to group the rings, and go once that is done; the dissolve's result takes their places.
    std::vector<bool> banded(bands.size());
    for (size_t shape = 0; shape < bands.size(); ++shape) {
        banded[shape] = bands[shape] != nullptr;
        run.BufferAt(shape, place) = nullptr;
    }
    // Each whole ring surrounds its own shape, deep inside which the other rings of its group add nothing. The rings
    // are in the output's system by now, unless the run keeps them in the one it buffered in.
    const auto first = std::ranges::find_if(rings, [](const auto& ring) { return ring != nullptr; });
    const WKSEnvelope world =
        first == rings.end() ? WKSEnvelope::Empty() : WorldOf(Get(first->Get(), &IGeometry::GetSpatialReference));
    OXAR_RETURN_IF_FAILED(UniteGroups(std::move(bands), rings, run.always_simplify, progress, &run.shapes, world));
    for (size_t shape = 0; shape < rings.size(); ++shape) {
        if (!banded[shape]) rings[shape] = nullptr;
    }
    // The unions freed many times what they leave, and the cuts that follow take as much again.
    HeapCompact(GetProcessHeap(), 0);
    return S_OK;
}

ShapeList CollectRingClipShapes(const BufferRun& run, size_t place) {
    if (!run.dissolve) return {};
    if (RingNumber(run.distances, place) == 1 && run.side != BufferSide::Outside) return {};
    ShapeList claimed = NearerRings(run, place);
    if (IsInward(run) && place > 0) {
        // An inward ring is what remains of its polygon; the nearer bands are the rest.
        for (size_t i = 0; i < claimed.size(); ++i) claimed[i] = SubtractInnerShape(run.shapes[i], claimed[i]);
    }
    return claimed;
}

/// Whether a dissolved band can be cut from the union of its place's rings: the ground nearer than an outward ring is
/// then the union of all nearer rings, or of all polygons for the first, and subtracting it once from each merged
/// ring gives the union of the bands that one clip for each pair of shapes would give.
bool CutsMergedRings(const BufferRun& run) {
    if (!run.dissolve || IsInward(run) || run.RingsFollowBoundaries()) return false;
    // Otherwise the first band leaves out its own shape only.
    return run.side == BufferSide::Outside || std::none_of(run.shapes.begin(), run.shapes.end(), IsPolygon);
}

/// The polygons of merged rings, united where the union does not fail; else they stay apart.
ShapeList UniteGround(const ShapeList& merged) {
    ShapeList ground = merged;
    std::erase_if(ground, [](const auto& shape) { return !IsPolygon(shape); });
    if (ground.size() > 1) {
        if (auto united = UnionOf(ground)) ground = {std::move(united)};
    }
    return ground;
}

void MakeBand(ComPtr<IGeometry>& ring, IGeometry* nearer, bool inward) {
    if (!IsPolygon(nearer)) return;
    if (auto band = inward ? SubtractInnerShape(nearer, ring) : SubtractInnerShape(ring, nearer))
        ring = std::move(band);
}

}  // namespace

HRESULT ClipRings(BufferRun& run) {
    run.progress.NameStep(LoadText(TextId::ClippingBuffers));
    const size_t ring_count = run.distances.ring_count, shape_count = run.shapes.size();
    const bool cut_merged = CutsMergedRings(run);
    if (cut_merged) {
        for (size_t place = 0; place < ring_count; ++place) run.whole_rings.push_back(run.BuffersAt(place));
        run.whole_rings_merged.assign(ring_count, false);
        // The shapes are the nearer ground of the last place, and are merged meanwhile.
        ShapeList polygons = run.shapes;
        std::erase_if(polygons, [](const auto& shape) { return !IsPolygon(shape); });
        for (const auto& shape : polygons) SimplifyIfNeeded(shape, run.always_simplify);
        run.merged_shapes = std::async(std::launch::async, [polygons = std::move(polygons)]() mutable {
            if (polygons.size() > 1) {
                if (auto united = UnionOf(polygons)) return ShapeList{std::move(united)};
            }
            return std::move(polygons);
        });
    }
    if (!run.dissolve || cut_merged) {
        // Each band is then made from its own shape's rings alone, and so the shapes are worked on side by side, on
        // every processor, as nothing else runs meanwhile but the merge of the shapes; each is one item. Its farthest
        // rings go first, so that the nearer ones are still whole when they are subtracted.
        return ForEachNumber(
            shape_count,
            [&](size_t shape) {
                for (size_t pass = 0; pass < ring_count; ++pass) {
                    const size_t place = IsInward(run) ? ring_count - 1 - pass : pass;
                    ComPtr<IGeometry>& ring = run.BufferAt(shape, place);
                    if (ring) MakeBand(ring, NearerRing(run, shape, place), IsInward(run));
                }
            },
            [&] { return run.progress.NextItem(shape_count); }, kShapesPerThread / 2,
            std::thread::hardware_concurrency());
    }
    for (size_t pass = 0; pass < ring_count; ++pass) {
        const size_t place = IsInward(run) ? ring_count - 1 - pass : pass;
        const ClipList clip_list(CollectRingClipShapes(run, place));
        for (size_t shape = 0; shape < shape_count; ++shape) {
            // All passes together count one item for each shape.
            if ((pass * shape_count + shape) % ring_count == 0)
                OXAR_RETURN_IF_FAILED(run.progress.NextItem(shape_count));
            ComPtr<IGeometry>& ring = run.BufferAt(shape, place);
            if (!ring) continue;
            MakeBand(ring, NearerRing(run, shape, place), IsInward(run));
            clip_list.Clip(ring, shape, run.always_simplify);
        }
    }
    return S_OK;
}

HRESULT DissolveWholeRings(BufferRun& run, size_t place, ShapeList& rings) {
    const bool has_next = place + 1 < run.whole_rings.size();
    run.nearer_ground.resize(run.whole_rings.size());
    run.whole_rings_cut.resize(run.whole_rings.size());
    // Whether they were cut already, as the rings of the place before's nearer ground.
    const bool cut_before = run.whole_rings_cut[place];
    HRESULT next_merged = S_OK, cut = S_OK;
    std::exception_ptr next_failure;
    ShapeList ground;
    bool cut_meanwhile = false;
    {
        // The nearer ground is the merged rings of the next place, which are merged meanwhile on threads of their
        // own, and united. When that place is the last, whose nearer ground is the merged shapes, its rings are cut
        // there too, while this place's rings are cut here. Their items are told to the tracker on this thread, which
        // may stop them.
        std::atomic<size_t> next_items = 0;
        std::atomic<bool> next_ended = false;
        // Set once the ground is united and shares no shape with the rings that the other thread goes on to cut.
        std::atomic<bool> ground_apart = false;
        size_t told = 0;
        const auto tell = [&] {
            for (const size_t now = next_items; told < now; ++told) {
                if (IsCancelled(run.tracker)) return E_ABORT;
            }
            return S_OK;
        };
        std::jthread next;
        if (has_next) {
            next = std::jthread([&](const std::stop_token& stop) {
                try {
                    BufferProgress quiet(stop, next_items);
                    ShapeList& next_rings = run.whole_rings[place + 1];
                    next_merged = MergeWholeRings(run, place + 1, quiet);
                    if (SUCCEEDED(next_merged)) {
                        ground = UniteGround(next_rings);
                        ground_apart = std::ranges::none_of(ground, [&](const auto& shape) {
                            return std::ranges::find(next_rings, shape) != next_rings.end();
                        });
                    }
                    if (SUCCEEDED(next_merged) && place + 2 == run.whole_rings.size() && !stop.stop_requested()) {
                        run.nearer_ground[place + 1] = run.merged_shapes.get();
                        next_merged = CutNearerGround(run, place + 1, next_rings);
                        run.whole_rings_cut[place + 1] = true;
                    }
                } catch (...) {
                    next_failure = std::current_exception();
                }
                next_ended = true;
            });
        }
        if (run.whole_rings_merged[place]) {
            // They were merged as the nearer ground of the place before, and their items are counted now.
            for (size_t item = 1; item < rings.size(); ++item)
                OXAR_RETURN_IF_FAILED(run.progress.NextItem(rings.size()));
        } else {
            OXAR_RETURN_IF_FAILED(MergeWholeRings(run, place, run.progress));
            run.whole_rings_merged[place] = true;
        }
        // Leaving early stops the other threads and waits for them.
        while (has_next && !next_ended && !ground_apart) {
            OXAR_RETURN_IF_FAILED(tell());
            std::this_thread::sleep_for(kWaitStep);
        }
        if (ground_apart && !cut_before) {
            rings = std::move(run.whole_rings[place]);
            run.nearer_ground[place] = std::exchange(ground, {});
            OXAR_RETURN_IF_FAILED(tell());
            cut = CutNearerGround(run, place, rings);
            OXAR_RETURN_IF_FAILED(cut);
            cut_meanwhile = true;
        }
        while (has_next && !next_ended) {
            OXAR_RETURN_IF_FAILED(tell());
            std::this_thread::sleep_for(kWaitStep);
        }
        if (next.joinable()) next.join();
        OXAR_RETURN_IF_FAILED(tell());
    }
    if (next_failure) std::rethrow_exception(next_failure);
    OXAR_RETURN_IF_FAILED(next_merged);
    if (has_next) run.whole_rings_merged[place + 1] = true;
    if (cut_meanwhile) return S_OK;
    // Only the place before needed them as they are now.
    rings = std::move(run.whole_rings[place]);
    if (cut_before) return S_OK;
    // Or the merged shapes.
    if (!has_next) ground = run.merged_shapes.get();
    run.nearer_ground[place] = std::move(ground);
    return CutNearerGround(run, place, rings);
}

HRESULT CutNearerGround(BufferRun& run, size_t place, ShapeList& bands) {
    if (place >= run.nearer_ground.size()) return S_OK;
    ShapeList ground = std::move(run.nearer_ground[place]);
    if (ground.size() != 1) {
        const ClipList clip_list(std::move(ground));
        for (auto& band : bands) {
            if (band) clip_list.Clip(band, ClipList::kNoOwner, run.always_simplify);
        }
        return S_OK;
    }
    // A merged band may hold most of the world's nearer ground. Each difference rebuilds the band and places all its
    // holes again, so it is cut once, by all of that ground at once, not once by each of its parts. The bands are
    // cut side by side, and only a cut that fails repairs the shapes, which they share, on this thread.
    IGeometry* const nearer = ground.front();
    const WKSEnvelope bounds = BoundsOf(nearer);
    const auto meets = [&](IGeometry* band) { return band && BoundsOf(band).Intersects(bounds); };
    // The largest go first, so that the longest cut does not start last; it takes as long as all others together,
    // which the other threads cut meanwhile. Each thread more held its own share of the memory at the peak of the run.
    std::vector<size_t> order, sizes(bands.size());
    for (size_t i = 0; i < bands.size(); ++i) {
        if (!meets(bands[i])) continue;
        order.push_back(i);
        sizes[i] = Get(As<IPointCollection>(bands[i]), &IPointCollection::GetPointCount);
    }
    std::ranges::stable_sort(order, std::greater{}, [&](size_t i) { return sizes[i]; });
    ShapeList cut(bands.size());
    OXAR_RETURN_IF_FAILED(ForEachNumber(
        order.size(), [&](size_t k) { cut[order[k]] = ClipAgainstShape(bands[order[k]], nearer, true); },
        [] { return S_OK; }, 1, kCutThreads));
    for (size_t i = 0; i < bands.size(); ++i) {
        if (!meets(bands[i])) continue;
        if (!cut[i]) cut[i] = ClipAgainstShape(bands[i], nearer, run.always_simplify);
        if (cut[i]) bands[i] = std::move(cut[i]);
    }
    return S_OK;
}

}  // namespace oxar::carto

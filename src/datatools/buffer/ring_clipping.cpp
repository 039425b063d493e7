/// Rings that exclude each other.
#include <algorithm>

#include "datatools/buffer/buffer_run.h"
#include "datatools/buffer/envelope_tree.h"
#include "datatools/buffer/parallel.h"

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

bool IsInward(const BufferRun& run) {
    return run.distances.ring_distance < 0;
}

/// For each shape, the ring that is one step nearer to it than the one at `place`. Nearest of all is the shape itself.
ShapeList NearerRings(const BufferRun& run, size_t place) {
    if (RingNumber(run.distances, place) == 1) return run.shapes;
    return run.BuffersAt(IsInward(run) ? place - 1 : place + 1);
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

/// The union of the polygons nearer than the ring at each place, all places side by side. They are merged without a
/// counter of their own; the steps that use them count. Where a union fails, the polygons stay apart.
HRESULT MergeNearerGround(BufferRun& run) {
    BufferProgress quiet(run.tracker, nullptr);
    const size_t ring_count = run.distances.ring_count;
    run.nearer_ground.assign(ring_count, {});
    return ForEachNumber(
        ring_count,
        [&](size_t place) {
            // The nearer rings of one place are the rings of another, and so no shape is touched by two places.
            ShapeList ground = NearerRings(run, place);
            std::erase_if(ground, [](const auto& shape) { return !IsPolygon(shape); });
            for (const auto& shape : ground) SimplifyIfNeeded(shape, run.always_simplify);
            if (ground.size() > 1) {
                if (auto united = UnionOf(ground)) ground = {std::move(united)};
            }
            run.nearer_ground[place] = std::move(ground);
        },
        [&] { return quiet.NextItem(ring_count); }, 1);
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
        OXAR_RETURN_IF_FAILED(MergeNearerGround(run));
        for (size_t place = 0; place < ring_count; ++place) run.whole_rings.push_back(run.BuffersAt(place));
    }
    // The farthest rings go first, so that the nearer ones are still whole when they are subtracted.
    for (size_t pass = 0; pass < ring_count; ++pass) {
        const size_t place = IsInward(run) ? ring_count - 1 - pass : pass;
        const ShapeList nearer = NearerRings(run, place);
        const ClipList clip_list(cut_merged ? ShapeList{} : CollectRingClipShapes(run, place));
        for (size_t shape = 0; shape < shape_count; ++shape) {
            // All passes together count one item for each shape.
            if ((pass * shape_count + shape) % ring_count == 0)
                OXAR_RETURN_IF_FAILED(run.progress.NextItem(shape_count));
            ComPtr<IGeometry>& ring = run.BufferAt(shape, place);
            if (!ring) continue;
            MakeBand(ring, nearer[shape], IsInward(run));
            clip_list.Clip(ring, shape, run.always_simplify);
        }
    }
    return S_OK;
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
    ShapeList cut(bands.size());
    OXAR_RETURN_IF_FAILED(ForEachNumber(
        bands.size(),
        [&](size_t i) {
            if (meets(bands[i])) cut[i] = ClipAgainstShape(bands[i], nearer, true);
        },
        [] { return S_OK; }, 1));
    for (size_t i = 0; i < bands.size(); ++i) {
        if (!meets(bands[i])) continue;
        if (!cut[i]) cut[i] = ClipAgainstShape(bands[i], nearer, run.always_simplify);
        if (cut[i]) bands[i] = std::move(cut[i]);
    }
    return S_OK;
}

}  // namespace oxar::carto

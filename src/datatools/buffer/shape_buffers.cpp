/// The buffer, or the rings, of each shape.
#include <algorithm>
#include <atomic>
#include <cmath>
#include <numeric>
#include <thread>
#include <vector>

#include "datatools/buffer/buffer_references.h"
#include "datatools/buffer/parallel.h"
#include "datatools/buffer/temporary_systems.h"
#include "oxar/com/persistence.h"

namespace oxar::carto {
namespace {

BufferSide OppositeOf(BufferSide side) {
    switch (side) {
        case BufferSide::Outside: return BufferSide::Inside;
        case BufferSide::Inside: return BufferSide::Outside;
        case BufferSide::Grown: return BufferSide::Shrunk;
        case BufferSide::Shrunk: return BufferSide::Grown;
        default: return side;
    }
}

ComPtr<IGeometry> BufferPolygon(IGeometry* polygon, double distance, BufferSide side) {
    switch (side) {
        case BufferSide::Both: return BufferOf(BoundaryOf(polygon), distance);
        case BufferSide::Outside: return SubtractInnerShape(BufferOf(polygon, distance), polygon);
        case BufferSide::Inside: return SubtractInnerShape(polygon, BufferOf(polygon, -distance));
        case BufferSide::Grown: return BufferOf(polygon, distance);
        case BufferSide::Shrunk: return BufferOf(polygon, -distance);
        default: return nullptr;
    }
}

ComPtr<IGeometry> BufferShape(IGeometry* shape, double distance, BufferSide side) {
    if (distance == 0) return nullptr;
    if (IsPolygon(shape)) return BufferPolygon(shape, std::abs(distance), distance < 0 ? OppositeOf(side) : side);
    return distance > 0 ? BufferOf(shape, distance) : nullptr;
}

/// The ring at one place. The largest comes first: the farthest of outward rings, the nearest of inward ones.
ComPtr<IGeometry> BuildShapeRing(const BufferRun& run, IGeometry* shape, double distance, size_t place) {
    if (distance == 0) return CloneOf(shape);
    if (distance < 0 && !IsPolygon(shape)) return nullptr;
    auto ring = BufferOf(shape, distance * static_cast<double>(RingNumber(run.distances, place)));
    if (run.always_simplify) ForceSimplify(ring);
    return ring;
}

/// Readies a shape for buffering, and gives `distance` in the units that the shape is then in.
double PrepareShape(const BufferRun& run, IGeometry* shape, double distance) {
    ComPtr<ISpatialReference> processing = run.references.processing;
    if (run.references.projection == BufferProjection::PerShape) {
        shape->Project(CreateAziEquiSystem(shape));
        processing = Get(shape, &IGeometry::GetSpatialReference);
    }
    if (run.always_simplify) ForceSimplify(shape);
    return DistanceInReferenceUnits(distance, processing, run.references);
}

void ProjectToOutput(const BufferRun& run, IGeometry* shape) {
    if (run.skip_output_projection) return;
    shape->Project(run.references.output);
    SimplifyIfNeeded(shape, run.always_simplify);
}

void AddBuffer(BufferRun& run, const ComPtr<IGeometry>& buffer, double distance) {
    run.buffers.push_back(buffer);
    if (!buffer) return;
    if (run.densify || !run.skip_output_projection) DensifyBuffer(buffer, distance);
    ProjectToOutput(run, buffer);
}

}  // namespace

HRESULT BufferEachShape(BufferRun& run) {
    const bool from_field = run.distances.mode == BufferMode::Field;
    const size_t count = run.shapes.size();
    std::vector<double> distances(count);
    for (size_t i = 0; i < count; ++i)
        distances[i] = PrepareShape(run, run.shapes[i], from_field ? run.field_distances[i] : run.distances.distance);
    // Each shape is buffered on its own, so many are buffered side by side. Only the buffering, which neither reads
    // nor changes what the shapes share, such as their spatial references.
    ShapeList buffers(count);
    OXAR_RETURN_IF_FAILED(ForEachNumber(
        count,
        [&](size_t i) {
            // The shape is needed no longer, and the input may be large.
            const ComPtr<IGeometry> shape = std::move(run.shapes[i]);
            buffers[i] = BufferShape(shape, distances[i], run.side);
        },
        [&] { return run.progress.NextItem(count); }));
    for (size_t i = 0; i < count; ++i) AddBuffer(run, buffers[i], distances[i]);
    return S_OK;
}

HRESULT BufferRings(BufferRun& run) {
    run.progress.NameStep(LoadText(TextId::BufferingFeatures));
    const size_t count = run.shapes.size(), ring_count = run.distances.ring_count;
    std::vector<double> distances(count);
    std::vector<int32_t> sizes(count);
    // Shapes are readied side by side too: each gets a projection of its own, and the references that they share are
    // only read.
    OXAR_RETURN_IF_FAILED(ForEachNumber(
        count,
        [&](size_t i) {
            distances[i] = PrepareShape(run, run.shapes[i], run.distances.ring_distance);
            sizes[i] = Get(As<IPointCollection>(run.shapes[i]), &IPointCollection::GetPointCount);
        },
        [] { return S_OK; }));
    // Each ring is made, densified and projected on its own, so many are worked on side by side, those of the
    // largest shapes first: the rings of the largest country took longer than those of all others. Nothing else runs
    // meanwhile, and a ring holds little memory while it is made, so every processor takes part.
    std::vector<size_t> order(count);
    std::iota(order.begin(), order.end(), size_t{0});
    std::ranges::stable_sort(order, std::greater{}, [&](size_t i) { return sizes[i]; });
    // The last of a shape's rings to end takes the shape where its rings go, as clipping cuts it out of them.
    std::vector<std::atomic<size_t>> rings_to_make(count);
    for (auto& left : rings_to_make) left = ring_count;
    ShapeList rings(count * ring_count);
    size_t rings_ended = 0;
    OXAR_RETURN_IF_FAILED(ForEachNumber(
        count * ring_count,
        [&](size_t item) {
            const size_t i = order[item / ring_count], place = item % ring_count;
            IGeometry* const shape = run.shapes[i];
            ComPtr<IGeometry>& ring = rings[i * ring_count + place] = BuildShapeRing(run, shape, distances[i], place);
            if (ring) {
                if (run.densify || !run.skip_output_projection) DensifyBuffer(ring, distances[i]);
                ProjectToOutput(run, ring);
            }
            if (--rings_to_make[i] == 0) ProjectToOutput(run, shape);
        },
        // A shape is one item.
        [&] { return ++rings_ended % ring_count == 0 ? run.progress.NextItem(count) : S_OK; }, kShapesPerThread,
        std::thread::hardware_concurrency()));
    run.buffers.insert(run.buffers.end(), rings.begin(), rings.end());
    return S_OK;
}

}  // namespace oxar::carto

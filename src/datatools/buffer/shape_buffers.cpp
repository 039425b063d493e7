/// The buffer, or the rings, of each shape.
#include <algorithm>
#include <atomic>
#include <cmath>
#include <exception>
#include <thread>
#include <vector>

#include "datatools/buffer/buffer_references.h"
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

/// Below this many shapes for each, more threads cost more than they save.
constexpr size_t kShapesPerThread = 32;
constexpr unsigned kMostThreads = 8;

/// Runs `work` once for each number below `count`, on this thread and on others when there are many, and `done` on
/// this thread once for each that has ended. A failure of `done` stops the rest and is the answer. Each `work` must
/// touch only what belongs to its number.
template <class Work, class Done>
HRESULT ForEachNumber(size_t count, const Work& work, const Done& done) {
    const size_t threads =
        std::min<size_t>({count / kShapesPerThread, kMostThreads, std::thread::hardware_concurrency()});
    if (threads < 2) {
        for (size_t i = 0; i < count; ++i) {
            work(i);
            OXAR_RETURN_IF_FAILED(done());
        }
        return S_OK;
    }
    std::atomic<size_t> next = 0;
    std::atomic<size_t> ended = 0;
    std::atomic<bool> stop = false;
    std::exception_ptr failure;
    std::atomic_flag failed;
    // Takes the next number, and answers false when there is none or the run stops.
    const auto work_next = [&] {
        const size_t i = stop ? count : next++;
        if (i >= count) return false;
        try {
            work(i);
        } catch (...) {
            if (!failed.test_and_set()) failure = std::current_exception();
            stop = true;
        }
        ++ended;
        return true;
    };
    HRESULT result = S_OK;
    size_t reported = 0;
    {
        std::vector<std::jthread> others;
        for (size_t i = 1; i < threads; ++i)
            others.emplace_back([&] {
                while (work_next()) continue;
            });
        // This thread works too, and tells of what has ended after each of its own.
        while (SUCCEEDED(result) && work_next()) {
            for (const size_t now = ended; SUCCEEDED(result) && reported < now; ++reported) result = done();
        }
        if (FAILED(result)) stop = true;
    }
    if (failure) std::rethrow_exception(failure);
    for (; SUCCEEDED(result) && reported < count; ++reported) result = done();
    return result;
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
    for (const auto& shape : run.shapes) {
        OXAR_RETURN_IF_FAILED(run.progress.NextItem(run.shapes.size()));
        const double distance = PrepareShape(run, shape, run.distances.ring_distance);
        for (size_t place = 0; place < run.distances.ring_count; ++place) {
            AddBuffer(run, BuildShapeRing(run, shape, distance, place), distance);
        }
        // Clipping cuts the shape out of its rings, so it goes where they go.
        ProjectToOutput(run, shape);
    }
    return S_OK;
}

}  // namespace oxar::carto

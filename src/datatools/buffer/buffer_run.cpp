/*
 * Takes a run whose shapes have been read through buffering, clipping and dissolving. All steps
 * work on one flat buffer list that holds `ring_count` entries for each shape, so the list of
 * shapes must not change its length once buffers exist. The first step that fails or is cancelled
 * ends the run.
 */
#include "datatools/buffer/buffer_run.h"

namespace oxar::carto {
namespace {

HRESULT PrepareRingInput(BufferRun& run) {
    if (run.apply_side_to_rings && run.dissolve) {
        run.progress.BeginStep(LoadText(TextId::PreparingInputShapes));
        OXAR_RETURN_IF_FAILED(UnionShapes(run.shapes, run.always_simplify, run.progress));
        // The union leaves null for each shape merged into another: 5 shapes in 2 groups lose 3.
        // They have to go before buffering, since a shape's position determines where its buffers
        // lie.
        run.merged_input_count = std::erase_if(run.shapes, [](const auto& shape) { return !shape; });
    }
    if (!run.RingsFollowBoundaries()) return S_OK;
    for (auto& shape : run.shapes) {
        // Comes after the union, which merges polygons and not outlines. Shapes other than
        // polygons stay as they are.
        if (const auto boundary = IsPolygon(shape) ? BoundaryOf(shape) : nullptr) shape = boundary;
    }
    return S_OK;
}

HRESULT DissolveRings(BufferRun& run) {
    for (size_t place = 0; place < run.distances.ring_count; ++place) {
        run.progress.BeginStep(LoadText(TextId::DissolvingRing) + String::Format(u"%d", place + 1));
        // Whole rings are merged in the groups of the bands, which are let go as soon as those are known.
        ShapeList rings = place < run.whole_rings.size() ? ShapeList(run.shapes.size()) : run.BuffersAt(place);
        if (place < run.whole_rings.size()) {
            OXAR_RETURN_IF_FAILED(DissolveWholeRings(run, place, rings));
        } else {
            OXAR_RETURN_IF_FAILED(UnionShapes(rings, run.always_simplify, run.progress));
        }
        // Accounts for the input shapes that were merged away before buffering and so are not
        // among the items counted here.
        run.progress.AdvanceBufferProgress(run.merged_input_count);
        for (size_t shape = 0; shape < rings.size(); ++shape) run.BufferAt(shape, place) = std::move(rings[shape]);
    }
    return S_OK;
}

HRESULT DissolveBuffers(BufferRun& run) {
    run.progress.BeginStep(LoadText(TextId::DissolvingBuffers));
    return UnionShapes(run.buffers, run.always_simplify, run.progress);
}

}  // namespace

ShapeList BufferRun::BuffersAt(size_t place) const {
    ShapeList found;
    found.reserve(shapes.size());
    // With 3 rings and 2 shapes, place 1 picks entries 1 and 4.
    for (size_t i = place; i < buffers.size(); i += distances.ring_count) found.push_back(buffers[i]);
    return found;
}

HRESULT BuildBuffers(BufferRun& run) {
    run.progress.BeginStep(LoadText(TextId::BufferingFeatures));
    // A tracker still cancelled from earlier would otherwise stop the first item.
    run.progress.ClearCancelled();
    if (run.distances.mode == BufferMode::Rings) {
        OXAR_RETURN_IF_FAILED(PrepareRingInput(run));
        OXAR_RETURN_IF_FAILED(BufferRings(run));
        // Clipping needs each shape's own rings and so precedes the dissolve. At a ring distance
        // of 0 the rings coincide and leave no bands to cut.
        if (run.clip_rings && run.distances.ring_distance != 0) OXAR_RETURN_IF_FAILED(ClipRings(run));
        if (run.dissolve) OXAR_RETURN_IF_FAILED(DissolveRings(run));
    } else {
        OXAR_RETURN_IF_FAILED(BufferEachShape(run));
        if (run.dissolve) OXAR_RETURN_IF_FAILED(DissolveBuffers(run));
    }
    run.progress.CompleteBufferProgress();
    return S_OK;
}

}  // namespace oxar::carto

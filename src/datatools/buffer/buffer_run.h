/// One run of the buffer tool, and its steps in their order. A step that is cancelled answers E_ABORT.
#pragma once

#include <future>

#include "datatools/buffer/buffer_progress.h"
#include "datatools/buffer/buffer_settings.h"
#include "datatools/buffer/shape_operations.h"

namespace oxar::carto {

/// A run works on its own copy of the settings, so nothing that it decides reaches the next one.
struct BufferRun : BufferSettings {
    explicit BufferRun(const BufferSettings& settings) : BufferSettings(settings), progress(tracker, progressor) {}

    /// Place 0 holds a shape's largest ring. Without rings it is the only place.
    ComPtr<IGeometry>& BufferAt(size_t shape, size_t place) { return buffers[shape * distances.ring_count + place]; }
    /// For each shape its buffer at that place, or null.
    ShapeList BuffersAt(size_t place) const;

    /// Whether rings are built around the outlines of polygons, and so reach to both sides.
    bool RingsFollowBoundaries() const {
        return side == BufferSide::Both && (input_type == GeometryType::Polygon || input_type == GeometryType::Mixed);
    }

    BufferProgress progress;
    bool skip_input_projection = false;
    bool skip_output_projection = false;
    bool references_known = true;

    GeometryType input_type = GeometryType::None;
    ShapeList shapes;
    /// One for each shape, when distances come from a field.
    std::vector<double> field_distances;
    /// How many shapes were lost by merging the input.
    size_t merged_input_count = 0;
    ShapeList buffers;
    /// For each place, when dissolved bands are cut from merged rings: each shape's whole ring, of which its band is a
    /// part, and once merged in the groups of the bands, whether that has been done, and whether the nearer ground has
    /// been cut from them too; and the nearer ground.
    std::vector<ShapeList> whole_rings;
    std::vector<bool> whole_rings_merged;
    std::vector<bool> whole_rings_cut;
    std::future<ShapeList> merged_shapes;
    std::vector<ShapeList> nearer_ground;
};

/// Fills the shapes, ready to be buffered in the processing reference; E_ABORT when there are none.
HRESULT ReadBufferInput(BufferRun& run);

/// Makes, clips and dissolves the buffers by the four steps below, as the settings ask.
HRESULT BuildBuffers(BufferRun& run);

HRESULT BufferEachShape(BufferRun& run);
HRESULT BufferRings(BufferRun& run);
/// Turns rings into bands. Before a dissolve it also cuts from a band what is nearer to another shape, or, where the
/// bands are dissolved outward ones, keeps each shape's whole rings, from which the dissolve cuts the nearer ground.
HRESULT ClipRings(BufferRun& run);
/// The dissolve of the bands at a place, where `ClipRings` kept the whole rings: the rings of the bands that meet are
/// merged, and all nearer ground is cut from them at once. What the bands left out lies in that ground.
HRESULT DissolveWholeRings(BufferRun& run, size_t place, ShapeList& rings);
/// Cuts from each dissolved band the nearer ground that is kept for its place.
HRESULT CutNearerGround(BufferRun& run, size_t place, ShapeList& bands);
/// Merges the polygons of a list that meet. Each group ends up in the entry of its last member, and leaves null in
/// the others; a group that cannot be merged stays as it is.
HRESULT UnionShapes(ShapeList& shapes, bool always_simplify, BufferProgress& progress);
/// Merges as `UnionShapes` does, but the groups are those of the polygons of `grouped` that meet, and each becomes the
/// union of the entries of `shapes` at its members' positions. `grouped` is let go once the groups are known.
/// With `cores`, the shapes that the entries of `shapes` surround, each ring is first thinned by `ThinnedRings`.
HRESULT UniteGroups(ShapeList grouped, ShapeList& shapes, bool always_simplify, BufferProgress& progress,
                    const ShapeList* cores = nullptr, const WKSEnvelope& world = WKSEnvelope::Empty());
/// The rings of a group's members, each with the stretches of its outline that lie deep within another member's own
/// polygon (its entry in `cores`, which its ring surrounds) thinned out. They lie well inside that member's ring, and
/// so the union of the group is the same, vertex for vertex. `world` is the edge of a geographic system, along which
/// rings are cut, or empty.
ShapeList ThinnedRings(const ShapeList& rings, const ShapeList& cores, std::span<const size_t> members,
                       const WKSEnvelope& world);

}  // namespace oxar::carto

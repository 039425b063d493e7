/*
 * Widens an extent into a domain and keeps the buffer fineness setting. That setting belongs to
 * the thread, not the object: it starts as true on each thread, and BufferQuadrantSegments reads
 * the calling thread's value.
 */
#include "suite/geometry/geometry_environment.h"

#include <algorithm>

#include "oxar/suite/geometry_helpers.h"
#include "suite/geometry/topology.h"

namespace oxar::suite {
namespace {

constexpr int kCoarseQuadrantSegments = 8;

thread_local bool fine_buffers = true;

}  // namespace

int BufferQuadrantSegments() {
    return fine_buffers ? kFineQuadrantSegments : kCoarseQuadrantSegments;
}

HRESULT GeometryEnvironment::GetDomainForExtent(IEnvelope* extent, double margin, IEnvelope** domain) {
    OXAR_CLEAR_OUT(domain);
    if (!extent) return E_POINTER;
    WKSEnvelope bounds = BoundsOf(extent);
    // Negated so that a NaN margin is refused too.
    if (bounds.IsEmpty() || !(margin >= 0)) return E_INVALIDARG;
    // Zero asks for a default: a 10 by 4 extent gets 10, a single point gets 1.
    if (margin == 0) margin = std::max({bounds.Width(), bounds.Height(), 1.0});
    bounds.Expand(margin, margin);
    const auto made = MakeEnvelope(bounds, Get(extent, &IEnvelope::GetSpatialReference));
    return made ? made.CopyTo(domain) : E_OUTOFMEMORY;
}

HRESULT GeometryEnvironment::GetFineBuffers(VARIANT_BOOL* fine) {
    return CopyOut(fine_buffers, fine);
}

HRESULT GeometryEnvironment::SetFineBuffers(VARIANT_BOOL fine) {
    return Store(fine_buffers, fine != 0);
}

}  // namespace oxar::suite

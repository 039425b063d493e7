/*
 * Turns shapes into GEOS geometries and cuts, subtracts and joins them for an overlay. A
 * `FigureTree` narrows the candidates by bounds, and a `Cutter` then does the exact work on the
 * figures and turns the result back into a shape of its one kind. With a positive grid the cutting
 * goes through the GEOS calls that take a precision, else through the plain ones.
 */
#include "suite/overlay/figures.h"

#include <algorithm>
#include <numeric>

#include "suite/geometry/topology.h"

namespace oxar::suite {
namespace {

constexpr size_t kTreeNodeCapacity = 10;

}  // namespace

Figure::Figure(const Shape& shape) : bounds_(shape.Bounds()), geometry_(ToGeos(shape)) {
    if (!GeosAnswer(GEOSisValid_r(GeosContext(), Geometry()))) geometry_ = ToGeos(Repaired(shape));
}

// Built on first use and kept, so a figure that is only subtracted or searched with never pays for
// it. It refers to `geometry_`, which must neither change nor be freed before it.
const GEOSPreparedGeometry* Figure::Prepared() {
    if (!prepared_) prepared_.reset(GEOSPrepare_r(GeosContext(), Geometry()));
    if (!prepared_) throw GeosError();
    return prepared_.get();
}

bool Figure::Meets(const Figure& other) {
    return GeosAnswer(GEOSPreparedIntersects_r(GeosContext(), Prepared(), other.Geometry()));
}

// Unlike the test for covering, this one needs no topology graph and so is quick.
bool Figure::Surrounds(const Figure& other) {
    // The cheap test of the bounds comes first, so that most pairs fail before anything is
    // prepared.
    return bounds_.Contains(other.bounds_) && GEOSGeom_getDimensions_r(GeosContext(), Geometry()) == 2 &&
           GeosAnswer(GEOSPreparedContainsProperly_r(GeosContext(), Prepared(), other.Geometry()));
}

FigureTree::FigureTree(std::span<const Figure* const> figures)
    : positions_(figures.size()), tree_(GEOSSTRtree_create_r(GeosContext(), kTreeNodeCapacity)) {
    if (!tree_) throw GeosError();
    // The tree keeps pointers to these elements, so the vector has its full size before the first
    // insert and must never grow.
    std::iota(positions_.begin(), positions_.end(), size_t{0});
    for (size_t& position : positions_) {
        GEOSSTRtree_insert_r(GeosContext(), tree_.get(), figures[position]->Geometry(), &position);
    }
}

std::vector<size_t> FigureTree::Near(const Figure& figure) const {
    std::vector<size_t> found;
    const auto collect = [](void* position, void* list) {
        static_cast<std::vector<size_t>*>(list)->push_back(*static_cast<size_t*>(position));
    };
    GEOSSTRtree_query_r(GeosContext(), tree_.get(), figure.Geometry(), collect, &found);
    // The tree reports hits in its own order; sorting makes the order of the pieces follow that of
    // the overlay.
    std::sort(found.begin(), found.end());
    return found;
}

Shape Cutter::CommonPart(Figure& a, Figure& b) const {
    // The shortcuts below would return a figure with its corners off the grid, so with a grid each
    // pair is really cut.
    if (grid_ > 0) {
        return FromGeos(OwnGeos(GEOSIntersectionPrec_r(GeosContext(), a.Geometry(), b.Geometry(), grid_)).get(), kind_);
    }
    // Asking `b` prepares `b`, which in an overlay is the stored figure that meets many inputs;
    // `a` is prepared only if its bounds contain those of `b`.
    if (!b.Meets(a)) return {};
    if (b.Surrounds(a)) return FromGeos(a.Geometry(), kind_);
    if (a.Surrounds(b)) return FromGeos(b.Geometry(), kind_);
    return FromGeos(OwnGeos(GEOSIntersection_r(GeosContext(), a.Geometry(), b.Geometry())).get(), kind_);
}

Shape Cutter::Remainder(const Figure& figure, std::span<const Figure* const> others) const {
    std::vector<GeosPtr> copies;
    // `Unite` consumes its members, while the others are still needed by their owners.
    for (const Figure* other : others) copies.push_back(OwnGeos(GEOSGeom_clone_r(GeosContext(), other->Geometry())));
    const GeosPtr covered = Unite(std::move(copies));
    const GeosPtr rest =
        OwnGeos(grid_ > 0 ? GEOSDifferencePrec_r(GeosContext(), figure.Geometry(), covered.get(), grid_)
                          : GEOSDifference_r(GeosContext(), figure.Geometry(), covered.get()));
    return FromGeos(rest.get(), kind_);
}

Shape Cutter::Joined(std::vector<Shape> pieces) const {
    if (pieces.size() <= 1) return pieces.empty() ? Shape() : std::move(pieces.front());
    std::vector<GeosPtr> members;
    for (const Shape& piece : pieces) members.push_back(ToGeos(piece));
    return FromGeos(Unite(std::move(members)).get(), kind_);
}

GeosPtr Cutter::Unite(std::vector<GeosPtr> members) const {
    if (members.size() == 1) return std::move(members.front());
    // With nothing to subtract, `Remainder` takes this empty polygon away and so keeps the whole
    // figure.
    if (members.empty()) return OwnGeos(GEOSGeom_createEmptyPolygon_r(GeosContext()));
    const GeosPtr all = CollectGeos(GEOS_GEOMETRYCOLLECTION, std::move(members));
    return OwnGeos(grid_ > 0 ? GEOSUnaryUnionPrec_r(GeosContext(), all.get(), grid_)
                             : GEOSUnaryUnion_r(GeosContext(), all.get()));
}

}  // namespace oxar::suite

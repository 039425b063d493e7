/// Shapes in the form in which an overlay works on them, and a tree to find them in. Failures throw `GeosError`.
#pragma once

#include <span>

#include "suite/geometry/geos.h"

namespace oxar::suite {

/// A valid GEOS geometry, which gets its indexes when it is first asked about another.
class Figure {
public:
    /// Repairs the shape if need be.
    explicit Figure(const Shape& shape);

    const GEOSGeometry* Geometry() const { return geometry_.get(); }
    bool Meets(const Figure& other);
    /// Whether this is an area with all of `other` inside it, clear of its boundary.
    bool Surrounds(const Figure& other);

private:
    const GEOSPreparedGeometry* Prepared();

    WKSEnvelope bounds_;
    GeosPtr geometry_;
    PreparedGeosPtr prepared_;
};

/// Finds figures by their bounds.
class FigureTree {
public:
    /// The figures must outlive the tree.
    explicit FigureTree(std::span<const Figure* const> figures);

    /// The positions, in ascending order, of the figures whose bounds meet those of `figure`.
    std::vector<size_t> Near(const Figure& figure) const;

private:
    struct TreeDeleter {
        void operator()(GEOSSTRtree* tree) const { GEOSSTRtree_destroy_r(GeosContext(), tree); }
    };

    /// The tree's items point here.
    std::vector<size_t> positions_;
    std::unique_ptr<GEOSSTRtree, TreeDeleter> tree_;
};

/// Cuts figures into pieces of one kind; scraps of a lower kind, such as a shared border, are dropped.
class Cutter {
public:
    /// A positive `grid` is the cell size that pieces are snapped to.
    Cutter(ShapeKind kind, double grid) : kind_(kind), grid_(grid > 0 ? grid : 0) {}

    Shape CommonPart(Figure& a, Figure& b) const;
    /// What lies on none of the `others`.
    Shape Remainder(const Figure& figure, std::span<const Figure* const> others) const;
    Shape Joined(std::vector<Shape> pieces) const;

private:
    GeosPtr Unite(std::vector<GeosPtr> members) const;

    ShapeKind kind_;
    double grid_;
};

}  // namespace oxar::suite

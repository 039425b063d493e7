#pragma once

#include <ogr_geometry.h>

#include "suite/geometry/projector.h"

namespace oxar::suite::data {

/// The geometry of a spatial filter, made ready for the shapes of one feature class.
class SearchArea {
public:
    SearchArea(IGeometry* geometry, ISpatialReference* data_reference, bool coarse);

    /// A box in the data's coordinates that every hit meets.
    const WKSEnvelope& Box() const { return box_; }

    bool Meets(const Shape& shape) const;

private:
    WKSEnvelope box_;
    /// Null for a coarse search.
    OGRPreparedGeometryUniquePtr exact_;
    /// Whatever lies within the box is a hit.
    bool fills_box_ = false;
    /// The exact test is made where the filter's edges are straight: in its own coordinates.
    Projector to_filter_;
};

}  // namespace oxar::suite::data

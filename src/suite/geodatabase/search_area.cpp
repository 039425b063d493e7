/*
 * Prepares the geometry of a spatial filter and tests shapes against it in two stages. The
 * constructor projects the filter's bounds into the data's coordinates for a cheap box test and,
 * unless the search is coarse, prepares the exact shape in the filter's own coordinates. Meets
 * runs the box test first and projects a shape back only when the box cannot settle the matter.
 */
#include "suite/geodatabase/search_area.h"

#include <ogr_api.h>

#include "suite/geodatabase/data_error.h"
#include "suite/geodatabase/shape_conversion.h"
#include "suite/geometry/geometry_access.h"

namespace oxar::suite::data {
namespace {

/// An area without width or height is the line or point that is left of it.
Shape Searchable(const Shape& shape) {
    const WKSEnvelope& box = shape.Bounds();
    if (shape.Kind() != ShapeKind::Areas || (box.Width() > 0 && box.Height() > 0)) return shape;
    // With no width or no height, the two corners span all there is. A box from (0,0) to (0,5)
    // becomes that line, and one from (2,2) to (2,2) a point.
    const WKSPoint ends[] = {{box.XMin, box.YMin}, {box.XMax, box.YMax}};
    return ends[0] == ends[1] ? Shape::FromPoint(ends[0]) : Shape::FromPoints(GeometryType::Polyline, ends);
}

}  // namespace

SearchArea::SearchArea(IGeometry* geometry, ISpatialReference* data_reference, bool coarse) {
    // The outline of a projected box is only sampled, and may bulge a little between the samples.
    constexpr double kSlack = 1.02;
    const auto reference = Get(geometry, &IGeometry::GetSpatialReference);
    const Projector to_data(reference, data_reference);
    Check(to_data.CheckRoute());
    const Shape& shape = ShapeOf(geometry);
    box_ = to_data.Project(shape.Bounds());
    if (box_.IsEmpty()) return;
    if (!to_data.IsIdentity()) box_.Expand(kSlack, kSlack, true);
    if (coarse) return;

    // Only an envelope that needs no projection is the same as its box, so only then does lying
    // inside the box prove a hit.
    fills_box_ = to_data.IsIdentity() && Get(geometry, &IGeometry::GetGeometryType) == GeometryType::Envelope;
    to_filter_ = Projector(data_reference, reference);
    exact_.reset(OGRCreatePreparedGeometry(OGRGeometry::ToHandle(ToOgr(Searchable(shape)).get())));
    if (!exact_) Fail("the geometry of the spatial filter is not a usable shape", E_INVALIDARG);
}

bool SearchArea::Meets(const Shape& shape) const {
    if (!box_.Intersects(shape.Bounds())) return false;
    if (!exact_ || (fills_box_ && box_.Contains(shape.Bounds()))) return true;
    // Projection changes the shape in place, so the caller's is copied.
    Shape projected = shape;
    to_filter_.Project(projected);
    const auto geometry = ToOgr(projected);
    return geometry && OGRPreparedGeometryIntersects(exact_.get(), OGRGeometry::ToHandle(geometry.get()));
}

}  // namespace oxar::suite::data

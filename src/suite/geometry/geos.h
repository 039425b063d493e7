/// Shapes as GEOS geometries and back.
#pragma once

#define GEOS_USE_ONLY_R_API
#include <geos_c.h>

#include <memory>
#include <stdexcept>

#include "suite/geometry/shape.h"

namespace oxar::suite {

/// The calling thread's context.
GEOSContextHandle_t GeosContext();

/// A failed GEOS call, with the library's last message on this thread.
struct GeosError : std::runtime_error {
    GeosError();
};

struct GeosDeleter {
    void operator()(GEOSGeometry* geometry) const;
    void operator()(const GEOSPreparedGeometry* geometry) const;
};
using GeosPtr = std::unique_ptr<GEOSGeometry, GeosDeleter>;
using PreparedGeosPtr = std::unique_ptr<const GEOSPreparedGeometry, GeosDeleter>;

/// Takes over the result of a GEOS call; throws `GeosError` for null.
GeosPtr OwnGeos(GEOSGeometry* result);
/// The answer of a GEOS predicate; throws `GeosError` when it failed.
bool GeosAnswer(char answer);
/// GEOS finds the bounds of a geometry and of each of its parts when first asked, and keeps them. A geometry that
/// threads read at once has them found first, by this.
void KnowBounds(const GEOSGeometry* geometry);

/// A polygon without width or height, such as the envelope of a point, becomes the line or point that it is.
GeosPtr ToGeos(const Shape& shape);
/// The polygons of an area and their holes that reach into `box`, which cover the same places as the whole within
/// it. Each ring lies within those around it, so a shell that is left out leaves out its holes and what they hold.
GeosPtr ToGeos(const Shape& shape, const WKSEnvelope& box);
GeosPtr CollectGeos(int collection_type, std::vector<GeosPtr> members);

/// One polygon of an area, with its holes, and the bounds of its shell.
struct GeosPolygon {
    GeosPtr geometry;
    WKSEnvelope bounds;
};
/// Each polygon of an area; none for one without width or height, which covers no place.
std::vector<GeosPolygon> ToGeosPolygons(const Shape& shape);
/// As `ToGeos` with a box: the polygons that reach into it, with those of their holes that do.
std::vector<GeosPolygon> ToGeosPolygons(const Shape& shape, const WKSEnvelope& box);
/// Those members of `geometry` that are of the given kind, as a multipoint, polyline or polygon.
Shape FromGeos(const GEOSGeometry* geometry, ShapeKind kind);

}  // namespace oxar::suite

/// Between OGR's geometries and spatial references and ours.
#pragma once

#include <ogr_geometry.h>
#include <ogr_spatialref.h>

#include <memory>

#include "oxar/com/com_ptr.h"
#include "suite/geometry/shape.h"

namespace oxar::suite::data {

/// None for a type that does not say what its shapes are.
GeometryType ShapeTypeOf(OGRwkbGeometryType type);
/// For a collection, the type of its members of the highest dimension.
GeometryType ShapeTypeOf(const OGRGeometry& geometry);
/// The type of a layer that holds such shapes.
OGRwkbGeometryType OgrTypeOf(GeometryType type);

/// Reuses the shape's memory. Curves become lines, and heights and measures are dropped. Null gives no type. A kind
/// takes the parts of that kind, of a collection's members too, where the rest would take those of its highest.
void ReadShape(const OGRGeometry* geometry, Shape& shape, ShapeKind kind = ShapeKind::None);
/// Null for an empty shape.
std::unique_ptr<OGRGeometry> ToOgr(const Shape& shape);

/// An unknown system for null.
ComPtr<ISpatialReference> FromOgr(const OGRSpatialReference* reference);
OGRSpatialReference ToOgr(ISpatialReference* reference);

}  // namespace oxar::suite::data

#include "suite/geometry/topology.h"

#include <algorithm>

#include "suite/geometry/geos.h"

namespace oxar::suite {
namespace {

using Overlay = GEOSGeometry* (*)(GEOSContextHandle_t, const GEOSGeometry*, const GEOSGeometry*);

Shape Combine(Overlay overlay, const Shape& a, const Shape& b, ShapeKind kind) {
    GeosPtr result(overlay(GeosContext(), ToGeos(a).get(), ToGeos(b).get()));
    if (!result) result = OwnGeos(overlay(GeosContext(), ToGeos(Repaired(a)).get(), ToGeos(Repaired(b)).get()));
    return FromGeos(result.get(), kind);
}

/// Null when GEOS fails.
template <class Convert>
GeosPtr Unite(std::span<const Shape* const> shapes, ShapeKind kind, const Convert& convert) {
    std::vector<GeosPtr> members;
    for (const Shape* shape : shapes) {
        if (shape->Kind() == kind && !shape->IsEmpty()) members.push_back(convert(*shape));
    }
    return GeosPtr(GEOSUnaryUnion_r(GeosContext(), CollectGeos(GEOS_GEOMETRYCOLLECTION, std::move(members)).get()));
}

}  // namespace

Shape Repaired(const Shape& shape) {
    if (shape.Kind() == ShapeKind::Points || shape.IsEmpty()) return shape;
    GeosPtr geometry = ToGeos(shape);
    if (!GeosAnswer(GEOSisValid_r(GeosContext(), geometry.get()))) {
        geometry = OwnGeos(GEOSMakeValid_r(GeosContext(), geometry.get()));
    }
    return FromGeos(geometry.get(), shape.Kind());
}

Shape BoundaryOf(const Shape& shape) {
    if (shape.Kind() == ShapeKind::Points) return Shape(GeometryType::Multipoint);
    const ShapeKind kind = shape.Kind() == ShapeKind::Areas ? ShapeKind::Lines : ShapeKind::Points;
    return FromGeos(OwnGeos(GEOSBoundary_r(GeosContext(), ToGeos(shape).get())).get(), kind);
}

Shape Buffered(const Shape& shape, double distance, int quadrant_segments) {
    const GeosPtr buffer = OwnGeos(GEOSBuffer_r(GeosContext(), ToGeos(shape).get(), distance, quadrant_segments));
    return FromGeos(buffer.get(), ShapeKind::Areas);
}

Shape Clipped(const Shape& shape, const WKSEnvelope& box) {
    if (box.Contains(shape.Bounds())) return shape;
    Shape kept(shape.Type());
    if (!box.Intersects(shape.Bounds())) return kept;
    if (shape.Kind() != ShapeKind::Points) return IntersectionOf(shape, Shape::FromRectangle(box));
    for (const WKSPoint& point : shape.Points()) {
        if (box.Contains(point)) kept.AddPoint(point);
    }
    return kept;
}

Shape IntersectionOf(const Shape& a, const Shape& b) {
    return Combine(GEOSIntersection_r, a, b, std::min(a.Kind(), b.Kind()));
}

Shape DifferenceOf(const Shape& a, const Shape& b) {
    return Combine(GEOSDifference_r, a, b, a.Kind());
}

Shape UnionOf(const Shape& a, const Shape& b) {
    return Combine(GEOSUnion_r, a, b, std::max(a.Kind(), b.Kind()));
}

Shape UnionOfAll(std::span<const Shape* const> shapes, ShapeKind kind) {
    GeosPtr united = Unite(shapes, kind, ToGeos);
    if (!united) united = Unite(shapes, kind, [](const Shape& shape) { return ToGeos(Repaired(shape)); });
    if (!united) throw GeosError();
    return FromGeos(united.get(), kind);
}

WKSPoint InteriorPointOf(const Shape& shape) {
    const GeosPtr point(GEOSPointOnSurface_r(GeosContext(), ToGeos(shape).get()));
    const Shape found = point ? FromGeos(point.get(), ShapeKind::Points) : Shape();
    return (found.IsEmpty() ? shape : found).Bounds().Center();
}

bool ShapesMeet(const Shape& a, const Shape& b) {
    if (!a.Bounds().Intersects(b.Bounds())) return false;
    const GeosPtr first = ToGeos(a);
    // The prepared test builds no graph, so crossing rings cannot make it fail.
    const PreparedGeosPtr prepared(GEOSPrepare_r(GeosContext(), first.get()));
    if (!prepared) throw GeosError();
    return GeosAnswer(GEOSPreparedIntersects_r(GeosContext(), prepared.get(), ToGeos(b).get()));
}

}  // namespace oxar::suite

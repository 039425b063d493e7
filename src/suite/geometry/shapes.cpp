/*
 * Creates shape objects by type and carries out the reading and editing of points, vertex lists,
 * part lists and polygons. Readers work on `Coordinates()`, while edits go through `Change`, which
 * drops the prepared form and the simple mark before it touches the shape. Methods that take
 * points or geometries check them before that, so a refused argument leaves the coordinates as
 * they were. New geometries come from `MakeGeometry`, which picks the class through
 * `NewShapeObject` and attaches the given reference.
 */
#include "suite/geometry/shapes.h"

#include <algorithm>

#include "oxar/suite/geometry_helpers.h"
#include "suite/geometry/envelope.h"
#include "suite/geometry/geometry_access.h"
#include "suite/geometry/geometry_collector.h"
#include "suite/geometry/measures.h"
#include "suite/geometry/topology.h"

namespace oxar::suite {
namespace {

// Null is allowed for an empty array. A single NaN or infinite coordinate refuses the whole array.
HRESULT CheckPoints(int32_t count, const WKSPoint* points) {
    if (count < 0) return E_INVALIDARG;
    if (count > 0 && !points) return E_POINTER;
    return std::all_of(points, points + count, IsFinite) ? S_OK : E_INVALIDARG;
}

}  // namespace

ComPtr<ShapeObject> NewShapeObject(GeometryType type) {
    switch (type) {
        case GeometryType::Point: return Make<Point>();
        case GeometryType::Multipoint: return Make<Multipoint>();
        case GeometryType::Polyline: return Make<Polyline>();
        case GeometryType::Polygon: return Make<Polygon>();
        case GeometryType::Envelope: return Make<Envelope>();
        // Callers that may pass other types must check for null, as `MakeGeometry` does.
        default: return nullptr;
    }
}

const Shape& ShapeOf(IGeometry* geometry) {
    // Stands in for objects of other classes, so callers always get a shape to read. Otherwise the
    // reference leads into the object and must not outlive it.
    static const Shape nothing;
    const ShapeObject* object = ShapeObject::From(geometry);
    return object ? object->Coordinates() : nothing;
}

ComPtr<IGeometry> MakeGeometry(Shape shape, ISpatialReference* reference) {
    const ComPtr<ShapeObject> object = NewShapeObject(shape.Type());
    // Nothing has validated these coordinates, so the object starts as not known to be simple,
    // unlike the results of `TopologicalShape::Derive`.
    if (object) object->Initialize(std::move(shape), reference, false);
    return object;
}

HRESULT Point::QueryCoords(double* x, double* y) {
    // Both pointers are checked before either is written. The bounds of a single point shrink to
    // the point itself, so their lower corner is its position.
    if (!x || !y) return E_POINTER;
    *x = Coordinates().Bounds().XMin;
    *y = Coordinates().Bounds().YMin;
    return S_OK;
}

HRESULT Point::PutCoords(double x, double y) {
    return Change([&](Shape& shape) {
        shape.Reset(GeometryType::Point);
        // A NaN or infinite coordinate is no error: `PutCoords(NaN, 5)` succeeds and leaves the
        // point empty.
        if (IsFinite({x, y})) shape.AddPoint({x, y});
    });
}

HRESULT VertexList::QueryPoint(int32_t index, IPoint* point) {
    if (index < 0 || index >= PointCount()) return E_INVALIDARG;
    return FillPoint(point, Coordinates().Points()[static_cast<size_t>(index)], Reference());
}

HRESULT VertexList::AddPoints(int32_t count, IPoint* const* points) {
    if (count < 0) return E_INVALIDARG;
    if (count > 0 && !points) return E_POINTER;
    const std::span added(points, static_cast<size_t>(count));
    // Checks every point before the first is added, so a bad one in the middle cannot leave half
    // of them in the shape.
    for (IPoint* point : added) {
        if (!point) return E_POINTER;
        if (IsEmptyGeometry(point)) return E_INVALIDARG;
    }
    return Change([&](Shape& shape) {
        for (IPoint* point : added) shape.AddPoint(CoordsOf(point));
    });
}

HRESULT VertexList::SetWKSPoints(int32_t count, const WKSPoint* points) {
    OXAR_RETURN_IF_FAILED(CheckPoints(count, points));
    // Replaces all vertices, whereas `AddWKSPart` keeps them and appends a part.
    return Change([&](Shape& shape) { shape = Shape::FromPoints(Type(), {points, static_cast<size_t>(count)}); });
}

HRESULT VertexList::QueryWKSPoints(int32_t start, int32_t count, WKSPoint* points) {
    // Subtracting avoids the overflow that `start + count` could have. With 5 points, a start of 3
    // allows a count of 2 but not 3, and a start of 5 allows only 0.
    if (start < 0 || count < 0 || count > PointCount() - start) return E_INVALIDARG;
    if (count > 0 && !points) return E_POINTER;
    std::copy_n(Coordinates().Points().begin() + start, count, points);
    return S_OK;
}

HRESULT VertexList::AddWKSPart(int32_t count, const WKSPoint* points) {
    OXAR_RETURN_IF_FAILED(CheckPoints(count, points));
    return Change([&](Shape& shape) { shape.AddPart({points, static_cast<size_t>(count)}); });
}

HRESULT PartList::GetPart(int32_t index, IGeometry** part) {
    OXAR_CLEAR_OUT(part);
    if (index < 0 || static_cast<size_t>(index) >= Coordinates().PartCount()) return E_INVALIDARG;
    const auto points = Coordinates().Part(static_cast<size_t>(index));
    // The part becomes a new object of this shape's own type, so a ring of a polygon comes back as
    // a polygon.
    return Guarded([&] { return MakeGeometry(Shape::FromPoints(Type(), points), Reference()).CopyTo(part); });
}

HRESULT PartList::SetRectangle(IEnvelope* envelope) {
    if (!envelope) return E_POINTER;
    // Takes over the envelope's reference so that the copied numbers keep their meaning. An
    // envelope without one leaves the present reference in place.
    if (const auto reference = Get(envelope, &IEnvelope::GetSpatialReference)) SetSpatialReference(reference);
    return Change(
        [&](Shape& shape) { shape = Shape::FromPoints(Type(), Shape::FromRectangle(BoundsOf(envelope)).Points()); });
}

HRESULT PartList::AddGeometry(IGeometry* geometry, const VARIANT* before, const VARIANT* after) {
    if (!geometry) return E_POINTER;
    const ShapeObject* other = From(geometry);
    // Parts can only be appended, so a position in `before` or `after` is refused, as is a shape
    // of another kind: a polygon takes no paths.
    if (!IsMissing(before) || !IsMissing(after) || !other || other->Coordinates().Kind() != KindOf(Type()))
        return E_INVALIDARG;
    return Change([&](Shape& shape) { shape.AddPartsOf(*Operand(*other, Reference())); });
}

HRESULT PartList::AddGeometryCollection(IGeometryCollection* other) {
    if (!other) return E_POINTER;
    // A collection that is itself a shape is added whole, in one change; any other is added member
    // by member.
    if (ShapeObject* shape = From(other)) return AddGeometry(shape, nullptr, nullptr);
    return AddEachMember(other, this);
}

HRESULT PartList::Densify(double max_segment_length, double) {
    // Written as a negation so that NaN is refused too.
    if (!(max_segment_length > 0)) return E_INVALIDARG;
    return Change([&](Shape& shape) { shape = Densified(shape, max_segment_length); });
}

HRESULT Polygon::ReverseOrientation() {
    return Change([](Shape& shape) { shape.ReverseParts(); });
}

HRESULT Polygon::GetArea(double* area) {
    return Guarded([&] { return CopyOut(AreaOf(Coordinates()), area); });
}

HRESULT Polygon::GetCentroid(IPoint** centroid) {
    OXAR_CLEAR_OUT(centroid);
    return Guarded([&] {
        // The centroid can lie outside the polygon, for instance in the opening of a C;
        // `QueryLabelPoint` asks for an interior point instead.
        return MakeGeometry(Shape::FromPoint(CentroidOf(Coordinates())), Reference()).As<IPoint>().CopyTo(centroid);
    });
}

HRESULT Polygon::QueryLabelPoint(IPoint* point) {
    return Attempt([&] { return FillPoint(point, InteriorPointOf(Coordinates()), Reference()); });
}

}  // namespace oxar::suite

/// The operations of `TopologicalShape`.
#include <algorithm>
#include <cmath>

#include "suite/geometry/geometry_collector.h"
#include "suite/geometry/geometry_environment.h"
#include "suite/geometry/shapes.h"
#include "suite/geometry/spatial_reference.h"
#include "suite/geometry/topology.h"

namespace oxar::suite {

template <class Compute>
HRESULT TopologicalShape::Derive(IGeometry** result, const Compute& compute) const {
    // Runs `compute` and wraps its shape in an object of the matching class. The result takes this
    // shape's reference without any projection and is marked simple, so `compute` must return
    // valid coordinates in that reference.
    OXAR_CLEAR_OUT(result);
    return Attempt([&] {
        Shape shape = compute();
        const ComPtr<ShapeObject> object = NewShapeObject(shape.Type());
        object->Initialize(std::move(shape), Reference(), true);
        return object.CopyTo(result);
    });
}

HRESULT TopologicalShape::Overlay(Shape (*overlay)(const Shape&, const Shape&), IGeometry* other,
                                  IGeometry** result) const {
    OXAR_CLEAR_OUT(result);
    if (!other) return E_POINTER;
    const ShapeObject* that = From(other);
    if (!that) return E_INVALIDARG;
    // The temporary `Operand` owns the projected coordinates, if there are any, and lives until
    // `overlay` has returned its own shape.
    return Derive(result, [&] { return overlay(Coordinates(), *Operand(*that, Reference())); });
}

HRESULT TopologicalShape::GetBoundary(IGeometry** boundary) {
    return Derive(boundary, [&] { return BoundaryOf(Coordinates()); });
}

namespace {

/// A projection that shows the earth only within some angle of its centre cuts off whatever lies further when shapes
/// go back to degrees, and beyond that it would wrap round the earth. Every place that it shows lies within its reach
/// plus the shape's own distance from the centre, so no buffer needs to reach further.
double WithinHorizon(double distance, const Shape& shape, ISpatialReference* reference) {
    // Zero and negative distances do not reach outwards, so they pass unchanged.
    if (distance <= 0 || !reference || shape.IsEmpty()) return distance;
    const SystemPtr system = SystemOf(reference);
    if (!system || system->kind != SystemKind::Projected || system->horizon.radius <= 0) return distance;
    // Degrees become radians, then metres along the earth, then the system's units. A radius of 90
    // with an axis of 6378137 and a unit of 1 gives about 10,018,754.
    const double reach = system->horizon.radius * kRadiansPerDegree * system->datum.semi_major_axis / system->unit;
    // The false easting and northing are the coordinates that the projection gives its centre.
    const WKSPoint center = system->parameters
                                ? WKSPoint{system->parameters->false_easting, system->parameters->false_northing}
                                : WKSPoint{0, 0};
    const WKSEnvelope& box = shape.Bounds();
    // The distance from the centre to the farthest corner of the box. With the centre at 0, 0 and
    // a box from -3, 0 to 2, 4 it is hypot(3, 4) = 5.
    const double spread = std::hypot(std::max(std::abs(box.XMin - center.X), std::abs(box.XMax - center.X)),
                                     std::max(std::abs(box.YMin - center.Y), std::abs(box.YMax - center.Y)));
    return std::min(distance, reach + spread);
}

}  // namespace

HRESULT TopologicalShape::Buffer(double distance, IGeometry** buffer) {
    OXAR_CLEAR_OUT(buffer);
    // Refuses NaN as well as infinity, before any geometry is built.
    if (!std::isfinite(distance)) return E_INVALIDARG;
    return Derive(buffer, [&] {
        const Shape& shape = Coordinates();
        return Buffered(shape, WithinHorizon(distance, shape, Reference()), BufferQuadrantSegments());
    });
}

HRESULT TopologicalShape::Difference(IGeometry* other, IGeometry** difference) {
    return Overlay(DifferenceOf, other, difference);
}

HRESULT TopologicalShape::Union(IGeometry* other, IGeometry** united) {
    return Overlay(UnionOf, other, united);
}

HRESULT TopologicalShape::Intersect(IGeometry* other, IGeometry** common) {
    return Overlay(IntersectionOf, other, common);
}

HRESULT TopologicalShape::Clip(IEnvelope* envelope) {
    if (!envelope) return E_POINTER;
    const ShapeObject* box = From(envelope);
    if (!box) return E_INVALIDARG;
    // Clips to the upright box around the projected envelope, not to its projected outline.
    // `Change` leaves the result not known to be simple.
    return Change([&](Shape& shape) { shape = Clipped(shape, Operand(*box, Reference())->Bounds()); });
}

HRESULT TopologicalShape::ConstructUnion(IGeometrySource* source) {
    if (!source) return E_POINTER;
    // A union can have many vertices, which a point cannot hold.
    if (Type() == GeometryType::Point) return E_NOTIMPL;
    const GeometryCollector* collector = GeometryCollector::From(source);
    if (!collector) return E_INVALIDARG;

    // Members in another reference are projected into this one, and the result takes it at the
    // end.
    ISpatialReference* const reference = collector->CommonReference();
    OXAR_RETURN_IF_FAILED(Change([&](Shape& shape) {
        std::vector<Operand> members;
        std::vector<const Shape*> shapes;
        // Shapes known to be simple were made valid, and stay so unless they are projected.
        bool known_valid = true;
        for (const auto& member : collector->Members()) {
            // The pointers stay good when `members` grows: each leads either to a member's own
            // shape or to a projected one on the heap, and neither moves with its `Operand`.
            shapes.push_back(&*members.emplace_back(*member, reference));
            known_valid = known_valid && member->IsKnownSimple() && !members.back().WasProjected();
        }
        // Only the kind of the old shape counts; its coordinates are replaced.
        shape = UnionOfAll(shapes, shape.Kind(), known_valid);
    }));
    // Must follow `Change`, which clears the mark.
    MarkSimple(true);
    return reference ? SetSpatialReference(reference) : S_OK;
}

HRESULT TopologicalShape::SimplifyForStorage() {
    // Repairs even a shape that is marked simple, unlike `Simplify`. The mark is set afterwards
    // because `Change` clears it.
    OXAR_RETURN_IF_FAILED(Change([](Shape& shape) { shape = Repaired(shape); }));
    return SetKnownSimple(VARIANT_TRUE);
}

HRESULT TopologicalShape::SetKnownSimple(VARIANT_BOOL known) {
    // Takes the caller's word without looking at the coordinates. While the mark is set,
    // `Simplify` does nothing.
    MarkSimple(known != 0);
    return S_OK;
}

}  // namespace oxar::suite

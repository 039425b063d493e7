/// Points, multipoints, polylines and polygons.
#pragma once

#include "suite/geometry/shape_object.h"

namespace oxar::suite {

/// A shape that can be buffered, overlaid and repaired.
class TopologicalShape : public Implements<ShapeObject, ITopologicalOperator2, Inherited<ITopologicalOperator>> {
public:
    using Implements::Implements;

    // Boundary, buffer and the three overlays return a new object and leave this one alone.
    // `Clip`, `ConstructUnion` and `SimplifyForStorage` rewrite this one's coordinates.
    HRESULT GetBoundary(IGeometry** boundary) final;
    HRESULT Buffer(double distance, IGeometry** buffer) final;
    HRESULT Clip(IEnvelope* envelope) final;
    HRESULT ConstructUnion(IGeometrySource* source) final;
    HRESULT Difference(IGeometry* other, IGeometry** difference) final;
    HRESULT Union(IGeometry* other, IGeometry** united) final;
    HRESULT Intersect(IGeometry* other, IGeometry** common) final;
    HRESULT GetKnownSimple(VARIANT_BOOL* known) final { return CopyOut(IsKnownSimple(), known); }
    // Trusts the mark to skip the repair. Every edit through `Change` clears it, so the first call
    // after an edit repairs and later calls cost nothing.
    HRESULT Simplify() final { return IsKnownSimple() ? S_OK : SimplifyForStorage(); }
    HRESULT SimplifyForStorage() final;
    HRESULT SetKnownSimple(VARIANT_BOOL known) final;

private:
    // Defined in the source file, which is enough because only the methods there use it.
    template <class Compute>
    HRESULT Derive(IGeometry** result, const Compute& compute) const;
    // Checks and projects `other`, then applies `overlay` with this shape as the first operand;
    // the order matters for `Difference`.
    HRESULT Overlay(Shape (*overlay)(const Shape&, const Shape&), IGeometry* other, IGeometry** result) const;
};

// `IPoint` brings the `IGeometry` methods a second time, and `WithGeometryFace` sends them to the
// one implementation in `ShapeObject`.
class Point final : public WithGeometryFace<TopologicalShape, IPoint> {
public:
    OXAR_CLASS(Point, CLSID_Point);
    explicit Point(IUnknown* outer = nullptr) : WithGeometryFace(outer, GeometryType::Point) {}

    HRESULT QueryCoords(double* x, double* y) override;
    HRESULT PutCoords(double x, double y) override;
};

/// A shape of any number of vertices.
class VertexList : public Implements<TopologicalShape, IPointCollection> {
public:
    using Implements::Implements;

    HRESULT GetPointCount(int32_t* count) final { return CopyOut(PointCount(), count); }
    HRESULT QueryPoint(int32_t index, IPoint* point) final;
    // Passes its argument as an array of one, so null and empty points are refused by the same
    // checks.
    HRESULT AddPoint(IPoint* point) final { return AddPoints(1, &point); }
    HRESULT AddPoints(int32_t count, IPoint* const* points) final;
    HRESULT SetWKSPoints(int32_t count, const WKSPoint* points) final;
    HRESULT QueryWKSPoints(int32_t start, int32_t count, WKSPoint* points) final;
    HRESULT AddWKSPart(int32_t count, const WKSPoint* points) final;

private:
    // The interfaces count in 32 bits, and the index checks compare with this value.
    int32_t PointCount() const { return static_cast<int32_t>(Coordinates().Points().size()); }
};

// Differs from the other vertex lists only by its type, which `SetWKSPoints` reads through
// `Type()` to build the right shape.
class Multipoint final : public VertexList {
public:
    OXAR_CLASS(Multipoint, CLSID_Multipoint);
    explicit Multipoint(IUnknown* outer = nullptr) : VertexList(outer, GeometryType::Multipoint) {}
};

/// A shape of paths or rings.
class PartList : public Implements<VertexList, IPartCollection, IGeometryCollection, IDensifiable, IShapePart> {
public:
    using Implements::Implements;

    HRESULT GetPartCount(int32_t* count) final {
        return CopyOut(static_cast<int32_t>(Coordinates().PartCount()), count);
    }
    HRESULT GetPart(int32_t index, IGeometry** part) final;
    HRESULT SetFromEnvelope(IEnvelope* envelope) final { return SetRectangle(envelope); }
    HRESULT SetRectangle(IEnvelope* envelope) final;

    // The geometries of the collection are the parts, so both interfaces share one count and one
    // numbering.
    HRESULT GetGeometryCount(int32_t* count) final { return GetPartCount(count); }
    HRESULT GetGeometry(int32_t index, IGeometry** geometry) final { return GetPart(index, geometry); }
    HRESULT AddGeometry(IGeometry* geometry, const VARIANT* before, const VARIANT* after) final;
    // Accepts another shape as well as a plain collection.
    HRESULT AddGeometryCollection(IGeometryCollection* other) final;

    HRESULT Densify(double max_segment_length, double max_deviation) final;
};

// Needs no `WithGeometryFace`, since it adds no interface that extends `IGeometry`.
class Polyline final : public PartList {
public:
    OXAR_CLASS(Polyline, CLSID_Polyline);
    explicit Polyline(IUnknown* outer = nullptr) : PartList(outer, GeometryType::Polyline) {}
};

// The wrapper goes round `PartList` for `IPolygon` alone; `IArea` is added outside it, as it
// repeats no geometry methods.
class Polygon final : public Implements<WithGeometryFace<PartList, IPolygon>, IArea> {
public:
    OXAR_CLASS(Polygon, CLSID_Polygon);
    explicit Polygon(IUnknown* outer = nullptr) : Implements(outer, GeometryType::Polygon) {}

    HRESULT ReverseOrientation() override;

    HRESULT GetArea(double* area) override;
    HRESULT GetCentroid(IPoint** centroid) override;
    HRESULT QueryLabelPoint(IPoint* point) override;
};

}  // namespace oxar::suite

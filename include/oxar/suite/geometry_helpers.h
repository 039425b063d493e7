/// Shapes from plain values and back. The makers give null when the class cannot be created.
#pragma once

#include <span>
#include <vector>

#include "oxar/com/properties.h"
#include "oxar/com/runtime.h"
#include "oxar/suite/geometry.h"

namespace oxar {

inline ComPtr<IPoint> MakePoint(WKSPoint position, ISpatialReference* reference = nullptr) {
    auto point = Create<IPoint>(CLSID_Point);
    if (!point) return nullptr;
    point->PutCoords(position.X, position.Y);
    point->SetSpatialReference(reference);
    return point;
}

inline ComPtr<IEnvelope> MakeEnvelope(const WKSEnvelope& bounds = WKSEnvelope::Empty(),
                                      ISpatialReference* reference = nullptr) {
    auto envelope = Create<IEnvelope>(CLSID_Envelope);
    if (!envelope) return nullptr;
    envelope->PutWKSCoords(&bounds);
    envelope->SetSpatialReference(reference);
    return envelope;
}

/// A multipoint, or a polyline or polygon of one part.
inline ComPtr<IGeometry> MakeShape(REFCLSID id, std::span<const WKSPoint> points,
                                   ISpatialReference* reference = nullptr) {
    auto shape = Create<IGeometry>(id);
    const auto vertices = shape.As<IPointCollection>();
    if (!vertices || FAILED(vertices->SetWKSPoints(static_cast<int32_t>(points.size()), points.data()))) return nullptr;
    shape->SetSpatialReference(reference);
    return shape;
}

inline ComPtr<IGeometry> MakePolyline(const std::vector<WKSPoint>& path, ISpatialReference* reference = nullptr) {
    return MakeShape(CLSID_Polyline, path, reference);
}

inline ComPtr<IGeometry> MakePolygon(const std::vector<WKSPoint>& ring, ISpatialReference* reference = nullptr) {
    return MakeShape(CLSID_Polygon, ring, reference);
}

/// The rectangle as a polygon.
inline ComPtr<IGeometry> MakeRectangle(const WKSEnvelope& box, ISpatialReference* reference = nullptr) {
    if (box.IsEmpty()) return MakePolygon({}, reference);
    return MakePolygon({{box.XMin, box.YMin}, {box.XMin, box.YMax}, {box.XMax, box.YMax}, {box.XMax, box.YMin}},
                       reference);
}

/// The system with an EPSG code; null when there is none.
inline ComPtr<ISpatialReference> MakeSpatialReference(int32_t code) {
    return Get(Create<ISpatialReferenceFactory>(CLSID_SpatialReferenceFactory),
               &ISpatialReferenceFactory::CreateSpatialReference, code);
}

/// True also for null.
inline bool IsEmptyGeometry(IGeometry* geometry) {
    VARIANT_BOOL empty = VARIANT_TRUE;
    return !geometry || FAILED(geometry->IsEmpty(&empty)) || empty;
}

/// Empty for a null or empty shape.
inline WKSEnvelope BoundsOf(IGeometry* geometry) {
    auto envelope = As<IEnvelope>(geometry);
    if (!envelope) envelope = Get(geometry, &IGeometry::GetEnvelope);
    WKSEnvelope bounds;
    return envelope && SUCCEEDED(envelope->QueryWKSCoords(&bounds)) ? bounds : WKSEnvelope::Empty();
}

/// NaN for a null or empty point.
inline WKSPoint CoordsOf(IPoint* point) {
    WKSPoint position = WKSEnvelope::Empty().Center();
    if (point) point->QueryCoords(&position.X, &position.Y);
    return position;
}

/// The vertices of a multipoint, polyline or polygon; none for anything else.
inline std::vector<WKSPoint> VerticesOf(IGeometry* geometry) {
    const auto vertices = As<IPointCollection>(geometry);
    const int32_t count = Get(vertices, &IPointCollection::GetPointCount);
    std::vector<WKSPoint> points(static_cast<size_t>(count));
    if (count > 0 && FAILED(vertices->QueryWKSPoints(0, count, points.data()))) points.clear();
    return points;
}

}  // namespace oxar

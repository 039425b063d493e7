#include "platform/vitra/geometry_helpers.h"

#include <cmath>

#include "oxar/com/persistence.h"
#include "oxar/suite/geometry_helpers.h"
#include "oxar/suite/geometry_operators.h"

namespace oxar {
namespace {

ComPtr<IGeometry> SimplePolygonFrom(IGeometry* area) {
    if (Supports<IEnvelope>(area)) return MakeRectangle(BoundsOf(area), Get(area, &IGeometry::GetSpatialReference));
    auto copy = CloneOf(area);
    if (const auto topology = copy.As<ITopologicalOperator2>()) topology->Simplify();
    return copy;
}

}  // namespace

HRESULT SafeIntersect(IGeometry* a, IGeometry* b, IGeometry** common) {
    OXAR_CLEAR_OUT(common);
    if (!a || !b) return E_INVALIDARG;
    const auto first = SimplePolygonFrom(a).As<ITopologicalOperator>();
    const auto second = SimplePolygonFrom(b);
    if (!first || !second) return E_INVALIDARG;
    OXAR_RETURN_IF_FAILED(second->Project(Get(a, &IGeometry::GetSpatialReference)));
    return first->Intersect(second, common);
}

double GetPixelLength(IDisplayTransformation* transformation, ISpatialReference* map_reference,
                      ISpatialReference* data_reference, int32_t pixels) {
    const WKSEnvelope view = BoundsOf(Get(transformation, &IDisplayTransformation::GetFittedBounds));
    WKSPoint size;
    POINT device{pixels, pixels};
    if (view.IsEmpty() ||
        FAILED(transformation->TransformPoints(&size, &device, 1, TransformOption::DeviceSizeToMap))) {
        return 0;
    }
    if (!map_reference || !data_reference) return size.X;

    const auto project = [&](WKSPoint position) {
        const auto point = MakePoint(position, map_reference);
        return CoordsOf(point && SUCCEEDED(point->Project(data_reference)) ? point.Get() : nullptr);
    };
    const WKSPoint center = view.Center();
    const WKSPoint from = project(center);
    const WKSPoint to = project({center.X + size.X, center.Y});
    const double length = std::hypot(to.X - from.X, to.Y - from.Y);
    return std::isfinite(length) ? length : 0;
}

}  // namespace oxar

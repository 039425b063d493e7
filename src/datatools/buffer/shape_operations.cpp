#include "datatools/buffer/shape_operations.h"

#include <algorithm>
#include <cmath>

#include "oxar/com/persistence.h"

namespace oxar::carto {
namespace {

// Both as shares of the buffer distance.
constexpr double kLongestSegment = 0.01;
constexpr double kLargestDeviation = 0.0005;
/// A few metres around a whole country would otherwise take more vertices than memory holds.
constexpr double kMostSegmentsAcross = 10'000;
constexpr int32_t kMostDensifiedParts = 2;

void MarkSimple(IGeometry* shape) {
    if (const auto topology = As<ITopologicalOperator2>(shape)) topology->SetKnownSimple(VARIANT_TRUE);
}

ComPtr<IGeometry> DifferenceOf(IGeometry* shape, IGeometry* other) {
    return Get(As<ITopologicalOperator>(shape), &ITopologicalOperator::Difference, other);
}

bool ShareASide(const WKSEnvelope& a, const WKSEnvelope& b) {
    return a.XMin == b.XMin || a.XMax == b.XMax || a.YMin == b.YMin || a.YMax == b.YMax;
}

}  // namespace

std::vector<WKSEnvelope> BoundsOfEach(const ShapeList& shapes) {
    std::vector<WKSEnvelope> bounds;
    bounds.reserve(shapes.size());
    for (const auto& shape : shapes) bounds.push_back(BoundsOf(shape));
    return bounds;
}

void ForceSimplify(IGeometry* shape) {
    const auto topology = As<ITopologicalOperator2>(shape);
    if (!topology) return;
    topology->SetKnownSimple(VARIANT_FALSE);
    topology->Simplify();
}

void SimplifyIfNeeded(IGeometry* shape, bool always) {
    if (always || !Get(As<ITopologicalOperator2>(shape), &ITopologicalOperator2::GetKnownSimple)) ForceSimplify(shape);
}

void DensifyBuffer(IGeometry* buffer, double distance) {
    const auto parts = As<IPartCollection>(buffer);
    const auto densifiable = As<IDensifiable>(buffer);
    if (distance == 0 || !densifiable || Get(parts, &IPartCollection::GetPartCount) > kMostDensifiedParts) return;
    if (!Supports<IShapePart>(Get(parts, &IPartCollection::GetPart, 0))) return;

    const WKSEnvelope bounds = BoundsOf(buffer);
    const double shortest = std::max(bounds.Width(), bounds.Height()) / kMostSegmentsAcross;
    const double reach = std::abs(distance);
    densifiable->Densify(std::max(kLongestSegment * reach, shortest), kLargestDeviation * reach);
    MarkSimple(buffer);
}

ComPtr<IGeometry> SubtractInnerShape(IGeometry* outer, IGeometry* inner) {
    if (!outer || !inner) return nullptr;
    // Shapes that were both cut at the date line or a pole share that edge, which a hole may not. The parts of a shape
    // may touch each other, as an island touches a coast at two points, and holes that touch twice cut off what lies
    // between them.
    if (ShareASide(BoundsOf(outer), BoundsOf(inner)) ||
        Get(As<IPartCollection>(inner), &IPartCollection::GetPartCount) > 1)
        return DifferenceOf(outer, inner);

    // A single ring simply becomes a hole, and no overlay is needed.
    const auto band = CloneOf(outer);
    const auto rings = band.As<IGeometryCollection>();
    const auto holes = CloneOf(inner).As<IPolygon>();
    if (!rings || !holes) return nullptr;
    holes->ReverseOrientation();
    if (FAILED(rings->AddGeometryCollection(holes.As<IGeometryCollection>()))) return nullptr;
    MarkSimple(band);
    return band;
}

ComPtr<IGeometry> UnionOf(const ShapeList& polygons) {
    const auto collector = Create<IGeometryCollection>(CLSID_GeometryCollector);
    const auto united = Create<ITopologicalOperator>(CLSID_Polygon);
    if (!collector || !united) return nullptr;
    for (const auto& polygon : polygons) {
        if (FAILED(collector->AddGeometry(polygon, nullptr, nullptr))) return nullptr;
    }
    return SUCCEEDED(united->ConstructUnion(collector.As<IGeometrySource>())) ? united.As<IGeometry>() : nullptr;
}

ComPtr<IGeometry> ClipAgainstShape(IGeometry* piece, IGeometry* other, bool already_simplified) {
    if (auto rest = DifferenceOf(piece, other); rest || already_simplified) return rest;
    const auto repaired = CloneOf(piece);
    ForceSimplify(repaired);
    ForceSimplify(other);
    return DifferenceOf(repaired, other);
}

}  // namespace oxar::carto

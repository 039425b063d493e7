#include "suite/geodatabase/shape_conversion.h"

#include <cstdlib>
#include <span>

#include "oxar/com/runtime.h"
#include "suite/geodatabase/data_error.h"
#include "suite/geometry/measures.h"
#include "suite/geometry/reference_access.h"

namespace oxar::suite::data {
namespace {

/// A GeoPackage has no way to leave the reference out, and uses two placeholders that are named like this.
constexpr const char* kUndefinedPrefix = "Undefined";
constexpr const char* kUndefinedSystem = R"(LOCAL_CS["Undefined Cartesian SRS",UNIT["Meter",1]])";

/// Appends whatever parts of a geometry are of the shape's kind.
class PartCollector final : public OGRDefaultConstGeometryVisitor {
public:
    explicit PartCollector(Shape& shape) : shape_(shape) {}

    using OGRDefaultConstGeometryVisitor::visit;

    void visit(const OGRPoint* point) override {
        const WKSPoint position{point->getX(), point->getY()};
        if (shape_.Kind() == ShapeKind::Points && !point->IsEmpty()) shape_.AddPart({&position, 1});
    }

    void visit(const OGRLineString* line) override {
        if (shape_.Kind() == ShapeKind::Lines) Add(*line, RingRole::Unknown);
    }

    void visit(const OGRPolygon* polygon) override {
        if (shape_.Kind() != ShapeKind::Areas) return;
        RingRole role = RingRole::Shell;
        for (const OGRLinearRing* ring : *polygon) Add(*ring, std::exchange(role, RingRole::Hole));
    }

private:
    void Add(const OGRSimpleCurve& curve, RingRole role) {
        static_assert(sizeof(OGRRawPoint) == sizeof(WKSPoint));
        thread_local std::vector<WKSPoint> points;
        const auto count = static_cast<size_t>(curve.getNumPoints());
        if (count == 0) return;
        if (points.size() < count) points.resize(count);
        curve.getPoints(reinterpret_cast<OGRRawPoint*>(points.data()));
        shape_.AddPart({points.data(), count}, role);
    }

    Shape& shape_;
};

/// The points and parts that a collector may take from a geometry, each ring with room to be closed.
class PartCounter final : public OGRDefaultConstGeometryVisitor {
public:
    using OGRDefaultConstGeometryVisitor::visit;

    void visit(const OGRPoint*) override { Count(1); }
    void visit(const OGRLineString* line) override { Count(static_cast<size_t>(line->getNumPoints())); }
    void visit(const OGRPolygon* polygon) override {
        for (const OGRLinearRing* ring : *polygon) Count(static_cast<size_t>(ring->getNumPoints()) + 1);
    }

    size_t points = 0, parts = 0;

private:
    void Count(size_t count) {
        points += count;
        ++parts;
    }
};

/// A path, or a ring, which is closed if it is not.
template <class Curve>
Curve* CurveOf(std::span<const WKSPoint> points, bool closed = false) {
    static_assert(sizeof(OGRRawPoint) == sizeof(WKSPoint));
    auto curve = std::make_unique<Curve>();
    const bool open = closed && points.front() != points.back();
    const auto count = static_cast<int>(points.size());
    curve->setPoints(count, reinterpret_cast<const OGRRawPoint*>(points.data()));
    if (open) curve->setPoint(count, points.front().X, points.front().Y);
    return curve.release();
}

}  // namespace

GeometryType ShapeTypeOf(OGRwkbGeometryType type) {
    type = wkbFlatten(type);
    if (type == wkbPoint) return GeometryType::Point;
    if (type == wkbMultiPoint) return GeometryType::Multipoint;
    if (OGR_GT_IsCurve(type) || OGR_GT_IsSubClassOf(type, wkbMultiCurve)) return GeometryType::Polyline;
    if (OGR_GT_IsSurface(type) || OGR_GT_IsSubClassOf(type, wkbMultiSurface)) return GeometryType::Polygon;
    return GeometryType::None;
}

GeometryType ShapeTypeOf(const OGRGeometry& geometry) {
    constexpr GeometryType kByDimension[] = {GeometryType::Multipoint, GeometryType::Polyline, GeometryType::Polygon};
    const GeometryType type = ShapeTypeOf(geometry.getGeometryType());
    return type != GeometryType::None || geometry.IsEmpty() ? type : kByDimension[geometry.getDimension()];
}

OGRwkbGeometryType OgrTypeOf(GeometryType type) {
    switch (type) {
        case GeometryType::Point: return wkbPoint;
        case GeometryType::Multipoint: return wkbMultiPoint;
        case GeometryType::Polyline: return wkbMultiLineString;
        case GeometryType::Polygon: return wkbMultiPolygon;
        default: Fail("a feature class holds points, multipoints, polylines or polygons", E_INVALIDARG);
    }
}

void ReadShape(const OGRGeometry* geometry, Shape& shape, ShapeKind kind) {
    GeometryType type = geometry ? ShapeTypeOf(*geometry) : GeometryType::None;
    if (geometry && kind != ShapeKind::None && KindOf(type) != kind) type = TypeFor(kind);
    shape.Reset(type);
    if (!geometry) return;
    const std::unique_ptr<OGRGeometry> linear(geometry->hasCurveGeometry() ? geometry->getLinearGeometry() : nullptr);
    const OGRGeometry& parts = linear ? *linear : *geometry;
    // Shapes of many parts would otherwise grow again and again, each time into fresh memory.
    PartCounter counter;
    parts.accept(&counter);
    shape.Reserve(counter.points, counter.parts);
    PartCollector collector(shape);
    parts.accept(&collector);
}

std::unique_ptr<OGRGeometry> ToOgr(const Shape& shape) {
    if (shape.IsEmpty()) return nullptr;
    // The vertices go over in one copy: a large shape spelt out first as well-known binary and then read back cost
    // two more, each into fresh memory.
    switch (shape.Type()) {
        case GeometryType::Point: return std::make_unique<OGRPoint>(shape.Points()[0].X, shape.Points()[0].Y);
        case GeometryType::Multipoint: {
            auto points = std::make_unique<OGRMultiPoint>();
            for (const WKSPoint& point : shape.Points()) points->addGeometryDirectly(new OGRPoint(point.X, point.Y));
            return points;
        }
        case GeometryType::Polyline: {
            auto lines = std::make_unique<OGRMultiLineString>();
            for (size_t i = 0; i < shape.PartCount(); ++i)
                lines->addGeometryDirectly(CurveOf<OGRLineString>(shape.Part(i)));
            return lines;
        }
        case GeometryType::Polygon: {
            auto polygons = std::make_unique<OGRMultiPolygon>();
            for (const RingGroup& group : GroupRings(shape)) {
                auto polygon = std::make_unique<OGRPolygon>();
                for (const size_t part : group)
                    polygon->addRingDirectly(CurveOf<OGRLinearRing>(shape.Part(part), true));
                polygons->addGeometryDirectly(polygon.release());
            }
            return polygons;
        }
        default: return std::make_unique<OGRGeometryCollection>();
    }
}

ComPtr<ISpatialReference> FromOgr(const OGRSpatialReference* reference) {
    ComPtr<ISpatialReference> found;
    if (reference && reference->GetName() && !STARTS_WITH_CI(reference->GetName(), kUndefinedPrefix)) {
        const char* authority = reference->GetAuthorityName(nullptr);
        const char* code = reference->GetAuthorityCode(nullptr);
        if (authority && code) found = ReferenceFromText(std::string(authority) + ':' + code);

        constexpr const char* kOptions[] = {"FORMAT=WKT2", nullptr};
        char* text = nullptr;
        if (!found && reference->exportToWkt(&text, kOptions) == OGRERR_NONE) found = ReferenceFromText(text);
        CPLFree(text);
    }
    return found ? found : Create<ISpatialReference>(CLSID_UnknownSystem);
}

OGRSpatialReference ToOgr(ISpatialReference* reference) {
    const std::string text = WktOf(reference);
    OGRSpatialReference converted;
    if (converted.importFromWkt(text.empty() ? kUndefinedSystem : text.c_str()) != OGRERR_NONE) {
        Fail("the spatial reference cannot be stored");
    }
    converted.SetAxisMappingStrategy(OAMS_TRADITIONAL_GIS_ORDER);
    // A GeoPackage keeps the older well-known text, whose names GDAL looks up at length, 10 to 20 ms, for a system read
    // from text, but not for one taken from the EPSG registry. So a system that is what the registry says of its code
    // is taken from there, which also names the code of each of its parts.
    const char* authority = converted.GetAuthorityName(nullptr);
    const char* code = converted.GetAuthorityCode(nullptr);
    if (authority && code && EQUAL(authority, "EPSG")) {
        OGRSpatialReference registered;
        registered.SetAxisMappingStrategy(OAMS_TRADITIONAL_GIS_ORDER);
        // A code that the registry does not know is no failure here.
        CPLPushErrorHandler(CPLQuietErrorHandler);
        const bool known = registered.importFromEPSG(std::atoi(code)) == OGRERR_NONE;
        CPLPopErrorHandler();
        if (known && registered.IsSame(&converted)) return registered;
    }
    return converted;
}

}  // namespace oxar::suite::data

/*
 * Carries shapes into GEOS and back, with one GEOS context for each thread. On the way in, rings
 * are grouped into a shell with its holes, closed where needed and built into polygons, and a
 * single result is not wrapped in a collection. On the way out, a recursive walk keeps only the
 * parts of the wanted kind. Raw results pass through OwnGeos, which turns null into an exception
 * carrying the thread's last message, so ownership sits in smart pointers except while GEOS
 * constructors take it over.
 */
#include "suite/geometry/geos.h"

#include <string>

#include "suite/geometry/measures.h"
#include "suite/geometry/per_thread.h"

namespace oxar::suite {
namespace {

// GEOS keeps the address of this object for its message handler, so it must not be copied or
// moved. The handle's initializer runs before the constructor body, which already needs it.
struct Context {
    Context() {
        const auto remember = [](const char* text, void* self) { static_cast<Context*>(self)->last_message = text; };
        GEOSContext_setErrorMessageHandler_r(handle, remember, this);
    }
    Context(const Context&) = delete;
    Context& operator=(const Context&) = delete;
    ~Context() { GEOS_finish_r(handle); }

    GEOSContextHandle_t handle = GEOS_init_r();
    std::string last_message;
};

// Reads the points as one run of doubles, X then Y, with no Z or M. The span must not be empty,
// because front() is taken. The caller has to pass the sequence to a GEOS constructor, which then
// owns it.
GEOSCoordSequence* MakeSequence(std::span<const WKSPoint> points) {
    GEOSCoordSequence* sequence =
        GEOSCoordSeq_copyFromBuffer_r(GeosContext(), &points.front().X, static_cast<unsigned>(points.size()), 0, 0);
    if (!sequence) throw GeosError();
    return sequence;
}

// GEOS accepts only closed rings, so an open one is copied and its first point repeated: A, B, C,
// D becomes A, B, C, D, A. The ring must have at least one point.
GeosPtr MakeRing(std::span<const WKSPoint> ring) {
    if (ring.front() == ring.back()) return OwnGeos(GEOSGeom_createLinearRing_r(GeosContext(), MakeSequence(ring)));
    std::vector<WKSPoint> closed(ring.begin(), ring.end());
    closed.push_back(ring.front());
    return OwnGeos(GEOSGeom_createLinearRing_r(GeosContext(), MakeSequence(closed)));
}

/// For the GEOS constructors, which take over what they are given.
std::vector<GEOSGeometry*> ReleaseAll(std::vector<GeosPtr>& owners) {
    std::vector<GEOSGeometry*> released;
    // With the room reserved first, push_back cannot throw once an owner has let go of its
    // geometry.
    released.reserve(owners.size());
    for (GeosPtr& owner : owners) released.push_back(owner.release());
    return released;
}

// The first part in the group is the shell and the others are holes: group {2, 3, 5} gives shell 2
// and two holes. Owners are released only after all rings exist, so a ring that fails frees those
// made before it.
GeosPtr MakePolygon(const Shape& shape, const RingGroup& group) {
    std::vector<GeosPtr> owners;
    owners.reserve(group.size());
    for (const size_t part : group) owners.push_back(MakeRing(shape.Part(part)));
    std::vector<GEOSGeometry*> rings = ReleaseAll(owners);
    return OwnGeos(
        GEOSGeom_createPolygon_r(GeosContext(), rings[0], rings.data() + 1, static_cast<unsigned>(rings.size() - 1)));
}

// One member comes back as itself; none gives an empty collection of the given type.
GeosPtr OneOrMany(int collection_type, std::vector<GeosPtr> members) {
    return members.size() == 1 ? std::move(members.front()) : CollectGeos(collection_type, std::move(members));
}

void AddVertices(const GEOSGeometry* geometry, RingRole role, Shape& shape) {
    const GEOSCoordSequence* sequence = GEOSGeom_getCoordSeq_r(GeosContext(), geometry);
    unsigned count = 0;
    if (!sequence || !GEOSCoordSeq_getSize_r(GeosContext(), sequence, &count)) throw GeosError();
    // An empty geometry adds no part, and front() below needs a point.
    if (count == 0) return;
    std::vector<WKSPoint> points(count);
    if (!GEOSCoordSeq_copyToBuffer_r(GeosContext(), sequence, &points.front().X, 0, 0)) throw GeosError();
    shape.AddPart(points, role);
}

// Parts of another kind are dropped, not converted: from a collection of a polygon and a line, an
// Areas shape takes just the polygon.
void AddMembers(const GEOSGeometry* geometry, Shape& shape) {
    const GEOSContextHandle_t geos = GeosContext();
    switch (GEOSGeomTypeId_r(geos, geometry)) {
        case GEOS_POINT:
            if (shape.Kind() == ShapeKind::Points) AddVertices(geometry, RingRole::Unknown, shape);
            break;
        case GEOS_LINESTRING:
        case GEOS_LINEARRING:
            if (shape.Kind() == ShapeKind::Lines) AddVertices(geometry, RingRole::Unknown, shape);
            break;
        case GEOS_POLYGON:
            if (shape.Kind() != ShapeKind::Areas) break;
            // The shell goes in before its holes, so the holes that follow a shell are its own.
            AddVertices(GEOSGetExteriorRing_r(geos, geometry), RingRole::Shell, shape);
            for (int i = 0; i < GEOSGetNumInteriorRings_r(geos, geometry); ++i) {
                AddVertices(GEOSGetInteriorRingN_r(geos, geometry, i), RingRole::Hole, shape);
            }
            break;
        default:
            for (int i = 0; i < GEOSGetNumGeometries_r(geos, geometry); ++i) {
                AddMembers(GEOSGetGeometryN_r(geos, geometry, i), shape);
            }
    }
}

}  // namespace

GEOSContextHandle_t GeosContext() {
    return PerThread<Context>().handle;
}

// Reads the calling thread's context, so it must be created on the thread whose GEOS call failed,
// before a later message replaces the text.
GeosError::GeosError() : std::runtime_error(PerThread<Context>().last_message) {}

// Uses the context of the thread that destroys the geometry, which need not be the one that made
// it.
void GeosDeleter::operator()(GEOSGeometry* geometry) const {
    GEOSGeom_destroy_r(GeosContext(), geometry);
}

void GeosDeleter::operator()(const GEOSPreparedGeometry* geometry) const {
    GEOSPreparedGeom_destroy_r(GeosContext(), geometry);
}

GeosPtr OwnGeos(GEOSGeometry* result) {
    if (!result) throw GeosError();
    return GeosPtr(result);
}

bool GeosAnswer(char answer) {
    // GEOS predicates return 2 when they hit an exception, which must not pass for true.
    if (answer != 0 && answer != 1) throw GeosError();
    return answer == 1;
}

void KnowBounds(const GEOSGeometry* geometry) {
    const GEOSContextHandle_t geos = GeosContext();
    double x = 0;
    if (GEOSisEmpty_r(geos, geometry) != 0) return;
    // The value is thrown away; asking for it is what makes GEOS work out the bounds and keep
    // them.
    GEOSGeom_getXMin_r(geos, geometry, &x);
    const int type = GEOSGeomTypeId_r(geos, geometry);
    if (type == GEOS_POLYGON) {
        KnowBounds(GEOSGetExteriorRing_r(geos, geometry));
        for (int i = 0; i < GEOSGetNumInteriorRings_r(geos, geometry); ++i)
            KnowBounds(GEOSGetInteriorRingN_r(geos, geometry, i));
    } else if (type == GEOS_MULTIPOINT || type == GEOS_MULTILINESTRING || type == GEOS_MULTIPOLYGON ||
               type == GEOS_GEOMETRYCOLLECTION) {
        for (int i = 0; i < GEOSGetNumGeometries_r(geos, geometry); ++i)
            KnowBounds(GEOSGetGeometryN_r(geos, geometry, i));
    }
}

GeosPtr CollectGeos(int collection_type, std::vector<GeosPtr> members) {
    std::vector<GEOSGeometry*> released = ReleaseAll(members);
    return OwnGeos(GEOSGeom_createCollection_r(GeosContext(), collection_type, released.data(),
                                               static_cast<unsigned>(released.size())));
}

GeosPtr ToGeos(const Shape& shape) {
    if (const WKSEnvelope& box = shape.Bounds();
        shape.Kind() == ShapeKind::Areas && (box.Width() == 0 || box.Height() == 0)) {
        // One side is zero, so opposite corners are the ends of the line: a box from (0, 5) to (8,
        // 5) becomes that line, and one from (3, 4) to (3, 4) a point. Neither is an area, so the
        // inner call does not come back here.
        const WKSPoint ends[] = {{box.XMin, box.YMin}, {box.XMax, box.YMax}};
        return ToGeos(ends[0] == ends[1] ? Shape::FromPoint(ends[0]) : Shape::FromPoints(GeometryType::Polyline, ends));
    }
    std::vector<GeosPtr> members;
    switch (shape.Kind()) {
        case ShapeKind::Areas:
            for (const RingGroup& group : GroupRings(shape)) members.push_back(MakePolygon(shape, group));
            return OneOrMany(GEOS_MULTIPOLYGON, std::move(members));
        case ShapeKind::Lines:
            for (size_t i = 0; i < shape.PartCount(); ++i) {
                // GEOS refuses a line of one point, and MakeSequence cannot take an empty part.
                if (shape.Part(i).size() < 2) continue;
                members.push_back(OwnGeos(GEOSGeom_createLineString_r(GeosContext(), MakeSequence(shape.Part(i)))));
            }
            return OneOrMany(GEOS_MULTILINESTRING, std::move(members));
        default:
            for (const WKSPoint& point : shape.Points()) {
                members.push_back(OwnGeos(GEOSGeom_createPointFromXY_r(GeosContext(), point.X, point.Y)));
            }
            return OneOrMany(GEOS_MULTIPOINT, std::move(members));
    }
}

GeosPtr ToGeos(const Shape& shape, const WKSEnvelope& box) {
    const WKSEnvelope& bounds = shape.Bounds();
    if (shape.Kind() != ShapeKind::Areas || box.Contains(bounds) || bounds.Width() == 0 || bounds.Height() == 0)
        return ToGeos(shape);
    const auto reaches = [&](size_t part) { return box.Intersects(BoundsOfPoints(shape.Part(part))); };
    std::vector<GeosPtr> members;
    for (RingGroup group : GroupRings(shape)) {
        const size_t shell = group.front();
        if (!reaches(shell)) continue;
        // The shell is exempt because MakePolygon takes the first entry as the shell. If the box
        // reaches parts 0 and 2 of {0, 1, 2}, {0, 2} remains.
        std::erase_if(group, [&](size_t part) { return part != shell && !reaches(part); });
        members.push_back(MakePolygon(shape, group));
    }
    return OneOrMany(GEOS_MULTIPOLYGON, std::move(members));
}

std::vector<GeosPolygon> ToGeosPolygons(const Shape& shape) {
    return ToGeosPolygons(shape, shape.Bounds());
}

std::vector<GeosPolygon> ToGeosPolygons(const Shape& shape, const WKSEnvelope& box) {
    const WKSEnvelope& bounds = shape.Bounds();
    std::vector<GeosPolygon> polygons;
    if (shape.Kind() != ShapeKind::Areas || bounds.Width() == 0 || bounds.Height() == 0) return polygons;
    const bool all = box.Contains(bounds);
    for (RingGroup group : GroupRings(shape)) {
        const WKSEnvelope shell = BoundsOfPoints(shape.Part(group.front()));
        if (!all) {
            if (!box.Intersects(shell)) continue;
            // The predicate never removes the first entry, so group.front() still names the shell
            // while the others are shifted down.
            std::erase_if(group, [&](size_t part) {
                return part != group.front() && !box.Intersects(BoundsOfPoints(shape.Part(part)));
            });
        }
        polygons.push_back({MakePolygon(shape, group), shell});
    }
    return polygons;
}

Shape FromGeos(const GEOSGeometry* geometry, ShapeKind kind) {
    Shape shape(TypeFor(kind));
    // Growing the points of a large shape ring by ring copied them again and again, and left the heap full of holes.
    // Rings are closed, so their count is at most that of GEOS's coordinates.
    const int count = GEOSGetNumCoordinates_r(GeosContext(), geometry);
    // GEOS reports a failed count as -1, which as a size_t would ask for an enormous reservation.
    // Skipping it only costs the saving.
    if (count > 0) shape.Reserve(static_cast<size_t>(count), 0);
    AddMembers(geometry, shape);
    return shape;
}

}  // namespace oxar::suite

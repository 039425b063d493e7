/*
 * Lists the geometry classes for a module's object map, from shapes and spatial references to
 * datum transformations, and returns the list by value.
 */
#include "suite/module/classes.h"

#include "suite/geometry/envelope.h"
#include "suite/geometry/geographic_transformation.h"
#include "suite/geometry/geometry_collector.h"
#include "suite/geometry/geometry_environment.h"
#include "suite/geometry/reference_factory.h"
#include "suite/geometry/reference_kinds.h"
#include "suite/geometry/shapes.h"

namespace oxar::suite {

ObjectMapEntries GeometryClasses() {
    ObjectMapEntries entries = {
        Entry<Envelope>(),
        Entry<Point>(),
        Entry<Multipoint>(),
        Entry<Polyline>(),
        Entry<Polygon>(),
        Entry<GeometryCollector>(),
        Entry<GeometryEnvironment>(),
        Entry<SpatialReferenceFactory>(),
        Entry<GeographicSystem>(),
        Entry<ProjectedSystem>(),
        Entry<UnknownSystem>(),
        Entry<GeographicTransformation>(),
        Entry<GeographicTransformationSet>(),
    };
    // One pass labels the finished list, so a class added above gets its library name with no
    // further work.
    for (ObjectMapEntry& entry : entries) entry.library = u"oxarGeometry";
    return entries;
}

}  // namespace oxar::suite

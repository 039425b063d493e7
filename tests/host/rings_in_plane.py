#!/usr/bin/env python3
"""Measures how far the rings that the buffer tool wrote stray from buffers made apart from it, in the shape's plane.

usage: rings_in_plane.py SHAPES RINGS DISTANCE
SHAPES holds one shape in longitudes and latitudes; RINGS holds its rings of DISTANCE metres (FromBufDst, ToBufDist).
With GDAL and GEOS this makes the plane that the shape is buffered in: azimuthal equidistant on its ellipsoid, about
the middle of its bounds, taken the short way round when the shape lies astride the date line. Edges of the shape
longer than 2 degrees are split first, as they bend in the plane. For each ring k it buffers the shape there by
k * DISTANCE; the outline of the shape and its rings up to k, carried into the plane, should be the outline of that
buffer. What lies within a metre of a pole is left out of both, as the plane has no room for the edge along the pole.
A buffer of one or two rings is split into pieces of at most DISTANCE / 100 in the plane before it goes back to
degrees, so its edges there follow it into the plane only if it was: such outlines are followed into the plane in
steps of about 1 km. It prints one line for each ring, "k width": the area within one outline but not the other,
divided by the length of the buffer's outline, in metres.
"""
import sys

from osgeo import gdal, ogr, osr

gdal.PushErrorHandler("CPLQuietErrorHandler")
ogr.UseExceptions()
osr.UseExceptions()
QUADRANT_SEGMENTS = 30
LONGEST_DEGREES = 2
STEP_DEGREES = 0.01
MOST_DENSIFIED_RINGS = 2
POLE_CLEARANCE_DEGREES = 1e-5


def polygons_of(shape):
    if shape.GetGeometryType() in (ogr.wkbPolygon, ogr.wkbPolygon25D):
        return [shape]
    return [shape.GetGeometryRef(i) for i in range(shape.GetGeometryCount())]


def middle_of(shape):
    xmin, xmax, ymin, ymax = shape.GetEnvelope()
    if xmax - xmin > 180:
        east = [x + 360 if x < 0 else x for polygon in polygons_of(shape)
                for ring in (polygon.GetGeometryRef(j) for j in range(polygon.GetGeometryCount()))
                for x, _ in ring.GetPoints()]
        if 0 < max(east) - min(east) < 180:
            xmin, xmax = min(east), max(east)
    return (xmin + xmax) / 2, (ymin + ymax) / 2


def polygonal(shape):
    """The polygons of a valid shape, united."""
    polygons = ogr.Geometry(ogr.wkbMultiPolygon)
    for part in [shape] if shape.GetGeometryCount() == 0 or shape.GetGeometryType() == ogr.wkbPolygon else \
            [shape.GetGeometryRef(i) for i in range(shape.GetGeometryCount())]:
        if part.GetGeometryType() == ogr.wkbPolygon:
            polygons.AddGeometry(part)
        elif part.GetGeometryType() == ogr.wkbMultiPolygon:
            for i in range(part.GetGeometryCount()):
                polygons.AddGeometry(part.GetGeometryRef(i))
    return polygons.UnionCascaded()


def outline_of(shape):
    """The shells of the shape, without its holes."""
    outline = ogr.Geometry(ogr.wkbMultiPolygon)
    for polygon in polygons_of(shape):
        shell = ogr.Geometry(ogr.wkbPolygon)
        shell.AddGeometry(polygon.GetGeometryRef(0))
        outline.AddGeometry(shell)
    return outline


def ring_count(shape):
    return sum(polygon.GetGeometryCount() for polygon in polygons_of(shape))


def main(shapes_path, rings_path, distance):
    shapes = ogr.Open(shapes_path)
    layer = shapes.GetLayer(0)
    feature = layer.GetNextFeature()
    shape = feature.GetGeometryRef().Clone()
    lonlat = layer.GetSpatialRef().Clone()
    lonlat.SetAxisMappingStrategy(osr.OAMS_TRADITIONAL_GIS_ORDER)
    longitude, latitude = middle_of(shape)
    plane = osr.SpatialReference()
    plane.ImportFromProj4(f"+proj=aeqd +lon_0={longitude!r} +lat_0={latitude!r} +x_0=0 +y_0=0 "
                          f"+a={lonlat.GetSemiMajor()!r} +rf={lonlat.GetInvFlattening()!r}")
    to_plane = osr.CoordinateTransformation(lonlat, plane)

    flat = shape.Clone()
    flat.Segmentize(LONGEST_DEGREES)
    flat.Transform(to_plane)
    flat = flat.MakeValid()
    rings_file = ogr.Open(rings_path)
    rings = sorted((row.GetField("ToBufDist"), row.GetGeometryRef().Clone()) for row in rings_file.GetLayer(0))
    edge = 90 - POLE_CLEARANCE_DEGREES
    clear_of_poles = ogr.CreateGeometryFromWkt(f"POLYGON ((-180 -{edge}, 180 -{edge}, 180 {edge}, -180 {edge}, "
                                               f"-180 -{edge}))")
    clear_of_poles.Segmentize(1)
    pole_caps = ogr.Geometry(ogr.wkbMultiPolygon)
    for pole in (-90, 90):
        cap = ogr.CreateGeometryFromWkt(f"POINT (0 {pole})")
        cap.Transform(to_plane)
        pole_caps.AddGeometry(cap.Buffer(POLE_CLEARANCE_DEGREES * 111_400, QUADRANT_SEGMENTS))
    united = shape
    for k, (reach, ring) in enumerate(rings, 1):
        if abs(reach - k * distance) > 1e-6 * distance:
            sys.exit(f"ring {k} reaches {reach} m, not {k * distance}")
        united = united.Union(ring)
        buffer = flat.Buffer(k * distance, QUADRANT_SEGMENTS)
        mine = outline_of(united).Intersection(clear_of_poles)
        if ring_count(buffer) <= MOST_DENSIFIED_RINGS:
            mine.Segmentize(STEP_DEGREES)
        mine.Transform(to_plane)
        expected = outline_of(buffer).Difference(pole_caps)
        apart = polygonal(mine.MakeValid()).SymDifference(expected)
        print(k, apart.GetArea() / expected.Boundary().Length())


if __name__ == "__main__":
    main(sys.argv[1], sys.argv[2], float(sys.argv[3]))

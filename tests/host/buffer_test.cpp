#include <cmath>
#include <numbers>

#include "host_test.h"

namespace oxar::test {
namespace {

class HostBuffer : public HostTest {
protected:
    void WritePoint(const std::string& file, const std::string& position) const {
        WriteBytes(folder_ / file, R"({"type": "Feature", "properties": {"reach": 20000},
                                       "geometry": {"type": "Point", "coordinates": [)" +
                                       position + "]}}");
    }

    /// The numbers in the rows that GDAL finds.
    std::vector<double> Query(const std::string& file, const std::string& sql) const {
        std::istringstream text(Shell("ogrinfo -q " + file + " -sql '" + sql + "' | sed -n 's/.*) = //p'").output);
        return {std::istream_iterator<double>(text), {}};
    }
};

TEST_F(HostBuffer, MeasuresLongitudeLatitudeDataInMetres) {
    WritePoint("north.geojson", "10, 60");
    const std::string radius_squared =
        "SELECT ST_Area(ST_Transform(Shape, 6933)) / " + std::to_string(std::numbers::pi) + " / 1e6 FROM out";
    const struct {
        const char* options;
        std::vector<double> square_kilometers;
    } cases[] = {
        {"--distance 50000", {2500}}, {"--field reach", {400}}, {"--distance 10000 --rings 3", {500, 300, 100}}};
    for (const auto& [options, expected] : cases) {
        Succeeds(std::string("buffer north.geojson -o out.gpkg --overwrite ") + options);
        EXPECT_THAT(Query("out.gpkg", radius_squared), testing::Pointwise(testing::DoubleNear(3), expected)) << options;
    }
}

TEST_F(HostBuffer, DissolvedBuffersOfRealDataAgreeWithSql) {
    Shell(
        "ogr2ogr south.gpkg countries.gpkg -t_srs EPSG:8857 -where \"region = 'South America'\" -lco "
        "GEOMETRY_NAME=geom");
    Succeeds("buffer south.gpkg -o out.gpkg --distance 30000 --dissolve");
    const auto expected = Query(
        "south.gpkg",
        "SELECT ST_NumGeometries(u), ST_Area(u) FROM (SELECT ST_Union(ST_Buffer(geom, 30000)) AS u FROM countries)");
    const auto found =
        Query("out.gpkg", "SELECT sum(ST_NumGeometries(geom)), sum(ST_Area(geom)), min(ST_IsValid(geom)) FROM out");
    ASSERT_EQ(expected.size(), 2U);
    EXPECT_THAT(found, testing::ElementsAre(expected[0], testing::DoubleNear(expected[1], expected[1] * 1e-9), 1));
}

// Each dissolved ring is the union of the buffers at its distance less the union of those one step nearer, whether
// the islands' rings stay apart or a continent lies far inside its rings.
TEST_F(HostBuffer, DissolvedRingsOfRealDataAgreeWithSql) {
    const struct {
        const char* regions;
        double distance;
    } cases[] = {{"'Polynesia', 'Melanesia', 'Micronesian Region', 'Australasia'", 3e5}, {"'South America'", 1e7}};
    for (const auto& [regions, distance] : cases) {
        Shell(
            "ogr2ogr -overwrite part.gpkg countries.gpkg -t_srs EPSG:8857 -lco GEOMETRY_NAME=geom -where \"region IN "
            "(" +
            std::string(regions) + ")\"");
        Succeeds("buffer part.gpkg -o out.gpkg --overwrite --rings 3 --dissolve --distance " +
                 std::to_string(distance));
        const auto found =
            Query("out.gpkg",
                  "SELECT sum(ST_NumGeometries(geom)), sum(ST_Area(geom)), min(ST_IsValid(geom)) FROM out "
                  "GROUP BY ToBufDist ORDER BY ToBufDist");
        ASSERT_EQ(found.size(), 9U) << regions;
        for (int ring = 1; ring <= 3; ++ring) {
            const auto within = [&](int reach) {
                return reach == 0 ? std::string("ST_Union(geom)")
                                  : "ST_Union(ST_Buffer(geom, " + std::to_string(reach * distance) + "))";
            };
            const auto expected = Query("part.gpkg", "SELECT ST_NumGeometries(ST_Difference(" + within(ring) + ", " +
                                                         within(ring - 1) + ")), ST_Area(" + within(ring) +
                                                         ") - ST_Area(" + within(ring - 1) + ") FROM countries");
            ASSERT_EQ(expected.size(), 2U);
            const std::vector<double> band(found.begin() + 3 * (ring - 1), found.begin() + 3 * ring);
            EXPECT_THAT(band,
                        testing::ElementsAre(expected[0], testing::DoubleNear(expected[1], expected[1] * 2e-5), 1))
                << regions << ", ring " << ring;
        }
    }
}

// Each shape is buffered in an azimuthal equidistant plane about its middle and its rings come back to degrees, split
// finely where they are of one or two rings; tests/host/rings_in_plane.py makes those buffers with GDAL and GEOS and
// measures how far the rings stray from them. One polygon is buffered exactly. Islands astride the date line and the
// continent about the pole stray only where the shape's long edges in degrees come near its rings, by less than a
// metre on average; a wedge of the continent's rings that reached past the ring's start at the pole would stray by
// more than a kilometre.
TEST_F(HostBuffer, RingsOfRealShapesAreTheBuffersOfTheirOwnPlanes) {
    const struct {
        const char* name;
        double metres;
    } cases[] = {{"Bolivia", 1e-6}, {"Fiji", 0.1}, {"Antarctica", 1}};
    const std::string measure =
        "for p in python3 /usr/bin/python3; do if \"$p\" -c 'import osgeo' 2>/dev/null; then exec \"$p\" '" +
        SourceFile("tests/host/rings_in_plane.py").string() +
        "' shape.gpkg out.gpkg 10000; fi; done; echo 'no python3 with osgeo'; exit 1";
    for (const auto& [name, metres] : cases) {
        SCOPED_TRACE(name);
        Shell(std::string("ogr2ogr -overwrite shape.gpkg countries.gpkg -where \"name = '") + name + "'\"");
        Succeeds("buffer shape.gpkg -o out.gpkg --overwrite --distance 10000 --rings 2");
        const CommandResult measured = Shell(measure);
        ASSERT_EQ(measured.exit_code, 0) << measured.output;
        std::istringstream lines(measured.output);
        std::vector<std::pair<int, double>> widths;
        for (std::pair<int, double> ring; lines >> ring.first >> ring.second;) widths.push_back(ring);
        EXPECT_THAT(widths,
                    testing::ElementsAre(testing::Pair(1, testing::Le(metres)), testing::Pair(2, testing::Le(metres))))
            << measured.output;
    }
}

// Row by row: each place's bands, in the order of the last shape of each group, with their distances. Squares 1 and 4
// overlap and are merged first; 5 lies near them, so that the outer bands of all three meet but the inner ones not.
// Square 3 lies apart. A band is its group's rings less all rings one step nearer; inward, less all other shapes'
// nearer bands.
TEST_F(HostBuffer, DissolvedRingsHoldOneRowForEachGroupOfBands) {
    const auto square = [](int id, int x, int y, int size) {
        const auto at = [](int px, int py) { return "[" + std::to_string(px) + ", " + std::to_string(py) + "]"; };
        return R"({"type": "Feature", "properties": {"id": )" + std::to_string(id) +
               R"(}, "geometry": {"type": "Polygon", "coordinates": [[)" + at(x, y) + ", " + at(x + size, y) + ", " +
               at(x + size, y + size) + ", " + at(x, y + size) + ", " + at(x, y) + "]]}}";
    };
    WriteBytes(folder_ / "squares.geojson", R"({"type": "FeatureCollection", "features": [)" + square(1, 0, 0, 1000) +
                                                ", " + square(2, 1500, 0, 1000) + ", " + square(3, 20000, 0, 1000) +
                                                ", " + square(4, 800, 800, 400) + ", " + square(5, 0, 4000, 1000) +
                                                "]}");
    Shell("ogr2ogr squares.gpkg squares.geojson -a_srs EPSG:32631 -nln squares -lco GEOMETRY_NAME=geom");
    const auto within = [](const std::string& ids, int reach) {
        return "(SELECT ST_Union(" +
               (reach == 0 ? std::string("geom") : "ST_Buffer(geom, " + std::to_string(reach) + ")") +
               ") FROM squares WHERE id IN (" + ids + "))";
    };
    const std::string all = "1, 2, 3, 4, 5";
    struct Band {
        int from, to;
        std::string shape;
    };
    const auto outward = [&](const std::string& ids, int reach) {
        return Band{reach - 1000, reach,
                    "ST_Difference(" + within(ids, reach) + ", " + within(all, reach - 1000) + ")"};
    };
    // Inward only 1 and 4 overlap, and 4 is too small for a ring of -200: its band is all of it but 1.
    const auto others = [&](int id) {
        return "(SELECT ST_Union(geom) FROM squares WHERE id <> " + std::to_string(id) + ")";
    };
    const auto outer_band = [&](int id) {
        return "ST_Difference(ST_Difference(" + within(std::to_string(id), 0) + ", " +
               within(std::to_string(id), -200) + "), " + others(id) + ")";
    };
    const auto inner_band = [&](int id) {
        const std::string own = std::to_string(id);
        return "ST_Difference(ST_Difference(" + within(own, -200) + ", " + within(own, -400) +
               "), (SELECT ST_Union(ST_Difference(geom, ST_Buffer(geom, -200))) FROM squares WHERE id <> " + own + "))";
    };
    const struct {
        const char* options;
        std::vector<Band> bands;
    } cases[] = {
        {"--rings 3 --distance 1000",
         {outward("3", 3000), outward("1, 2, 4, 5", 3000), outward("3", 2000), outward("1, 2, 4, 5", 2000),
          outward("3", 1000), outward("1, 2, 4", 1000), outward("5", 1000)}},
        {"--rings 2 --distance -200",
         {{-200, 0, outer_band(2)},
          {-200, 0, outer_band(3)},
          {-200, 0, "ST_Union(" + outer_band(1) + ", ST_Difference(" + within("4", 0) + ", " + others(4) + "))"},
          {-200, 0, outer_band(5)},
          {-400, -200, inner_band(1)},
          {-400, -200, inner_band(2)},
          {-400, -200, inner_band(3)},
          {-400, -200, inner_band(5)}}},
    };
    for (const auto& [options, bands] : cases) {
        Succeeds(std::string("buffer squares.gpkg -o out.gpkg --overwrite --dissolve ") + options);
        const auto found = Query("out.gpkg",
                                 "SELECT FromBufDst, ToBufDist, ST_Area(geom), ST_NumGeometries(geom), "
                                 "ST_IsValid(geom) FROM out ORDER BY ObjectID");
        ASSERT_EQ(found.size(), 5 * bands.size()) << options;
        for (size_t i = 0; i < bands.size(); ++i) {
            const auto& [from, to, shape] = bands[i];
            const auto expected = Query(
                "squares.gpkg", "SELECT ST_Area(" + shape + "), ST_NumGeometries(" + shape + ") FROM squares LIMIT 1");
            ASSERT_EQ(expected.size(), 2U) << options << ", row " << i;
            EXPECT_THAT(
                std::vector(found.begin() + 5 * i, found.begin() + 5 * i + 5),
                testing::ElementsAre(from, to, testing::DoubleNear(expected[0], expected[0] * 1e-6), expected[1], 1))
                << options << ", row " << i;
        }
    }
}

// A feature whose parts touch, as islands touch a coast at two points with water between them, or along an edge.
// The band next to it was the ring with the parts as holes, and holes that touch twice cut off the water between
// them from the rest of the band.
TEST_F(HostBuffer, BandsAroundPartsThatTouchAreValid) {
    const struct {
        const char* name;
        const char* parts;
    } cases[] = {
        {"two corners",
         "[[[0, 0], [1, 0], [1, 0.2], [1, 0.8], [1, 1], [0, 1], [0, 0]]], "
         "[[[1, 0.2], [1.5, 0.2], [1.5, 0.8], [1, 0.8], [1.2, 0.5], [1, 0.2]]]"},
        {"two points of an edge",
         "[[[0, 0], [1, 0], [1, 1], [0, 1], [0, 0]]], "
         "[[[1, 0.2], [1.5, 0.2], [1.5, 0.8], [1, 0.8], [1.2, 0.5], [1, 0.2]]]"},
        {"an edge", "[[[0, 0], [1, 0], [1, 1], [0, 1], [0, 0]]], [[[1, 0], [2, 0], [2, 1], [1, 1], [1, 0]]]"},
    };
    for (const auto& [name, parts] : cases) {
        WriteBytes(folder_ / "parts.geojson", std::string(R"({"type": "Feature", "properties": {},
            "geometry": {"type": "MultiPolygon", "coordinates": [)") +
                                                  parts + "]}}");
        Succeeds("buffer parts.geojson -o out.gpkg --overwrite --distance 10000 --rings 2");
        const auto found = Query("out.gpkg",
                                 "SELECT ST_IsValid(Shape), ST_Area(ST_Transform(Shape, 32631)) FROM out "
                                 "ORDER BY ToBufDist");
        // Both tell the band within 10 km in a plane where distances are true to a thousandth.
        const auto expected = Query(
            "-dialect sqlite parts.geojson",
            "SELECT ST_Area(ST_Buffer(g, 10000)) - ST_Area(g), ST_Area(ST_Buffer(g, 20000)) - ST_Area(ST_Buffer(g, "
            "10000)) FROM (SELECT ST_Transform(geometry, 32631) AS g FROM parts)");
        ASSERT_EQ(found.size(), 4U) << name;
        ASSERT_EQ(expected.size(), 2U) << name;
        EXPECT_THAT(found, testing::ElementsAre(1, testing::DoubleNear(expected[0], expected[0] * 2e-3), 1,
                                                testing::DoubleNear(expected[1], expected[1] * 2e-3)))
            << name;
    }
}

// Dissolved rings of longitudes and latitudes, where the rings of one country fill the hole in another's and those of
// an island in that hole stay apart from its inner ones, where two countries share a border that ends at the coast,
// and where an island lies apart. Each ring is the union of the buffers at its distance less the union of those one
// step nearer, as a plane where distances are true to a thousandth tells them.
TEST_F(HostBuffer, DissolvedRingsOfLakesIslandsAndNeighboursAgreeWithSql) {
    const auto feature = [](const std::string& rings) {
        return R"({"type": "Feature", "properties": {}, "geometry": {"type": "Polygon", "coordinates": [)" + rings +
               "]}}";
    };
    const auto square = [](double x0, double y0, double x1, double y1) {
        const auto at = [](double x, double y) { return "[" + std::to_string(x) + ", " + std::to_string(y) + "]"; };
        return "[" + at(x0, y0) + ", " + at(x1, y0) + ", " + at(x1, y1) + ", " + at(x0, y1) + ", " + at(x0, y0) + "]";
    };
    // About 10 km across with a lake of 5 km, an island of 200 m in the lake, two neighbours and an island 22 km off.
    WriteBytes(folder_ / "coast.geojson",
               R"({"type": "FeatureCollection", "features": [)" +
                   feature(square(3, 0, 3.09, 0.09) + ", " + square(3.0225, 0.0225, 3.0675, 0.0675)) + ", " +
                   feature(square(3.0441, 0.0441, 3.0459, 0.0459)) + ", " + feature(square(3.2, 0, 3.3, 0.05)) + ", " +
                   feature(square(3.3, 0, 3.4, 0.05)) + ", " + feature(square(3.6, 0, 3.61, 0.01)) + "]}");
    Succeeds("buffer coast.geojson -o out.gpkg --distance 1000 --rings 2 --dissolve");
    const auto found = Query("out.gpkg",
                             "SELECT count(*), sum(ST_NumGeometries(Shape)), sum(ST_Area(ST_Transform(Shape, 32631))), "
                             "min(ST_IsValid(Shape)) FROM out GROUP BY ToBufDist ORDER BY ToBufDist");
    const auto expected = Query(
        "-dialect sqlite coast.geojson",
        "SELECT ST_NumGeometries(ST_Difference(u1, u0)), ST_Area(ST_Difference(u1, u0)), "
        "ST_NumGeometries(ST_Difference(u2, u1)), ST_Area(ST_Difference(u2, u1)) FROM (SELECT ST_Union(g) AS u0, "
        "ST_Union(ST_Buffer(g, 1000)) AS u1, ST_Union(ST_Buffer(g, 2000)) AS u2 FROM (SELECT ST_Transform(geometry, "
        "32631) AS g FROM coast))");
    ASSERT_EQ(expected.size(), 4U);
    // Nearest, the lake's shores, the island, the neighbours and the far island each have a row of their own; farther
    // out the lake's rings and its island's meet.
    EXPECT_EQ(expected[0], 5);
    EXPECT_EQ(expected[2], 4);
    EXPECT_THAT(found, testing::ElementsAre(4, expected[0], testing::DoubleNear(expected[1], expected[1] * 2e-3), 1, 3,
                                            expected[2], testing::DoubleNear(expected[3], expected[3] * 2e-3), 1));
}

// Dissolved inward bands of neighbours in longitudes and latitudes, which the union takes in halves: parts of one half
// that touch the overlay of both only at a point must still come out apart from what it gives, not sharing an edge
// with it nor overlapping it. Each band is valid, and its area is that of the union of the shapes' bands in a plane
// of equal areas, as near as that plane's distances are true there.
TEST_F(HostBuffer, DissolvedInwardBandsOfNeighboursAreValid) {
    Shell(
        "ogr2ogr asia.gpkg countries.gpkg -where \"name IN ('Bangladesh', 'Bhutan', 'China', 'Myanmar', 'Nepal', "
        "'North Korea', 'Pakistan', 'Siachen Glacier', 'South Korea')\"");
    Succeeds("buffer asia.gpkg -o out.gpkg --distance -30000 --rings 3 --dissolve");
    const auto found = Query("out.gpkg",
                             "SELECT sum(ST_Area(ST_Transform(geom, 6933))), min(ST_IsValid(geom)) FROM out "
                             "GROUP BY FromBufDst ORDER BY FromBufDst DESC");
    const auto band = [](const std::string& from, const std::string& to) {
        const auto within = [](const std::string& reach) {
            return reach == "0" ? std::string("ST_Union(g)") : "ST_Union(ST_Buffer(g, " + reach + "))";
        };
        return "ST_Area(ST_Difference(" + within(to) + ", " + within(from) + "))";
    };
    const auto expected =
        Query("-dialect sqlite asia.gpkg", "SELECT " + band("-30000", "0") + ", " + band("-60000", "-30000") + ", " +
                                               band("-90000", "-60000") +
                                               " FROM (SELECT ST_Transform(geom, 8857) AS g FROM countries)");
    ASSERT_EQ(expected.size(), 3U);
    ASSERT_EQ(found.size(), 6U);
    for (size_t ring = 0; ring < 3; ++ring) {
        EXPECT_NEAR(found[2 * ring], expected[ring], expected[ring] * 3e-2) << "ring " << ring + 1;
        EXPECT_EQ(found[2 * ring + 1], 1) << "ring " << ring + 1;
    }
}

// Islands on both sides of the date line, where longitudes and latitudes cut the rings, and the nearer ground within
// them, along one edge: the real islands there, and an island cut by the line with another whose inner rings lie well
// within the farther rings of both. Each ring is still the union of the buffers at its distance less the union of
// those one step nearer, as a plane centred on the line tells them to a thousandth, and each is valid.
TEST_F(HostBuffer, DissolvedRingsAcrossTheDateLineAgreeWithSql) {
    const auto square = [](double x0, double y0, double x1, double y1) {
        const auto at = [](double x, double y) { return "[" + std::to_string(x) + ", " + std::to_string(y) + "]"; };
        return "[[" + at(x0, y0) + ", " + at(x1, y0) + ", " + at(x1, y1) + ", " + at(x0, y1) + ", " + at(x0, y0) + "]]";
    };
    const auto feature = [](const std::string& type, const std::string& coordinates) {
        return R"({"type": "Feature", "properties": {}, "geometry": {"type": ")" + type + R"(", "coordinates": )" +
               coordinates + "}}";
    };
    // 21 km by 11 km across the line, and 32 km west of it an island of 2 km.
    WriteBytes(folder_ / "seam.geojson", R"({"type": "FeatureCollection", "features": [)" +
                                             feature("MultiPolygon", "[" + square(179.9, -17.05, 180, -16.95) + ", " +
                                                                         square(-180, -17.05, -179.9, -16.95) + "]") +
                                             ", " + feature("Polygon", square(179.58, -17.01, 179.6, -16.99)) + "]}");
    // Far from the centre the plane's distances are true to a few thousandths only.
    const struct {
        const char* source;
        double tolerance;
    } cases[] = {{"ogr2ogr islands.gpkg countries.gpkg -where \"name IN ('Fiji', 'Tonga', 'Samoa', 'Wallis and "
                  "Futuna', 'Vanuatu')\"",
                  5e-3},
                 {"ogr2ogr islands.gpkg seam.geojson", 1e-4}};
    const std::string plane = "-t_srs '+proj=aeqd +lat_0=-17 +lon_0=180 +datum=WGS84' -lco GEOMETRY_NAME=geom ";
    for (const auto& [source, tolerance] : cases) {
        Shell("rm -f islands.gpkg plane.gpkg out_plane.gpkg && " + std::string(source) + " -nln islands");
        Succeeds("buffer islands.gpkg -o out.gpkg --overwrite --distance 10000 --rings 2 --dissolve");
        Shell("ogr2ogr " + plane + "plane.gpkg islands.gpkg && ogr2ogr " + plane + "out_plane.gpkg out.gpkg");
        const auto expected = Query(
            "plane.gpkg",
            "SELECT ST_Area(ST_Difference(u1, u0)), ST_Area(ST_Difference(u2, u1)) FROM (SELECT ST_Union(geom) AS u0, "
            "ST_Union(ST_Buffer(geom, 10000)) AS u1, ST_Union(ST_Buffer(geom, 20000)) AS u2 FROM islands)");
        const auto found =
            Query("out_plane.gpkg", "SELECT sum(ST_Area(geom)) FROM out GROUP BY ToBufDist ORDER BY ToBufDist");
        const auto shapes =
            Query("out.gpkg", "SELECT min(ST_IsValid(geom)), max(MbrMaxX(geom)) - min(MbrMinX(geom)) FROM out");
        ASSERT_EQ(expected.size(), 2U) << source;
        EXPECT_THAT(found, testing::ElementsAre(testing::DoubleNear(expected[0], expected[0] * tolerance),
                                                testing::DoubleNear(expected[1], expected[1] * tolerance)))
            << source;
        EXPECT_THAT(shapes, testing::ElementsAre(1, 360)) << source;
    }
}

// Far north, where a degree of longitude is a third of one of latitude, neighbours whose rings reach deep into each
// other: a country with an enclave, and one beside it that narrows to a neck of 2 km and widens again. Where one
// country's ring reaches into another's land it adds nothing to the union, and leaving it out there must change no
// band: each is still the union of the buffers at its distance less the union of those one step nearer, and valid.
TEST_F(HostBuffer, DissolvedRingsOfNeighboursReachingDeepIntoEachOtherAgreeWithSql) {
    const auto ring = [](std::vector<std::pair<double, double>> corners) {
        std::string text = "[";
        corners.push_back(corners.front());
        for (const auto& [x, y] : corners) text += "[" + std::to_string(x) + ", " + std::to_string(y) + "],";
        text.back() = ']';
        return text;
    };
    const auto feature = [](const std::string& rings) {
        return R"({"type": "Feature", "properties": {}, "geometry": {"type": "Polygon", "coordinates": [)" + rings +
               "]}}";
    };
    const auto enclave = ring({{20.4, 70.2}, {20.5, 70.2}, {20.5, 70.25}, {20.4, 70.25}});
    WriteBytes(folder_ / "north.geojson",
               R"({"type": "FeatureCollection", "features": [)" +
                   feature(ring({{20, 70}, {21, 70}, {21, 70.5}, {20, 70.5}}) + ", " +
                           ring({{20.4, 70.2}, {20.4, 70.25}, {20.5, 70.25}, {20.5, 70.2}})) +
                   ", " + feature(enclave) + ", " +
                   feature(ring({{21, 70},
                                 {21.6, 70},
                                 {21.6, 70.2},
                                 {21.3, 70.2},
                                 {21.3, 70.35},
                                 {21.6, 70.35},
                                 {21.6, 70.6},
                                 {21, 70.6},
                                 {21, 70.4},
                                 {21.25, 70.4},
                                 {21.25, 70.15},
                                 {21, 70.15}})) +
                   "]}");
    Succeeds("buffer north.geojson -o out.gpkg --distance 10000 --rings 2 --dissolve");
    const std::string plane = "-t_srs '+proj=aeqd +lat_0=70.3 +lon_0=20.8 +datum=WGS84' -lco GEOMETRY_NAME=geom ";
    Shell("ogr2ogr " + plane + "plane.gpkg north.geojson -nln north && ogr2ogr " + plane + "out_plane.gpkg out.gpkg");
    const auto expected = Query(
        "plane.gpkg",
        "SELECT ST_Area(ST_Difference(u1, u0)), ST_Area(ST_Difference(u2, u1)) FROM (SELECT ST_Union(geom) AS u0, "
        "ST_Union(ST_Buffer(geom, 10000)) AS u1, ST_Union(ST_Buffer(geom, 20000)) AS u2 FROM north)");
    const auto found = Query("out_plane.gpkg",
                             "SELECT sum(ST_Area(geom)), count(*), min(ST_IsValid(geom)) FROM out GROUP BY ToBufDist "
                             "ORDER BY ToBufDist");
    ASSERT_EQ(expected.size(), 2U);
    // The nearer bands of the enclave lie within the country about it, and those of the neck's two sides meet.
    EXPECT_THAT(found, testing::ElementsAre(testing::DoubleNear(expected[0], expected[0] * 1e-4), 1, 1,
                                            testing::DoubleNear(expected[1], expected[1] * 1e-4), 1, 1));
}

TEST_F(HostBuffer, RefusesNonsenseAndKeepsEarlierOutput) {
    WritePoint("north.geojson", "10, 60");
    WritePoint("off.geojson", "190, 60");
    WriteBytes(folder_ / "empty.geojson", R"({"type": "FeatureCollection", "features": []})");
    WriteBytes(folder_ / "out.gpkg", "earlier");
    const std::string command = "buffer -o out.gpkg --overwrite ";
    ExpectRefusal(command + "north.geojson", 2, "--distance");
    ExpectRefusal(command + "north.geojson --distance 0", 2, "--distance");
    ExpectRefusal(command + "north.geojson --field reach --rings 2", 2, "--rings");
    ExpectRefusal(command + "north.geojson --field width", 1, "width");
    ExpectRefusal(command + "north.geojson --distance=-5", 1, "polygons");
    ExpectRefusal(command + "off.geojson --distance 5", 1, "off.geojson");
    ExpectRefusal(command + "empty.geojson --distance 5", 1, "empty.geojson");
    ExpectRefusal("buffer -o out.gpkg north.geojson --distance 5", 1, "--overwrite");

    // Coordinates without a coordinate system have no known unit.
    WriteBytes(folder_ / "points.csv", "WKT,reach\n\"POINT (10 60)\",5\n");
    ASSERT_EQ(Shell("ogr2ogr -a_srs None -nln spain nowhere.gpkg countries.gpkg -where \"name = 'Spain'\"").exit_code,
              0);
    ExpectRefusal(command + "points.csv --distance 500000", 1, "points.csv has no coordinate system");
    ExpectRefusal(command + "points.csv --field reach", 1, "points.csv has no coordinate system, so --field");
    ExpectRefusal(command + "nowhere.gpkg --distance 5 --rings 2", 1, "nowhere.gpkg has no coordinate system");
    EXPECT_EQ(ReadBytes(folder_ / "out.gpkg"), "earlier");
}

// The tool gives no buffer for a distance that is empty, 0 or not a number, nor for one below 0 of a point or a line:
// features left out so would go unsaid, and where no other feature is left, nothing would be made.
TEST_F(HostBuffer, RefusesADistanceFieldThatWouldLeaveFeaturesOut) {
    WriteBytes(folder_ / "out.gpkg", "earlier");
    const struct {
        const char* reach;
        const char* cause;
    } cases[] = {
        {"CASE WHEN name IN ('Spain', 'France') THEN NULL ELSE 1000 END",
         "--field: reach is empty or 0 in 2 of 241 features of reach.gpkg, which would get no buffer"},
        {"CASE name WHEN 'Spain' THEN 0 ELSE 1000 END", "reach is empty or 0 in 1 of 241 features"},
        {"'1000'", "--field: reach of reach.gpkg holds text, not distances"},
    };
    for (const auto& [reach, cause] : cases) {
        ASSERT_EQ(
            Shell("ogr2ogr -overwrite reach.gpkg countries.gpkg -dialect sqlite -nln countries -sql \"SELECT geom, "
                  "name, " +
                  std::string(reach) + " AS reach FROM countries\"")
                .exit_code,
            0);
        ExpectRefusal("buffer reach.gpkg -o out.gpkg --overwrite --field reach", 1, cause);
        ExpectRefusal("buffer reach.gpkg -o out.gpkg --overwrite --field reach --dissolve", 1, cause);
    }
    WriteBytes(folder_ / "inward.geojson", R"({"type": "Feature", "properties": {"reach": -20000},
                                              "geometry": {"type": "Point", "coordinates": [10, 60]}})");
    ExpectRefusal("buffer inward.geojson -o out.gpkg --overwrite --field reach", 1,
                  "--field: reach is below 0 in 1 of 1 features of inward.geojson, and only polygons can be buffered "
                  "inward");
    EXPECT_EQ(ReadBytes(folder_ / "out.gpkg"), "earlier");
}

// Far out every buffer is a disc, and on the earth nothing lies beyond its far side: a distance, however large, costs
// no more work than a near one. (Such a distance ran for minutes; the timeout only keeps a hang from stopping the
// tests.)
TEST_F(HostBuffer, AnyDistanceEndsSoon) {
    ASSERT_EQ(Shell("ogr2ogr flat.gpkg countries.gpkg -t_srs EPSG:8857 -lco GEOMETRY_NAME=geom").exit_code, 0);
    const std::string oxarmap = "timeout 60 '" + BuiltFile("bin/oxarmap").string() + "' ";
    const CommandResult far = Shell(oxarmap + "buffer flat.gpkg -o far.gpkg --distance 1e12 --dissolve");
    ASSERT_EQ(far.exit_code, 0) << far.output;
    const double disc = std::numbers::pi * 1e24;
    EXPECT_THAT(Query("far.gpkg", "SELECT count(*), ST_Area(geom) FROM far"),
                testing::ElementsAre(1, testing::DoubleNear(disc, disc * 1e-3)));

    const CommandResult inward = Shell(oxarmap + "buffer flat.gpkg -o inward.gpkg --distance=-1e12");
    ASSERT_EQ(inward.exit_code, 0) << inward.output;
    EXPECT_THAT(Query("inward.gpkg", "SELECT count(*) FROM inward"), testing::ElementsAre(0));

    // Round the earth a buffer reaches past its horizon and covers all but a cap about the antipode; it shows no
    // more than 170 degrees about the shape, so the farthest reach leaves out the last ten.
    WritePoint("north.geojson", "10, 60");
    WriteBytes(folder_ / "far.geojson", R"({"type": "Feature", "properties": {"reach": 1e12},
                                            "geometry": {"type": "Point", "coordinates": [10, 60]}})");
    const std::string share_of_earth =
        "SELECT ST_Area(ST_Transform(ST_Segmentize(Shape, 1), 8857)) / 510065621724e3 FROM round";
    const double radius = 6371008.8, cap = 15e6;
    Succeeds("buffer north.geojson -o round.gpkg --distance 15e6");
    EXPECT_THAT(Query("round.gpkg", share_of_earth),
                testing::ElementsAre(testing::DoubleNear((1 - std::cos(cap / radius)) / 2, 2e-3)));
    const CommandResult farthest = Shell(oxarmap + "buffer far.geojson -o round.gpkg --overwrite --field reach");
    ASSERT_EQ(farthest.exit_code, 0) << farthest.output;
    EXPECT_THAT(Query("round.gpkg", share_of_earth),
                testing::ElementsAre(testing::DoubleNear((1 - std::cos(170 * std::numbers::pi / 180)) / 2, 2e-3)));

    ExpectRefusal("buffer countries.gpkg -o round.gpkg --distance 1e12", 1, "--distance would reach past");
    ExpectRefusal("buffer countries.gpkg -o round.gpkg --distance 1e7 --rings 3", 1, "--distance times --rings");
}

// GEOS fails on distances below the precision of the coordinates and on those whose products overflow, and such
// buffers were left out without a word.
TEST_F(HostBuffer, DistancesBeyondWhatCoordinatesHoldGiveTheirBuffersOrARefusal) {
    ASSERT_EQ(Shell("ogr2ogr flat.gpkg countries.gpkg -t_srs EPSG:8857 -lco GEOMETRY_NAME=geom").exit_code, 0);
    const std::string input_area = "SELECT count(*), sum(ST_Area(geom)) FROM countries";
    const auto expected = Query("flat.gpkg", input_area);
    ASSERT_EQ(expected.size(), 2U);
    for (const char* reach : {"1e-200", "-1e-200", "5e-324"}) {
        ASSERT_EQ(Shell("ogr2ogr -overwrite reach.gpkg flat.gpkg -dialect sqlite -nln countries -sql "
                        "\"SELECT geom, " +
                        std::string(reach) + " AS reach FROM countries\"")
                      .exit_code,
                  0);
        Succeeds("buffer reach.gpkg -o out.gpkg --overwrite --field reach");
        EXPECT_THAT(Query("out.gpkg", "SELECT count(*), sum(ST_Area(geom)) FROM out"),
                    testing::ElementsAre(expected[0], testing::DoubleNear(expected[1], expected[1] * 1e-9)))
            << reach;
    }
    ExpectRefusal("buffer flat.gpkg -o out.gpkg --distance 1e-200", 1, "--distance 1e-200 is finer than");
    ExpectRefusal("buffer countries.gpkg -o out.gpkg --distance=-1e-9", 1, "--distance -1e-09 is finer than");

    for (const std::string distance : {"1e200", "1.7e308"}) {
        Succeeds("buffer flat.gpkg -o out.gpkg --overwrite --distance " + distance);
        EXPECT_THAT(
            Query("out.gpkg", "SELECT count(*), max(ST_MaxX(geom)) / " + distance + ", min(ST_IsValid(geom)) FROM out"),
            testing::ElementsAre(expected[0], testing::DoubleNear(1, 1e-9), 1))
            << distance;
    }
}

}  // namespace
}  // namespace oxar::test

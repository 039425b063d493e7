#include <cmath>
#include <cstdlib>
#include <numbers>
#include <sstream>
#include "host/host_test.h"

namespace oxar::test {
namespace {

using testing::HasSubstr;

// Each file holds a square from (10, 10) to (40, 40), a line up x = 60 from y = 10 to 70, and a point at (80, 60).
constexpr const char* kGeoJson = R"({"type": "FeatureCollection", "features": [
    {"type": "Feature", "properties": {"name": "dot", "n": 1}, "geometry": {"type": "Point", "coordinates": [80, 60]}},
    {"type": "Feature", "properties": {"name": "path", "n": 2},
     "geometry": {"type": "LineString", "coordinates": [[60, 10], [60, 70]]}},
    {"type": "Feature", "properties": {"name": "field", "n": 3}, "geometry": {"type": "Polygon",
     "coordinates": [[[10, 10], [40, 10], [40, 40], [10, 40], [10, 10]]]}}]})";

constexpr const char* kTopoJson = R"({"type": "Topology", "objects": {"shapes": {"type": "GeometryCollection",
    "geometries": [
        {"type": "Point", "coordinates": [80, 60], "properties": {"name": "dot", "n": 1}},
        {"type": "LineString", "arcs": [1], "properties": {"name": "path", "n": 2}},
        {"type": "Polygon", "arcs": [[0]], "properties": {"name": "field", "n": 3}}]}},
    "arcs": [[[10, 10], [40, 10], [40, 40], [10, 40], [10, 10]], [[60, 10], [60, 70]]]})";

constexpr const char* kCsv =
    "wkt,name,n\n\"POINT (80 60)\",dot,1\n\"LINESTRING (60 10,60 70)\",path,2\n"
    "\"POLYGON ((10 10,40 10,40 40,10 40,10 10))\",field,3\n";

class MixedShapes : public HostTest {
protected:
    /// Whether the pixel of the map point is painted: not white, and not see-through. One pixel for each unit, up
    /// from the bottom of a picture 100 high.
    bool Painted(const std::string& file, int column, int row) const {
        const CommandResult values = Shell("gdallocationinfo -valonly " + file + ' ' + std::to_string(column) + ' ' +
                                           std::to_string(row) + " | tr '\\n' ' '");
        std::istringstream numbers(values.output);
        std::vector<int> bands;
        for (int value = 0; numbers >> value;) bands.push_back(value);
        EXPECT_GE(bands.size(), 3U) << file << ' ' << values.output;
        if (bands.size() < 3 || (bands.size() == 4 && bands[3] == 0)) return false;
        return bands[0] < 250 || bands[1] < 250 || bands[2] < 250;
    }
    bool PaintedAt(const std::string& file, double x, double y) const {
        return Painted(file, static_cast<int>(x), 100 - static_cast<int>(y));
    }

    /// The square, the line and the point show; a spot between them does not.
    void ExpectAllKinds(const std::string& file, const std::string& what) const {
        EXPECT_TRUE(PaintedAt(file, 25, 25)) << what << ": the polygon";
        EXPECT_TRUE(PaintedAt(file, 60, 50)) << what << ": the line";
        EXPECT_TRUE(PaintedAt(file, 80, 60)) << what << ": the point";
        EXPECT_FALSE(PaintedAt(file, 80, 30)) << what << ": nothing";
        EXPECT_FALSE(PaintedAt(file, 25, 60)) << what << ": nothing";
    }

    static constexpr const char* kView = " --size 100x100 --extent=0,0,100,100";
};

TEST_F(MixedShapes, DrawEachKindWithItsSymbolInEveryFormat) {
    const std::pair<std::string, const char*> files[] = {
        {"mixed.geojson", kGeoJson}, {"mixed.topojson", kTopoJson}, {"mixed.csv", kCsv}};
    for (const auto& [file, text] : files) {
        WriteBytes(folder_ / file, text);
        // GDAL reads the three features in one layer.
        EXPECT_THAT(Shell("ogrinfo -ro -al -so " + file).output, HasSubstr("Feature Count: 3")) << file;
        Succeeds("draw " + file + kView + " -o a.png --save m.oxm");
        ExpectAllKinds("a.png", file);
        // The saved map draws the same picture.
        Succeeds("draw m.oxm --size 100x100 -o b.png");
        EXPECT_EQ(Shell("cmp a.png b.png").exit_code, 0) << file;

        // The legend has an entry for each kind.
        const std::string legend = Succeeds("draw " + file + " --size 400x300 --legend -o a.svg && cat a.svg");
        for (const char* kind : {" (points)", " (lines)", " (polygons)"}) EXPECT_THAT(legend, HasSubstr(kind)) << file;
    }
}

TEST_F(MixedShapes, StyleOptionsReachEveryKind) {
    WriteBytes(folder_ / "mixed.geojson", kGeoJson);
    // --where keeps the line and the point of every kind that meets it.
    Succeeds(std::string("draw mixed.geojson") + kView + " -o a.png --where \"n < 3\"");
    EXPECT_FALSE(PaintedAt("a.png", 25, 25));
    EXPECT_TRUE(PaintedAt("a.png", 60, 50));
    EXPECT_TRUE(PaintedAt("a.png", 80, 60));
    // --fill and --stroke colour each kind's symbol; --color-by and --label read the fields of all of them.
    Succeeds(std::string("draw mixed.geojson") + kView + " -o a.png --fill '#ff0000' --stroke '#0000ff'");
    EXPECT_EQ(Shell("gdallocationinfo -valonly -b 1 -b 2 -b 3 a.png 25 75 | tr '\\n' ' '").output, "255 0 0 ");
    Succeeds(std::string("draw mixed.geojson") + kView + " -o a.png --color-by name --label name --save m.oxm");
    ExpectAllKinds("a.png", "--color-by");
    const std::string legend = Succeeds("draw m.oxm --size 400x300 --legend -o a.svg && cat a.svg");
    for (const char* value : {"dot", "path", "field"}) EXPECT_THAT(legend, HasSubstr(value));

    // The options are for the kinds of the top source alone, though the source below reads the same data.
    Succeeds(std::string("draw mixed.geojson mixed.geojson") + kView + " -o a.png --where \"n < 3\"");
    EXPECT_TRUE(PaintedAt("a.png", 25, 25)) << "the polygon of the source below";
    // Of a saved map, they are for the layers of each kind of its top data.
    Succeeds(std::string("draw mixed.geojson") + kView + " -o a.png --save plain.oxm");
    Succeeds("draw plain.oxm --size 100x100 -o a.png --fill '#0000ff'");
    EXPECT_EQ(Shell("gdallocationinfo -valonly -b 1 -b 2 -b 3 a.png 25 75 | tr '\\n' ' '").output, "0 0 255 ");
}

TEST_F(MixedShapes, LinesBesidePolygonsAndCachesOfMixedData) {
    WriteBytes(folder_ / "two.geojson", R"({"type": "FeatureCollection", "features": [
        {"type": "Feature", "properties": {}, "geometry": {"type": "LineString", "coordinates": [[60, 10], [60, 70]]}},
        {"type": "Feature", "properties": {}, "geometry": {"type": "Polygon",
         "coordinates": [[[10, 10], [40, 10], [40, 40], [10, 40], [10, 10]]]}}]})");
    Succeeds(std::string("draw two.geojson") + kView + " -o a.png");
    EXPECT_TRUE(PaintedAt("a.png", 25, 25));
    EXPECT_TRUE(PaintedAt("a.png", 60, 50));

    // At level 1 the tile at row 0, column 1 holds longitudes 0 to 180 and latitudes 0 to 85 over 256 pixels.
    WriteBytes(folder_ / "mixed.geojson", kGeoJson);
    Succeeds("cache build mixed.geojson -o tiles --levels 1-1");
    // A tile of few colours is stored with a palette.
    const std::string tile = "tile.png";
    ASSERT_EQ(Shell("gdal_translate -q -expand rgba tiles/_alllayers/1/0/1.png " + tile).exit_code, 0);
    const auto row_of = [](double latitude) {
        const double y = std::log(std::tan(std::numbers::pi / 4 + latitude * std::numbers::pi / 360));
        return static_cast<int>((1 - y / std::numbers::pi) / 2 * 512);
    };
    const auto column_of = [](double longitude) { return static_cast<int>(longitude / 180 * 256); };
    EXPECT_TRUE(Painted(tile, column_of(25), row_of(25)));
    EXPECT_TRUE(Painted(tile, column_of(60), row_of(50)));
    EXPECT_TRUE(Painted(tile, column_of(80), row_of(60)));
    EXPECT_FALSE(Painted(tile, column_of(80), row_of(30)));
}

// The parts of a collection are drawn by the layer of their kind, whatever else the source holds.
TEST_F(MixedShapes, EachKindDrawsItsPartsOfCollections) {
    constexpr const char* kAll = R"({"type": "GeometryCollection", "geometries": [
        {"type": "Point", "coordinates": [80, 60]}, {"type": "LineString", "coordinates": [[60, 10], [60, 70]]},
        {"type": "Polygon", "coordinates": [[[10, 10], [40, 10], [40, 40], [10, 40], [10, 10]]]}]})";
    const std::pair<std::string, std::string> files[] = {
        {"collections.geojson", std::string(R"({"type": "FeatureCollection", "features": [
            {"type": "Feature", "properties": {"n": 1}, "geometry": )") +
                                    kAll + "}]}"},
        {"collections.csv",
         "wkt,n\n\"GEOMETRYCOLLECTION (POINT (80 60),LINESTRING (60 10,60 70),"
         "POLYGON ((10 10,40 10,40 40,10 40,10 10)))\",1\n"},
        // Polygons, but for the point of one collection.
        {"areas.geojson", R"({"type": "FeatureCollection", "features": [
            {"type": "Feature", "properties": {"n": 1}, "geometry": {"type": "Polygon",
             "coordinates": [[[10, 10], [40, 10], [40, 40], [10, 40], [10, 10]]]}},
            {"type": "Feature", "properties": {"n": 2}, "geometry": {"type": "GeometryCollection", "geometries": [
             {"type": "Point", "coordinates": [80, 60]}, {"type": "LineString", "coordinates": [[60, 10], [60, 70]]},
             {"type": "Polygon", "coordinates": [[[15, 15], [20, 15], [20, 20], [15, 15]]]}]}}]})"}};
    for (const auto& [file, text] : files) {
        WriteBytes(folder_ / file, text);
        Succeeds("draw " + file + kView + " -o a.png --save m.oxm");
        ExpectAllKinds("a.png", file);
        Succeeds("draw m.oxm --size 100x100 -o b.png");
        EXPECT_EQ(Shell("cmp a.png b.png").exit_code, 0) << file;
    }

    // Beside plain points, a collection's point is drawn with their symbol.
    WriteBytes(folder_ / "beside.geojson", R"({"type": "FeatureCollection", "features": [
        {"type": "Feature", "properties": {}, "geometry": {"type": "Point", "coordinates": [20, 80]}},
        {"type": "Feature", "properties": {}, "geometry": )" +
                                               std::string(kAll) + "}]}");
    Succeeds(std::string("draw beside.geojson") + kView + " -o a.png");
    ExpectAllKinds("a.png", "beside");
    for (const int step : {0, 2}) {
        const auto pixel = [&](int x, int y) {
            return Shell("gdallocationinfo -valonly a.png " + std::to_string(x + step) + ' ' + std::to_string(100 - y) +
                         " | tr '\\n' ' '")
                .output;
        };
        EXPECT_EQ(pixel(80, 60), pixel(20, 80)) << step;
    }
}

// Two points, two lines and two polygons, the second polygon overlapping the first, in groups "a" and "b".
constexpr const char* kSixShapes = R"({"type": "FeatureCollection", "features": [
    {"type": "Feature", "properties": {"g": "a", "n": 1}, "geometry": {"type": "Point", "coordinates": [80, 60]}},
    {"type": "Feature", "properties": {"g": "a", "n": 2},
     "geometry": {"type": "LineString", "coordinates": [[60, 10], [60, 70]]}},
    {"type": "Feature", "properties": {"g": "a", "n": 3}, "geometry": {"type": "Polygon",
     "coordinates": [[[10, 10], [40, 10], [40, 40], [10, 40], [10, 10]]]}},
    {"type": "Feature", "properties": {"g": "a", "n": 4}, "geometry": {"type": "Point", "coordinates": [82, 62]}},
    {"type": "Feature", "properties": {"g": "b", "n": 5},
     "geometry": {"type": "LineString", "coordinates": [[62, 10], [62, 70]]}},
    {"type": "Feature", "properties": {"g": "a", "n": 6}, "geometry": {"type": "Polygon",
     "coordinates": [[[30, 30], [50, 30], [50, 50], [30, 50], [30, 30]]]}}]})";

// Covers the polygons, the lines up to y = 61 and the point at (80, 60).
constexpr const char* kZone = R"({"type": "FeatureCollection", "features": [
    {"type": "Feature", "properties": {"z": 7}, "geometry": {"type": "Polygon",
     "coordinates": [[[0, 0], [81, 0], [81, 61], [0, 61], [0, 0]]]}}]})";

class MixedData : public HostTest {
protected:
    MixedData() {
        WriteBytes(folder_ / "mixed.geojson", kSixShapes);
        WriteBytes(folder_ / "zone.geojson", kZone);
    }

    /// The layers of a GeoPackage as GDAL reads them: "name type count" for each, sorted by name.
    std::string Layers(const std::string& file) const {
        return Shell("ogrinfo -ro -so -al " + file +
                     " | sed -n 's/^Layer name: //p; s/^Geometry: //p; s/^Feature Count: //p' | paste -d' ' - - - | "
                     "sort | tr '\\n' ';'")
            .output;
    }

    /// One number that SQL gives of a GeoPackage.
    double Sql(const std::string& file, const std::string& query) const {
        const CommandResult result =
            Shell("ogrinfo -ro -q -dialect sqlite -sql \"" + query + "\" " + file + " | sed -n 's/.*(.*) = //p'");
        EXPECT_EQ(result.exit_code, 0) << query << '\n' << result.output;
        return std::atof(result.output.c_str());
    }
};

TEST_F(MixedData, DissolveGroupsEachKindInALayerOfItsOwn) {
    const std::string said = Succeeds("dissolve mixed.geojson --by g --stat n.Sum -o dis.gpkg");
    EXPECT_THAT(said, HasSubstr("dis_points, dis_lines and dis_polygons")) << said;
    EXPECT_EQ(Layers("dis.gpkg"),
              "dis_lines Multi Line String 2;dis_points Multi Point 1;dis_polygons Multi Polygon 1;");
    // Each group's sum is of its own kind's features only.
    EXPECT_EQ(Sql("dis.gpkg", "SELECT Sum_n FROM dis_points"), 5);
    EXPECT_EQ(Sql("dis.gpkg", "SELECT Sum_n FROM dis_polygons"), 9);
    // The squares overlap in 10 by 10.
    EXPECT_NEAR(Sql("dis.gpkg", "SELECT ST_Area(Shape) FROM dis_polygons"), 900 + 400 - 100, 1e-6);
    EXPECT_NEAR(Sql("dis.gpkg", "SELECT ST_NPoints(Shape) FROM dis_points"), 2, 0);
}

// The six shapes as KML, a CSV of WKT and TopoJSON give the same layers.
TEST_F(MixedData, EveryFormatThatMixesKindsIsTakenKindByKind) {
    ASSERT_EQ(Shell("ogr2ogr -f KML mixed.kml mixed.geojson").exit_code, 0);
    WriteBytes(folder_ / "mixed.csv",
               "wkt,g,n\n\"POINT (80 60)\",a,1\n\"LINESTRING (60 10,60 70)\",a,2\n"
               "\"POLYGON ((10 10,40 10,40 40,10 40,10 10))\",a,3\n\"POINT (82 62)\",a,4\n"
               "\"LINESTRING (62 10,62 70)\",b,5\n\"POLYGON ((30 30,50 30,50 50,30 50,30 30))\",a,6\n");
    WriteBytes(folder_ / "mixed.topojson", R"({"type": "Topology", "objects": {"shapes": {
        "type": "GeometryCollection", "geometries": [
            {"type": "Point", "coordinates": [80, 60], "properties": {"g": "a", "n": 1}},
            {"type": "LineString", "arcs": [0], "properties": {"g": "a", "n": 2}},
            {"type": "Polygon", "arcs": [[2]], "properties": {"g": "a", "n": 3}},
            {"type": "Point", "coordinates": [82, 62], "properties": {"g": "a", "n": 4}},
            {"type": "LineString", "arcs": [1], "properties": {"g": "b", "n": 5}},
            {"type": "Polygon", "arcs": [[3]], "properties": {"g": "a", "n": 6}}]}},
        "arcs": [[[60, 10], [60, 70]], [[62, 10], [62, 70]], [[10, 10], [40, 10], [40, 40], [10, 40], [10, 10]],
                 [[30, 30], [50, 30], [50, 50], [30, 50], [30, 30]]]})");
    for (const char* file : {"mixed.kml", "mixed.csv", "mixed.topojson"}) {
        Succeeds(std::string("dissolve ") + file + " --by g -o d.gpkg --overwrite");
        EXPECT_EQ(Layers("d.gpkg"), "d_lines Multi Line String 2;d_points Multi Point 1;d_polygons Multi Polygon 1;")
            << file;
        Succeeds(std::string("combine ") + file + " " + file + " -o c.gpkg --overwrite");
        EXPECT_EQ(Layers("c.gpkg"), "c_lines Multi Line String 4;c_points Multi Point 4;c_polygons Multi Polygon 4;")
            << file;
    }
    Succeeds("overlay intersect mixed.kml zone.geojson -o o.gpkg");
    EXPECT_EQ(Layers("o.gpkg"), "o_lines Multi Line String 2;o_points Multi Point 1;o_polygons Multi Polygon 2;");
}

TEST_F(MixedData, OverlaysTakeEachKindThatTheOverlayCanCut) {
    for (const std::string operation : {"intersect", "clip"}) {
        Succeeds("overlay " + operation + " mixed.geojson zone.geojson -o o.gpkg --overwrite");
        EXPECT_EQ(Layers("o.gpkg"), "o_lines Multi Line String 2;o_points Multi Point 1;o_polygons Multi Polygon 2;")
            << operation;
        EXPECT_NEAR(Sql("o.gpkg", "SELECT SUM(ST_Length(Shape)) FROM o_lines"), 51 + 51, 1e-6) << operation;
        EXPECT_NEAR(Sql("o.gpkg", "SELECT SUM(ST_Area(Shape)) FROM o_polygons"), 900 + 400, 1e-6) << operation;
    }
    EXPECT_EQ(Sql("o.gpkg", "SELECT COUNT(*) FROM o_points WHERE n = 1"), 1);

    // A union unites the polygons, and says what it left.
    const CommandResult united = Oxarmap("overlay union mixed.geojson zone.geojson -o u.gpkg");
    EXPECT_EQ(united.exit_code, 0) << united.output;
    EXPECT_THAT(united.output, HasSubstr("2 points and 2 lines of mixed.geojson"));
    EXPECT_EQ(united.output.find('\n'), united.output.size() - 1) << united.output;
    EXPECT_THAT(Layers("u.gpkg"), testing::StartsWith("u Multi Polygon "));
    EXPECT_NEAR(Sql("u.gpkg", "SELECT SUM(ST_Area(Shape)) FROM u"), 81 * 61 + 100, 1e-6);

    // Against lines, the polygons are what cannot be cut; against data of its kinds, each kind meets its own.
    WriteBytes(folder_ / "line.geojson", R"({"type": "FeatureCollection", "features": [{"type": "Feature",
        "properties": {"z": 1}, "geometry": {"type": "LineString", "coordinates": [[60, 0], [60, 80]]}}]})");
    const CommandResult cut = Oxarmap("overlay intersect mixed.geojson line.geojson -o l.gpkg");
    EXPECT_EQ(cut.exit_code, 0) << cut.output;
    EXPECT_THAT(cut.output, HasSubstr("2 polygons of mixed.geojson"));
    EXPECT_EQ(Layers("l.gpkg"), "l_lines Multi Line String 1;l_points Multi Point 0;");
    // Points meet only themselves here, lines themselves, and each polygon both polygons.
    Succeeds("overlay intersect mixed.geojson mixed.geojson -o both.gpkg");
    EXPECT_EQ(Layers("both.gpkg"),
              "both_lines Multi Line String 2;both_points Multi Point 2;both_polygons Multi Polygon 4;");
    Succeeds("overlay union mixed.geojson mixed.geojson -o same.gpkg");
    EXPECT_THAT(Layers("same.gpkg"), HasSubstr("same_points Multi Point"));
    EXPECT_THAT(Layers("same.gpkg"), HasSubstr("same_polygons Multi Polygon"));

    // Sources of one kind each keep to the rule of their kinds.
    ExpectRefusal("overlay union line.geojson zone.geojson -o bad.gpkg", 1, "of one kind");
}

TEST_F(MixedData, CombineWritesEachKindOfEverySource) {
    const std::string said = Succeeds("combine mixed.geojson zone.geojson -o c.gpkg");
    EXPECT_EQ(Layers("c.gpkg"), "c_lines Multi Line String 2;c_points Multi Point 2;c_polygons Multi Polygon 3;");
    EXPECT_EQ(Sql("c.gpkg", "SELECT SUM(n) FROM c_lines"), 2 + 5);
    // The first source gives the fields.
    EXPECT_EQ(Sql("c.gpkg", "SELECT COUNT(*) FROM c_polygons WHERE n IS NULL"), 1);
}

TEST_F(MixedData, InwardBuffersTakeThePolygonsAndSayWhatTheyLeft) {
    const CommandResult result = Oxarmap("buffer mixed.geojson --distance -20000 -o b.gpkg");
    EXPECT_EQ(result.exit_code, 0) << result.output;
    EXPECT_THAT(result.output, HasSubstr("2 points and 2 lines of mixed.geojson"));
    EXPECT_EQ(result.output.find('\n'), result.output.size() - 1) << result.output;
    EXPECT_THAT(Layers("b.gpkg"), testing::EndsWith(" 2;"));
    // Outward, every kind has a buffer.
    Succeeds("buffer mixed.geojson --distance 20000 -o out.gpkg");
    EXPECT_THAT(Layers("out.gpkg"), testing::EndsWith(" 6;"));

    WriteBytes(folder_ / "dots.geojson", R"({"type": "FeatureCollection", "features": [{"type": "Feature",
        "properties": {}, "geometry": {"type": "Point", "coordinates": [1, 1]}}]})");
    ExpectRefusal("buffer dots.geojson --distance -20000 -o d.gpkg", 1, "holds none");
}

// The nearest point of the equator to 20,10 is 20,0, ten degrees of a meridian away: 1,105,854.833 m on WGS 84.
TEST_F(MixedData, NearestMeasuresEachShapeAsItsOwnKind) {
    const std::string line = R"({"type": "Feature", "properties": {"name": "line"},
        "geometry": {"type": "LineString", "coordinates": [[0, 0], [40, 0]]}})";
    const std::string point = R"({"type": "Feature", "properties": {"name": "dot"},
        "geometry": {"type": "Point", "coordinates": [100, 50]}})";
    WriteBytes(folder_ / "point_first.geojson",
               R"({"type": "FeatureCollection", "features": [)" + point + ", " + line + "]}");
    WriteBytes(folder_ / "line_first.geojson",
               R"({"type": "FeatureCollection", "features": [)" + line + ", " + point + "]}");
    for (const std::string file : {"point_first.geojson", "line_first.geojson"}) {
        std::string said = Succeeds("nearest " + file + " 20,10");
        std::erase(said, ',');
        EXPECT_THAT(said, HasSubstr("line 1105854.833 m")) << file;
    }
}

}  // namespace
}  // namespace oxar::test

#include <cmath>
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

}  // namespace
}  // namespace oxar::test

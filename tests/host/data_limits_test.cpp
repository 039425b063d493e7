/*
 * Runs the host's commands on small files that the tests write into folder_, with data at the
 * edges of what formats and projections allow: coordinates a rounding past the earth's limits,
 * feature ids above 32 bits, map exports without an extent, coordinate systems that are missing or
 * unreadable, and shapes that web mercator does not reach. A run must either succeed, at times
 * with a note in its output, or be refused with a given exit code and a text that names the cause.
 * Output data is read back with GDAL's own tools, so these checks do not rest on the host's
 * reading.
 */
#include "host_test.h"

namespace oxar::test {
namespace {

using testing::HasSubstr;

class DataLimits : public HostTest {
protected:
    /// The number of features that GDAL counts in a file's layer.
    int CountOfGdal(const std::string& file) const {
        // The summary of ogrinfo is cut down to the digits after "Feature Count: ". A file of
        // several layers would give one line for each, of which std::stoi reads the first.
        const CommandResult listed = Shell("ogrinfo -ro -so -al " + file + " | sed -n 's/^Feature Count: //p'");
        EXPECT_EQ(listed.exit_code, 0) << listed.output;
        // Empty output gives -1, which no layer can count, so the caller's comparison fails;
        // std::stoi would throw on an empty text.
        return listed.output.empty() ? -1 : std::stoi(listed.output);
    }
};

// Cut at the antimeridian, coordinates pass 180 degrees by a few units of their last digit.
TEST_F(DataLimits, BuffersCoordinatesARoundingPastTheEarthsLimits) {
    // Doubles near 180 lie about 2.8e-14 apart, so 180.00000000000014 is five steps too far, and
    // -90.00000000000001 is one step past the pole. The three features overstep the east, west and
    // south limits in turn.
    WriteBytes(folder_ / "fiji.geojson", R"({"type": "FeatureCollection", "features": [
        {"type": "Feature", "properties": {"name": "west"}, "geometry": {"type": "Polygon", "coordinates":
            [[[178, -18], [180.00000000000014, -18], [180.00000000000014, -16], [178, -16], [178, -18]]]}},
        {"type": "Feature", "properties": {"name": "east"}, "geometry": {"type": "Polygon", "coordinates":
            [[[-180.00000000000014, -18], [-179, -18], [-179, -16], [-180.00000000000014, -16],
              [-180.00000000000014, -18]]]}},
        {"type": "Feature", "properties": {"name": "pole"}, "geometry": {"type": "Point", "coordinates":
            [0, -90.00000000000001]}}]})");
    Succeeds("buffer fiji.geojson -o zones.gpkg --distance 10000");
    // Three features go in and three zones must come out: none is dropped for its overstepping
    // coordinate.
    EXPECT_EQ(CountOfGdal("zones.gpkg"), 3);

    // Data that truly lies off the earth is named by its feature and value.
    WriteBytes(folder_ / "off.geojson", R"({"type": "FeatureCollection", "features": [
        {"type": "Feature", "properties": {}, "geometry": {"type": "Point", "coordinates": [10, 10]}},
        {"type": "Feature", "properties": {}, "geometry": {"type": "Point", "coordinates": [190.5, 10]}}]})");
    // The first point is valid and the GeoJSON gives no ids, so the features count from 0 and the
    // faulty one is feature 1.
    ExpectRefusal("buffer off.geojson -o off.gpkg --distance 10000", 1,
                  "feature 1 of off.geojson has longitude 190.5, which lies off the earth");
    // An id above 2^32 shows that the refusal prints all of it; cut to 32 bits, 5000000000 would
    // read 705032704.
    WriteBytes(folder_ / "north.geojson", R"({"type": "Feature", "id": 5000000000, "properties": {},
        "geometry": {"type": "LineString", "coordinates": [[10, 80], [10, 90.001]]}})");
    ExpectRefusal("buffer north.geojson -o north.gpkg --distance 10000", 1,
                  "feature 5000000000 of north.geojson has latitude 90.001, which lies off the earth");
}

// Ids past 32 bits, as GDAL gives them: the GeoJSON's own, and the nodes and ways of a map export.
TEST_F(DataLimits, EveryCommandTakesFeatureIdsPast32Bits) {
    // As a signed 32-bit number, 3000000000 would turn into -1294967296. The last feature has the
    // largest id that still fits, 2147483647, and stands after the larger ones, so the table below
    // must keep the file's order and not sort by id.
    WriteBytes(folder_ / "big.geojson", R"({"type": "FeatureCollection", "features": [
        {"type": "Feature", "id": 3000000000, "properties": {"name": "a", "k": 1}, "geometry": {"type": "Polygon",
            "coordinates": [[[0, 0], [1, 0], [1, 1], [0, 1], [0, 0]]]}},
        {"type": "Feature", "id": 3000000001, "properties": {"name": "b", "k": 1}, "geometry": {"type": "Polygon",
            "coordinates": [[[1, 0], [2, 0], [2, 1], [1, 1], [1, 0]]]}},
        {"type": "Feature", "id": 2147483647, "properties": {"name": "c", "k": 2}, "geometry": {"type": "Polygon",
            "coordinates": [[[0, 2], [1, 2], [1, 3], [0, 3], [0, 2]]]}}]})");
    EXPECT_EQ(Succeeds("table big.geojson"), "FID,name,k\n3000000000,a,1\n3000000001,b,1\n2147483647,c,2\n");
    // The point lies inside the square b, which spans longitudes 1 to 2, so the distance is zero
    // and the id must come back whole.
    EXPECT_THAT(Succeeds("nearest big.geojson 1.5,0.5"), testing::StartsWith("3000000001 b 0.000 m"));
    EXPECT_THAT(Succeeds("nearest big.geojson 0.5,2.5"), testing::StartsWith("2147483647 c 0.000 m"));
    // The rectangle lies wholly inside b, so the selection has to hold an id past 32 bits.
    Succeeds("draw big.geojson --select 1.2,0.2,1.4,0.4 -o selected.png");
    Succeeds("draw big.geojson --where \"name = 'b'\" --label name -o b.png");
    for (const std::string command :
         {"buffer big.geojson -o out.gpkg --distance 1000", "buffer big.geojson -o out.gpkg --distance -1000",
          "combine big.geojson countries.gpkg -o out.gpkg", "overlay intersect big.geojson big.geojson -o out.gpkg",
          "overlay union big.geojson big.geojson -o out.gpkg"}) {
        // The commands share one output name, so each needs --overwrite to replace the result of
        // the one before.
        Succeeds(command + " --overwrite");
        // The count is a lower bound because the commands differ: combine, for one, adds the
        // countries to the three squares. Shrinking by 1000 metres leaves all three, since a side
        // of one degree here is some 110 km.
        EXPECT_GE(CountOfGdal("out.gpkg"), 3) << command;
    }
    Succeeds("dissolve big.geojson -o groups.gpkg --by k");
    // The values of k are 1, 1 and 2, which makes two groups.
    EXPECT_EQ(CountOfGdal("groups.gpkg"), 2);

    WriteBytes(folder_ / "paris.osm", R"(<?xml version="1.0" encoding="UTF-8"?>
<osm version="0.6" generator="by hand">
  <node id="3000000001" lat="48.85" lon="2.36" version="1"><tag k="name" v="one"/><tag k="amenity" v="cafe"/></node>
  <node id="3000000002" lat="48.86" lon="2.35" version="1"><tag k="name" v="two"/><tag k="amenity" v="bar"/></node>
  <node id="3000000003" lat="48.87" lon="2.34" version="1"/>
  <way id="4000000001" version="1">
    <nd ref="3000000001"/><nd ref="3000000002"/><nd ref="3000000003"/><tag k="highway" v="residential"/>
  </way>
</osm>)");
    EXPECT_THAT(Succeeds("nearest paris.osm#points 2.35,48.86"), testing::StartsWith("3000000002 two 0.000 m"));
    // The point is the way's middle node, so the distance is zero. The way has no name, and the
    // answer goes straight from the id to the distance.
    EXPECT_THAT(Succeeds("nearest paris.osm#lines 2.35,48.86"), testing::StartsWith("4000000001 0.000 m"));
    // Only the first node, at 2.36, 48.85, lies in this rectangle; the second, at 2.35, is west of
    // it.
    Succeeds("draw paris.osm#points --select 2.355,48.84,2.37,48.855 -o selected.png");
    Succeeds("buffer paris.osm#lines -o out.gpkg --distance 10 --overwrite");
    EXPECT_EQ(CountOfGdal("out.gpkg"), 1);
}

// Without a bounds element, the driver knows no extent; the features have one.
TEST_F(DataLimits, DrawsAMapExportWithoutBounds) {
    WriteBytes(folder_ / "street.osm", R"(<?xml version="1.0" encoding="UTF-8"?>
<osm version="0.6" generator="by hand">
  <node id="1" lat="48.85" lon="2.36"/><node id="2" lat="48.86" lon="2.35"/><node id="3" lat="48.87" lon="2.34"/>
  <way id="10"><nd ref="1"/><nd ref="2"/><nd ref="3"/><tag k="highway" v="residential"/></way>
</osm>)");
    Succeeds("draw street.osm#lines -o street.png --size 50x50");
    // Rows and columns of the web-mercator tiles at level 12 that hold the street, by the tiling's formula.
    Succeeds("cache build street.osm#lines -o tiles --levels 12");
    // Level 12 has 4096 columns, and (2.35 + 180) / 360 * 4096 = 2074.7 gives column 2074. The
    // street runs from row 1409.25 at latitude 48.85 to row 1408.91 at 48.87, so it crosses into a
    // second tile. The path holds the level, the row and the column, in that order.
    for (const char* tile : {"tiles/_alllayers/12/1408/2074.png", "tiles/_alllayers/12/1409/2074.png"}) {
        EXPECT_TRUE(std::filesystem::exists(folder_ / tile)) << tile;
    }
}

// GIS takes longitudes and latitudes in columns to be on WGS 84; x and y are no longitudes.
TEST_F(DataLimits, TakesLongitudesAndLatitudesOfACsvFileOnWgs84) {
    WriteBytes(folder_ / "paris.csv", "lon,lat,city\n2.35,48.86,Paris\n");
    WriteBytes(folder_ / "places.csv", "id,Longitude,Latitude\n1,2.35,48.86\n2,13.4,52.52\n");
    const std::string note = "paris.csv has no .prj file: its longitudes and latitudes are taken as WGS 84";
    // Paris lies at 261600.80, 6251139.62 in web mercator (cs2cs EPSG:4326 EPSG:3857); a pixel is 10 metres.
    EXPECT_THAT(Succeeds("draw paris.csv --crs EPSG:3857 --extent 261000,6250600,262200,6251800 --size 120x120 "
                         "--fill '#ff0000' -o paris.png"),
                HasSubstr(note));
    // Reads the three colour bands of one pixel. gdallocationinfo puts each on its own line and tr
    // turns the line ends into spaces, hence the space at the end of the expected texts.
    const auto pixel = [&](int column, int row) {
        return Shell("gdallocationinfo -valonly -b 1 -b 2 -b 3 paris.png " + std::to_string(column) + ' ' +
                     std::to_string(row) + " | tr '\\n' ' '")
            .output;
    };
    // The point falls at column (261600.80 - 261000) / 10 = 60 and row (6251800 - 6251139.62) / 10
    // = 66, counted from the top. Pixel 20, 20 is far enough away to stay white.
    EXPECT_NE(pixel(60, 66), "255 255 255 ");
    EXPECT_EQ(pixel(20, 20), "255 255 255 ");

    EXPECT_THAT(Succeeds("buffer paris.csv -o zone.gpkg --distance 1000"), HasSubstr(note));
    // EPSG:6933 is an equal-area projection in metres, so ST_Area gives true square metres.
    const CommandResult area = Shell(
        "ogrinfo -q -dialect sqlite -sql 'SELECT ST_Area(ST_Transform(Shape, 6933)) AS a FROM zone' zone.gpkg | sed -n "
        "'s/.*a (Real) = //p'");
    // A circle of radius 1000 metres has an area of 3.1416e6 square metres; the tolerance of about
    // 0.3 percent leaves room for a zone made of straight segments.
    EXPECT_NEAR(std::stod(area.output), 3.1416e6, 0.01e6) << area.output;
    Succeeds("overlay intersect paris.csv countries.gpkg -o in.gpkg");
    EXPECT_THAT(Shell("ogrinfo -q -al in.gpkg").output, HasSubstr("= France"));
    Succeeds("combine paris.csv places.csv -o all.gpkg");
    EXPECT_EQ(CountOfGdal("all.gpkg"), 3);

    // x and y, and columns of which some may be other coordinates, have no system.
    WriteBytes(folder_ / "plane.csv", "x,y\n2.35,48.86\n");
    WriteBytes(folder_ / "either.csv", "lon,lat,easting,northing\n2.35,48.86,261600,6251139\n");
    for (const char* file : {"plane.csv", "either.csv"}) {
        ExpectRefusal(std::string("buffer ") + file + " -o out.gpkg --distance 1000", 1,
                      std::string(file) + " has no coordinate system, so --distance cannot be in metres");
    }
}

TEST_F(DataLimits, SaysThatAPrjFileCannotBeRead) {
    WriteBytes(folder_ / "plane.csv", "x,y\n261600,6251139\n");
    WriteBytes(folder_ / "plane.prj", "PROJCS[\"cut short");
    WriteBytes(folder_ / "paris.csv", "lon,lat\n2.35,48.86\n");
    // Without a .prj file, these lon and lat columns would be taken as WGS 84. An unreadable one
    // must not lead to that fallback: the file then counts as having no system.
    WriteBytes(folder_ / "paris.prj", "not a coordinate system\n");
    // ogr2ogr writes a valid points.prj beside the shapefile, and echo then replaces it with a
    // broken one, so the order matters.
    ASSERT_EQ(Shell("ogr2ogr -f 'ESRI Shapefile' points.shp paris.csv -oo X_POSSIBLE_NAMES=lon "
                    "-oo Y_POSSIBLE_NAMES=lat -a_srs EPSG:4326 && echo 'GEOGCS[' > points.prj")
                  .exit_code,
              0);
    for (const char* name : {"plane", "paris", "points"}) {
        const std::string file = std::string(name) + (name == std::string("points") ? ".shp" : ".csv");
        const std::string cause = std::string(name) + ".prj cannot be read";
        // Drawing needs no coordinate system and only notes the cause, while a buffer in metres is
        // refused with the same cause.
        EXPECT_THAT(Succeeds("draw " + file + " -o a.png"),
                    HasSubstr(cause + ", so " + file + " has no coordinate system"));
        ExpectRefusal("buffer " + file + " -o out.gpkg --distance 1000", 1,
                      file + " has no coordinate system (" + cause + "), so --distance cannot be in metres");
    }
    // One that can be read gives the system.
    Shell("gdalsrsinfo -o wkt1 EPSG:3857 > plane.prj");
    EXPECT_THAT(Succeeds("buffer plane.csv -o out.gpkg --distance 1000"), testing::Not(HasSubstr("prj")));
}

// Web mercator ends at 85.0511 degrees north and south.
TEST_F(DataLimits, SaysHowManyFeaturesLieBeyondWebMercator) {
    // Beyond the limit lie the points at 88 and 90 and the polygon from -89 to -86, which makes
    // the three of the note. The point at 50 stays, and so does the polygon from 80 to 89, which
    // is partly within reach.
    WriteBytes(folder_ / "polar.geojson", R"({"type": "FeatureCollection", "features": [
        {"type": "Feature", "properties": {}, "geometry": {"type": "Point", "coordinates": [10, 88]}},
        {"type": "Feature", "properties": {}, "geometry": {"type": "Point", "coordinates": [20, 90]}},
        {"type": "Feature", "properties": {}, "geometry": {"type": "Point", "coordinates": [30, 50]}},
        {"type": "Feature", "properties": {}, "geometry": {"type": "Polygon", "coordinates":
            [[[0, -89], [40, -89], [40, -86], [0, -86], [0, -89]]]}},
        {"type": "Feature", "properties": {}, "geometry": {"type": "Polygon", "coordinates":
            [[[0, 80], [40, 80], [40, 89], [0, 89], [0, 80]]]}}]})");
    const std::string note =
        "3 features of polar.geojson lie beyond 85.0511 degrees north or south, which web mercator does not reach, "
        "and are left out";
    EXPECT_THAT(Succeeds("draw polar.geojson --crs EPSG:3857 -o polar.png"), HasSubstr(note));
    // The tiles are in web mercator without a --crs, and the count remains three although two
    // levels are built.
    EXPECT_THAT(Succeeds("cache build polar.geojson -o tiles --levels 0-1"), HasSubstr(note));
    // In longitudes and latitudes all are shown; the countries reach the pole only in part.
    EXPECT_THAT(Succeeds("draw polar.geojson -o polar.png"), testing::Not(HasSubstr("left out")));
    EXPECT_THAT(Succeeds("draw countries.gpkg --crs EPSG:3857 -o countries.png"), testing::Not(HasSubstr("left out")));
}

}  // namespace
}  // namespace oxar::test

#include <array>
#include <regex>

#include "host/host_test.h"

namespace oxar::test {
namespace {

using testing::HasSubstr;

class CsvSource : public HostTest {
protected:
    /// The points that GDAL finds in a file when it is told which columns may hold them.
    std::vector<std::pair<double, double>> PointsOfGdal(const std::string& file) const {
        const CommandResult listed =
            Shell("ogrinfo -ro -al -q " + file +
                  " -oo X_POSSIBLE_NAMES=x,lon,long,lng,longitude -oo Y_POSSIBLE_NAMES=y,lat,latitude"
                  " -oo GEOM_POSSIBLE_NAMES=wkt,geojson -oo KEEP_GEOM_COLUMNS=YES");
        EXPECT_EQ(listed.exit_code, 0) << listed.output;
        std::vector<std::pair<double, double>> points;
        const std::regex point(R"(\n  POINT \(([-0-9.]+) ([-0-9.]+)\))");  // not a field's text
        for (auto match = std::sregex_iterator(listed.output.begin(), listed.output.end(), point);
             match != std::sregex_iterator(); ++match) {
            points.emplace_back(std::stod((*match)[1]), std::stod((*match)[2]));
        }
        return points;
    }

    bool IsWhite(const std::string& file, double x, double y) const {
        // One pixel for each unit, up from the bottom.
        const std::string column = std::to_string(static_cast<int>(x)), row = std::to_string(100 - static_cast<int>(y));
        return Shell("gdallocationinfo -valonly -b 1 -b 2 -b 3 " + file + ' ' + column + ' ' + row + " | tr '\\n' ' '")
                   .output == "255 255 255 ";
    }
};

// Each file puts its points at (70, 20) and (30, 80), so that coordinates taken in the wrong order show.
TEST_F(CsvSource, DrawsPointsFromTheColumnsThatUsersGiveThem) {
    const std::pair<std::string, std::string> files[] = {
        {"x_y.csv", "x,y,label\n70,20,a\n30,80,b\n"},
        {"lat_long.csv", "lat,long,name\n20,70,a\n80,30,b\n"},
        {"lon_lat.csv", "lon,lat\n70,20\n30,80\n"},
        {"longitude_latitude.csv", "id,Longitude,Latitude\n1,70,20\n2,30,80\n"},
        {"wkt.csv", "wkt,name\n\"POINT (70 20)\",a\n\"POINT (30 80)\",b\n"},
        {"geojson.csv",
         "name,geojson\na,\"{\"\"type\"\":\"\"Point\"\",\"\"coordinates\"\":[70,20]}\"\n"
         "b,\"{\"\"type\"\":\"\"Point\"\",\"\"coordinates\"\":[30,80]}\"\n"},
        // Semicolons, a separator inside quotes, a blank line and Windows' line ends.
        {"semicolons.csv", "name;lon;lat\r\n\"a; the first\";70;20\r\n\r\n\"b\";30;80\r\n"},
    };
    for (const auto& [file, text] : files) {
        WriteBytes(folder_ / file, text);
        const auto points = PointsOfGdal(file);
        ASSERT_EQ(points.size(), 2U) << file;
        Succeeds("draw " + file + " --size 100x100 --extent=0,0,100,100 --fill '#ff0000' -o a.png");
        for (const auto& [x, y] : points) {
            EXPECT_FALSE(IsWhite("a.png", x, y)) << file << ' ' << x << ',' << y;
            EXPECT_TRUE(IsWhite("a.png", y, x)) << file << ' ' << y << ',' << x;
        }
        // The columns stay fields of the table.
        EXPECT_THAT(Succeeds("table " + file), testing::Not(HasSubstr("holds no features"))) << file;
    }
    EXPECT_EQ(Succeeds("table lon_lat.csv"), "FID,lon,lat\n1,70,20\n2,30,80\n");
}

TEST_F(CsvSource, ACsvWithoutCoordinatesStaysATable) {
    WriteBytes(folder_ / "sales.csv", "region,sum\nwest,1\neast,5\n");
    EXPECT_EQ(Succeeds("table sales.csv --where \"sum > 2\""), "FID,region,sum\n2,east,5\n");
    // The columns that were looked for are named, and so is the command that reads the file.
    const std::string answer =
        "sales.csv holds no features: none of its columns is named for coordinates, as x, lon, long, lng, longitude "
        "or easting beside y, lat, latitude or northing, nor for shapes, as wkt, geojson, geometry, geom, the_geom or "
        "wkb_geometry; 'oxarmap table sales.csv' reads it as a table";
    for (const std::string command : {"draw sales.csv -o a.png", "cache build sales.csv -o tiles --levels 0",
                                      "buffer sales.csv -o b.gpkg --distance 5", "nearest sales.csv 0,0"}) {
        ExpectRefusal(command, 1, answer);
    }
}

class Nearest : public CsvSource {
protected:
    /// What PROJ's geod gives for the distance between two longitudes and latitudes on WGS 84, in metres.
    double Geodesic(double lon1, double lat1, double lon2, double lat2) const {
        const CommandResult measured =
            Shell("echo '" + std::to_string(lat1) + ' ' + std::to_string(lon1) + ' ' + std::to_string(lat2) + ' ' +
                  std::to_string(lon2) + "' | geod +ellps=WGS84 -I -f %.6f | cut -f 3");
        EXPECT_EQ(measured.exit_code, 0) << measured.output;
        return std::stod(measured.output);
    }

    /// What geod gives for the distance to the nearest of many places along the paths that are straight in
    /// longitude and latitude, in metres.
    double NearestAlong(double lon, double lat, const std::vector<std::array<double, 4>>& paths) const {
        std::string places;
        for (const auto& [x1, y1, x2, y2] : paths) {
            constexpr int kSteps = 20000;
            for (int step = 0; step <= kSteps; ++step) {
                const double t = static_cast<double>(step) / kSteps;
                places += std::to_string(lat) + ' ' + std::to_string(lon) + ' ' + std::to_string(y1 + t * (y2 - y1)) +
                          ' ' + std::to_string(x1 + t * (x2 - x1)) + '\n';
            }
        }
        WriteBytes(folder_ / "places.txt", places);
        const CommandResult measured =
            Shell("geod +ellps=WGS84 -I -f %.6f < places.txt | cut -f 3 | sort -g | head -n 1");
        EXPECT_EQ(measured.exit_code, 0) << measured.output;
        return std::stod(measured.output);
    }

    /// The three words of the answer: the id, the name and the distance in metres.
    std::tuple<std::string, std::string, double> Answer(const std::string& arguments) const {
        const std::string output = Succeeds("nearest " + arguments);
        std::smatch words;
        if (!std::regex_match(output, words, std::regex(R"((\d+) (\S+) ([0-9.,]+) m\n)"))) {
            ADD_FAILURE() << output;
            return {};
        }
        std::string metres = words[3];
        std::erase(metres, ',');
        return {words[1], words[2], std::stod(metres)};
    }
};

// Near the pole a degree of longitude is short: the point ten degrees south is farther than the one twenty east.
TEST_F(Nearest, MeasuresLongitudesAndLatitudesAlongTheEllipsoid) {
    WriteBytes(folder_ / "points.geojson", R"({"type": "FeatureCollection", "features": [
        {"type": "Feature", "properties": {"name": "east"}, "geometry": {"type": "Point", "coordinates": [20, 80]}},
        {"type": "Feature", "properties": {"name": "south"}, "geometry": {"type": "Point", "coordinates": [0, 70]}}]})");
    const std::tuple<double, double, std::string, double, double> cases[] = {
        {0, 80, "east", 20, 80},
        {1, 71, "south", 0, 70},
        {179, -10, "east", 20, 80},
    };
    for (const auto& [x, y, name, to_x, to_y] : cases) {
        const auto [id, found, metres] = Answer("points.geojson " + std::to_string(x) + ',' + std::to_string(y));
        EXPECT_EQ(found, name) << x << ',' << y;
        EXPECT_NEAR(metres, Geodesic(x, y, to_x, to_y), 1e-3) << x << ',' << y;
    }
    ExpectRefusal("nearest points.geojson 0,95", 2, "X,Y: 0,95 is not a longitude and latitude on the earth");
    // Spain, by its name, from inside it.
    EXPECT_EQ(std::get<1>(Answer("countries.gpkg -4,40")), "Spain");
    EXPECT_EQ(std::get<2>(Answer("countries.gpkg -4,40")), 0);
}

// Edges bend in the plane about the place, the more the farther they are; the far side of the earth lies beyond
// that plane's edge.
TEST_F(Nearest, MeasuresToEdgesAndToTheFarSideAlongTheEllipsoid) {
    for (const double longitude : {20.0, 120.0, 165.0}) {
        const std::string x = std::to_string(longitude);
        WriteBytes(folder_ / "meridian.geojson",
                   "{\"type\": \"FeatureCollection\", \"features\": [{\"type\": \"Feature\", \"properties\": "
                   "{\"name\": \"m\"}, "
                   "\"geometry\": {\"type\": \"LineString\", \"coordinates\": [[" +
                       x + ", -5], [" + x + ", 5]]}}]}");
        EXPECT_NEAR(std::get<2>(Answer("meridian.geojson 0,0")), NearestAlong(0, 0, {{longitude, -5, longitude, 5}}),
                    1e-3)
            << longitude;
    }

    WriteBytes(folder_ / "far.geojson", R"({"type": "FeatureCollection", "features": [
        {"type": "Feature", "properties": {"name": "point"}, "geometry": {"type": "Point", "coordinates": [179, 1]}}]})");
    EXPECT_NEAR(std::get<2>(Answer("far.geojson 0,0")), Geodesic(0, 0, 179, 1), 1e-3);

    // An island about the place's antipode.
    WriteBytes(folder_ / "island.geojson", R"({"type": "FeatureCollection", "features": [
        {"type": "Feature", "properties": {"name": "island"}, "geometry": {"type": "Polygon",
         "coordinates": [[[172, -44], [179, -44], [179, -37], [172, -37], [172, -44]]]}}]})");
    const auto [id, name, metres] = Answer("island.geojson -3.7,40.4");
    EXPECT_EQ(name, "island");
    EXPECT_NEAR(metres,
                NearestAlong(-3.7, 40.4,
                             {{172, -44, 179, -44}, {179, -44, 179, -37}, {179, -37, 172, -37}, {172, -37, 172, -44}}),
                1e-3);
}

// In a projected system the distance is the plane's, in metres whatever the system's unit.
TEST_F(Nearest, MeasuresProjectedDataInItsPlaneInMetres) {
    WriteBytes(folder_ / "points.csv", "name,x,y\nnear,3000,4000\nfar,-9000,0\n");
    for (const auto& [system, metres_per_unit] : {std::pair{"EPSG:3857", 1.0}, {"EPSG:2229", 1200.0 / 3937}}) {
        const CommandResult converted = Shell(std::string("rm -f p.gpkg && ogr2ogr p.gpkg points.csv -a_srs ") +
                                              system + " -oo X_POSSIBLE_NAMES=x -oo Y_POSSIBLE_NAMES=y");
        ASSERT_EQ(converted.exit_code, 0) << converted.output;
        const auto [id, name, metres] = Answer("p.gpkg 0,0");
        EXPECT_EQ(name, "near") << system;
        EXPECT_NEAR(metres, 5000 * metres_per_unit, 1e-3) << system;
    }
    // Without a coordinate system there are no metres to give.
    EXPECT_EQ(Succeeds("nearest points.csv 0,0"), "1 near 5,000.000 (the data has no coordinate system)\n");
    // Without a field to show, the id stands alone.
    WriteBytes(folder_ / "unnamed.csv", "x,y\n3,4\n");
    EXPECT_EQ(Succeeds("nearest unnamed.csv 0,0"), "1 5.000 (the data has no coordinate system)\n");
}

}  // namespace
}  // namespace oxar::test

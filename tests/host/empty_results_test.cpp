#include "host/host_test.h"

namespace oxar::test {
namespace {

/// A square from (x, 0) of the given size, with a distance field.
std::string Square(int id, int x, int size, int reach) {
    const auto at = [](int px, int py) { return "[" + std::to_string(px) + ", " + std::to_string(py) + "]"; };
    return R"({"type": "Feature", "properties": {"id": )" + std::to_string(id) + R"(, "reach": )" +
           std::to_string(reach) + R"(}, "geometry": {"type": "Polygon", "coordinates": [[)" + at(x, 0) + ", " +
           at(x + size, 0) + ", " + at(x + size, size) + ", " + at(x, size) + ", " + at(x, 0) + "]]}}";
}

std::string Collection(const std::vector<std::string>& features) {
    std::string text = R"({"type": "FeatureCollection",
        "crs": {"type": "name", "properties": {"name": "urn:ogc:def:crs:EPSG::32631"}}, "features": [)";
    for (const std::string& feature : features) text += (&feature == &features.front() ? "" : ", ") + feature;
    return text + "]}";
}

class HostEmptyResults : public HostTest {
protected:
    HostEmptyResults() {
        // Three squares 100 m wide, which an inward buffer of 60 m wipes out, and two of 400 m.
        WriteBytes(folder_ / "squares.geojson",
                   Collection({Square(1, 0, 100, -60), Square(2, 200, 100, -60), Square(3, 400, 100, -60),
                               Square(4, 600, 400, -60), Square(5, 2000, 400, -60)}));
        WriteBytes(folder_ / "square.geojson", Collection({Square(1, 0, 100, -60)}));
        // Of these, a distance field takes one outward.
        WriteBytes(folder_ / "some.geojson",
                   Collection({Square(1, 0, 100, -60), Square(2, 200, 100, 10), Square(3, 400, 100, -20)}));
        WriteBytes(folder_ / "far.geojson", Collection({Square(1, 100000, 100, 1)}));
        // Covers the second square of mixed.geojson only.
        WriteBytes(folder_ / "cover.geojson", Collection({Square(1, 150, 200, 1)}));
        // A point whose distance below 0 gives it no buffer, a line with one, and two squares that -60 wipes out.
        WriteBytes(folder_ / "mixed.geojson", Collection({R"({"type": "Feature", "properties": {"id": 1, "reach": -20},
                                   "geometry": {"type": "Point", "coordinates": [50, 50]}})",
                                                          R"({"type": "Feature", "properties": {"id": 2, "reach": 10},
                                   "geometry": {"type": "LineString", "coordinates": [[0, 0], [100, 100]]}})",
                                                          Square(3, 0, 100, -60), Square(4, 200, 100, -60)}));
    }

    /// The one number that GDAL's SQL gives.
    std::string Number(const std::string& file, const std::string& sql) const {
        return Shell("ogrinfo -ro -q -dialect sqlite " + file + " -sql '" + sql + "' | sed -n 's/.*) = //p'").output;
    }
};

// A buffer or an overlay whose result is empty, in part or whole, still writes it, as the tools do, and says in one
// line for each cause what it left. The counts come from GDAL's own buffers and intersections of the same shapes.
TEST_F(HostEmptyResults, ToolsSayWhatTheyLeft) {
    const auto left = [&](const std::string& file, int reach) {
        return Number(file, "SELECT sum(NOT ST_IsEmpty(ST_Buffer(geometry, " + std::to_string(reach) + "))) FROM " +
                                file.substr(0, file.find('.')));
    };
    // Band k of inward rings of 30 m lies between the buffers of -30 (k - 1) and -30 k: it is there where the first is.
    std::string bands = "SELECT ", dissolved_bands = "SELECT ";
    for (int k = 1; k <= 8; ++k) {
        const std::string there = "NOT ST_IsEmpty(ST_Buffer(geometry, " + std::to_string(-30 * (k - 1)) + "))";
        if (k <= 4) bands += (k == 1 ? "sum(" : " + sum(") + there + ")";
        dissolved_bands += (k == 1 ? "(SELECT max(" : " + (SELECT max(") + there + ") FROM squares)";
    }
    const std::string rows = "SELECT count(*) FROM out", rings = "SELECT count(DISTINCT FromBufDst) FROM out";
    const struct {
        const char* command;
        const char* said;
        std::string query;
        std::string expected;
    } cases[] = {
        {"buffer square.geojson --distance -60",
         "buffer of -60 m wiped out the 1 polygon of square.geojson, so out.gpkg holds no features\n", rows,
         left("square.geojson", -60)},
        {"buffer squares.geojson --distance -60", "buffer of -60 m wiped out 3 of 5 polygons of squares.geojson\n",
         rows, left("squares.geojson", -60)},
        {"buffer squares.geojson --field reach", "buffer by reach wiped out 3 of 5 polygons of squares.geojson\n", rows,
         left("squares.geojson", -60)},
        {"buffer some.geojson --field reach",
         "buffer by reach wiped out 1 of 2 polygons of some.geojson whose reach is below 0\n", rows,
         Number("some.geojson", "SELECT sum(NOT ST_IsEmpty(ST_Buffer(geometry, reach))) FROM some")},
        {"buffer squares.geojson --distance -260 --dissolve",
         "buffer of -260 m wiped out all 5 polygons of squares.geojson, so out.gpkg holds no features\n", rows,
         left("squares.geojson", -260)},
        {"buffer squares.geojson --distance -30 --rings 4",
         "buffer of 4 rings of -30 m wiped out the rings from -60 to -120 m in 3 of 5 polygons of squares.geojson\n",
         rows, Number("squares.geojson", bands + " FROM squares")},
        // Dissolved, the rings no longer tell the squares apart: only a ring that none of them keeps is told.
        {"buffer squares.geojson --distance -30 --rings 8 --dissolve",
         "buffer of 8 rings of -30 m wiped out the ring from -210 to -240 m in all 5 polygons of squares.geojson\n",
         rings, Number("squares.geojson", dissolved_bands)},
        {"buffer squares.geojson --distance -30 --rings 4 --dissolve", "", rings, "4\n"},
        {"buffer squares.geojson --distance -40", "", rows, "5\n"},
        {"buffer mixed.geojson --distance -60",
         "buffer left out the 1 point and 1 line of mixed.geojson: only polygons can be buffered inward\n"
         "buffer of -60 m wiped out all 2 polygons of mixed.geojson, so out.gpkg holds no features\n",
         rows, "0\n"},
        // The line's buffer is left.
        {"buffer mixed.geojson --field reach",
         "buffer left out the 1 point of mixed.geojson whose reach is below 0: only polygons can be buffered inward\n"
         "buffer by reach wiped out all 2 polygons of mixed.geojson\n",
         rows, "1\n"},
        {"overlay clip squares.geojson far.geojson",
         "overlay clip left nothing, as no shape of squares.geojson overlaps far.geojson: out.gpkg holds no features\n",
         rows, "0\n"},
        {"overlay intersect squares.geojson far.geojson",
         "overlay intersect left nothing, as no shape of squares.geojson overlaps far.geojson: out.gpkg holds no "
         "features\n",
         rows, "0\n"},
        {"overlay clip mixed.geojson cover.geojson",
         "overlay clip left nothing of the points and lines of mixed.geojson, as none overlaps cover.geojson: "
         "out_points and out_lines hold no features\n"
         "out.gpkg: mixed.geojson mixes kinds of shape, so each kind has a layer of its own: out_points, out_lines "
         "and out_polygons\n",
         "SELECT count(*) FROM out_polygons", "1\n"},
    };
    for (const auto& [command, said, query, expected] : cases) {
        EXPECT_EQ(Succeeds(std::string(command) + " -o out.gpkg --overwrite"), said) << command;
        EXPECT_EQ(Number("out.gpkg", query), expected) << command;
    }
}

// A saved map whose clause meets no feature any more leaves a tool nothing to work on, and each says so of the map.
TEST_F(HostEmptyResults, ToolsRefuseASavedClauseThatMeetsNothing) {
    Succeeds("draw squares.geojson -o a.png --where 'id = 1' --save stale.oxm");
    WriteBytes(folder_ / "squares.geojson", Collection({Square(7, 0, 100, 5)}));
    for (const std::string command :
         {"buffer stale.oxm -o b.gpkg --distance 10", "dissolve stale.oxm -o b.gpkg --by id",
          "combine stale.oxm -o b.gpkg", "overlay clip stale.oxm square.geojson -o b.gpkg",
          "overlay union square.geojson stale.oxm -o b.gpkg", "nearest stale.oxm 0,0"}) {
        ExpectRefusal(command, 1, "stale.oxm: layer squares shows no feature: none with a shape meets id = 1");
    }
    EXPECT_FALSE(std::filesystem::exists(folder_ / "b.gpkg"));
}

}  // namespace
}  // namespace oxar::test

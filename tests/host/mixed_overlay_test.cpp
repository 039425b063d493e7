#include "host/host_test.h"

namespace oxar::test {
namespace {

// A point at (10, 20) and a line along y = 20 from x = 0 to 40.
constexpr const char* kPointAndLine = R"({"type": "FeatureCollection", "features": [
    {"type": "Feature", "properties": {"n": 1}, "geometry": {"type": "Point", "coordinates": [10, 20]}},
    {"type": "Feature", "properties": {"n": 2}, "geometry": {"type": "LineString", "coordinates": [[0, 20], [40, 20]]}}]})";

// A square from (0, 0) to (30, 30), and a line along y = 20 from x = 0 to 50: both cover the point, and together they
// cover the whole line, the square 30 of it and the line all 40.
constexpr const char* kSquareAndLine = R"({"type": "FeatureCollection", "features": [
    {"type": "Feature", "properties": {"z": 1}, "geometry": {"type": "Polygon",
     "coordinates": [[[0, 0], [30, 0], [30, 30], [0, 30], [0, 0]]]}},
    {"type": "Feature", "properties": {"z": 2}, "geometry": {"type": "LineString", "coordinates": [[0, 20], [50, 20]]}}]})";

class MixedOverlay : public HostTest {
protected:
    MixedOverlay() {
        WriteBytes(folder_ / "mixed.geojson", kPointAndLine);
        WriteBytes(folder_ / "cutter.geojson", kSquareAndLine);
    }

    /// "count total" of a layer, the total being the sum of the lengths of its lines, or of its points' count.
    std::string Summed(const std::string& file, const std::string& layer, const std::string& measure) const {
        return Shell("ogrinfo -ro -q -dialect sqlite -sql \"SELECT COUNT(*) AS c, SUM(" + measure + ") AS s FROM " +
                     layer + "\" " + file + " | sed -n 's/^  [cs] (.*) = //p' | tr '\\n' ' '")
            .output;
    }
};

// A clip keeps each feature once, with what lies on any shape of the overlay, whichever kinds cover it.
TEST_F(MixedOverlay, ClipKeepsEachFeatureOnceWhateverKindsCoverIt) {
    Succeeds("overlay clip mixed.geojson cutter.geojson -o clip.gpkg");
    EXPECT_EQ(Summed("clip.gpkg", "clip_points", "ST_NPoints(Shape)"), "1 1 ");
    EXPECT_EQ(Summed("clip.gpkg", "clip_lines", "ST_Length(Shape)"), "1 40 ");

    // An intersection keeps a piece for each feature of the overlay that meets it.
    Succeeds("overlay intersect mixed.geojson cutter.geojson -o pieces.gpkg");
    EXPECT_EQ(Summed("pieces.gpkg", "pieces_points", "z"), "2 3 ");
    EXPECT_EQ(Summed("pieces.gpkg", "pieces_lines", "ST_Length(Shape)"), "2 70 ");
}

// Sources that each hold one kind, but together several, are taken as data that mixes them; what cannot be done is
// told of the sources, not of the output.
TEST_F(MixedOverlay, SourcesOfOneKindEachAreTakenKindByKind) {
    WriteBytes(folder_ / "line.geojson", R"({"type": "FeatureCollection", "features": [{"type": "Feature",
        "properties": {"z": 1}, "geometry": {"type": "LineString", "coordinates": [[0, 20], [50, 20]]}}]})");
    WriteBytes(folder_ / "square.geojson", R"({"type": "FeatureCollection", "features": [{"type": "Feature",
        "properties": {"z": 2}, "geometry": {"type": "Polygon",
        "coordinates": [[[0, 0], [30, 0], [30, 30], [0, 30], [0, 0]]]}}]})");
    const std::string said = Succeeds("combine line.geojson square.geojson -o c.gpkg");
    EXPECT_THAT(said, testing::HasSubstr("c_lines and c_polygons")) << said;
    EXPECT_EQ(Summed("c.gpkg", "c_lines", "ST_Length(Shape)"), "1 50 ");
    EXPECT_EQ(Summed("c.gpkg", "c_polygons", "ST_Area(Shape)"), "1 900 ");

    for (const std::string operation : {"union line.geojson square.geojson", "clip square.geojson line.geojson",
                                        "intersect square.geojson line.geojson"}) {
        const CommandResult result = Oxarmap("overlay " + operation + " -o bad.gpkg");
        EXPECT_EQ(result.exit_code, 1) << operation;
        EXPECT_THAT(result.output, testing::HasSubstr("line.geojson")) << operation;
        EXPECT_THAT(result.output, testing::HasSubstr("square.geojson")) << operation;
        EXPECT_THAT(result.output, testing::Not(testing::HasSubstr("bad.gpkg"))) << operation;
        EXPECT_EQ(result.output.find('\n'), result.output.size() - 1) << result.output;
    }
}

}  // namespace
}  // namespace oxar::test

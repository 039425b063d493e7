/*
 * Runs the commands that derive new data (dissolve, combine, overlay), along with nearest, table
 * and others that share their rules for inputs, and checks both the results and the refusals.
 * Results are read back in two ways: through the host's own tables, and through GDAL's tools,
 * which give an independent answer to compare with. Tests of refusals take the bytes of a file
 * beforehand and compare them afterwards, so an earlier output or an input must come through
 * unchanged. Several expectations rest on countries.gpkg, with its 241 features and 23 regions.
 */
#include "host_test.h"
#include "support/data_fixtures.h"

namespace oxar::test {
namespace {

// Sql and Read serve different checks: Sql asks SQLite through ogr2ogr and can work out an
// expected result independently, while Read goes through the host's tables and shows a missing
// value as "null".
class DataCommandsTest : public HostTest {
protected:
    DataCommandsTest() {
        // A strip from 7 to 12 degrees east that crosses Switzerland and reaches Italy but stays
        // clear of Spain; the overlay tests count on all three.
        WriteBytes(folder_ / "box.geojson", R"({"type": "Feature", "properties": {"name": "Alps"},
            "geometry": {"type": "Polygon", "coordinates": [[[7, 46.6], [7, 46.9], [12, 46.9], [12, 46.6], [7, 46.6]]]}})");
        // The rows of west are not adjacent, and east stands between them, so grouping has to
        // gather rows from across the table.
        WriteBytes(folder_ / "sales.csv", "region,sum\nwest,1\neast,5\nwest,2\n");
    }

    /// What SQL, through ogr2ogr, gives for a query: one line of texts separated by commas for each row.
    std::vector<std::vector<std::string>> Sql(const std::string& file, const std::string& query) const {
        // The query stands in double quotes in the shell, so it may hold SQL texts in single
        // quotes but no double quotes. IF_NEEDED keeps plain texts free of quotes, so cells
        // compare directly.
        const CommandResult result =
            Shell("ogr2ogr -f CSV -lco STRING_QUOTING=IF_NEEDED /vsistdout/ -dialect sqlite '" + file + "' -sql \"" +
                  query + '"');
        EXPECT_EQ(result.exit_code, 0) << result.output;
        std::vector<std::vector<std::string>> rows;
        std::istringstream lines(result.output);
        for (std::string line; std::getline(lines, line);) {
            std::vector<std::string>& cells = rows.emplace_back();
            std::istringstream texts(line);
            // The split knows nothing of CSV quoting, so a value with a comma would become two
            // cells. An empty text after the last comma gives no cell: "a," yields one, while
            // "a,,b" yields three.
            for (std::string cell; std::getline(texts, cell, ',');) cells.push_back(cell);
        }
        if (!rows.empty()) rows.erase(rows.begin());  // the names of the columns
        return rows;
    }

    // Gives the chosen fields of each row, with commas between fields and "; " between rows. An
    // empty `where` takes every row.
    std::string Read(const std::string& file, std::u16string_view fields, std::u16string_view where = {}) const {
        ComPtr<ITable> table;
        EXPECT_OK(OpenTable((folder_ / file).u16string(), {}, table));
        // EXPECT_OK records a failure but does not leave the function, so a table that did not
        // open must not reach Dump.
        return table ? Dump(table, fields, MakeQueryFilter(where)) : "";
    }
};

TEST_F(DataCommandsTest, DissolvesFeaturesAndTables) {
    Succeeds("dissolve countries.gpkg -o groups.gpkg --by map_color --stat name.Count");
    EXPECT_EQ(Read("groups.gpkg", u"map_color"), "1; 2; 3; 4; 5; 6; 7");
    // The total is tested inside the condition: the row with map_color 1 comes back only if the
    // counts of all groups add up to 241, and otherwise the text is empty.
    EXPECT_EQ(Read("groups.gpkg", u"map_color", u"map_color = 1 AND (SELECT sum(Cnt_name) FROM groups) = 241"), "1");
    // In sum.Sum, the first part is the field and the second the statistic. The lower-case
    // "average" is taken as well, and its result is named Ave_sum.
    Succeeds("dissolve sales.csv -o totals.gpkg --by region --stat sum.Sum sum.average");
    // West gives 1 + 2 = 3 with a mean of 1.5. East comes first although the file starts with
    // west, so the groups are in the order of their keys.
    EXPECT_EQ(Read("totals.gpkg", u"region,Sum_sum,Ave_sum"), "east,5,5; west,3,1.5");
}

// The features without a value form a group of their own, whose key is no value either, and not an empty text.
TEST_F(DataCommandsTest, TheGroupWithoutAKeyHasNoKey) {
    // The sums are powers of two, so each total tells which rows went into it: 10 is 2 + 8, the
    // two null regions. Had the empty text joined them, the total would be 14.
    WriteBytes(folder_ / "keys.geojson", R"({"type": "FeatureCollection", "features": [
        {"type": "Feature", "properties": {"region": "west", "sum": 1}, "geometry": {"type": "Point", "coordinates": [0, 0]}},
        {"type": "Feature", "properties": {"region": null, "sum": 2}, "geometry": {"type": "Point", "coordinates": [1, 0]}},
        {"type": "Feature", "properties": {"region": "", "sum": 4}, "geometry": {"type": "Point", "coordinates": [2, 0]}},
        {"type": "Feature", "properties": {"region": null, "sum": 8}, "geometry": {"type": "Point", "coordinates": [3, 0]}}]})");
    Succeeds("dissolve keys.geojson -o keys.gpkg --by region --stat sum.Sum region.Maximum");
    // quote() tells NULL from an empty text, which it writes as two quotes; as bare CSV cells,
    // both would look empty.
    EXPECT_EQ(
        Sql("keys.gpkg", "SELECT quote(region), Sum_sum, quote(Max_region) FROM keys ORDER BY Sum_sum"),
        (std::vector<std::vector<std::string>>{{"'west'", "1", "'west'"}, {"''", "4", "''"}, {"NULL", "10", "NULL"}}));
}

// Each group is one valid shape with the area of the union of its members, and the sum and count of their codes and
// names.
TEST_F(DataCommandsTest, DissolvedGroupsAgreeWithSql) {
    Succeeds("dissolve countries.gpkg -o groups.gpkg --by region --stat code.Sum name.Count");
    // SQLite works out the expected groups from the source data. The constant 1 fills the place
    // that ST_IsValid has in the query below.
    const auto expected = Sql("countries.gpkg",
                              "SELECT region, sum(code), count(name), ST_Area(ST_Union(geom)), 1 FROM countries "
                              "GROUP BY region ORDER BY region");
    const auto stored = Sql("groups.gpkg",
                            "SELECT region, Sum_code, Cnt_name, ST_Area(geom), ST_IsValid(geom) FROM groups "
                            "ORDER BY region");
    constexpr size_t kRegions = 23;
    // The loop indexes both results up to kRegions, so a wrong number of rows has to end the test
    // here.
    ASSERT_EQ(expected.size(), kRegions);
    ASSERT_EQ(stored.size(), kRegions);
    for (size_t i = 0; i < kRegions; ++i) {
        ASSERT_EQ(stored[i].size(), 5U);
        // The region, the sum and the count are compared as texts and must match exactly.
        EXPECT_EQ(std::vector(stored[i].begin(), stored[i].begin() + 3),
                  std::vector(expected[i].begin(), expected[i].begin() + 3));
        // The two unions may differ in the last digits of their coordinates, so the areas need
        // only agree to one part in 10^9.
        EXPECT_NEAR(std::stod(stored[i][3]), std::stod(expected[i][3]), std::stod(expected[i][3]) * 1e-9)
            << stored[i][0];
        EXPECT_EQ(stored[i][4], "1") << stored[i][0];
    }
}

TEST_F(DataCommandsTest, CombinesOverlaysAndFindsTheNearest) {
    Succeeds("combine countries.gpkg box.geojson -o all.gpkg");
    // The countries take fids 1 to 241, so anything above is the box, added after them. It has no
    // code, and the field stays null.
    EXPECT_EQ(Read("all.gpkg", u"name,code", u"fid > 241"), "Alps,null");
    Succeeds("overlay clip box.geojson countries.gpkg -o clip.gpkg");
    // The strip covers several countries, yet the clip gives one shape and not one for each
    // country.
    EXPECT_EQ(Read("clip.gpkg", u"name"), "Alps");
    Succeeds("overlay intersect box.geojson countries.gpkg -o common.gpkg");
    // Both inputs have a field "name", so that of the second becomes name_1. The box gives one
    // shape each for Switzerland and Italy and none for Spain, hence two rows.
    EXPECT_EQ(Read("common.gpkg", u"name", u"name_1 IN ('Switzerland', 'Italy', 'Spain')"), "Alps; Alps");
    Succeeds("overlay union box.geojson countries.gpkg -o union.gpkg");
    // A union also keeps what only one input covers. Spain lies outside the box, so its row has no
    // value from the box's fields.
    EXPECT_EQ(Read("union.gpkg", u"name", u"name_1 = 'Spain'"), "null");

    // 37 degrees of longitude at 46.7 degrees north are some 2,800 km.
    EXPECT_THAT(Succeeds("nearest box.geojson -30,46.7"),
                testing::MatchesRegex("0 Alps 2,[78][0-9]{2},[0-9]{3}\\.[0-9]{3} m\n"));
    // The point lies inside Spain, so the distance is zero. The expected id is read from the table
    // and not written out here.
    EXPECT_EQ(Succeeds("nearest countries.gpkg -4,40"),
              Read("countries.gpkg", u"fid", u"name = 'Spain'") + " Spain 0.000 m\n");
}

// The output fixes names that its store does not take, and the values of those fields go with them.
TEST_F(DataCommandsTest, CombineKeepsTheValuesOfFieldsThatTheOutputRenames) {
    WriteBytes(folder_ / "odd.geojson", R"({"type": "Feature", "properties": {"Country Name": "Alps", "Group": 3,
        "pop,2020": 7}, "geometry": {"type": "Polygon", "coordinates": [[[7, 46.6], [7, 46.9], [12, 46.9], [7, 46.6]]]}})");
    // A source that has the new name feeds that field too.
    WriteBytes(folder_ / "fixed.geojson", R"({"type": "Feature", "properties": {"Group_": 9},
        "geometry": {"type": "Polygon", "coordinates": [[[7, 46.6], [7, 46.9], [12, 46.9], [7, 46.6]]]}})");
    // The same source comes twice because the renamed fields must be matched for each source, not
    // just the first. The third has only Group_, so its other two fields are null.
    Succeeds("combine odd.geojson odd.geojson fixed.geojson -o odd.gpkg");
    EXPECT_EQ(Read("odd.gpkg", u"Country_Name,Group_,pop_2020"), "Alps,3,7; Alps,3,7; null,9,null");
}

// Single and multi shapes of one kind go into a class of the multi type, each feature with its values and its shape, as
// ogrinfo reads them back, in either order and from one source or several. Points alone stay points.
TEST_F(DataCommandsTest, CombineWritesSingleAndMultiShapesAsTheMultiType) {
    const auto collection = [](const std::string& features) {
        return R"({"type": "FeatureCollection", "features": [)" + features + "]}";
    };
    const auto feature = [](const char* name, const std::string& geometry) {
        return std::string(R"({"type": "Feature", "properties": {"name": ")") + name + R"("}, "geometry": )" +
               geometry + "}";
    };
    // In each pair, "one" is the single shape and "two" the multi shape, so the names in the
    // output show which input each shape came from and in what order.
    const std::string point = feature("one", R"({"type": "Point", "coordinates": [0, 0]})");
    const std::string points = feature("two", R"({"type": "MultiPoint", "coordinates": [[2, 0], [3, 1]]})");
    const std::string polygon =
        feature("one", R"({"type": "Polygon", "coordinates": [[[0, 0], [1, 0], [1, 1], [0, 0]]]})");
    const std::string polygons = feature("two", R"({"type": "MultiPolygon", "coordinates":
        [[[[2, 0], [3, 0], [3, 1], [2, 0]]], [[[4, 0], [5, 0], [5, 1], [4, 0]]]]})");
    const std::string line = feature("one", R"({"type": "LineString", "coordinates": [[0, 0], [1, 1]]})");
    const std::string lines =
        feature("two", R"({"type": "MultiLineString", "coordinates": [[[2, 0], [3, 1]], [[4, 0], [5, 1]]]})");
    WriteBytes(folder_ / "points.geojson", collection(point + ',' + points));
    WriteBytes(folder_ / "point.geojson", collection(point));
    WriteBytes(folder_ / "multipoint.geojson", collection(points));
    WriteBytes(folder_ / "polygons.geojson", collection(polygon + ',' + polygons));
    WriteBytes(folder_ / "polygon.geojson", collection(polygon));
    WriteBytes(folder_ / "multipolygon.geojson", collection(polygons));
    WriteBytes(folder_ / "lines.geojson", collection(line + ',' + lines));
    WriteBytes(folder_ / "multi_first.geojson", collection(points + ',' + point));
    WriteBytes(folder_ / "line.geojson", collection(line));
    WriteBytes(folder_ / "multiline.geojson", collection(lines));
    // A GeoPackage stores the type of its layer, here Point, so the cases with this file start
    // from a declared type and must still widen it when a multi shape follows.
    ASSERT_EQ(Shell("ogr2ogr declared.gpkg point.geojson -nln declared").exit_code, 0);

    // A single shape is expected as a multi shape of one part, with its coordinates unchanged.
    constexpr const char* kPoints = "one MULTIPOINT ((0 0))\ntwo MULTIPOINT ((2 0),(3 1))\n";
    constexpr const char* kPolygons =
        "one MULTIPOLYGON (((0 0,1 0,1 1,0 0)))\ntwo MULTIPOLYGON (((2 0,3 0,3 1,2 0)),((4 0,5 0,5 1,4 0)))\n";
    constexpr const char* kLines = "one MULTILINESTRING ((0 0,1 1))\ntwo MULTILINESTRING ((2 0,3 1),(4 0,5 1))\n";
    const struct {
        const char* sources;
        const char* type;
        std::string features;  // the name and the shape of each
    } cases[] = {
        {"points.geojson", "Multi Point", kPoints},
        {"point.geojson multipoint.geojson", "Multi Point", kPoints},
        {"multipoint.geojson point.geojson", "Multi Point", "two MULTIPOINT ((2 0),(3 1))\none MULTIPOINT ((0 0))\n"},
        {"multi_first.geojson", "Multi Point", "two MULTIPOINT ((2 0),(3 1))\none MULTIPOINT ((0 0))\n"},
        {"declared.gpkg points.geojson", "Multi Point", "one MULTIPOINT ((0 0))\n" + std::string(kPoints)},
        {"polygons.geojson", "Multi Polygon", kPolygons},
        {"polygon.geojson multipolygon.geojson", "Multi Polygon", kPolygons},
        {"multipolygon.geojson polygon.geojson", "Multi Polygon",
         "two MULTIPOLYGON (((2 0,3 0,3 1,2 0)),((4 0,5 0,5 1,4 0)))\none MULTIPOLYGON (((0 0,1 0,1 1,0 0)))\n"},
        {"lines.geojson", "Multi Line String", kLines},
        {"line.geojson multiline.geojson", "Multi Line String", kLines},
        {"multiline.geojson line.geojson", "Multi Line String",
         "two MULTILINESTRING ((2 0,3 1),(4 0,5 1))\none MULTILINESTRING ((0 0,1 1))\n"},
        {"declared.gpkg", "Point", "one POINT (0 0)\n"},
        {"declared.gpkg point.geojson", "Point", "one POINT (0 0)\none POINT (0 0)\n"},
    };
    for (const auto& [sources, type, features] : cases) {
        // combine runs without --overwrite, so the output of the previous case has to go first.
        std::filesystem::remove(folder_ / "out.gpkg");
        Succeeds(std::string("combine ") + sources + " -o out.gpkg");
        if (!std::filesystem::exists(folder_ / "out.gpkg")) continue;
        const std::string read = Shell("ogrinfo -ro -al out.gpkg").output;
        // The text before the type and the line end after it make the match exact: "Geometry:
        // Point" is not found in "Geometry: Multi Point".
        EXPECT_THAT(read, testing::HasSubstr(std::string("Geometry: ") + type + '\n')) << sources;
        EXPECT_THAT(read,
                    testing::HasSubstr("Feature Count: " + std::to_string(std::ranges::count(features, '\n')) + '\n'))
            << sources;
        std::string found;
        std::istringstream text(read);
        for (std::string row; std::getline(text, row);) {
            // Rebuilds "one MULTIPOINT ((0 0))" from two rows of ogrinfo, the name and then the
            // shape. A LINESTRING or POLYGON left single is not picked up, so its name would stand
            // without a shape and the comparison would fail.
            if (row.starts_with("  name (String) = ")) found += row.substr(row.find('=') + 2) + ' ';
            if (row.starts_with("  MULTI") || row.starts_with("  POINT")) found += row.substr(2) + '\n';
        }
        EXPECT_EQ(found, features) << sources;
    }
}

// A link at the output's name is there, even when nothing is where it leads.
TEST_F(DataCommandsTest, ALinkAtTheOutputsNameIsReplacedOnlyWithOverwrite) {
    ASSERT_EQ(Shell("ln -s nowhere/missing.gpkg out.gpkg").exit_code, 0);
    ExpectRefusal("combine box.geojson -o out.gpkg", 1, "out.gpkg exists already; --overwrite replaces it");
    // is_symlink looks at the link itself, whereas exists would follow it and report nothing
    // there.
    EXPECT_TRUE(std::filesystem::is_symlink(folder_ / "out.gpkg"));
    // The link leads into a folder that does not exist, so writing through it could not work; the
    // link itself has to give way to the new file.
    Succeeds("combine box.geojson -o out.gpkg --overwrite");
    EXPECT_EQ(Read("out.gpkg", u"name"), "Alps");
}

TEST_F(DataCommandsTest, AFailureNamesItsCauseAndLeavesEarlierOutput) {
    Succeeds("combine box.geojson -o out.gpkg");
    WriteBytes(folder_ / "well.geojson", R"({"type": "Point", "coordinates": [1, 2]})");
    // The refusals below that aim at out.gpkg must leave these bytes as they are, even with
    // --overwrite; they are compared near the end of the test.
    const std::string before = ReadBytes(folder_ / "out.gpkg");
    ExpectRefusal("combine countries.gpkg -o out.gpkg", 1, "--overwrite");
    // Sources of different kinds are combined kind by kind, and a union of them is refused for what they hold.
    EXPECT_THAT(Succeeds("combine box.geojson well.geojson -o kinds.gpkg"),
                testing::HasSubstr("kinds_points and kinds_polygons"));
    ExpectRefusal("overlay union box.geojson well.geojson -o out.gpkg --overwrite", 1,
                  "no shape of box.geojson can be united with well.geojson: a union unites shapes of one kind");
    // Makes a copy of Spain without a coordinate system. Its layer is named spain, and it is the
    // layer, not the file, that the refusal names.
    ASSERT_EQ(Shell("ogr2ogr -a_srs None -nln spain nowhere.gpkg countries.gpkg -where \"name = 'Spain'\"").exit_code,
              0);
    ExpectRefusal("combine countries.gpkg nowhere.gpkg -o out.gpkg --overwrite", 1, "spain has no coordinate system");
    ExpectRefusal("dissolve countries.gpkg -o out.gpkg --overwrite --by size", 1, "'size'");
    // Exit code 2 stands here for a command line that is wrong whatever the data holds, such as an
    // unknown statistic or an output name ending in .shp. Exit code 1 stands for what shows only
    // in the files.
    ExpectRefusal("dissolve countries.gpkg -o out.gpkg --overwrite --by name --stat name.Median", 2, "--stat");
    ExpectRefusal("dissolve countries.gpkg -o out.gpkg --overwrite --by region --stat name.First", 2,
                  "--stat takes FIELD.STATISTIC with Count, Average, Sum, Minimum, Maximum, StdDev or Variance, not "
                  "'name.First'");
    ExpectRefusal("dissolve countries.gpkg -o out.gpkg --overwrite --by geom", 1,
                  "--by: geom of countries holds shapes, not values");
    // Of text, only its count and its first and last in order are known.
    for (const char* statistic : {"Sum", "Average", "StdDev", "Variance"}) {
        // These statistics are known, so the command line itself is valid; only the type of the
        // field, read from the table, rules them out, hence exit code 1.
        ExpectRefusal(
            "dissolve countries.gpkg -o out.gpkg --overwrite --by region --stat name." + std::string(statistic), 1,
            "--stat name." + std::string(statistic) + ": name of countries holds text, not numbers");
    }
    // A value that the first source's field cannot hold would be lost.
    WriteBytes(folder_ / "coded.geojson", R"({"type": "Feature", "properties": {"name": "Alps", "code": "A1"},
        "geometry": {"type": "Polygon", "coordinates": [[[7, 46.6], [7, 46.9], [12, 46.9], [7, 46.6]]]}})");
    // The field code holds numbers in countries.gpkg, the first source, and "A1" is not a number.
    ExpectRefusal("combine countries.gpkg coded.geojson -o out.gpkg --overwrite", 1,
                  "feature 0 of coded: the value does not suit the field \"code\"");
    // A class that says it holds polygons, whose first feature is a point.
    WriteBytes(folder_ / "declared.csv",
               "WKT,name\n\"POINT (7.4 46.9)\",Bern\n"
               "\"POLYGON ((7 46.6,7 46.9,12 46.9,12 46.6,7 46.6))\",Alps\n");
    // -nlt POLYGON sets the declared type of the layer while the point is still stored in it.
    // GeoPackage ids start at 1, so the point is feature 1.
    ASSERT_EQ(Shell("ogr2ogr declared.gpkg declared.csv -nlt POLYGON -a_srs EPSG:4326 -nln declared").exit_code, 0);
    ExpectRefusal("overlay clip declared.gpkg countries.gpkg -o out.gpkg --overwrite", 1,
                  "feature 1 of declared holds points, but declared is a class of polygons");
    ExpectRefusal("combine countries.gpkg -o out.shp", 2, "out.shp");
    ExpectRefusal("combine countries.gpkg -o missing/out.gpkg", 1, "missing/out.gpkg");
    EXPECT_EQ(ReadBytes(folder_ / "out.gpkg"), before);
    // ls -A also lists names that start with a dot, so a hidden leftover with oxarmap in its name
    // would be found too.
    EXPECT_EQ(Shell("ls -A | grep oxarmap").output, "");

    // An answer that could not be written is no answer.
    ExpectRefusal("nearest countries.gpkg -4,40 > /dev/full", 1, "cannot write to standard output");
    // Each write to /dev/full fails as if the disk were full, so a command that ignored the result
    // of its output would wrongly report success.
    ExpectRefusal("table box.geojson > /dev/full", 1, "cannot write to standard output");

    // After all the refusals, the earlier output still works as an input, and naming it twice
    // gives its feature twice.
    Succeeds("combine out.gpkg out.gpkg -o twice.gpkg");
    EXPECT_EQ(Read("twice.gpkg", u"name"), "Alps; Alps");
}

// A file of several layers does not say which one is meant, and the first alone would pass for all of it.
TEST_F(DataCommandsTest, AFileOfSeveralLayersNeedsTheLayersName) {
    // Two layers with shapes and one table without. The refusals list them in the order in which
    // they are added here.
    ASSERT_EQ(Shell("ogr2ogr two.gpkg countries.gpkg -nln south -where \"region = 'South America'\" && "
                    "ogr2ogr -update two.gpkg countries.gpkg -nln world && ogr2ogr -update two.gpkg sales.csv")
                  .exit_code,
              0);
    // These commands work on plain tables, so sales counts as a choice; those in the next loop
    // need shapes and offer only south and world.
    for (const std::string command : {"table two.gpkg", "dissolve two.gpkg -o out.gpkg --by region",
                                      "table countries.gpkg --join two.gpkg --on name=name"}) {
        ExpectRefusal(command, 1, "two.gpkg holds the tables south, world and sales: name one as two.gpkg#TABLE");
    }
    for (const std::string command :
         {"nearest two.gpkg 2.35,48.85", "combine two.gpkg -o out.gpkg", "draw two.gpkg -o out.png",
          "buffer two.gpkg -o out.gpkg --distance 10", "overlay clip box.geojson two.gpkg -o out.gpkg"}) {
        ExpectRefusal(command, 1, "two.gpkg holds the layers south and world: name one as two.gpkg#LAYER");
    }
    EXPECT_EQ(Shell("ls out.* 2>/dev/null").output, "");
    // France is in world but not in south, which holds only South America, so the answer shows
    // that the named layer was read.
    EXPECT_THAT(Succeeds("nearest two.gpkg#world 2.35,48.85"), testing::EndsWith(" France 0.000 m\n"));
    EXPECT_EQ(Succeeds("table two.gpkg#sales"), "fid,region,sum\n1,west,1\n2,east,5\n3,west,2\n");
}

// Whatever the path looks like, an input is never replaced by the output; a saved map reads the data of its layers.
TEST_F(DataCommandsTest, RefusesAnOutputThatIsAlsoAnInput) {
    Succeeds("draw countries.gpkg --size 20x10 -o world.png --save world.oxm");
    // Gives the same data two more names: a hard link, which is the file itself under another
    // name, and a symbolic link. Comparing paths as texts would miss both.
    ASSERT_EQ(Shell("mkdir sub && ln countries.gpkg hard.gpkg && ln -s countries.gpkg soft.gpkg").exit_code, 0);
    const std::string before = ReadBytes(folder_ / "countries.gpkg");
    const std::string cases[] = {
        "dissolve countries.gpkg -o countries.gpkg --by region",
        "dissolve countries.gpkg#countries -o ./countries.gpkg --by region",
        "dissolve world.oxm -o sub/../countries.gpkg --by region",
        "combine box.geojson countries.gpkg -o hard.gpkg",
        "overlay clip box.geojson soft.gpkg -o countries.gpkg",
        "overlay union countries.gpkg box.geojson -o soft.gpkg",
        "buffer countries.gpkg -o \"$PWD/countries.gpkg\" --distance 5",
    };
    // With --overwrite, the mere existence of the output is no longer a reason to refuse, so the
    // refusal must come from its being an input.
    for (const std::string& command : cases) ExpectRefusal(command + " --overwrite", 1, "is also an input");
    // Comparing inside EXPECT_TRUE keeps a failure from printing the bytes of the whole file.
    EXPECT_TRUE(ReadBytes(folder_ / "countries.gpkg") == before);
    EXPECT_EQ(Shell("ls -A | grep oxarmap").output, "");
}

}  // namespace
}  // namespace oxar::test

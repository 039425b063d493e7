#include "host_test.h"

namespace oxar::test {
namespace {

using testing::HasSubstr;
using testing::Not;

class HostMessages : public HostTest {
protected:
    HostMessages() {
        WriteBytes(folder_ / "places.geojson", R"({"type": "FeatureCollection", "features": [
            {"type": "Feature", "properties": {"name": "a", "pop": 1}, "geometry": {"type": "Point", "coordinates": [1, 1]}},
            {"type": "Feature", "properties": {"name": "b", "pop": 2},
             "geometry": {"type": "LineString", "coordinates": [[0, 0], [2, 2]]}},
            {"type": "Feature", "properties": {"name": "c", "pop": 3},
             "geometry": {"type": "Polygon", "coordinates": [[[0, 0], [0, 1], [1, 1], [0, 0]]]}}]})");
        WriteBytes(folder_ / "shapeless.geojson", R"({"type": "FeatureCollection", "features": [
            {"type": "Feature", "properties": {"pop": 1}, "geometry": null},
            {"type": "Feature", "properties": {"pop": 2}, "geometry": null}]})");
    }

    void Make(const std::string& command) const {
        const CommandResult made = Shell(command);
        ASSERT_EQ(made.exit_code, 0) << command << '\n' << made.output;
    }
};

// A clause that cannot be read is told in the program's own words, the same whichever engine reads the data, and
// never in those of the parser or the statement around the clause.
TEST_F(HostMessages, TellsWhatIsWrongWithAClause) {
    Make("ogr2ogr places.gpkg places.geojson -nln places");
    const std::pair<std::string, std::string> kCases[] = {
        {"pop >", "the expression ends before it is complete"},
        {"pop >= 1 AND", "the expression ends before it is complete"},
        {"(pop > 1", "the expression ends before it is complete"},
        {"pop IN (1, 2", "the expression ends before it is complete"},
        {"pop > > 1", "the expression goes wrong at \">\""},
        {"pop > 1 2", "the expression goes wrong at \"2\""},
        {"pop > 1)", "the expression goes wrong at \")\""},
        {"name = 'a", "a text in quotes does not end"},
        {"nosuch > 3", "there is no field nosuch"},
    };
    for (const std::string source : {"places.geojson", "places.gpkg"}) {
        for (const auto& [where, fault] : kCases) {
            for (const std::string& command : {"table " + source, "draw " + source + " -o a.png"}) {
                const std::string arguments = command + " --where \"" + where + "\"";
                ExpectRefusal(arguments, 1, "--where: ");
                const std::string output = Oxarmap(arguments).output;
                EXPECT_THAT(output, HasSubstr("\"" + where + "\": " + fault + "\n")) << arguments;
                for (const char* raw : {"SQL", "syntax error", "LIMIT", "near", "unexpected", "recognised"})
                    EXPECT_THAT(output, Not(HasSubstr(raw))) << arguments;
            }
        }
    }
}

// A layer or table that a file does not hold is answered with those that it holds, as a file of several without a
// name is.
TEST_F(HostMessages, ListsTheLayersOfAFileThatLacksTheOneNamed) {
    WriteBytes(folder_ / "sales.csv", "region,sum\nwest,1\n");
    Make(
        "ogr2ogr two.gpkg countries.gpkg -nln world && ogr2ogr -update two.gpkg countries.gpkg -nln again && "
        "ogr2ogr -update two.gpkg sales.csv -nln sales && ogr2ogr sales.gpkg sales.csv");
    const std::pair<std::string, std::string> kCases[] = {
        {"draw countries.gpkg#nosuch -o a.png",
         "countries.gpkg holds no layer \"nosuch\": it holds the layer countries"},
        {"nearest places.geojson#nosuch 0,0", "places.geojson holds no layer \"nosuch\": it holds the layer places"},
        {"buffer two.gpkg#nosuch -o b.gpkg --distance 5",
         "two.gpkg holds no layer \"nosuch\": it holds the layers world and again"},
        {"table two.gpkg#nosuch", "two.gpkg holds no table \"nosuch\": it holds the tables world, again and sales"},
        {"dissolve two.gpkg#nosuch -o d.gpkg --by region",
         "two.gpkg holds no table \"nosuch\": it holds the tables world, again and sales"},
        {"draw two.gpkg#sales -o a.png", "two.gpkg#sales holds no features"},
        {"draw sales.gpkg#nosuch -o a.png",
         "sales.gpkg holds no layer \"nosuch\": it holds no features, only the table sales"},
    };
    for (const auto& [arguments, message] : kCases) {
        const CommandResult result = Oxarmap(arguments);
        EXPECT_EQ(result.exit_code, 1) << arguments;
        EXPECT_EQ(result.output, "oxarmap: " + message + '\n') << arguments;
    }
}

// Features without shapes give nothing to draw, buffer or measure, and each command says so in the same words, of the
// source as it was given. A clause that no feature meets is told of the source too, whatever kinds of shape it holds.
TEST_F(HostMessages, SaysInOneWayThatNoFeatureHasAShape) {
    const std::string sources[] = {"shapeless.geojson", "./shapeless.geojson"};
    for (const std::string& source : sources) {
        for (const std::string& command :
             {"draw " + source + " -o a.png", "draw countries.gpkg " + source + " -o a.png",
              "cache build " + source + " -o tiles --levels 0-1", "nearest " + source + " 0,0",
              "buffer " + source + " -o b.gpkg --distance 10", "overlay clip countries.gpkg " + source + " -o b.gpkg",
              "overlay union " + source + " countries.gpkg -o b.gpkg"}) {
            const CommandResult result = Oxarmap(command);
            EXPECT_EQ(result.exit_code, 1) << command;
            EXPECT_EQ(result.output, "oxarmap: " + source + " holds features, but none with a shape\n") << command;
        }
    }
    for (const char* output : {"a.png", "tiles", "b.gpkg"}) EXPECT_FALSE(std::filesystem::exists(folder_ / output));
    for (const std::string source : {"places.geojson", "./places.geojson"}) {
        const CommandResult result = Oxarmap("draw " + source + " -o a.png --where 'pop > 1e12'");
        EXPECT_EQ(result.exit_code, 1) << source;
        EXPECT_EQ(result.output, "oxarmap: --where: no feature of " + source + " meets pop > 1e12\n") << source;
    }
}

// Counts and measures come with a comma between thousands, and measures with three decimals, whatever the command.
TEST_F(HostMessages, WritesNumbersInOneStyle) {
    const std::string world = " --extent -20037508.34,-20037508.34,20037508.34,20037508.34 --stroke none";
    EXPECT_EQ(Succeeds("cache build countries.gpkg -o tiles --levels 0-5" + world),
              "tiles to visit: at most 1,365 at levels 0-5\n"
              "tiles drawn: 1,365, damaged and redrawn: 0, already present: 0\n");
    WriteBytes(folder_ / "plane.csv", "x,y\n4,4\n3000,0\n");
    EXPECT_EQ(Succeeds("nearest plane.csv 0,0"), "1 5.657 (the data has no coordinate system)\n");
    EXPECT_EQ(Succeeds("nearest plane.csv 4000,0"), "2 1,000.000 (the data has no coordinate system)\n");
    EXPECT_THAT(Succeeds("nearest countries.gpkg 1,1"),
                testing::MatchesRegex("80 Ghana [0-9]{3},[0-9]{3}\\.[0-9]{3} m\n"));
}

// Every GeoPackage that a command writes passes the validator that comes with GDAL's Python samples, which also checks
// the schema extension that holds the fields' aliases.
TEST_F(HostMessages, WritesGeoPackagesThatPassTheValidator) {
    const CommandResult found = Shell(
        "for f in /usr/share/doc/python3-gdal/examples/validate_gpkg.py "
        "$(dpkg -L python3-gdal 2>/dev/null | grep '/validate_gpkg\\.py$'); do [ -f \"$f\" ] && echo \"$f\" && break; "
        "done");
    const std::string validator = found.output.substr(0, found.output.find('\n'));
    if (validator.empty()) GTEST_SKIP() << "validate_gpkg.py of python3-gdal is not installed";
    WriteBytes(folder_ / "sales.csv", "region,sum\nwest,1\neast,5\nwest,2\n");
    const std::string kCommands[] = {
        "buffer countries.gpkg -o buffered.gpkg --distance 20000",
        "buffer countries.gpkg -o rings.gpkg --distance 20000 --rings 2 --dissolve",
        "dissolve countries.gpkg -o groups.gpkg --by map_color --stat name.Count code.Sum",
        "dissolve sales.csv -o totals.gpkg --by region --stat sum.Sum",
        "combine countries.gpkg groups.gpkg -o combined.gpkg",
        "overlay clip countries.gpkg groups.gpkg -o clipped.gpkg",
        "overlay intersect countries.gpkg groups.gpkg -o pieces.gpkg",
        "overlay union countries.gpkg groups.gpkg -o united.gpkg",
        "combine groups.gpkg countries.gpkg -o regrouped.gpkg",
        // A layer for each kind of shape, each with aliases.
        "dissolve places.geojson -o kinds.gpkg --by name --stat pop.Count",
    };
    for (const std::string& command : kCommands) {
        Succeeds(command);
        const size_t name = command.find(" -o ") + 4;
        const std::string output = command.substr(name, command.find(' ', name) - name);
        const CommandResult checked = Shell("python3 '" + validator + "' " + output);
        EXPECT_EQ(checked.exit_code, 0) << command << '\n' << checked.output;
        EXPECT_EQ(checked.output, "") << command;
    }
}

}  // namespace
}  // namespace oxar::test

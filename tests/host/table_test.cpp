#include "host/host_test.h"

namespace oxar::test {
namespace {

class TableCommand : public HostTest {
protected:
    TableCommand() {
        WriteBytes(folder_ / "notes.csv",
                   "country,note\nNorway,\"cold, \"\"long\"\"\"\nNepal,high\nNepal,steep\nAtlantis,lost\n");
    }
};

TEST_F(TableCommand, PrintsCsvWithoutShapes) {
    EXPECT_EQ(Succeeds("table notes.csv --where \"country <> 'Nepal'\""),
              "fid,country,note\n1,Norway,\"cold, \"\"long\"\"\"\n4,Atlantis,lost\n");
    EXPECT_EQ(Succeeds("table countries.gpkg --where \"name = ''\""), "fid,name,code,map_color\n");
}

TEST_F(TableCommand, AJoinGivesTheRowsOfTheSameJoinInSql) {
    const std::string joined =
        Succeeds("table countries.gpkg --join notes.csv --on name=country --where \"countries.name LIKE 'N%'\"");
    const std::string sql =
        "CREATE TABLE notes(fid INTEGER PRIMARY KEY, country, note);"
        "INSERT INTO notes(country, note) SELECT * FROM imported;"
        "SELECT c.fid, c.name, c.code, c.map_color, n.* FROM countries c LEFT JOIN notes n ON c.name = n.country "
        "WHERE c.name LIKE 'N%' ORDER BY c.fid, n.fid";
    const CommandResult expected = Shell("sqlite3 -csv countries.gpkg '.import notes.csv imported' \"" + sql + '"');
    ASSERT_EQ(expected.exit_code, 0) << expected.output;

    // The two differ in what they quote.
    const auto unquoted = [](std::string text) {
        std::erase_if(text, [](char letter) { return letter == '"' || letter == '\r'; });
        return text;
    };
    EXPECT_THAT(expected.output, testing::HasSubstr("steep"));
    EXPECT_EQ(unquoted(joined),
              "countries.fid,countries.name,countries.code,countries.map_color,notes.fid,notes.country,notes.note\n" +
                  unquoted(expected.output));
}

TEST_F(TableCommand, NamesWhatIsWrong) {
    ExpectRefusal("table missing.csv", 1, "missing.csv");
    ExpectRefusal("table countries.gpkg --where 'nothing = 1'", 1, "--where");
    ExpectRefusal("table countries.gpkg --join notes.csv --on name=land", 1, "no field 'land'");
    ExpectRefusal("table countries.gpkg --join notes.csv --on name", 2, "--on");
    ExpectRefusal("table countries.gpkg --join notes.csv", 2, "--on");
}

}  // namespace
}  // namespace oxar::test

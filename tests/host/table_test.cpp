/*
 * Runs the table command on a small CSV and a country package and compares the whole printed text,
 * so quoting, column order and row order all count. The fixture writes the CSV before each test.
 * The join test takes its expected rows from ogr2ogr running the same join in SQL, and the last
 * test checks refusals.
 */
#include "host/host_test.h"

namespace oxar::test {
namespace {

class TableCommand : public HostTest {
protected:
    TableCommand() {
        // One note needs quoting for its comma and quotes, and Nepal stands twice so that a join
        // has to repeat a country's row.
        WriteBytes(folder_ / "notes.csv",
                   "country,note\nNorway,\"cold, \"\"long\"\"\"\nNepal,high\nNepal,steep\nAtlantis,lost\n");
    }
};

TEST_F(TableCommand, PrintsCsvWithoutShapes) {
    // FIDs are given before the filter runs: Nepal's rows 2 and 3 drop out, which leaves 1 and 4.
    EXPECT_EQ(Succeeds("table notes.csv --where \"country <> 'Nepal'\""),
              "FID,country,note\n1,Norway,\"cold, \"\"long\"\"\"\n4,Atlantis,lost\n");
    EXPECT_EQ(Succeeds("table countries.gpkg --where \"name = ''\""), "fid,name,code,map_color,region\n");
}

TEST_F(TableCommand, NumbersAreWrittenInTheirShortestForm) {
    WriteBytes(folder_ / "sizes.csv", "name,x\na,0.5\nb,-3.25\nc,1e20\nd,2.5e-7\ne,1234567.125\nf,0.1\n");
    // Without declared types the CSV driver reads x as text, and 1e20 would pass through
    // unchanged.
    WriteBytes(folder_ / "sizes.csvt", "String,Real\n");
    // The shortest text that reads back as the same double, as a round-tripping printf would give it.
    EXPECT_EQ(Succeeds("table sizes.csv"),
              "FID,name,x\n1,a,0.5\n2,b,-3.25\n3,c,1e+20\n4,d,2.5e-07\n5,e,1234567.125\n6,f,0.1\n");
}

TEST_F(TableCommand, AJoinGivesTheRowsOfTheSameJoinInSql) {
    const std::string joined =
        Succeeds("table countries.gpkg --join notes.csv --on name=country --where \"countries.name LIKE 'N%'\"");
    // Adding 0 makes each fid an ordinary column, as CSV output leaves out the feature id itself.
    const std::string sql =
        "SELECT c.fid + 0 AS id, c.name, c.code, c.map_color, c.region, n.fid + 0 AS note_id, n.country, n.note "
        "FROM countries c LEFT JOIN notes n ON c.name = n.country WHERE c.name LIKE 'N%' ORDER BY c.fid, n.fid";
    const CommandResult expected = Shell(
        "ogr2ogr -update countries.gpkg notes.csv && "
        "ogr2ogr -f CSV -lco STRING_QUOTING=IF_NEEDED /vsistdout/ countries.gpkg -sql \"" +
        sql + "\" | tail -n +2");
    // The pipe reports only the status of tail, so a failed ogr2ogr has to be caught by its
    // output.
    ASSERT_THAT(expected.output, testing::HasSubstr("steep"));
    EXPECT_EQ(joined,
              "countries.fid,countries.name,countries.code,countries.map_color,countries.region,notes.FID,notes."
              "country,notes.note\n" +
                  expected.output);
}

// Names that cannot be resolved in the data are refused with 1, an incomplete join option with 2.
TEST_F(TableCommand, NamesWhatIsWrong) {
    ExpectRefusal("table missing.csv", 1, "missing.csv");
    ExpectRefusal("table countries.gpkg --where 'nothing = 1'", 1, "--where");
    ExpectRefusal("table countries.gpkg --join notes.csv --on name=land", 1, "no field 'land'");
    ExpectRefusal("table countries.gpkg --join notes.csv --on name", 2, "--on");
    ExpectRefusal("table countries.gpkg --join notes.csv", 2, "--on");
}

}  // namespace
}  // namespace oxar::test

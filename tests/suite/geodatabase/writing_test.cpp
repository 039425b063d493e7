/*
 * Writes GeoPackage files through the library's own objects, then checks them from outside with
 * ogr2ogr or plain SQLite as well as through those objects. The writing tests fill a scratch
 * workspace, often with the five towns of a shared helper, change it through cursors and row
 * buffers, and compare the text of what is left. Where stored state matters, the workspace goes
 * out of scope first, so that a fresh connection has to read it from the file. The counter of disk
 * waits outlives a single test. The tests at the end check field lists and the names in them.
 */
#include <dlfcn.h>
#include <sqlite3.h>

#include <atomic>

#include "data_testing.h"
#include "oxar/suite/basics.h"

namespace {
// Lives for the whole process and rises with any caller's wait, so a test has to zero it before
// the steps it wants to measure.
std::atomic<int> disk_syncs = 0;
}

/// Counts the waits for the disk that SQLite asks for. The program's own definition comes before the C library's.
extern "C" __attribute__((visibility("default"))) int fdatasync(int file) {
    ++disk_syncs;
    // RTLD_NEXT finds the definition that comes after this one in the search order. A plain call
    // by name would come back here without end. The lookup happens once, on the first call.
    static const auto sync = reinterpret_cast<int (*)(int)>(dlsym(RTLD_NEXT, "fdatasync"));
    return sync(file);
}

namespace oxar::test {
namespace {

/// What another program sees in the file.
std::string AskOgr(const std::filesystem::path& file, const std::string& sql) {
    // The query travels between double quotes, so it can hold none itself, and the path goes
    // unquoted, so it has to be free of spaces. IF_NEEDED leaves text that looks like a number
    // bare: the owner 1.5 comes back without quotes.
    const std::string csv =
        RunCommand("ogr2ogr -f CSV -lco STRING_QUOTING=IF_NEEDED /vsistdout/ " + file.string() + " -sql \"" + sql + '"')
            .output;
    // Drops the header line with the column names. Without a line break, find gives npos and npos
    // + 1 wraps to 0, so the output is returned whole and shows up in the failed comparison.
    return csv.substr(csv.find('\n') + 1);
}

TEST(Writing, MakesAGeoPackageThatOthersRead) {
    const TempFolder folder;
    const auto file = folder / "out.gpkg";
    const ScratchWorkspace workspace(file);
    // The rings come unclosed, and the island comes before the hole that surrounds it. The big
    // number does not fit into 32 bits. The second row checks conversions: the number 1.5 goes
    // into a text field and the text 12 into an integer field.
    const auto plots = MakeFeatureClass(workspace, u"plots", 32633,
                                        {{u"owner"}, {u"big", FieldType::Integer}, {u"sold", FieldType::Date}},
                                        {{"POLYGON ((0 0, 9 0, 9 9, 0 9), (4 4, 5 4, 5 5, 4 5), (2 2, 7 2, 7 7, 2 7))",
                                          "O'Neil", int64_t{5'000'000'000}, "2024-03-01T12:30:00"},
                                         {"POLYGON EMPTY", 1.5, "12", nullptr}});
    // The outer ring holds 81, the hole takes away 25 and the island gives back 1, which makes 57
    // in two polygons. For the empty polygon the three functions give null, written as empty
    // columns.
    EXPECT_EQ(AskOgr(file, "SELECT owner, big, ST_Area(geom), ST_NumGeometries(geom), ST_SRID(geom) FROM plots"),
              "O'Neil,5000000000,57,2,32633\n1.5,12,,,\n");
    // The bounds come from the first plot alone, and the spatial index has one entry for two rows,
    // since an empty shape has no box to index.
    EXPECT_EQ(AskOgr(file, "SELECT max_x, (SELECT count(*) FROM rtree_plots_geom) FROM gpkg_contents"), "9,1\n");
    EXPECT_EQ(Dump(plots, u"big,sold"), "5000000000,2024-03-01T12:30:00; 12,null");
}

TEST(Writing, OthersReadEachKindOfShapeAsItWasGiven) {
    const TempFolder folder;
    const auto file = folder / "kinds.gpkg";
    const ScratchWorkspace workspace(file);
    // Stored as the layer's kind, with every part and vertex in its place: an island in a hole is a polygon of its own.
    const struct {
        const char16_t* name;
        const char* given;
        const char* read;
    } cases[] = {
        {u"spot", "POINT (1.5 -2)", "POINT (1.5 -2)"},
        {u"spots", "MULTIPOINT ((1 2), (3 4), (1 2))", "MULTIPOINT ((1 2),(3 4),(1 2))"},
        {u"paths", "MULTILINESTRING ((0 0, 1 1, 2 0), (5 5, 6 6))", "MULTILINESTRING ((0 0,1 1,2 0),(5 5,6 6))"},
        {u"island", "POLYGON ((0 0, 0 9, 9 9, 9 0, 0 0), (2 2, 7 2, 7 7, 2 7, 2 2), (4 4, 4 5, 5 5, 5 4, 4 4))",
         "MULTIPOLYGON (((0 0,0 9,9 9,9 0,0 0),(2 2,7 2,7 7,2 7,2 2)),((4 4,4 5,5 5,5 4,4 4)))"},
    };
    // The workspace is still open when ogr2ogr reads the file below, so the rows have to be
    // committed by the time this loop ends.
    for (const auto& [name, given, read] : cases) MakeFeatureClass(workspace, name, 32633, {}, {{given}});
    for (const auto& [name, given, read] : cases) {
        const std::string layer = ToUtf8(name);
        const std::string csv =
            RunCommand("ogr2ogr -f CSV -lco GEOMETRY=AS_WKT /vsistdout/ " + file.string() + " " + layer).output;
        // The quotes on both sides pin the whole value: a further part, or the same text inside a
        // longer one, would not match.
        EXPECT_THAT(csv, HasSubstr(std::string("\"") + read + "\"")) << layer;
    }
}

TEST(Writing, BufferedRowsAreCommittedByTheFlush) {
    const TempFolder folder;
    const ScratchWorkspace workspace(folder / "out.gpkg");
    const auto towns = MakeTowns(workspace);
    const auto buffer = Get(towns.As<IFeatureClass>(), &IFeatureClass::CreateFeatureBuffer);
    // In metres of Web Mercator, 1118889.975 north is latitude 10. The filter below looks around
    // (0, 10) in degrees, so it finds the rows only if their shape was carried into the system of
    // the table.
    ASSERT_OK(buffer->SetShape(MakePoint({0, 1118889.975}, MakeSpatialReference(3857))));
    const auto cursor = Get(towns, &ITable::Insert, VARIANT_TRUE);
    for (int i = 0; i < 300; ++i) ASSERT_OK(cursor->InsertRow(buffer, nullptr));

    const auto near_it = FilterBy(MakeEnvelope({-0.01, 9.99, 0.01, 10.01}));
    // The table's own connection sees the 300 rows before they are committed, while the other
    // program still finds 5 as the highest id. After the flush it finds 5 + 300 = 305.
    EXPECT_EQ(Get(towns, &ITable::GetRowCount, near_it), 300);
    EXPECT_EQ(AskOgr(folder / "out.gpkg", "SELECT max(fid) FROM towns"), "5\n");
    ASSERT_OK(cursor->Flush());
    EXPECT_EQ(AskOgr(folder / "out.gpkg", "SELECT max(fid) FROM towns"), "305\n");
    EXPECT_EQ(Get(towns, &ITable::GetRowCount, near_it), 300);
    // The point lies at longitude 0, so the extent has to take in the inserted rows to begin
    // there.
    EXPECT_EQ(BoundsOf(Get(towns.As<IGeoDataset>(), &IGeoDataset::GetExtent)).XMin, 0);
}

TEST(Writing, OnlyAStoreThatExistedWaitsForTheDisk) {
    const TempFolder folder;
    const auto file = folder / "out.gpkg";
    disk_syncs = 0;
    {
        // The scope ends before the count is read, so whatever is written when the workspace is
        // released is counted too.
        const ScratchWorkspace made(file);
        MakeTowns(made);
    }
    EXPECT_EQ(disk_syncs, 0);

    ComPtr<ITable> towns;
    ASSERT_OK(OpenTable(file.u16string(), u"towns", towns));
    const auto row = Get(towns, &ITable::CreateRowBuffer);
    ASSERT_OK(row->SetValue(Get(towns, &IClass::FindField, BString(u"name")), Variant(u"Bodø")));
    // VARIANT_FALSE asks for an unbuffered cursor: the row is committed without a flush, which is
    // why the other program counts 5 + 1 = 6 right after it.
    ASSERT_OK(Get(towns, &ITable::Insert, VARIANT_FALSE)->InsertRow(row, nullptr));
    EXPECT_GT(disk_syncs, 0);
    EXPECT_EQ(AskOgr(file, "SELECT count(*) FROM towns"), "6\n");
}

TEST(Writing, CopiesWithinOneFileWhileReadingIt) {
    const TempFolder folder;
    std::filesystem::copy(SourceFile("data/countries.gpkg"), folder / "both.gpkg");
    ComPtr<ITable> countries;
    ASSERT_OK(OpenTable((folder / "both.gpkg").u16string(), {}, countries));
    const auto tables = Get(countries.As<IDataset>(), &IDataset::GetWorkspace).As<IFeatureWorkspace>();
    // This cursor is open while the new table is created and has already given one of its 241
    // rows, so the first append below copies the remaining 240.
    const auto opened_before = Get(countries, &ITable::Search, nullptr, VARIANT_TRUE);
    const auto first = Get(opened_before, &ICursor::NextRow);
    ComPtr<ITable> copy;
    // The name holds both kinds of quotes, so it breaks any SQL statement into which it is put
    // without escaping.
    ASSERT_OK(tables->CreateTable(BString(u"a \"copy\"'s"), Get(countries, &IClass::GetFields), nullptr, nullptr,
                                  nullptr, copy.Put()));

    const auto append = [](ICursor* input, ITable* table) {
        const auto output = Get(table, &ITable::Insert, VARIANT_TRUE);
        while (const auto row = Get(input, &ICursor::NextRow)) ASSERT_OK(output->InsertRow(row, nullptr));
        ASSERT_OK(output->Flush());
    };
    append(opened_before, copy);
    append(Get(countries, &ITable::Search, nullptr, VARIANT_TRUE), copy);
    // The table is read while it is being appended to. The cursor has to stop at the 481 rows that
    // were there when it was opened; if it met its own insertions, the count would not be exactly
    // doubled.
    append(Get(copy, &ITable::Search, nullptr, VARIANT_TRUE), copy);
    EXPECT_EQ(Get(copy, &ITable::GetRowCount, nullptr), 2 * (240 + 241));
    // France was copied once by each of the first two passes, and the third doubled that.
    EXPECT_EQ(Dump(copy, u"name", FilterBy(MakePoint({2, 47}))), "France; France; France; France");
}

TEST(Writing, UpdatesAndDeletesRows) {
    const ScratchWorkspace workspace;
    const auto towns = MakeTowns(workspace);
    const auto filter = MakeQueryFilter(u"region = 'W'");
    // Limits the update to one field. The buffer has no values for the others, and the names of
    // the updated towns have to survive.
    filter->SetSubFields(BString(u"people"));
    const auto buffer = Get(towns, &ITable::CreateRowBuffer);
    // Field 4 is an integer, so 6.6 is stored as 7, which the queries and results below count on.
    ASSERT_OK(buffer->SetValue(4, Variant(6.6)));
    ASSERT_OK(towns->UpdateSearchedRows(filter, buffer));
    // Runs after the update, so a town of region W that had no number would have 7 by now and
    // stay.
    ASSERT_OK(towns->DeleteSearchedRows(MakeQueryFilter(u"people IS NULL")));
    {
        const auto cursor = Get(towns, &ITable::Update, MakeQueryFilter(u"people <> 7"), VARIANT_FALSE);
        const auto oslo = Get(cursor, &ICursor::NextRow);
        oslo->SetValue(2, Variant(u"Christiania"));
        ASSERT_OK(cursor->UpdateRow(oslo));
        // Moves the cursor on, since DeleteRow takes away the row that was read last. Without this
        // step it would be Oslo, just renamed.
        Get(cursor, &ICursor::NextRow);
        ASSERT_OK(cursor->DeleteRow());
    }
    EXPECT_EQ(Dump(towns, u"name,people"), "Christiania,700; Bergen,7; Stavanger,7");
    // Counting by area goes through the shapes, so it shows that the deleted rows are gone for
    // spatial searches too.
    EXPECT_EQ(Get(towns, &ITable::GetRowCount, FilterBy(MakeEnvelope({0, 0, 90, 90}))), 3);
}

TEST(Writing, RefusesWhatDoesNotFit) {
    const ScratchWorkspace workspace;
    const auto towns = MakeTowns(workspace);
    const auto buffer = Get(towns.As<IFeatureClass>(), &IFeatureClass::CreateFeatureBuffer);
    EXPECT_THAT(FailureOf(buffer->SetValue(4, Variant(u"many"))), HasSubstr("people"));
    EXPECT_THAT(FailureOf(buffer->SetShape(ShapeFromWkt("LINESTRING (0 0, 1 1)"))), HasSubstr("towns"));
    EXPECT_RESULT(E_INVALIDARG, buffer->SetValue(5, Variant(1)));
    // Differs from the existing field in case alone, which SQLite does not tell apart.
    EXPECT_THAT(FailureOf(towns->AddField(MakeField(u"NAME", FieldType::Double))), HasSubstr("NAME"));

    ComPtr<ITable> table;
    // The first name clashes with towns but for its case, the second with a table that the format
    // itself needs.
    for (const char* name : {"Towns", "gpkg_contents"}) {
        EXPECT_THAT(FailureOf(As<IFeatureWorkspace>(workspace.Get())
                                  ->CreateTable(BString(ToUtf16(name)), Get(towns, &IClass::GetFields), nullptr,
                                                nullptr, nullptr, table.Put())),
                    HasSubstr(name));
    }
    // None of the refusals above may have left a row behind or taken one away.
    EXPECT_EQ(Get(towns, &ITable::GetRowCount, nullptr), 5);
    ComPtr<IWorkspace> other;
    EXPECT_THAT(FailureOf(CreateWorkspace(workspace.Path(), other)), HasSubstr("exists"));
    EXPECT_THAT(FailureOf(CreateWorkspace(u"out.xyz", other)), HasSubstr("out.xyz"));
    EXPECT_THAT(FailureOf(CreateWorkspace(u"/nowhere/out.gpkg", other)), HasSubstr("/nowhere/out.gpkg"));
}

/// The well-known text of the system of a table's shapes, read by SQLite itself.
std::string StoredDefinition(const std::filesystem::path& file, const char* table) {
    sqlite3* database = nullptr;
    std::string definition;
    // SQLite usually hands out a handle even when opening fails, so the close below stands outside
    // this branch. Closing a null handle does nothing.
    if (sqlite3_open_v2(file.c_str(), &database, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
        sqlite3_stmt* query = nullptr;
        sqlite3_prepare_v2(database,
                           "SELECT definition FROM gpkg_spatial_ref_sys JOIN gpkg_geometry_columns USING (srs_id) "
                           "WHERE table_name = ?",
                           -1, &query, nullptr);
        sqlite3_bind_text(query, 1, table, -1, SQLITE_STATIC);
        // The text belongs to the query and is gone after sqlite3_finalize, so it is copied first.
        // Without a matching row the result stays empty.
        if (sqlite3_step(query) == SQLITE_ROW)
            definition = reinterpret_cast<const char*>(sqlite3_column_text(query, 0));
        sqlite3_finalize(query);
    }
    sqlite3_close(database);
    return definition;
}

// A system of the EPSG registry is kept as the registry gives it, with the code of each of its parts; one that only
// claims a code keeps its own parameters.
TEST(Writing, KeepsARegisteredSystemAsTheRegistryGivesIt) {
    const TempFolder folder;
    {
        const ScratchWorkspace workspace(folder / "albers.gpkg");
        MakeFeatureClass(workspace, u"plots", 5070, {}, {{"POLYGON ((0 0, 9 0, 9 9, 0 9))"}});
    }
    const std::string registry = RunCommand("gdalsrsinfo -o wkt1 --single-line EPSG:5070").output;
    // The command ends its output with a line break, which the stored text lacks.
    EXPECT_EQ(StoredDefinition(folder / "albers.gpkg", "plots") + '\n', registry);

    std::string claimed = RunCommand("projinfo -q -o WKT2_2019 --single-line EPSG:5070").output;
    const std::string parallel = "\"Latitude of 1st standard parallel\",29.5";
    // Stops the test here if the wording differs, because replace throws when it is given npos as
    // a position.
    ASSERT_NE(claimed.find(parallel), std::string::npos) << claimed;
    // The text still ends with the code 5070 but now describes another projection, with a parallel
    // at 30 instead of 29.5.
    claimed.replace(claimed.find(parallel), parallel.size(), "\"Latitude of 1st standard parallel\",30");
    const auto system = Get(Create<ISpatialReferenceFactory>(CLSID_SpatialReferenceFactory),
                            &ISpatialReferenceFactory::CreateFromText, BString(ToUtf16(claimed)));
    ASSERT_TRUE(system);
    {
        const ScratchWorkspace workspace(folder / "own.gpkg");
        // The fields are put together by hand because the shape field needs this very system
        // object, not one looked up by its code.
        const auto fields = Create<IFieldsEdit>(CLSID_Fields);
        fields->AddField(MakeShapeField(u"geom", GeometryType::Polygon, system));
        ComPtr<IFeatureClass> plots;
        ASSERT_OK(As<IFeatureWorkspace>(workspace.Get())
                      ->CreateFeatureClass(BString(u"plots"), fields.As<IFields>(), nullptr, nullptr,
                                           FeatureType::Simple, BString(u"geom"), nullptr, plots.Put()));
    }
    EXPECT_THAT(StoredDefinition(folder / "own.gpkg", "plots"), HasSubstr("PARAMETER[\"standard_parallel_1\",30]"));
}

TEST(Writing, KeepsAliasesAndAnUnknownSystem) {
    const TempFolder folder;
    {
        const ScratchWorkspace workspace(folder / "out.gpkg");
        const auto sites = MakeFeatureClass(workspace, u"sites", 0, {{u"a"}, {u"b"}}, {{"POINT (1 2)"}});
        const auto cursor = Get(sites, &IFeatureClass::InsertFeatures, VARIANT_TRUE);
        // Field 2 is a, after fid and geom. The alias is set on the cursor's fields and no row is
        // inserted, so the flush has to store it by itself. The apostrophe needs escaping in SQL.
        Get(Get(cursor, &ICursor::GetFields), &IFields::GetField, 2).As<IFieldEdit>()->SetAliasName(BString(u"It's A"));
        ASSERT_OK(cursor->Flush());
        const auto added = MakeField(u"c", FieldType::Double);
        added->SetAliasName(BString(u"It's A"));
        ASSERT_OK(sites->AddField(added));
    }
    // The first workspace is gone by now, so the aliases below come from the file. Field b was
    // given none and answers with its name.
    ComPtr<IFeatureClass> sites;
    ASSERT_OK(OpenFeatureClass((folder / "out.gpkg").u16string(), {}, sites));
    const auto alias = [&](int32_t i) {
        return Get(Get(Get(sites, &IClass::GetFields), &IFields::GetField, i), &IField::GetAliasName);
    };
    EXPECT_EQ(alias(2), u"It's A");
    EXPECT_EQ(alias(3), u"b");
    EXPECT_EQ(alias(4), u"It's A");
    EXPECT_TRUE(Supports<IUnknownSystem>(Get(sites.As<IGeoDataset>(), &IGeoDataset::GetSpatialReference)));
}

TEST(Fields, ACloneSharesNothingWithTheTable) {
    const auto fields = Get(OpenCountries(), &IClass::GetFields);
    const auto clone = CloneOf(fields);
    EXPECT_TRUE(EqualObjects(fields, clone));
    // Changes an object nested two levels deep, which a shallow copy would share with the
    // original.
    Get(Get(clone, &IFields::GetField, 1), &IField::GetGeometryDef)
        .As<IGeometryDefEdit>()
        ->SetGeometryType(GeometryType::Point);
    EXPECT_FALSE(EqualObjects(fields, clone));
    ASSERT_OK(clone.As<IFieldsEdit>()->DeleteField(Get(clone, &IFields::GetField, 3)));
    EXPECT_EQ(FieldNames(clone), "fid,geom,name,map_color,region");
    EXPECT_EQ(FieldNames(fields), "fid,geom,name,code,map_color,region");
    // The qualifier db.t is cut off and case is ignored, which leaves name, at index 2.
    EXPECT_EQ(Get(clone.As<IQualifiedFields>(), &IQualifiedFields::FindFieldIgnoringQualifier, BString(u"db.t.NAME"),
                  nullptr),
              2);
}

TEST(Fields, TheCheckerMakesNamesLegalAndUnique) {
    const auto fields = Create<IFieldsEdit>(CLSID_Fields);
    // NAME clashes with name, and NAME_1 with the third entry, so it becomes NAME_2. Likewise t.a
    // b turns into t_a_b, which a later field already has, and gets _1. Names that are legal as
    // they stand keep them, even when they come later.
    for (const char16_t* name : {u"name", u"NAME", u"name_1", u"t.a b", u"t_a_b", u"2020", u"Order", u"größe", u""}) {
        fields->AddField(MakeField(name, FieldType::String));
    }
    ComPtr<IVariantList> renamed;
    ComPtr<IFields> fixed;
    ASSERT_OK(Create<IFieldChecker>(CLSID_FieldChecker)->Validate(fields, renamed.Put(), fixed.Put()));
    EXPECT_EQ(FieldNames(fixed), "name,NAME_2,name_1,t_a_b_1,t_a_b,F2020,Order_,größe,F");
    // Changed are NAME, t.a b, 2020, Order and the empty name.
    EXPECT_EQ(Get(renamed, &IVariantList::GetCount), 5);
    // The input list keeps its names; the corrected ones are in a list of their own.
    EXPECT_THAT(FieldNames(fields), HasSubstr("NAME,name_1,t.a b"));
}

}  // namespace
}  // namespace oxar::test

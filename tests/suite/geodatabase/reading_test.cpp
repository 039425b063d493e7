#include <sqlite3.h>

#include "data_testing.h"

namespace oxar::test {
namespace {

// Expected values for the sample countries are what ogrinfo gives.

TEST(Reading, DescribesAFeatureClass) {
    const auto countries = OpenCountries();
    EXPECT_EQ(FieldNames(Get(countries, &IClass::GetFields)), "fid,geom,name,code,map_color,region");
    EXPECT_EQ(Get(countries, &IClass::FindField, BString(u"NAME")), 2);
    EXPECT_EQ(Get(countries, &IClass::FindField, BString(u"capital")), -1);
    EXPECT_EQ(Get(countries, &IFeatureClass::GetShapeType), GeometryType::Polygon);
    EXPECT_EQ(Get(countries, &IFeatureClass::GetFeatureCount, nullptr), 241);
    const auto place = countries.As<IGeoDataset>();
    EXPECT_EQ(Get(Get(place, &IGeoDataset::GetSpatialReference), &ISpatialReference::GetFactoryCode), 4326);
    const WKSEnvelope extent = BoundsOf(Get(place, &IGeoDataset::GetExtent));
    EXPECT_EQ(extent.XMin, -180);
    EXPECT_NEAR(extent.YMax, 83.5996, 1e-3);

    const auto cursor = Get(countries, &IFeatureClass::SearchFeatures, nullptr, VARIANT_TRUE);
    size_t vertices = 0;
    double area = 0;
    while (const auto shape = Get(Get(cursor, &IFeatureCursor::NextFeature), &IFeature::GetShape)) {
        vertices += VerticesOf(shape).size();
        area += Get(shape.As<IArea>(), &IArea::GetArea);
    }
    EXPECT_EQ(vertices, 39773U);
    EXPECT_NEAR(area, 21409.62657, 1e-4);
}

// Threads that read would queue for the one lock of SQLite's memory statistics, which nobody looks at.
TEST(Reading, KeepsNoMemoryStatisticsOfSqlite) {
    EXPECT_EQ(Get(OpenCountries(), &IFeatureClass::GetFeatureCount, nullptr), 241);
    EXPECT_EQ(sqlite3_memory_used(), 0);
}

TEST(Reading, FetchesOnlyTheSubFieldsButFiltersByAny) {
    const auto filter = MakeQueryFilter(u"code = 578 -- Norway");
    filter->AddField(BString(u"Name"));
    EXPECT_EQ(Dump(OpenCountries(), u"name,code,geom", filter), "Norway,null,null");
}

TEST(Reading, FindsFeaturesByPlaceInAnySystem) {
    const auto countries = OpenCountries();
    const auto mercator = MakeSpatialReference(3857);
    const struct {
        ComPtr<IGeometry> area;
        const char* names;
    } cases[] = {
        {MakeEnvelope({9, 60, 15, 61}), "Norway; Sweden"},
        {MakePoint({28.2, -29.5}), "Lesotho"},  // in a hole of South Africa
        {MakeEnvelope({2, 47, 2, 47}), "France"},
        {MakeEnvelope({-40, 30, -39, 31}), ""},
        {MakeEnvelope(), ""},
        {MakeEnvelope({1001875, 8399738, 1669792, 8625823}, mercator), "Norway; Sweden"},
        {MakeEnvelope({-1e5, -1e5, 1e5, 1e5}, MakeSpatialReference(3031)), "Antarctica"},    // around the pole
        {MakeEnvelope({3.0e6, -2.0e6, 3.5e6, -1.7e6}, MakeSpatialReference(3832)), "Fiji"},  // across the antimeridian
    };
    for (const auto& [area, names] : cases) EXPECT_EQ(Dump(countries, u"name", FilterBy(area)), names);

    EXPECT_THAT(Dump(countries, u"name", FilterBy(MakePoint({28.2, -29.5}), true)), HasSubstr("South Africa"));
    const auto beyond_the_map = FilterBy(MakeEnvelope({-3e7, -3e7, 3e7, 3e7}, MakeSpatialReference(8857)), true);
    EXPECT_EQ(Get(countries, &IFeatureClass::GetFeatureCount, beyond_the_map), 241);
    const auto both = FilterBy(MakeEnvelope({9, 60, 15, 61}));
    both->SetWhereClause(BString(u"name = 'Chad' OR name = 'Sweden'"));
    EXPECT_EQ(Dump(countries, u"name", both), "Sweden");
}

TEST(Reading, HandsOutShapesInTheOutputReference) {
    const ScratchWorkspace workspace;
    const auto filter = MakeQueryFilter(u"name = 'Oslo'");
    filter->SetOutputSpatialReference(BString(u"geom"), MakeSpatialReference(3857));
    const auto cursor = Get(MakeTowns(workspace), &ITable::Search, filter, VARIANT_FALSE);
    const auto shape = Get(Get(cursor, &ICursor::NextRow).As<IFeature>(), &IFeature::GetShape);
    EXPECT_NEAR(CoordsOf(shape.As<IPoint>()).X, 1191118.55, 0.01);
    EXPECT_NEAR(CoordsOf(shape.As<IPoint>()).Y, 8377507.57, 0.01);
}

TEST(Reading, CursorsOnOneTableDoNotDisturbOneAnother) {
    const ScratchWorkspace workspace;
    const auto towns = MakeTowns(workspace);
    const auto search = [&](const char16_t* clause) {
        return Get(towns, &ITable::Search, MakeQueryFilter(clause), VARIANT_TRUE);
    };
    const auto all = search(u"");
    const auto untouched = search(u"people < 200");
    const auto western = search(u"region = 'W'");
    EXPECT_EQ(Get(Get(all, &ICursor::NextRow), &IRow::GetObjectId), 1);
    EXPECT_EQ(Get(Get(western, &ICursor::NextRow), &IRow::GetObjectId), 2);
    EXPECT_EQ(Get(towns, &ITable::GetRowCount, nullptr), 5);
    EXPECT_EQ(Get(Get(towns, &ITable::GetRow, 3), &IRow::GetValue, 2).ToText(), u"Tromsø");
    EXPECT_EQ(DumpCursor(all, u"fid"), "2; 3; 4; 5");
    EXPECT_EQ(DumpCursor(western, u"name"), "Stavanger");
    EXPECT_EQ(DumpCursor(untouched, u"name"), "Atlantis; Stavanger");
}

TEST(Reading, ReadsCsvWithTypes) {
    const TempFolder folder;
    WriteBytes(folder / "facts.csv",
               "zip,count,share,day,note\n00501,3,0.5,2024-03-01,a\n10001,,1.25,2024-12-31,\"b,c\"\n");
    ComPtr<ITable> facts;
    ASSERT_OK(OpenTable((folder / "facts.csv").u16string(), {}, facts));
    EXPECT_FALSE(Supports<IFeatureClass>(facts));
    EXPECT_EQ(Dump(facts, u"FID,zip,count,share,day,note"),
              "1,00501,3,0.5,2024-03-01,a; 2,10001,null,1.25,2024-12-31,b,c");
    const auto filter = MakeQueryFilter(u"share > 1 AND day > '2024-06-01'");
    filter->SetSubFields(BString(u"zip"));
    EXPECT_EQ(Dump(facts, u"zip,share", filter), "10001,null");
    const auto row = Get(facts, &ITable::GetRow, 1);
    EXPECT_EQ(Get(row, &IRow::GetValue, 2).vt, VT_I4);
    EXPECT_FALSE(Supports<IFeature>(row));

    ComPtr<ICursor> cursor;
    EXPECT_THAT(FailureOf(facts->Insert(VARIANT_TRUE, cursor.Put())), HasSubstr("facts.csv"));
    EXPECT_THAT(FailureOf(facts->Search(MakeQueryFilter(u"size > 1"), VARIANT_TRUE, cursor.Put())), HasSubstr("size"));
}

TEST(Reading, TakesALayerOfMixedShapesByItsFirstOrByAKind) {
    const TempFolder folder;
    WriteBytes(folder / "mixed.geojson", R"({"type":"FeatureCollection","features":[
        {"type":"Feature","properties":{},"geometry":null},
        {"type":"Feature","properties":{},"geometry":{"type":"LineString","coordinates":[[0,0,9],[1,1,9]]}},
        {"type":"Feature","properties":{},"geometry":{"type":"GeometryCollection","geometries":[
            {"type":"Point","coordinates":[7,7]},{"type":"LineString","coordinates":[[2,2],[3,4]]}]}}]})");
    ComPtr<IFeatureClass> mixed;
    ASSERT_OK(OpenFeatureClass((folder / "mixed.geojson").u16string(), {}, mixed));
    EXPECT_EQ(Get(mixed, &IFeatureClass::GetShapeType), GeometryType::Polyline);
    const auto shape = [&](int32_t id) { return Get(Get(mixed, &IFeatureClass::GetFeature, id), &IFeature::GetShape); };
    EXPECT_FALSE(shape(0));
    EXPECT_THAT(VerticesOf(shape(2)), ElementsAre(WKSPoint{2, 2}, WKSPoint{3, 4}));
    EXPECT_EQ(Dump(mixed, u"FID", FilterBy(MakeEnvelope({0, 0, 1, 1}))), "1");

    // A search for one kind takes a collection's members of that kind, and the place is met by those alone.
    const auto by_kind = [](ShapeKind kind, const ComPtr<ISpatialFilter>& filter) {
        EXPECT_OK(filter.As<IFilterShapeKind>()->SetShapeKind(kind));
        return CloneOf(filter.As<IQueryFilter>());
    };
    const auto everywhere = [] { return Create<ISpatialFilter>(CLSID_SpatialFilter); };
    const auto points = by_kind(ShapeKind::Points, everywhere());
    EXPECT_EQ(Dump(mixed, u"FID", points), "2");
    EXPECT_EQ(Get(mixed, &IFeatureClass::GetFeatureCount, points), 1);
    const auto point =
        Get(Get(mixed, &IFeatureClass::SearchFeatures, points, VARIANT_TRUE), &IFeatureCursor::NextFeature);
    EXPECT_EQ(Get(Get(point, &IFeature::GetShape), &IGeometry::GetGeometryType), GeometryType::Multipoint);
    EXPECT_THAT(VerticesOf(Get(point, &IFeature::GetShape)), ElementsAre(WKSPoint{7, 7}));
    EXPECT_EQ(Dump(mixed, u"FID", by_kind(ShapeKind::Lines, everywhere())), "1; 2");
    EXPECT_EQ(Get(mixed, &IFeatureClass::GetFeatureCount, by_kind(ShapeKind::Areas, everywhere())), 0);
    EXPECT_EQ(Dump(mixed, u"FID", by_kind(ShapeKind::Points, FilterBy(MakeEnvelope({6, 6, 8, 8})))), "2");
    EXPECT_EQ(Dump(mixed, u"FID", by_kind(ShapeKind::Lines, FilterBy(MakeEnvelope({6, 6, 8, 8})))), "");
}

TEST(Reading, FailuresNameWhatIsWrong) {
    const TempFolder folder;
    WriteBytes(folder / "junk.gpkg", "not a database");
    ComPtr<ITable> table;
    EXPECT_THAT(FailureOf(OpenTable(u"/nowhere/roads.gpkg", {}, table)), HasSubstr("/nowhere/roads.gpkg"));
    EXPECT_THAT(FailureOf(OpenTable((folder / "junk.gpkg").u16string(), {}, table)), HasSubstr("junk.gpkg"));
    EXPECT_THAT(FailureOf(OpenTable(SourceFile("data/countries.gpkg").u16string(), u"rivers", table)),
                AllOf(HasSubstr("countries.gpkg"), HasSubstr("rivers")));

    EXPECT_RESULT(E_INVALIDARG, OpenTable(u"PG:pwd=" + std::u16string(1'000'000, u'x'), {}, table));

    table = OpenCountries().As<ITable>();
    ComPtr<ICursor> cursor;
    for (const char* clause : {"capital = 1", "\"capital\" = 1", "name = = 2", "name = 'open"}) {
        EXPECT_THAT(FailureOf(table->Search(MakeQueryFilter(ToUtf16(clause)), VARIANT_TRUE, cursor.Put())),
                    AllOf(HasSubstr(clause), Not(HasSubstr("SELECT"))));
    }
    EXPECT_THAT(FailureOf(table->Search(MakeQueryFilter(u"size > 1"), VARIANT_TRUE, cursor.Put())),
                HasSubstr("there is no field size"));
    const auto filter = MakeQueryFilter({});
    filter->SetSubFields(BString(u"name, capital"));
    EXPECT_THAT(FailureOf(table->Search(filter, VARIANT_TRUE, cursor.Put())), HasSubstr("capital"));
    ComPtr<IRow> row;
    EXPECT_THAT(FailureOf(table->GetRow(999, row.Put())), HasSubstr("999"));
    EXPECT_EQ(Dump(table, u"name", MakeQueryFilter(u"\"code\" = 148 AND name <> '\"'")), "Chad");
}

TEST(Selection, CombinesAndSearches) {
    const ScratchWorkspace workspace;
    const auto towns = MakeTowns(workspace);
    const auto western = SelectWhere(towns, u"region = 'W'");
    const auto large = SelectWhere(towns, u"people > 200");
    const auto combined = [&](SetOperation how) {
        return SelectedIds(Get(western, &ISelectionSet::Combine, large, how));
    };
    EXPECT_THAT(combined(SetOperation::Union), ElementsAre(1, 2, 5));
    EXPECT_THAT(combined(SetOperation::Intersection), ElementsAre(2));
    EXPECT_THAT(combined(SetOperation::Difference), ElementsAre(5));
    EXPECT_THAT(combined(SetOperation::SymmetricDifference), ElementsAre(1, 5));

    const int32_t more[] = {99, 3, 2};
    ASSERT_OK(western->AddList(3, more));
    EXPECT_EQ(Get(western, &ISelectionSet::GetCount), 4);
    EXPECT_EQ(DumpCursor(Get(western, &ISelectionSet::Search, nullptr, VARIANT_TRUE), u"fid"), "2; 3; 5");
    EXPECT_THAT(SelectedIds(Get(western, &ISelectionSet::Select, MakeQueryFilter(u"people > 200"))), ElementsAre(2));
    EXPECT_THAT(SelectedIds(Get(western, &ISelectionSet::Select, FilterBy(MakeEnvelope({0, 60, 30, 80})))),
                ElementsAre(2, 3));
    EXPECT_THAT(
        SelectedIds(Get(towns, &ITable::Select, nullptr, SelectionType::Ids, SelectionOption::OnlyOne, nullptr)),
        ElementsAre(1));

    Variant ids = Variant::Typed(VT_ARRAY | VT_I4);
    ids.parray = SafeArrayCreateVector(VT_I4, 0, 3);
    std::copy_n(more, 3, static_cast<int32_t*>(ids.parray->pvData));
    const auto features = towns.As<IFeatureClass>();
    EXPECT_EQ(DumpCursor(Get(features, &IFeatureClass::GetFeatures, ids, VARIANT_TRUE), u"name"), "Bergen; Tromsø");
    EXPECT_EQ(DumpCursor(Get(features, &IFeatureClass::GetFeatures, Variant(), VARIANT_TRUE), u"name"), "");
}

TEST(TableSort, OrdersBySeveralFieldsWithNullsFirst) {
    const ScratchWorkspace workspace;
    const auto towns = MakeTowns(workspace);
    const auto sort = Create<ITableSort>(CLSID_TableSort);
    sort->SetTable(towns);
    sort->SetFields(BString(u"region, people"));
    ASSERT_OK(sort->Sort(nullptr));
    EXPECT_EQ(DumpCursor(Get(sort, &ITableSort::GetRows), u"name"), "Atlantis; Oslo; Tromsø; Stavanger; Bergen");

    sort->SetFields(BString(u"region"));
    sort->SetAscending(BString(u"REGION"), VARIANT_FALSE);
    sort->SetSelectionSet(SelectWhere(towns, u"people > 0"));
    ASSERT_OK(sort->Sort(nullptr));
    EXPECT_EQ(DumpCursor(Get(sort, &ITableSort::GetRows), u"name"), "Bergen; Stavanger; Oslo");
    const auto first = Get(Get(sort, &ITableSort::GetRows).As<IFeatureCursor>(), &IFeatureCursor::NextFeature);
    EXPECT_EQ(CoordsOf(Get(first, &IFeature::GetShapeCopy).As<IPoint>()), (WKSPoint{5.3, 60.4}));

    EXPECT_RESULT(E_ABORT, sort->Sort(CancelledTracker()));
    EXPECT_FALSE(Get(sort, &ITableSort::GetRows));
    sort->SetFields(BString(u"height"));
    EXPECT_THAT(FailureOf(sort->Sort(nullptr)), HasSubstr("height"));
}

}  // namespace
}  // namespace oxar::test

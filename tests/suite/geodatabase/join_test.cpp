#include "data_testing.h"
#include "oxar/suite/relationships.h"
#include "oxar/suite/versions.h"

namespace oxar::test {
namespace {

HRESULT Relate(ITable* first, const char16_t* first_key, ITable* second, const char16_t* second_key,
               ComPtr<IRelationshipClass>& made) {
    return Create<IRelationshipClassFactory>(CLSID_RelationshipClassFactory)
        ->Create(BString(u"link"), As<IObjectClass>(first), BString(first_key), As<IObjectClass>(second),
                 BString(second_key), BString(u"to"), BString(u"from"), RelationshipKind::OneToOne, made.Put());
}

ComPtr<ITable> Join(ITable* first, const char16_t* first_key, ITable* second, const char16_t* second_key, bool keep_all,
                    bool forward = true) {
    ComPtr<IRelationshipClass> relationship;
    EXPECT_OK(Relate(first, first_key, second, second_key, relationship));
    return Get(Create<IJoinFactory>(CLSID_JoinFactory), &IJoinFactory::Join, relationship, ToVariantBool(forward),
               nullptr, nullptr, BString(u"*"), VARIANT_FALSE, ToVariantBool(keep_all));
}

class Joins : public testing::Test {
protected:
    ScratchWorkspace workspace;
    ComPtr<ITable> towns = MakeTowns(workspace);
    ComPtr<ITable> regions =
        MakeTable(workspace, u"regions", {{u"code"}, {u"name"}, {u"coast", FieldType::Double}},
                  {{"W", "West", 1.0}, {"E", "East", 2.5}, {nullptr, "Nowhere", 1.0}, {"S", "South", 2.0}});
};

TEST_F(Joins, KeepAllRowsOrOnlyMatches) {
    const auto all = Join(towns, u"region", regions, u"code", true);
    EXPECT_EQ(FieldNames(Get(all, &IClass::GetFields)),
              "towns.fid,towns.geom,towns.name,towns.region,towns.people,regions.fid,regions.code,regions.name,regions."
              "coast");
    EXPECT_EQ(Dump(all, u"towns.name,regions.name"),
              "Oslo,East; Bergen,West; Tromsø,null; Atlantis,null; Stavanger,West");
    EXPECT_EQ(Dump(Join(towns, u"region", regions, u"code", false), u"towns.fid,regions.fid"), "1,2; 2,1; 5,1");

    const auto backward = Join(towns, u"region", regions, u"code", true, false);
    EXPECT_EQ(Dump(backward, u"regions.name,towns.name"),
              "West,Bergen; West,Stavanger; East,Oslo; Nowhere,null; South,null");
    EXPECT_EQ(Get(backward, &ITable::GetRowCount, nullptr), 5);
    EXPECT_FALSE(Supports<IFeatureClass>(backward));
    EXPECT_EQ(Get(all.As<IFeatureClass>(), &IFeatureClass::GetShapeFieldName), u"towns.geom");
}

TEST_F(Joins, FilterByFieldsOfBothSidesAndByPlace) {
    const auto joined = Join(towns, u"region", regions, u"code", true);
    const struct {
        const char16_t* clause;
        const char* ids;
    } cases[] = {
        {u"regions.name = 'West' AND towns.people > 200", "2"},
        {u"\"regions.coast\" > 2 OR \"towns\".\"people\" = 0", "1; 4"},
        {u"regions.code IS NULL", "3; 4"},
        {u"name LIKE 'B%' OR coast = 2.5", "1; 2"},
    };
    for (const auto& [clause, ids] : cases) {
        const auto filter = MakeQueryFilter(clause);
        filter->SetSubFields(BString(u"towns.fid"));
        EXPECT_EQ(Dump(joined, u"towns.fid", filter), ids) << ToUtf8(clause);
    }
    EXPECT_EQ(Dump(joined, u"regions.name", FilterBy(MakeEnvelope({10, 59, 11, 60}))), "East");
    ComPtr<ICursor> cursor;
    EXPECT_THAT(FailureOf(joined->Search(MakeQueryFilter(u"regions.size > 1"), VARIANT_TRUE, cursor.Put())),
                HasSubstr("size"));
    ComPtr<IRelationshipClass> relationship;
    EXPECT_THAT(FailureOf(Relate(towns, u"region", regions, u"key", relationship)),
                AllOf(HasSubstr("regions"), HasSubstr("key")));
}

TEST_F(Joins, NestAndMatchNumbersOfAnyType) {
    const auto seas = MakeTable(workspace, u"seas", {{u"id"}, {u"name"}},
                                {{"1", "Atlantic"}, {"2.5", "Skagerrak"}, {"2", "Baltic"}, {"x", "?"}});
    const auto nested = Join(Join(towns, u"region", regions, u"code", false), u"regions.coast", seas, u"id", true);
    EXPECT_EQ(Dump(nested, u"towns.name,seas.name"), "Oslo,Skagerrak; Bergen,Atlantic; Stavanger,Atlantic");
    const auto sources = nested.As<IJoinedFieldSource>();
    EXPECT_EQ(Get(sources, &IJoinedFieldSource::GetFieldTable, BString(u"regions.name")), regions);
    EXPECT_EQ(Get(sources, &IJoinedFieldSource::GetFieldTable, BString(u"seas.name")), seas);

    const auto name = CloneOf(Get(nested.As<IDataset>(), &IDataset::GetFullName));
    EXPECT_EQ(Dump(Get(name, &IName::Open), u"towns.fid,seas.fid"), "1,2; 2,1; 5,1");
    const auto link = Get(name.As<IJoinedTableName>(), &IJoinedTableName::GetRelationshipClassName).As<IJoinName>();
    EXPECT_EQ(Get(link, &IJoinName::GetFirstKey), u"regions.coast");
    link->SetFirstKey(BString(u"regions.fid"));
    EXPECT_EQ(Dump(Get(name, &IName::Open), u"seas.name"), "Baltic; Atlantic; Atlantic");
}

TEST_F(Joins, FollowChangesOfTheirTables) {
    const auto joined = Join(towns, u"region", regions, u"code", false);
    EXPECT_EQ(Get(joined, &ITable::GetRowCount, nullptr), 3);
    ASSERT_OK(regions->DeleteSearchedRows(MakeQueryFilter(u"code = 'W'")));
    EXPECT_EQ(Get(joined, &ITable::GetRowCount, nullptr), 1);
    ASSERT_OK(towns->AddField(MakeField(u"mayor", FieldType::String)));
    EXPECT_EQ(Dump(joined, u"towns.mayor,regions.name"), "null,East");
}

TEST_F(Joins, ShowASelectionOfTheSource) {
    const auto joined = Join(towns, u"region", regions, u"code", false);
    const auto source = SelectWhere(towns, u"fid IN (2, 3)");
    const auto translator = Create<ISelectionTranslator>(CLSID_SelectionTranslator);
    ASSERT_OK(translator->Initialize(joined.As<IJoinedTable>(), source));
    const auto shown = translator.As<ISelectionSet>();
    EXPECT_THAT(SelectedIds(shown), ElementsAre(2));
    source->Add(1);
    EXPECT_EQ(DumpCursor(Get(shown, &ISelectionSet::Search, nullptr, VARIANT_TRUE), u"regions.name"), "East; West");

    const auto western = SelectWhere(joined, u"regions.name = 'West'").As<IJoinedSelectionSet>();
    const auto unwrapped = Get(western, &IJoinedSelectionSet::GetSourceSelectionSet);
    EXPECT_EQ(Get(unwrapped, &ISelectionSet::GetTable), towns);
    EXPECT_THAT(SelectedIds(unwrapped), ElementsAre(2, 5));
}

TEST_F(Joins, MoveToAnotherWorkspace) {
    const auto joined = Join(towns, u"region", regions, u"code", false);
    const auto change = joined.As<IVersionChange>();
    const ScratchWorkspace newer;
    MakeTowns(newer);
    EXPECT_THAT(FailureOf(change->ChangeVersion(As<IVersion>(workspace.Get()), newer, nullptr)), HasSubstr("regions"));
    EXPECT_EQ(Get(joined, &ITable::GetRowCount, nullptr), 3);
    MakeTable(newer, u"regions", {{u"code"}, {u"name"}}, {{"N", "North"}});
    EXPECT_OK(change->ChangeVersion(As<IVersion>(workspace.Get()), newer, nullptr));
    EXPECT_EQ(Dump(joined, u"towns.name,regions.name"), "Tromsø,North");
    EXPECT_RESULT(S_FALSE, change->ChangeVersion(As<IVersion>(workspace.Get()), newer, nullptr));
}

}  // namespace
}  // namespace oxar::test

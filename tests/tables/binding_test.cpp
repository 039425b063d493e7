/// Binding, joins and relates, and how they follow a new base table.
#include <dlfcn.h>

#include "oxar/suite/basics.h"
#include "oxar/suite/selection.h"
#include "oxar/suite/time.h"
#include "support/files.h"
#include "tables/table_fixture.h"

namespace oxar::test {
namespace {

// Drives a standalone table through its COM interfaces and checks what stays bound, joined or
// related after a change. Table_ starts out bound to parcels_; tests join it to owners_ or towns_,
// swap its base table with SetTable and read back rows, keys and labels. Shown() is the table that
// results from the joins, so it must be asked again whenever a join is made, dropped or rebuilt.
// Saving, deleting a table and loading gives another starting point: names of joins and relates
// that stay pending while they cannot be opened.
class TableBinding : public TableTest {
protected:
    // The two rows are chosen to match owners_: x has owner 2 and y has owner 1, so a join that
    // followed the table reads "x,Bo; y,Ann". Passing another key name yields a table on which a
    // join by "owner" has nothing to hold on to.
    ComPtr<ITable> MakeLots(const std::u16string& key = u"owner") {
        return MakeTable(elsewhere_, u"lots", {{u"name"}, {key, FieldType::Integer}}, {{"x", 2}, {"y", 1}});
    }
    static ComPtr<IName> FullName(IUnknown* dataset) { return Get(As<IDataset>(dataset), &IDataset::GetFullName); }

    // A workspace apart from workspace_, so a table moved to lots changes its workspace as well as
    // its name, and InWorkspace can tell the two apart.
    ScratchWorkspace elsewhere_;
};

TEST_F(TableBinding, ANewTableIsEmptyAndChecksItsArguments) {
    // The bound table is replaced by a new one, so the checks down to SetTable see an object that
    // has no base table.
    table_ = Create<IStandaloneTable>(CLSID_StandaloneTable);
    table_->SetName(Text("mine"));
    // Giving a name to an unbound table does not make it dirty, whereas binding it further down
    // does.
    EXPECT_RESULT(S_FALSE, Face<IPersistStream>()->IsDirty());
    EXPECT_EQ(Ask(&IDataset::GetName), u"mine");
    EXPECT_EQ(Ask(&ITableFields::FindField, Text("name")), -1);

    int32_t count = 0;
    VARIANT_BOOL connected = VARIANT_TRUE;
    BString text;
    EXPECT_RESULT(E_FAIL, Face<ITable>()->GetRowCount(nullptr, &count));
    EXPECT_RESULT(E_FAIL, Select(""));
    EXPECT_RESULT(E_FAIL, JoinOwners());
    // With no source name to open, Connect reports S_FALSE and not an error. The flag starts as
    // true, so the false that follows was written by the call.
    EXPECT_RESULT(S_FALSE, Face<IDataLayer>()->Connect(nullptr, &connected));
    EXPECT_FALSE(connected);
    // These getters report E_POINTER for a null result pointer even on an unbound table.
    // FindDisplayString has a valid text pointer here, and it is the null row that it refuses.
    for (const HRESULT result :
         {Face<IDataSourceHelperJoins>()->HasJoins(nullptr), Face<IDataSourceHelperRelates>()->HasRelates(nullptr),
          Face<IDataSourceHelperRelates>()->GetRelateNameCount(nullptr),
          Face<IOrderedLayerFields>()->GetFieldInfoSet(nullptr), Face<IDisplayString>()->GetDisplayExpression(nullptr),
          Face<IDisplayString>()->FindDisplayString(nullptr, text.Put())}) {
        EXPECT_RESULT(E_POINTER, result);
    }
    EXPECT_RESULT(DISP_E_BADINDEX, Face<ITableExtensions>()->RemoveExtension(0));

    EXPECT_OK(table_->SetTable(parcels_));
    // The name set before binding wins over that of the table it is bound to.
    EXPECT_EQ(NameOf(table_), "mine");
    EXPECT_OK(Face<IPersistStream>()->IsDirty());
}

TEST_F(TableBinding, ATableWithoutANameIsRefusedAndChangesNothing) {
    // An unbound standalone table also answers to ITable and so can be passed as a base table. The
    // refusal must leave the table, its source name and its workspace as they were, which the next
    // checks read one by one.
    EXPECT_RESULT(E_FAIL, table_->SetTable(Create<ITable>(CLSID_StandaloneTable)));
    EXPECT_EQ(Ask(&IStandaloneTable::GetTable), parcels_);
    EXPECT_TRUE(EqualObjects(Ask(&IDataLayer::GetDataSourceName), FullName(parcels_)));
    EXPECT_TRUE(Ask(&IDataLayer2::InWorkspace, workspace_.Get()));
    EXPECT_FALSE(Ask(&IDataLayer2::InWorkspace, elsewhere_.Get()));
}

TEST_F(TableBinding, DisconnectingDropsAllButTheSourcesName) {
    ASSERT_OK(JoinOwners());
    // A selection has to exist before the disconnect, or its absence afterwards would prove
    // nothing.
    Select("");
    EXPECT_OK(Face<IDataLayer2>()->Disconnect());
    // Terms joined by || under EXPECT_FALSE pass when all of them are false: no valid table,
    // nothing shown and no join.
    EXPECT_FALSE(Ask(&IStandaloneTable::IsValid) || Shown() || Ask(&IDataSourceHelperJoins::HasJoins));
    EXPECT_FALSE(Ask(&ITableSelection::GetSelectionSet) || Ask(&ITableSelection2::HasSelection));
    EXPECT_EQ(Ask(&IStandaloneTable::GetDisplayField), u"");

    // Connect without a name uses the source name that outlived the disconnect. The base table
    // comes back without the join, and the display string of row 3 shows that a display field was
    // chosen again.
    EXPECT_TRUE(Ask(&IDataLayer::Connect, nullptr));
    EXPECT_EQ(Shown(), parcels_);
    EXPECT_EQ(DisplayString(3), u"b");
}

TEST_F(TableBinding, JoinsKeepAllRowsOrTheMatchingOnesFromEitherSideAndNest) {
    // Starting at -1 shows that GetJoinType writes the default, keep all rows, even though it
    // reports S_FALSE for want of a join.
    int32_t type = -1;
    EXPECT_RESULT(S_FALSE, Face<IDisplayRelationshipClass>()->GetJoinType(&type));
    EXPECT_EQ(type, kJoinKeepAllRows);
    ASSERT_OK(JoinOwners(kJoinMatchingRows));
    EXPECT_OK(Face<IDisplayRelationshipClass>()->GetJoinType(&type));
    EXPECT_EQ(type, kJoinMatchingRows);
    // Parcel c has no matching owner, so this join type leaves it out. Where all rows are kept it
    // reads "c,null".
    EXPECT_EQ(Dump(table_, u"parcels.name,owners.name"), "a,Ann; A,Bo; b,Ann");
    const auto joined = Shown();
    EXPECT_OK(JoinOwners(kJoinMatchingRows));
    EXPECT_EQ(Shown(), joined) << "the same join is not made again";

    // Here the base table is on the second side of the relationship, and its rows are still the
    // ones kept. The next join must be defined after this one is made, because it takes Shown() as
    // its first class and needs the qualified field owners.town. Row a then passes through Ann to
    // Oslo.
    ASSERT_OK(Join(Relate(owners_, "id", parcels_, "owner")));
    ASSERT_OK(Join(Relate(Shown(), "owners.town", towns_, "id")));
    EXPECT_EQ(Dump(table_, u"parcels.name,towns.title"), "a,Oslo; A,Bergen; b,Oslo; c,null");
}

TEST_F(TableBinding, AJoinThatCannotBeMadeIsAFailure) {
    ASSERT_OK(JoinOwners());
    const auto joined = Shown();
    const std::string saved = SaveBytes(table_);
    const auto joins = Face<IDataSourceHelperJoins>();
    const auto name = Get(joins, &IDataSourceHelperJoins::GetJoinName);
    // The name still describes a join, but its key is no field of the second table. Together with
    // the next call, which passes the name of a plain table, it shows that a bad name is refused
    // before the current join is given up.
    name->SetSecondKey(Text("nothing"));
    EXPECT_RESULT(E_FAIL, joins->SetJoinName(name));
    EXPECT_RESULT(E_FAIL, joins->SetJoinName(FullName(owners_)));
    EXPECT_EQ(Shown(), joined);

    // A factory that reports success and hands out no table. The result pointer has to be checked
    // as well as the HRESULT, or a null table would be taken for the joined one.
    struct EmptyHanded final : CountedObject<IJoinFactory> {
        HRESULT Join(IRelationshipClass*, VARIANT_BOOL, IQueryFilter*, IUnknown*, BSTR, VARIANT_BOOL, VARIANT_BOOL,
                     ITable**) override {
            return S_OK;
        }
    };
    const ReplacedClass factory(CLSID_JoinFactory, [] { return Make<EmptyHanded>(); });
    // The join type differs from the current one on purpose: asking for the same join again would
    // return early and not reach the factory. Unlike a refused name, a failure at this stage costs
    // the existing join, and the fields go back to their unqualified names.
    EXPECT_RESULT(E_FAIL, JoinOwners(kJoinMatchingRows));
    EXPECT_EQ(Shown(), parcels_);
    EXPECT_TRUE(InfoOf("name"));

    // The replaced factory is still in force, so the saved join cannot be made while loading. The
    // load fails, yet the name of the join is kept.
    EXPECT_RESULT(E_FAIL, LoadBytes(table_, saved));
    EXPECT_TRUE(Ask(&IDataSourceHelperJoins::HasJoins)) << "its name stays pending";
}

TEST_F(TableBinding, RelatesAreFoundByRoleAndGoWithAJoin) {
    const auto to_owners = Relate(parcels_, "owner", owners_, "id");
    const auto to_towns = Relate(owners_, "town", towns_, "id");
    EXPECT_OK(AddRelate(to_owners));
    EXPECT_OK(AddRelate(to_towns));
    // Adding a relate that is already there is no error but S_FALSE, and the list does not grow.
    EXPECT_RESULT(S_FALSE, AddRelate(to_owners));

    const auto find = [&](ITable* table, RelationshipRole role) {
        return Ask(&IRelationshipClassCollection::FindRelationshipClasses, As<IObjectClass>(table), role);
    };
    // Owners_ is the first class of one relate and the second class of the other, so the role
    // alone decides which one is found. Towns_ is only ever a second class, hence no enumerator at
    // all for the first role.
    EXPECT_EQ(NextItem(find(owners_, RelationshipRole::First)), to_towns);
    EXPECT_EQ(NextItem(find(owners_, RelationshipRole::Second)), to_owners);
    EXPECT_FALSE(find(towns_, RelationshipRole::First));

    // This replaces the entry at index 0, so to_owners is gone and to_towns stands in the list
    // twice. That explains why nothing is found for parcels_, why to_owners cannot be removed, and
    // why the size is still 2.
    EXPECT_OK(Face<IDataSourceHelperRelates>()->SetRelateName(0, FullName(to_towns)));
    EXPECT_FALSE(find(parcels_, RelationshipRole::Any));
    EXPECT_RESULT(E_FAIL, Face<IRelationshipClassCollectionEdit>()->RemoveRelate(to_owners));
    EXPECT_EQ(OpenRelates().size(), 2U);
    // Dropping the join takes the relates along, even though no join had been made here.
    EXPECT_OK(Join(nullptr));
    EXPECT_FALSE(Ask(&IDataSourceHelperRelates::HasRelates));

    // A class on both sides counts as the first.
    const auto lots = MakeLots();
    const auto to_itself = Relate(lots, "owner", lots, "owner");
    EXPECT_OK(AddRelate(to_itself));
    EXPECT_EQ(NextItem(find(lots, RelationshipRole::First)), to_itself);
    EXPECT_EQ(NextItem(find(lots, RelationshipRole::Any)), to_itself);
    EXPECT_FALSE(find(lots, RelationshipRole::Second));
}

TEST_F(TableBinding, NestedJoinsAndTheirRelatesFollowANewBaseTable) {
    // The name parcels2 begins with parcels. Moving the table to lots must rewrite "parcels." in
    // keys and leave "parcels2." alone, which a plain prefix match would get wrong.
    const auto notes = MakeTable(workspace_, u"parcels2", {{u"plot"}, {u"note"}}, {{"x", "wet"}});
    ASSERT_OK(JoinOwners());
    // The base table is now two levels down: parcels joined to owners, and that result on the
    // second side of a join whose first side is notes.
    ASSERT_OK(Join(Relate(notes, "parcels2.plot", Shown(), "parcels.name")));
    // Three relates with three fates: the area key is missing from lots and the relate is dropped,
    // the owner key is carried over, and the last one does not involve the base table.
    AddRelate(Relate(Shown(), "parcels.area", towns_, "id"));
    AddRelate(Relate(Shown(), "parcels.owner", towns_, "id"));
    AddRelate(Relate(owners_, "town", towns_, "id"));
    // What a document brings back are equal tables, not the same ones.
    ASSERT_OK(LoadBytes(table_, SaveBytes(table_)));
    // Taken after the load, since the load opens the relates as new objects and the last check
    // compares by identity.
    const auto untouched = OpenRelates().back();

    ASSERT_OK(table_->SetTable(MakeLots()));
    // Both levels were rebuilt: x has owner 2, which is Bo, and a note for plot x, while y has
    // owner 1, which is Ann, and no note.
    EXPECT_EQ(Dump(table_, u"lots.name,owners.name,parcels2.note"), "x,Bo,wet; y,Ann,null");
    EXPECT_TRUE(InfoOf("lots.name"));
    const auto join = Ask(&IDisplayRelationshipClass::GetJoinRelationshipClass);
    EXPECT_EQ(Get(join, &IRelationshipClass::GetFirstKey), u"parcels2.plot");
    EXPECT_EQ(Get(join, &IRelationshipClass::GetSecondKey), u"lots.name");

    const auto relates = OpenRelates();
    ASSERT_EQ(relates.size(), 2U) << "the new table has no area";
    // The relate must point to the newly joined table, not merely carry a new key, and its label
    // takes that table's name.
    EXPECT_TRUE(SameObject(Get(relates[0], &IRelationshipClass::GetFirstClass), Shown()));
    EXPECT_EQ(Get(relates[0], &IRelationshipClass::GetFirstKey), u"lots.owner");
    EXPECT_EQ(Get(relates[0], &IRelationshipClass::GetSecondLabel), Text(NameOf(Shown())));
    EXPECT_EQ(relates[1], untouched);
}

TEST_F(TableBinding, TheSameTableKeepsTheJoinAndOneWithoutTheKeyLosesIt) {
    ASSERT_OK(JoinOwners());
    // The alias marks the field information of the joined table, so finding it again shows that
    // setting the same table does not reset it.
    InfoOf("owners.name")->SetAlias(Text("Owner"));
    EXPECT_OK(table_->SetTable(parcels_));
    EXPECT_EQ(AliasOf("owners.name"), u"Owner");

    // Lots now has holder in place of owner. Losing the join is not a failure of SetTable: the
    // table is bound and its fields are unqualified again.
    EXPECT_OK(table_->SetTable(MakeLots(u"holder")));
    EXPECT_FALSE(Ask(&IDataSourceHelperJoins::HasJoins));
    EXPECT_EQ(Dump(table_, u"name"), "x; y");
}

TEST_F(TableBinding, AJoinThatCannotFollowANewBaseTableIsDropped) {
    /// A relationship class that cannot be defined anew.
    struct Rigid final : CountedObject<IRelationshipClass, IDataset> {
        // Reads go to the wrapped relationship, so joining works as usual, while the object itself
        // offers just IRelationshipClass and IDataset.
        explicit Rigid(ComPtr<IRelationshipClass> relationship) : real(std::move(relationship)) {}
        HRESULT GetFirstKey(BSTR* field) override { return real->GetFirstKey(field); }
        HRESULT GetSecondKey(BSTR* field) override { return real->GetSecondKey(field); }
        HRESULT GetFirstClass(IObjectClass** object_class) override { return real->GetFirstClass(object_class); }
        HRESULT GetSecondClass(IObjectClass** object_class) override { return real->GetSecondClass(object_class); }
        HRESULT GetFirstLabel(BSTR* label) override { return real->GetFirstLabel(label); }
        HRESULT GetSecondLabel(BSTR* label) override { return real->GetSecondLabel(label); }
        HRESULT GetKind(RelationshipKind* kind) override { return real->GetKind(kind); }
        HRESULT GetName(BSTR* name) override { return As<IDataset>(real)->GetName(name); }
        HRESULT GetFullName(IName** name) override { return As<IDataset>(real)->GetFullName(name); }
        HRESULT GetSecondName(BSTR* name) override { return As<IDataset>(real)->GetSecondName(name); }
        HRESULT GetDatasetType(DatasetType* type) override { return As<IDataset>(real)->GetDatasetType(type); }
        HRESULT GetWorkspace(IWorkspace** workspace) override { return As<IDataset>(real)->GetWorkspace(workspace); }
        HRESULT Delete() override { return E_NOTIMPL; }

        ComPtr<IRelationshipClass> real;
    };
    ASSERT_OK(Join(Make<Rigid>(Relate(parcels_, "owner", owners_, "id"))));
    EXPECT_EQ(Dump(table_, u"parcels.name,owners.name"), "a,Ann; A,Bo; b,Ann; c,null");

    // SetTable succeeds although the join is lost. Shown() falls back to the base table, and no
    // relationship class is left behind that would still refer to parcels.
    ASSERT_OK(table_->SetTable(MakeLots()));
    EXPECT_EQ(Shown(), Ask(&IStandaloneTable::GetTable));
    EXPECT_FALSE(Ask(&IDisplayRelationshipClass::GetJoinRelationshipClass));
    EXPECT_EQ(Dump(table_, u"name"), "x; y");
    EXPECT_TRUE(InfoOf("name"));
}

TEST_F(TableBinding, PendingNamesFollowANewBaseTable) {
    ASSERT_OK(JoinOwners());
    AddRelate(Relate(parcels_, "parcels.owner", towns_, "id"));
    // The order matters: save while everything can be opened, then delete the base table, then
    // load. Loading succeeds without the base table and leaves the join and the relate as names.
    const std::string saved = SaveBytes(table_);
    ASSERT_OK(Face<IDataset>()->Delete());
    ASSERT_OK(LoadBytes(table_, saved));
    ASSERT_TRUE(OpenRelates().empty());

    // Binding a table is what opens the pending names, after parcels in them has become lots in
    // the key and in the label.
    ASSERT_OK(table_->SetTable(MakeLots()));
    EXPECT_EQ(Dump(table_, u"lots.name,owners.name"), "x,Bo; y,Ann");
    ASSERT_EQ(OpenRelates().size(), 1U);
    // A pending relate that has been opened must leave the pending list, or it would be counted
    // twice.
    EXPECT_EQ(Ask(&IDataSourceHelperRelates::GetRelateNameCount), 1);
    EXPECT_EQ(Get(OpenRelates()[0], &IRelationshipClass::GetFirstKey), u"lots.owner");
    EXPECT_EQ(Get(OpenRelates()[0], &IRelationshipClass::GetFirstLabel), u"from lots");
}

TEST_F(TableBinding, APendingJoinFollowsANewBaseTableOnItsSecondSide) {
    // Owners_ is the first class and the base table the second, so it is the second key that has
    // to change. The labels hold the old name in three spellings, to show which of them are
    // replaced.
    const auto join =
        Get(Create<IRelationshipClassFactory>(CLSID_RelationshipClassFactory), &IRelationshipClassFactory::Create,
            Text("link"), As<IObjectClass>(owners_), Text("id"), As<IObjectClass>(parcels_), Text("parcels.owner"),
            Text("Parcels of owner"), Text("owner of parcels, not PARCELS"), RelationshipKind::OneToMany);
    ASSERT_OK(Join(join));
    const std::string saved = SaveBytes(table_);
    ASSERT_OK(Face<IDataset>()->Delete());
    ASSERT_OK(LoadBytes(table_, saved));
    ASSERT_TRUE(Ask(&IDataSourceHelperJoins::HasJoins));

    ASSERT_OK(table_->SetTable(MakeLots()));
    EXPECT_EQ(Dump(table_, u"lots.name,owners.name"), "x,Bo; y,Ann");
    const auto moved = Ask(&IDisplayRelationshipClass::GetJoinRelationshipClass);
    EXPECT_EQ(Get(moved, &IRelationshipClass::GetSecondKey), u"lots.owner");
    // Only the first time the old name is written as it is, and each label by its own length.
    EXPECT_EQ(Get(moved, &IRelationshipClass::GetFirstLabel), u"Parcels of owner");
    EXPECT_EQ(Get(moved, &IRelationshipClass::GetSecondLabel), u"owner of lots, not PARCELS");
}

TEST_F(TableBinding, OneObjectWithManyFacesThatKeepsWhatItIsGiven) {
    const auto base = Face<IUnknown>();
    // In these pairs the second interface extends the first. COM promises a stable pointer for
    // IUnknown alone, so this checks more: both requests give the very same interface pointer.
    for (const auto& [one, other] : {std::pair{IClass::kIid, ITable::kIid},
                                     {IPersist::kIid, IPersistStream::kIid},
                                     {ITimeData::kIid, ITimeData2::kIid},
                                     {ITimeDisplayTable::kIid, ITimeDisplayTable2::kIid}}) {
        ComPtr<IUnknown> first, second;
        ASSERT_OK(base->QueryInterface(one, reinterpret_cast<void**>(first.Put())));
        ASSERT_OK(base->QueryInterface(other, reinterpret_cast<void**>(second.Put())));
        EXPECT_EQ(first, second);
    }
    std::vector<IID> outgoing;
    ComPtr<IEnumConnectionPoints> points;
    ASSERT_OK(Face<IConnectionPointContainer>()->EnumConnectionPoints(points.Put()));
    ComPtr<IConnectionPoint> point;
    for (ULONG fetched = 0; points->Next(1, point.Put(), &fetched) == S_OK;) {
        outgoing.push_back(Get(point, &IConnectionPoint::GetConnectionInterface));
    }
    // The order counts as well as the content: selection events come first.
    EXPECT_EQ(outgoing, (std::vector<IID>{ISelectionEvents::kIid, IDefinitionQueryEvents::kIid}));
    EXPECT_EQ(Ask(&IAttributeTable::GetAttributeTable), Ask(&IStandaloneTable::GetTable));

    // What the table only keeps for its host.
    EXPECT_FALSE(Ask(&IDataLayerBackground::GetBackgroundFlag));
    EXPECT_OK(Face<IDataLayerBackground>()->SetBackgroundFlag(VARIANT_TRUE));
    EXPECT_TRUE(Ask(&IDataLayerBackground::GetBackgroundFlag));
    EXPECT_OK(Face<IDataLayer>()->SetRelativeBase(Text("/data")));
    EXPECT_EQ(Ask(&IDataLayer::GetRelativeBase), u"/data");
    EXPECT_FALSE(Ask(&ITableDefinition::GetDefinitionObject));
    // The size starts at 1 to show that the call sets it to 0 even though it is not implemented.
    uint64_t size = 1;
    EXPECT_RESULT(E_NOTIMPL, Face<IPersistStream>()->GetSizeMax(&size));
    EXPECT_EQ(size, 0U);
    EXPECT_TRUE(Ask(&IDocumentVersionSupport::IsSupportedAtVersion, 0));
    EXPECT_FALSE(Ask(&IDocumentVersionSupport::GetSubstituteForVersion, 0));

    const auto extensions = Face<ITableExtensions>();
    const auto extension = MakeUid(CLSID_Map);
    EXPECT_OK(extensions->AddExtension(extension));
    // The same object may be added twice and takes two places. Removing index 0 later takes away
    // one entry, not both.
    EXPECT_OK(extensions->AddExtension(extension));
    EXPECT_EQ(Ask(&ITableExtensions::GetExtensionCount), 2);
    EXPECT_TRUE(SameObject(Ask(&ITableExtensions::GetExtension, 1), extension));
    // The indexes just outside a list of two. A failed call must leave a null result.
    for (const int32_t index : {-1, 2}) {
        ComPtr<IUnknown> out = extension;
        EXPECT_RESULT(DISP_E_BADINDEX, extensions->GetExtension(index, out.Put()));
        EXPECT_FALSE(out);
    }
    EXPECT_RESULT(DISP_E_BADINDEX, extensions->RemoveExtension(2));
    EXPECT_OK(extensions->RemoveExtension(0));
    EXPECT_EQ(Ask(&ITableExtensions::GetExtensionCount), 1);

    const auto join = Relate(parcels_, "owner", owners_, "id");
    const auto before = Face<IPrevDefExpressionImpl>();
    EXPECT_OK(before->SavePrevDefExpression(join, Text("owner = 1")));
    // The expression is looked up with a newly made relationship class, so the match is by
    // equality and not by object identity.
    EXPECT_EQ(Ask(&IPrevDefExpressionImpl::GetPrevDefExpression, Relate(parcels_, "owner", owners_, "id")),
              u"owner = 1");
    EXPECT_OK(before->RemovePrevDefExpression(join));
    EXPECT_RESULT(S_FALSE, before->RemovePrevDefExpression(join));
    EXPECT_EQ(Ask(&IPrevDefExpressionImpl::GetPrevDefExpression, join), u"");
}

TEST_F(TableBinding, ADataSourceJoinAndRelatesAreReachedByTheirNames) {
    const auto layer = Face<IDataLayer>();
    EXPECT_RESULT(E_POINTER, layer->SetDataSourceName(nullptr));
    // A valid name, but of a relationship class and not of a table.
    EXPECT_RESULT(E_FAIL, layer->SetDataSourceName(FullName(Relate(parcels_, "owner", owners_, "id"))));
    const auto nowhere = MakeDatasetName(CLSID_TableName, u"nowhere.gpkg", u"t").As<IName>();
    EXPECT_FALSE(Ask(&IDataLayer::IsDataSourceSupported, nowhere));
    EXPECT_TRUE(Ask(&IDataLayer::IsDataSourceSupported, FullName(owners_)));
    EXPECT_TRUE(FAILED(layer->SetDataSourceName(nowhere)));
    EXPECT_EQ(Ask(&IStandaloneTable::GetTable), parcels_);
    ASSERT_OK(layer->SetDataSourceName(FullName(owners_)));
    EXPECT_EQ(Dump(table_, u"name"), "Ann; Bo");
    ASSERT_OK(table_->SetTable(parcels_));

    // A join dropped and made again from its name.
    ASSERT_OK(JoinOwners());
    const auto joins = Face<IDataSourceHelperJoins>();
    // The name has to be fetched while the join exists, because GetJoinName fails once it is
    // dropped.
    const auto join_name = Get(joins, &IDataSourceHelperJoins::GetJoinName);
    ASSERT_OK(Join(nullptr));
    EXPECT_RESULT(E_FAIL, joins->GetJoinName(ComPtr<IJoinName>().Put()));
    EXPECT_OK(joins->SetJoinName(join_name));
    EXPECT_EQ(Dump(table_, u"parcels.name,owners.name"), "a,Ann; A,Bo; b,Ann; c,null");

    // Two relates that open, and one whose table has gone.
    const auto lots = MakeLots();
    AddRelate(Relate(Shown(), "parcels.owner", towns_, "id"));
    AddRelate(Relate(owners_, "town", towns_, "id"));
    const auto gone = Relate(Shown(), "parcels.owner", lots, "owner");
    AddRelate(gone);
    // Both the name and the saved bytes are taken before lots is deleted, as there is nothing to
    // compare with afterwards.
    const auto gone_name = FullName(gone);
    const std::string saved = SaveBytes(table_);
    ASSERT_OK(As<IDataset>(lots)->Delete());
    ASSERT_OK(LoadBytes(table_, saved));
    const auto relates = Face<IDataSourceHelperRelates>();
    // The count covers the two open relates and the pending one, which keeps its place at index 2.
    // Valid indexes are thus 0 to 2.
    EXPECT_EQ(Ask(&IDataSourceHelperRelates::GetRelateNameCount), 3);
    EXPECT_TRUE(EqualObjects(Ask(&IDataSourceHelperRelates::GetRelateName, 2), gone_name));
    EXPECT_TRUE(EqualObjects(Ask(&IDataSourceHelperRelates::GetRelateName, 0), FullName(OpenRelates()[0])));
    for (const int32_t index : {-1, 3}) {
        EXPECT_RESULT(E_INVALIDARG, relates->GetRelateName(index, ComPtr<IRelationshipClassName>().Put()));
    }
    EXPECT_EQ(SaveBytes(table_), saved) << "the relate that could not be opened is saved again";
}

TEST(LayerBase, TheComponentExportsItsCopyOperationsAndItsTableOfMethods) {
    void* const component = dlopen(BuiltFile("lib/liboxarCarto.so").c_str(), RTLD_NOW);
    // This has to stop the test: on glibc a null handle makes dlsym search the whole process, so
    // the checks below could pass without the component.
    ASSERT_TRUE(component);
    // In the Itanium C++ ABI these are the base object copy constructor, which derived classes
    // call, the copy assignment operator and the virtual table.
    for (const char* symbol : {"_ZN4oxar18CInternalLayerBaseC2ERKS0_", "_ZN4oxar18CInternalLayerBaseaSERKS0_",
                               "_ZTVN4oxar18CInternalLayerBaseE"}) {
        EXPECT_TRUE(dlsym(component, symbol)) << symbol;
    }
    dlclose(component);
}

}  // namespace
}  // namespace oxar::test

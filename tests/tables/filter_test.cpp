/// The effective filter, forwarding and the selection.
#include "oxar/suite/basics.h"
#include "oxar/suite/selection.h"
#include "oxar/suite/time.h"
#include "support/extended_objects.h"
#include "tables/table_fixture.h"

namespace oxar::test {
namespace {

// Runs a standalone table against three small base tables and checks which rows come through once
// the caller's clause, the definition query, the time restriction and the join have all had their
// say. The tests change `table_` through one interface, then read it back through another or
// straight from `parcels_`, which shows whether a restriction or a write reached the base table.
// Events are observed with sinks that `Listen` attaches to whatever `table_` is at that moment.
// The last tests check which table answers a call, what happens with no table at all, and how an
// option of the source is passed on.
class TableFilter : public TableTest {
protected:
    struct Sink final : CountedObject<ISelectionEvents, IDefinitionQueryEvents> {
        HRESULT OnSelectionChanged() override {
            ++selections;
            // The count goes up before the callback runs, so an event is counted even if the
            // callback throws. The exception is not caught here and leaves through the event call,
            // which the join test uses on purpose.
            if (on_selection) on_selection();
            return S_OK;
        }
        HRESULT OnDefinitionQueryChanged(IUnknown* table) override {
            // The pointer is stored without a reference and serves for comparing identity, not for
            // calling through.
            definitions.push_back(table);
            return S_OK;
        }

        int selections = 0;
        std::vector<IUnknown*> definitions;
        std::function<void()> on_selection;
    };

    ComPtr<Sink> Listen() {
        const auto sink = Make<Sink>();
        // One sink serves both connection points. The cookies are dropped, so nothing here ends
        // the subscriptions. The connection points hold the sink themselves: a caller may discard
        // the returned pointer, as `Listen()->on_selection = ...` does, and still get its events.
        for (const IID& events : {ISelectionEvents::kIid, IDefinitionQueryEvents::kIid}) {
            DWORD cookie = 0;
            EXPECT_OK(Ask(&IConnectionPointContainer::FindConnectionPoint, events)->Advise(sink->AsUnknown(), &cookie));
        }
        return sink;
    }

    static ComPtr<ITimeExtent> Year2021() {
        auto year = Create<ITimeExtent>(CLSID_TimeExtent);
        // Times are day numbers as in OLE Automation dates: 44197 is 1 January 2021 and 44561 is
        // 31 December 2021.
        year->SetTimes(44197, 44561);
        return year;
    }

    bool HasSelection() const { return Ask(&ITableSelection2::HasSelection); }
};

// An empty side leaves the other clause as it is, without brackets. Clauses that differ just in
// letter case, outer spaces or outer brackets count as one, and the caller's spelling is kept: "
// (status = 1) " absorbs "STATUS = 1". Inside quotes letter case matters, so 'a' and 'A' are two
// conditions and get joined with AND.
TEST_F(TableFilter, TheCallersClauseAndTheDefinitionQueryMerge) {
    const struct {
        const char *own, *definition;
        const WCHAR* merged;
    } cases[] = {
        {"x = 1", "", u"x = 1"},
        {"", "x = 1", u"x = 1"},
        {"R = 'A'", "S = 1", u"( R = 'A' ) AND ( S = 1 )"},
        {" (status = 1) ", "STATUS = 1", u" (status = 1) "},
        {"n = 'it''s' and x = 1", "N = 'it''s' AND X = 1", u"n = 'it''s' and x = 1"},
        {"N='a'", "N='A'", u"( N='a' ) AND ( N='A' )"},
    };
    for (const auto& test : cases) {
        Define(test.definition);
        const auto filter = Where(test.own);
        // The merge is written into the filter that was passed in, in contrast to a search, which
        // leaves its caller's filter alone.
        EXPECT_OK(Face<IDisplayTableImpl>()->ApplyDisplayFilter(nullptr, filter));
        EXPECT_EQ(Get(filter, &IQueryFilter::GetWhereClause), test.merged);
    }
}

TEST_F(TableFilter, ClauseDefinitionQueryAndTimeRestrictASearchTogether) {
    Face<ITimeTableDefinition>()->put_StartTimeFieldName(Text("sold"));
    // The OR makes precedence matter: joined to "area < 35" without brackets, the AND would bind
    // to "owner = 9" alone. "A" belongs to owner 2 and drops out here.
    Define("owner = 1 OR owner = 9");
    EXPECT_EQ(Dump(table_, u"name"), "a; b; c");

    const auto timed = Where("area < 35");
    timed.As<IFilterTime>()->SetTimeValue(Year2021());
    // Three restrictions leave one row: "A" fails the definition query, "c" fails the area, and
    // "a" was sold before 2021. The time value carried by the filter counts even though the
    // table's own use of time is still off.
    EXPECT_EQ(Dump(table_, u"name", timed), "b");
    EXPECT_EQ(Ask(&ITable::GetRowCount, timed), 1);
    EXPECT_EQ(Get(timed, &IQueryFilter::GetWhereClause), u"area < 35") << "a search works on a copy";

    const auto time = Face<ITimeDisplayTable2>();
    const auto filter = Where("area < 35");
    EXPECT_OK(time->RestrictFilterToTime(Year2021(), filter));
    // While the table does not use time, both calls succeed and leave the filter as it was, even
    // with a null time filter. The same null argument is an error once time is switched on below.
    EXPECT_OK(time->RestrictFilterToTimeFilter(nullptr, filter));
    // This dump goes to the base table, so it shows what the filter itself contains. "A" is
    // present, which means that the definition query was not merged in either.
    EXPECT_EQ(Dump(parcels_, u"name", filter), "a; A; b") << "the table does not use time yet";

    Face<ITimeData>()->put_UseTime(VARIANT_TRUE);
    EXPECT_RESULT(E_INVALIDARG, time->RestrictFilterToTimeFilter(nullptr, filter));
    EXPECT_OK(time->RestrictFilterToTime(Year2021(), filter));
    EXPECT_EQ(Dump(parcels_, u"name", filter), "b");

    Face<ITimeDataDisplay>()->put_TimeDataCumulative(VARIANT_TRUE);
    // Cumulative display takes everything up to the end of the extent, so "a", sold before 2021,
    // joins "b".
    EXPECT_EQ(Dump(table_, u"name", timed), "a; b");
}

TEST_F(TableFilter, TheTimeIsTakenInTheZoneOfTheDataAndLessItsOffset) {
    const auto zone = [](int32_t hours) {
        const auto reference = Create<ITimeReference>(CLSID_TimeReference);
        // The offset is set in minutes, hence the factor of 60.
        reference->SetUtcOffset(hours * 60);
        return reference;
    };
    // From 20:00 to 23:00 universal time on the eve of the sale of "A".
    const auto evening = Create<ITimeExtent>(CLSID_TimeExtent);
    evening->SetTimes(44205 + 20 / 24.0, 44205 + 23 / 24.0);
    evening->SetTimeReference(zone(0));
    // A fresh filter is made for each call while `evening` stays the same, so a change in the
    // result comes from the table's time settings alone.
    const auto found = [&] {
        const auto filter = Where("");
        filter.As<IFilterTime>()->SetTimeValue(evening);
        return Dump(table_, u"name", filter);
    };
    Face<ITimeTableDefinition>()->put_StartTimeFieldName(Text("sold"));
    EXPECT_EQ(found(), "");

    Face<ITimeDimensionDefinition>()->put_TimeDimensionName(Text("t"));
    // At two hours ahead of universal time the extent becomes 22:00 to 01:00. It now crosses the
    // midnight on which "A" was sold.
    Face<ITimeDimensionDefinition>()->putref_TimeReference(zone(2));
    EXPECT_EQ(found(), "A");
    // With both references set, the one on the table definition decides. At one hour behind, the
    // extent is 19:00 to 22:00 and stops short of midnight.
    Face<ITimeTableDefinition>()->putref_TimeReference(zone(-1));
    EXPECT_EQ(found(), "");
    Face<ITimeDataDisplay>()->put_TimeOffsetUnits(oxarHours);
    // The offset is subtracted from the extent: 19:00 to 22:00 less minus three hours is 22:00 to
    // 01:00, which reaches the sale again. Adding it would give 16:00 to 19:00 and find nothing.
    Face<ITimeDataDisplay>()->put_TimeOffset(-3);
    EXPECT_EQ(found(), "A");
}

TEST_F(TableFilter, WritesObeyTheDefinitionQueryAndCursorsAreTheBaseTables) {
    Define("owner = 1");
    // "A", "b" and "c" are all larger than 15, but "b" alone also has owner 1, so it is the one
    // row deleted.
    EXPECT_OK(Face<ITable>()->DeleteSearchedRows(Where("area > 15")));
    EXPECT_EQ(Dump(parcels_, u"name"), "a; A; c");

    ASSERT_OK(JoinOwners());
    // No filter is given, yet the cursor must stop at the rows of owner 1. That leaves just "a" to
    // delete; an unrestricted cursor would empty the table. The join is in place to show that the
    // rows can still be deleted through it.
    const auto cursor = Ask(&ITable::Update, nullptr, VARIANT_FALSE);
    while (Get(cursor, &ICursor::NextRow)) EXPECT_OK(cursor->DeleteRow());
    EXPECT_EQ(Dump(parcels_, u"name"), "A; c");
    EXPECT_TRUE(Ask(&ITable::Insert, VARIANT_FALSE));
}

TEST_F(TableFilter, AFilterThatCannotBeCopiedReachesNoRow) {
    // This filter lacks `IClone`, so the table cannot make the private copy into which it merges
    // its own restrictions.
    const auto filter = As<IQueryFilter>(Make<Without>(CLSID_QueryFilter, std::vector{IClone::kIid}));
    filter->SetWhereClause(Text("owner = 9"));
    Select("owner = 1");
    EXPECT_RESULT(E_FAIL, Face<ITable>()->DeleteSearchedRows(filter));
    EXPECT_RESULT(E_FAIL, Face<ITableSelection>()->SelectRows(filter, SelectionMethod::New, VARIANT_FALSE));
    EXPECT_EQ(Dump(parcels_, u"name"), "a; A; b; c");
    // Even the method `New` keeps the old selection here, because the failure comes before any
    // search begins. A clause that fails during the search empties it instead.
    EXPECT_EQ(Selected(), (Ids{1, 3}));
}

TEST_F(TableFilter, SelectionsCombineByMethod) {
    // Each case starts from rows 1 and 2 and applies a search that finds 2 and 3. Toggle, for
    // example, drops the shared 2 and gives 1 and 3. The value 7 lies outside the named methods
    // and is expected to act like `Add`.
    const std::pair<SelectionMethod, Ids> cases[] = {
        {SelectionMethod::New, {2, 3}},    {SelectionMethod::Add, {1, 2, 3}}, {SelectionMethod::Subtract, {1}},
        {SelectionMethod::Intersect, {2}}, {SelectionMethod::Toggle, {1, 3}}, {SelectionMethod{7}, {1, 2, 3}},
    };
    for (const auto& [method, expected] : cases) {
        Select("area < 25");
        EXPECT_OK(Select("area IN (20, 30)", method));
        EXPECT_EQ(Selected(), expected);
    }
    // The last argument limits the search to one row, so a null filter selects row 1 and not all
    // four.
    EXPECT_OK(Face<ITableSelection>()->SelectRows(nullptr, SelectionMethod::New, VARIANT_TRUE));
    EXPECT_EQ(Selected(), Ids{1});
}

TEST_F(TableFilter, ASelectionShowsThroughTheJoinAlreadyInsideItsEvent) {
    ASSERT_OK(JoinOwners(kJoinMatchingRows));
    // The first sink throws at every event. The second must still fill `seen`, and `Select` must
    // still succeed, so an exception may not escape the table or cut the notification short.
    Listen()->on_selection = [] { throw std::runtime_error("a careless sink"); };
    Texts seen;
    Listen()->on_selection = [&] {
        // The display set is read from inside the event, so it must already reflect the change
        // that is being announced.
        const auto rows =
            Get(Ask(&IDisplayTable::GetDisplaySelectionSet), &ISelectionSet::Search, nullptr, VARIANT_TRUE);
        seen.push_back(DumpCursor(rows, u"parcels.name,owners.name") + (HasSelection() ? " had" : ""));
    };

    EXPECT_OK(Select("owners.name = 'Bo'"));
    EXPECT_OK(Face<ITableSelection>()->AddRowToSelection(Ask(&ITable::GetRow, 1)));
    EXPECT_OK(Select("parcels.area = 20", SelectionMethod::Subtract));
    // The selection itself belongs to the base table, while the display set below belongs to the
    // joined one. Asking for the display set twice must give the same object.
    EXPECT_TRUE(SameObject(Get(Ask(&ITableSelection::GetSelectionSet), &ISelectionSet::GetTable), parcels_));
    EXPECT_EQ(Ask(&IDisplayTable::GetDisplaySelectionSet), Ask(&IDisplayTable::GetDisplaySelectionSet));

    ASSERT_OK(JoinOwners(kJoinKeepAllRows));
    EXPECT_TRUE(SameObject(Get(Ask(&IDisplayTable::GetDisplaySelectionSet), &ISelectionSet::GetTable), Shown()));
    EXPECT_OK(Face<ITableSelection>()->ClearSelection());
    // Four events are expected, one for each change of selection; joining again adds none. In the
    // first event `HasSelection` still answers no, although the display set already yields "A".
    EXPECT_EQ(seen, (Texts{"A,Bo", "a,Ann; A,Bo had", "a,Ann had", ""}));
}

TEST_F(TableFilter, ANewDefinitionQueryIsAnnouncedAndNarrowsTheSelection) {
    ASSERT_OK(JoinOwners());
    Select("");
    const auto sink = Listen();
    Define("parcels.area > 0");
    Define("parcels.area > 0");
    // Setting the same query twice is announced once, and the event passes the table's own
    // identity. All rows satisfy "area > 0", so the selection stays whole and raises no event.
    EXPECT_EQ(sink->definitions, std::vector{Face<IUnknown>().Get()});
    EXPECT_EQ(sink->selections, 0);

    Define("owners.name = 'Ann'");
    EXPECT_EQ(sink->selections, 1);
    // Rows 2 and 4 are not Ann's. They leave the selection, and this is announced exactly once.
    EXPECT_EQ(Selected(), (Ids{1, 3}));
}

TEST_F(TableFilter, AFailedSearchOrCombinationKeepsTheSelectionUnlessItWasToBeNew) {
    Select("owner = 1");
    const auto sink = Listen();
    ComPtr<ICursor> cursor;
    EXPECT_TRUE(FAILED(Face<ITable>()->Search(Where("no such = "), VARIANT_TRUE, cursor.Put())));
    EXPECT_TRUE(FAILED(Select("no such = ", SelectionMethod::Add)));
    EXPECT_EQ(Selected(), (Ids{1, 3}));
    EXPECT_EQ(sink->selections, 0);

    // A translator that was never initialised fails whatever is asked of it.
    const auto broken = Create<ISelectionSet>(CLSID_SelectionTranslator);
    Face<ITableSelection>()->SetSelectionSet(broken);
    EXPECT_TRUE(FAILED(Select("owner = 1", SelectionMethod::Add)));
    // `Add` has to combine with the broken set and fails, so that very set stays in place. The
    // single event counted next comes from `SetSelectionSet`.
    EXPECT_EQ(Ask(&ITableSelection::GetSelectionSet), broken);
    EXPECT_EQ(sink->selections, 1);

    // A new selection gives up the old one even if its search fails. The result is an empty set
    // that still counts as a selection, and the change is announced.
    EXPECT_TRUE(FAILED(Select("no such = ")));
    EXPECT_EQ(Selected(), Ids{});
    EXPECT_TRUE(HasSelection());
    EXPECT_EQ(sink->selections, 2);
}

TEST_F(TableFilter, EachTableCallGoesToTheTableThatHoldsItsRows) {
    const auto own = Face<ITable>();
    const auto dataset = Face<IDataset>();
    const auto field_count = [](ITable* table) { return Get(Get(table, &IClass::GetFields), &IFields::GetFieldCount); };
    // Compares the standalone table with the table expected to hold its rows. It relies on "area >
    // 15" being the definition query, since the unfiltered display search is compared with that
    // clause applied by hand.
    const auto expect_answers_of = [&](ITable* holder, std::u16string_view name) {
        EXPECT_EQ(field_count(own), field_count(holder));
        EXPECT_EQ(Get(own, &IClass::HasObjectIds), Get(holder, &IClass::HasObjectIds));
        EXPECT_EQ(Get(own, &IClass::GetObjectIdFieldName), Get(holder, &IClass::GetObjectIdFieldName));
        EXPECT_TRUE(Get(own, &ITable::CreateRowBuffer));
        EXPECT_EQ(Get(Get(own, &ITable::GetRow, 3), &IRow::GetValue, 1).ToText(),
                  Get(Get(holder, &ITable::GetRow, 3), &IRow::GetValue, 1).ToText());
        EXPECT_EQ(DumpCursor(Ask(&IDisplayTable::SearchDisplayTable, nullptr, VARIANT_FALSE), name),
                  Dump(holder, name, Where("area > 15")));
        // The dataset is the base table's, joined or not.
        EXPECT_EQ(Get(dataset, &IDataset::GetSecondName), Get(As<IDataset>(parcels_), &IDataset::GetSecondName));
        EXPECT_EQ(Get(dataset, &IDataset::GetDatasetType), Get(As<IDataset>(parcels_), &IDataset::GetDatasetType));
    };
    Define("area > 15");
    expect_answers_of(parcels_, u"name");

    // Writes reach the base table, through the definition query.
    const auto extra = Create<IFieldEdit>(CLSID_Field);
    extra->SetName(Text("extra"));
    extra->SetType(FieldType::Integer);
    ASSERT_OK(own->AddField(extra));
    EXPECT_GE(Get(parcels_, &IClass::FindField, Text("extra")), 0);
    const auto buffer = Ask(&ITable::CreateRowBuffer);
    buffer->SetValue(Ask(&ITable::FindField, Text("owner")), Variant(5));
    const auto owner_one = Where("owner = 1");
    // The buffer has just the owner filled in, and the subfields name the same one. The dump
    // checks that names survive. Row "a" has owner 1 too, but is too small for the definition
    // query and keeps its owner.
    owner_one->SetSubFields(Text("owner"));
    EXPECT_OK(own->UpdateSearchedRows(owner_one, buffer));
    EXPECT_EQ(Dump(parcels_, u"name,owner"), "a,1; A,2; b,5; c,9");
    EXPECT_OK(own->DeleteField(
        Get(Get(parcels_, &IClass::GetFields), &IFields::GetField, Get(parcels_, &IClass::FindField, Text("extra")))));
    EXPECT_LT(Get(parcels_, &IClass::FindField, Text("extra")), 0);

    ASSERT_OK(JoinOwners());
    expect_answers_of(Shown(), u"parcels.name");

    // Without a table, every call that needs one fails.
    table_ = Create<IStandaloneTable>(CLSID_StandaloneTable);
    const auto none = Face<ITable>();
    const auto nothing = Face<IDataset>();
    VARIANT_BOOL flag = VARIANT_FALSE;
    int32_t count = 0;
    BString text;
    DatasetType type{};
    ComPtr<IFields> fields;
    ComPtr<IRow> row;
    ComPtr<ICursor> cursor;
    ComPtr<ISelectionSet> set;
    ComPtr<IName> name;
    ComPtr<IWorkspace> workspace;
    // All the calls run, in the order written, before the first result is checked. They may share
    // out parameters because nothing reads those afterwards. `AddIndex(nullptr)` shows that the
    // missing table is reported as E_FAIL even with a null argument.
    for (const HRESULT result :
         {none->GetFields(fields.Put()),
          none->HasObjectIds(&flag),
          none->GetObjectIdFieldName(text.Put()),
          none->AddField(extra),
          none->DeleteField(extra),
          none->AddIndex(nullptr),
          none->CreateRowBuffer(row.Put()),
          none->GetRow(1, row.Put()),
          none->UpdateSearchedRows(nullptr, buffer),
          none->DeleteSearchedRows(nullptr),
          none->GetRowCount(nullptr, &count),
          none->Search(nullptr, VARIANT_FALSE, cursor.Put()),
          none->Update(nullptr, VARIANT_FALSE, cursor.Put()),
          none->Insert(VARIANT_FALSE, cursor.Put()),
          none->Select(nullptr, SelectionType::Automatic, SelectionOption::All, nullptr, set.Put()),
          Face<IDisplayTable>()->SearchDisplayTable(nullptr, VARIANT_FALSE, cursor.Put()),
          Face<IDisplayTable>()->SelectDisplayTable(nullptr, SelectionType::Automatic, SelectionOption::All, nullptr,
                                                    set.Put()),
          nothing->GetFullName(name.Put()),
          nothing->GetSecondName(text.Put()),
          nothing->GetDatasetType(&type),
          nothing->GetWorkspace(workspace.Put()),
          nothing->Delete()}) {
        EXPECT_RESULT(E_FAIL, result);
    }
}

/// A standalone table over the parcels that also offers an option of its source.
class OptionedTable final : public Extended<ITableSourceOption> {
public:
    OptionedTable(ITable* table, VARIANT_BOOL flag, ComPtr<IUnknown> object)
        : Extended(CLSID_StandaloneTable), flag_(flag), object_(std::move(object)) {
        Real<IStandaloneTable>()->SetTable(table);
    }

    // Hands out the object whatever the flag says, so it is up to the table under test to hide it
    // while the option is off.
    HRESULT GetOptionObject(IUnknown** object) override { return object_.CopyTo(object); }
    HRESULT GetOptionFlag(VARIANT_BOOL* flag) override { return CopyOut(flag_, flag); }

private:
    VARIANT_BOOL flag_;
    ComPtr<IUnknown> object_;
};

TEST_F(TableFilter, TheSourceOptionIsTheBaseTablesAndItsObjectOnlyWhileItIsOn) {
    const auto option = Create<IUnknown>(CLSID_PropertySet);
    struct Case {
        ComPtr<ITable> base;
        VARIANT_BOOL flag;
        bool has_object;
    };
    // The first base offers no option, the second has one that is off, and the third has one that
    // is on. Just the third may show its object.
    const Case cases[] = {
        {parcels_, VARIANT_FALSE, false},
        {As<ITable>(Make<OptionedTable>(parcels_, VARIANT_FALSE, option)), VARIANT_FALSE, false},
        {As<ITable>(Make<OptionedTable>(parcels_, VARIANT_TRUE, option)), VARIANT_TRUE, true},
    };
    for (const auto& [base, flag, has_object] : cases) {
        ASSERT_OK(table_->SetTable(base));
        const auto display = Face<IDisplayTableImpl>();
        EXPECT_EQ(Get(display, &IDisplayTableImpl::GetSourceOptionFlag), flag);
        EXPECT_EQ(Get(display, &IDisplayTableImpl::GetSourceOptionObject), has_object ? option : nullptr);
        EXPECT_RESULT(E_POINTER, display->GetSourceOptionFlag(nullptr));
        EXPECT_RESULT(E_POINTER, display->GetSourceOptionObject(nullptr));
    }
}

}  // namespace
}  // namespace oxar::test

/*
 * Runs Dissolve on small tables and layers and checks the groups, summaries, merged shapes and
 * failures. Rows are sorted by a key field, each run of equal keys becomes one output row, and a
 * list of entries such as Sum.pop says what to work out for it. The helper in DissolveTest always
 * groups by state, and results are read back through Stored(). Where a test needs the sort or the
 * polygons to misbehave, ReplacedClass puts a wrapper in the place of the suite's class, and it
 * must stay alive for as long as the run that is to meet it.
 */
#include <chrono>
#include <condition_variable>
#include <mutex>

#include "oxar/suite/geometry_operators.h"
#include "support/extended_objects.h"
#include "tool_test.h"

namespace oxar::test {
namespace {

using Areas = std::vector<double>;

/// A real sort whose rows break off after the first, or that hands out none at all.
class BrokenSort final : public CountedObject<ITableSort> {
public:
    BrokenSort(ITableSort* real, bool gives_rows) : real_(real), gives_rows_(gives_rows) {}

    HRESULT SetTable(ITable* table) override { return real_->SetTable(table); }
    HRESULT SetFields(BSTR fields) override { return real_->SetFields(fields); }
    HRESULT SetAscending(BSTR field, VARIANT_BOOL ascending) override { return real_->SetAscending(field, ascending); }
    HRESULT SetSelectionSet(ISelectionSet* selection) override { return real_->SetSelectionSet(selection); }
    HRESULT Sort(ITrackCancel* tracker) override { return real_->Sort(tracker); }
    // The sort itself is done for real, so the failure comes only when its result is fetched or
    // read.
    HRESULT GetRows(ICursor** cursor) override {
        const auto rows = gives_rows_ ? WithFault(Get(real_, &ITableSort::GetRows), Fault::SecondRead) : nullptr;
        return CopyOut(rows.Get(), cursor);
    }

private:
    ComPtr<ITableSort> real_;
    bool gives_rows_;
};

/// Holds back the union of one group, told by its number of shapes, until the unions of a number of other groups are
/// done, or for a long time at most.
struct UnionGate {
    // Groups are told apart by size alone, so no other group in the test may have this many
    // shapes.
    int32_t held_shapes = 0;
    int others_to_wait_for = 0;
    std::mutex mutex;
    std::condition_variable other_done;
    // Counted under the mutex, and without the held union itself.
    int others_done = 0;
    bool waited_in_vain = false;
};

/// A real polygon whose union passes the gate.
class GatedPolygon final : public CountedObject<ITopologicalOperator> {
public:
    GatedPolygon(ComPtr<IUnknown> real, UnionGate& gate) : real_(std::move(real)), gate_(gate) {}

    // Everything but these two interfaces is answered by the real polygon, so the tool can use it
    // as a geometry. A pointer got that way leads on to the real object and past the gate, so the
    // union must be asked of this one.
    HRESULT QueryInterface(REFIID iid, void** object) override {
        if (iid == IUnknown::kIid || iid == ITopologicalOperator::kIid)
            return CountedObject::QueryInterface(iid, object);
        return real_->QueryInterface(iid, object);
    }

    // The held union waits before it does its work, the others count themselves after theirs.
    // Waiting releases the mutex, so the others can go on counting, and the condition also sees
    // those that were done before the wait began. If the unions ran strictly in turn, the wait
    // would end after ten seconds and be noted as in vain.
    HRESULT ConstructUnion(IGeometrySource* source) override {
        const bool held =
            Get(As<IGeometryCollection>(source), &IGeometryCollection::GetGeometryCount) == gate_.held_shapes;
        if (held) {
            std::unique_lock lock(gate_.mutex);
            gate_.waited_in_vain = !gate_.other_done.wait_for(
                lock, std::chrono::seconds(10), [&] { return gate_.others_done >= gate_.others_to_wait_for; });
        }
        const HRESULT united = Real()->ConstructUnion(source);
        if (!held) {
            const std::scoped_lock lock(gate_.mutex);
            ++gate_.others_done;
            gate_.other_done.notify_all();
        }
        return united;
    }
    HRESULT GetBoundary(IGeometry** boundary) override { return Real()->GetBoundary(boundary); }
    HRESULT Buffer(double distance, IGeometry** buffer) override { return Real()->Buffer(distance, buffer); }
    HRESULT Clip(IEnvelope* envelope) override { return Real()->Clip(envelope); }
    HRESULT Difference(IGeometry* other, IGeometry** difference) override {
        return Real()->Difference(other, difference);
    }
    HRESULT Union(IGeometry* other, IGeometry** united) override { return Real()->Union(other, united); }
    HRESULT Intersect(IGeometry* other, IGeometry** common) override { return Real()->Intersect(other, common); }

private:
    ComPtr<ITopologicalOperator> Real() const { return As<ITopologicalOperator>(real_); }

    ComPtr<IUnknown> real_;
    // Held by reference, so the gate must outlive the polygons made with it.
    UnionGate& gate_;
};

// The counties are stored with their keys mixed, so the groups depend on the sort. A has two
// overlapping boxes and one that touches them, C two separate ones, and B neither a shape nor a
// value.
class DissolveTest : public ToolTest {
protected:
    // Unless selected is set, the whole table is dissolved, whatever is selected.
    HRESULT Dissolve(ITable* input, std::u16string_view summaries, IDatasetName* name, bool selected = false) {
        return tool_->Dissolve(input, ToVariantBool(selected), BString(u"state"), BString(summaries), name, nullptr);
    }

    ComPtr<IFeatureClass> counties_ = MakeFeatureClass(workspace_, u"counties", kWebMercator,
                                                       {{u"state"}, {u"name"}, {u"pop", FieldType::SmallInteger}},
                                                       {{BoxWkt(0, 0, 2, 2), "A", "pine", 4},
                                                        {BoxWkt(10, 0, 11, 1), "C", "", 7},
                                                        {BoxWkt(1, 0, 3, 2), "A", "Elm", 2},
                                                        {nullptr, "B", nullptr, nullptr},
                                                        {BoxWkt(20, 0, 21, 1), "C", "ash", nullptr},
                                                        {BoxWkt(3, 0, 4, 2), "A", "Yew", 9}});
    ComPtr<ITable> layer_ = Layer(counties_);
};

// The blanks around an entry and the case of its function do not matter. The key is in the output
// only because Minimum.state asks for it.
TEST_F(DissolveTest, SumsUpEachGroupInTheOrderOfTheKeys) {
    ASSERT_OK(Dissolve(counties_.As<ITable>(),
                       u" Minimum.state , count.pop,SUM.pop,Average.pop,First.pop,Last.pop,Variance.pop,StdDev.pop,"
                       u"Minimum.name,Maximum.name,Sum.name,Average.name",
                       TableName()));
    // A holds 4, 2 and 9: sum 15, average 5. First and Last come out as the least and the
    // greatest, 2 and 9, not as the first and last stored. Nulls are not counted, so C has one
    // value, and B has zeros but no first or last.
    EXPECT_EQ(Dump(Stored(), u"state,Cnt_pop,Sum_pop,Ave_pop,First_pop,Last_pop"),
              "A,3,15,5,2,9; B,0,0,0,null,null; C,1,7,7,7,7");
    // Texts compare without case, an empty one is a value like any other, and their sum is their count.
    EXPECT_EQ(Dump(Stored(), u"Min_name,Max_name,Sum_name"), "Elm,Yew,3; ,,0; ,ash,2");
    // The squared differences from 5 are 1, 9 and 16, and 26 / (3 - 1) = 13. Groups with one value
    // or none get 0 instead of null.
    EXPECT_EQ(Dump(Stored(), u"state", MakeQueryFilter(u"abs(Var_pop - 13) + abs(SD_pop - 3.605551275) < 1e-8")), "A");
    EXPECT_EQ(Dump(Stored(), u"state", MakeQueryFilter(u"Var_pop = 0 AND SD_pop = 0")), "B; C");
    EXPECT_EQ(FieldTexts(Stored(), &IField::GetAliasName),
              "fid state Count_pop Sum_pop Average_pop First_pop Last_pop Variance_pop StdDev_pop First_name Last_name "
              "_name _name");
    const auto sum = Get(Get(Stored(), &IClass::GetFields), &IFields::GetField, IndexOfField(Stored(), u"Sum_pop"));
    // A sum can outgrow the small integers that it is made of, so its field is wider.
    EXPECT_EQ(Get(sum, &IField::GetType), FieldType::Integer);
}

TEST_F(DissolveTest, MergesShapesAndGivesNoneToAGroupWithout) {
    const auto watcher = Watch();
    ASSERT_OK(Dissolve(layer_, u"Dissolve.geom,First.name,Sum.pop", ClassName()));
    // A covers 0 to 4 by 0 to 2 without gaps, which makes one part of 8 with the overlap counted
    // once. The -1 is B, whose row has no shape.
    EXPECT_EQ(AreasOf(Stored()), (Areas{8, -1, 2}));
    EXPECT_EQ(Get(ShapesOf(Stored()).front().As<IPartCollection>(), &IPartCollection::GetPartCount), 1);
    EXPECT_EQ(FieldTexts(Stored()), "fid geom First_name Sum_pop");
    EXPECT_EQ(FieldTexts(Stored(), &IField::GetAliasName), "fid Dissolve_geom name Sum_pop");
    EXPECT_EQ(watcher->messages, (Texts{"Sorting...", "Dissolving..."}));
    EXPECT_EQ(watcher->expected, 6);
    // The union must leave the input's own shapes as they were.
    EXPECT_EQ(AreasOf(counties_), (Areas{4, 1, 4, -1, 1, 2}));
}

TEST_F(DissolveTest, MergesALargeGroupOfPointsIntoOneMultipoint) {
    Rows rows;
    for (int i = 0; i < 1200; ++i) rows.push_back({"POINT (" + std::to_string(i) + " 5)", "A"});
    ASSERT_OK(Dissolve(NewLayer(u"wells", {{u"state"}}, rows), u"Dissolve.geom", ClassName()));
    // Points cannot merge into a point, so the output takes another shape type than its input.
    EXPECT_EQ(Get(Stored().As<IFeatureClass>(), &IFeatureClass::GetShapeType), GeometryType::Multipoint);
    EXPECT_EQ(VerticesOf(ShapesOf(Stored()).at(0)).size(), 1200U);
}

// Large groups are united side by side while the next ones are read; each row still has its own group's union and
// sums, in the order of the keys, among small groups that are united in turn.
TEST_F(DissolveTest, UnitesGroupsSideBySideInTheOrderOfTheKeys) {
    constexpr int kGroups = 30;
    Rows rows;
    Areas areas;
    std::string sums;
    for (int group = kGroups - 1; group >= 0; --group) {
        // A strip of squares, each of them twice; every third group is small.
        const int squares = group % 3 == 0 ? 2 : 10 + group;
        // The keys are sorted as text, so the leading zero is needed to put g02 before g10.
        const std::string key = (group < 10 ? "g0" : "g") + std::to_string(group);
        // i / 2 drops the remainder, so rows 0 and 1 are the same square. Group 29 has 39 squares
        // in 78 rows: area 39, sum 78. The strips are 3 apart and never touch.
        for (int i = 0; i < 2 * squares; ++i)
            rows.push_back({BoxWkt(i / 2, 3 * group, i / 2 + 1, 3 * group + 1), key, 1});
        // The groups are made from the last key to the first, so the expected values are put in
        // front.
        areas.insert(areas.begin(), squares);
        sums.insert(0, (group > 0 ? "; " : "") + std::to_string(2 * squares));
    }
    const auto input = NewLayer(u"strips", {{u"state"}, {u"pop", FieldType::SmallInteger}}, rows);
    ASSERT_OK(Dissolve(input, u"Dissolve.geom,Sum.pop", ClassName()));
    EXPECT_EQ(AreasOf(Stored()), areas);
    EXPECT_EQ(Dump(Stored(), u"Sum_pop"), sums);
    for (const auto& shape : ShapesOf(Stored()))
        EXPECT_EQ(Get(shape.As<IPartCollection>(), &IPartCollection::GetPartCount), 1);
}

// A group whose union takes long holds back the rows after it, but not the unions of the groups after it.
TEST_F(DissolveTest, ASlowUnionLetsTheUnionsOfLaterGroupsGoOn) {
    constexpr int kGroups = 12;
    // Group 0 has the first key and twice the shapes of the others. Its union may go on only when
    // the other eleven are done.
    UnionGate gate{.held_shapes = 40, .others_to_wait_for = kGroups - 1};
    Rows rows;
    Areas areas;
    for (int group = 0; group < kGroups; ++group) {
        const int squares = group == 0 ? gate.held_shapes : 20;
        for (int i = 0; i < squares; ++i)
            rows.push_back({BoxWkt(i, 3 * group, i + 1, 3 * group + 1), "g" + std::to_string(10 + group)});
        areas.push_back(squares);
    }
    const auto input = NewLayer(u"strips", {{u"state"}}, rows);
    // Made before the class is replaced, for the replacement clones it; asking for a new polygon
    // in there would lead back to the replacement.
    const auto prototype = Create<IClone>(CLSID_Polygon);
    {
        const ReplacedClass gated(
            CLSID_Polygon, [&] { return ComPtr<IUnknown>(Make<GatedPolygon>(Get(prototype, &IClone::Clone), gate)); });
        ASSERT_OK(Dissolve(input, u"Dissolve.geom", ClassName()));
    }
    EXPECT_FALSE(gate.waited_in_vain) << gate.others_done;
    // Each of the other groups is united in exactly one call.
    EXPECT_EQ(gate.others_done, kGroups - 1);
    EXPECT_EQ(AreasOf(Stored()), areas);
}

TEST_F(DissolveTest, RepairsCrossingRings) {
    const auto input =
        NewLayer(u"ties", {{u"state"}}, {{"POLYGON ((0 0,2 2,2 0,0 2,0 0))", "A"}, {BoxWkt(1, 0, 3, 2), "A"}});
    ASSERT_OK(Dissolve(input, u"Dissolve.geom", ClassName()));
    // The bow tie has two triangles of 1 each, and the box covers one of them: 2 + 4 - 1 = 5.
    // Unrepaired, its two loops run in opposite directions and their areas cancel out.
    EXPECT_EQ(AreasOf(Stored()), Areas{5});
}

// The selection leaves 4 and 9 of A and 7 of C, all in the west: sum 20, and area 4 + 2 + 1 = 7.
// Names are given with their tables, but the output's fields have plain ones.
TEST_F(DissolveTest, TakesTheSelectionOfAJoinedLayerUnderPlainNames) {
    const auto regions = MakeTable(workspace_, u"regions", {{u"state"}, {u"region"}}, {{"A", "west"}, {"C", "west"}});
    Select(layer_, u"pop > 3");
    Join(layer_, counties_, regions, u"state");
    const auto watcher = Watch();
    ASSERT_OK(tool_->Dissolve(layer_, VARIANT_TRUE, BString(u"regions.region"),
                              BString(u"Dissolve.counties.geom,First.regions.region,Sum.counties.pop"), ClassName(),
                              nullptr));
    EXPECT_EQ(Dump(Stored(), u"region,Sum_pop"), "west,20");
    EXPECT_EQ(AreasOf(Stored()), Areas{7});
    EXPECT_EQ(watcher->expected, 0);
}

TEST_F(DissolveTest, RefusesBadRequestsAndLeavesNothingBehind) {
    // One bad entry spoils the whole list. Ave is how the output's field is named, not a function
    // that can be asked for.
    for (const auto* list : {u"", u" , ,", u"pop", u".pop", u"Sum.area", u"Ave.pop", u"Sum.pop,Median.pop"}) {
        EXPECT_RESULT(E_FAIL, Dissolve(layer_, list, TableName())) << ToUtf8(list);
    }
    const auto table = MakeTable(workspace_, u"table", {{u"state"}}, {{"A"}});
    EXPECT_RESULT(E_POINTER, Dissolve(nullptr, u"Sum.pop", TableName()));
    EXPECT_RESULT(E_POINTER, Dissolve(layer_, u"Sum.pop", nullptr));
    EXPECT_RESULT(E_INVALIDARG,
                  Dissolve(MakeTable(workspace_, u"keyless", {{u"a"}}, {{"A"}}), u"Count.a", TableName()));
    EXPECT_RESULT(E_INVALIDARG, Dissolve(table, u"Count.state", ClassName()));
    EXPECT_RESULT(E_FAIL, Dissolve(table, u"Dissolve.state", TableName()));
    // The same shapes can be merged through a layer, but not from the bare class.
    EXPECT_RESULT(E_FAIL, Dissolve(counties_.As<ITable>(), u"Dissolve.geom", ClassName()));
    // The layer has no selection, and asking for one must not fall back on all rows.
    EXPECT_RESULT(E_FAIL, Dissolve(layer_, u"Sum.pop", TableName(), true));
    EXPECT_RESULT(E_FAIL, Dissolve(NewLayer(u"empty", {{u"state"}}, {}), u"Dissolve.geom", ClassName()));
    // A read that fails during the sort comes back as a stop, unlike one among the sorted rows,
    // which keeps its own error.
    EXPECT_RESULT(E_ABORT, Dissolve(WithFault(table, Fault::SecondRead), u"Count.state", TableName()));
    EXPECT_FALSE(Stored());
}

TEST_F(DissolveTest, AStopRemovesANewOutputButNotOneThatWasThere) {
    constexpr int kChecksOfTheSort = 6;
    // The first stop falls within the sort, the second while the groups are being written, when
    // there is already an output to remove.
    for (const int checks : {2, kChecksOfTheSort + 3}) {
        Watch(checks);
        EXPECT_RESULT(E_ABORT, Dissolve(layer_, u"First.state", TableName()));
        EXPECT_FALSE(Stored());
    }
    Watch();
    ASSERT_OK(Dissolve(layer_, u"First.state", TableName()));
    Watch(kChecksOfTheSort + 3);
    EXPECT_RESULT(E_ABORT, Dissolve(layer_, u"First.state", TableName()));
    EXPECT_RESULT(E_ABORT, Dissolve(layer_, u"Sum.pop", TableName()));
    // The stopped runs add one row to the three that were there, and it stays.
    EXPECT_EQ(Dump(Stored(), u"state"), "A; B; C; A");
}

TEST_F(DissolveTest, ABrokenOrMissingSortIsAFailureThatRemovesTheOutput) {
    // Created before the class is replaced, so that it is a working sort.
    const auto real = Create<ITableSort>(CLSID_TableSort);
    for (const bool gives_rows : {true, false}) {
        const ReplacedClass sorts(CLSID_TableSort,
                                  [&] { return ComPtr<IUnknown>(Make<BrokenSort>(real, gives_rows)->AsUnknown()); });
        EXPECT_RESULT(gives_rows ? kInjected : E_FAIL, Dissolve(layer_, u"Sum.pop", TableName()));
        EXPECT_FALSE(Stored());
    }
    // Without a maker the class cannot be created at all.
    const ReplacedClass no_sorts(CLSID_TableSort);
    EXPECT_RESULT(E_FAIL, Dissolve(layer_, u"Sum.pop", TableName()));
    EXPECT_FALSE(Stored());
}

// Each group has a single point, and even that needs a multipoint to go into.
TEST_F(DissolveTest, WithoutTheClassOfTheMergedShapeTheGroupFails) {
    const auto wells = NewLayer(u"wells", {{u"state"}}, {{"POINT (0 0)", "A"}, {"POINT (1 1)", "B"}});
    const ReplacedClass no_multipoints(CLSID_Multipoint);
    EXPECT_RESULT(E_FAIL, Dissolve(wells, u"Dissolve.geom", ClassName()));
    EXPECT_FALSE(Stored());
}

TEST_F(DissolveTest, AFailedWriteIsAFailureAndARefusedValueIsNull) {
    // The output exists with a number field where the greatest text is to go: 12 converts, twelve
    // does not and becomes null without failing the run.
    const auto numbers = MakeTable(workspace_, u"out", {{u"Max_name", FieldType::Integer}}, {});
    const auto input = MakeTable(workspace_, u"codes", {{u"state"}, {u"name"}}, {{"A", "12"}, {"B", "twelve"}});
    ASSERT_OK(Dissolve(input, u"Maximum.name", TableName()));
    EXPECT_EQ(Dump(numbers, u"Max_name"), "12; null");
    for (const Fault fault : {Fault::FirstInsert, Fault::Flush}) {
        EXPECT_RESULT(kInjected, Dissolve(input, u"Maximum.name", NameOfFaulty(numbers, fault)));
    }
}

}  // namespace
}  // namespace oxar::test

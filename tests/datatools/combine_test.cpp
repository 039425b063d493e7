/*
 * Runs CombineTables on small layers and checks the rows, shapes, messages and results that come
 * out. Combine() packs the inputs into an array and takes the fields from north_ unless a test
 * gives another schema; the outcome is then read back from the workspace through Stored().
 * Failures are brought in by wrapping an input, by wrapping the output's name, or by a tracker
 * that stops the run. Within a test the tool and the workspace are kept, so a later run can meet
 * the output and settings of an earlier one.
 */
#include "creation_watcher.h"
#include "oxar/com/scope.h"
#include "platform/os/windows.h"
#include "tool_test.h"

namespace oxar::test {
namespace {

WKSEnvelope DomainOf(ISpatialReference* reference) {
    WKSEnvelope domain;
    EXPECT_OK(reference->GetDomain(&domain.XMin, &domain.XMax, &domain.YMin, &domain.YMax));
    return domain;
}

class CombineTest : public ToolTest {
protected:
    // The inputs are plain IUnknown pointers so that a test can also pass something that is no
    // table.
    HRESULT Combine(const std::vector<ComPtr<IUnknown>>& inputs, IDatasetName* name, ITable* schema = nullptr) {
        const auto array = Create<IObjectArray>(CLSID_ObjectArray);
        for (const auto& input : inputs) array->Add(input);
        return tool_->CombineTables(array, schema ? schema : north_.Get(), As<IFeatureClassName>(name), nullptr);
    }

    // The two layers differ on purpose. The southern one writes NAME in capitals, has no rank, has
    // a mayor that the output lacks and is in degrees; the northern one has a row without a shape
    // and an area field that must not be copied.
    ComPtr<ITable> north_ =
        NewLayer(u"north", {{u"name"}, {u"geom_Area", FieldType::Double}, {u"rank", FieldType::Integer}},
                 {{"POINT (0 100)", "Alta", 1.5, 1}, {nullptr, "Bodo", 2.5, 2}});
    ComPtr<ITable> south_ =
        NewLayer(u"south", {{u"mayor"}, {u"NAME"}}, {{"POINT (1 0)", "Kim", "Como"}, {"POINT (2 0)", "Lee", "Dax"}},
                 kLongitudeLatitude);
};

TEST_F(CombineTest, CopiesValuesByNameAndShapesInTheOutputsReference) {
    const auto watcher = Watch();
    ASSERT_OK(Combine({north_, south_}, ClassName()));
    EXPECT_EQ(FieldTexts(Stored()), "fid geom name rank");
    EXPECT_EQ(Dump(Stored(), u"fid,name,rank"), "1,Alta,1; 2,Bodo,2; 3,Como,null; 4,Dax,null");
    const auto shapes = ShapesOf(Stored());
    // Bodo has no shape, and its row is copied all the same.
    EXPECT_FALSE(shapes.at(1));
    // Como lies at one degree of longitude, which is 111319.49 metres in the output's projection.
    EXPECT_TRUE(SameBounds(shapes.at(2), {111319.4908, 0, 111319.4908, 0}, 1e-3));
    EXPECT_EQ(watcher->expected, 4);

    // An output that already exists is added to, not replaced.
    ASSERT_OK(Combine({north_}, ClassName()));
    EXPECT_EQ(Dump(Stored(), u"name"), "Alta; Bodo; Como; Dax; Alta; Bodo");
}

// Lee's row finds rank 7 through the join, Kim's finds none and gets null. For a joined input the
// run announces no number of rows, so the watcher's expected count stays 0.
TEST_F(CombineTest, AJoinedLayerFeedsFieldsByTheirPlainNames) {
    Join(south_, Stored(u"south"),
         MakeTable(workspace_, u"ranks", {{u"mayor"}, {u"rank", FieldType::Integer}}, {{"Lee", 7}}), u"mayor");
    const auto watcher = Watch();
    ASSERT_OK(Combine({north_, south_}, ClassName()));
    EXPECT_EQ(Dump(Stored(), u"name,rank"), "Alta,1; Bodo,2; Como,null; Dax,7");
    EXPECT_EQ(watcher->expected, 0);
}

TEST_F(CombineTest, GridAndDomainAreInTheOutputsCoordinatesAndCoverEarlierInputs) {
    constexpr double kDegree = 111319.49;
    const auto squares = NewLayer(u"squares", {}, {{BoxWkt(0, 0, 1, 1)}}, kLongitudeLatitude);
    const auto own_reference = Get(squares.As<IGeoDataset>(), &IGeoDataset::GetSpatialReference);
    const WKSEnvelope own_domain = DomainOf(own_reference);
    // This run matters for what the tool remembers of it: its points reach 2 degrees, so the later
    // domain must span 0 to 2 and, with a margin of 2, end at 4, although the square itself ends
    // at 1.
    ASSERT_OK(Combine({south_}, ClassName(u"first"), south_));

    EXPECT_FALSE(Get(tool_, &IBasicGeoprocessor::GetOutputSpatialReference));
    const auto mercator = MakeSpatialReference(kWebMercator);
    tool_->SetOutputSpatialReference(mercator);
    EXPECT_EQ(Get(tool_, &IBasicGeoprocessor::GetOutputSpatialReference), mercator);
    const auto name = Make<CreationWatcher>(ClassName());
    ASSERT_OK(Combine({squares}, name, squares));
    // The grid size is the square's width of one degree, given in metres.
    EXPECT_NEAR(Get(name->definition, &IGeometryDef::GetGridSize, 0), kDegree, 10);
    // The inputs span two degrees, and the default margin is as wide again.
    EXPECT_NEAR(DomainOf(Get(name->definition, &IGeometryDef::GetSpatialReference)).XMax, 4 * kDegree, 1);
    EXPECT_NEAR(BoundsOf(ShapesOf(Stored()).at(0)).XMax, kDegree, 1);

    // Without a reference of its own the tool leaves the square in degrees.
    tool_->SetOutputSpatialReference(nullptr);
    ASSERT_OK(Combine({squares}, ClassName(u"third"), squares));
    EXPECT_TRUE(SameBounds(ShapesOf(Stored(u"third")).at(0), {0, 0, 1, 1}));
    // Widening the domain must happen on a copy, since this reference belongs to the input.
    EXPECT_EQ(DomainOf(own_reference), own_domain);
}

// A sound layer next to the faulty one does not save the run. Each case uses the same output name,
// so the single check at the end finds whatever one of them left behind.
TEST_F(CombineTest, LostFeaturesAreAFailureThatRemovesTheOutput) {
    for (const Fault fault : {Fault::Search, Fault::SecondRead}) {
        EXPECT_RESULT(kInjected, Combine({WithFault(south_, fault), north_}, ClassName()));
    }
    EXPECT_RESULT(E_FAIL, Combine({WithFault(south_, Fault::NoCursor), north_}, ClassName()));
    EXPECT_RESULT(E_FAIL, Combine({}, ClassName()));
    EXPECT_RESULT(E_FAIL, Combine({NewLayer(u"empty", {}, {})}, ClassName()));
    EXPECT_RESULT(E_FAIL, Combine({north_, MakePoint({0, 0})}, ClassName()));
    Watch(2);
    EXPECT_RESULT(E_ABORT, Combine({north_, south_, north_}, ClassName()));
    EXPECT_FALSE(Stored());
}

// Nothing of one input's features may reach those of the next through a field that allows no null.
TEST_F(CombineTest, EachInputStartsFromAnEmptyFeature) {
    const auto existing = MakeFeatureClass(workspace_, u"out", kWebMercator, {{u"name"}, {u"rank", FieldType::Integer}},
                                           {{"POINT (0 0)", "Old", 9}})
                              .As<ITable>();
    const auto fields = CloneOf(Get(existing, &IClass::GetFields));
    // Only the cloned fields say that rank allows no null; the table itself still takes one. If
    // Bodo's 2 were left in the feature, Como would be written with it.
    Get(fields, &IFields::GetField, IndexOfField(fields, u"rank")).As<IFieldEdit>()->SetNullable(VARIANT_FALSE);
    ASSERT_OK(Combine({north_, south_}, NameOfFaulty(existing, Fault::None, fields)));
    EXPECT_EQ(Dump(existing, u"name,rank"), "Old,9; Alta,1; Bodo,2; Como,null; Dax,null");
}

TEST_F(CombineTest, AFailedWriteIsAFailureThoughTheCopyGoesOn) {
    const auto existing =
        MakeFeatureClass(workspace_, u"out", kWebMercator, {{u"name"}}, {{"POINT (0 0)", "Old"}}).As<ITable>();
    EXPECT_RESULT(kInjected, Combine({south_}, NameOfFaulty(existing, Fault::FirstInsert)));
    // Como's insert fails and Dax is still written. The class was there before the run, so it is
    // kept.
    EXPECT_EQ(Dump(existing, u"name"), "Old; Dax");
    EXPECT_RESULT(kInjected, Combine({south_}, NameOfFaulty(existing, Fault::Flush)));
}

TEST_F(CombineTest, RefusesABareClassAndAMixOfKnownAndUnknownProjections) {
    Texts boxes;
    const auto former =
        ReplaceMessageBoxHandler([&](std::u16string_view text, auto, auto) { boxes.push_back(ToUtf8(text)); });
    // Puts the former handler back even when an assertion leaves the test early.
    const ScopeExit restore([&] { ReplaceMessageBoxHandler(former); });
    const auto unknown = NewLayer(u"unknown", {}, {{"POINT (0 0)"}}, 0);

    // One known projection among unknown ones is refused with a message; unknown ones among
    // themselves are accepted silently, so a single box is counted after both runs.
    EXPECT_RESULT(E_FAIL, Combine({unknown, unknown, north_}, ClassName()));
    EXPECT_FALSE(Stored());
    EXPECT_OK(Combine({unknown, unknown}, ClassName(u"both_unknown")));
    ASSERT_EQ(boxes.size(), 1U);
    EXPECT_TRUE(
        boxes[0].starts_with("One of the layers you have specified does not have a projection defined.  Please"));

    EXPECT_RESULT(E_INVALIDARG, Combine({Stored(u"north")}, ClassName()));
    // By now the output exists, though the check further up found none: refusing a bare class does
    // not undo its creation.
    EXPECT_TRUE(Stored());
}

}  // namespace
}  // namespace oxar::test

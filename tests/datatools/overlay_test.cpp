/*
 * Runs the three overlay operations of the geoprocessor on two small polygon layers and checks the
 * fields, rows and areas that come out. One helper calls any of the operations with the selection
 * flag and tolerance held in the fixture, and leaves the result in output_. Unless a test names
 * another target, results go to "out" in the scratch workspace, so repeated calls in one test meet
 * the earlier output. The last tests replace classes, names, trackers and tables to see that
 * failures are reported.
 */
#include <numeric>

#include "oxar/suite/overlay_engine.h"
#include "support/extended_objects.h"
#include "tool_test.h"

namespace oxar::test {
namespace {

using Areas = std::vector<double>;

// The three methods share one signature, which lets the helper take any of them as a value and a
// test loop over them.
constexpr auto kClip = &IBasicGeoprocessor::OverlayInputFields;
constexpr auto kIntersect = &IBasicGeoprocessor::OverlayBothFieldsByShapeType;
constexpr auto kUnion = &IBasicGeoprocessor::OverlayBothFields;

class OverlayTest : public ToolTest {
protected:
    // The selection flag applies to the input only; for the overlay layer it is fixed to false.
    HRESULT Overlay(decltype(kClip) operation, ITable* input, ITable* overlay, std::u16string_view name = u"out") {
        return std::invoke(operation, tool_, input, use_selection_, overlay, VARIANT_FALSE, tolerance_,
                           ClassName(name).As<IFeatureClassName>(), output_.Put());
    }

    // The first lot lies across both zones, the second only touches one, and the third lies within one.
    ComPtr<ITable> lots_ = NewLayer(
        u"lots", {{u"geom_Len", FieldType::Double}, {u"name"}},
        {{BoxWkt(0, 0, 10, 2), 24, "long"}, {BoxWkt(8, 4, 9, 5), 4, "beside"}, {BoxWkt(5, 4, 6, 5), 4, "within"}});
    // The zones meet at x = 4 and cover 3 x 5 = 15 and 4 x 5 = 20. The lot "long" overlaps them
    // only between y = 1 and 2, by 3 and by 4. The expected areas below follow from these numbers.
    ComPtr<ITable> zones_ = NewLayer(u"zones", {{u"name"}, {u"code", FieldType::Integer}},
                                     {{BoxWkt(1, 1, 4, 6), "west", 10}, {BoxWkt(4, 1, 8, 6), "east", 20}});
    VARIANT_BOOL use_selection_ = VARIANT_FALSE;
    double tolerance_ = 0;
    ComPtr<IFeatureClass> output_;
};

TEST_F(OverlayTest, ClipKeepsOnePieceOfEachFeature) {
    // The tracker has to be set before the call; at the end its position must have reached the
    // announced total.
    const auto watcher = Watch();
    ASSERT_OK(Overlay(kClip, lots_, zones_));
    EXPECT_EQ(FieldTexts(output_), "fid geom name");
    EXPECT_EQ(Dump(output_, u"name"), "long; within");
    // The first lot stays one piece across both zones, from x = 1 to 8 and 1 high, so 7. The lot
    // that merely touches a zone is dropped.
    EXPECT_EQ(AreasOf(output_), (Areas{7, 1}));
    EXPECT_EQ(watcher->expected, 7);
    EXPECT_EQ(watcher->position, 7);
}

TEST_F(OverlayTest, IntersectionHasTheFieldsOfBothAlsoWhenItAppends) {
    ASSERT_OK(Overlay(kIntersect, lots_, zones_));
    EXPECT_EQ(AreasOf(output_), (Areas{3, 4, 1}));
    // The second run finds "out" in place and adds to it, so the same three rows appear twice. The
    // field name_1 is the zones' name, renamed because the lots have a name too.
    ASSERT_OK(Overlay(kIntersect, lots_, zones_));
    EXPECT_EQ(FieldTexts(output_), "fid geom name name_1 code");
    const std::string rows = "long,west,10; long,east,20; within,east,20";
    EXPECT_EQ(Dump(output_, u"name,name_1,code"), rows + "; " + rows);
}

TEST_F(OverlayTest, UnionAddsWhatIsLeftOfEitherSide) {
    ASSERT_OK(Overlay(kUnion, lots_, zones_));
    EXPECT_EQ(Dump(output_, u"name,code"), "long,10; long,20; long,null; beside,null; within,20; null,10; null,20");
    // What remains of the first lot is 20 - 3 - 4 = 13. The zones keep 15 - 3 = 12 and 20 - 4 - 1
    // = 15, with nulls in the lot fields. The sum, 49, is 22 + 35 less the shared 8.
    EXPECT_EQ(AreasOf(output_), (Areas{3, 4, 13, 1, 1, 12, 15}));
    // The sources are read again to show that the overlay left their shapes alone.
    EXPECT_EQ(AreasOf(lots_), (Areas{20, 1, 1}));
    EXPECT_EQ(AreasOf(zones_), (Areas{15, 20}));
}

TEST_F(OverlayTest, CutsLinesAndPoints) {
    const auto roads = NewLayer(u"roads", {}, {{"LINESTRING (0 3,9 3)"}, {"LINESTRING (8 6,9 9)"}});
    ASSERT_OK(Overlay(kClip, roads, zones_, u"clipped"));
    // The second road meets a zone only at the corner (8, 6), and a line that shrinks to a point
    // gives no output.
    ASSERT_EQ(ShapesOf(output_).size(), 1U);
    EXPECT_TRUE(SameBounds(ShapesOf(output_)[0], {1, 3, 8, 3}));
    ASSERT_OK(Overlay(kIntersect, roads, zones_, u"cut"));
    EXPECT_EQ(Dump(output_, u"code"), "10; 20");
    EXPECT_TRUE(SameBounds(ShapesOf(output_).at(1), {4, 3, 8, 3}));

    const auto wells =
        NewLayer(u"wells", {{u"well"}},
                 {{"POINT (2 2)", "in"}, {"POINT (9 9)", "out"}, {nullptr, "lost"}, {"POINT (4 2)", "border"}});
    ASSERT_OK(Overlay(kClip, wells, zones_, u"kept"));
    EXPECT_EQ(Dump(output_, u"well"), "in; border");
    // The well at (4, 2) lies on the edge that both zones share. Clipping keeps it once, while the
    // intersection gives a row for each zone. A point on a border counts as inside, unlike a
    // polygon that only touches.
    ASSERT_OK(Overlay(kIntersect, wells, zones_, u"tagged"));
    EXPECT_EQ(Dump(output_, u"well,code"), "in,10; border,10; border,20");
}

TEST_F(OverlayTest, ASelectionReplacesTheDefinitionAndJoinedFieldsArrivePlain) {
    zones_.As<ILayerDefinition>()->SetDefinitionExpression(BString(u"code = 20"));
    Select(lots_, u"name = 'within'");
    // The selection is not in use yet, so "long" still appears; the definition already limits the
    // zones to code 20.
    ASSERT_OK(Overlay(kIntersect, lots_, zones_, u"defined"));
    EXPECT_EQ(Dump(output_, u"name,code"), "long,20; within,20");

    use_selection_ = VARIANT_TRUE;
    Join(lots_, Stored(u"lots"), MakeTable(workspace_, u"owners", {{u"name"}, {u"owner"}}, {{"within", "Kim"}}),
         u"name");
    ASSERT_OK(Overlay(kIntersect, lots_, zones_));
    EXPECT_EQ(Dump(output_, u"name,owner,code"), "within,Kim,20");
}

TEST_F(OverlayTest, RepairsProjectsAndSnaps) {
    // The ring crosses itself at (4, 3), and its two halves have opposite directions, so its
    // signed area is 0. Repaired, it is two triangles of area 2, one in each zone.
    const auto tie = NewLayer(u"tie", {}, {{"POLYGON ((2 2,6 4,6 2,2 4,2 2))"}});
    ASSERT_OK(Overlay(kIntersect, tie, zones_, u"repaired"));
    EXPECT_EQ(AreasOf(output_), (Areas{2, 2}));

    // 1.113 m east of the meridian.
    const auto east =
        NewLayer(u"east", {}, {{"POLYGON ((0.00001 -1,0.00001 1,1 1,1 -1,0.00001 -1))"}}, kLongitudeLatitude);
    ASSERT_OK(Overlay(kClip, lots_, east, u"projected"));
    EXPECT_NEAR(BoundsOf(ShapesOf(output_).at(0)).XMin, 1.113195, 1e-6);
    // The nearest multiple of 0.5 to 1.113 is 1, which is then expected exactly.
    tolerance_ = 0.5;
    ASSERT_OK(Overlay(kClip, lots_, east, u"snapped"));
    EXPECT_EQ(BoundsOf(ShapesOf(output_).at(0)).XMin, 1);
}

TEST_F(OverlayTest, AUnionOfRealBordersLosesNoArea) {
    const auto countries = Layer(OpenCountries());
    const auto box = NewLayer(u"box", {{u"zone"}}, {{BoxWkt(0, 40, 30, 60), "box"}}, kLongitudeLatitude);
    ASSERT_OK(Overlay(kUnion, countries, box));
    // Sets the definition on the layer it is given and leaves it there; an empty text lifts the
    // restriction.
    const auto total = [&](ITable* table, std::u16string_view where) {
        As<ILayerDefinition>(table)->SetDefinitionExpression(BString(where));
        const Areas areas = AreasOf(table);
        return std::accumulate(areas.begin(), areas.end(), 0.0);
    };
    // The box measures 30 by 20 degrees, so its pieces must add up to 600 whether a country covers
    // them or not. The pieces with a country name must likewise add up to the countries.
    EXPECT_NEAR(total(Layer(output_), u"zone = 'box'"), 600, 1e-2);
    EXPECT_NEAR(total(Layer(output_), u"name IS NOT NULL"), total(countries, u""), 1e-3);
}

/// A feature-class name that is no dataset name.
class BareName final : public CountedObject<IFeatureClassName> {
public:
    HRESULT GetFeatureDatasetName(IDatasetName** name) override { return CopyOut(nullptr, name); }
};

TEST_F(OverlayTest, MissingSiblingsAndUnusableNamesAreFailures) {
    ComPtr<IBasicGeoprocessor> listless;
    {
        // The replacement lasts only while the tool is created. The failures below come after it
        // has ended, so they show that the tool depends on what it could create at that moment.
        const ReplacedClass no_lists(CLSID_ObjectArray);
        listless = Create<IBasicGeoprocessor>(CLSID_BasicGeoprocessor);
    }
    ASSERT_TRUE(listless);
    const auto layers = Create<IObjectArray>(CLSID_ObjectArray);
    layers->Add(lots_);
    const auto name = ClassName().As<IFeatureClassName>();
    EXPECT_RESULT(E_FAIL, listless->Dissolve(lots_, VARIANT_FALSE, BString(u"name"), BString(u"Dissolve.geom"),
                                             ClassName(), nullptr));
    EXPECT_RESULT(E_FAIL, listless->CombineTables(layers, lots_, name, nullptr));
    EXPECT_RESULT(E_FAIL,
                  listless->OverlayBothFields(lots_, VARIANT_FALSE, zones_, VARIANT_FALSE, 0, name, output_.Put()));

    EXPECT_RESULT(E_FAIL, tool_->CombineTables(layers, lots_, Make<BareName>(), nullptr));
    const auto nowhere = Create<IDatasetName>(CLSID_FeatureClassName);
    nowhere->SetName(BString(u"out"));
    EXPECT_RESULT(E_UNEXPECTED, tool_->CombineTables(layers, lots_, nowhere.As<IFeatureClassName>(), nullptr));
    EXPECT_RESULT(E_FAIL, tool_->OverlayInputFields(lots_, VARIANT_FALSE, zones_, VARIANT_FALSE, 0, Make<BareName>(),
                                                    output_.Put()));
    {
        // Here tool_ exists already, so the engine must be created at the time of each call for
        // the replacement to matter.
        const ReplacedClass no_engines(CLSID_OverlayEngine);
        for (const auto operation : {kClip, kIntersect, kUnion}) {
            EXPECT_RESULT(E_FAIL, Overlay(operation, lots_, zones_));
        }
    }
    EXPECT_FALSE(Stored());
    // The domain of a new class is a refinement that it can do without.
    const ReplacedClass no_environments(CLSID_GeometryEnvironment);
    ASSERT_OK(Overlay(kUnion, lots_, zones_));
    EXPECT_EQ(AreasOf(output_), (Areas{3, 4, 13, 1, 1, 12, 15}));
}

TEST_F(OverlayTest, FailuresLeaveNoOutput) {
    const auto roads = NewLayer(u"roads", {}, {{"LINESTRING (0 3,9 3)"}});
    // A null input gives a different code depending on the operation: E_POINTER when clipping,
    // E_FAIL for the union.
    EXPECT_RESULT(E_POINTER, Overlay(kClip, nullptr, zones_));
    EXPECT_RESULT(E_FAIL, Overlay(kUnion, nullptr, zones_));
    EXPECT_RESULT(E_POINTER, tool_->OverlayBothFields(lots_, VARIANT_FALSE, zones_, VARIANT_FALSE, 0,
                                                      ClassName().As<IFeatureClassName>(), nullptr));
    // Lines cannot serve as the overlay, and the union does not take them as input either, though
    // clipping does.
    EXPECT_RESULT(E_INVALIDARG, Overlay(kClip, lots_, roads));
    EXPECT_RESULT(E_INVALIDARG, Overlay(kUnion, roads, zones_));
    // This tracker stops the run part of the way, after which neither output_ nor a stored class
    // may remain.
    Watch(4);
    EXPECT_RESULT(E_ABORT, Overlay(kIntersect, lots_, zones_));
    EXPECT_FALSE(output_);
    EXPECT_FALSE(Stored());

    // A fresh tracker replaces the one that has stopped, which would otherwise end the next runs
    // too.
    Watch();
    const auto existing = MakeFeatureClass(workspace_, u"existing", kWebMercator, {}, {}).As<ITable>();
    // A write error can show at the first insert or not until the flush; both must reach the
    // caller unchanged.
    for (const Fault fault : {Fault::FirstInsert, Fault::Flush}) {
        EXPECT_RESULT(kInjected,
                      tool_->OverlayInputFields(lots_, VARIANT_FALSE, zones_, VARIANT_FALSE, 0,
                                                NameOfFaulty(existing, fault).As<IFeatureClassName>(), output_.Put()));
    }
}

}  // namespace
}  // namespace oxar::test

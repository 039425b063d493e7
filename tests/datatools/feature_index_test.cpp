/*
 * Builds a feature index over small feature classes and compares its answers with values worked
 * out by hand or by a plain scan of the same boxes. The fixture holds one index object through two
 * interfaces, one to configure and build it and one to query it, so a test first calls Build and
 * then asks. Query results land in the shared members id_, distance_ and ids_, which the following
 * assertions read. Later tests cover cancelled and failed builds, the temporary file behind the
 * index, and the record that describes a found feature.
 */
#include "oxar/carto/feature_index.h"

#include <random>

#include "oxar/carto/find_data.h"
#include "oxar/com/scope.h"
#include "support/files.h"
#include "tool_test.h"

namespace oxar::test {
namespace {

using Ids = std::vector<int32_t>;

// Anything but an array of 32-bit integers gives an empty list, so a variant left at VT_EMPTY and
// an array without elements compare alike; tests that care about the difference look at vt.
// Sorting makes the comparison independent of the order in which the index reports ids.
Ids SortedIds(const Variant& array) {
    if (array.vt != (VT_ARRAY | VT_I4)) return {};
    const auto* first = static_cast<const int32_t*>(array.parray->pvData);
    Ids ids(first, first + array.parray->rgsabound[0].cElements);
    std::sort(ids.begin(), ids.end());
    return ids;
}

class FeatureIndexTest : public testing::Test {
protected:
    ComPtr<IFeatureClass> Features(const Rows& rows, int32_t system = kWebMercator) {
        // The counter gives each class a name of its own, features1, features2 and so on, because
        // a test may make several in one workspace.
        return MakeFeatureClass(workspace_, u"features" + ToUtf16(std::to_string(++classes_)), system, {}, rows);
    }
    // Sets the class anew before each build, while other settings, such as a cursor or an output
    // reference, stay as the test left them. Returns the result of BuildIndex alone, which may be
    // S_FALSE.
    HRESULT Build(IFeatureClass* features, ITrackCancel* tracker = nullptr) {
        EXPECT_OK(index_->SetFeatureClass(features));
        return index_->BuildIndex(tracker, nullptr);
    }
    HRESULT Nearest(WKSPoint place) { return query_->NearestFeature(MakePoint(place), &id_, &distance_); }

    ScratchWorkspace workspace_;
    int classes_ = 0;
    ComPtr<IFeatureIndex2> index_ = Create<IFeatureIndex2>(CLSID_FeatureIndex);
    // A second reference to the same object as index_, so the object lives until both are
    // released. It must be declared after index_, from which it is initialised.
    ComPtr<IIndexQuery2> query_ = index_.As<IIndexQuery2>();
    int32_t id_ = 0;
    double distance_ = 0;
    Variant ids_;
};

// More features than the cache holds, so that shapes are also fetched and dropped.
TEST_F(FeatureIndexTest, AgreesWithAScan) {
    // The fixed seed yields the same boxes on each run, so a disagreement can be repeated.
    std::mt19937 random(7);
    // The lower corner falls in 0..2999 and the side in 1..largest, so no box is degenerate. Whole
    // numbers keep the coordinates exact, which lets boxes tie for the nearest place.
    const auto next_box = [&](unsigned largest) {
        const auto x = static_cast<int>(random() % 3000), y = static_cast<int>(random() % 3000);
        const auto side = static_cast<int>(1 + random() % largest);
        return std::array{x, y, x + side, y + side};
    };
    const auto bounds = [](const std::array<int, 4>& box) {
        return WKSEnvelope{1.0 * box[0], 1.0 * box[1], 1.0 * box[2], 1.0 * box[3]};
    };
    std::vector<WKSEnvelope> boxes;
    Rows rows;
    // The scan below numbers the boxes from 1 in this order, so it relies on ids being given out
    // in the order of the rows.
    for (int i = 0; i < 2600; ++i) {
        const auto box = next_box(20);
        boxes.push_back(bounds(box));
        rows.push_back({BoxWkt(box[0], box[1], box[2], box[3])});
    }
    ASSERT_OK(Build(Features(rows)));

    for (int round = 0; round < 60; ++round) {
        const WKSEnvelope area = bounds(next_box(700));
        const WKSPoint place = {area.XMax, area.YMax};
        Ids meeting, nearest;
        std::string contained;
        double least = 1e9;
        for (int32_t id = 1; const WKSEnvelope& box : boxes) {
            if (area.Intersects(box)) meeting.push_back(id);
            if (area.Contains(box)) contained += (contained.empty() ? "" : "; ") + std::to_string(id);
            // On each axis the gap is zero within the box and otherwise the way to its nearer
            // side. For a box over 10..20 and a place at 25 that is max(-15, 5, 0) = 5; with a gap
            // of 12 on the other axis the distance is 13.
            const double distance = std::hypot(std::max({box.XMin - place.X, place.X - box.XMax, 0.0}),
                                               std::max({box.YMin - place.Y, place.Y - box.YMax, 0.0}));
            // The three steps keep all ties. With least at 5, a distance of 3 clears the list, is
            // added and becomes the least; a second 3 is then added without clearing. Were least
            // lowered first, the list would never be cleared.
            if (distance < least) nearest.clear();
            if (distance <= least) nearest.push_back(id);
            least = std::min(least, distance);
            ++id;
        }
        EXPECT_RESULT(meeting.empty() ? S_FALSE : S_OK, query_->IntersectedFeatureIds(MakeRectangle(area), ids_.Put()));
        EXPECT_EQ(SortedIds(ids_), meeting);
        // Unlike the id arrays, this text is compared unsorted, so the cursor has to deliver the
        // contained features in ascending order of id.
        EXPECT_EQ(DumpCursor(Get(query_, &IIndexQuery::QueryFeatures, MakeRectangle(area)), u"fid"), contained);
        EXPECT_OK(query_->NearestFeatures(MakePoint(place), ids_.Put(), &distance_));
        EXPECT_EQ(SortedIds(ids_), nearest);
        EXPECT_NEAR(distance_, least, 1e-9);
    }
}

TEST_F(FeatureIndexTest, TheShapeDecidesAndNotItsEnvelope) {
    ASSERT_OK(Build(Features(
        {{"LINESTRING (0 0,100 100)"}, {nullptr}, {"LINESTRING (105 0,105 20)"}, {"LINESTRING (85 -20,85 -5)"}})));
    // The place lies inside the envelope of the diagonal, but about 60 from the line itself.
    // Feature 3 is 10 away and feature 4 about 18, so 3 has to win.
    EXPECT_OK(Nearest({95, 10}));
    EXPECT_EQ(id_, 3);
    EXPECT_EQ(distance_, 10);
    // Two kinds of miss, both S_FALSE: here an envelope is hit but no shape, which leaves an array
    // without elements. At (500, 10) not even an envelope is hit, and the variant stays empty.
    EXPECT_RESULT(S_FALSE, query_->IntersectedFeatureIds(MakePoint({95, 10}), ids_.Put()));
    EXPECT_EQ(ids_.vt, VT_ARRAY | VT_I4);
    EXPECT_RESULT(S_FALSE, query_->IntersectedFeatureIds(MakePoint({500, 10}), ids_.Put()));
    EXPECT_EQ(ids_.vt, VT_EMPTY);
    // The rectangle overlaps the envelope of feature 1, whose line is already at y = 90 where x =
    // 90, so the first true hit is feature 3.
    EXPECT_EQ(Get(query_, &IIndexQuery2::FirstQueriedFeatureId, MakeRectangle({90, -10, 110, 30})), 3);

    // The extent is 105 wide, and the search grows by 101 hundredths of that.
    EXPECT_OK(Nearest({210.5, 10}));
    EXPECT_RESULT(E_FAIL, Nearest({211.5, 10}));
    EXPECT_EQ(id_, -1);
    EXPECT_EQ(distance_, -1);
}

TEST_F(FeatureIndexTest, FindsTiesTheOnlyPointAndHighIds) {
    // The extent of a single point has no width, so growing by a share of the extent alone would
    // not reach it from (0, 0).
    ASSERT_OK(Build(Features({{"POINT (3 4)"}})));
    EXPECT_OK(Nearest({0, 0}));
    EXPECT_EQ(distance_, 5);

    const TempFolder folder;
    WriteBytes(folder / "sparse.geojson", R"({"type": "FeatureCollection", "features": [
        {"type": "Feature", "id": 0, "properties": {}, "geometry": {"type": "Point", "coordinates": [1, 0]}},
        {"type": "Feature", "id": 2147483647, "properties": {}, "geometry": {"type": "Point", "coordinates": [3, 0]}}]})");
    ComPtr<IFeatureClass> sparse;
    ASSERT_OK(OpenFeatureClass((folder / "sparse.geojson").u16string(), {}, sparse));
    // The rebuild must drop the former content: the point (3, 4) would be about 3.16 from the
    // place asked for, nearer than the two new ones, which tie at about 7.07.
    ASSERT_OK(Build(sparse));
    EXPECT_OK(query_->NearestFeatures(MakePoint({2, 7}), ids_.Put(), &distance_));
    EXPECT_EQ(SortedIds(ids_), (Ids{0, INT32_MAX}));
}

TEST_F(FeatureIndexTest, AFetchedFeatureWithoutAShapeIsPassedOver) {
    // One more than the cache holds, so that the last is fetched when it is a candidate.
    Rows rows;
    for (int i = 0; i <= 2000; ++i) rows.push_back({"POINT (" + std::to_string(i) + " 0)"});
    const auto features = Features(rows);
    ASSERT_OK(Build(features));
    // The shape is removed after the build, so the index still knows where feature 2001 was, at x
    // = 2000, and offers it as a candidate.
    const auto cursor = Get(features.As<ITable>(), &ITable::Update, MakeQueryFilter(u"fid = 2001"), VARIANT_FALSE);
    const auto last = Get(cursor, &ICursor::NextRow);
    ASSERT_OK(last.As<IFeatureBuffer>()->SetShape(nullptr));
    ASSERT_OK(cursor->UpdateRow(last));

    EXPECT_RESULT(S_FALSE, query_->IntersectedFeatureIds(MakePoint({2000, 0}), ids_.Put()));
    EXPECT_EQ(SortedIds(ids_), Ids{});
    // The removed point would have been 0.5 away; the next one, feature 2000 at x = 1999, is 1.5
    // away.
    EXPECT_OK(Nearest({2000.5, 0}));
    EXPECT_EQ(id_, 2000);
    EXPECT_EQ(distance_, 1.5);
}

TEST_F(FeatureIndexTest, SettingsTakeEffectAtTheNextBuild) {
    const auto features = Features({{"POINT (1 0)"}, {"POINT (2 1)"}}, kLongitudeLatitude);
    const auto mercator = MakeSpatialReference(kWebMercator);
    // One degree of longitude is about 111319 m, so the box holds the first point and not the
    // second, at about 222639 m.
    const auto box = MakeRectangle({100000, -1, 120000, 1}, mercator);
    ASSERT_OK(Build(features));
    EXPECT_RESULT(E_INVALIDARG, index_->SetOutputSpatialReference(nullptr, mercator));
    ASSERT_OK(index_->SetOutputSpatialReference(BString(u"geom"), mercator));
    EXPECT_EQ(Get(index_, &IFeatureIndex2::GetOutputSpatialReference, BString(u"GEOM")), mercator);
    EXPECT_FALSE(Get(index_, &IFeatureIndex2::GetOutputSpatialReference, BString(u"other")));
    // The index still holds degrees from the build before the setting. One query reports the
    // mismatch, while the other succeeds and gives -1 as the id.
    EXPECT_RESULT(kSpatialReferenceMismatch, query_->IntersectedFeatureIds(box, ids_.Put()));
    EXPECT_OK(query_->FirstQueriedFeatureId(box, &id_));
    EXPECT_EQ(id_, -1);

    ASSERT_OK(Build(features));
    EXPECT_EQ(Get(query_, &IIndexQuery2::FirstQueriedFeatureId, box), 1);

    index_->SetOutputSpatialReference(nullptr, nullptr);
    // The cursor limits the next build to feature 2, so that one is nearest even though feature 1
    // lies exactly at the place asked for.
    index_->SetFeatureCursor(Get(features, &IFeatureClass::SearchFeatures, MakeQueryFilter(u"fid = 2"), VARIANT_TRUE));
    ASSERT_OK(Build(features));
    EXPECT_OK(Nearest({1, 0}));
    EXPECT_EQ(id_, 2);
}

TEST_F(FeatureIndexTest, AnUnfinishedBuildAnswersNoQueries) {
    EXPECT_RESULT(E_FAIL, index_->BuildIndex(nullptr, nullptr));
    EXPECT_RESULT(E_INVALIDARG, index_->SetFeatureClass(nullptr));
    // An index that was never built, or found nothing to index, answers S_FALSE; one whose build
    // was cut short answers E_FAIL.
    EXPECT_RESULT(S_FALSE, Nearest({0, 0}));
    EXPECT_RESULT(S_FALSE, Build(Features({{nullptr}})));
    EXPECT_RESULT(S_FALSE, Nearest({0, 0}));

    const auto features = Features({{"POINT (0 0)"}, {"POINT (1 1)"}, {"POINT (2 2)"}});
    ASSERT_OK(Build(features));
    EXPECT_RESULT(E_POINTER, query_->NearestFeature(nullptr, &id_, &distance_));
    EXPECT_RESULT(S_FALSE, query_->NearestFeature(Create<IGeometry>(CLSID_Point), &id_, &distance_));
    EXPECT_RESULT(E_FAIL, query_->NearestFeature(Create<IGeometry>(CLSID_GeometryCollector), &id_, &distance_));

    // The stopped build returns S_FALSE just as an empty one does, but the complete index from
    // before is gone and queries fail.
    EXPECT_RESULT(S_FALSE, Build(features, Make<StoppingTracker>(1)));
    EXPECT_RESULT(E_FAIL, Nearest({0, 0}));
    EXPECT_RESULT(E_FAIL, query_->IntersectedFeatureIds(MakePoint({0, 0}), ids_.Put()));

    ASSERT_OK(Build(features));
    const auto rows = Get(features.As<ITable>(), &ITable::Search, nullptr, VARIANT_TRUE);
    // The read error comes after one feature has been delivered, so the build must pass the error
    // on and not leave a one-feature index that answers.
    index_->SetFeatureCursor(WithFault(rows, Fault::SecondRead).As<IFeatureCursor>());
    EXPECT_RESULT(kInjected, Build(features));
    EXPECT_RESULT(E_FAIL, Nearest({0, 0}));
}

TEST_F(FeatureIndexTest, KeepsOneTemporaryFileForAsLongAsItLives) {
    const TempFolder folder;
    const auto features = Features({{"POINT (0 0)"}});
    const std::string former = std::filesystem::temp_directory_path();
    // Declared after the folder and so run before it is removed, also when an ASSERT leaves the
    // test early.
    const ScopeExit restore([&] { setenv("TMPDIR", former.c_str(), 1); });
    setenv("TMPDIR", folder.Path().c_str(), 1);
    const auto file_count = [&] { return std::distance(std::filesystem::directory_iterator(folder.Path()), {}); };

    ASSERT_OK(Build(features));
    ASSERT_OK(Build(features));
    EXPECT_EQ(file_count(), 1);
    // Both references have to go before the object ends and takes its file with it.
    index_.Reset();
    query_.Reset();
    EXPECT_EQ(file_count(), 0);
}

TEST_F(FeatureIndexTest, AnIndexFileThatCannotBeWrittenIsAFailure) {
    const std::string former = std::filesystem::temp_directory_path();
    const ScopeExit restore([&] { setenv("TMPDIR", former.c_str(), 1); });
    setenv("TMPDIR", "/nonexistent/folder", 1);
    EXPECT_RESULT(E_FAIL, Build(Features({{"POINT (0 0)"}})));
    EXPECT_RESULT(E_FAIL, Nearest({0, 0}));
    EXPECT_RESULT(E_FAIL, query_->IntersectedFeatureIds(MakePoint({0, 0}), ids_.Put()));
}

TEST_F(FeatureIndexTest, AFindRecordFollowsItsFeaturesIdUnlessGivenAnother) {
    const auto feature = Get(Features({{"POINT (0 0)"}, {"POINT (1 1)"}}), &IFeatureClass::GetFeature, 2);
    const auto record = Create<IFeatureFindData>(CLSID_FeatureFindData);
    const auto found = record.As<IFindObject>();
    // Compares raw addresses, not just object identity: both interfaces must be reached through
    // one pointer.
    EXPECT_EQ(static_cast<void*>(record.As<IFindObj>().Get()), found.Get());
    EXPECT_FALSE(Get(record, &IFeatureFindData::GetFeature));
    EXPECT_FALSE(Get(record, &IFeatureFindData::GetObject1));
    EXPECT_EQ(Get(found, &IFindObj::GetText1), u"");
    // An id set without a feature does not help: the getter still fails until a feature is there.
    // With one, 12 overrides the feature's own id and -1 brings it back.
    found->SetObjectId(42);
    EXPECT_RESULT(E_POINTER, found->GetObjectId(&id_));
    record.As<IFeatureFindData2>()->SetFeature(feature);
    EXPECT_TRUE(SameObject(Get(record, &IFeatureFindData::GetFeature), feature));
    EXPECT_EQ(Get(found, &IFindObject::GetObjectId), 2);
    found->SetObjectId(12);
    EXPECT_EQ(Get(found, &IFindObject::GetObjectId), 12);
    found->SetObjectId(-1);
    EXPECT_EQ(Get(found, &IFindObject::GetObjectId), 2);

    record->SetObject1(feature);
    record.As<IQVFeatureFindData>()->SetObject2(index_);
    found->SetText1(BString(u"first"));
    found->SetText2(BString(u"second"));
    EXPECT_TRUE(SameObject(Get(record, &IFeatureFindData::GetObject1), feature));
    EXPECT_TRUE(SameObject(Get(record, &IFeatureFindData::GetObject2), index_));
    EXPECT_EQ(Get(found, &IFindObj::GetText1), u"first");
    EXPECT_EQ(Get(found, &IFindObj::GetText2), u"second");
    EXPECT_EQ(Get(found, &IFindObj::GetText3), u"");
    found->SetText3(BString(u"third"));
    EXPECT_EQ(Get(found, &IFindObj::GetText3), u"third");
    record->SetFeature(nullptr);
    EXPECT_RESULT(E_POINTER, found->GetObjectId(&id_));
}

}  // namespace
}  // namespace oxar::test

/*
 * Checks the queries on a map's layers, extent and selections against maps built in memory, then
 * the projection of envelopes and the performance log. The map tests share a fixture that holds
 * one map and its view. The last two need no map and work on their own envelopes and a temporary
 * file.
 */
#include "platform/quire/map_queries.h"

#include <gmock/gmock.h>

#include <cstdlib>

#include "oxar/suite/data_layers.h"
#include "platform/quire/layer_search.h"
#include "platform/quire/performance_logger.h"
#include "support/files.h"
#include "support/map_fixture.h"

namespace oxar::test {
namespace {

using MapQueries = MapTest;

TEST_F(MapQueries, ParentsRunFromTheTopLevelInwards) {
    const auto leaf = Box("leaf");
    // The group "aside" lies beside the way to the leaf, so it must not turn up among its parents.
    const auto outer =
        MakeLayer(CLSID_GroupLayer, "outer",
                  {MakeLayer(CLSID_GroupLayer, "aside", {Box("other")}), MakeLayer(CLSID_GroupLayer, "inner", {leaf})});
    map_->AddLayer(outer);
    AddBox("top");
    const auto parents = [&](ILayer* layer) {
        Texts names;
        for (const auto& parent : CollectParents(Face<IBasicMap>(), layer)) names.push_back(NameOf(parent));
        return names;
    };
    EXPECT_EQ(parents(leaf), (Texts{"outer", "inner"}));
    EXPECT_EQ(parents(outer), Texts{});
    // This layer was never added to the map, so the search ends without a result.
    EXPECT_EQ(parents(Box("stranger")), Texts{});
}

TEST_F(MapQueries, TheMapsShapeIsItsFrameOrFullExtentWithinItsClip) {
    AddBox("land");
    SetFrame(200, 100);
    map_->SetFullExtentOverride(MakeEnvelope({0, 0, 1000, 1000}, MakeSpatialReference(kWebMercator)));
    // The extent is 100 by 100 but the frame is twice as wide as high, so the width grows to 200
    // around the centre at 250: from 150 to 350.
    view_->SetExtent(MakeEnvelope({200, 200, 300, 300}));
    map_->SetClipGeometry(MakeRectangle({250, 0, 600, 900}));
    EXPECT_TRUE(SameBounds(GetOutputExtent(map_), {150, 200, 350, 300}));
    EXPECT_TRUE(SameBounds(GetMapShape(map_, false, false), {150, 200, 350, 300}));
    // The clip starts at x = 250 and cuts off the left half; its other sides lie outside the
    // frame.
    EXPECT_TRUE(SameBounds(GetMapShape(map_, false, true), {250, 200, 350, 300}));
    // Here the full extent takes the frame's place, and the clip lies wholly inside it.
    EXPECT_TRUE(SameBounds(GetMapShape(map_, true, true), {250, 0, 600, 900}));
}

TEST_F(MapQueries, OnlyEmptySelectionsAreDropped) {
    const auto hit = AddBox("hit").As<ITableSelection>();
    const auto missed = AddBox("missed").As<ITableSelection>();
    // Without a filter every row is selected.
    hit->SelectRows(nullptr, SelectionMethod::New, VARIANT_FALSE);
    missed->SelectRows(MakeQueryFilter(u"fid = 0"), SelectionMethod::New, VARIANT_FALSE);
    // A query that finds nothing still leaves a selection set. This must hold first, or its
    // absence below would prove nothing.
    ASSERT_TRUE(Get(missed, &ITableSelection::GetSelectionSet));
    ClearZeroSelections(map_, false);
    EXPECT_TRUE(Get(hit, &ITableSelection::GetSelectionSet));
    EXPECT_FALSE(Get(missed, &ITableSelection::GetSelectionSet));
}

TEST(ChangeSpatialReference, FallsBackOnlyForWhatCannotBeShown) {
    const auto degrees = MakeSpatialReference(kLongitudeLatitude);
    const auto mercator = MakeSpatialReference(kWebMercator);
    const auto changed = [&](const WKSEnvelope& box) {
        auto envelope = MakeEnvelope(box);
        ChangeSpatialReference(envelope, degrees, mercator, MakeEnvelope({1, 2, 3, 4}));
        // The envelope ends up in the target reference in each case, also when the fallback was
        // taken.
        EXPECT_TRUE(SameObject(Get(envelope, &IGeometry::GetSpatialReference), mercator));
        return envelope;
    };
    // Ten degrees of longitude are about 1113195 metres in this projection; the bounds may be off
    // by 1.
    EXPECT_TRUE(SameBounds(changed({10, 0, 20, 60}), {1113195, 0, 2226390, 8399738}, 1));
    // Latitudes beyond 90 degrees cannot be projected, so the fallback replaces the box.
    EXPECT_TRUE(SameBounds(changed({10, 95, 20, 99}), {1, 2, 3, 4}));
    // An empty envelope is no failure: it stays empty and does not become the fallback.
    EXPECT_TRUE(IsEmptyGeometry(changed(WKSEnvelope::Empty())));
}

TEST(PerformanceLogger, WritesItsLinesAtTheFlush) {
    using DakLogger::PerformanceLogger;
    const TempFolder folder;
    setenv("OXAR_PERFORMANCE_LOG", (folder / "log").c_str(), 1);
    // With no measurement and no last text both columns stay empty, but their tabs are still
    // written.
    PerformanceLogger::Log(PerformanceLogger::kNoMeasurement, "Scope", "Thread", "Step", nullptr);
    PerformanceLogger::Log(PerformanceLogger::StartMeasurement(), "Scope", "Thread", "Step", "End");
    PerformanceLogger::Flush();
    unsetenv("OXAR_PERFORMANCE_LOG");
    // The time differs from run to run, so only its form is compared.
    EXPECT_THAT(ReadBytes(folder / "log"),
                testing::MatchesRegex("Scope\tThread\tStep\t\t\nScope\tThread\tStep\tEnd\t[0-9.]+\n"));
}

}  // namespace
}  // namespace oxar::test

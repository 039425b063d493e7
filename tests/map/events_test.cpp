/*
 * Checks when the map tells its sinks of changes, in what order and with what word on further
 * events, and which draw phase may take the place of another. FlushQueuedEvents with VARIANT_TRUE
 * starts a delay; with VARIANT_FALSE it ends the delay and delivers the queue. A recorder hears
 * what happens after it is made, so the tests create it once their starting layers are in place.
 */
#include <map>
#include <set>

#include "arrangements.h"
#include "map/phase_order.h"

namespace oxar::test {
namespace {

class MapEvents : public MapTest {
protected:
    // The number is cast unchecked, so a test can also queue ids that lead to no callback, such as
    // -1.
    void Fire(int32_t id) { source_->FireMapEvent(static_cast<MapEventId>(id), Variant(base_.Get())); }

    const ComPtr<ILayer> base_ = AddBox("base");
    const ComPtr<IMapEventSource> source_ = Face<IMapEventSource>();
};

// A second VARIANT_TRUE does not nest, since one VARIANT_FALSE ends the delay. The change of
// contents comes first but is heard last, and the move arrives with the lowest int32_t instead of
// its target 0.
TEST_F(MapEvents, ADelayDeliversItemsInOrderThenSelectionThenContents) {
    EventRecorder events(map_);
    map_->FlushQueuedEvents(VARIANT_TRUE);
    view_->NotifyContentsChanged();
    const auto a = AddBox("a");
    map_->DeleteLayer(base_);
    map_->AddLayer(Graphics("notes"));
    map_->FlushQueuedEvents(VARIANT_TRUE);
    map_->MoveLayer(a, 0);
    Fire(2);
    EXPECT_EQ(events.Take(), Texts{});

    map_->FlushQueuedEvents(VARIANT_FALSE);
    EXPECT_EQ(events.Take(),
              (Texts{"added a", "deleted base", "added notes", "moved a -2147483648", "selection", "contents"}));
    EXPECT_EQ(Get(source_, &IMapEventSource::GetQueuedEventCount), 0);
}

TEST_F(MapEvents, SinksLearnWhetherMoreIsToCome) {
    // A plus marks a callback during which more events were said to be pending. This differs from
    // whether another callback follows: for {0, 9} the layer is heard without a plus although the
    // contents come after it, while for {9, 0} it has one.
    const std::pair<std::vector<int32_t>, Texts> cases[] = {
        {{9}, {"added base"}},
        {{9, 10}, {"added base+", "added base"}},
        {{0, 9}, {"added base", "contents"}},
        {{9, 0}, {"added base+", "contents"}},
        {{0, 14, 9}, {"added base+", "selection", "contents"}},
        {{25, -1}, {}},
    };
    for (const auto& [queue, expected] : cases) {
        // Declared before the recorder whose callback writes to it, so that it outlives the
        // recorder.
        Texts heard;
        const EventRecorder events(map_, [&](const std::string& text) {
            heard.push_back(text + (Get(source_, &IMapEventSource::AreMoreEventsPending) ? "+" : ""));
        });
        map_->FlushQueuedEvents(VARIANT_TRUE);
        for (const int32_t id : queue) Fire(id);
        map_->FlushQueuedEvents(VARIANT_FALSE);
        EXPECT_EQ(heard, expected);
    }
}

TEST_F(MapEvents, AnUndelayedEventIsAChangeOfContentsThatSinksCanLookUp) {
    // Even without a delay the event stands in the queue while sinks are called, as its one entry:
    // index 0 can be read and index 1 is refused.
    EventRecorder events(map_, [&](const std::string&) {
        EXPECT_EQ(Get(source_, &IMapEventSource::GetQueuedEventCount), 1);
        EXPECT_EQ(Get(source_, &IMapEventSource::GetQueuedEventId, 0), MapEventId::LayerAdded);
        EXPECT_EQ(Get(source_, &IMapEventSource::GetQueuedEventArgument, 0).ToObject<ILayer>(), base_);
        EXPECT_RESULT(E_INVALIDARG, source_->GetQueuedEventArgument(1, Variant().Put()));
    });
    Fire(9);
    EXPECT_EQ(events.Take(), Texts{"contents"});
}

TEST_F(MapEvents, SinksMayChangeTheMapAndToggleTheDelayDuringAFlush) {
    // The layer added during "added a" still joins the running flush, ahead of the contents. The
    // one added during "contents" comes too late to be reported, yet it stays in the map.
    EventRecorder events(map_, [&](const std::string& text) {
        map_->FlushQueuedEvents(VARIANT_TRUE);
        if (text == "added a") AddBox("heard");
        if (text == "contents") AddBox("unheard");
        EXPECT_OK(map_->FlushQueuedEvents(VARIANT_FALSE));
    });
    map_->FlushQueuedEvents(VARIANT_TRUE);
    AddBox("a");
    Fire(0);
    map_->FlushQueuedEvents(VARIANT_FALSE);
    EXPECT_EQ(events.Take(), (Texts{"added a", "added heard", "contents"}));
    EXPECT_EQ(LayerTree(map_), "unheard heard a base");
}

TEST_F(MapEvents, ASinkThatThrowsHarmsNobody) {
    // Connected before the good recorder, which would miss its events if the exception cut the
    // delivery short.
    const EventRecorder faulty(map_, [](const std::string&) { throw std::runtime_error("sink"); });
    EventRecorder events(map_);
    EXPECT_OK(map_->DeleteLayer(base_));
    EXPECT_EQ(events.Take(), (Texts{"deleted base", "selection"}));
}

TEST_F(MapEvents, GraphicsLayersReportSelectionsOnceAndOnlyWhileInTheMap) {
    const auto select_in = [](IUnknown* layer) {
        As<IGraphicsContainerSelect>(layer)->SelectElement(AddMarker(layer, {1, 1}));
    };
    const auto notes = Graphics("notes");
    map_->AddLayer(notes);
    // The layer is now in the map twice, but its selection must be heard once.
    map_->AddLayer(notes);
    EventRecorder events(map_);
    select_in(notes);
    EXPECT_EQ(events.Take(), Texts{"selection"});

    map_->ClearLayers();
    select_in(notes);
    EXPECT_EQ(events.Take(), Texts{});
    select_in(Get(map_, &IMap::GetBasicGraphicsLayer));
    EXPECT_EQ(events.Take(), Texts{"selection"});
}

TEST_F(MapEvents, AHelperForwardsWithoutKeepingItsTargetAlive) {
    struct Target final : CountedObject<IMapEvents> {
        HRESULT OnVersionChanged(IUnknown*, IUnknown*) override { return Store(heard, heard + "version "); }
        HRESULT OnFeatureClassChanged(IUnknown*, IUnknown* current) override {
            return Store(heard, heard + NameOf(current));
        }
        std::string heard;
    };
    const auto target = Make<Target>();
    const auto helper = Create<IConnectionHelper>(CLSID_MapEventsHelper);
    ASSERT_OK(helper->AdviseSource(target, IMapEvents::kIid, map_));
    // Release returns the count that is left. One means that target here holds the sole reference,
    // so whoever uses the helper must keep the target alive until UnadviseSource.
    EXPECT_EQ((target->AddRef(), target->Release()), 1U);

    source_->FireMapAdminEvent(nullptr, nullptr);
    source_->FireMapAdminEvent2(nullptr, base_);
    EXPECT_OK(helper->UnadviseSource(map_));
    source_->FireMapAdminEvent(nullptr, nullptr);
    EXPECT_EQ(target->heard, "version base");
}

TEST(DrawPhaseOrder, OnlyALaterSinglePhaseSupersedesAnother) {
    // Maps a pending phase to the computed phases it supersedes. The order is not numeric: 4 comes
    // after 8, so 4 supersedes 8 but 8 does not supersede 4. Values without an entry, such as 3 or
    // 255, supersede nothing.
    const std::map<int32_t, std::set<int32_t>> later_than = {
        {1, {0}}, {2, {0, 1}}, {4, {0, 1, 2, 8}}, {8, {0, 1, 2}}, {16, {0, 1, 2, 4, 8}}, {32, {0, 1, 2, 4, 8, 16}},
    };
    for (const int32_t pending : {0, 1, 2, 3, 4, 8, 16, 32, 64, 255}) {
        for (const int32_t computed : {-1, 0, 1, 2, 3, 4, 8, 16, 32, 64}) {
            const auto found = later_than.find(pending);
            const bool expected = found != later_than.end() && found->second.contains(computed);
            EXPECT_EQ(carto::DrawPhaseSupersedes(static_cast<ViewPhase>(pending), static_cast<ViewPhase>(computed)),
                      expected)
                << pending << " over " << computed;
        }
    }
}

}  // namespace
}  // namespace oxar::test

/*
 * Checks which screen cache each layer of an active map draws into, and when caches are split,
 * joined, marked dirty or kept. The fixture activates the view on a small window, since the caches
 * are looked up on its screen display. Tests change the layers and then compare cache ids, flags
 * or counts through the view and that display. Where a test needs to look at one layer's cache
 * alone, it first turns layer caching off, which gives each layer its own.
 */
#include <functional>

#include "arrangements.h"
#include "oxar/carto/map_contents.h"
#include "oxar/carto/map_time.h"
#include "oxar/com/scope.h"
#include "oxar/suite/display.h"
#include "oxar/suite/layer_options.h"
#include "platform/os/windows.h"
#include "stand_ins.h"

namespace oxar::test {
namespace {

class LayerCaches : public MapTest {
protected:
    void SetUp() override { ASSERT_OK(view_->ActivateView(ToOleHandle(window_.get()))); }
    // Runs before the fixture's members are destroyed, so the view has left the window by the time
    // the window goes.
    void TearDown() override { view_->DeactivateView(); }

    /// A letter for each layer from the top; layers with the same letter share a cache.
    std::string Sharing() {
        // Ids in the order in which they are first met; a layer's letter is the index of its id
        // here. Ids 7, 9, 9 from the top give "abb", so the result does not depend on the ids
        // themselves.
        std::vector<CacheId> seen;
        std::string letters;
        for (int32_t index = 0; index < Get(map_, &IMap::GetLayerCount); ++index) {
            const CacheId id =
                Get(view_, &IActiveView::GetPhaseCacheId, ViewPhase::Geography, Get(map_, &IMap::GetLayer, index));
            // Every call thus also checks that each top-level layer has a cache that can be drawn
            // into.
            EXPECT_NE(Get(screen_, &IScreenDisplay::GetCacheDeviceContext, id), 0U)
                << "layer " << index << " has no cache";
            if (std::find(seen.begin(), seen.end(), id) == seen.end()) seen.push_back(id);
            letters += static_cast<char>('a' + (std::find(seen.begin(), seen.end(), id) - seen.begin()));
        }
        return letters;
    }

    const UniqueWindow window_{CreateWindowExW(0, u"STATIC", u"", 0, 0, 0, 64, 64, nullptr, nullptr, nullptr, nullptr)};
    const ComPtr<IScreenDisplay> screen_ = Get(view_, &IActiveView::GetScreenDisplay);
};

TEST_F(LayerCaches, ALayerWithItsOwnCacheSplitsTheSharedOne) {
    const auto bottom = AddBox("bottom");
    AddBox("lower");
    AddBox("upper");
    EXPECT_EQ(Sharing(), "aaa");

    const auto busy = Box("busy");
    busy->SetCached(VARIANT_TRUE);
    // The order is now upper, busy, lower, bottom. A cache is one flat picture, so upper can no
    // longer share with the layers below busy, and "aaa" becomes "abcc".
    Face<IMapLayers2>()->InsertLayer(busy, VARIANT_FALSE, 1);
    EXPECT_EQ(Sharing(), "abcc");
    // With busy on top nothing divides the other three, and they share one cache again.
    map_->MoveLayer(busy, 0);
    EXPECT_EQ(Sharing(), "abbb");

    const int16_t caches = Get(screen_, &IScreenDisplay::GetCacheCount);
    map_->DeleteLayer(bottom);
    // The shared cache is still used by two layers, so deleting one of its layers frees nothing.
    // Deleting busy frees the cache that it had to itself.
    EXPECT_EQ(Get(screen_, &IScreenDisplay::GetCacheCount), caches);
    map_->DeleteLayer(busy);
    EXPECT_EQ(Get(screen_, &IScreenDisplay::GetCacheCount), caches - 1);
    EXPECT_EQ(Sharing(), "aa");
}

TEST_F(LayerCaches, ASharedCacheOutlivesALayerThatWouldNowGetItsOwn) {
    Face<IViewManager>()->SetLayerCaching(VARIANT_FALSE);
    const auto a = AddBox("a");
    AddBox("b");
    AddBox("c");
    EXPECT_EQ(Sharing(), "abc");

    map_->SetSharedCache(VARIANT_TRUE);
    // The new setting is applied to the existing layers by this call.
    Face<IViewRefresh>()->RebuildLayerCaches();
    EXPECT_EQ(Sharing(), "aaa");
    // This time no rebuild follows. Deleting a layer must not divide the cache that the remaining
    // two share, even though new caches would now be separate.
    map_->SetSharedCache(VARIANT_FALSE);
    map_->DeleteLayer(a);
    EXPECT_EQ(Sharing(), "aa");
}

TEST_F(LayerCaches, ANewTimeDirtiesOnlyTheLayersThatUseTime) {
    // With a shared cache the timeless layer would become dirty along with the timed one.
    Face<IViewManager>()->SetLayerCaching(VARIANT_FALSE);
    const auto timeless = AddBox("timeless");
    const auto timed = AddBox("timed");
    timed.As<ITimeData>()->put_UseTime(VARIANT_TRUE);
    const auto is_dirty = [&](ILayer* layer) {
        return Get(screen_, &IScreenDisplay::IsCacheDirty,
                   Get(view_, &IActiveView::GetPhaseCacheId, ViewPhase::Geography, layer));
    };
    // Drawing fills the caches, so that a dirty cache afterwards can be put down to the refresh.
    view_->Draw(0, nullptr);
    ASSERT_FALSE(is_dirty(timed));

    EXPECT_OK(Face<ITimeRefreshImpl>()->RefreshTimeLayers());
    EXPECT_TRUE(is_dirty(timed));
    EXPECT_FALSE(is_dirty(timeless));
}

TEST_F(LayerCaches, ATranslucentLayerIsRedrawnOverWhatChangesBelowItAndSoIsItsGroup) {
    Face<IViewManager>()->SetLayerCaching(VARIANT_FALSE);
    const auto see_through = [&](const std::string& name) {
        auto layer = Box(name);
        layer.As<ILayerEffects>()->SetTransparency(50);
        return layer;
    };
    const auto plain = Box("plain");
    const auto group = Group("group", {see_through("inside")});
    // A group that cannot say so itself is asked through its members.
    const auto mute = Make<Without>(CLSID_GroupLayer, std::vector{IDisplayAdmin::kIid, IDisplayAdmin2::kIid});
    mute.As<IGroupLayer>()->AddMember(see_through("deep inside"));
    const auto veil = see_through("veil");
    map_->AddLayers(Sequence({veil, group, mute.As<ILayer>(), plain}), VARIANT_FALSE);
    // Reads the flag that makes a cache be redrawn each time. It speaks for a single layer because
    // the layers have separate caches here.
    const auto follows_below = [&](ILayer* layer) {
        const CacheId id = Get(view_, &IActiveView::GetPhaseCacheId, ViewPhase::Geography, layer);
        return (Get(screen_.As<IScreenCacheControl>(), &IScreenCacheControl::GetCacheFlags, id) & kCacheAlwaysDirty) !=
               0;
    };
    EXPECT_TRUE(follows_below(veil));
    EXPECT_TRUE(follows_below(group));
    EXPECT_TRUE(follows_below(mute.As<ILayer>()));
    EXPECT_FALSE(follows_below(plain));

    veil->SetVisible(VARIANT_FALSE);
    // The flag belongs to the cache and is worked out anew when the caches are rebuilt.
    Face<IViewRefresh>()->RebuildLayerCaches();
    EXPECT_FALSE(follows_below(veil)) << "a hidden layer has nothing to redraw";
    EXPECT_TRUE(follows_below(group));
}

TEST_F(LayerCaches, ChangesSurviveASinkThatEmptiesTheMapWhenARefreshIsAnnounced) {
    // Empties the map in the middle of a change, at the first refresh announced while armed.
    class Clearing final : public CountedObject<IActiveViewEvents> {
    public:
        explicit Clearing(IMap* map) : map_(map) {}
        HRESULT OnViewRefreshed(IActiveView*, ViewPhase, VARIANT, IEnvelope*) override {
            if (!armed) return S_OK;
            // Cleared before the call, so that a refresh announced by ClearLayers itself does not
            // lead back into it.
            armed = false;
            return map_->ClearLayers();
        }
        HRESULT OnContentsChanged() override { return S_OK; }
        HRESULT OnContentsCleared() override { return S_OK; }
        HRESULT OnItemAdded(VARIANT) override { return S_OK; }
        HRESULT OnItemDeleted(VARIANT) override { return S_OK; }
        HRESULT OnItemReordered(VARIANT, int32_t) override { return S_OK; }
        HRESULT OnSelectionChanged() override { return S_OK; }
        HRESULT OnAfterDraw(IDisplay*, ViewPhase) override { return S_OK; }
        HRESULT OnAfterItemDraw(int16_t, IDisplay*, LayerPhase) override { return S_OK; }
        HRESULT OnCurrentMapChanged() override { return S_OK; }
        HRESULT OnSpatialReferenceChanged() override { return S_OK; }
        bool armed = false;

    private:
        // Not counted: the map holds its sink while connected, and a counted pointer back would
        // keep both alive. The fixture's map outlives the sink's connection.
        IMap* map_;
    };
    const auto sink = Make<Clearing>(map_);
    const auto point = Get(map_.As<IConnectionPointContainer>(), &IConnectionPointContainer::FindConnectionPoint,
                           IActiveViewEvents::kIid);
    DWORD cookie = 0;
    ASSERT_OK(point->Advise(sink, &cookie));
    // Declared after the sink and the connection point, so it runs while both still exist.
    const ScopeExit unadvise([&] { point->Unadvise(cookie); });

    const auto inside = Box("inside");
    const auto group = Group("g", {inside});
    const auto a = Box("a"), b = Box("b"), c = Box("c");
    // Each change starts from the layers a, b and g(inside), with c outside the map. Together they
    // cover adding, inserting, moving and deleting, both at the top level and in groups.
    const std::vector<std::function<HRESULT()>> changes = {
        [&] { return map_->AddLayer(a); },
        [&] {
            return map_->AddLayers(Sequence({b, c}), VARIANT_FALSE);
        },
        [&] { return Face<IMapLayers2>()->InsertLayer(c, VARIANT_TRUE, 0); },
        [&] { return map_->MoveLayer(a, 2); },
        [&] { return map_->DeleteLayer(b); },
        [&] { return map_->DeleteLayer(inside); },
        [&] { return Face<IMapLayers2>()->InsertLayerInGroup(group, b, VARIANT_FALSE, 0); },
        [&] { return Face<IMapLayers2>()->MoveLayerEx(group, nullptr, inside, 0); },
        [&] { return Face<IMapLayers2>()->MoveLayerEx(nullptr, group, a, 0); },
    };
    for (size_t index = 0; index < changes.size(); ++index) {
        // Disarmed while the starting layers are put back, or the sink would empty the map before
        // the change under test.
        sink->armed = false;
        map_->ClearLayers();
        // Clearing the map does not undo what earlier changes did to the group's own members, so
        // these are put back separately.
        group.As<IGroupLayer>()->ClearMembers();
        group.As<IGroupLayer>()->AddMember(inside);
        map_->AddLayers(Sequence({a, b, group}), VARIANT_FALSE);
        sink->armed = true;
        // S_FALSE counts as success too; what matters is that the change does not fail when its
        // layers vanish underway.
        EXPECT_TRUE(SUCCEEDED(changes[index]())) << index;
        // An armed sink would mean that the map was never emptied and that the case had tested
        // nothing.
        EXPECT_FALSE(sink->armed) << index << " announced no refresh";
        // Called for its check that every layer left has a cache; the letters are not needed.
        Sharing();
        EXPECT_OK(view_->Draw(0, nullptr)) << index;
    }
}

using ActiveMap = LayerCaches;

// Adding a transformation to the map leaves the factory's shared set alone. It is drawing that
// brings the set from 0 entries to 1.
TEST_F(ActiveMap, DrawingPutsItsDatumTransformationsIntoForce) {
    const auto factory = Create<ISpatialReferenceFactory>(CLSID_SpatialReferenceFactory);
    const auto shared = Get(factory, &ISpatialReferenceFactory::GetSharedTransformations);
    AddBox("land");
    Get(Face<IMapGeographicTransformations>(), &IMapGeographicTransformations::GetGeographicTransformations)
        ->Add(TransformDirection::Forward,
              Get(factory, &ISpatialReferenceFactory::CreateGeographicTransformation, 1195));

    EXPECT_EQ(Get(shared, &IGeographicTransformationSet::GetCount), 0);
    view_->Draw(0, nullptr);
    EXPECT_EQ(Get(shared, &IGeographicTransformationSet::GetCount), 1);
    // The set belongs to the factory and not to this map, so it is emptied for the tests that
    // follow.
    shared->RemoveAll();
}

}  // namespace
}  // namespace oxar::test

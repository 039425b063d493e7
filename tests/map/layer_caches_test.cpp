#include "arrangements.h"
#include "oxar/carto/map_contents.h"
#include "oxar/carto/map_time.h"
#include "oxar/suite/display.h"
#include "oxar/suite/layer_options.h"
#include "platform/os/windows.h"
#include "stand_ins.h"

namespace oxar::test {
namespace {

class LayerCaches : public MapTest {
protected:
    void SetUp() override { ASSERT_OK(view_->ActivateView(ToOleHandle(window_.get()))); }
    void TearDown() override { view_->DeactivateView(); }

    /// A letter for each layer from the top; layers with the same letter share a cache.
    std::string Sharing() {
        std::vector<CacheId> seen;
        std::string letters;
        for (int32_t index = 0; index < Get(map_, &IMap::GetLayerCount); ++index) {
            const CacheId id =
                Get(view_, &IActiveView::GetPhaseCacheId, ViewPhase::Geography, Get(map_, &IMap::GetLayer, index));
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
    Face<IMapLayers2>()->InsertLayer(busy, VARIANT_FALSE, 1);
    EXPECT_EQ(Sharing(), "abcc");
    map_->MoveLayer(busy, 0);
    EXPECT_EQ(Sharing(), "abbb");

    const int16_t caches = Get(screen_, &IScreenDisplay::GetCacheCount);
    map_->DeleteLayer(bottom);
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
    Face<IViewRefresh>()->RebuildLayerCaches();
    EXPECT_EQ(Sharing(), "aaa");
    map_->SetSharedCache(VARIANT_FALSE);
    map_->DeleteLayer(a);
    EXPECT_EQ(Sharing(), "aa");
}

TEST_F(LayerCaches, ANewTimeDirtiesOnlyTheLayersThatUseTime) {
    Face<IViewManager>()->SetLayerCaching(VARIANT_FALSE);
    const auto timeless = AddBox("timeless");
    const auto timed = AddBox("timed");
    timed.As<ITimeData>()->put_UseTime(VARIANT_TRUE);
    const auto is_dirty = [&](ILayer* layer) {
        return Get(screen_, &IScreenDisplay::IsCacheDirty,
                   Get(view_, &IActiveView::GetPhaseCacheId, ViewPhase::Geography, layer));
    };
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
    const auto veil = see_through("veil");
    map_->AddLayers(Sequence({veil, group, plain}), VARIANT_FALSE);
    const auto follows_below = [&](ILayer* layer) {
        const CacheId id = Get(view_, &IActiveView::GetPhaseCacheId, ViewPhase::Geography, layer);
        return (Get(screen_.As<IScreenCacheControl>(), &IScreenCacheControl::GetCacheFlags, id) & kCacheAlwaysDirty) !=
               0;
    };
    EXPECT_TRUE(follows_below(veil));
    EXPECT_TRUE(follows_below(group));
    EXPECT_FALSE(follows_below(plain));

    veil->SetVisible(VARIANT_FALSE);
    Face<IViewRefresh>()->RebuildLayerCaches();
    EXPECT_FALSE(follows_below(veil)) << "a hidden layer has nothing to redraw";
    EXPECT_TRUE(follows_below(group));
}

using ActiveMap = LayerCaches;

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
    shared->RemoveAll();
}

}  // namespace
}  // namespace oxar::test

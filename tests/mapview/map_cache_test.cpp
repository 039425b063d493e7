/*
 * Checks when a map fills its data cache, how far the cached area reaches, what empties it again,
 * and how its settings behave. The fixture shows a private copy of a country data set as the one
 * layer of the map and counts fills through the map's events. Proof that data is cached is
 * indirect: a test fills the cache, renames the countries in the file with an outside command,
 * then queries a box. Old names mean the answer came from the cache, new ones that it came from
 * the file, so the order of fill, rename and query matters.
 */
#include "oxar/carto/map_cache.h"

#include <gmock/gmock.h>

#include "oxar/carto/active_view.h"
#include "oxar/carto/map_admin.h"
#include "oxar/carto/tile_cache.h"

#include "oxar/com/errors.h"
#include "oxar/suite/data_helpers.h"
#include "oxar/suite/filters.h"
#include "oxar/suite/renderers.h"
#include "oxar/suite/symbol_helpers.h"
#include "platform/os/windows.h"
#include "support/extended_objects.h"
#include "support/files.h"
#include "support/map_fixture.h"

namespace oxar {
namespace {

// Listens to the map and counts the notices around a fill. A test reads the counts to tell a new
// fill from a call that left the cache as it was.
struct FillCounter final : CountedObject<IMapEvents3> {
    HRESULT OnBeforeCacheBuild(IMap* map) override {
        ++begun;
        // This asks for a second fill while the first is under way. If it were let in, it would
        // raise this same notice again, and the counts would go past the single fill the tests
        // expect.
        return As<IMapCache>(map)->BuildMapCache();  // Must be turned away.
    }
    HRESULT OnAfterCacheBuild(IMap*) override { return Store(ended, ended + 1); }

    int begun = 0;
    int ended = 0;
};

class MapCache : public test::MapTest {
protected:
    MapCache() {
        // The copy lets a test rename countries without touching the source data that the other
        // tests start from.
        std::filesystem::copy_file(test::SourceFile("data/countries.gpkg"), data_);
        EXPECT_OK(OpenFeatureClass(data_.u16string(), u"", countries_));
        workspace_ = Get(countries_.As<IDataset>(), &IDataset::GetWorkspace).As<IWorkspaceCache>();
        // The frame is two to one, like the extent of 20 by 10 set below. The view therefore shows
        // just those bounds, and the cached extent can be compared with the same numbers.
        SetFrame(400, 200);
        map_->AddLayer(test::MakeFeatureLayer("countries", countries_));
        view_->SetExtent(MakeEnvelope({0, 40, 20, 50}));
        const auto point =
            Get(Face<IConnectionPointContainer>(), &IConnectionPointContainer::FindConnectionPoint, IMapEvents3::kIid);
        Get(point, &IConnectionPoint::Advise, fills_);
    }

    ComPtr<IEnvelope> CachedExtent() const { return Get(cache_, &IMapCache::GetCacheExtent); }

    /// Gives every country another name in the file, behind the workspace's back.
    void RenameInFile(const std::string& name) const {
        const auto renamed =
            test::RunCommand("ogrinfo -q " + data_.string() + " -sql \"UPDATE countries SET name = '" + name + "'\"");
        // A failed command would leave the old names in the file, which would look just like an
        // answer from the cache.
        EXPECT_EQ(renamed.exit_code, 0);
    }

    /// The names of the countries that meet the box, as the data source answers.
    std::set<std::string> NamesIn(const WKSEnvelope& box) const {
        const auto filter = Create<ISpatialFilter>(CLSID_SpatialFilter);
        filter->SetGeometry(MakeEnvelope(box));
        filter->SetGeometryField(Get(countries_, &IFeatureClass::GetShapeFieldName));
        filter->SetSpatialRelation(SpatialRelation::Intersects);
        const auto found = Get(countries_, &IFeatureClass::SearchFeatures, filter, VARIANT_FALSE);
        const int32_t name = Get(countries_, &IClass::FindField, BString(u"name"));
        // A set folds equal names together, so after a rename an answer from the file is the
        // single new name, however many countries meet the box.
        std::set<std::string> names;
        while (const auto country = Get(found, &IFeatureCursor::NextFeature))
            names.insert(ToUtf8(Get(country, &IRow::GetValue, name).ToText()));
        return names;
    }

    // The folder must be declared before the path, because the path is initialised from it.
    test::TempFolder folder_;
    const std::filesystem::path data_ = folder_ / "countries.gpkg";
    ComPtr<IFeatureClass> countries_;
    ComPtr<IMapCache> cache_ = Face<IMapCache>();
    ComPtr<IWorkspaceCache> workspace_;
    ComPtr<FillCounter> fills_ = Make<FillCounter>();
};

TEST_F(MapCache, AFillCoversTheViewUntilAWorkspaceOrTheLayersChange) {
    EXPECT_TRUE(Get(cache_, &IMapCache::HasCacheableWorkspaces));
    ASSERT_OK(cache_->BuildMapCache());
    // One begun and one ended also proves that the request made inside the notice started nothing.
    EXPECT_EQ(std::pair(fills_->begun, fills_->ended), std::pair(1, 1));
    EXPECT_TRUE(test::SameBounds(CachedExtent(), {0, 40, 20, 50}));
    EXPECT_TRUE(Get(workspace_, &IWorkspaceCache::IsCacheValid));

    // The workspace is emptied directly here, not through the map, and the map's cached extent
    // must still follow.
    workspace_->EmptyCache();
    EXPECT_TRUE(IsEmptyGeometry(CachedExtent()));

    // A changed version or class empties the cache; a new active graphics layer does not.
    const auto admin = Face<IMapAdmin2>();
    // The cache was emptied just above, so it is filled again; otherwise the check that the next
    // event leaves it alone would have nothing to look at.
    cache_->BuildMapCache();
    admin->FireActiveGraphicsLayerChanged(nullptr, nullptr);
    EXPECT_FALSE(IsEmptyGeometry(CachedExtent()));
    admin->FireMapAdminEvent2(nullptr, nullptr);
    EXPECT_TRUE(IsEmptyGeometry(CachedExtent()));
    EXPECT_FALSE(Get(workspace_, &IWorkspaceCache::IsCacheValid));

    cache_->BuildMapCache();
    // This takes away the only layer, so beyond an invalid cache there is no workspace left that
    // could be cached.
    map_->ClearLayers();
    EXPECT_FALSE(Get(workspace_, &IWorkspaceCache::IsCacheValid));
    EXPECT_FALSE(Get(cache_, &IMapCache::HasCacheableWorkspaces));
}

TEST_F(MapCache, KeepsTheDataOfTheLayersThatShowAtTheScale) {
    using testing::Contains;
    using testing::Each;
    ASSERT_OK(cache_->BuildMapCache());
    RenameInFile("renamed");
    // The box lies inside the filled area of 0 to 20 by 40 to 50. A check on each name also passes
    // for an empty set, so France has to be there as well.
    EXPECT_THAT(NamesIn({5, 45, 6, 46}), testing::AllOf(Contains("France"), Each(testing::Ne("renamed"))));
    EXPECT_THAT(NamesIn({100, 20, 101, 21}), testing::AllOf(testing::SizeIs(testing::Gt(0U)), Each("renamed")))
        << "beyond the cached area";

    const auto layer = Get(map_, &IMap::GetLayer, 0);
    layer->SetLowerScaleLimit(Get(map_, &IMap::GetMapScale));
    // Without emptying first, the data kept from the earlier fill could answer. The new fill reads
    // "renamed" from the file, and the following rename to "again" must then stay unseen.
    cache_->EmptyMapCache();
    ASSERT_OK(cache_->BuildMapCache());
    RenameInFile("again");
    EXPECT_THAT(NamesIn({5, 45, 6, 46}), Each("renamed")) << "a layer shown from exactly this scale is kept";

    // A limit of twice the current scale leaves the map below the layer's range. The fill passes
    // the layer over, and the query reads the latest name from the file.
    layer->SetLowerScaleLimit(2 * Get(map_, &IMap::GetMapScale));
    cache_->EmptyMapCache();
    ASSERT_OK(cache_->BuildMapCache());
    RenameInFile("once more");
    EXPECT_THAT(NamesIn({5, 45, 6, 46}), Each("once more")) << "a layer hidden at this scale is not";
}

TEST_F(MapCache, AFillReachesBeyondTheViewAsFarAsTheSymbolsDo) {
    // Fills the cache with the given symbol on the layer and tells whether the box is answered
    // from it.
    const auto kept_beyond = [&](ISymbol* symbol, const WKSEnvelope& box) {
        const auto renderer = Create<ISimpleRenderer>(CLSID_SimpleRenderer);
        renderer->SetSymbol(symbol);
        Get(map_, &IMap::GetLayer, 0).As<ILabelledLayer>()->SetRenderer(renderer.As<IFeatureRenderer>());
        cache_->EmptyMapCache();
        EXPECT_OK(cache_->BuildMapCache());
        RenameInFile("renamed");
        const auto names = NamesIn(box);
        // An empty answer would hold no "renamed" either and so would count as kept.
        EXPECT_FALSE(names.empty());
        const bool kept = !names.contains("renamed");
        // The next call fills from this name. Had the file kept "renamed", the cached data would
        // carry it too, and a kept box would be taken for one read from the file.
        RenameInFile("again");
        return kept;
    };
    // A fifth of the view more without symbol sizes; with a line an inch wide, far more.
    constexpr OLE_COLOR kGrey = MakeRgb(128, 128, 128);
    // The view ends at 20 and is 20 wide, so a fifth more is 4. The box at 21 falls within that
    // reach, and the one at 26 does not.
    EXPECT_TRUE(kept_beyond(MakeFillSymbol(kGrey).As<ISymbol>(), {21, 45, 21.5, 45.5}));
    EXPECT_FALSE(kept_beyond(MakeFillSymbol(kGrey).As<ISymbol>(), {26, 45, 27, 46}));
    // The outline of 72 points moves the edge of the cached area past the box at 26, yet still
    // leaves the box at 35 to the file.
    EXPECT_TRUE(kept_beyond(MakeFillSymbol(kGrey, kGrey, 72).As<ISymbol>(), {26, 45, 27, 46}));
    EXPECT_FALSE(kept_beyond(MakeFillSymbol(kGrey, kGrey, 72).As<ISymbol>(), {35, 45, 36, 46}));
}

TEST_F(MapCache, TheAutomaticCacheFillsWhenTheViewLeavesItAndTheScaleAllows) {
    cache_->PutAutoCache(VARIANT_FALSE);
    EXPECT_EQ(fills_->begun, 0) << "switching it off only stores it";
    EXPECT_FALSE(Get(cache_, &IMapCache::GetAutoCache));
    cache_->PutAutoCache(VARIANT_TRUE);
    EXPECT_TRUE(Get(cache_, &IMapCache::GetAutoCache));
    EXPECT_EQ(fills_->begun, 1);
    view_->SetExtent(MakeEnvelope({5, 42, 15, 47}));
    // The view now lies wholly inside the area filled before, so putting the switch on again needs
    // no fill.
    cache_->PutAutoCache(VARIANT_TRUE);
    EXPECT_EQ(fills_->begun, 1);

    // At exactly the maximum scale, a refresh does not fill but a move does.
    view_->SetExtent(MakeEnvelope({50, 42, 60, 47}));
    cache_->SetCacheScaleLimit(VARIANT_TRUE);
    cache_->SetCacheMaxScale(Get(map_, &IMap::GetMapScale));
    EXPECT_TRUE(Get(cache_, &IMapCache::GetCacheScaleLimit));
    EXPECT_EQ(Get(cache_, &IMapCache::GetCacheMaxScale), Get(map_, &IMap::GetMapScale));
    // The view has already left the cached area, so only the scale holds this refresh back. It has
    // to come before the put, which fills the cache and would leave the refresh nothing to decide.
    cache_->RefreshMapCacheIfAuto();
    EXPECT_EQ(fills_->begun, 1);
    cache_->PutAutoCache(VARIANT_TRUE);
    EXPECT_EQ(fills_->begun, 2);

    // This view is 200 wide where the last was 10, so it leaves the cached area but lies far past
    // the maximum scale.
    view_->SetExtent(MakeEnvelope({-100, 0, 100, 80}));
    cache_->PutAutoCache(VARIANT_TRUE);
    EXPECT_EQ(fills_->begun, 2);
}

TEST_F(MapCache, AFailedFillIsShownAndLeavesNoCache) {
    // The first fill succeeds, so the failing one has a valid cache to lose.
    cache_->BuildMapCache();
    // A fill creates an object of this class on its way, so making its creation fail breaks the
    // fill after it has begun.
    const test::ReplacedClass names(CLSID_NameList, [] {
        ReportError(E_OUTOFMEMORY, u"no room");
        return ComPtr<IUnknown>();
    });
    std::u16string warning;
    const auto former = ReplaceMessageBoxHandler([&](std::u16string_view text, auto, UINT) { warning = text; });
    // The failure reaches the user as a message, while the call itself still reports success.
    EXPECT_OK(cache_->BuildMapCache());
    ReplaceMessageBoxHandler(former);

    EXPECT_EQ(ToUtf8(warning), "no room");
    // The closing notice comes for the failed fill too, so listeners see begin and end in pairs.
    EXPECT_EQ(fills_->ended, 2);
    EXPECT_FALSE(Get(workspace_, &IWorkspaceCache::IsCacheValid));
    EXPECT_TRUE(IsEmptyGeometry(CachedExtent()));
}

TEST_F(MapCache, EmptyingDuringAFillHoldsAndTheNextFillWorks) {
    {
        // The real object is made before the class is replaced, since afterwards a request for it
        // would run the replacement.
        const auto real = Create<IUnknown>(CLSID_NameList);
        const test::ReplacedClass names(CLSID_NameList, [&] {
            cache_->EmptyMapCache();
            return real;
        });
        // The replacement empties the cache in mid-fill. The fill must not put its result back
        // afterwards, although it reports success. The scope ends the replacement, so the fill
        // further down runs undisturbed.
        EXPECT_OK(cache_->BuildMapCache());
    }
    EXPECT_TRUE(IsEmptyGeometry(CachedExtent()));
    EXPECT_FALSE(Get(workspace_, &IWorkspaceCache::IsCacheValid));

    cache_->BuildMapCache();
    EXPECT_TRUE(Get(workspace_, &IWorkspaceCache::IsCacheValid));
}

TEST_F(MapCache, SwitchingTheMapStateOffEndsTheSharedCacheAndTheContentsAreTheMapItself) {
    const auto state = Face<IMapState>();
    // The shared cache is on before the state is switched, so the checks show that switching on
    // keeps it and switching off clears it.
    map_->SetSharedCache(VARIANT_TRUE);
    state->SetStateSwitch(VARIANT_TRUE);
    EXPECT_TRUE(Get(map_, &IMap::GetSharedCache));
    state->SetStateSwitch(VARIANT_FALSE);
    EXPECT_FALSE(Get(map_, &IMap::GetSharedCache));

    const auto contents = Face<IQvdContents>();
    ComPtr<IUnknown> page;
    EXPECT_RESULT(E_NOTIMPL, contents->GetContentsPage(page.Put()));
    EXPECT_TRUE(SameObject(Get(contents, &IQvdContents::GetMap), map_));
    EXPECT_TRUE(SameObject(Get(contents, &IQvdContents::GetView), map_));
    EXPECT_RESULT(E_POINTER, contents->GetView(nullptr));
}

using CacheSettings = test::MapTest;

// Uses a plain map without the country data, since the values are only put and read back.
TEST_F(CacheSettings, StartAtZeroAndComeBackAsTheyWerePut) {
    const auto cache = Face<IMapCache>();
    const auto cached = Face<ICachedMap>();
    EXPECT_EQ(Get(cache, &IMapCache::GetCacheMaxScale), 0);
    EXPECT_EQ(Get(cache, &IMapCache::GetAutoCache), VARIANT_FALSE);
    EXPECT_EQ(Get(cache, &IMapCache::GetCacheScaleLimit), VARIANT_FALSE);
    EXPECT_EQ(Get(cached, &ICachedMap::GetCachedMapDrawer), nullptr);
    EXPECT_EQ(Get(cached, &ICachedMap::GetBandSize), BandSize{});
    EXPECT_EQ(Get(cached, &ICachedMap::GetLayerFailureSwitch), VARIANT_FALSE);
    EXPECT_EQ(Get(cached, &ICachedMap::GetBaseMapDrawingSwitch), 0);

    cache->SetCacheMaxScale(25000);
    cache->PutAutoCache(VARIANT_TRUE);
    cache->SetCacheScaleLimit(VARIANT_TRUE);
    const auto drawer = Create<IMapCooker>(CLSID_MapCooker);
    cached->SetCachedMapDrawer(drawer);
    cached->SetBandSize({300, 200});
    cached->SetLayerFailureSwitch(VARIANT_TRUE);
    cached->SetBaseMapDrawingSwitch(-1);
    EXPECT_EQ(Get(cache, &IMapCache::GetCacheMaxScale), 25000);
    EXPECT_EQ(Get(cache, &IMapCache::GetAutoCache), VARIANT_TRUE);
    EXPECT_EQ(Get(cache, &IMapCache::GetCacheScaleLimit), VARIANT_TRUE);
    EXPECT_EQ(Get(cached, &ICachedMap::GetCachedMapDrawer), drawer);
    EXPECT_EQ(Get(cached, &ICachedMap::GetBandSize), (BandSize{300, 200}));
    EXPECT_EQ(Get(cached, &ICachedMap::GetLayerFailureSwitch), VARIANT_TRUE);
    EXPECT_EQ(Get(cached, &ICachedMap::GetBaseMapDrawingSwitch), -1);

    EXPECT_RESULT(E_POINTER, cache->GetCacheMaxScale(nullptr));
    EXPECT_RESULT(E_POINTER, cached->GetBandSize(nullptr));
    EXPECT_RESULT(E_POINTER, cached->GetCachedMapDrawer(nullptr));
    cached->SetCachedMapDrawer(nullptr);
}

}  // namespace
}  // namespace oxar

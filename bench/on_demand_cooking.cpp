// Cooking tiles on demand: each missing tile draws its render block, with or without labels.

#include <benchmark/benchmark.h>

#include <filesystem>

#include "oxar/carto/tile_cache.h"
#include "oxar/suite/labeling.h"
#include "oxar/suite/tiling_helpers.h"
#include "support/data_fixtures.h"
#include "support/files.h"
#include "support/map_fixture.h"

namespace oxar::test {
namespace {

constexpr int32_t kLevel = 6;
constexpr int32_t kSide = 1 << kLevel;
constexpr int32_t kBlockSide = 4;

/// The countries of the world at level 6, whose tiles are cooked when first read.
class OnDemandCache {
public:
    explicit OnDemandCache(bool labelled) {
        const auto countries = MakeFeatureLayer("countries", OpenCountries());
        if (labelled) countries.As<ILabelledLayer>()->SetShowLabels(VARIANT_TRUE);
        map_->AddLayer(countries);
        map_->SetSpatialReference(MakeSpatialReference(kWebMercatorCode));
        cooker_->Connect(map_, BString(ToUtf16((folder_ / "cache").string())));
        cooker_->putref_TileCacheInfo(MakeWebMercatorScheme(kLevel + 1));
        cooker_->put_Extent(
            MakeEnvelope({-kWebMercatorReach, -kWebMercatorReach, kWebMercatorReach, kWebMercatorReach}));
        cooker_.As<IMapCooker3>()->WriteTilingSchemeEx();
        cooker_->AddLayer(nullptr, nullptr);
        cooker_->put_CacheOnDemand(VARIANT_TRUE);
    }

    /// A tile of the next render block; the cache is emptied when all have been cooked.
    bool ReadNextBlock() {
        if (next_ == (kSide / kBlockSide) * (kSide / kBlockSide)) {
            cooker_->Clear(nullptr);
            next_ = 0;
        }
        const int32_t row = next_ / (kSide / kBlockSide) * kBlockSide,
                      column = next_ % (kSide / kBlockSide) * kBlockSide;
        ++next_;
        SAFEARRAY* bytes = nullptr;
        const HRESULT read = cooker_->GetTile(nullptr, kLevel, row, column, &bytes);
        SafeArrayDestroy(bytes);
        return read == S_OK;
    }

private:
    TempFolder folder_;
    ComPtr<IMap> map_ = Create<IMap>(CLSID_Map);
    ComPtr<IMapCooker2> cooker_ = Create<IMapCooker2>(CLSID_MapCooker);
    int32_t next_ = 0;
};

void CookABlockOnDemand(benchmark::State& state) {
    OnDemandCache cache(state.range(0) != 0);
    for ([[maybe_unused]] auto round : state) {
        if (!cache.ReadNextBlock()) state.SkipWithError("no tile");
    }
}
BENCHMARK(CookABlockOnDemand)->ArgName("labelled")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace oxar::test

/// A cooker over a small map, and ways to look at its tiles.
#pragma once

#include "oxar/carto/map_cache.h"
#include "oxar/carto/tile_cache.h"
#include "oxar/suite/tiling_helpers.h"
#include "platform/quire/cache_utils.h"
#include "platform/quire/tile_image.h"
#include "support/files.h"
#include "support/layer_fixtures.h"
#include "support/map_fixture.h"
#include "support/watched_layer.h"

namespace oxar::test {

inline constexpr uint32_t kRedPixel = 0xFFFF0000;
inline constexpr uint32_t kBluePixel = 0xFF0000FF;

inline ComPtr<IMemoryBlobStream> BlobOf(std::string_view bytes) {
    auto blob = Create<IMemoryBlobStream>(CLSID_MemoryBlobStream);
    blob->LoadBytes(reinterpret_cast<const BYTE*>(bytes.data()), static_cast<uint32_t>(bytes.size()));
    return blob;
}

inline std::string BytesIn(IMemoryBlobStream* blob) {
    const BYTE* bytes = nullptr;
    uint32_t size = 0;
    if (blob) blob->GetBytes(&bytes, &size);
    return {bytes, bytes + size};
}

/// Frees the array.
inline std::string TakeBytes(SAFEARRAY* array) {
    if (!array) return {};
    std::string bytes(static_cast<const char*>(array->pvData), array->rgsabound[0].cElements);
    SafeArrayDestroy(array);
    return bytes;
}

/// A pixel of an encoded tile; 1, which no tile has, when the bytes are no image.
inline uint32_t PixelOf(const std::string& tile, int32_t x = 8, int32_t y = 8) {
    TileImage image;
    return SUCCEEDED(image.Decode(BlobOf(tile))) ? image.pixels[y * image.width + x] : 1;
}

/// Tiles have 16 pixels a side. Level 0 has 4 x 4 of them; level 1 has 16 x 16, in four render blocks, with a metre
/// to the pixel. There, red fills rows 0 to 7 up to the middle of column 8, and blue the last four rows and columns.
class CookerTest : public MapTest {
protected:
    static constexpr WKSEnvelope kExtent{0, 0, 256, 256};

    CookerTest() {
        const auto add = [&](std::u16string_view name, const std::string& box, OLE_COLOR color) {
            const auto layer = Make<WatchedLayer>(
                LayerOver(MakeFeatureClass(workspace_, name, kWebMercator, {}, {{box}}), Fill(color)));
            map_->AddLayer(layer);
            return layer;
        };
        red_ = add(u"red land", BoxWkt(-10, 128, 136, 266), kRed);
        add(u"blue", BoxWkt(192, -10, 266, 64), kBlue);
        scheme_->SetSpatialReference(Get(map_, &IMap::GetSpatialReference));
        scheme_->SetOrigin(MakePoint({0, 256}));
        scheme_->SetTileWidth(16);
        scheme_->SetTileHeight(16);
        scheme_->AddLevel(4000, 4);
        scheme_->AddLevel(1000, 1);
        EXPECT_OK(cooker_->Connect(map_, BString(Wide(cache_))));
        EXPECT_OK(cooker_->putref_TileCacheInfo(scheme_));
        EXPECT_OK(cooker_->put_Extent(MakeEnvelope(kExtent)));
        EXPECT_OK(cooker_->AddLayer(nullptr, nullptr));
    }

    static String Wide(const std::filesystem::path& path) { return ToUtf16(path.string()); }
    std::filesystem::path InLevel1(const std::string& name) const { return cache_ / "_alllayers/1" / name; }
    ComPtr<IDisplay> Screen() const { return Get(view_, &IActiveView::GetScreenDisplay); }
    ComPtr<IMapCookerImpl> Impl() const { return cooker_.As<IMapCookerImpl>(); }

    void UseBundles(int32_t packet_size) {
        EXPECT_OK(
            cooker_.As<IMapCooker3>()->putref_CacheStorageInfo(MakeCacheStorageInfo(oxarMapCacheCompact, packet_size)));
    }

    HRESULT Update(oxarMapCacheUpdateMode mode = oxarMapCacheFillMissingTiles, IGeometry* area = nullptr,
                   const std::vector<int32_t>& levels = {1}) {
        return cooker_->UpdateCacheEx(map_, nullptr, Screen(), area, MakeLevelList(levels), mode, tracker_);
    }

    /// Empty when it cannot be read.
    std::string Tile(int32_t row, int32_t column, int32_t level = 1, ILayer* layer = nullptr) {
        SAFEARRAY* bytes = nullptr;
        cooker_->GetTile(layer, level, row, column, &bytes);
        return TakeBytes(bytes);
    }

    int32_t CountTiles() {
        int32_t count = 0;
        for (int32_t i = 0; i < 16 * 16; ++i) count += Tile(i / 16, i % 16).empty() ? 0 : 1;
        return count;
    }

    int32_t CountFiles() const {
        int32_t count = 0;
        for (const auto& entry : std::filesystem::recursive_directory_iterator(folder_.Path()))
            count += entry.is_regular_file() ? 1 : 0;
        return count;
    }

    /// Runs `act` in place of the start of the red layer's next drawing.
    void OnNextDraw(std::function<HRESULT()> act) {
        red_->before_drawing = [act = std::move(act), done = false](IDisplay*, ITrackCancel*) mutable {
            return std::exchange(done, true) ? S_OK : act();
        };
    }

    TempFolder folder_;
    std::filesystem::path cache_ = folder_ / "cache";
    ComPtr<WatchedLayer> red_;
    ComPtr<ITileCacheInfo> scheme_ = Create<ITileCacheInfo>(CLSID_TileCacheInfo);
    ComPtr<IMapCooker2> cooker_ = Create<IMapCooker2>(CLSID_MapCooker);
    ComPtr<ITrackCancel> tracker_ = Create<ITrackCancel>(CLSID_TrackCancel);
};

/// Runs in both storages; the compact one has a bundle for each render block.
class CookerInEachStorage : public CookerTest, public testing::WithParamInterface<oxarMapCacheStorageFormat> {
protected:
    CookerInEachStorage() {
        if (GetParam() == oxarMapCacheCompact) UseBundles(8);
    }
};

}  // namespace oxar::test

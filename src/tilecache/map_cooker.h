/// The tile builder: it adds drawing to the map library's cooker.
#pragma once

#include <vector>

#include "framework/unknown.h"
#include "oxar/suite/display.h"
#include "oxar/suite/raster.h"
#include "platform/quire/basic_map_cooker.h"

namespace oxar::carto {

/// Several cookers, in one process or in many, may share a cache; docs/tile-cache.md tells how.
class MapCooker final : public Implements<Unknown, Mixin<BasicMapCooker>, Inherited<IMapCooker2>, Inherited<IMapCooker>,
                                          Inherited<IMapCooker3>, Inherited<IMapCookerImpl>, Inherited<ITileReader>,
                                          ITileCooker, Inherited<ITileAttributeInfo>, ITileCacheStats> {
public:
    OXAR_CLASS(MapCooker, CLSID_MapCooker);
    using Implements::Implements;

    // Updating (cache_update.cpp).
    HRESULT UpdateCache(IMap* map, ILayer* layer, IDisplay* display, IGeometry* area, ILevelList* levels,
                        oxarMapCacheUpdateMode mode, ITrackCancel* tracker) override;
    HRESULT UpdateCacheEx(IMap* map, ILayer* layer, IDisplay* display, IGeometry* area, ILevelList* levels,
                          oxarMapCacheUpdateMode mode, ITrackCancel* tracker) override;
    HRESULT DeleteCachedTiles(IMap* map, ILayer* layer, IGeometry* area, ILevelList* levels,
                              ITrackCancel* tracker) override;
    HRESULT WriteTilingScheme(IMap* map, ILayer* layer, IDisplay* display, ITrackCancel* tracker) override;
    HRESULT WriteTilingSchemeToFolder(ITileCacheInfo* scheme, ITileImageInfo* image, BSTR folder,
                                      BSTR layer_name) override;
    HRESULT HasCount(VARIANT_BOOL* has) override { return CopyOut(!layer_caches_.empty(), has); }
    HRESULT GetTileRange(int32_t level, IGeometry* area, int32_t* first_column, int32_t* first_row,
                         int32_t* last_column, int32_t* last_row) override;

    // Drawing one tile (tile_rendering.cpp).
    HRESULT CookTile(IMap* map, ILayer* layer, IDisplay* display, int32_t level, int32_t row, int32_t column,
                     oxarMapCacheUpdateMode mode, ITrackCancel* tracker, SAFEARRAY** pixels) override;

    // Reading (tile_reading.cpp).
    HRESULT GetOrCookTile(ILayer* layer, int32_t level, int32_t row, int32_t column, SAFEARRAY** bytes, double* time,
                          oxarTileState* state) override;
    HRESULT GetTile(ILayer* layer, int32_t level, int32_t row, int32_t column, SAFEARRAY** bytes) override {
        return GetOrCookTile(layer, level, row, column, bytes, nullptr, nullptr);
    }
    HRESULT ReadTileBytes(ILayer* layer, int32_t level, int32_t row, int32_t column, SAFEARRAY** bytes) override {
        return GetOrCookTile(layer, level, row, column, bytes, nullptr, nullptr);
    }
    HRESULT ReadTileBytesEx(ILayer* layer, int32_t level, int32_t row, int32_t column, SAFEARRAY** bytes, double* time,
                            oxarTileState* state) override {
        return GetOrCookTile(layer, level, row, column, bytes, time, state);
    }

    // Showing the cache on a display (cache_drawing.cpp).
    HRESULT SnapExtent(IDisplay* display, IEnvelope* extent) override;
    HRESULT DrawFromCache(ILayer* layer, IDisplay* display, ITrackCancel* tracker) override;

private:
    class LevelBuild;

    /// What is drawn into tiles, and who may stop it.
    struct Subject {
        IMap* map = nullptr;
        ILayer* layer = nullptr;  ///< When there is one, it is drawn alone.
        ITrackCancel* tracker = nullptr;
    };

    struct BuildRequest {
        Subject subject;
        IDisplay* display = nullptr;
        IGeometry* area = nullptr;
        LevelTable levels;
    };

    // cache_update.cpp
    LevelTable MakeLevelTable(ILevelList* levels) const;
    HRESULT Update(const BuildRequest& request, oxarMapCacheUpdateMode mode);
    HRESULT MakeStagingFolder();
    bool IsAtStart() const { return position_.level <= 0 && position_.row <= 0 && position_.column <= 0; }
    HRESULT AddLayerByName(std::u16string_view name);

    // level_build.cpp
    /// S_FALSE when it stopped at the maximum tile count; E_ABORT when the tracker said stop.
    HRESULT BuildLevel(const BuildRequest& request);
    /// The same with render blocks of one tile.
    HRESULT BuildLevelAtRenderSize(const BuildRequest& request);

    // tile_rendering.cpp
    /// While it is on, a layer that fails to draw fails the map's whole drawing.
    static void SetCacheDrawing(IMap* map, bool on);
    TileSpan RenderBlock() const { return draws_single_tiles_ ? TileSpan{1, 1} : SupertileSpan(); }
    int32_t Oversampling() const { return layout_.antialiasing ? 2 : 1; }
    SIZE RenderSize() const;
    /// Readies a map for drawing render blocks.
    void PrepareMap(IMap* map);
    void ReadBackground(IMap* map);
    HRESULT PrepareLayer(IMap* map, ILayer* layer);
    HRESULT PrepareBitmaps(bool render);
    /// Fills the render block with the background, except the tiles that still hold nothing else.
    void FillRenderBlock();
    HRESULT SetUpFrame(IDisplay* display, SIZE size, int32_t dpi);
    HRESULT SetUpTileFrame(IDisplay* display);
    HRESULT SetUpLevelFrame(IDisplay* display);
    /// Labels are placed over the level's whole frame, whatever part of it is drawn.
    /// `reached` receives the bounds of what was drawn on the bitmap, in its pixels.
    HRESULT Draw(const Subject& subject, KxBitmap& bitmap, int32_t level, const WKSEnvelope& bounds, int32_t dpi,
                 RECT* reached = nullptr);
    HRESULT DrawRenderBlock(const Subject& subject, TileAddress tile);
    /// The pixels of a tile where they lie, in the render block or, when it was drawn larger, in the tile bitmap.
    struct TileView {
        std::span<const uint32_t> pixels;
        size_t row_length = 0;
        TileKind kind = TileKind::Usual;
        bool untouched = false;  ///< No drawing reached the tile, so it holds the background alone.
    };
    TileView ExtractTile(int32_t column_in_block, int32_t row_in_block);
    /// S_FALSE when an exploded tile exists or another writer holds it; a damaged one is drawn again, and
    /// `replaces_damage_` tells so. In a compact cache the tile's bundle must be open.
    HRESULT WriteTile(const Subject& subject, TileAddress tile, uint32_t& byte_count);
    /// Whether an exploded tile's file is there and whole; one that is damaged is deleted.
    bool KeepsTileFile(const String& path);
    HRESULT WriteView(const TileView& view, ImageIODataAccess& sink);
    HRESULT WriteToBundle(const TileView& view, TileAddress tile, uint32_t& byte_count);
    HRESULT WriteToFile(const TileView& view, TileClaim& claim, const String& path, uint32_t& byte_count);
    HRESULT CookClaimedTile(const Subject& subject, TileAddress tile, TileClaim& claim, SAFEARRAY** pixels);

    // tile_reading.cpp
    /// Puts the tile into the tile stream, cooking it first if it is missing and that is allowed.
    HRESULT FetchTile(ILayer* layer, TileAddress tile);
    HRESULT WaitForBundleWriter(TileAddress tile) const;
    HRESULT CookTileOnDemand(ILayer* layer, TileAddress tile);
    HRESULT CookBlockOnDemand(ILayer* layer, TileAddress tile);
    /// The tile's render block, as far as the extent reaches to the right and down.
    TileRange CookableBlockAt(TileAddress tile) const;
    HRESULT WriteBlockAt(const Subject& subject, TileAddress tile);
    /// Puts the tile into the tile bitmap and the mask; S_FALSE when it is missing.
    HRESULT ReadExplodedTile(ILayer* layer, TileAddress tile, ITrackCancel* tracker);

    // cache_drawing.cpp
    HRESULT DrawTiles(ILayer* layer, IDisplay* display, ITrackCancel* tracker);
    HRESULT DrawRasterDataset(ILayer* layer, IDisplay* display, ITrackCancel* tracker);

    ComPtr<IDisplay> tile_display_ = Create<IDisplay>(CLSID_PlainDisplay);
    ComPtr<IRasterRenderer> raster_drawer_;
    KxBitmap render_bitmap_;
    /// The render block's tiles, row by row, whose pixels were all seen to be the background after the last drawing.
    std::vector<bool> background_tiles_;
    uint32_t filled_with_ = 0;  ///< The pixel that the render block was filled with last.
    RECT reached_{};            ///< The bounds of what the render block's last drawing drew, in its pixels.
    KxBitmap lone_bitmap_;      ///< A tile drawn alone.
    bool draws_single_tiles_ = false;
    bool writing_ = false;
    bool replaces_damage_ = false;  ///< The tile that was last written replaced a damaged one.
    bool left_to_others_ = false;   ///< The build met a tile, block or bundle that another writer held.
};

}  // namespace oxar::carto

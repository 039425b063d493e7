/// What a tile cooker is without drawing: its settings, its layer caches, its files and its locks.
#pragma once

#include <bitset>

#include "oxar/carto/map.h"
#include "oxar/carto/tile_cache.h"
#include "oxar/com/properties.h"
#include "oxar/suite/geometry.h"
#include "oxar/suite/layers.h"
#include "oxar/suite/spatial_reference.h"
#include "platform/egress/image_io.h"
#include "platform/quire/tile_store.h"
#include "platform/vitra/kx_bitmap.h"

namespace oxar {

struct IRaster;

/// Which levels an update works on.
using LevelTable = std::bitset<kMaxTileLevels>;

class BasicMapCooker : public ITileReader,
                       public IMapCooker2,
                       public IMapCooker3,
                       public IMapCookerImpl,
                       public ITileAttributeInfo {
public:
    // ITileReader
    HRESULT Snap(double scale, int32_t* level) override { return Snap2(scale, oxarResampleNearestLevel, level); }
    HRESULT GetResolution(int32_t level, double* resolution) override;
    HRESULT Snap2(double scale, oxarRasterResamplingHint hint, int32_t* level) override;

    // IMapCooker2
    HRESULT get_Path(BSTR* folder) override { return CopyOut(path_, folder); }
    HRESULT put_Path(BSTR folder) override { return Store(path_, folder); }
    HRESULT get_Extent(IEnvelope** extent) override { return ExtentEnvelope().CopyTo(extent); }
    HRESULT put_Extent(IEnvelope* extent) override;
    HRESULT get_Format(BSTR* format) override {
        return CopyOut(Get(description_.image, &ITileImageInfo::GetFormat), format);
    }
    HRESULT put_Format(BSTR format) override;
    HRESULT get_Antialiasing(VARIANT_BOOL* on) override {
        return CopyOut(Get(description_.image, &ITileImageInfo::GetAntialiasing), on);
    }
    HRESULT put_Antialiasing(VARIANT_BOOL on) override;
    HRESULT get_TileCacheInfo(ITileCacheInfo** scheme) override { return description_.scheme.CopyTo(scheme); }
    HRESULT putref_TileCacheInfo(ITileCacheInfo* scheme) override;
    HRESULT get_NumLevels(int32_t* count) override { return CopyOut(layout_.LevelCount(), count); }
    HRESULT Connect(IMap* map, BSTR folder) override;
    HRESULT AddCachedLayers() override;
    HRESULT AddLayer(BSTR name, ILayer* layer) override;
    HRESULT Clear(ILayer* layer) override;
    HRESULT ClearAll() override;
    HRESULT SetDefaultLODInfos(int32_t level_count) override;
    HRESULT HasLayerCache(ILayer* layer, VARIANT_BOOL* has) override {
        return CopyOut(!FindLayerCacheName(layer).empty(), has);
    }
    HRESULT PutTile(ILayer* layer, int32_t level, int32_t row, int32_t column, SAFEARRAY* bytes) override;
    HRESULT GetCacheDirectory(ILayer* layer, BSTR* folder) override;
    HRESULT QueryTilePosition(int32_t* level, int32_t* row, int32_t* column) override;
    HRESULT PutTilePosition(int32_t level, int32_t row, int32_t column) override {
        return Store(position_, TileAddress{level, row, column});
    }
    HRESULT get_MaxTileCount(int32_t* count) override { return CopyOut(max_tile_count_, count); }
    HRESULT put_MaxTileCount(int32_t count) override { return Store(max_tile_count_, count); }
    HRESULT Exit() override;
    HRESULT Delete() override;
    HRESULT get_TileImageInfo(ITileImageInfo** image) override { return description_.image.CopyTo(image); }
    HRESULT putref_TileImageInfo(ITileImageInfo* image) override;
    HRESULT put_CacheOnDemand(VARIANT_BOOL on) override { return Store(cooks_on_demand_, on != VARIANT_FALSE); }
    HRESULT get_CacheOnDemand(VARIANT_BOOL* on) override { return CopyOut(cooks_on_demand_, on); }
    HRESULT UpdateMapServerCacheScales(ITileCacheInfo* scheme) override;
    HRESULT GetStatusTileCount(int32_t* count) override { return CopyOut(tiles_cooked_, count); }

    // IMapCooker3
    HRESULT get_CacheStorageInfo(ICacheStorageInfo** storage) override { return description_.storage.CopyTo(storage); }
    HRESULT putref_CacheStorageInfo(ICacheStorageInfo* storage) override;
    HRESULT get_CacheDatasetInfo(ICacheDatasetInfo** dataset) override { return description_.dataset.CopyTo(dataset); }
    HRESULT putref_CacheDatasetInfo(ICacheDatasetInfo* dataset) override;
    HRESULT WriteTilingSchemeEx() override;
    HRESULT CleanUPState() override;

    // IMapCookerImpl
    HRESULT EnableLocalCaching(VARIANT_BOOL on) override { return Store(local_staging_, on != VARIANT_FALSE); }
    HRESULT PutLocalStagingPath(BSTR folder) override { return Store(staging_path_, folder); }
    HRESULT PutTileData(ILayer* layer, int32_t level, int32_t row, int32_t column, IMemoryBlobStream* bytes) override;
    HRESULT GetUpdatedCacheSize(double* bytes) override { return CopyOut(bytes_written_, bytes); }
    HRESULT PutStatusWorkspace(BSTR path) override { return Store(status_workspace_, path); }
    HRESULT PutRenderBlockSize(int32_t tiles) override;
    HRESULT EnableRasterDrawing(VARIANT_BOOL on) override { return Store(draws_as_raster_, on != VARIANT_FALSE); }

    // ITileAttributeInfo
    HRESULT ReadTileAttributes(int32_t level, int32_t row, int32_t column, double* time, oxarTileState* state) override;
    HRESULT WriteTileAttributes(int32_t level, int32_t row, int32_t column, double time, oxarTileState state) override;

protected:
    struct LayerCache {
        String name;
        ComPtr<ILayer> layer;  ///< Null for the whole map, and for a cache that is known only by its folder.
    };

    /// Which writer encodes a tile. Only mixed format has two.
    enum class TileKind { Usual, Opaque };

    static constexpr TileAddress kNoPosition{-1, 0, 0};

    BasicMapCooker();
    ~BasicMapCooker();

    /// Binds the map, if one is given, checks the settings, and makes the layer's cache the current one.
    HRESULT Prepare(IMap* map, ILayer* layer);
    /// Reads the descriptions afresh. E_PENDING while folder, levels or extent are missing.
    HRESULT VerifyConnected();
    /// E_FAIL for sizes with which no tile can be addressed.
    HRESULT VerifyLayout() const;
    /// The folder of a layer's cache; empty when it has none.
    FileSystemPath FindLayerCacheName(ILayer* layer) const;
    /// Adds the layer's cache when it has none.
    HRESULT SelectLayerCache(ILayer* layer);
    TileStore CurrentStore() const { return {current_layer_cache_, layout_}; }
    HRESULT WriteInfo(const FileSystemPath& folder, const CacheDescription& description);

    ComPtr<ISpatialReference> CacheReference() const {
        return Get(description_.scheme, &ITileCacheInfo::GetSpatialReference);
    }
    /// Null while the cooker has no extent.
    ComPtr<IEnvelope> ExtentEnvelope() const;
    /// From the origin to the far corner of the extent.
    WKSEnvelope TilingExtent() const { return {layout_.origin.X, extent_.YMin, extent_.XMax, layout_.origin.Y}; }
    TileRange ExtentTiles(int32_t level) const { return layout_.Grid(level).RangeOf(extent_).FromOrigin(); }
    /// The tiles of a level that the whole cache covers, as far as its description tells, and this build's too. Labels
    /// are placed over them, so that a build of a part of the cache places them as one of the whole does.
    WKSEnvelope LabelFrame(int32_t level) const;
    /// A render block. In a compact cache it is made to divide the packet size, so that none lies in two bundles.
    TileSpan SupertileSpan() const;
    /// Changes the bounds, about their centre, to what a frame shows at the nearest level.
    HRESULT SnapToLevel(const RECT& frame, WKSEnvelope& bounds, int32_t& level) const;

    ImageIO& Writer(TileKind kind) { return kind == TileKind::Opaque ? opaque_writer_ : writer_; }
    void SetTileBackground(OLE_COLOR color);
    /// Decodes the tile stream into the tile bitmap and the mask, which must have the tiles' size.
    HRESULT ReadTile();
    void ResetStream() { CacheUtils::ResetStream(tile_stream_); }
    ComPtr<IRaster> CreateCacheRasterDataset() const;

    /// Answers as `CacheLock::Acquire` does. Taking it also forgets the block that was drawn.
    HRESULT AcquireSupertileLock(int32_t column, int32_t row, int32_t level, bool wait = false);
    void ReleaseSupertileLock() { supertile_lock_.Release(); }
    /// Ends the work on the open bundle, releases its lock and the supertile's, and answers `code`.
    HRESULT RemoveTileLock(HRESULT code);
    /// Releases whatever an update still holds.
    void RemoveGoLock() { RemoveTileLock(S_OK); }
    /// The lock that a writer of the tile's bundle holds.
    FileSystemPath GetCompactTileLock(TileAddress tile) const;

    /// Only `oxarMapCacheFillMissingTiles` deletes nothing. E_ABORT when the tracker says stop.
    HRESULT DeleteTiles(IGeometry* area, const LevelTable& levels, oxarMapCacheUpdateMode mode, ITrackCancel* tracker);
    /// Fails when a row folder that tiles of the area would be written into or deleted from is a link, which could lead
    /// them to files elsewhere.
    HRESULT RequireNoLinkedRows(IGeometry* area, const LevelTable& levels);
    /// Tiles of the live bundle that the staged one lacks stay.
    HRESULT MoveBundleFromLocalStagingToActiveCachePath(int32_t level, const TileRange& bounds);

    FileSystemPath path_;
    CacheDescription description_;
    TileLayout layout_;
    WKSEnvelope extent_ = WKSEnvelope::Empty();
    /// What the description in the cache's folder gives, which may be more than a build's own extent.
    WKSEnvelope described_extent_ = WKSEnvelope::Empty();
    ComPtr<IMap> map_;
    std::vector<LayerCache> layer_caches_;
    FileSystemPath current_layer_cache_;

    bool cooks_on_demand_ = false;
    bool draws_as_raster_ = false;
    bool local_staging_ = false;
    FileSystemPath staging_path_;
    String status_workspace_;

    TileAddress position_ = kNoPosition;
    int32_t max_tile_count_ = 0;
    int32_t tiles_cooked_ = 0;
    double bytes_written_ = 0;

    OLE_COLOR background_ = 0xFFFFFF;
    KxBitmap tile_bitmap_;
    KxBitmap mask_bitmap_;
    ComPtr<IMemoryBlobStream> tile_stream_;
    CacheUtils::TilesTable bundle_;
    /// The tiles that the render bitmap shows; empty when it shows none that can be trusted.
    TileRange drawn_block_;

private:
    /// Makes `description` the cooker's, unless it has too many levels.
    HRESULT TakeDescription(CacheDescription description);
    void TakeMap(IMap* map);
    HRESULT MoveLevels(const FileSystemPath& layer_folder, const TileLayout& wanted) const;

    int32_t render_block_size_ = 8;
    ImageIO writer_;
    ImageIO opaque_writer_;
    CacheLock supertile_lock_;
};

}  // namespace oxar

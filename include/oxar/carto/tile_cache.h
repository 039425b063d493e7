// Building and reading the image tiles of a map.
#pragma once

#include "oxar/com/automation.h"
#include "oxar/com/unknown.h"

namespace oxar {

struct ICacheDatasetInfo;
struct ICacheStorageInfo;
struct IDisplay;
struct IEnvelope;
struct IGeometry;
struct ILayer;
struct ILevelList;
struct IMap;
struct IMemoryBlobStream;
struct ITileCacheInfo;
struct ITileImageInfo;
struct ITrackCancel;

inline constexpr CLSID CLSID_MapCooker = ParseGuid("DDC47E30-69A3-42A9-A21F-115B1C7EDCD3");
inline constexpr CLSID CLSID_TilesTable = ParseGuid("2BAA0016-13B7-492C-8D9F-53EEF13A1FE0");

enum oxarMapCacheUpdateMode : int32_t {
    oxarMapCacheFillMissingTiles = 0,
    oxarMapCacheRebuildTiles = 1,  ///< deletes the tiles of the area, then builds them
    oxarMapCacheDeleteOnly = 2,
};

enum oxarTileState : int32_t {
    oxarTileStateUnknown = 0,
    oxarTileStateCurrent = 1,
    oxarTileStateOutdated = 2,
};

/// Which level serves a scale that lies between two.
enum oxarRasterResamplingHint : int32_t {
    oxarResampleNearestLevel = 0,
    oxarResampleFinerLevel = 1,
    oxarResampleCoarserLevel = 2,
};

/// A tile cache on disk. Wherever a layer is asked for, null means the cache of the whole map.
struct IMapCooker : IUnknown {
    OXAR_INTERFACE_ID("11F3E86E-9351-4226-A1E8-1A1338A9DCF2");

    virtual HRESULT get_Path(BSTR* folder) = 0;                        // 3
    virtual HRESULT put_Path(BSTR folder) = 0;                         // 4
    virtual HRESULT get_Extent(IEnvelope** extent) = 0;                // 5
    virtual HRESULT put_Extent(IEnvelope* extent) = 0;                 // 6
    virtual HRESULT get_Format(BSTR* format) = 0;                      // 7
    virtual HRESULT put_Format(BSTR format) = 0;                       // 8
    virtual HRESULT get_Antialiasing(VARIANT_BOOL* on) = 0;            // 9
    virtual HRESULT put_Antialiasing(VARIANT_BOOL on) = 0;             // 10
    virtual HRESULT get_TileCacheInfo(ITileCacheInfo** scheme) = 0;    // 11
    virtual HRESULT putref_TileCacheInfo(ITileCacheInfo* scheme) = 0;  // 12
    virtual HRESULT get_NumLevels(int32_t* count) = 0;                 // 13
    /// Binds the cooker to a map (or none) and to a folder. A cache that is there brings its description, its extent
    /// and its layer caches. A cooker that has no extent after that takes the map's full extent.
    virtual HRESULT Connect(IMap* map, BSTR folder) = 0;  // 14
    /// Takes up the layer caches that the folder already holds.
    virtual HRESULT AddCachedLayers() = 0;                   // 15
    virtual HRESULT AddLayer(BSTR name, ILayer* layer) = 0;  // 16
    /// Deletes the tiles of a layer cache, or of all.
    virtual HRESULT Clear(ILayer* layer) = 0;  // 17
    virtual HRESULT ClearAll() = 0;            // 18
    /// Changes the envelope to the nearest extent that the display shows at one of the cache's levels.
    virtual HRESULT SnapExtent(IDisplay* display, IEnvelope* extent) = 0;  // 19
    /// S_OK when it drew; S_FALSE when the layer has no cache.
    virtual HRESULT DrawFromCache(ILayer* layer, IDisplay* display, ITrackCancel* tracker) = 0;  // 20
    /// Gives the scheme new levels: the first shows the extent in one tile, each next one is twice as fine.
    virtual HRESULT SetDefaultLODInfos(int32_t level_count) = 0;  // 21
    /// Writes the cache's description and builds every level.
    virtual HRESULT WriteTilingScheme(IMap* map, ILayer* layer, IDisplay* display, ITrackCancel* tracker) = 0;  // 22
    /// Whether the cooker has any layer cache.
    virtual HRESULT HasCount(VARIANT_BOOL* has) = 0;                                                            // 23
    virtual HRESULT HasLayerCache(ILayer* layer, VARIANT_BOOL* has) = 0;                                        // 24
    virtual HRESULT GetTile(ILayer* layer, int32_t level, int32_t row, int32_t column, SAFEARRAY** bytes) = 0;  // 25
    virtual HRESULT PutTile(ILayer* layer, int32_t level, int32_t row, int32_t column, SAFEARRAY* bytes) = 0;   // 26
    virtual HRESULT GetCacheDirectory(ILayer* layer, BSTR* folder) = 0;                                         // 27
    /// Where a build starts, or an interrupted one resumes.
    virtual HRESULT QueryTilePosition(int32_t* level, int32_t* row, int32_t* column) = 0;  // 28
    virtual HRESULT PutTilePosition(int32_t level, int32_t row, int32_t column) = 0;       // 29
    /// A build stops after this many tiles; 0 or less sets no limit.
    virtual HRESULT get_MaxTileCount(int32_t* count) = 0;  // 30
    virtual HRESULT put_MaxTileCount(int32_t count) = 0;   // 31
    /// Lets go of the map, the layers and the folder.
    virtual HRESULT Exit() = 0;  // 32
    /// A null area takes the cooker's extent; null levels take all.
    virtual HRESULT UpdateCacheEx(IMap* map, ILayer* layer, IDisplay* display, IGeometry* area, ILevelList* levels,
                                  oxarMapCacheUpdateMode mode, ITrackCancel* tracker) = 0;  // 33
    /// Deletes the cache: its tiles, its description and, when that leaves it empty, its folder.
    virtual HRESULT Delete() = 0;  // 34
};

/// Adds the tile image settings, cooking on demand and updates of a given area.
struct IMapCooker2 : IMapCooker {
    OXAR_INTERFACE_ID("842BA25B-FE2F-41A4-8867-B521951A2B34");

    virtual HRESULT get_TileImageInfo(ITileImageInfo** image) = 0;    // 35
    virtual HRESULT putref_TileImageInfo(ITileImageInfo* image) = 0;  // 36
    /// On, a tile that is missing when read is cooked.
    virtual HRESULT put_CacheOnDemand(VARIANT_BOOL on) = 0;   // 37
    virtual HRESULT get_CacheOnDemand(VARIANT_BOOL* on) = 0;  // 38
    virtual HRESULT WriteTilingSchemeToFolder(ITileCacheInfo* scheme, ITileImageInfo* image, BSTR folder,
                                              BSTR layer_name) = 0;  // 39
    /// Changes the levels of the cache on disk. Levels whose resolution stays keep their tiles.
    virtual HRESULT UpdateMapServerCacheScales(ITileCacheInfo* scheme) = 0;  // 40
    virtual HRESULT DeleteCachedTiles(IMap* map, ILayer* layer, IGeometry* area, ILevelList* levels,
                                      ITrackCancel* tracker) = 0;  // 41
    virtual HRESULT UpdateCache(IMap* map, ILayer* layer, IDisplay* display, IGeometry* area, ILevelList* levels,
                                oxarMapCacheUpdateMode mode, ITrackCancel* tracker) = 0;  // 42
    /// The tiles that the last update has cooked or found cooked.
    virtual HRESULT GetStatusTileCount(int32_t* count) = 0;  // 43
};

/// Adds the storage and dataset descriptions.
struct IMapCooker3 : IUnknown {
    OXAR_INTERFACE_ID("B77D1A50-AEF0-4150-ADD4-E5D1BC4177D4");

    virtual HRESULT get_CacheStorageInfo(ICacheStorageInfo** storage) = 0;    // 3
    virtual HRESULT putref_CacheStorageInfo(ICacheStorageInfo* storage) = 0;  // 4
    virtual HRESULT get_CacheDatasetInfo(ICacheDatasetInfo** dataset) = 0;    // 5
    /// Also sets the cooker's extent, when the description has one.
    virtual HRESULT putref_CacheDatasetInfo(ICacheDatasetInfo* dataset) = 0;  // 6
    /// Writes the cache's description into its folder, and builds nothing.
    virtual HRESULT WriteTilingSchemeEx() = 0;  // 7
    /// Forgets an interrupted build: its position, its counts and its locks.
    virtual HRESULT CleanUPState() = 0;  // 8
};

/// What a server needs of a cooker beyond building.
struct IMapCookerImpl : IUnknown {
    OXAR_INTERFACE_ID("F3B157C7-3053-432C-B815-275A97CFAFD0");

    /// On, bundles are built in a local folder and then moved into the cache.
    virtual HRESULT EnableLocalCaching(VARIANT_BOOL on) = 0;  // 3
    virtual HRESULT PutLocalStagingPath(BSTR folder) = 0;     // 4
    /// `time` and `state` may be null.
    virtual HRESULT GetOrCookTile(ILayer* layer, int32_t level, int32_t row, int32_t column, SAFEARRAY** bytes,
                                  double* time, oxarTileState* state) = 0;  // 5
    virtual HRESULT PutTileData(ILayer* layer, int32_t level, int32_t row, int32_t column,
                                IMemoryBlobStream* bytes) = 0;  // 6
    /// The bytes that the last update has written.
    virtual HRESULT GetUpdatedCacheSize(double* bytes) = 0;  // 7
    /// The GeoPackage in which builds record what became of each bundle, block and tile; empty for none.
    virtual HRESULT PutStatusWorkspace(BSTR path) = 0;  // 8
    /// The rows, and the columns, of tiles that are drawn in one pass; 8 at first.
    virtual HRESULT PutRenderBlockSize(int32_t tiles) = 0;  // 9
    /// On, drawing from the cache resamples the tiles to the display's scale, as it always does in a server.
    virtual HRESULT EnableRasterDrawing(VARIANT_BOOL on) = 0;  // 10
};

/// Reads encoded tiles.
struct ITileReader : IUnknown {
    OXAR_INTERFACE_ID("6FE312B6-1796-4AA2-BC1E-B3722BA1DCC8");

    /// The level nearest to a scale.
    virtual HRESULT Snap(double scale, int32_t* level) = 0;                // 3
    virtual HRESULT GetResolution(int32_t level, double* resolution) = 0;  // 4
    virtual HRESULT ReadTileBytes(ILayer* layer, int32_t level, int32_t row, int32_t column,
                                  SAFEARRAY** bytes) = 0;                                    // 5
    virtual HRESULT Snap2(double scale, oxarRasterResamplingHint hint, int32_t* level) = 0;  // 6
    virtual HRESULT get_Format(BSTR* format) = 0;                                            // 7
    virtual HRESULT ReadTileBytesEx(ILayer* layer, int32_t level, int32_t row, int32_t column, SAFEARRAY** bytes,
                                    double* time, oxarTileState* state) = 0;  // 8
    OXAR_UNUSED_SLOTS(9, 9);
};

/// A time and a state that a client keeps with a tile of the layer cache last used. They go when the tile goes.
struct ITileAttributeInfo : IUnknown {
    OXAR_INTERFACE_ID("F2BEE90A-5CDB-4094-B371-1F437F87CFAE");

    /// S_FALSE, with not-a-number and the unknown state, for a tile that has none.
    virtual HRESULT ReadTileAttributes(int32_t level, int32_t row, int32_t column, double* time,
                                       oxarTileState* state) = 0;  // 3
    virtual HRESULT WriteTileAttributes(int32_t level, int32_t row, int32_t column, double time,
                                        oxarTileState state) = 0;  // 4
};

/// Draws one tile into an exploded cache.
struct ITileCooker : IUnknown {
    OXAR_INTERFACE_ID("AD7C9CED-053A-42AC-8F78-90A0F596D102");

    /// Draws the map or, without one, the layer. `pixels`, which may be null, gets the new tile's raw pixels. A tile
    /// that exists or that another writer holds answers E_PENDING, the former with its encoded bytes in `pixels`.
    virtual HRESULT CookTile(IMap* map, ILayer* layer, IDisplay* display, int32_t level, int32_t row, int32_t column,
                             oxarMapCacheUpdateMode mode, ITrackCancel* tracker, SAFEARRAY** pixels) = 0;  // 3
};

/// Which tiles an area takes.
struct ITileCacheStats : IUnknown {
    OXAR_INTERFACE_ID("D420789A-9089-4EF6-A2AE-FD59EFA7A5F3");

    /// A null area takes the cooker's extent; an empty one writes nothing.
    virtual HRESULT GetTileRange(int32_t level, IGeometry* area, int32_t* first_column, int32_t* first_row,
                                 int32_t* last_column, int32_t* last_row) = 0;  // 3
    OXAR_UNUSED_SLOTS(4, 4);
};

/// Hears from builds, render block by render block, what became of the tiles; a tracker's progressor may answer it, and
/// then builds leave the progressor's message and counts alone. Any thread may call it, also a worker's.
struct ITileBuildProgress : IUnknown {
    OXAR_INTERFACE_ID("AA186EA8-4947-459B-93A8-24B08BB56A8B");

    /// `visited` tiles of a block are done with: `drawn` of them were missing, `redrawn` were damaged, and the others
    /// were there or left to another writer. The pass that fills in, tile by tile, what other writers did not deliver
    /// visits nothing. `removed` damaged tiles of a bundle lay where the build drew nothing, and were taken out of it;
    /// they are told once the bundle is done, with nothing visited.
    virtual HRESULT TilesDone(int32_t visited, int32_t drawn, int32_t redrawn, int32_t removed) = 0;  // 3
};

/// The records of one bundle of a compact cache.
struct ITilesTable : IUnknown {
    OXAR_INTERFACE_ID("504DD827-F109-44C3-AA3E-5059219E2AC5");

    virtual HRESULT Create(BSTR folder, BSTR unused, int32_t first_column, int32_t last_column, int32_t first_row,
                           int32_t last_row) = 0;  // 3
    /// The file goes with its last tile.
    virtual HRESULT DeleteTile(BSTR unused_folder, int32_t unused_level, int32_t row, int32_t column) = 0;   // 4
    virtual HRESULT Open(BSTR folder, int32_t first_row, int32_t first_column, VARIANT_BOOL read_only) = 0;  // 5
    virtual HRESULT Close() = 0;                                                                             // 6
    virtual HRESULT GetRecordId(int32_t row, int32_t column, int32_t* id) = 0;                               // 7
    virtual HRESULT PutTile(int32_t row, int32_t column, IUnknown* blob_stream) = 0;                         // 8
    virtual HRESULT GetTile(int32_t row, int32_t column, IMemoryBlobStream** bytes) = 0;                     // 9
    virtual HRESULT NoOperation1() = 0;                                                                      // 10
    virtual HRESULT NoOperation2() = 0;                                                                      // 11
    virtual HRESULT GetZeroCount(int32_t* count) = 0;                                                        // 12
    virtual HRESULT ReportTrue(int32_t level, int32_t row, int32_t column, VARIANT_BOOL* answer) = 0;        // 13
};

}  // namespace oxar

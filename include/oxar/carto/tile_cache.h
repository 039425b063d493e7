// Building and reading the image tiles of a map.
#pragma once

#include "oxar/com/automation.h"
#include "oxar/com/unknown.h"

namespace oxar {

struct IDisplay;
struct IEnvelope;
struct IGeometry;
struct ILayer;
struct ILevelList;
struct IMap;
struct ITileCacheInfo;
struct ITileImageInfo;
struct ITrackCancel;

inline constexpr CLSID CLSID_MapCooker = ParseGuid("DDC47E30-69A3-42A9-A21F-115B1C7EDCD3");

enum oxarMapCacheUpdateMode : int32_t {
    oxarMapCacheRebuildTiles = 0,  ///< deletes the tiles of the area, then builds them
    oxarMapCacheFillMissingTiles = 1,
    oxarMapCacheDeleteOnly = 2,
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
    /// Binds the cooker to a map and to the cache in a folder.
    virtual HRESULT Connect(IMap* map, BSTR folder) = 0;  // 14
    /// Takes up the layer caches that the folder already holds.
    virtual HRESULT AddCachedLayers() = 0;                   // 15
    virtual HRESULT AddLayer(BSTR name, ILayer* layer) = 0;  // 16
    virtual HRESULT Clear(ILayer* layer) = 0;                // 17
    virtual HRESULT ClearAll() = 0;                          // 18
    /// Changes the envelope to the nearest extent that the display shows at one of the cache's levels.
    virtual HRESULT SnapExtent(IDisplay* display, IEnvelope* extent) = 0;  // 19
    /// S_OK when it drew; S_FALSE when the layer has no cache.
    virtual HRESULT DrawFromCache(ILayer* layer, IDisplay* display, ITrackCancel* tracker) = 0;  // 20
    virtual HRESULT SetDefaultLODInfos(int32_t level_count) = 0;                                 // 21
    /// Writes the cache's description and builds every level.
    virtual HRESULT WriteTilingScheme(IMap* map, ILayer* layer, IDisplay* display, ITrackCancel* tracker) = 0;  // 22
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
    virtual HRESULT Exit() = 0;                            // 32
    /// A null area takes the cooker's extent; null levels take all.
    virtual HRESULT UpdateCacheEx(IMap* map, ILayer* layer, IDisplay* display, IGeometry* area, ILevelList* levels,
                                  oxarMapCacheUpdateMode mode, ITrackCancel* tracker) = 0;  // 33
    virtual HRESULT Delete() = 0;                                                           // 34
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
                                              BSTR layer_name) = 0;          // 39
    virtual HRESULT UpdateMapServerCacheScales(ITileCacheInfo* scheme) = 0;  // 40
    virtual HRESULT DeleteCachedTiles(IMap* map, ILayer* layer, IGeometry* area, ILevelList* levels,
                                      ITrackCancel* tracker) = 0;  // 41
    virtual HRESULT UpdateCache(IMap* map, ILayer* layer, IDisplay* display, IGeometry* area, ILevelList* levels,
                                oxarMapCacheUpdateMode mode, ITrackCancel* tracker) = 0;  // 42
    virtual HRESULT GetStatusTileCount(int32_t* count) = 0;                               // 43
};

}  // namespace oxar

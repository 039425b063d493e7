/// Work on tile caches that is cut into blocks of tiles, for a job runner or a commander to do in parallel.
#pragma once

#include "oxar/carto/tile_cache.h"
#include "oxar/suite/jobs.h"

namespace oxar {

inline constexpr CLSID CLSID_MapCacheExporter = ParseGuid("81A4AE46-3F44-4EC3-9DBB-0B3EBEE40B28");
inline constexpr CLSID CLSID_MapCacheExporterJob = ParseGuid("0CA76882-E324-49B9-8345-F65BF7238574");
inline constexpr CLSID CLSID_MapCacheStorageFormatConvertor = ParseGuid("26AC7CA3-BCB1-418E-89A0-279EDD726772");
inline constexpr CLSID CLSID_ConvertCacheStorageFormatJob = ParseGuid("DBDF902F-78D3-469A-B553-2CDE44F735E7");
inline constexpr CLSID CLSID_MultithreadedMapCooker = ParseGuid("48678AB0-2194-4713-8F3D-349CF049068F");

enum oxarCacheExporterMode : int32_t {
    oxarCacheExport = 0,  ///< from the server's cache into a folder
    oxarCacheImport = 1,
};

enum class CacheConversion : int32_t {
    Compress = 0,  ///< from exploded to compact storage
    Decompress = 1,
};

/// Copies tiles between the cache of a map service and a cache in a folder. The area is an envelope in the cache's
/// coordinates, or another geometry, which is projected in place; without one, the area of the call before serves, or
/// the service's extent. `run_value` and `run_object` go to IThreadedJobRunner::Run.
struct IMapCacheExporter : IUnknown {
    OXAR_INTERFACE_ID("AEAEA0DC-E770-4885-B9FD-C47D3E45B171");

    virtual HRESULT GetHost(BSTR* host) = 0;        // 3
    virtual HRESULT SetHost(BSTR host) = 0;         // 4
    virtual HRESULT GetService(BSTR* service) = 0;  // 5
    virtual HRESULT SetService(BSTR service) = 0;   // 6
    virtual HRESULT GetCacheName(BSTR* name) = 0;   // 7
    virtual HRESULT SetCacheName(BSTR name) = 0;    // 8
    virtual HRESULT GetFolder(BSTR* folder) = 0;    // 9
    virtual HRESULT SetFolder(BSTR folder) = 0;     // 10
    /// The folder is the cache to be read.
    virtual HRESULT ImportTiles(ILevelList* levels, IUnknown* area, int32_t run_value, IUnknown* run_object) = 0;  // 11
    /// The new cache lies in the folder, under the cache name.
    virtual HRESULT ExportTiles(ILevelList* levels, IUnknown* area, int32_t run_value, IUnknown* run_object,
                                ICacheStorageInfo* storage) = 0;  // 12
};

/// The export or import of one block. Its result is the number of tiles that were new to the target.
struct IMapCacheExporterJob : IThreadedJob {
    OXAR_INTERFACE_ID("AF667015-4C1E-4B71-A4DF-A0F8C655F682");

    virtual HRESULT SetColumnRange(int32_t first, int32_t last) = 0;    // 7
    virtual HRESULT SetRowRange(int32_t first, int32_t last) = 0;       // 8
    virtual HRESULT GetColumnRange(int32_t* first, int32_t* last) = 0;  // 9
    virtual HRESULT GetRowRange(int32_t* first, int32_t* last) = 0;     // 10
    virtual HRESULT SetLevel(int32_t level) = 0;                        // 11
    virtual HRESULT GetLevel(int32_t* level) = 0;                       // 12
    virtual HRESULT SetSpareFlag(VARIANT_BOOL flag) = 0;                // 13
    virtual HRESULT GetSpareFlag(VARIANT_BOOL* flag) = 0;               // 14
    virtual HRESULT SetServerLevelPath(BSTR path) = 0;                  // 15
    virtual HRESULT SetFolderLevelPath(BSTR path) = 0;                  // 16
    virtual HRESULT GetMode(oxarCacheExporterMode* mode) = 0;           // 17
    virtual HRESULT SetMode(oxarCacheExporterMode mode) = 0;            // 18
    virtual HRESULT GetCacheName(BSTR* name) = 0;                       // 19
    virtual HRESULT SetCacheName(BSTR name) = 0;                        // 20
    // The setters of objects refuse null.
    virtual HRESULT GetAreaEnvelope(IEnvelope** area) = 0;                  // 21
    virtual HRESULT SetAreaEnvelope(IEnvelope* area) = 0;                   // 22
    virtual HRESULT GetTilingInfo(ITileCacheInfo** scheme) = 0;             // 23
    virtual HRESULT SetTilingInfo(ITileCacheInfo* scheme) = 0;              // 24
    virtual HRESULT GetTilingInfo2(ITileCacheInfo** scheme) = 0;            // 25
    virtual HRESULT SetTilingInfo2(ITileCacheInfo* scheme) = 0;             // 26
    virtual HRESULT GetServerImageInfo(ITileImageInfo** image) = 0;         // 27
    virtual HRESULT SetServerImageInfo(ITileImageInfo* image) = 0;          // 28
    virtual HRESULT GetFolderImageInfo(ITileImageInfo** image) = 0;         // 29
    virtual HRESULT SetFolderImageInfo(ITileImageInfo* image) = 0;          // 30
    virtual HRESULT GetServerStorageInfo(ICacheStorageInfo** storage) = 0;  // 31
    virtual HRESULT SetServerStorageInfo(ICacheStorageInfo* storage) = 0;   // 32
    virtual HRESULT GetFolderStorageInfo(ICacheStorageInfo** storage) = 0;  // 33
    virtual HRESULT SetFolderStorageInfo(ICacheStorageInfo* storage) = 0;   // 34
    virtual HRESULT GetAreaGeometry(IGeometry** area) = 0;                  // 35
    virtual HRESULT SetAreaGeometry(IGeometry* area) = 0;                   // 36
};

/// The options of an exporter job. They are not saved, and do not reach a server.
struct IMapCacheExporterJobImpl : IUnknown {
    OXAR_INTERFACE_ID("20D74969-299A-4939-A442-F1A6BE6A0A4C");

    /// Off at first: a tile is then laid over the one that the target has.
    virtual HRESULT SetReplaceTiles(VARIANT_BOOL replace) = 0;   // 3
    virtual HRESULT GetReplaceTiles(VARIANT_BOOL* replace) = 0;  // 4
    /// On at first. Off, tiles are clipped to the area geometry.
    virtual HRESULT SetSkipTileAreaTest(VARIANT_BOOL skip) = 0;       // 5
    virtual HRESULT GetSkipTileAreaTest(VARIANT_BOOL* skip) = 0;      // 6
    virtual HRESULT SetRecompressJpeg(VARIANT_BOOL recompress) = 0;   // 7
    virtual HRESULT GetRecompressJpeg(VARIANT_BOOL* recompress) = 0;  // 8
    virtual HRESULT SetJpegQuality(int32_t percent) = 0;              // 9
    virtual HRESULT GetJpegQuality(int32_t* percent) = 0;             // 10
};

/// Converts a cache between exploded and compact storage. With a host and a service, the source is the service's cache
/// and, unless a target folder is set, is converted in place.
struct IMapCacheStorageFormatConvertor : IUnknown {
    OXAR_INTERFACE_ID("60E74BEA-9935-4116-93FE-90D007BF979D");

    virtual HRESULT GetExplodedFolder(BSTR* folder) = 0;  // 3
    virtual HRESULT SetExplodedFolder(BSTR folder) = 0;   // 4
    virtual HRESULT GetCompactFolder(BSTR* folder) = 0;   // 5
    virtual HRESULT SetCompactFolder(BSTR folder) = 0;    // 6
    virtual HRESULT GetArea(IEnvelope** area) = 0;        // 7
    virtual HRESULT SetArea(IEnvelope* area) = 0;         // 8
    /// Only with `delete_source` does the target get a description, and only when every tile was converted is the
    /// source deleted. `run_value` and `run_object` go to IThreadedJobRunner::Run.
    virtual HRESULT CompressTiles(int32_t run_value, BSTR layer_name, IUnknown* run_object,
                                  VARIANT_BOOL delete_source) = 0;  // 9
    virtual HRESULT DecompressTiles(int32_t run_value, BSTR layer_name, IUnknown* run_object,
                                    VARIANT_BOOL delete_source) = 0;  // 10
    virtual HRESULT GetHost(BSTR* host) = 0;                          // 11
    virtual HRESULT SetHost(BSTR host) = 0;                           // 12
    virtual HRESULT GetService(BSTR* service) = 0;                    // 13
    virtual HRESULT SetService(BSTR service) = 0;                     // 14
    virtual HRESULT GetCacheName(BSTR* name) = 0;                     // 15
    virtual HRESULT SetCacheName(BSTR name) = 0;                      // 16
    /// The size of the bundles to be made; compressing needs it.
    virtual HRESULT GetPacketSize(int32_t* tiles) = 0;  // 17
    virtual HRESULT SetPacketSize(int32_t tiles) = 0;   // 18
};

/// The conversion of one block, or the deletion of its source. Its result is the number of tiles handled.
struct IConvertCacheStorageFormatJob : IThreadedJob {
    OXAR_INTERFACE_ID("43532675-CA19-4B6A-A69F-C9D5E28C8144");

    virtual HRESULT SetColumnRange(int32_t first, int32_t last) = 0;    // 7
    virtual HRESULT SetRowRange(int32_t first, int32_t last) = 0;       // 8
    virtual HRESULT GetColumnRange(int32_t* first, int32_t* last) = 0;  // 9
    virtual HRESULT GetRowRange(int32_t* first, int32_t* last) = 0;     // 10
    virtual HRESULT SetPacketSize(int32_t tiles) = 0;                   // 11
    virtual HRESULT GetPacketSize(int32_t* tiles) = 0;                  // 12
    virtual HRESULT SetLevel(int32_t level) = 0;                        // 13
    virtual HRESULT GetLevel(int32_t* level) = 0;                       // 14
    virtual HRESULT SetDeletePass(VARIANT_BOOL on) = 0;                 // 15
    virtual HRESULT GetDeletePass(VARIANT_BOOL* on) = 0;                // 16
    virtual HRESULT SetTileFormat(BSTR format) = 0;                     // 17
    virtual HRESULT GetTileFormat(BSTR* format) = 0;                    // 18
    /// These two are the folders of the level.
    virtual HRESULT SetExplodedFolder(BSTR folder) = 0;            // 19
    virtual HRESULT SetCompactFolder(BSTR folder) = 0;             // 20
    virtual HRESULT GetDirection(CacheConversion* direction) = 0;  // 21
    virtual HRESULT SetDirection(CacheConversion direction) = 0;   // 22
    virtual HRESULT GetCacheName(BSTR* name) = 0;                  // 23
    virtual HRESULT SetCacheName(BSTR name) = 0;                   // 24
    virtual HRESULT GetArea(IEnvelope** area) = 0;                 // 25
    virtual HRESULT SetArea(IEnvelope* area) = 0;                  // 26
    virtual HRESULT GetTilingInfo(ITileCacheInfo** scheme) = 0;    // 27
    virtual HRESULT SetTilingInfo(ITileCacheInfo* scheme) = 0;     // 28
};

/// Builds a cache, whose description must be on disk, with one command for each block of each level.
struct IMultithreadedMapCooker : IUnknown {
    OXAR_INTERFACE_ID("C38CCBBE-D3AC-43AE-838E-E15C8298A717");

    virtual HRESULT SetMap(IUnknown* map) = 0;  // 3
    /// Lends its tiling scheme, and its packet size (128 when it has none) as the size of the blocks.
    virtual HRESULT SetSourceCooker(IMapCooker* cooker) = 0;  // 4
    virtual HRESULT SetCachePath(BSTR folder) = 0;            // 5
    /// The file of a saved map, which serves when no map is set.
    virtual HRESULT SetMSDPath(BSTR path) = 0;          // 6
    virtual HRESULT SetArea(IGeometry* area) = 0;       // 7
    virtual HRESULT SetLevels(ILevelList* levels) = 0;  // 8
    /// At first, tiles are rebuilt.
    virtual HRESULT SetMode(oxarMapCacheUpdateMode mode) = 0;  // 9
    virtual HRESULT SetWorkerCount(int32_t count) = 0;         // 10
    /// Answers the first failure of a command, and E_ABORT when the tracker, if any, said stop.
    virtual HRESULT Run(ITrackCancel* tracker) = 0;  // 11
};

}  // namespace oxar

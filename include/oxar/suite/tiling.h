// What describes a tile cache: its grid of tiles, their image format and how they are stored. The descriptions can
// be cloned and saved to a stream.
#pragma once

#include "oxar/com/unknown.h"

namespace oxar {

struct IEnvelope;
struct IPoint;
struct ISpatialReference;

/// The numbers of the levels that an operation is to work on.
struct ILevelList : IUnknown {
    OXAR_INTERFACE_ID("82C1C5EE-7EBC-475D-B138-3A34B2A14409");

    virtual HRESULT GetCount(int32_t* count) = 0;                // 3
    virtual HRESULT GetItem(int32_t index, int32_t* level) = 0;  // 4
    virtual HRESULT Add(int32_t level) = 0;                      // 5
};

/// One level of a tiling scheme.
struct ILevelInfo : IUnknown {
    OXAR_INTERFACE_ID("DACAD036-90EE-47EF-BFE6-C7473926FC79");

    /// Names the level's folder; unique in its scheme, and not always the level's position there.
    virtual HRESULT GetLevelId(int32_t* id) = 0;  // 3
    virtual HRESULT GetScale(double* scale) = 0;  // 4
    /// Map units per pixel.
    virtual HRESULT GetResolution(double* resolution) = 0;  // 5
};

/// The levels of a tiling scheme, as they were when the list was handed out.
struct ILevelInfos : IUnknown {
    OXAR_INTERFACE_ID("9B46CC82-5D32-4B8C-9935-AEEA95B4CF22");

    virtual HRESULT GetCount(int32_t* count) = 0;                    // 3
    virtual HRESULT GetItem(int32_t index, ILevelInfo** level) = 0;  // 4
};

/// A tiling scheme. A new one has tiles of 256 x 256 pixels at 96 dots per inch, no origin and no levels.
struct ITileCacheInfo : IUnknown {
    OXAR_INTERFACE_ID("F92F8C28-7EFA-4DA3-A126-5F2D2F117280");

    virtual HRESULT GetSpatialReference(ISpatialReference** reference) = 0;  // 3
    virtual HRESULT SetSpatialReference(ISpatialReference* reference) = 0;   // 4
    /// The upper-left corner of the tile in row 0 and column 0; null when there is none.
    virtual HRESULT GetOrigin(IPoint** origin) = 0;           // 5
    virtual HRESULT SetOrigin(IPoint* origin) = 0;            // 6
    virtual HRESULT GetTileWidth(int32_t* pixels) = 0;        // 7
    virtual HRESULT SetTileWidth(int32_t pixels) = 0;         // 8
    virtual HRESULT GetTileHeight(int32_t* pixels) = 0;       // 9
    virtual HRESULT SetTileHeight(int32_t pixels) = 0;        // 10
    virtual HRESULT GetDpi(int32_t* dots_per_inch) = 0;       // 11
    virtual HRESULT SetDpi(int32_t dots_per_inch) = 0;        // 12
    virtual HRESULT GetLevelInfos(ILevelInfos** levels) = 0;  // 13
    /// Appends a level whose identifier is one above the largest so far, 0 for the first; E_INVALIDARG unless both
    /// numbers are positive, and when the largest identifier has no number above it.
    virtual HRESULT AddLevel(double scale, double resolution) = 0;  // 14
    virtual HRESULT ClearLevels() = 0;                              // 15
    /// Appends a level with its own identifier; E_INVALIDARG for a negative identifier or one that the scheme has.
    virtual HRESULT AddLevelWithId(int32_t id, double scale, double resolution) = 0;  // 16
};

/// The image format of tiles. A new one says "PNG32", with a JPEG quality of 75.
struct ITileImageInfo : IUnknown {
    OXAR_INTERFACE_ID("CA519832-D465-4676-99C6-1701DEBB891C");

    /// "PNG", "PNG8", "PNG24", "PNG32", "JPEG" or "MIXED", in any case.
    virtual HRESULT GetFormat(BSTR* format) = 0;                  // 3
    virtual HRESULT SetFormat(BSTR format) = 0;                   // 4
    virtual HRESULT GetCompressionQuality(int32_t* percent) = 0;  // 5
    virtual HRESULT SetCompressionQuality(int32_t percent) = 0;   // 6
    /// Whether tiles are drawn at twice their size and averaged down.
    virtual HRESULT GetAntialiasing(VARIANT_BOOL* on) = 0;  // 7
    virtual HRESULT SetAntialiasing(VARIANT_BOOL on) = 0;   // 8
};

enum oxarMapCacheStorageFormat : int32_t {
    oxarMapCacheCompact = 0,   ///< bundle files of many tiles
    oxarMapCacheExploded = 1,  ///< one image file per tile
};

/// How tiles are stored. A new one says exploded, with packet size 0.
struct ICacheStorageInfo : IUnknown {
    OXAR_INTERFACE_ID("F603BD58-2D86-4512-AC77-00E685D1D2AE");

    virtual HRESULT GetStorageFormat(oxarMapCacheStorageFormat* format) = 0;  // 3
    virtual HRESULT SetStorageFormat(oxarMapCacheStorageFormat format) = 0;   // 4
    /// The rows, and the columns, of tiles in a bundle.
    virtual HRESULT GetPacketSize(int32_t* tiles) = 0;  // 5
    virtual HRESULT SetPacketSize(int32_t tiles) = 0;   // 6
};

/// The cache as a dataset.
struct ICacheDatasetInfo : IUnknown {
    OXAR_INTERFACE_ID("5130C49F-216D-4BFD-B19D-475C74918FB9");

    /// What the cache covers, in the units of its tiling scheme; null when that is not known.
    virtual HRESULT GetExtent(IEnvelope** extent) = 0;  // 3
    virtual HRESULT SetExtent(IEnvelope* extent) = 0;   // 4
};

inline constexpr CLSID CLSID_LevelList = ParseGuid("2447A69E-1028-4227-A40C-5994D61EDFC5");
inline constexpr CLSID CLSID_TileCacheInfo = ParseGuid("F28F4DE8-CB0F-47D1-B6E0-E3DDD69C06A0");
inline constexpr CLSID CLSID_TileImageInfo = ParseGuid("5BACD331-B9ED-4ED4-85E0-58F2A8A99A1B");
inline constexpr CLSID CLSID_CacheStorageInfo = ParseGuid("AC5B1414-3AFC-492F-AB52-153FB31D4998");
inline constexpr CLSID CLSID_CacheDatasetInfo = ParseGuid("D68D9859-8849-4BD6-8B79-976914C9E739");

}  // namespace oxar

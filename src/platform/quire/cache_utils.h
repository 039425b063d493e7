/// The files of a tile cache, and the work on tiles that cookers and cache jobs share. See docs/tile-cache.md.
#pragma once

#include "oxar/suite/basics.h"
#include "oxar/suite/tiling.h"
#include "platform/kernos/files.h"
#include "platform/quire/bundle.h"
#include "platform/quire/tile_grid.h"

namespace oxar {

struct IFeatureClass;
struct IGeometry;

/// What "conf.xml" holds.
struct CacheDescription {
    ComPtr<ITileCacheInfo> scheme;
    ComPtr<ITileImageInfo> image;
    ComPtr<ICacheStorageInfo> storage;
    ComPtr<ICacheDatasetInfo> dataset;
};

}  // namespace oxar

namespace oxar::CacheUtils {

// Names.

inline constexpr std::u16string_view kConfigurationFile = u"conf.xml";
inline constexpr std::u16string_view kAllLayersFolder = u"_alllayers";

/// False for a name that would lead out of its parent folder: an absolute path, or one with a ".." element.
bool StaysInFolder(std::u16string_view name);
/// "_alllayers" for an empty name; else the name with underscores for its blanks.
String GetLayerFolderName(std::u16string_view layer_name);
String GenerateLevelSubDirName(int32_t level);
/// `format` "JPEG" gives the ".jpg" name, any other the ".png" name. `create_folder` makes the row's folder.
FileSystemPath GetTileFile(const String& level_folder, std::u16string_view format, int32_t row, int32_t column,
                           bool create_folder);
String GetBlocksFileName(int32_t first_row, int32_t first_column);
String GetBundleLockName(int32_t first_row, int32_t first_column);

/// Whether a tile's file holds a tile. An empty file counts as missing.
bool TileFileExists(const String& path);
/// Whether the path names a link.
bool IsLink(const String& path);
/// Fails for a row folder that is a link, naming it, and leaves error information. No tile is written or deleted
/// through one, so that a cache that somebody passed on cannot lead a command to files elsewhere.
HRESULT RequireNoLink(const String& folder);
/// Whether an encoded tile has all its parts: a PNG whose chunks keep their checksums, or a JPEG whose markers lead to
/// its end. The pixels are not decoded, and bytes of neither kind cannot be judged, so they pass.
bool IsWholeTile(std::span<const BYTE> bytes);
/// False also when the file cannot be read.
bool IsWholeTileFile(const String& path);
/// Loads an exploded tile; a tile that is not whole is a failure that names the file.
HRESULT LoadWholeTile(const String& path, IMemoryBlobStream* tile);
/// The same for a tile that was loaded from `path`.
HRESULT CheckLoadedTile(const String& path, IMemoryBlobStream* tile);

// The description. Reading hands out all four parts or fails.

HRESULT ReadCacheConfiguration(const String& path, CacheDescription& description);
/// A reader sees the old description or the new one. The dataset may be null.
HRESULT WriteCacheConfiguration(const String& path, const CacheDescription& description);
/// The same as seen from a server context (or null). Contexts are in-process, so they see the caller's files.
HRESULT ReadCacheConfigurationInSOC(IUnknown* context, const String& path, CacheDescription& description);
/// Gives the target cache the source's description, with another storage.
HRESULT CopyCacheInfoInSOC(IUnknown* context, const String& source_folder, const String& target_folder,
                           oxarMapCacheStorageFormat format, int32_t packet_size);

// Shapes and counts. `fallback` is an envelope or a point, whose upper-left corner serves as the origin when the
// scheme has none.

/// E_INVALIDARG for a level that the scheme lacks; E_FAIL without an origin, or for tiles without pixels.
HRESULT GetTileGrid(ITileCacheInfo* scheme, IGeometry* fallback, int32_t level, TileGrid& grid);
/// Fills a polygon, which keeps its spatial reference, with the outline of so many tiles.
HRESULT GetSuperTileShape(ITileCacheInfo* scheme, IGeometry* fallback, int32_t level, int32_t row, int32_t column,
                          int32_t columns, int32_t rows, IGeometry* shape);
/// The tiles under the area's envelope at the listed levels (null: all), at most INT32_MAX.
HRESULT EstimateCacheTileCount(ITileCacheInfo* scheme, IGeometry* area, ILevelList* levels, int32_t* count);

// Status classes: polygons with the fields TileLevel, TileRow, TileColumn and Status. Any thread may call these.

/// `workspace` is a GeoPackage, which is made when it is missing. A class of that name is opened, and so grows; an
/// empty name stands for "Blocks".
HRESULT CreateOutputFeatureClass(const String& workspace, const String& name, ISpatialReference* reference,
                                 IFeatureClass** status_class);
/// S_FALSE without a class.
HRESULT InsertFeature(IFeatureClass* status_class, IGeometry* shape, int32_t level, int32_t row, int32_t column,
                      std::u16string_view status);

// Encoded tiles. `format` is that of the result; "MIXED" gives JPEG when the result is opaque, else PNG.

void ResetStream(IMemoryBlobStream* tile);
bool IsPngTile(IMemoryBlobStream* tile);
/// Keeps the pixels of `source` whose centres lie in `area`. The others are those of `outside` or, when that is null,
/// transparent.
HRESULT ClipTile(IMemoryBlobStream* source, IMemoryBlobStream* outside, IMemoryBlobStream* result,
                 IGeometry* tile_shape, IGeometry* area, std::u16string_view format);
/// Lays `upper` over `lower`. An upper tile that is opaque, or the same as the lower, comes out byte for byte.
HRESULT MergeTile(IMemoryBlobStream* lower, IMemoryBlobStream* upper, IMemoryBlobStream* result,
                  std::u16string_view format);
/// Encodes a tile as JPEG.
HRESULT RecompressTile(IMemoryBlobStream* source, IMemoryBlobStream* result, int32_t quality);

}  // namespace oxar::CacheUtils

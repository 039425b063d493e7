// What the cooker does to the files of its cache.
#include <algorithm>
#include <bit>

#include "oxar/com/errors.h"
#include "oxar/com/scope.h"
#include "oxar/suite/cancel.h"
#include "oxar/suite/geometry_helpers.h"
#include "oxar/suite/geometry_operators.h"
#include "platform/os/modules.h"
#include "platform/quire/basic_map_cooker.h"
#include "platform/quire/cache_raster.h"
#include "platform/quire/tile_image.h"

namespace oxar {
namespace {

using namespace CacheUtils;

struct StoredAttributes {
    double time = std::bit_cast<double>(~uint64_t{0});
    int64_t state = oxarTileStateUnknown;
};

HRESULT MoveOrReport(const String& from, const String& to) {
    return MoveFileExW(from.c_str(), to.c_str(), MOVEFILE_COPY_ALLOWED)
               ? S_OK
               : ReportFileError(u"move", from, GetLastError());
}

}  // namespace

HRESULT BasicMapCooker::WriteInfo(const FileSystemPath& folder, const CacheDescription& description) {
    File::CreateDirectoryW(folder);
    OXAR_RETURN_IF_FAILED(WriteCacheConfiguration(folder / kConfigurationFile, description));
    if (folder == path_) described_extent_ = BoundsOf(Get(description.dataset, &ICacheDatasetInfo::GetExtent));
    return S_OK;
}

HRESULT BasicMapCooker::WriteTilingSchemeEx() {
    OXAR_RETURN_IF_FAILED(VerifyConnected());
    return WriteInfo(path_, description_);
}

HRESULT BasicMapCooker::UpdateMapServerCacheScales(ITileCacheInfo* scheme) {
    if (!scheme) return E_INVALIDARG;
    OXAR_RETURN_IF_FAILED(VerifyConnected());
    const TileLayout wanted = TileLayout::Of({scheme, description_.image, description_.storage}, extent_);
    TileLayout expected = layout_;
    expected.levels = wanted.levels;
    if (wanted != expected || wanted.levels.empty() || wanted.LevelCount() > kMaxTileLevels) {
        return ReportError(E_INVALIDARG, u"only the levels of a cache can be changed");
    }
    OXAR_RETURN_IF_FAILED(AddCachedLayers());
    for (const LayerCache& cache : layer_caches_) OXAR_RETURN_IF_FAILED(MoveLevels(path_ / cache.name, wanted));
    OXAR_RETURN_IF_FAILED(putref_TileCacheInfo(scheme));
    return WriteInfo(path_, description_);
}

/// Levels that change their number go through a third name, since their new one may still be taken.
HRESULT BasicMapCooker::MoveLevels(const FileSystemPath& layer_folder, const TileLayout& wanted) const {
    constexpr const WCHAR* kOnTheWay = u".moving";
    const TileStore store(layer_folder, layout_);
    const TileStore moved(layer_folder, wanted);
    StringArray arrivals;
    for (int32_t level = 0; level < layout_.LevelCount(); ++level) {
        if (!FileStat(store.LevelFolder(level)).Exists()) continue;
        const double resolution = layout_.levels[level].resolution;
        const int32_t new_level = wanted.NearestLevel(&TileLayout::Level::resolution, resolution);
        if (wanted.levels[new_level].resolution != resolution) {
            OXAR_RETURN_IF_FAILED(store.DeleteLevel(level));
        } else if (moved.LevelFolder(new_level) != store.LevelFolder(level)) {
            arrivals.push_back(moved.LevelFolder(new_level));
            OXAR_RETURN_IF_FAILED(MoveOrReport(store.LevelFolder(level), arrivals.back() + kOnTheWay));
        }
    }
    for (const String& folder : arrivals) OXAR_RETURN_IF_FAILED(MoveOrReport(folder + kOnTheWay, folder));
    return S_OK;
}

HRESULT BasicMapCooker::Clear(ILayer* layer) {
    const FileSystemPath folder = FindLayerCacheName(layer);
    return folder.empty() ? S_FALSE : TileStore(folder, layout_).DeleteAllLevels();
}

HRESULT BasicMapCooker::ClearAll() {
    if (path_.empty()) return E_PENDING;
    for (const LayerCache& cache : layer_caches_)
        OXAR_RETURN_IF_FAILED(TileStore(path_ / cache.name, layout_).DeleteAllLevels());
    return S_OK;
}

HRESULT BasicMapCooker::Delete() {
    OXAR_RETURN_IF_FAILED(ClearAll());
    const FileSystemPath configuration = path_ / kConfigurationFile;
    if (FileStat(configuration).Exists() && !DeleteFileW(configuration.c_str()))
        return ReportFileError(u"delete", configuration, GetLastError());
    RemoveDirectoryW(path_.c_str());
    layer_caches_.clear();
    return CleanUPState();
}

HRESULT BasicMapCooker::RequireNoLinkedRows(IGeometry* area, const LevelTable& levels) {
    for (int32_t level = 0; level < layout_.LevelCount(); ++level) {
        if (levels[level])
            OXAR_RETURN_IF_FAILED(
                CurrentStore().RequireNoLinkedRows(level, layout_.Grid(level).RangeOf(BoundsOf(area)).FromOrigin()));
    }
    return S_OK;
}

HRESULT BasicMapCooker::DeleteTiles(IGeometry* area, const LevelTable& levels, oxarMapCacheUpdateMode mode,
                                    ITrackCancel* tracker) {
    if (mode != oxarMapCacheRebuildTiles && mode != oxarMapCacheDeleteOnly) return S_OK;
    const auto outline = Supports<IEnvelope>(area) ? nullptr : As<IRelationalOperator>(area);
    const auto reference = Get(area, &IGeometry::GetSpatialReference);
    // A deletion that would be refused at one level deletes nothing at the others.
    OXAR_RETURN_IF_FAILED(RequireNoLinkedRows(area, levels));
    for (int32_t level = 0; level < layout_.LevelCount(); ++level) {
        if (!levels[level]) continue;
        const TileGrid grid = layout_.Grid(level);
        const auto verdict = [&](int32_t row, int32_t column) {
            if (IsCancelled(tracker)) return E_ABORT;
            VARIANT_BOOL apart = VARIANT_FALSE;
            if (outline)
                OXAR_RETURN_IF_FAILED(
                    outline->Disjoint(MakeEnvelope(grid.BoundsOf({column, row, column, row}), reference), &apart));
            if (apart) return S_FALSE;
            // The holder of the tile's block may have written it already, and a build leaves a held block to its
            // holder: deleting the tile now would leave a hole that nobody fills. A bundle's lock covers its tiles.
            return layout_.IsCompact() ? S_OK : AcquireSupertileLock(column, row, level, true);
        };
        const ScopeExit release([&] { ReleaseSupertileLock(); });
        OXAR_RETURN_IF_FAILED(
            CurrentStore().DeleteTiles(level, grid.RangeOf(BoundsOf(area)).FromOrigin(), ExtentTiles(level), verdict));
    }
    return S_OK;
}

HRESULT BasicMapCooker::PutTile(ILayer* layer, int32_t level, int32_t row, int32_t column, SAFEARRAY* bytes) {
    if (!bytes || bytes->cDims != 1 || bytes->cbElements != 1) return E_INVALIDARG;
    if (!tile_stream_) return E_FAIL;
    OXAR_RETURN_IF_FAILED(
        tile_stream_->LoadBytes(static_cast<const BYTE*>(bytes->pvData), bytes->rgsabound[0].cElements));
    return PutTileData(layer, level, row, column, tile_stream_);
}

HRESULT BasicMapCooker::PutTileData(ILayer* layer, int32_t level, int32_t row, int32_t column,
                                    IMemoryBlobStream* bytes) {
    OXAR_RETURN_IF_FAILED(VerifyConnected());
    if (Get(bytes, &IMemoryBlobStream::GetSize) == 0 || !layout_.HasTile(level, row, column)) return E_INVALIDARG;
    OXAR_RETURN_IF_FAILED(SelectLayerCache(layer));
    return CurrentStore().Write({level, row, column}, bytes);
}

HRESULT BasicMapCooker::ReadTileAttributes(int32_t level, int32_t row, int32_t column, double* time,
                                           oxarTileState* state) {
    if (!time || !state) return E_POINTER;
    if (!layout_.HasTile(level, row, column)) return E_INVALIDARG;
    const TileStore store(current_layer_cache_.empty() ? FindLayerCacheName(nullptr) : current_layer_cache_, layout_);
    File file(store.AttributeFile({level, row, column}));
    StoredAttributes attributes;
    const bool found = file.Open(GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_DELETE, OPEN_EXISTING) &&
                       file.GetSize() == sizeof attributes && file.Read(&attributes, sizeof attributes);
    *time = attributes.time;
    *state = static_cast<oxarTileState>(attributes.state);
    return found ? S_OK : S_FALSE;
}

HRESULT BasicMapCooker::WriteTileAttributes(int32_t level, int32_t row, int32_t column, double time,
                                            oxarTileState state) {
    OXAR_RETURN_IF_FAILED(VerifyConnected());
    if (!layout_.HasTile(level, row, column)) return E_INVALIDARG;
    if (current_layer_cache_.empty()) OXAR_RETURN_IF_FAILED(SelectLayerCache(nullptr));
    const FileSystemPath path = CurrentStore().AttributeFile({level, row, column});
    File::CreateDirectoryW(path.GetParent());
    return File::ReplaceAll(path,
                            std::bit_cast<std::array<BYTE, sizeof(StoredAttributes)>>(StoredAttributes{time, state}));
}

HRESULT BasicMapCooker::ReadTile() {
    TileImage image;
    OXAR_RETURN_IF_FAILED(image.Decode(tile_stream_));
    if (image.width != tile_bitmap_.GetWidth() || image.height != tile_bitmap_.GetHeight()) return E_FAIL;

    // Where the tile is transparent the mask is white and the tile black, so the two leave the device as it is.
    const auto pixels = tile_bitmap_.GetPixels();
    const auto mask = mask_bitmap_.GetBits();
    std::fill(mask.begin(), mask.end(), BYTE{0});
    const size_t mask_row = mask_bitmap_.GetStride();
    const uint32_t paper = BackgroundPixel(background_) | 0xFF000000;
    for (size_t at = 0; at < pixels.size(); ++at) {
        const bool transparent = AlphaOf(image.pixels[at]) == 0;
        pixels[at] = transparent ? 0 : LayOver(image.pixels[at], paper);
        const size_t x = at % image.width;
        if (transparent) mask[at / image.width * mask_row + x / 8] |= 0x80 >> x % 8;
    }
    return S_OK;
}

ComPtr<IRaster> BasicMapCooker::CreateCacheRasterDataset() const {
    return MakeCacheRaster(current_layer_cache_, layout_, extent_, CacheReference());
}

HRESULT BasicMapCooker::AcquireSupertileLock(int32_t column, int32_t row, int32_t level, bool wait) {
    drawn_block_ = {};
    // The lock on a bundle covers its blocks.
    if (bundle_.HoldsUpdateLock()) return S_OK;
    // A pass that draws tile by tile locks whole blocks too, or it would not notice who is drawing one.
    const TileRange block = TileRange::BlockAt(row, column, SupertileSpan());
    const FileSystemPath path =
        CurrentStore().LevelFolder(level) / String::Format(u"%d_%d.block.lock", block.first_row, block.first_column);
    return wait ? supertile_lock_.WaitFor(path) : supertile_lock_.Acquire(path);
}

HRESULT BasicMapCooker::RemoveTileLock(HRESULT code) {
    drawn_block_ = {};
    ReleaseSupertileLock();
    bundle_.Close();
    bundle_.ReleaseUpdateLock();
    return code;
}

FileSystemPath BasicMapCooker::GetCompactTileLock(TileAddress tile) const {
    const TileRange bounds = layout_.BundleAt(tile.row, tile.column);
    return CurrentStore().LevelFolder(tile.level) / GetBundleLockName(bounds.first_row, bounds.first_column);
}

HRESULT BasicMapCooker::MoveBundleFromLocalStagingToActiveCachePath(int32_t level, const TileRange& bounds) {
    const FileSystemPath staging_folder = TileStore(staging_path_, layout_).LevelFolder(level);
    const FileSystemPath live_folder = CurrentStore().LevelFolder(level);
    const String name = GetBlocksFileName(bounds.first_row, bounds.first_column);
    File::CreateDirectoryW(live_folder);
    TilesTable live;
    OXAR_RETURN_IF_FAILED(live.WaitForUpdateLock(live_folder, bounds.first_column, bounds.first_row));
    if (!FileStat(live_folder / name).Exists()) return MoveOrReport(staging_folder / name, live_folder / name);

    TilesTable staged;
    OXAR_RETURN_IF_FAILED(staged.Open(staging_folder, bounds.first_row, bounds.first_column, true));
    OXAR_RETURN_IF_FAILED(live.OpenOrCreate(live_folder, bounds));
    OXAR_RETURN_IF_FAILED(live.InsertTilesOf(staged));
    OXAR_RETURN_IF_FAILED(live.Flush());
    return staged.DeleteOnDisk();
}

}  // namespace oxar

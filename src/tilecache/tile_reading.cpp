// Reading tiles, and cooking those that are missing.
#include <bit>

#include "oxar/carto/active_view.h"
#include "oxar/com/errors.h"
#include "oxar/suite/cancel.h"
#include "platform/os/clock.h"
#include "tilecache/map_cooker.h"

namespace oxar::carto {
namespace {

HRESULT ReportMissing(TileAddress tile) {
    return ReportError(E_FAIL,
                       String::Format(u"no tile at level %d, row %d, column %d", tile.level, tile.row, tile.column));
}

HRESULT ExportBytes(IMemoryBlobStream* stream, SAFEARRAY** bytes) {
    const auto exporter = As<IBlobVariant>(stream);
    if (!exporter) return E_FAIL;
    // A plain VARIANT frees nothing when it goes out of scope, so the exported array outlives this
    // function and passes to the caller.
    VARIANT array{};
    OXAR_RETURN_IF_FAILED(exporter->ExportBytes(&array));
    return Store(*bytes, array.parray);
}

}  // namespace

HRESULT MapCooker::GetOrCookTile(ILayer* layer, int32_t level, int32_t row, int32_t column, SAFEARRAY** bytes,
                                 double* time, oxarTileState* state) {
    OXAR_CLEAR_OUT(bytes);
    // Callers may pass null for the time and the state; these locals then take the values. Both
    // get a start value before anything can fail: the time has all bits set, which is a NaN, and
    // the state is unknown.
    double unwanted_time = 0;
    oxarTileState unwanted_state{};
    if (!time) time = &unwanted_time;
    if (!state) state = &unwanted_state;
    *time = std::bit_cast<double>(~uint64_t{0});
    *state = oxarTileStateUnknown;

    return Guarded([&] {
        current_layer_cache_ = FindLayerCacheName(layer);
        if (current_layer_cache_.empty()) return E_FAIL;
        OXAR_RETURN_IF_FAILED(VerifyLayout());
        OXAR_RETURN_IF_FAILED(FetchTile(layer, {level, row, column}));
        ReadTileAttributes(level, row, column, time, state);
        return ExportBytes(tile_stream_, bytes);
    });
}

// Leaves the tile in `tile_stream_`, from which the callers take it. The store is read first, and
// cooking is tried only if that fails and cooking on demand is on. E_PENDING from the store is
// reported as a missing tile, while other failures pass through unchanged.
HRESULT MapCooker::FetchTile(ILayer* layer, TileAddress tile) {
    if (!layout_.HasTile(tile.level, tile.row, tile.column)) return ReportMissing(tile);
    ResetStream();
    if (layout_.IsCompact()) OXAR_RETURN_IF_FAILED(WaitForBundleWriter(tile));
    HRESULT read = CurrentStore().Read(tile, tile_stream_);
    // Cooking also replaces a damaged tile.
    if (cooks_on_demand_ && FAILED(read)) {
        OXAR_RETURN_IF_FAILED(CookTileOnDemand(layer, tile));
        // Cooking can succeed without this tile, because WriteBlockAt passes over tiles that
        // answer E_PENDING. This second read decides the outcome.
        read = CurrentStore().Read(tile, tile_stream_);
    }
    return read == E_PENDING ? ReportMissing(tile) : read;
}

// Waits for the lock to become free but does not take it. The lock is looked at up to 16 times
// with 15 pauses of 500 ms between, so the wait ends with an error after about 7.5 seconds.
HRESULT MapCooker::WaitForBundleWriter(TileAddress tile) const {
    constexpr int kPolls = 15;
    constexpr DWORD kPauseMilliseconds = 500;
    const FileSystemPath lock = GetCompactTileLock(tile);
    for (int polls = 0; CacheLock::IsHeld(lock); ++polls) {
        if (polls == kPolls) return ReportError(E_FAIL, u"another writer keeps " + lock);
        Sleep(kPauseMilliseconds);
    }
    return S_OK;
}

HRESULT MapCooker::CookTileOnDemand(ILayer* layer, TileAddress tile) {
    const auto screen = Get(map_.As<IActiveView>(), &IActiveView::GetScreenDisplay);
    if (!screen) return ReportError(E_FAIL, u"the cooker has no map to cook tiles from");
    // The layout may have a tile that lies beyond the extent to be cooked. It is refused here,
    // before the map is prepared.
    if (!CookableBlockAt(tile).Contains(tile.row, tile.column)) return ReportMissing(tile);

    PrepareMap(map_);
    // Set up right after PrepareMap, so that a failure in any later step still switches cache
    // drawing off and removes the tile lock that CookBlockOnDemand may have taken.
    const ScopeExit restore([&] {
        SetCacheDrawing(map_, false);
        RemoveTileLock(S_OK);
    });
    ReadBackground(map_);
    OXAR_RETURN_IF_FAILED(SetUpLevelFrame(screen));
    return CookBlockOnDemand(layer, tile);
}

// Cuts the render block around a tile at zero and at the extent's last column and row, but not at
// its first ones. If the block covers columns 8 to 15 and the extent 10 to 12, the result covers 8
// to 12.
TileRange MapCooker::CookableBlockAt(TileAddress tile) const {
    const TileRange extent = ExtentTiles(tile.level);
    return TileRange::BlockAt(tile.row, tile.column, RenderBlock())
        .Intersection({0, 0, extent.last_column, extent.last_row});
}

HRESULT MapCooker::CookBlockOnDemand(ILayer* layer, TileAddress tile) {
    const FileSystemPath folder = CurrentStore().LevelFolder(tile.level);
    File::CreateDirectoryW(folder);
    if (layout_.IsCompact()) {
        const TileRange bounds = layout_.BundleAt(tile.row, tile.column);
        // The lock is named by the bundle's first column and row, so writers of different tiles in
        // one bundle wait for each other. It is taken before the bundle is opened, since another
        // writer could still be changing the file.
        if (FAILED(bundle_.WaitForUpdateLock(folder, bounds.first_column, bounds.first_row))) return E_FAIL;
        bool replaced = false;
        OXAR_RETURN_IF_FAILED(bundle_.OpenOrReplace(folder, bounds, replaced));
        // Whoever we waited for may have made the tile.
        if (SUCCEEDED(bundle_.QueryTile(tile.row, tile.column, tile_stream_))) return S_OK;
    }
    // Without the lock, the claims on the single tiles still keep writers apart.
    AcquireSupertileLock(tile.column, tile.row, tile.level, true);
    return WriteBlockAt({map_, layer}, tile);
}

// Writes the block column by column. A tile that answers E_PENDING is passed over and the rest
// still get written; any other failure ends the walk, and the tiles written before it are not
// undone.
HRESULT MapCooker::WriteBlockAt(const Subject& subject, TileAddress tile) {
    const TileRange block = CookableBlockAt(tile);
    for (int32_t column = block.first_column; column <= block.last_column; ++column) {
        for (int32_t row = block.first_row; row <= block.last_row; ++row) {
            uint32_t byte_count = 0;
            const HRESULT written = WriteTile(subject, {tile.level, row, column}, byte_count);
            if (FAILED(written) && written != E_PENDING) return written;
        }
    }
    return S_OK;
}

HRESULT MapCooker::ReadExplodedTile(ILayer* layer, TileAddress tile, ITrackCancel* tracker) {
    const TileStore store = CurrentStore();
    // After a stop, what is there is still shown, but nothing more is cooked.
    if (IsCancelled(tracker)) return SUCCEEDED(store.Read(tile, tile_stream_)) ? ReadTile() : S_FALSE;
    // Compact storage goes through FetchTile, which waits for bundle writers and may cook. Any
    // failure there becomes S_FALSE, so a missing tile does not reach the caller as an error.
    if (layout_.IsCompact()) return SUCCEEDED(FetchTile(layer, tile)) ? ReadTile() : S_FALSE;

    // Each round reads, then writes if nothing could be read; the next round picks up what was
    // written. Only a round that finds another writer at the tile pauses, so 100 such rounds of
    // 200 ms give up after about 20 seconds.
    constexpr int kTries = 100;
    constexpr DWORD kPauseMilliseconds = 200;
    for (int tries = 0; tries < kTries; ++tries) {
        if (SUCCEEDED(store.Read(tile, tile_stream_))) return ReadTile();
        if (!cooks_on_demand_) return S_FALSE;
        if (!layer) PrepareMap(map_);
        const Subject subject{map_, layer, tracker};
        uint32_t byte_count = 0;
        const HRESULT written = WriteTile(subject, tile, byte_count);
        // The block is drawn now; its other tiles would otherwise have it drawn again for each row.
        if (written == S_OK) WriteBlockAt(subject, tile);
        // This comes before the check of `written`, so cache drawing is switched off after a
        // failed write too. It matches the PrepareMap above, which is also called only without a
        // layer.
        if (!layer) SetCacheDrawing(map_, false);
        OXAR_RETURN_IF_FAILED(written);
        if (written == S_FALSE) Sleep(kPauseMilliseconds);  // another writer has it
    }
    return E_FAIL;
}

}  // namespace oxar::carto

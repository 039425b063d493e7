/// The bundles of a compact cache.
#pragma once

#include "oxar/suite/basics.h"
#include "platform/quire/cache_lock.h"
#include "platform/quire/tile_grid.h"
#include "platform/strata/vfile_ng.h"

namespace oxar::CacheUtils {

/// The record of a tile in a bundle with these bounds.
int32_t GetTileRecordId(const TileRange& bounds, int32_t row, int32_t column);

/// One bundle, and the lock for updating it. `folder` is always a level's folder. Unless writes are held, every tile is
/// in the file as soon as it is inserted. Failures leave error information that names the file.
class TilesTable {
public:
    /// Whether somebody holds the bundle's update lock.
    static bool LockExists(const String& folder, int32_t first_column, int32_t first_row);
    /// E_PENDING, at once, when another holds it. The lock lasts until `ReleaseUpdateLock` or this object's end.
    HRESULT AcquireUpdateLock(const String& folder, int32_t first_column, int32_t first_row);
    /// The same, tried for some minutes.
    HRESULT WaitForUpdateLock(const String& folder, int32_t first_column, int32_t first_row);
    void ReleaseUpdateLock() { lock_.Release(); }
    bool HoldsUpdateLock() const { return lock_.IsAcquired(); }

    /// Fails when the bundle exists. Tiles tell their own format, so a bundle does not keep one.
    HRESULT Create(const String& folder, const TileRange& bounds);
    /// Fails when the bundle is absent or damaged, and for writing also while another writer has it open.
    HRESULT Open(const String& folder, int32_t first_row, int32_t first_column, bool read_only);
    /// Opens the bundle for writing, creating it when it is absent.
    HRESULT OpenOrCreate(const String& folder, const TileRange& bounds);
    /// The same, but a bundle that is damaged beyond its records is replaced by an empty one, and `replaced` is set.
    HRESULT OpenOrReplace(const String& folder, const TileRange& bounds, bool& replaced);
    /// The same, but first every index entry that does not lead to its own tile's whole record is cleared, so that the
    /// bundle holds only tiles that can be read. It reads every record, as a build that fills in what is missing
    /// would. `TakeCleared` tells which tiles lost their entries.
    HRESULT OpenToMend(const String& folder, const TileRange& bounds, bool& replaced);
    /// Whether the tile's entry was cleared when the bundle was last opened to mend. Each tile is told once.
    bool TakeCleared(int32_t row, int32_t column);
    /// The cleared tiles that were not taken.
    int32_t CountCleared() const { return static_cast<int32_t>(cleared_.size()); }
    bool IsOpen() const { return file_ && file_->IsOpen(); }
    const TileRange& GetBounds() const { return bounds_; }

    bool Exists(int32_t row, int32_t column);
    /// Whether the tile is there and its record reads back whole.
    bool IsWhole(int32_t row, int32_t column);
    /// E_PENDING when there is no such tile. Any other failure means that the bundle is damaged or cannot be read.
    HRESULT QueryTile(int32_t row, int32_t column, IMemoryBlobStream* tile);
    /// Replaces the tile that was there. Fails outside the bundle's bounds.
    HRESULT InsertTile(int32_t row, int32_t column, IMemoryBlobStream* tile);
    /// The same, but a tile that is there with the same bytes stays, and so leaves no gap. The rerun of a copy that was
    /// cut short so finds the tiles that it wrote, and its bundle ends as that of a copy that was not.
    HRESULT InsertChangedTile(int32_t row, int32_t column, IMemoryBlobStream* tile);
    /// S_FALSE when there is no such tile.
    HRESULT DeleteTile(int32_t row, int32_t column);
    /// Takes over every tile of another bundle with the same bounds.
    HRESULT InsertTilesOf(TilesTable& other);
    int32_t GetTileCount() { return IsOpen() ? file_->GetRecordCount() : 0; }

    /// Until `WriteHeld`, inserted and deleted tiles wait in memory, where this object finds them, and go into the file
    /// together, in pieces of about 32 KiB; closing or flushing also writes them. Readers of the file find none of
    /// them before they are written.
    void HoldWrites() {
        if (IsOpen()) file_->HoldWrites();
    }
    HRESULT WriteHeld() { return !IsOpen() || file_->WriteHeld() ? S_OK : E_FAIL; }
    /// Waits until the tiles are on the disk.
    HRESULT Flush();
    /// Ends the writing of a bundle whose tiles were all visited: flushes and closes it.
    bool MarkAsDone();
    /// Keeps the update lock. Writes what is held, but cannot tell of a failure there: call `WriteHeld` first.
    void Close();
    /// Deletes the bundle that was last created or opened.
    HRESULT DeleteOnDisk();

private:
    HRESULT OpenIn(const String& folder, int32_t first_row, int32_t first_column, VFileNG::Mode mode);
    HRESULT OpenOrCreateIn(const String& folder, const TileRange& bounds, VFileNG::Mode mode);
    HRESULT OpenOrReplaceIn(const String& folder, const TileRange& bounds, VFileNG::Mode mode, bool& replaced);

    std::optional<VFileNG> file_;
    TileRange bounds_;
    CacheLock lock_;
    std::vector<BYTE> record_;
    std::vector<int32_t> cleared_;  ///< Record identifiers
};

}  // namespace oxar::CacheUtils

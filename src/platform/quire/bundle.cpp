#include "platform/quire/bundle.h"

#include <algorithm>
#include <bit>
#include <span>

#include "oxar/com/errors.h"
#include "oxar/com/properties.h"
#include "platform/quire/cache_utils.h"

namespace oxar::CacheUtils {
namespace {

/// The bounds of a bundle in the order of its file.
struct StoredBounds {
    int32_t first_row;
    int32_t last_row;
    int32_t first_column;
    int32_t last_column;
};

FileSystemPath LockPath(const String& folder, int32_t first_column, int32_t first_row) {
    return FileSystemPath(folder) / GetBundleLockName(first_row, first_column);
}

FileSystemPath BundlePath(const String& folder, int32_t first_row, int32_t first_column) {
    return FileSystemPath(folder) / GetBlocksFileName(first_row, first_column);
}

}  // namespace

int32_t GetTileRecordId(const TileRange& bounds, int32_t row, int32_t column) {
    // Unsigned, so that a tile far outside the bounds wraps around and does no harm.
    const auto columns = static_cast<uint32_t>(bounds.Columns());
    const uint32_t across = static_cast<uint32_t>(column) - static_cast<uint32_t>(bounds.first_column);
    const uint32_t down = static_cast<uint32_t>(row) - static_cast<uint32_t>(bounds.first_row);
    return static_cast<int32_t>(VFileNG::kIdStep * (columns * across + down));
}

bool TilesTable::LockExists(const String& folder, int32_t first_column, int32_t first_row) {
    return CacheLock::IsHeld(LockPath(folder, first_column, first_row));
}

HRESULT TilesTable::AcquireUpdateLock(const String& folder, int32_t first_column, int32_t first_row) {
    return lock_.Acquire(LockPath(folder, first_column, first_row));
}

HRESULT TilesTable::WaitForUpdateLock(const String& folder, int32_t first_column, int32_t first_row) {
    return lock_.WaitFor(LockPath(folder, first_column, first_row));
}

HRESULT TilesTable::Create(const String& folder, const TileRange& bounds) {
    file_.reset();
    cleared_.clear();
    if (bounds.IsEmpty() || bounds.Columns() > INT32_MAX) return E_FAIL;
    const StoredBounds stored{bounds.first_row, bounds.last_row, bounds.first_column, bounds.last_column};
    const int64_t capacity = bounds.Columns() * (bounds.Columns() - 1) + bounds.Rows();
    file_.emplace(BundlePath(folder, bounds.first_row, bounds.first_column));
    if (file_->Create(capacity, std::bit_cast<VFileNG::UserHeader>(stored))) return Store(bounds_, bounds);
    file_.reset();
    return E_FAIL;
}

HRESULT TilesTable::Open(const String& folder, int32_t first_row, int32_t first_column, bool read_only) {
    return OpenIn(folder, first_row, first_column, read_only ? VFileNG::Mode::Read : VFileNG::Mode::Write);
}

HRESULT TilesTable::OpenIn(const String& folder, int32_t first_row, int32_t first_column, VFileNG::Mode mode) {
    cleared_.clear();
    file_.emplace(BundlePath(folder, first_row, first_column));
    if (!file_->Open(mode)) return E_FAIL;
    cleared_ = file_->GetClearedIds();
    const auto stored = std::bit_cast<StoredBounds>(file_->GetUserHeader());
    return Store(bounds_, TileRange{stored.first_column, stored.first_row, stored.last_column, stored.last_row});
}

HRESULT TilesTable::OpenOrCreate(const String& folder, const TileRange& bounds) {
    return OpenOrCreateIn(folder, bounds, VFileNG::Mode::Write);
}

HRESULT TilesTable::OpenOrCreateIn(const String& folder, const TileRange& bounds, VFileNG::Mode mode) {
    const FileSystemPath path = BundlePath(folder, bounds.first_row, bounds.first_column);
    if (!FileStat(path).Exists()) return Create(folder, bounds);
    OXAR_RETURN_IF_FAILED(OpenIn(folder, bounds.first_row, bounds.first_column, mode));
    if (bounds_ == bounds) return S_OK;
    Close();
    return ReportError(E_FAIL, path + u" was made for another packet size");
}

HRESULT TilesTable::OpenOrReplace(const String& folder, const TileRange& bounds, bool& replaced) {
    return OpenOrReplaceIn(folder, bounds, VFileNG::Mode::Write, replaced);
}

HRESULT TilesTable::OpenToMend(const String& folder, const TileRange& bounds, bool& replaced) {
    return OpenOrReplaceIn(folder, bounds, VFileNG::Mode::Mend, replaced);
}

bool TilesTable::TakeCleared(int32_t row, int32_t column) {
    if (!bounds_.Contains(row, column)) return false;
    return std::erase(cleared_, GetTileRecordId(bounds_, row, column)) > 0;
}

HRESULT TilesTable::OpenOrReplaceIn(const String& folder, const TileRange& bounds, VFileNG::Mode mode, bool& replaced) {
    replaced = false;
    const HRESULT opened = OpenOrCreateIn(folder, bounds, mode);
    if (SUCCEEDED(opened) || !file_ || !file_->FoundDamage()) return opened;
    // Its tiles cannot be read, so nothing is lost; the caller draws them again.
    OXAR_RETURN_IF_FAILED(DeleteOnDisk());
    replaced = true;
    return Create(folder, bounds);
}

bool TilesTable::IsWhole(int32_t row, int32_t column) {
    return Exists(row, column) && file_->ReadRecord(GetTileRecordId(bounds_, row, column), record_);
}

bool TilesTable::Exists(int32_t row, int32_t column) {
    return IsOpen() && bounds_.Contains(row, column) &&
           file_->HasRecord(GetTileRecordId(bounds_, row, column)).value_or(false);
}

HRESULT TilesTable::QueryTile(int32_t row, int32_t column, IMemoryBlobStream* tile) {
    if (!IsOpen() || !tile) return E_FAIL;
    if (!bounds_.Contains(row, column)) return E_PENDING;
    const int32_t id = GetTileRecordId(bounds_, row, column);
    const std::optional<bool> present = file_->HasRecord(id);
    if (present == false) return E_PENDING;
    if (!file_->ReadRecord(id, record_)) return E_FAIL;
    return tile->LoadBytes(record_.data(), static_cast<uint32_t>(record_.size()));
}

HRESULT TilesTable::InsertTile(int32_t row, int32_t column, IMemoryBlobStream* tile) {
    if (!IsOpen() || !tile || !bounds_.Contains(row, column)) return E_FAIL;
    const BYTE* bytes = nullptr;
    uint32_t size = 0;
    OXAR_RETURN_IF_FAILED(tile->GetBytes(&bytes, &size));
    return file_->InsertRecordWithId(GetTileRecordId(bounds_, row, column), {bytes, size}) ? S_OK : E_FAIL;
}

HRESULT TilesTable::InsertChangedTile(int32_t row, int32_t column, IMemoryBlobStream* tile) {
    const BYTE* bytes = nullptr;
    uint32_t size = 0;
    if (tile && SUCCEEDED(tile->GetBytes(&bytes, &size)) && IsWhole(row, column) &&
        std::ranges::equal(record_, std::span(bytes, size))) {
        return S_OK;
    }
    return InsertTile(row, column, tile);
}

HRESULT TilesTable::DeleteTile(int32_t row, int32_t column) {
    if (!IsOpen() || !bounds_.Contains(row, column)) return E_FAIL;
    if (!Exists(row, column)) return S_FALSE;
    return file_->DeleteRecord(GetTileRecordId(bounds_, row, column)) ? S_OK : E_FAIL;
}

HRESULT TilesTable::InsertTilesOf(TilesTable& other) {
    if (!IsOpen() || !other.IsOpen() || bounds_ != other.bounds_) return E_FAIL;
    const int32_t last_id = GetTileRecordId(bounds_, bounds_.last_row, bounds_.last_column);
    for (int32_t id = 0; id <= last_id; id += VFileNG::kIdStep) {
        if (other.file_->HasRecord(id) == false) continue;
        if (!other.file_->ReadRecord(id, record_) || !file_->InsertRecordWithId(id, record_)) return E_FAIL;
    }
    return S_OK;
}

HRESULT TilesTable::Flush() {
    return !IsOpen() || file_->Flush() ? S_OK : E_FAIL;
}

bool TilesTable::MarkAsDone() {
    const bool done = IsOpen() && file_->Flush();
    Close();
    return done;
}

void TilesTable::Close() {
    if (file_) file_->Close();
}

HRESULT TilesTable::DeleteOnDisk() {
    return file_ && file_->DeleteFileW() ? S_OK : E_FAIL;
}

}  // namespace oxar::CacheUtils

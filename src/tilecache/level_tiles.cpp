/*
 * Reads and writes the tiles of one cache level, as single files when the packet size is 0 and
 * otherwise as entries of bundles. In compact storage each access goes through EnterBundleOf,
 * which keeps the current bundle while tiles fall inside it and has Finish close it before another
 * is opened. A writer ends with Finish, whose result tells whether the last bundle was flushed.
 */
#include "tilecache/level_tiles.h"

#include "oxar/com/errors.h"
#include "oxar/com/properties.h"

namespace oxar::carto {

using namespace CacheUtils;

HRESULT OpenTargetBundle(const String& level_folder, const TileRange& bounds, CacheUtils::TilesTable& bundle) {
    if (!File::CreateDirectoryW(level_folder)) return ReportError(E_FAIL, u"cannot create " + level_folder);
    // The lock comes before the opening, so that the bundle is not read while another writer
    // changes it. If the opening then fails, the lock is not released here; CloseTargetBundle does
    // that.
    OXAR_RETURN_IF_FAILED(bundle.WaitForUpdateLock(level_folder, bounds.first_column, bounds.first_row));
    return bundle.OpenOrCreate(level_folder, bounds);
}

HRESULT CloseTargetBundle(CacheUtils::TilesTable& bundle) {
    // The flush must come before the unlocking, or the next writer could open a bundle that lacks
    // these tiles. A failed flush is reported only after closing and unlocking, so it does not
    // leave the lock held.
    const HRESULT flushed = bundle.Flush();
    bundle.Close();
    bundle.ReleaseUpdateLock();
    return flushed;
}

void DeleteAbandonedDrafts(const String& level_folder, const TileRange& block) {
    // The 64-bit counter can step past a last row of INT32_MAX, where a 32-bit one would overflow
    // and never end the loop.
    for (int64_t row = block.first_row; row <= block.last_row; ++row) {
        // Only the parent folder of this path is used, so the format and column 0 are arbitrary.
        const FileSystemPath row_folder =
            GetTileFile(level_folder, kPngFormat, static_cast<int32_t>(row), 0, false).GetParent();
        if (FileStat(row_folder).IsDirectory()) File::DeleteAbandonedDrafts(row_folder);
    }
}

HRESULT SaveTileFile(const String& level_folder, const String& format, int32_t row, int32_t column,
                     IMemoryBlobStream* tile) {
    OXAR_RETURN_IF_FAILED(RequireNoLink(GetTileFile(level_folder, format, row, column, false).GetParent()));
    if (!IsMixedFormat(format)) return tile->SaveToFile(GetTileFile(level_folder, format, row, column, true).c_str());

    const bool png = IsPngTile(tile);
    OXAR_RETURN_IF_FAILED(
        tile->SaveToFile(GetTileFile(level_folder, png ? kPngFormat : kJpegFormat, row, column, true).c_str()));
    // Deleting after the save keeps the old tile if the save fails. A PNG left beside a new JPEG
    // would hide it, because ReadFile looks for the PNG first.
    DeleteFileW(GetTileFile(level_folder, png ? kJpegFormat : kPngFormat, row, column, false).c_str());
    return S_OK;
}

HRESULT LevelTiles::Read(int32_t row, int32_t column, IMemoryBlobStream* tile, TileRead& outcome) {
    if (packet_size_ == 0) return ReadFile(row, column, tile, outcome);

    OXAR_RETURN_IF_FAILED(EnterBundleOf(row, column));
    // An absent bundle counts like a tile missing from its bundle: both give S_OK with
    // Unavailable, so callers must look at the outcome too.
    const HRESULT result = bundle_.IsOpen() ? bundle_.QueryTile(row, column, tile) : E_PENDING;
    outcome = SUCCEEDED(result) ? TileRead::Done : TileRead::Unavailable;
    return result == E_PENDING ? S_OK : result;
}

HRESULT LevelTiles::ReadFile(int32_t row, int32_t column, IMemoryBlobStream* tile, TileRead& outcome) const {
    const bool mixed = IsMixedFormat(format_);
    FileSystemPath path = GetTileFile(folder_, mixed ? kPngFormat : std::u16string_view(format_), row, column, false);
    if (mixed && !TileFileExists(path)) path = GetTileFile(folder_, kJpegFormat, row, column, false);
    if (!TileFileExists(path)) return Store(outcome, TileRead::NoFile);
    if (FAILED(tile->LoadFromFile(path.c_str()))) return Store(outcome, TileRead::Unavailable);
    // Bytes that are there but damaged would pass on the damage.
    outcome = TileRead::Done;
    // The outcome is already Done when this check fails, so the result must be looked at first.
    return CheckLoadedTile(path, tile);
}

HRESULT LevelTiles::Write(int32_t row, int32_t column, IMemoryBlobStream* tile) {
    if (packet_size_ == 0) return SaveTileFile(folder_, format_, row, column, tile);
    OXAR_RETURN_IF_FAILED(EnterBundleOf(row, column));
    return bundle_.InsertChangedTile(row, column, tile);
}

HRESULT LevelTiles::Finish() {
    // Forgetting the bounds first makes the next access open its bundle anew, even after a failed
    // flush. The first access also comes through here, with no bundle open yet.
    entered_ = {};
    if (access_ == Access::Write) return CloseTargetBundle(bundle_);
    bundle_.Close();
    return S_OK;
}

HRESULT LevelTiles::EnterBundleOf(int32_t row, int32_t column) {
    if (entered_.Contains(row, column)) return S_OK;
    OXAR_RETURN_IF_FAILED(Finish());
    // With a packet size of 128, the tile at row 130, column 5 gives rows 128 to 255 and columns 0
    // to 127.
    const TileRange bounds = TileRange::BlockAt(row, column, {packet_size_, packet_size_});
    if (access_ == Access::Write) {
        OXAR_RETURN_IF_FAILED(OpenTargetBundle(folder_, bounds, bundle_));
    } else if (FileStat(FileSystemPath(folder_) / GetBlocksFileName(bounds.first_row, bounds.first_column)).Exists()) {
        OXAR_RETURN_IF_FAILED(bundle_.Open(folder_, bounds.first_row, bounds.first_column, true));
    }
    // Bounds are kept for an absent bundle too, which spares its other tiles the file lookup; a
    // bundle that appears meanwhile is noticed only after Finish or a move to another. After a
    // failed opening they stay empty, so the next access tries again.
    return Store(entered_, bounds);
}

}  // namespace oxar::carto

/*
 * Finds, reads, writes and deletes tiles that lie either one to a file in row folders or many to a
 * bundle, as the layout's storage says. Deleting a range goes by what the folders list: rows and
 * columns are read back from file names, and the caller's verdict is asked about what is found
 * there. Writing a tile into a bundle, or deleting single tiles from one, first takes the bundle's
 * update lock and then opens it. In mixed format a tile has two possible file names, and writing
 * under one removes the other.
 */
#include "platform/quire/tile_store.h"

#include <charconv>
#include <filesystem>

#include "oxar/com/errors.h"
#include "platform/os/modules.h"

namespace oxar {
namespace {

namespace fs = std::filesystem;
using namespace CacheUtils;

/// The number that a name begins with, such as a tile file's column; -1 when there is none.
int32_t LeadingNumber(std::u16string_view name) {
    const std::string text = ToUtf8(name);
    int32_t number = -1;
    // Leaves the number at -1 when no number leads or it does not fit 32 bits; "12.png" would give
    // 12.
    std::from_chars(text.data(), text.data() + text.size(), number);
    return number;
}

HRESULT DeleteIfPresent(const String& path) {
    if (DeleteFileW(path.c_str())) return S_OK;
    // Taken before `FileStat`, whose own system calls may replace the error.
    const DWORD error = GetLastError();
    // A file that was already gone counts as deleted; only one that is still there makes this a
    // failure.
    return FileStat(path).Exists() ? ReportFileError(u"delete", path, error) : S_OK;
}

}  // namespace

FileSystemPath TileStore::TileFile(TileAddress tile, bool create_folder) const {
    return GetTileFile(LevelFolder(tile.level), layout_.format, tile.row, tile.column, create_folder);
}

FileSystemPath TileStore::OpaqueTileFile(TileAddress tile) const {
    return GetTileFile(LevelFolder(tile.level), u"JPEG", tile.row, tile.column, false);
}

FileSystemPath TileStore::FindTileFile(TileAddress tile) const {
    // The usual name is tried first, so it wins while both files exist.
    if (FileSystemPath path = TileFile(tile); TileFileExists(path)) return path;
    return layout_.IsMixed() && TileFileExists(OpaqueTileFile(tile)) ? OpaqueTileFile(tile) : FileSystemPath();
}

FileSystemPath TileStore::AttributeFile(TileAddress tile) const {
    // Lies in the tile's row folder and begins with the column, so `DeleteFromRowFolders` treats
    // it like a tile: "7.attributes" belongs to column 7.
    return TileFile(tile).GetParent() / String::Format(u"%d.attributes", tile.column);
}

HRESULT TileStore::Read(TileAddress tile, IMemoryBlobStream* bytes) const {
    if (!layout_.IsCompact()) {
        const FileSystemPath path = FindTileFile(tile);
        return path.empty() ? E_PENDING : LoadWholeTile(path, bytes);
    }
    const FileSystemPath folder = LevelFolder(tile.level);
    const TileRange bounds = layout_.BundleAt(tile.row, tile.column);
    // Looked for before opening, so that a bundle nobody has written yet means a missing tile and
    // not a failure.
    if (!FileStat(folder / GetBlocksFileName(bounds.first_row, bounds.first_column)).Exists()) return E_PENDING;
    TilesTable bundle;
    OXAR_RETURN_IF_FAILED(bundle.Open(folder, bounds.first_row, bounds.first_column, true));
    return bundle.QueryTile(tile.row, tile.column, bytes);
}

HRESULT TileStore::Write(TileAddress tile, IMemoryBlobStream* bytes) const {
    if (!layout_.IsCompact()) {
        const FileSystemPath usual = TileFile(tile, true);
        if (!layout_.IsMixed()) return bytes->SaveToFile(usual.c_str());
        const bool opaque = !IsPngTile(bytes);
        OXAR_RETURN_IF_FAILED(bytes->SaveToFile((opaque ? OpaqueTileFile(tile) : usual).c_str()));
        // Comes after the saving, so that a failed save does not cost the tile its file under the
        // other name. A background file left here would be found first by `FindTileFile` and hide
        // a new opaque tile.
        return DeleteIfPresent(opaque ? usual : OpaqueTileFile(tile));
    }
    const FileSystemPath folder = LevelFolder(tile.level);
    const TileRange bounds = layout_.BundleAt(tile.row, tile.column);
    File::CreateDirectoryW(folder);
    TilesTable bundle;
    OXAR_RETURN_IF_FAILED(bundle.WaitForUpdateLock(folder, bounds.first_column, bounds.first_row));
    OXAR_RETURN_IF_FAILED(bundle.OpenOrCreate(folder, bounds));
    return bundle.InsertTile(tile.row, tile.column, bytes);
}

HRESULT TileStore::DeleteTiles(int32_t level, const TileRange& range, const TileRange& extent,
                               const Verdict& verdict) const {
    const FileSystemPath folder = LevelFolder(level);
    // A compact cache has row folders too, for the attributes.
    OXAR_RETURN_IF_FAILED(RequireNoLinkedRows(level, range));
    // In an exploded cache this deletes the tiles themselves, in a compact one what lies in row
    // folders beside the bundles.
    OXAR_RETURN_IF_FAILED(DeleteFromRowFolders(folder, range, verdict));
    if (!layout_.IsCompact()) return S_OK;
    for (const String& name : ListFolder(folder)) {
        const int32_t row = LeadingNumber(name);
        const int32_t column = LeadingNumber(name.substr(name.find(u'_') + 1));
        // Building the name again from both numbers passes over row folders and other files that
        // merely begin with a number.
        if (name != GetBlocksFileName(row, column)) continue;
        OXAR_RETURN_IF_FAILED(DeleteFromBundle(folder, layout_.BundleAt(row, column), range, extent, verdict));
    }
    return S_OK;
}

HRESULT TileStore::RequireNoLinkedRows(int32_t level, const TileRange& range) const {
    // A few rows, as a job of a parallel build has, are looked at one by one; many, in the listing of the level.
    constexpr int64_t kRowsLookedAtAlone = 64;
    const FileSystemPath folder = LevelFolder(level);
    if (range.Rows() <= kRowsLookedAtAlone) {
        // Counts in 64 bits, because a 32-bit row could not step past a last row of INT32_MAX to
        // end the loop.
        for (int64_t row = range.first_row; row <= range.last_row; ++row) {
            OXAR_RETURN_IF_FAILED(RequireNoLink(TileFile({level, static_cast<int32_t>(row), 0}).GetParent()));
        }
        return S_OK;
    }
    for (const String& row_name : ListFolder(folder)) {
        const int32_t row = LeadingNumber(row_name);
        if (row >= range.first_row && row <= range.last_row) OXAR_RETURN_IF_FAILED(RequireNoLink(folder / row_name));
    }
    return S_OK;
}

HRESULT TileStore::DeleteFromRowFolders(const FileSystemPath& level_folder, const TileRange& range,
                                        const Verdict& verdict) const {
    for (const String& row_name : ListFolder(level_folder)) {
        const int32_t row = LeadingNumber(row_name);
        if (row < range.first_row || row > range.last_row) continue;
        const FileSystemPath row_folder = level_folder / row_name;
        for (const String& name : ListFolder(row_folder)) {
            const int32_t column = LeadingNumber(name);
            // A file whose lock is held stays, and the verdict is not asked about it.
            if (!range.Contains(row, column) || CacheLock::IsHeld(row_folder / name)) continue;
            // Asked for each file, so a tile with an attribute file can come up twice. S_FALSE is
            // no failure, so it keeps the file and the loop goes on.
            const HRESULT condemned = verdict(row, column);
            OXAR_RETURN_IF_FAILED(condemned == S_OK ? DeleteIfPresent(row_folder / name) : condemned);
        }
        // Windows removes only empty folders, so a row that keeps any file keeps its folder too.
        RemoveDirectoryW(row_folder.c_str());
    }
    return S_OK;
}

HRESULT TileStore::DeleteFromBundle(const FileSystemPath& level_folder, const TileRange& bounds, const TileRange& range,
                                    const TileRange& extent, const Verdict& verdict) const {
    const TileRange tiles = bounds.Intersection(range);
    if (tiles.IsEmpty()) return S_OK;
    TilesTable bundle;
    OXAR_RETURN_IF_FAILED(bundle.WaitForUpdateLock(level_folder, bounds.first_column, bounds.first_row));
    if (const HRESULT opened = bundle.Open(level_folder, bounds.first_row, bounds.first_column, false);
        FAILED(opened)) {
        // A bundle that does not open cannot be asked for its tiles, so it goes only if the range
        // covers all it could hold. With bundle rows 0 to 127 and an extent ending at row 99, a
        // range of rows 0 to 99 deletes it, if the columns are covered as well; rows 0 to 49
        // return the failure to open.
        return tiles.Intersection(extent) == bounds.Intersection(extent) ? bundle.DeleteOnDisk() : opened;
    }
    for (int32_t row = tiles.first_row; row <= tiles.last_row; ++row) {
        for (int32_t column = tiles.first_column; column <= tiles.last_column; ++column) {
            if (!bundle.Exists(row, column)) continue;
            const HRESULT condemned = verdict(row, column);
            OXAR_RETURN_IF_FAILED(condemned == S_OK ? bundle.DeleteTile(row, column) : condemned);
        }
    }
    // Once its last tile is gone, the bundle itself is deleted as well.
    return bundle.GetTileCount() == 0 ? bundle.DeleteOnDisk() : S_OK;
}

namespace {

HRESULT DeleteFolderTree(const FileSystemPath& folder) {
    std::error_code error;
    // A folder that does not exist is no error for `remove_all`, so levels that were never written
    // pass.
    fs::remove_all(std::u16string_view(folder), error);
    return error ? ReportError(E_FAIL, u"cannot delete " + folder) : S_OK;
}

}  // namespace

HRESULT TileStore::DeleteLevel(int32_t level) const {
    return DeleteFolderTree(LevelFolder(level));
}

HRESULT TileStore::DeleteAllLevels() const {
    // Also the folders of levels that an earlier description had.
    for (int32_t id = 0; id < kMaxTileLevels; ++id)
        OXAR_RETURN_IF_FAILED(DeleteFolderTree(folder_ / GenerateLevelSubDirName(id)));
    // Catches levels of this layout whose identifiers lie outside the range above.
    for (int32_t level = 0; level < layout_.LevelCount(); ++level) OXAR_RETURN_IF_FAILED(DeleteLevel(level));
    // Does nothing while something else is left in the folder, and that is not reported.
    RemoveDirectoryW(folder_.c_str());
    return S_OK;
}

// Gathers all names before returning, so callers can delete entries while they go through the
// list. A folder that cannot be opened gives an empty list.
StringArray TileStore::ListFolder(const String& folder) {
    StringArray names;
    std::error_code error;
    for (fs::directory_iterator entry(std::u16string_view(folder), error), end; !error && entry != end;
         entry.increment(error)) {
        const std::u8string name = entry->path().filename().u8string();
        names.push_back(ToUtf16(std::string(name.begin(), name.end())));
    }
    return names;
}

}  // namespace oxar

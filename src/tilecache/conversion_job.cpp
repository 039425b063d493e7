/*
 * Converts one block between single tile files and a bundle, in two passes: one writes the new
 * form, and one with delete_pass_ set removes the old. ExecuteHere picks one of the four routes.
 * Three of them walk the block through ForEachTile, which counts tiles and asks the tracker;
 * removing a bundle needs no walk. The delete pass belongs after a converting pass that succeeded,
 * for neither delete route looks for the new form.
 */
#include "tilecache/conversion_job.h"

#include <algorithm>

#include "oxar/com/errors.h"
#include "tilecache/level_tiles.h"

namespace oxar::carto {
namespace {

/// The file that other writers of bundles keep beside one.
String CompanionNameOf(String bundle_name) {
    // The first 11 characters stay as they are, so an 'e' among them survives: R00e0C0080.bundle
    // would become R00e0C0080.bundlx. The minimum keeps a shorter name within its own length.
    constexpr size_t kUnchangedLength = 11;
    const auto unchanged = static_cast<ptrdiff_t>(std::min(kUnchangedLength, bundle_name.size()));
    std::replace(bundle_name.begin() + unchanged, bundle_name.end(), u'e', u'x');
    return bundle_name;
}

/// Spares asking for every tile of a row that has no folder, as most rows of a block may be. A row whose folder is a
/// link is refused: its tiles would be packed and then deleted through it.
class RowFolders {
public:
    explicit RowFolders(const String& level_folder) : level_folder_(level_folder) {}

    /// S_FALSE for a row without a folder.
    HRESULT Find(int32_t row) {
        if (row_ != row) {
            const String folder = CacheUtils::GetTileFile(level_folder_, kPngFormat, row, 0, false).GetParent();
            found_ = FileStat(folder).Exists() ? CacheUtils::RequireNoLink(folder) : S_FALSE;
        }
        row_ = row;
        return found_;
    }

private:
    const String& level_folder_;
    // Wider than a row number, so that the initial value equals no row and the first call looks at
    // the disk.
    int64_t row_ = INT64_MIN;
    HRESULT found_ = S_FALSE;
};

HRESULT DeleteIfPresent(const String& path) {
    // A missing file counts as deleted, so a delete pass can be repeated.
    if (!FileStat(path).Exists() || DeleteFileW(path.c_str())) return S_OK;
    return ReportError(E_FAIL, u"cannot delete " + path);
}

}  // namespace

HRESULT ConvertCacheStorageFormatJob::ExecuteHere(ITrackCancel* tracker) {
    if (exploded_folder_.empty() || compact_folder_.empty()) return E_FAIL;
    if (direction_ != CacheConversion::Compress) return delete_pass_ ? DeleteBundle() : Decompress(tracker);
    File::CreateDirectoryW(compact_folder_);
    CreateStatusClass(u"Compress_%d_%d_%d");
    return delete_pass_ ? DeleteTileFiles(tracker) : Compress(tracker);
}

template <class Handle>
HRESULT ConvertCacheStorageFormatJob::ForEachTile(ITrackCancel* tracker, const Handle& handle) {
    // With 32-bit counters, a block ending at INT32_MAX would overflow at the last increment.
    for (int64_t row = block_.first_row; row <= block_.last_row; ++row) {
        for (int64_t column = block_.first_column; column <= block_.last_column; ++column) {
            const HRESULT result = handle(static_cast<int32_t>(row), static_cast<int32_t>(column));
            OXAR_RETURN_IF_FAILED(result);
            // Skipped tiles do not reach the tracker, so a cancellation takes effect after the
            // next counted tile. In a block of 2 by 2 with one tile missing, the count ends at 3.
            if (result == S_FALSE) continue;
            ++tile_count_;
            VARIANT_BOOL go_on = VARIANT_TRUE;
            if (tracker) tracker->CheckContinue(&go_on);
            if (!go_on) return E_ABORT;
        }
    }
    return S_OK;
}

FileSystemPath ConvertCacheStorageFormatJob::FindTileFile(int32_t row, int32_t column) const {
    const auto path_as = [&](std::u16string_view format) {
        return CacheUtils::GetTileFile(exploded_folder_, format, row, column, false);
    };
    if (!IsMixedFormat(format_)) return path_as(format_);
    // JPEG wins if both files exist. If neither does, the PNG path comes back, so the caller
    // cannot take the file for granted.
    const FileSystemPath jpeg = path_as(kJpegFormat);
    return CacheUtils::TileFileExists(jpeg) ? jpeg : path_as(kPngFormat);
}

HRESULT ConvertCacheStorageFormatJob::Compress(ITrackCancel* tracker) {
    const auto tile = Create<IMemoryBlobStream>(CLSID_MemoryBlobStream);
    if (!tile) return E_FAIL;

    // The bundle is made for its first tile, so an empty block gets none. One that an interrupted conversion has left
    // is filled again.
    CacheUtils::TilesTable bundle;
    RowFolders rows(exploded_folder_);
    const HRESULT packed = ForEachTile(tracker, [&](int32_t row, int32_t column) {
        if (const HRESULT found = rows.Find(row); found != S_OK) return found;
        const FileSystemPath path = FindTileFile(row, column);
        if (!CacheUtils::TileFileExists(path)) return S_FALSE;
        OXAR_RETURN_IF_FAILED(CacheUtils::LoadWholeTile(path, tile));
        if (!bundle.IsOpen()) OXAR_RETURN_IF_FAILED(OpenTargetBundle(compact_folder_, block_, bundle));
        return bundle.InsertChangedTile(row, column, tile);
    });
    // Closed before either result is returned, so a bundle filled in part by a failed or cancelled
    // walk is closed too; the walk's failure takes precedence.
    const HRESULT closed = CloseTargetBundle(bundle);
    return FAILED(packed) ? packed : closed;
}

HRESULT ConvertCacheStorageFormatJob::DeleteTileFiles(ITrackCancel* tracker) {
    RowFolders rows(exploded_folder_);
    return ForEachTile(tracker, [&](int32_t row, int32_t column) {
        // Positions in a row without a folder answer S_OK here and are counted, unlike in
        // Compress.
        if (const HRESULT found = rows.Find(row); found != S_OK) return SUCCEEDED(found) ? S_OK : found;
        // RemoveDirectoryW fails on a folder that still holds files, so a try after each deletion
        // succeeds only once the folder is empty. The try at the last column covers a row that has
        // no file there.
        const FileSystemPath path = FindTileFile(row, column);
        // The row's folder goes with its last file.
        if (DeleteFileW(path.c_str()) || column == block_.last_column) RemoveDirectoryW(path.GetParent().c_str());
        return S_OK;
    });
}

HRESULT ConvertCacheStorageFormatJob::Decompress(ITrackCancel* tracker) {
    const String name = CacheUtils::GetBlocksFileName(block_.first_row, block_.first_column);
    // A block without a bundle has nothing to unpack: the job succeeds with a count of 0, and no
    // folder is made.
    if (!FileStat(FileSystemPath(compact_folder_) / name).Exists()) return S_OK;
    CacheUtils::TilesTable bundle;
    OXAR_RETURN_IF_FAILED(bundle.Open(compact_folder_, block_.first_row, block_.first_column, false));

    File::CreateDirectoryW(exploded_folder_);
    DeleteAbandonedDrafts(exploded_folder_, block_);
    CreateStatusClass(u"Decompress_%d_%d_%d");
    const auto tile = Create<IMemoryBlobStream>(CLSID_MemoryBlobStream);
    if (!tile) return E_FAIL;
    return ForEachTile(tracker, [&](int32_t row, int32_t column) {
        const HRESULT read = bundle.QueryTile(row, column, tile);
        // E_PENDING is treated as a tile that the bundle does not hold, and S_FALSE keeps it out
        // of the count; other failures end the walk.
        if (FAILED(read)) return read == E_PENDING ? S_FALSE : read;
        return SaveTileFile(exploded_folder_, format_, row, column, tile);
    });
}

HRESULT ConvertCacheStorageFormatJob::DeleteBundle() const {
    const FileSystemPath folder(compact_folder_);
    const String name = CacheUtils::GetBlocksFileName(block_.first_row, block_.first_column);
    OXAR_RETURN_IF_FAILED(DeleteIfPresent(folder / name));
    return DeleteIfPresent(folder / CompanionNameOf(name));
}

HRESULT ConvertCacheStorageFormatJob::ConfigureServerCopy(const ServerSession&,
                                                          IConvertCacheStorageFormatJob& copy) const {
    copy.SetDirection(direction_);
    copy.SetColumnRange(block_.first_column, block_.last_column);
    copy.SetRowRange(block_.first_row, block_.last_row);
    copy.SetPacketSize(packet_size_);
    copy.SetTileFormat(BString(format_));
    copy.SetLevel(level_);
    if (delete_pass_) copy.SetDeletePass(VARIANT_TRUE);
    copy.SetCompactFolder(BString(compact_folder_));
    return copy.SetExplodedFolder(BString(exploded_folder_));
}

void ConvertCacheStorageFormatJob::WriteOwnFields(StreamWriter& out) const {
    out.Write(packet_size_, level_, direction_, format_, exploded_folder_, compact_folder_, delete_pass_, cache_name_);
    out.Write(area_, scheme_);
}

void ConvertCacheStorageFormatJob::ReadOwnFields(StreamReader& in) {
    // Has to follow the order in which WriteOwnFields puts the fields, with the two objects last.
    in.Read(packet_size_, level_, direction_, format_, exploded_folder_, compact_folder_, delete_pass_, cache_name_);
    ReadObjects(in, area_, scheme_);
}

}  // namespace oxar::carto

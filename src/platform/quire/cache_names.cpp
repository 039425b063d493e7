// What the files and folders of a cache are called.
#include "platform/quire/cache_utils.h"

#include <algorithm>
#include <filesystem>

#include "oxar/com/errors.h"

namespace oxar::CacheUtils {

// Accepts a relative name that has no ".." step. Both kinds of slash are treated alike, and a
// leading slash or a drive is refused.
bool StaysInFolder(std::u16string_view name) {
    std::u16string path(name);
    std::replace(path.begin(), path.end(), u'\\', u'/');
    if (path.starts_with(u'/') || !FileSystemPath(path).GetDrive().empty()) return false;
    // The added slashes let one search find ".." at the start, in the middle and at the end, but
    // only as a whole step: "a/.." is refused, while "a..b" passes.
    return (u'/' + path + u'/').find(u"/../") == path.npos;
}

String GetLayerFolderName(std::u16string_view layer_name) {
    String folder(layer_name.empty() ? kAllLayersFolder : layer_name);
    std::replace(folder.begin(), folder.end(), u' ', u'_');
    return folder;
}

String GenerateLevelSubDirName(int32_t level) {
    return String::Format(u"%d", level);
}

// Row 12 and column 7 give "12/7.jpg" in the level's folder for JPEG, and "12/7.png" for any other
// format. DeleteAbandonedCacheDrafts knows drafts of tiles by these two endings, so a new one must
// be added there too.
FileSystemPath GetTileFile(const String& level_folder, std::u16string_view format, int32_t row, int32_t column,
                           bool create_folder) {
    const FileSystemPath folder = FileSystemPath(level_folder) / String::Format(u"%d", row);
    if (create_folder) File::CreateDirectoryW(folder);
    return folder / String::Format(u"%d.%s", column, EqualNoCase(format, u"JPEG") ? u"jpg" : u"png");
}

String GetBlocksFileName(int32_t first_row, int32_t first_column) {
    return String::Format(u"%d_%d.bundle", first_row, first_column);
}

String GetBundleLockName(int32_t first_row, int32_t first_column) {
    return GetBlocksFileName(first_row, first_column) + u".lock";
}

// An error, as for a path that does not exist, counts as no link.
bool IsLink(const String& path) {
    std::error_code error;
    return std::filesystem::is_symlink(std::u16string_view(path), error);
}

HRESULT RequireNoLink(const String& folder) {
    if (!IsLink(folder)) return S_OK;
    return ReportError(HRESULT_FROM_WIN32(ERROR_STOPPED_ON_SYMLINK),
                       folder + u" is a link, through which no tile is written or deleted");
}

bool TileFileExists(const String& path) {
    // Looking at a file's attributes is never refused, and keeps no writer from claiming the file.
    const FileStat found(path);
    // An empty file counts as no tile, so TileClaim::Take goes on to claim its place.
    return !found.IsDirectory() && found.GetSize() > 0;
}

}  // namespace oxar::CacheUtils

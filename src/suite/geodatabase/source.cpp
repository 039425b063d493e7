/*
 * Sorts a workspace path into memory, remote, folder or plain file, and derives from that the
 * forms the program needs. TypeOfPath makes the decision that the other functions branch on.
 * Source applies it once, in its constructor, and then holds one path for names, one for GDAL and
 * a label without a password. The two document functions turn paths on disk into relative ones and
 * back, and leave remote and in-memory paths untouched.
 */
#include "suite/geodatabase/source.h"

#include <cpl_string.h>
#include <cpl_vsi.h>

#include <filesystem>
#include <regex>

#include "oxar/com/text.h"
#include "suite/geodatabase/data_error.h"

namespace oxar::suite::data {
namespace {

/// A driver's or protocol's prefix has at least two letters, which tells it from a drive.
bool HasScheme(std::string_view path) {
    // In "PG:dbname=x" the colon is at 2 with no separator or dot before it, so it counts. "C:/x"
    // fails because its colon is at 1, and "./ab:c" because a dot comes first.
    const size_t colon = path.find(':');
    return colon != path.npos && colon >= 2 && path.find_first_of("/\\.") > colon;
}

// Each byte of the name becomes two hex digits, so a slash or colon in it cannot alter the path,
// and different names give different files: "a b" becomes "/vsimem/oxar-612062.gpkg".
std::string MemoryFile(std::string_view name) {
    std::string file = "/vsimem/oxar-";
    for (const unsigned char c : name) file += CPLSPrintf("%02x", c);
    return file + ".gpkg";
}

}  // namespace

WorkspaceType TypeOfPath(const std::string& path) {
    // Tested first, because HasScheme would take this prefix for a driver's.
    if (path.starts_with(kMemoryPrefix)) return WorkspaceType::Memory;
    if (path.starts_with("/vsi") || HasScheme(path)) return WorkspaceType::Remote;
    std::error_code ignored;
    return std::filesystem::is_directory(path, ignored) ? WorkspaceType::Folder : WorkspaceType::File;
}

std::string WithoutPassword(const std::string& path) {
    if (TypeOfPath(path) != WorkspaceType::Remote) return path;
    // Matching recurses for each character, and a path may come from a corrupt document.
    constexpr size_t kLongestAddress = 4096;
    if (path.size() > kLongestAddress) Fail("the address of a data source is too long", E_INVALIDARG);
    static const std::regex in_address(R"((://[^/:@]*):[^/]*@)");
    // "OCI:ann/pw@db" becomes "OCI:ann@db".
    static const std::regex after_user(R"(^(\w+:[^/@=\s]+)/[^@]*(@|$))");
    // Removes the whole setting with one separator after it: "PG:host=h password=pw dbname=d"
    // becomes "PG:host=h dbname=d". Quoted and braced values may contain spaces.
    static const std::regex as_setting(
        R"(\b(password|passwd|pwd)\s*=\s*('(\\.|[^'\\])*'|"[^"]*"|\{[^}]*\}|[^\s;,&]*)[\s;,&]?)", std::regex::icase);
    std::string text = std::regex_replace(std::regex_replace(path, in_address, "$1@"), as_setting, "");
    // Without an "@" the slash may simply be part of a file's path, and after_user would cut off
    // all that follows it.
    return text.find('@') == text.npos ? text : std::regex_replace(text, after_user, "$1$2");
}

namespace {

bool IsOnDisk(const std::string& path) {
    const WorkspaceType type = TypeOfPath(path);
    return type == WorkspaceType::File || type == WorkspaceType::Folder;
}

}  // namespace

std::string PathInDocument(const std::string& path, std::u16string_view folder) {
    if (folder.empty() || !IsOnDisk(path) || !std::filesystem::path(path).is_absolute()) return path;
    // Compared as the files that they are, whatever links and dots lead to them.
    std::error_code failed;
    const auto base = std::filesystem::weakly_canonical(ToUtf8(folder), failed);
    if (failed) return path;
    const auto file = std::filesystem::weakly_canonical(path, failed);
    if (failed) return path;
    const auto relative = file.lexically_relative(base);
    // The result is empty when the two have no common root, such as two drives, and starts with
    // ".." when the file lies outside the folder.
    if (relative.empty() || *relative.begin() == "..") return path;
    // A name such as "ab:c.gpkg" would read as a driver's prefix, "memory:" as a workspace in memory.
    const std::string stored = relative.generic_string();
    return IsOnDisk(stored) ? stored : "./" + stored;
}

std::string PathFromDocument(const std::string& path, std::u16string_view folder) {
    if (folder.empty() || path.empty() || !IsOnDisk(path) || std::filesystem::path(path).is_absolute()) return path;
    // For a stored "." and the folder "/a" this gives "/a/", which has no file name, so the return
    // below drops the trailing slash.
    const auto resolved = (std::filesystem::path(ToUtf8(folder)) / path).lexically_normal();
    // The document's own folder is "." within it.
    return resolved.has_filename() ? resolved.string() : resolved.parent_path().string();
}

Source::Source(const std::string& given_path)
    : type(TypeOfPath(given_path)), path(given_path), gdal_path(given_path), label(WithoutPassword(given_path)) {
    if (type == WorkspaceType::Memory) {
        gdal_path = MemoryFile(std::string_view(path).substr(kMemoryPrefix.size()));
    } else if (type != WorkspaceType::Remote && !path.empty()) {
        // Made absolute now, so that a later change of the current folder does not change what the
        // source means. The label keeps the path as it was given.
        gdal_path = path = std::filesystem::absolute(path).lexically_normal().string();
    }
}

bool Source::MayExist() const {
    VSIStatBufL status{};
    return type == WorkspaceType::Remote || VSIStatL(gdal_path.c_str(), &status) == 0;
}

std::string Source::Identity() const {
    VSIStatBufL status{};
    const bool on_disk = type == WorkspaceType::File || type == WorkspaceType::Folder;
    // What cannot be looked up is identified by its path alone. The others get their path with
    // links resolved, plus the file's number.
    if (!on_disk || VSIStatL(path.c_str(), &status) != 0) return path;
    std::error_code ignored;
    return std::filesystem::canonical(path, ignored).string() + '\n' + std::to_string(status.st_ino);
}

}  // namespace oxar::suite::data

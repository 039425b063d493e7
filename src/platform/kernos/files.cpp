/*
 * Takes paths apart, wraps system file handles, and replaces files whole by way of drafts.
 * `ReplaceAll` writes a draft named for its process and thread, then moves it over the target;
 * `DraftLock` instead guards a draft by a lock file beside it. Both rest on sharing modes: while
 * the writer lives, its handle keeps others from opening the file for writing, and once it is dead
 * the open in `DeleteAbandonedDrafts` can succeed, which shows that the draft may go. Reasons for
 * failure come from the system's last error, so it must be read before another system call.
 */
#include "platform/kernos/files.h"

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <filesystem>
#include <new>

#include "oxar/com/errors.h"
#include "platform/os/draft_names.h"
#include "platform/os/modules.h"

namespace oxar {
namespace {

constexpr std::u16string_view kSeparators = u"/\\";

/// A draft of `File::ReplaceAll` is its writer's own, "FILE.PROCESS-THREAD.part".
bool IsDraftName(std::u16string_view name) {
    const auto draft = drafts::ParseDraftName(name);
    return draft && !draft->of.empty() && drafts::ThreadWriterProcess(draft->writer);
}

bool IsSeparator(WCHAR c) {
    return kSeparators.find(c) != kSeparators.npos;
}

std::u16string_view WithoutEndSeparators(std::u16string_view path) {
    return path.substr(0, path.find_last_not_of(kSeparators) + 1);
}

File::Status StatusOf(LONG error) {
    switch (error) {
        case ERROR_FILE_NOT_FOUND:
        case ERROR_PATH_NOT_FOUND: return File::Status::NotFound;
        case ERROR_SHARING_VIOLATION: return File::Status::InUse;
        case ERROR_FILE_EXISTS: return File::Status::Exists;
        default: return File::Status::Failed;
    }
}

const WCHAR* ReasonOf(LONG error) {
    switch (error) {
        case ERROR_FILE_NOT_FOUND: return u"no such file";
        case ERROR_PATH_NOT_FOUND: return u"no such folder";
        case ERROR_ACCESS_DENIED: return u"access denied";
        case ERROR_SHARING_VIOLATION: return u"the file is in use";
        case ERROR_DISK_FULL: return u"the disk is full";
        case ERROR_STOPPED_ON_SYMLINK: return u"a link is in the way";
        default: return u"input or output failed";
    }
}

}  // namespace

HRESULT ReportFileError(const WCHAR* action, const String& path, DWORD error) {
    // `HRESULT_FROM_WIN32(ERROR_SUCCESS)` is `S_OK`, so a failure without a system error, such as
    // a short read, would pass for success.
    const HRESULT code = error == ERROR_SUCCESS ? E_FAIL : HRESULT_FROM_WIN32(error);
    return ReportError(code, String::Format(u"cannot %s %s: %s", action, path, ReasonOf(static_cast<LONG>(error))));
}

FileSystemPath FileSystemPath::operator/(std::u16string_view element) const {
    FileSystemPath joined = *this;
    if (!empty() && !IsSeparator(back())) joined += u'/';
    joined += element;
    return joined;
}

// "C:/a/b/" gives "C:/a". For "C:/a" the rest, "C:", is no longer than the drive, so the separator
// is kept and the answer is "C:/"; likewise "/a" gives "/". "C:/" itself gives an empty path,
// which ends the recursion of `CreateDirectoryW`.
FileSystemPath FileSystemPath::GetParent() const {
    const std::u16string_view path = WithoutEndSeparators(*this);
    const size_t separator = path.find_last_of(kSeparators);
    if (separator == npos) return {};
    // A root keeps its separator.
    const std::u16string_view parent = WithoutEndSeparators(path.substr(0, separator));
    return FileSystemPath(parent.size() <= GetDrive().size() ? path.substr(0, separator + 1) : parent);
}

String FileSystemPath::GetFileName() const {
    const std::u16string_view path = WithoutEndSeparators(*this);
    return path.substr(path.find_last_of(kSeparators) + 1);
}

// In `\\host\share\x` the host ends at 6 and the share at 12, so the first 12 characters are the
// drive. Without a separator after the share the whole text is. Only backslashes open such a path
// here.
String FileSystemPath::GetDrive() const {
    if (size() >= 2 && at(1) == u':') return substr(0, 2);
    if (!starts_with(u"\\\\")) return {};
    const size_t end_of_host = find_first_of(kSeparators, 2);
    return substr(0, end_of_host == npos ? npos : find_first_of(kSeparators, end_of_host + 1));
}

void FileSystemPath::SetDrive(std::u16string_view drive) {
    replace(0, GetDrive().size(), drive);
}

// The old handle is closed first, so its sharing mode cannot block the new one. `ReadAll` and
// `ReplaceAll` ask `GetLastError` after a failure here, so nothing that changes it may be called
// after `CreateFileW`.
bool File::Open(DWORD access, DWORD sharing, DWORD disposition, DWORD flags) {
    Close();
    const HANDLE opened = CreateFileW(path_.c_str(), access, sharing, nullptr, disposition, flags, nullptr);
    if (opened != INVALID_HANDLE_VALUE) handle_.reset(opened);
    status_ = IsOpen() ? Status::Ok : StatusOf(static_cast<LONG>(GetLastError()));
    // `OPEN_ALWAYS` and `CREATE_ALWAYS` also succeed on a file that exists, and then set
    // `ERROR_ALREADY_EXISTS`.
    created_ = IsOpen() && disposition != OPEN_EXISTING && GetLastError() != ERROR_ALREADY_EXISTS;
    return IsOpen();
}

bool File::RenameTo(const String& path) {
    const size_t name_bytes = path.size() * sizeof(WCHAR);
    // The name's length counts bytes without the terminator, though the buffer has room for one:
    // "a.txt" gives a length of 10, and 12 bytes from `FileName` on. The structure is made before
    // the name is copied, as its zeroing could wipe the name's start.
    std::vector<BYTE> buffer(offsetof(FILE_RENAME_INFO, FileName) + name_bytes + sizeof(WCHAR));
    auto* rename = new (buffer.data()) FILE_RENAME_INFO{};
    rename->ReplaceIfExists = 1;
    rename->FileNameLength = static_cast<DWORD>(name_bytes);
    std::memcpy(buffer.data() + offsetof(FILE_RENAME_INFO, FileName), path.data(), name_bytes);
    if (!SetFileInformationByHandle(handle_.get(), FileRenameInfo, rename, static_cast<DWORD>(buffer.size())))
        return false;
    path_ = path;
    return true;
}

uint64_t File::GetSize() const {
    int64_t size = 0;
    return GetFileSizeEx(handle_.get(), &size) ? static_cast<uint64_t>(size) : 0;
}

bool File::Seek(uint64_t position) {
    return SetFilePointerEx(handle_.get(), static_cast<int64_t>(position), nullptr, FILE_BEGIN);
}

// The count is checked before the cast to `DWORD`, which would otherwise cut it short. At the end
// of the file `ReadFile` succeeds with fewer bytes, so `read` is compared as well.
bool File::Read(void* bytes, size_t count) {
    DWORD read = 0;
    return count <= UINT32_MAX && ReadFile(handle_.get(), bytes, static_cast<DWORD>(count), &read, nullptr) &&
           read == count;
}

bool File::Write(const void* bytes, size_t count) {
    DWORD written = 0;
    return count <= UINT32_MAX && WriteFile(handle_.get(), bytes, static_cast<DWORD>(count), &written, nullptr) &&
           written == count;
}

namespace {

// The system takes the position in two halves: 0x100000010 becomes `Offset` 0x10 and `OffsetHigh`
// 1.
OVERLAPPED Place(uint64_t position) {
    return {.Offset = static_cast<DWORD>(position), .OffsetHigh = static_cast<DWORD>(position >> 32)};
}

}  // namespace

bool File::ReadAt(uint64_t position, void* bytes, size_t count) {
    DWORD read = 0;
    OVERLAPPED place = Place(position);
    return count <= UINT32_MAX && ReadFile(handle_.get(), bytes, static_cast<DWORD>(count), &read, &place) &&
           read == count;
}

bool File::WriteAt(uint64_t position, const void* bytes, size_t count) {
    DWORD written = 0;
    OVERLAPPED place = Place(position);
    return count <= UINT32_MAX && WriteFile(handle_.get(), bytes, static_cast<DWORD>(count), &written, &place) &&
           written == count;
}

bool File::CreateDirectoryW(const String& path) {
    if (path.empty()) return false;
    if (FileStat(path).IsDirectory() || ::CreateDirectoryW(path.c_str(), nullptr)) return true;
    // Only a missing parent is worth another try: for "a/b/c" without "a" the calls go down to
    // "a", then make "a/b" and "a/b/c" on the way back.
    if (GetLastError() == ERROR_PATH_NOT_FOUND && CreateDirectoryW(FileSystemPath(path).GetParent())) {
        ::CreateDirectoryW(path.c_str(), nullptr);
    }
    // Whoever made it, another process perhaps.
    return FileStat(path).IsDirectory();
}

HRESULT File::ReadAll(const String& path, std::vector<BYTE>& bytes) {
    File file(path);
    if (!file.Open(GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, OPEN_EXISTING))
        return ReportFileError(u"read", path, GetLastError());
    const uint64_t size = file.GetSize();
    if (size > UINT32_MAX) return ReportError(E_OUTOFMEMORY, String::Format(u"cannot read %s: it is too large", path));
    // Read into a vector of its own, so that `bytes` keeps its old contents when reading fails.
    std::vector<BYTE> contents(size);
    if (!file.Read(contents.data(), contents.size())) return ReportFileError(u"read", path, GetLastError());
    bytes = std::move(contents);
    return S_OK;
}

HRESULT File::ReplaceAll(const String& path, std::span<const BYTE> bytes) {
    // The draft is held until it has its name, so that nobody takes it for one that a killed writer left. It is whole
    // when it takes the name, so readers may open it from then on. Its name is foreseeable, so a link that somebody put
    // there is not written through.
    const auto writer = drafts::ThreadWriter<char16_t>(GetCurrentProcessId(), GetCurrentThreadId());
    File partial(drafts::DraftNameOf<char16_t>(path, writer));
    if (partial.Open(GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_DELETE, CREATE_ALWAYS, FILE_FLAG_OPEN_REPARSE_POINT) &&
        partial.Write(bytes.data(), bytes.size()) &&
        MoveFileExW(partial.GetPath().c_str(), path.c_str(), MOVEFILE_REPLACE_EXISTING)) {
        return S_OK;
    }
    // Saved at once, since `DeleteFileW` may change it. A draft that could not be opened may be
    // another's, and is not deleted.
    const DWORD error = GetLastError();
    if (partial.IsOpen()) DeleteFileW(partial.GetPath().c_str());
    return ReportFileError(u"write", path, error);
}

namespace {

/// A draft whose lock nobody holds any longer goes with what its writer kept beside it, and the lock goes last.
void DeleteDraftOfLock(const FileSystemPath& folder, std::u16string_view draft, std::u16string_view lock_name) {
    // Taken before anything is deleted: a writer that still holds it, or another who deletes it, keeps us out.
    File lock(folder / lock_name);
    // `DraftLock` shares nothing, so this open fails while the writer holds it.
    // `FILE_SHARE_DELETE` is what lets `DeleteFileW` below remove the lock under our own handle.
    if (!lock.Open(GENERIC_READ | GENERIC_WRITE, FILE_SHARE_DELETE, OPEN_EXISTING, FILE_FLAG_OPEN_REPARSE_POINT))
        return;
    File::DeleteDraft(folder / draft);
    DeleteFileW(lock.GetPath().c_str());
}

}  // namespace

void File::DeleteAbandonedDrafts(const String& folder, std::u16string_view of) {
    std::error_code error;
    // Names are gathered first, so that deleting does not disturb the walk through the folder.
    std::vector<std::u16string> names;
    for (std::filesystem::directory_iterator entry(std::u16string_view(folder), error), end; !error && entry != end;
         entry.increment(error)) {
        names.push_back(entry->path().filename().u16string());
    }
    for (const std::u16string& name : names) {
        // Locks are handled before `of` is looked at, so that filter does not spare them.
        if (const auto draft = drafts::DraftOfLock<char16_t>(name)) {
            DeleteDraftOfLock(FileSystemPath(folder), *draft, name);
            continue;
        }
        if (!IsDraftName(name) || (!of.empty() && drafts::ParseDraftName<char16_t>(name)->of != of)) continue;
        // Taken before it is deleted: a writer that still holds it keeps us out. A link is no draft of ours.
        File draft(FileSystemPath(folder) / name);
        if (draft.Open(GENERIC_READ | GENERIC_WRITE, FILE_SHARE_DELETE, OPEN_EXISTING, FILE_FLAG_OPEN_REPARSE_POINT))
            DeleteFileW(draft.GetPath().c_str());
    }
}

void File::DeleteDraft(const String& draft) {
    const FileSystemPath path(draft);
    const String parent = path.GetParent();
    // An empty path cannot be walked, so a bare draft name means the current folder.
    const std::u16string_view folder = parent.empty() ? std::u16string_view(u".") : std::u16string_view(parent);
    const std::u16string kept = path.GetFileName() + u'.';
    const std::u16string lock = drafts::LockNameOf<char16_t>(path.GetFileName());
    std::error_code error;
    std::vector<std::filesystem::path> doomed{std::filesystem::path(std::u16string_view(draft))};
    for (std::filesystem::directory_iterator entry(folder, error), end; !error && entry != end;
         entry.increment(error)) {
        const std::u16string name = entry->path().filename().u16string();
        // The dot in `kept` matters: for "x.part", "x.part.1" goes but "x.partial" stays.
        if (name.starts_with(kept) && name != lock) doomed.push_back(entry->path());
    }
    for (const auto& doomed_path : doomed) std::filesystem::remove_all(doomed_path, error);
}

DraftLock::DraftLock(const String& draft) : file_(drafts::LockNameOf<char16_t>(draft)) {}

// `CREATE_NEW` makes testing and taking one step: a lock that is already there makes the call
// fail.
bool DraftLock::Hold() {
    // Nobody else may open it while it is held, and it goes when it is closed, or when the process ends for a stop.
    return file_.Open(GENERIC_READ | GENERIC_WRITE, 0, CREATE_NEW,
                      FILE_FLAG_DELETE_ON_CLOSE | FILE_FLAG_OPEN_REPARSE_POINT);
}

String OxarOSDir::GetTempPathW() {
    // The first call answers the room needed, terminator included; `c_str()` then ends the result
    // at the terminator, so no trailing zeros stay in it.
    std::u16string path(::GetTempPathW(0, nullptr), 0);
    ::GetTempPathW(static_cast<DWORD>(path.size()), path.data());
    return path.c_str();
}

}  // namespace oxar

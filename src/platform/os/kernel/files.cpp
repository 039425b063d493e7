#include "platform/os/files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstddef>
#include <cstdio>
#include <filesystem>
#include <mutex>
#include <random>
#include <shared_mutex>
#include <thread>
#include <unordered_set>
#include <vector>

#include "oxar/com/text.h"
#include "platform/os/draft_names.h"
#include "platform/os/kernel/sharing.h"
#include "platform/os/modules.h"

using namespace oxar;
using namespace oxar::os;
namespace fs = std::filesystem;

namespace {

constexpr DWORD kShareAll = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;

/// What a file handle points to.
struct OpenFile {
    Descriptor descriptor;
    DWORD access = 0;
    fs::path delete_on_close;
    std::string path;  ///< As it was opened or renamed, for a handle with DELETE access.
    /// What an end of the process before the handle is closed would leave behind: the file to be deleted on close, or
    /// the draft that the handle writes. Empty for any other file.
    fs::path left_behind;
    /// Among the leftovers until it is closed, even once it leaves nothing behind.
    bool listed = false;
};

/// The handles whose files an end of the process would leave behind. Opening, renaming and closing one holds
/// `changing` shared; the end holds it alone, and so finds each file either before or after such a step.
struct Leftovers {
    /// Set when the end begins, so that no step starts that it would have to wait for.
    std::atomic<bool> ending = false;
    std::shared_mutex changing;
    std::mutex listing;
    std::unordered_set<OpenFile*> files;
};

/// Never destroyed: threads may still close their handles while the process ends.
Leftovers& TheLeftovers() {
    static auto* const leftovers = new Leftovers();
    return *leftovers;
}

/// A file to be deleted on close, or a draft that the handle writes and that nobody else may write meanwhile.
fs::path LeftBehind(const std::string& path, DWORD access, DWORD sharing, bool temporary) {
    const bool writes_alone = (access & GENERIC_WRITE) != 0 && (sharing & FILE_SHARE_WRITE) == 0;
    if (!temporary && !(writes_alone && drafts::ParseDraftName<char>(fs::path(path).filename().native()))) return {};
    std::error_code ignored;
    return fs::absolute(path, ignored);
}

/// Shared while a handle whose file would be left behind changes, nothing for any other handle.
std::shared_lock<std::shared_mutex> WhileChanging(bool leaves_behind) {
    if (!leaves_behind) return {};
    // The process is about to end.
    while (TheLeftovers().ending) std::this_thread::sleep_for(std::chrono::seconds(1));
    return std::shared_lock(TheLeftovers().changing);
}

bool IsDraft(const std::string& path) {
    return drafts::ParseDraftName<char>(fs::path(path).filename().native()).has_value();
}

/// After the file at `from` was given the name `to` by its name, or deleted by it (`to` empty): the handles open on it
/// would no longer leave behind what is at `from`, which may soon be another's file, but what is at `to`.
void Relist(const std::string& from, const std::string& to) {
    std::error_code ignored;
    const fs::path was = fs::absolute(from, ignored);
    const fs::path is = to.empty() ? fs::path() : fs::absolute(to, ignored);
    const std::scoped_lock listing(TheLeftovers().listing);
    for (OpenFile* file : TheLeftovers().files) {
        if (file->delete_on_close == was) file->delete_on_close = is;
        if (file->left_behind == was)
            file->left_behind = file->delete_on_close.empty() && !IsDraft(to) ? fs::path() : is;
    }
}

/// -1, which every system call refuses, for a bad handle or one that lacks the access.
int DescriptorOf(HANDLE handle, DWORD access = 0) {
    if (!handle || handle == INVALID_HANDLE_VALUE) return -1;
    const auto* file = static_cast<const OpenFile*>(handle);
    return (file->access & access) == access ? file->descriptor.Get() : -1;
}

BOOL Succeeded(int64_t system_result) {
    return system_result >= 0 ? TRUE : Fail(ErrorFromErrno());
}

/// Windows tells a missing folder from a missing file.
LONG RefineNotFound(LONG error, const std::string& path) {
    if (error != ERROR_FILE_NOT_FOUND) return error;
    return access((fs::path(path).parent_path() / ".").c_str(), F_OK) == 0 ? error : ERROR_PATH_NOT_FOUND;
}

LONG OpenByDisposition(const std::string& path, DWORD disposition, SharingClaim claim, int options, Descriptor& file,
                       bool& existed) {
    const bool writes = (claim.uses & FILE_SHARE_WRITE) != 0 || disposition == CREATE_ALWAYS;
    const int flags = (writes ? O_RDWR : O_RDONLY) | options;
    // Another process may create or delete the file between the two tries.
    constexpr int kAttempts = 100;
    // What is opened "always" is mostly new, such as a lock, so it is made first and opened when it was there.
    const bool makes_first = disposition == OPEN_ALWAYS;
    for (int attempt = 0; attempt < kAttempts; ++attempt) {
        if (makes_first) {
            const LONG error = OpenAndClaim(path, flags | O_CREAT, claim, file);
            if (error != ERROR_ALREADY_EXISTS) return error;
        }
        if (disposition != CREATE_NEW) {
            const LONG error = OpenAndClaim(path, flags, claim, file);
            existed = error == ERROR_SUCCESS;
            if (error != ERROR_FILE_NOT_FOUND || disposition == OPEN_EXISTING) return error;
            if (makes_first) continue;
        }
        const LONG error = OpenAndClaim(path, flags | O_CREAT, claim, file);
        if (error != ERROR_ALREADY_EXISTS) return error;
        if (disposition == CREATE_NEW) break;
    }
    return ERROR_FILE_EXISTS;
}

/// Repeats a read or a write until all bytes are through or the file ends.
template <class Step>
BOOL Transfer(DWORD count, DWORD* transferred, Step step) {
    DWORD done = 0;
    ssize_t last = 0;
    do {
        last = step(done);
        if (last > 0) done += static_cast<DWORD>(last);
    } while ((last > 0 && done < count) || (last < 0 && errno == EINTR));
    if (transferred) *transferred = done;
    return Succeeded(last);
}

off_t PlaceOf(const void* overlapped) {
    const auto* place = static_cast<const OVERLAPPED*>(overlapped);
    return static_cast<off_t>(uint64_t{place->OffsetHigh} << 32 | place->Offset);
}

/// Keeps others from opening the file exclusively while it is deleted or renamed.
LONG ClaimForRemoval(const std::string& path, Descriptor& file) {
    return OpenAndClaim(path, O_RDONLY | O_NONBLOCK, {FILE_SHARE_DELETE, kShareAll}, file);
}

/// Leaves errno as the system call left it.
BOOL Rename(const std::string& source, const std::string& target, bool replace) {
    int result = renameat2(AT_FDCWD, source.c_str(), AT_FDCWD, target.c_str(), replace ? 0 : RENAME_NOREPLACE);
    if (result != 0 && errno == EINVAL && !replace) {
        // This file system cannot refuse to replace.
        if (access(target.c_str(), F_OK) == 0) {
            errno = EEXIST;
            return Fail(ERROR_ALREADY_EXISTS);
        }
        result = rename(source.c_str(), target.c_str());
    }
    const int error = errno;
    const BOOL renamed = Succeeded(result);
    errno = error;
    return renamed;
}

/// Copies the rest of one file into another.
bool CopyBytes(int from, int to) {
    constexpr size_t kChunk = 1 << 16;
    std::vector<char> chunk(kChunk);
    for (;;) {
        const ssize_t got = read(from, chunk.data(), chunk.size());
        if (got < 0 && errno == EINTR) continue;
        if (got <= 0) return got == 0;
        for (ssize_t written = 0; written < got;) {
            const ssize_t step = write(to, chunk.data() + written, static_cast<size_t>(got - written));
            if (step < 0 && errno != EINTR) return false;
            written += std::max<ssize_t>(step, 0);
        }
    }
}

/// The copy is a draft of the mover's own, as `File::ReplaceAll` writes, held until it has its name, which it gets only
/// when it is whole: so no cleanup takes it for one that a killed mover left, and every cleanup knows one that was.
BOOL MoveAcrossDevices(const std::string& from, const std::string& to, DWORD flags) {
    const std::u16string draft =
        ToUtf16(drafts::DraftNameOf<char>(to, drafts::ThreadWriter<char>(GetCurrentProcessId(), GetCurrentThreadId())));
    const HANDLE opened = CreateFileW(draft.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_DELETE, nullptr,
                                      CREATE_ALWAYS, FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
    if (opened == INVALID_HANDLE_VALUE) return FALSE;
    const UniqueHandle<HANDLE, CloseHandle> copy(opened);
    const Descriptor source(open(from.c_str(), O_RDONLY | O_CLOEXEC));
    const bool copied = source && CopyBytes(source.Get(), DescriptorOf(copy.get(), GENERIC_WRITE));
    const LONG error = copied ? ERROR_SUCCESS : ErrorFromErrno();
    if (copied && MoveFileExW(draft.c_str(), ToUtf16(to).c_str(), flags & ~MOVEFILE_COPY_ALLOWED)) {
        unlink(from.c_str());
        return TRUE;
    }
    const LONG failure = copied ? static_cast<LONG>(GetLastError()) : error;
    unlink(NativePath(draft.c_str()).c_str());
    return Fail(failure);
}

}  // namespace

HANDLE CreateFileW(const WCHAR* path, DWORD access, DWORD sharing, void* /*security*/, DWORD disposition, DWORD flags,
                   HANDLE /*template_file*/) {
    const std::string native = NativePath(path);
    const bool temporary = (flags & FILE_FLAG_DELETE_ON_CLOSE) != 0;
    const SharingClaim claim{((access & GENERIC_READ) != 0 ? FILE_SHARE_READ : 0) |
                                 ((access & GENERIC_WRITE) != 0 ? FILE_SHARE_WRITE : 0) |
                                 (temporary || (access & DELETE) != 0 ? FILE_SHARE_DELETE : 0),
                             sharing};
    // A new file is never made through a link, but an existing one is opened through it unless the caller says not to.
    const int options = (flags & FILE_FLAG_OPEN_REPARSE_POINT) != 0 ? O_NOFOLLOW : 0;
    fs::path left_behind = LeftBehind(native, access, sharing, temporary);
    const auto changing = WhileChanging(!left_behind.empty());
    Descriptor file;
    bool existed = false;
    LONG error = disposition < CREATE_NEW || disposition > OPEN_ALWAYS
                     ? ERROR_INVALID_PARAMETER
                     : OpenByDisposition(native, disposition, claim, options, file, existed);
    if (existed && disposition == CREATE_ALWAYS && ftruncate(file.Get(), 0) != 0) error = ErrorFromErrno();
    if (error != ERROR_SUCCESS) {
        Fail(RefineNotFound(error, native));
        return INVALID_HANDLE_VALUE;
    }
    SetLastError(existed && disposition != OPEN_EXISTING ? ERROR_ALREADY_EXISTS : ERROR_SUCCESS);
    std::error_code ignored;
    auto* opened = new OpenFile{std::move(file), access, temporary ? fs::absolute(native, ignored) : fs::path(),
                                (access & DELETE) != 0 ? native : std::string(), std::move(left_behind)};
    if (!opened->left_behind.empty()) {
        const std::scoped_lock listing(TheLeftovers().listing);
        TheLeftovers().files.insert(opened);
        opened->listed = true;
    }
    return opened;
}

BOOL CloseHandle(HANDLE file) {
    if (DescriptorOf(file) < 0) return Fail(ERROR_INVALID_HANDLE);
    const std::unique_ptr<OpenFile> closing(static_cast<OpenFile*>(file));
    const bool listed = closing->listed;
    const auto changing = WhileChanging(listed);
    if (listed) {
        const std::scoped_lock listing(TheLeftovers().listing);
        TheLeftovers().files.erase(closing.get());
    }
    if (!closing->delete_on_close.empty()) unlink(closing->delete_on_close.c_str());
    return TRUE;
}

BOOL ReadFile(HANDLE file, void* bytes, DWORD count, DWORD* read, void* overlapped) {
    const int descriptor = DescriptorOf(file, GENERIC_READ);
    auto* into = static_cast<BYTE*>(bytes);
    if (!overlapped)
        return Transfer(count, read, [&](DWORD done) { return ::read(descriptor, into + done, count - done); });
    const off_t at = PlaceOf(overlapped);
    return Transfer(count, read, [&](DWORD done) { return pread(descriptor, into + done, count - done, at + done); });
}

BOOL WriteFile(HANDLE file, const void* bytes, DWORD count, DWORD* written, void* overlapped) {
    const int descriptor = DescriptorOf(file, GENERIC_WRITE);
    const auto* from = static_cast<const BYTE*>(bytes);
    if (!overlapped)
        return Transfer(count, written, [&](DWORD done) { return write(descriptor, from + done, count - done); });
    const off_t at = PlaceOf(overlapped);
    return Transfer(count, written,
                    [&](DWORD done) { return pwrite(descriptor, from + done, count - done, at + done); });
}

BOOL FlushFileBuffers(HANDLE file) {
    return Succeeded(fdatasync(DescriptorOf(file, GENERIC_WRITE)));
}

BOOL GetFileSizeEx(HANDLE file, int64_t* size) {
    struct stat status {};
    if (!Succeeded(fstat(DescriptorOf(file), &status))) return FALSE;
    *size = status.st_size;
    return TRUE;
}

DWORD GetFileSize(HANDLE file, DWORD* high_part) {
    int64_t size = 0;
    if (!GetFileSizeEx(file, &size)) return INVALID_FILE_SIZE;
    if (high_part) *high_part = static_cast<DWORD>(size >> 32);
    return static_cast<DWORD>(size);
}

BOOL SetFilePointerEx(HANDLE file, int64_t distance, int64_t* position, DWORD origin) {
    static_assert(FILE_BEGIN == SEEK_SET && FILE_CURRENT == SEEK_CUR && FILE_END == SEEK_END);
    const off_t reached = lseek(DescriptorOf(file), distance, static_cast<int>(origin));
    if (position && reached >= 0) *position = reached;
    return Succeeded(reached);
}

DWORD SetFilePointer(HANDLE file, LONG distance, LONG* high_part, DWORD origin) {
    const int64_t whole = high_part ? int64_t{*high_part} << 32 | static_cast<DWORD>(distance) : distance;
    int64_t position = 0;
    if (!SetFilePointerEx(file, whole, &position, origin)) return INVALID_SET_FILE_POINTER;
    if (high_part) *high_part = static_cast<LONG>(position >> 32);
    return static_cast<DWORD>(position);
}

BOOL SetEndOfFile(HANDLE file) {
    const int descriptor = DescriptorOf(file, GENERIC_WRITE);
    return Succeeded(ftruncate(descriptor, lseek(descriptor, 0, SEEK_CUR)));
}

BOOL SetFileInformationByHandle(HANDLE file, FILE_INFO_BY_HANDLE_CLASS kind, void* information, DWORD size) {
    const int descriptor = DescriptorOf(file, DELETE);
    if (descriptor < 0) return Fail(DescriptorOf(file) < 0 ? ERROR_INVALID_HANDLE : ERROR_ACCESS_DENIED);
    const auto* rename = static_cast<const FILE_RENAME_INFO*>(information);
    if (kind != FileRenameInfo || !rename || size < offsetof(FILE_RENAME_INFO, FileName) ||
        rename->FileNameLength > size - offsetof(FILE_RENAME_INFO, FileName) || rename->RootDirectory)
        return Fail(ERROR_INVALID_PARAMETER);
    const std::string target =
        NativePath(std::u16string(rename->FileName, rename->FileNameLength / sizeof(WCHAR)).c_str());
    const bool replace = rename->ReplaceIfExists != 0;
    // The handle's claim already keeps others from opening the file exclusively. Its name may have been deleted and
    // given to another file meanwhile, which is left alone.
    auto* open = static_cast<OpenFile*>(file);
    struct stat ours {};
    struct stat named {};
    if (fstat(descriptor, &ours) != 0 || stat(open->path.c_str(), &named) != 0 || named.st_ino != ours.st_ino ||
        named.st_dev != ours.st_dev)
        return Fail(ERROR_FILE_NOT_FOUND);
    Descriptor target_claim;
    if (replace && ClaimForRemoval(target, target_claim) == ERROR_SHARING_VIOLATION) return Fail(ERROR_ACCESS_DENIED);
    const auto changing = WhileChanging(open->listed);
    if (!Rename(open->path, target, replace)) return FALSE;
    std::error_code ignored;
    if (!open->delete_on_close.empty()) open->delete_on_close = fs::absolute(target, ignored);
    // A draft that takes its name is the file that it was for.
    if (!open->left_behind.empty())
        open->left_behind =
            open->delete_on_close.empty() && !drafts::ParseDraftName<char>(fs::path(target).filename().native())
                ? fs::path()
                : fs::absolute(target, ignored);
    open->path = target;
    return TRUE;
}

BOOL DeleteFileW(const WCHAR* path) {
    const std::string native = NativePath(path);
    Descriptor claim;
    const LONG error = ClaimForRemoval(native, claim);
    // A file that cannot be read cannot be claimed, but its folder may still allow deleting it.
    if (error != ERROR_SUCCESS && error != ERROR_ACCESS_DENIED) return Fail(RefineNotFound(error, native));
    const auto changing = WhileChanging(IsDraft(native));
    if (!Succeeded(unlink(native.c_str()))) return FALSE;
    Relist(native, {});
    return TRUE;
}

BOOL MoveFileExW(const WCHAR* from, const WCHAR* to, DWORD flags) {
    const std::string source = NativePath(from);
    const std::string target = NativePath(to);
    const bool replace = (flags & MOVEFILE_REPLACE_EXISTING) != 0;
    Descriptor source_claim;
    Descriptor target_claim;
    if (ClaimForRemoval(source, source_claim) == ERROR_SHARING_VIOLATION) return Fail(ERROR_SHARING_VIOLATION);
    if (replace && ClaimForRemoval(target, target_claim) == ERROR_SHARING_VIOLATION) return Fail(ERROR_ACCESS_DENIED);

    int error = 0;
    {
        const auto changing = WhileChanging(IsDraft(source));
        if (Rename(source, target, replace)) {
            Relist(source, target);
            return TRUE;
        }
        error = errno;
    }
    if (error == EXDEV && (flags & MOVEFILE_COPY_ALLOWED) != 0) return MoveAcrossDevices(source, target, flags);
    return FALSE;
}

DWORD GetFileAttributesW(const WCHAR* path) {
    struct stat status {};
    if (!Succeeded(stat(NativePath(path).c_str(), &status))) return INVALID_FILE_ATTRIBUTES;
    return S_ISDIR(status.st_mode) ? FILE_ATTRIBUTE_DIRECTORY : FILE_ATTRIBUTE_NORMAL;
}

BOOL GetFileAttributesExW(const WCHAR* path, GET_FILEEX_INFO_LEVELS level, void* information) {
    if (level != GetFileExInfoStandard || !information) return Fail(ERROR_INVALID_PARAMETER);
    struct stat status {};
    if (!Succeeded(stat(NativePath(path).c_str(), &status))) return FALSE;
    const auto to_file_time = [](const timespec& time) {
        // Hundreds of nanoseconds since 1601, as Windows counts.
        constexpr int64_t kSecondsFrom1601To1970 = 11'644'473'600;
        const auto ticks =
            static_cast<uint64_t>(((time.tv_sec + kSecondsFrom1601To1970) * 10'000'000) + (time.tv_nsec / 100));
        return FILETIME{static_cast<DWORD>(ticks), static_cast<DWORD>(ticks >> 32)};
    };
    auto& data = *static_cast<WIN32_FILE_ATTRIBUTE_DATA*>(information);
    const auto size = static_cast<uint64_t>(status.st_size);
    data = {S_ISDIR(status.st_mode) ? FILE_ATTRIBUTE_DIRECTORY : FILE_ATTRIBUTE_NORMAL,
            to_file_time(status.st_ctim),
            to_file_time(status.st_atim),
            to_file_time(status.st_mtim),
            static_cast<DWORD>(size >> 32),
            static_cast<DWORD>(size)};
    return TRUE;
}

BOOL CreateDirectoryW(const WCHAR* path, void* /*security*/) {
    if (mkdir(NativePath(path).c_str(), 0777) == 0) return TRUE;
    return Fail(errno == ENOENT ? ERROR_PATH_NOT_FOUND : ErrorFromErrno());
}

BOOL RemoveDirectoryW(const WCHAR* path) {
    return Succeeded(rmdir(NativePath(path).c_str()));
}

DWORD GetCurrentDirectoryW(DWORD capacity, WCHAR* path) {
    std::error_code ignored;
    return CopyToBuffer(ToUtf16(fs::current_path(ignored).native()), path, capacity);
}

BOOL SetCurrentDirectoryW(const WCHAR* path) {
    return Succeeded(chdir(NativePath(path).c_str()));
}

DWORD GetTempPathW(DWORD capacity, WCHAR* path) {
    const std::string configured = Environment("TMPDIR");
    return CopyToBuffer(ToUtf16((fs::path(configured.empty() ? "/tmp" : configured) / "").native()), path, capacity);
}

UINT GetTempFileNameW(const WCHAR* folder, const WCHAR* prefix, UINT unique, WCHAR* path) {
    constexpr UINT kLastNumber = 0xFFFF;
    constexpr size_t kPrefixLength = 3;
    const std::string stem =
        fs::path(NativePath(folder)) / ToUtf8(std::u16string_view(prefix).substr(0, kPrefixLength));
    const UINT start = std::random_device()();
    for (UINT attempt = 0; attempt < kLastNumber; ++attempt) {
        const UINT number = unique != 0 ? unique & kLastNumber : (start % kLastNumber + attempt) % kLastNumber + 1;
        char ending[sizeof "FFFF.tmp"];
        std::snprintf(ending, sizeof ending, "%X.tmp", number);
        if (CopyToBuffer(ToUtf16(stem + ending), path, MAX_PATH) >= MAX_PATH) return Fail(ERROR_INSUFFICIENT_BUFFER);
        if (unique != 0) return number;
        if (Descriptor(open((stem + ending).c_str(), O_CREAT | O_EXCL | O_WRONLY | O_CLOEXEC, 0600))) return number;
        if (errno != EEXIST) break;
    }
    return Fail(ErrorFromErrno());
}

namespace oxar {

void DeleteDraftsAndLocksForEnd() {
    Leftovers& leftovers = TheLeftovers();
    leftovers.ending = true;
    // Held until the process has ended.
    leftovers.changing.lock();
    const std::scoped_lock listing(leftovers.listing);
    for (const OpenFile* file : leftovers.files) {
        if (!file->left_behind.empty()) unlink(file->left_behind.c_str());
    }
}

}  // namespace oxar

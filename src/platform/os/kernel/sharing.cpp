#include "platform/os/kernel/sharing.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>

#include <array>
#include <cerrno>
#include <chrono>
#include <filesystem>
#include <optional>
#include <thread>

#include "platform/os/files.h"

// Each kind of use has two marks: "somebody does this" and "somebody forbids this". A mark is a shared lock on one
// byte, far beyond any file's end. The locks belong to the open file, so they also hold within one process.

namespace oxar::os {
namespace {

constexpr off_t kUseMarks = off_t{1} << 62;
constexpr off_t kDenialMarks = kUseMarks + 8;
constexpr DWORD kKindsOfUse[] = {FILE_SHARE_READ, FILE_SHARE_WRITE, FILE_SHARE_DELETE};
constexpr mode_t kNewFileMode = 0666;

struct flock Mark(int16_t type, off_t place) {
    return {.l_type = type, .l_whence = SEEK_SET, .l_start = place, .l_len = 1, .l_pid = 0};
}

bool IsMarked(const Descriptor& file, off_t place) {
    struct flock probe = Mark(F_WRLCK, place);
    return fcntl(file.Get(), F_OFD_GETLK, &probe) == 0 && probe.l_type != F_UNLCK;
}

/// Marks that lie side by side are set by one lock.
void SetMarks(const Descriptor& file, SharingClaim claim) {
    std::array<off_t, 2 * std::size(kKindsOfUse)> places{};
    size_t count = 0;
    for (const DWORD kind : kKindsOfUse) {
        if ((claim.uses & kind) != 0) places[count++] = kUseMarks + kind;
    }
    for (const DWORD kind : kKindsOfUse) {
        if ((claim.shares & kind) == 0) places[count++] = kDenialMarks + kind;
    }
    for (size_t first = 0, end = 0; first < count; first = end) {
        for (end = first + 1; end < count && places[end] == places[end - 1] + 1;) ++end;
        struct flock mark = Mark(F_RDLCK, places[first]);
        mark.l_len = static_cast<off_t>(end - first);
        fcntl(file.Get(), F_OFD_SETLK, &mark);
    }
}

bool Conflicts(const Descriptor& file, SharingClaim claim) {
    for (const DWORD kind : kKindsOfUse) {
        if ((claim.uses & kind) != 0 && IsMarked(file, kDenialMarks + kind)) return true;
        if ((claim.shares & kind) == 0 && IsMarked(file, kUseMarks + kind)) return true;
    }
    return false;
}

/// Testing and setting the marks is one step, under a lock on the whole file that is held for a moment only.
bool Claim(const Descriptor& file, SharingClaim claim) {
    constexpr int kAttempts = 2000;
    for (int attempt = 1; flock(file.Get(), LOCK_EX | LOCK_NB) != 0 && errno == EWOULDBLOCK; ++attempt) {
        if (attempt == kAttempts) return false;
        std::this_thread::sleep_for(std::chrono::microseconds(100));
    }
    const bool granted = !Conflicts(file, claim);
    if (granted) SetMarks(file, claim);
    flock(file.Get(), LOCK_UN);
    return granted;
}

/// Marks a nameless file and only then names it, so that nobody can open it before the claim holds. The name that is
/// taken already is the one failure that the plain way need not try again.
std::optional<LONG> CreateClaimed(const std::string& path, SharingClaim claim, Descriptor& file) {
    const std::filesystem::path folder = std::filesystem::path(path).parent_path() / ".";
    Descriptor nameless(open(folder.c_str(), O_TMPFILE | O_RDWR | O_CLOEXEC, kNewFileMode));
    if (!nameless) return std::nullopt;
    SetMarks(nameless, claim);
    const std::string link = "/proc/self/fd/" + std::to_string(nameless.Get());
    if (linkat(AT_FDCWD, link.c_str(), AT_FDCWD, path.c_str(), AT_SYMLINK_FOLLOW) != 0) {
        if (errno == EEXIST) return ERROR_ALREADY_EXISTS;
        return std::nullopt;
    }
    file = std::move(nameless);
    return ERROR_SUCCESS;
}

}  // namespace

LONG OpenAndClaim(const std::string& path, int flags, SharingClaim claim, Descriptor& file) {
    if ((flags & O_CREAT) != 0) {
        // Not every file system has nameless files; the plain way below also finds the reason of a failure.
        if (const auto created = CreateClaimed(path, claim, file)) return *created;
        flags |= O_EXCL;
    }
    for (;;) {
        Descriptor opened(open(path.c_str(), flags | O_CLOEXEC, kNewFileMode));
        if (!opened) return ErrorFromErrno();
        if (!Claim(opened, claim)) return ERROR_SHARING_VIOLATION;

        struct stat status {};
        if (fstat(opened.Get(), &status) != 0) return ErrorFromErrno();
        if (S_ISDIR(status.st_mode)) return ERROR_ACCESS_DENIED;
        // Its last holder may have deleted the file between our opening and our claim.
        struct stat named {};
        if (stat(path.c_str(), &named) != 0 || named.st_ino != status.st_ino) continue;

        file = std::move(opened);
        return ERROR_SUCCESS;
    }
}

}  // namespace oxar::os

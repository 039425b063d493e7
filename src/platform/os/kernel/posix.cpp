/*
 * Conversions that the Windows functions share: errno to Windows errors, paths and environment
 * values to plain strings, and UTF-16 results to callers' buffers.
 */
#include "platform/os/kernel/posix.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>

#include "oxar/com/text.h"
#include "platform/os/modules.h"

namespace oxar::os {

LONG ErrorFromErrno() {
    // Ask before any other call that may set errno anew; causes without a case here become
    // ERROR_GEN_FAILURE.
    switch (errno) {
        case ENOENT: return ERROR_FILE_NOT_FOUND;
        case ENOTDIR: return ERROR_PATH_NOT_FOUND;
        case EMFILE:
        case ENFILE: return ERROR_TOO_MANY_OPEN_FILES;
        case EACCES:
        case EPERM:
        case EROFS:
        case EISDIR:
        case EBADF: return ERROR_ACCESS_DENIED;
        case EXDEV: return ERROR_NOT_SAME_DEVICE;
        case EINVAL: return ERROR_INVALID_PARAMETER;
        case ENOSPC:
        case EDQUOT:
        case EFBIG: return ERROR_DISK_FULL;
        case ENOTEMPTY: return ERROR_DIR_NOT_EMPTY;
        case EEXIST: return ERROR_ALREADY_EXISTS;
        case ELOOP: return ERROR_STOPPED_ON_SYMLINK;
        default: return ERROR_GEN_FAILURE;
    }
}

std::string NativePath(const WCHAR* path) {
    // A null path gives an empty string.
    std::string native = ToUtf8(path ? path : u"");
    std::replace(native.begin(), native.end(), '\\', '/');
    return native;
}

std::string Environment(const char* name) {
    const char* value = std::getenv(name);
    return value ? value : "";
}

DWORD CopyToBuffer(std::u16string_view text, WCHAR* buffer, DWORD capacity) {
    const auto length = static_cast<DWORD>(text.size());
    // Nothing is written when the text does not fit. For "abc", a capacity of 3 answers 4, and a
    // capacity of 4 answers 3, so a result below the capacity means success.
    if (!buffer || length >= capacity) return length + 1;
    *std::copy(text.begin(), text.end(), buffer) = 0;
    return length;
}

std::u16string UpperCase(std::u16string_view text) {
    std::u16string upper(text);
    // Works in place, unit by unit, so the result is as long as the text; registry.cpp cuts names
    // by that length.
    CharUpperBuffW(upper.data(), static_cast<DWORD>(upper.size()));
    return upper;
}

}  // namespace oxar::os

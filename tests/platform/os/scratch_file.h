/*
 * Gives the tests a temporary path and the calls to open, fill, measure and rename the file there.
 * A ScratchFile owns the path and not an open file: the handles that Open returns close
 * themselves, and the file is deleted by name with the object.
 */
#pragma once

#include <cstddef>
#include <cstring>
#include <new>
#include <string>
#include <string_view>
#include <vector>

#include "platform/os/files.h"

namespace oxar::test {

using OpenFile = UniqueHandle<HANDLE, CloseHandle>;

/// A path at which there is no file at first, nor in the end.
class ScratchFile {
public:
    ScratchFile() {
        WCHAR folder[MAX_PATH];
        GetTempPathW(MAX_PATH, folder);
        // With 0 as the number this call picks a free name and also creates the file, which is why
        // it is deleted right after.
        GetTempFileNameW(folder, u"oxa", 0, path_);
        DeleteFileW(path_);
    }
    ~ScratchFile() { DeleteFileW(path_); }

    operator const WCHAR*() const { return path_; }

    /// Null on failure.
    OpenFile Open(DWORD disposition, DWORD access = GENERIC_READ | GENERIC_WRITE, DWORD sharing = 0,
                  DWORD flags = 0) const {
        const HANDLE file = CreateFileW(path_, access, sharing, nullptr, disposition, flags, nullptr);
        // Failure is told by INVALID_HANDLE_VALUE, which is not null, so it is translated for
        // callers that test the handle.
        return OpenFile(file == INVALID_HANDLE_VALUE ? nullptr : file);
    }

private:
    WCHAR path_[MAX_PATH] = {};
};

inline LONG LastError() {
    return static_cast<LONG>(GetLastError());
}

/// Renames the file that a handle holds.
inline BOOL RenameThrough(HANDLE file, const WCHAR* name, bool replace) {
    const std::u16string_view text(name);
    // The structure ends in an array of one character, and the name runs on past it. The buffer
    // starts as zeros, so the extra character is already the terminator.
    std::vector<BYTE> buffer(offsetof(FILE_RENAME_INFO, FileName) + (text.size() + 1) * sizeof(WCHAR));
    auto* rename = new (buffer.data()) FILE_RENAME_INFO{};
    rename->ReplaceIfExists = replace ? 1 : 0;
    // Counts bytes without the terminator: 12 for "4.lock".
    rename->FileNameLength = static_cast<DWORD>(text.size() * sizeof(WCHAR));
    // Comes after the structure is constructed, which would clear the name's first character.
    std::memcpy(buffer.data() + offsetof(FILE_RENAME_INFO, FileName), text.data(), rename->FileNameLength);
    return SetFileInformationByHandle(file, FileRenameInfo, rename, static_cast<DWORD>(buffer.size()));
}

/// INVALID_FILE_SIZE when there is no such file.
inline DWORD SizeOf(const WCHAR* path) {
    WIN32_FILE_ATTRIBUTE_DATA data{};
    return GetFileAttributesExW(path, GetFileExInfoStandard, &data) ? data.nFileSizeLow : INVALID_FILE_SIZE;
}

inline void WriteNew(const ScratchFile& path, std::string_view bytes) {
    DWORD count = 0;
    const OpenFile file = path.Open(CREATE_NEW);
    WriteFile(file.get(), bytes.data(), static_cast<DWORD>(bytes.size()), &count, nullptr);
}

}  // namespace oxar::test

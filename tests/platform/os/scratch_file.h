#pragma once

#include <string>

#include "platform/os/files.h"

namespace oxar::test {

using OpenFile = UniqueHandle<HANDLE, CloseHandle>;

/// A path at which there is no file at first, nor in the end.
class ScratchFile {
public:
    ScratchFile() {
        WCHAR folder[MAX_PATH];
        GetTempPathW(MAX_PATH, folder);
        GetTempFileNameW(folder, u"oxa", 0, path_);
        DeleteFileW(path_);
    }
    ~ScratchFile() { DeleteFileW(path_); }

    operator const WCHAR*() const { return path_; }

    /// Null on failure.
    OpenFile Open(DWORD disposition, DWORD access = GENERIC_READ | GENERIC_WRITE, DWORD sharing = 0,
                  DWORD flags = 0) const {
        const HANDLE file = CreateFileW(path_, access, sharing, nullptr, disposition, flags, nullptr);
        return OpenFile(file == INVALID_HANDLE_VALUE ? nullptr : file);
    }

private:
    WCHAR path_[MAX_PATH] = {};
};

inline LONG LastError() {
    return static_cast<LONG>(GetLastError());
}

}  // namespace oxar::test

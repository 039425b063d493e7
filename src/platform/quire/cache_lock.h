/// The locks by which cookers share a cache.
#pragma once

#include <optional>

#include "platform/kernos/files.h"

namespace oxar {

/// A lock is a file that its holder keeps open, so it ends with the holder's process; a file that nobody holds locks
/// nothing. Threads of one process exclude each other as processes do.
class CacheLock {
public:
    /// Never waits. S_OK when taken; E_PENDING when another holds it; another failure when the file cannot be made.
    HRESULT Acquire(const String& path);
    /// The same, tried twice a second for some minutes.
    HRESULT WaitFor(const String& path);
    /// Deletes the file too.
    void Release() { file_.reset(); }
    bool IsAcquired() const { return file_.has_value(); }

    static bool IsHeld(const String& path);
    /// Opens or creates a file for writing and for nobody else; answers as `Acquire` does.
    static HRESULT OpenExclusively(File& file, DWORD flags = 0);

private:
    std::optional<File> file_;
};

}  // namespace oxar

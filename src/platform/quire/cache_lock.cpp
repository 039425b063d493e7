#include "platform/quire/cache_lock.h"

#include "oxar/com/errors.h"
#include "platform/os/clock.h"
#include "platform/os/modules.h"

namespace oxar {

HRESULT CacheLock::Acquire(const String& path) {
    const HRESULT opened = OpenExclusively(file_.emplace(path), FILE_FLAG_DELETE_ON_CLOSE);
    if (FAILED(opened)) file_.reset();
    return opened;
}

HRESULT CacheLock::WaitFor(const String& path) {
    constexpr int kTries = 500;
    constexpr DWORD kPauseMilliseconds = 500;
    for (int tries = 0; tries < kTries; ++tries) {
        if (const HRESULT acquired = Acquire(path); acquired != E_PENDING) return acquired;
        Sleep(kPauseMilliseconds);
    }
    return ReportError(E_PENDING, u"another writer keeps " + path);
}

bool CacheLock::IsHeld(const String& path) {
    File probe(path);
    return !probe.Open(GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, OPEN_EXISTING) &&
           probe.GetStatus() == File::Status::InUse;
}

HRESULT CacheLock::OpenExclusively(File& file, DWORD flags) {
    // Somebody who only looks at the file keeps us out for a moment too, and must not be taken for a holder.
    constexpr int kTries = 1000;
    for (int tries = 0; tries < kTries; ++tries) {
        if (file.Open(GENERIC_READ | GENERIC_WRITE, 0, OPEN_ALWAYS, flags)) return S_OK;
        if (file.GetStatus() != File::Status::InUse) {
            ReportFileError(u"create", file.GetPath(), GetLastError());
            return E_FAIL;
        }
        if (IsHeld(file.GetPath())) break;
        Sleep(tries == 0 ? 0 : 1);
    }
    return E_PENDING;
}

}  // namespace oxar

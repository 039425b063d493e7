#include "platform/quire/cache_lock.h"

#include <filesystem>

#include "oxar/com/errors.h"
#include "platform/os/clock.h"
#include "platform/os/modules.h"
#include "platform/quire/cache_utils.h"

namespace oxar {
namespace {

/// `make_folder`, when given, makes the file's folder before each try.
HRESULT OpenExclusively(File& file, DWORD sharing, DWORD flags, bool make_folder = false) {
    // Somebody who only looks at the file keeps us out for a moment too, and must not be taken for a holder.
    constexpr int kTries = 1000;
    for (int tries = 0; tries < kTries; ++tries) {
        if (make_folder) File::CreateDirectoryW(FileSystemPath(file.GetPath()).GetParent());
        if (file.Open(GENERIC_READ | GENERIC_WRITE | DELETE, sharing, OPEN_ALWAYS, flags)) return S_OK;
        // A deleter removes the folder while it is empty, until the file is in it.
        if (make_folder && file.GetStatus() == File::Status::NotFound && tries + 1 < kTries) continue;
        if (file.GetStatus() != File::Status::InUse) {
            ReportFileError(u"create", file.GetPath(), GetLastError());
            return E_FAIL;
        }
        if (CacheLock::IsHeld(file.GetPath())) break;
        Sleep(tries == 0 ? 0 : 1);
    }
    return E_PENDING;
}

}  // namespace

HRESULT CacheLock::Acquire(const String& path) {
    if (file_ && file_->GetPath() == path) return S_OK;
    const HRESULT opened = OpenExclusively(file_.emplace(path), 0, FILE_FLAG_DELETE_ON_CLOSE);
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
    return !probe.Open(GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, OPEN_EXISTING) &&
           probe.GetStatus() == File::Status::InUse;
}

TileClaim::~TileClaim() {
    if (draft_.IsOpen()) DeleteFileW(draft_.GetPath().c_str());
}

HRESULT TileClaim::Take() {
    if (CacheUtils::TileFileExists(tile_path_)) return S_FALSE;
    // Readers are let in because the file is still open for a moment when it has become the tile. A link in the place
    // of a draft that a killed writer left is not written through.
    OXAR_RETURN_IF_FAILED(
        OpenExclusively(draft_, FILE_SHARE_READ | FILE_SHARE_DELETE, FILE_FLAG_OPEN_REPARSE_POINT, true));
    if (FileStat(tile_path_).Exists()) {
        if (CacheUtils::TileFileExists(tile_path_)) return S_FALSE;  // another writer finished it meanwhile
        if (!DeleteFileW(tile_path_.c_str()) && CacheLock::IsHeld(tile_path_)) return E_PENDING;
    }
    return draft_.WasCreated() || draft_.GetSize() == 0 || draft_.CutAt(0) ? S_OK : E_FAIL;
}

HRESULT TileClaim::Publish(const String& path) {
    if (!draft_.RenameTo(path)) {
        ReportFileError(u"write", path, GetLastError());
        return E_FAIL;
    }
    draft_.Close();
    return S_OK;
}

void DeleteAbandonedCacheDrafts(const String& folder) {
    File::DeleteAbandonedDrafts(folder);
    // The drafts of tiles and bundles are their claims.
    std::error_code error;
    for (std::filesystem::directory_iterator entry(std::u16string_view(folder), error), end; !error && entry != end;
         entry.increment(error)) {
        const String draft_name = entry->path().filename().u16string();
        const auto draft = drafts::ParseDraftName<char16_t>(draft_name);
        if (!draft || !draft->writer.empty()) continue;
        const String name(draft->of);
        const bool of_tile = name.ends_with(u".png") || name.ends_with(u".jpg");
        if (!of_tile && !name.ends_with(u".bundle")) continue;
        // Taken before it is deleted: a writer that still holds it keeps us out.
        File held(FileSystemPath(folder) / draft_name);
        if (!held.Open(GENERIC_READ | GENERIC_WRITE, FILE_SHARE_DELETE, OPEN_EXISTING)) continue;
        const String lock = FileSystemPath(folder) / (name + u".lock");
        if (of_tile && FileStat(lock).Exists() && !CacheLock::IsHeld(lock)) DeleteFileW(lock.c_str());
        DeleteFileW(held.GetPath().c_str());
    }
}

}  // namespace oxar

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

private:
    std::optional<File> file_;
};

/// The right to make one tile of an exploded cache: its file, empty and held open. The tile is written beside it as
/// a draft and then takes its place, so a reader never meets a part of a tile.
class TileClaim {
public:
    explicit TileClaim(const String& tile_path) : file_(tile_path) {}
    /// A claim that was not published leaves no file behind.
    ~TileClaim();

    /// S_OK when claimed; S_FALSE when the tile exists; E_PENDING when another writer holds it; else E_FAIL.
    HRESULT Take();
    /// It is always the same for a tile, so that the next writer replaces what a killed one left.
    String GetDraftPath() const { return file_.GetPath() + u".part"; }
    /// Makes the draft the tile, under the claimed name or under that of its other format.
    HRESULT Publish(const String& path);

private:
    File file_;
    bool taken_ = false;
};

}  // namespace oxar

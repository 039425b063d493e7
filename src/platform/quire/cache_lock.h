/// The locks by which cookers share a cache.
#pragma once

#include <optional>

#include "platform/kernos/files.h"
#include "platform/os/draft_names.h"

namespace oxar {

/// A lock is a file that its holder keeps open, so it ends with the holder's process; a file that nobody holds locks
/// nothing. Threads of one process exclude each other as processes do.
class CacheLock {
public:
    /// Gives up the lock held before, unless it is the same. Never waits. S_OK when taken; E_PENDING when another holds
    /// it; another failure when the file cannot be made.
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

/// The right to make one tile of an exploded cache: the tile's claim "NAME.part" beside its place, held open. The draft
/// gets the tile's name when it is whole, so a reader never meets a part of a tile.
class TileClaim {
public:
    explicit TileClaim(const String& tile_path)
        : tile_path_(tile_path), draft_(drafts::DraftNameOf<char16_t>(tile_path)) {}
    /// A claim that was not published leaves no file behind.
    ~TileClaim();

    /// S_OK when claimed; S_FALSE when the tile exists; E_PENDING when another writer holds it; else E_FAIL.
    HRESULT Take();
    /// Its name is always the same for a tile, so that the next writer takes over what a killed one left.
    File& Draft() { return draft_; }
    /// Makes the draft the tile, under the claimed name or under that of its other format.
    HRESULT Publish(const String& path);

private:
    String tile_path_;
    File draft_;
};

/// Deletes what writers that are gone left in a folder of a cache: drafts of tiles, of bundles and of other files, and
/// the lock beside a tile's draft, which marks the tile only while its writer lives. What a writer holds stays.
void DeleteAbandonedCacheDrafts(const String& folder);

}  // namespace oxar

/// The tiles of one layer cache on disk, in either storage.
#pragma once

#include <functional>

#include "platform/quire/tile_layout.h"

namespace oxar {

struct TileAddress {
    int32_t level = 0;
    int32_t row = 0;
    int32_t column = 0;
};

/// A view of a folder, which must not outlive the layout. Addresses are taken on trust.
class TileStore {
public:
    /// Decides about one tile: S_OK deletes it, S_FALSE keeps it, and a failure ends the deletion.
    using Verdict = std::function<HRESULT(int32_t row, int32_t column)>;

    TileStore(const String& layer_folder, const TileLayout& layout) : folder_(layer_folder), layout_(layout) {}

    /// `level` is a place in the layout; its folder is named by the level's identifier.
    FileSystemPath LevelFolder(int32_t level) const {
        return folder_ / CacheUtils::GenerateLevelSubDirName(layout_.levels[level].id);
    }
    /// An exploded tile's name; in mixed format, that of a tile that shows background.
    FileSystemPath TileFile(TileAddress tile, bool create_folder = false) const;
    /// The name of an opaque tile in mixed format.
    FileSystemPath OpaqueTileFile(TileAddress tile) const;
    /// The file that holds an exploded tile; empty when the tile is missing.
    FileSystemPath FindTileFile(TileAddress tile) const;
    FileSystemPath AttributeFile(TileAddress tile) const;

    /// E_PENDING when the tile is missing, a failure when it is damaged.
    HRESULT Read(TileAddress tile, IMemoryBlobStream* bytes) const;
    /// Waits while another writer has the tile's bundle.
    HRESULT Write(TileAddress tile, IMemoryBlobStream* bytes) const;

    /// Visits only what is stored, however large the range. `extent` is where tiles can be at all: a damaged bundle
    /// is deleted as a whole when the range holds its part of that.
    HRESULT DeleteTiles(int32_t level, const TileRange& range, const TileRange& extent, const Verdict& verdict) const;
    /// Fails, before anything is deleted, when `DeleteTiles` would meet a row folder that is a link.
    HRESULT RequireNoLinkedRows(int32_t level, const TileRange& range) const;
    HRESULT DeleteLevel(int32_t level) const;
    /// Leaves alone what is not a level's folder.
    HRESULT DeleteAllLevels() const;

    static StringArray ListFolder(const String& folder);

private:
    HRESULT DeleteFromRowFolders(const FileSystemPath& level_folder, const TileRange& range,
                                 const Verdict& verdict) const;
    HRESULT DeleteFromBundle(const FileSystemPath& level_folder, const TileRange& bounds, const TileRange& range,
                             const TileRange& extent, const Verdict& verdict) const;

    FileSystemPath folder_;
    const TileLayout& layout_;
};

}  // namespace oxar

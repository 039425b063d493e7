/// The tiles of one level of a cache, in either storage.
#pragma once

#include "platform/quire/cache_utils.h"

namespace oxar::carto {

inline constexpr std::u16string_view kPngFormat = u"PNG";
inline constexpr std::u16string_view kJpegFormat = u"JPEG";

inline bool IsMixedFormat(std::u16string_view format) {
    return EqualNoCase(format, u"Mixed");
}

enum class TileRead {
    Done,
    NoFile,       ///< An exploded cache has no file for the tile.
    Unavailable,  ///< The tile is in no bundle, or its file cannot be loaded.
};

/// For runs of many tiles: in compact storage a bundle stays open until a tile of another is wanted. A writer holds
/// that bundle's update lock, and never two, so writers cannot wait for each other in a circle.
class LevelTiles {
public:
    enum class Access { Read, Write };

    /// A packet size of 0 means exploded storage.
    LevelTiles(String level_folder, String format, int32_t packet_size, Access access)
        : folder_(std::move(level_folder)), format_(std::move(format)), packet_size_(packet_size), access_(access) {}

    /// Fails for a bundle that is there but cannot be read, and for a damaged tile.
    HRESULT Read(int32_t row, int32_t column, IMemoryBlobStream* tile, TileRead& outcome);
    HRESULT Write(int32_t row, int32_t column, IMemoryBlobStream* tile);
    /// Flushes, closes and unlocks the open bundle.
    HRESULT Finish();

private:
    /// Leaves no bundle open when one that is only to be read is absent.
    HRESULT EnterBundleOf(int32_t row, int32_t column);
    HRESULT ReadFile(int32_t row, int32_t column, IMemoryBlobStream* tile, TileRead& outcome) const;

    const String folder_;
    const String format_;
    const int32_t packet_size_;
    const Access access_;
    TileRange entered_;
    CacheUtils::TilesTable bundle_;
};

/// Opens a bundle for writing, once no other writer has it. Fails for one that is there with other bounds.
HRESULT OpenTargetBundle(const String& level_folder, const TileRange& bounds, CacheUtils::TilesTable& bundle);

/// Flushes, closes and unlocks a bundle that may have been written to.
HRESULT CloseTargetBundle(CacheUtils::TilesTable& bundle);

/// Deletes what writers of tile files that were killed left in the row folders of a block of an exploded level.
void DeleteAbandonedDrafts(const String& level_folder, const TileRange& block);

/// Writes a tile of an exploded cache. A mixed tile gets the name of its own kind, and replaces one of the other.
HRESULT SaveTileFile(const String& level_folder, const String& format, int32_t row, int32_t column,
                     IMemoryBlobStream* tile);

}  // namespace oxar::carto

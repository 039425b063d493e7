/// What the tiles of a block were before a copy wrote over them.
#pragma once

#include <map>
#include <optional>

#include "platform/quire/cache_utils.h"

namespace oxar::carto {

/// A copy lays each tile over the one that the target had. Should the copy be cut short and run again, the target
/// already holds some of its tiles, and laying them over a second time would blend their edges twice. So a copy keeps,
/// block by block, the tiles that it replaces (or that there were none) until the whole copy has ended, and a second
/// attempt lays its tiles over those again. The record of a block lies in a journal beside the target's level folders.
class MergeBases {
public:
    /// `source` names what is copied: a journal that another source left is started again.
    HRESULT Open(const String& target_level_folder, const TileRange& block, std::u16string_view source);

    /// S_OK when an earlier attempt kept the tile's base, which is then in `tile`, and `had_tile` says whether there
    /// was one; S_FALSE when none was kept.
    HRESULT Find(int32_t row, int32_t column, IMemoryBlobStream* tile, bool& had_tile);
    /// Keeps the base of a tile before the tile is written; null when the target had none.
    HRESULT Keep(int32_t row, int32_t column, IMemoryBlobStream* tile);

    /// Ends the journals of a target's layer, once a copy into it has ended. They are forgotten all at once, so that
    /// an attempt cut short meanwhile finds them all or none.
    static HRESULT Forget(const String& layer_folder);

private:
    struct Place {
        uint64_t offset = 0;
        std::optional<uint32_t> size;  ///< None when the target had no tile.
    };

    HRESULT Restart();

    std::optional<File> journal_;
    std::vector<BYTE> header_;
    std::map<std::pair<int32_t, int32_t>, Place> places_;
    uint64_t end_ = 0;
};

}  // namespace oxar::carto

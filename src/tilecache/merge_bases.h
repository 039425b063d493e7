/// What the tiles of a block were before a copy wrote over them, and what a finished copy left.
#pragma once

#include <map>
#include <optional>
#include <span>
#include <vector>

#include "platform/quire/cache_utils.h"

namespace oxar::carto {

/// A 64-bit digest of values and bytes, for telling whether tiles are those of an earlier copy.
class Digest {
public:
    void Add(uint64_t value);
    void Add(std::span<const BYTE> bytes);
    /// A tile, by its place and bytes; a null tile is one that is not there.
    HRESULT AddTile(int32_t row, int32_t column, IMemoryBlobStream* tile);

    uint64_t Value() const { return value_; }

private:
    uint64_t value_ = 0x6A09E667F3BCC908;
};

/// What a finished copy of a block read and left: that the source's tiles were laid over the target's.
struct BlockRecord {
    uint64_t order = 0;   ///< The options and the area of the copy.
    uint64_t source = 0;  ///< The source's tiles that were copied, by place and bytes.
    uint64_t target = 0;  ///< The target's tiles at those places after the copy.

    bool operator==(const BlockRecord&) const = default;
};

/// A copy lays each tile over the one that the target had. Should the copy be cut short and run again, the target
/// already holds some of its tiles, and laying them over a second time would blend their edges twice. So a copy keeps,
/// block by block, the tiles that it replaces (or that there were none) until it has written the block's last tile,
/// and a second attempt lays its tiles over those again. The journal of a block lies beside the target's level
/// folders. When a block is done, a record of what was copied takes the place of its journal; the attempt that finishes
/// the copy leaves the block as it is while its target still holds what the record says. Once the whole copy has
/// ended, its records go: a copy run again after that lays its tiles over the target again.
class MergeBases {
public:
    enum class Found { None, Whole, Damaged };

    /// Whether a copy into the block began and did not finish: its journal is there.
    static bool IsBegun(const String& target_level_folder, const TileRange& block);
    /// The record of the copy that finished the block, when that copy has not ended. A record carries its own check,
    /// so a damaged one is told from the record of another copy.
    static HRESULT FindRecord(const String& target_level_folder, const TileRange& block, BlockRecord& record,
                              Found& found);
    static String RecordFile(const String& target_level_folder, const TileRange& block);

    static String JournalFile(const String& target_level_folder, const TileRange& block);

    /// The last base that an attempt began to keep and did not finish, because it was killed.
    struct Unfinished {
        int32_t row = 0;
        int32_t column = 0;
        std::optional<uint32_t> size;  ///< None when the target had no tile.
        std::vector<BYTE> start;       ///< The first bytes of the tile.
    };

    /// Reads the journal, writing nothing yet. `source` names what is copied: a journal that another source left is
    /// started again.
    HRESULT Open(const String& target_level_folder, const TileRange& block, std::u16string_view source);
    /// A kill never leaves a journal whose checks fail. Its bases are known up to the damage, and no further.
    bool IsDamaged() const { return damaged_; }
    /// A kill leaves the target's tile as it was, so the unfinished base must begin like it; otherwise the journal was
    /// cut short later, and the tile may have been written since.
    const std::optional<Unfinished>& GetUnfinished() const { return unfinished_; }
    void MarkDamaged() { damaged_ = true; }
    /// Whether the journal holds the tile's base.
    bool Holds(int32_t row, int32_t column) const { return places_.contains({row, column}); }
    /// Before the first Keep: drops what follows the last base that the journal vouches for.
    HRESULT Resume();

    /// S_OK when an earlier attempt kept the tile's base, which is then in `tile`, and `had_tile` says whether there
    /// was one; S_FALSE when none was kept.
    HRESULT Find(int32_t row, int32_t column, IMemoryBlobStream* tile, bool& had_tile);
    /// Keeps the base of a tile before the tile is written; null when the target had none.
    HRESULT Keep(int32_t row, int32_t column, IMemoryBlobStream* tile);

    /// Once every tile of the block is written and its bundles are closed: within a whole copy, the record replaces the
    /// block's record; then the journal goes. A kill in between leaves both, and the journal leads the next attempt. A
    /// job that runs on its own keeps no record, and leaves no folder of journals that it emptied.
    HRESULT Finish(const BlockRecord& record);

    /// Before the jobs of a whole copy into a target's layer run, so that they keep the records of the blocks that they
    /// finish. `copy` names the copy by what it copies. A copy that ended and was killed before it had cleared away
    /// what it kept has left its mark: when that was this copy, its work is done and `ended` says so; what it left is
    /// cleared away either way.
    static HRESULT BeginCopy(const String& layer_folder, uint64_t copy, bool& ended);
    /// Once all jobs of a whole copy have succeeded, the copy has ended: that is marked first, and then its records go,
    /// then the journals that are left there, of copies into other blocks that were cut short, each folder at once, and
    /// last the mark. A kill before the mark goes leaves a copy whose rerun does nothing.
    static HRESULT EndCopy(const String& layer_folder, uint64_t copy);

private:
    struct Place {
        uint64_t offset = 0;
        std::optional<uint32_t> size;  ///< None when the target had no tile.
    };

    static HRESULT Forget(const FileSystemPath& layer);
    HRESULT Restart();
    HRESULT ReadEntries(const TileRange& block, uint64_t size);

    std::optional<File> journal_;
    bool fresh_ = false;  ///< There is no journal of this copy yet.
    bool damaged_ = false;
    std::optional<Unfinished> unfinished_;
    uint64_t size_ = 0;
    FileSystemPath record_;
    FileSystemPath journal_folder_;
    std::vector<BYTE> header_;
    std::map<std::pair<int32_t, int32_t>, Place> places_;
    uint64_t end_ = 0;
};

}  // namespace oxar::carto

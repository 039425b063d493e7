/// A file of numbered records. docs/tile-cache.md gives its layout.
#pragma once

#include <array>
#include <optional>
#include <span>
#include <vector>

#include "platform/kernos/files.h"
#include "platform/os/draft_names.h"

namespace oxar {

/// One writer and any number of readers may have the file open. A record is entered in the index only when it is
/// whole, so neither a reader nor a writer's sudden death ever exposes a part of one. Failures leave error
/// information that names the file.
class VFileNG {
public:
    /// `Mend` writes, but first clears every index entry that does not lead to a whole record of its own identifier.
    /// Only damage leaves such an entry, since a record enters the index once it is whole.
    enum class Mode { Read = 0, Write = 1, Mend = 2 };
    /// Record identifiers are multiples of this, from 0.
    static constexpr int32_t kIdStep = 4;
    using UserHeader = std::array<BYTE, 16>;

    explicit VFileNG(String path) : file_(std::move(path)) {}

    /// Makes a file with room for `capacity` identifiers, and opens it for writing. It appears whole or not at all.
    /// Fails when it exists.
    bool Create(int64_t capacity, const UserHeader& header);
    bool Open(Mode mode);
    bool IsOpen() const { return file_.IsOpen(); }
    /// Waits until what was written is on the disk. Replaced and deleted records leave gaps: once these outweigh the
    /// records, the file is written again without them, and replaces itself whole.
    bool Flush();
    void Close();
    /// Closes the file first.
    bool DeleteFileW();

    const String& GetPath() const { return file_.GetPath(); }
    /// Whether the last failure found the file damaged, rather than out of reach.
    bool FoundDamage() const { return found_damage_; }
    const UserHeader& GetUserHeader() const { return user_header_; }
    /// The identifiers whose entries the last opening to mend cleared.
    const std::vector<int32_t>& GetClearedIds() const { return cleared_; }
    int32_t GetRecordCount();

    /// Empty when the index cannot be read.
    std::optional<bool> HasRecord(int32_t id);
    /// Fails for a record that is absent or damaged.
    bool ReadRecord(int32_t id, std::vector<BYTE>& bytes);
    /// Replaces the record of that identifier, if any.
    bool InsertRecordWithId(int32_t id, std::span<const BYTE> bytes);
    /// Fails for a record that is absent.
    bool DeleteRecord(int32_t id);

    /// Until `WriteHeld`, records that are inserted or deleted wait in memory, where this object finds them; closing
    /// or flushing writes them too, and so does an insertion once they take 32 KiB. A reader of the file finds none of
    /// them before they are written.
    void HoldWrites() { holds_ = !index_.empty(); }
    /// Writes what was held, the records in one write and their index entries in few, and holds no more. A writer
    /// that is killed meanwhile leaves the records that the file held before, and perhaps some of the first ones held.
    bool WriteHeld();

private:
    bool ReadHeader();
    bool ResumeWriting(bool mends);
    /// Whether the record at `offset` is whole and is that of `id`; reports nothing.
    bool ReadWhole(int32_t id, uint64_t offset, std::vector<BYTE>& bytes);
    String DraftPath() const { return drafts::DraftNameOf<char16_t>(GetPath()); }
    /// What the records take, headers included; empty when one cannot be read.
    std::optional<uint64_t> BytesOfRecords();
    /// Leaves the file as it was when it fails.
    bool WriteWithoutGaps();
    std::optional<uint64_t> OffsetOf(int32_t id);
    bool SetOffset(int32_t id, uint64_t offset);
    bool IsValidId(int32_t id) const;
    uint64_t EndOfIndex() const;
    bool Damaged() const;

    File file_;
    UserHeader user_header_{};
    uint32_t capacity_ = 0;
    std::vector<uint64_t> index_;  ///< Only the writer keeps it; readers look into the file.
    /// What each record of the index takes, header included, once the writer knows it.
    std::vector<uint64_t> sizes_;
    std::vector<BYTE> record_;  ///< The record being written.

    /// An index entry that is held, and what the file holds there before.
    struct Change {
        uint32_t place;
        uint64_t before;
    };
    bool holds_ = false;
    std::vector<BYTE> held_;  ///< Records that are held, to be written where the file ended when the first came.
    uint64_t held_from_ = 0;
    std::vector<Change> changes_;  ///< In the order in which they came.
    std::vector<uint64_t> entries_;
    uint64_t end_ = 0;
    bool unflushed_ = false;
    std::vector<int32_t> cleared_;
    mutable bool found_damage_ = false;
};

}  // namespace oxar

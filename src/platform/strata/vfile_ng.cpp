#include "platform/strata/vfile_ng.h"

#include <algorithm>
#include <bit>
#include <cstddef>
#include <cstring>

#include "oxar/com/errors.h"
#include "platform/os/modules.h"

namespace oxar {
namespace {

static_assert(std::endian::native == std::endian::little, "numbers are stored as they lie in memory");

constexpr std::array<char, 8> kSignature = {'o', 'x', 'a', 'r', 'r', 'e', 'c', '1'};
constexpr int64_t kMaxCapacity = 1 << 24;
constexpr uint64_t kNoRecord = 0;
/// A record is never this short: its header alone is longer.
constexpr uint64_t kSizeUnknown = 0;

struct FileHeader {
    std::array<char, 8> signature = kSignature;
    VFileNG::UserHeader user{};
    uint32_t capacity = 0;
    uint32_t checksum = 0;
};

struct RecordHeader {
    int32_t id = 0;
    uint32_t length = 0;
    uint32_t checksum = 0;
};

uint32_t Adler32(std::span<const BYTE> bytes) {
    constexpr uint32_t kModulus = 65521;
    constexpr size_t kLongestRunWithoutOverflow = 5552;
    uint32_t sum = 1;
    uint32_t sum_of_sums = 0;
    while (!bytes.empty()) {
        const auto run = bytes.first(std::min(bytes.size(), kLongestRunWithoutOverflow));
        for (const BYTE byte : run) sum_of_sums += sum += byte;
        sum %= kModulus;
        sum_of_sums %= kModulus;
        bytes = bytes.subspan(run.size());
    }
    return sum_of_sums << 16 | sum;
}

uint32_t ChecksumOf(const FileHeader& header) {
    return Adler32({reinterpret_cast<const BYTE*>(&header), offsetof(FileHeader, checksum)});
}

uint64_t PlaceInIndex(int32_t id) {
    return sizeof(FileHeader) + static_cast<uint64_t>(id / VFileNG::kIdStep) * sizeof(uint64_t);
}

bool Cannot(const WCHAR* action, const String& path) {
    ReportFileError(action, path, GetLastError());
    return false;
}

}  // namespace

bool VFileNG::Create(int64_t capacity, const UserHeader& user_header) {
    Close();
    if (capacity < 1 || capacity > kMaxCapacity) {
        ReportError(E_FAIL, String::Format(u"%s cannot hold %d records", GetPath(), capacity));
        return false;
    }
    FileHeader header{.user = user_header, .capacity = static_cast<uint32_t>(capacity)};
    header.checksum = ChecksumOf(header);
    const std::vector<uint64_t> index(header.capacity, kNoRecord);

    // The draft's name is always the same, so that the next attempt replaces what a killed one left, but not through a
    // link that was put there. It is whole when it takes the bundle's name, so readers may open it from then on.
    File draft(DraftPath());
    if (!draft.Open(GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_DELETE, CREATE_ALWAYS, FILE_FLAG_OPEN_REPARSE_POINT))
        return Cannot(u"create", GetPath());
    if (!draft.Write(&header, sizeof header) || !draft.Write(index.data(), index.size() * sizeof index[0]) ||
        !MoveFileExW(draft.GetPath().c_str(), GetPath().c_str(), 0)) {
        Cannot(u"create", GetPath());
        ::DeleteFileW(draft.GetPath().c_str());
        return false;
    }
    draft.Close();
    return Open(Mode::Write);
}

bool VFileNG::Open(Mode mode) {
    Close();
    found_damage_ = false;
    cleared_.clear();
    const bool writes = mode != Mode::Read;
    const DWORD sharing = writes ? FILE_SHARE_READ : FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;
    if (!file_.Open(writes ? GENERIC_READ | GENERIC_WRITE : GENERIC_READ, sharing, OPEN_EXISTING))
        return Cannot(u"open", GetPath());
    if (!ReadHeader() || (writes && !ResumeWriting(mode == Mode::Mend))) {
        Close();
        return false;
    }
    // The only writer may clear away the draft of a rewriting that was killed.
    if (writes) ::DeleteFileW(DraftPath().c_str());
    return true;
}

bool VFileNG::ReadHeader() {
    FileHeader header;
    if (!file_.ReadAt(0, &header, sizeof header) || header.signature != kSignature ||
        header.checksum != ChecksumOf(header))
        return Damaged();
    user_header_ = header.user;
    capacity_ = header.capacity;
    return (capacity_ > 0 && capacity_ <= kMaxCapacity && EndOfIndex() <= file_.GetSize()) || Damaged();
}

/// Cuts off what a killed writer left behind the last record.
bool VFileNG::ResumeWriting(bool mends) {
    index_.resize(capacity_);
    sizes_.assign(capacity_, kSizeUnknown);
    if (!file_.ReadAt(sizeof(FileHeader), index_.data(), index_.size() * sizeof index_[0])) return Damaged();
    end_ = EndOfIndex();
    std::vector<BYTE> bytes;
    for (uint32_t place = 0; mends && place < index_.size(); ++place) {
        const auto id = static_cast<int32_t>(place) * kIdStep;
        if (index_[place] == kNoRecord || ReadWhole(id, index_[place], bytes)) continue;
        // Before any record is written, so that the last whole record is the one to resume after.
        if (!SetOffset(id, kNoRecord)) return false;
        cleared_.push_back(id);
    }
    if (const auto last = std::max_element(index_.begin(), index_.end()); *last != kNoRecord) {
        if (!ReadRecord(static_cast<int32_t>(last - index_.begin()) * kIdStep, bytes)) return false;
        end_ = *last + sizeof(RecordHeader) + bytes.size();
    }
    return end_ == file_.GetSize() || file_.CutAt(end_) || Cannot(u"write", GetPath());
}

bool VFileNG::Flush() {
    if (!WriteHeld()) return false;
    if (!std::exchange(unflushed_, false)) return true;
    const auto kept = BytesOfRecords();
    if (kept && end_ - EndOfIndex() > 2 * *kept && WriteWithoutGaps()) return true;
    return file_.Flush() || Cannot(u"write", GetPath());
}

std::optional<uint64_t> VFileNG::BytesOfRecords() {
    uint64_t bytes = 0;
    for (uint32_t place = 0; place < index_.size(); ++place) {
        if (index_[place] == kNoRecord) continue;
        if (sizes_[place] == kSizeUnknown) {
            RecordHeader header;
            if (!file_.ReadAt(index_[place], &header, sizeof header) ||
                header.id != static_cast<int32_t>(place) * kIdStep) {
                return std::nullopt;
            }
            sizes_[place] = sizeof header + uint64_t{header.length};
        }
        bytes += sizes_[place];
    }
    return bytes;
}

/// Readers that have the file open go on reading the old one.
bool VFileNG::WriteWithoutGaps() {
    FileHeader header{.user = user_header_, .capacity = capacity_};
    header.checksum = ChecksumOf(header);
    std::vector<uint64_t> index(capacity_, kNoRecord);
    File draft(DraftPath());
    const auto written = [&] {
        if (!draft.Open(GENERIC_WRITE | DELETE, FILE_SHARE_DELETE, CREATE_ALWAYS, FILE_FLAG_OPEN_REPARSE_POINT) ||
            !draft.Write(&header, sizeof header) || !draft.Write(index.data(), index.size() * sizeof index[0])) {
            return false;
        }
        std::vector<BYTE> bytes;
        uint64_t end = EndOfIndex();
        for (uint32_t place = 0; place < index_.size(); ++place) {
            if (index_[place] == kNoRecord) continue;
            const auto id = static_cast<int32_t>(place) * kIdStep;
            if (!ReadRecord(id, bytes)) return false;
            const RecordHeader record{id, static_cast<uint32_t>(bytes.size()), Adler32(bytes)};
            if (!draft.Write(&record, sizeof record) || !draft.Write(bytes.data(), bytes.size())) return false;
            index[place] = std::exchange(end, end + sizeof record + bytes.size());
        }
        return draft.WriteAt(sizeof header, index.data(), index.size() * sizeof index[0]) && draft.Flush();
    };
    // Should the renaming not reach the disk, the old file is still whole there.
    if (!written() || !file_.Flush()) {
        draft.Close();
        ::DeleteFileW(draft.GetPath().c_str());
        return false;
    }
    // The draft is held until it has the file's name, so that an end of the program meanwhile takes it along.
    file_.Close();
    if (!draft.RenameTo(GetPath())) {
        ::DeleteFileW(draft.GetPath().c_str());
        draft.Close();
        return Open(Mode::Write) && file_.Flush();
    }
    draft.Close();
    return Open(Mode::Write) || Cannot(u"write", GetPath());
}

void VFileNG::Close() {
    if (file_.IsOpen()) WriteHeld();
    file_.Close();
    index_.clear();
    sizes_.clear();
    capacity_ = 0;
    unflushed_ = false;
}

bool VFileNG::DeleteFileW() {
    held_.clear();
    changes_.clear();
    Close();
    return ::DeleteFileW(GetPath().c_str()) || Cannot(u"delete", GetPath());
}

int32_t VFileNG::GetRecordCount() {
    int32_t count = 0;
    for (int32_t id = 0; IsValidId(id); id += kIdStep) count += HasRecord(id).value_or(false) ? 1 : 0;
    return count;
}

std::optional<bool> VFileNG::HasRecord(int32_t id) {
    const auto offset = OffsetOf(id);
    return offset ? std::optional(*offset != kNoRecord) : std::nullopt;
}

bool VFileNG::ReadRecord(int32_t id, std::vector<BYTE>& bytes) {
    const uint64_t offset = OffsetOf(id).value_or(kNoRecord);
    if (offset == kNoRecord) return false;
    RecordHeader header;
    if (!held_.empty() && offset >= held_from_) {
        const auto record = std::span(held_).subspan(offset - held_from_);
        std::memcpy(&header, record.data(), sizeof header);
        const auto held = record.subspan(sizeof header, header.length);
        bytes.assign(held.begin(), held.end());
        return true;
    }
    return ReadWhole(id, offset, bytes) || Damaged();
}

bool VFileNG::ReadWhole(int32_t id, uint64_t offset, std::vector<BYTE>& bytes) {
    RecordHeader header;
    // Records lie behind the index.
    if (offset < EndOfIndex() || !file_.ReadAt(offset, &header, sizeof header) || header.id != id ||
        offset + sizeof header + header.length > file_.GetSize()) {
        return false;
    }
    bytes.resize(header.length);
    if (!file_.ReadAt(offset + sizeof header, bytes.data(), bytes.size()) || Adler32(bytes) != header.checksum)
        return false;
    if (!sizes_.empty()) sizes_[id / kIdStep] = sizeof header + uint64_t{header.length};
    return true;
}

bool VFileNG::InsertRecordWithId(int32_t id, std::span<const BYTE> bytes) {
    if (index_.empty() || !IsValidId(id)) return false;
    const RecordHeader header{id, static_cast<uint32_t>(bytes.size()), Adler32(bytes)};
    // The header and the bytes go in one write.
    std::vector<BYTE>& record = holds_ ? held_ : record_;
    if (holds_ && held_.empty()) held_from_ = end_;
    if (!holds_) record.clear();
    const size_t start = record.size();
    record.resize(start + sizeof header + bytes.size());
    std::memcpy(record.data() + start, &header, sizeof header);
    if (!bytes.empty()) std::memcpy(record.data() + start + sizeof header, bytes.data(), bytes.size());
    const uint64_t size = record.size() - start;
    if (!holds_ && !file_.WriteAt(end_, record.data(), record.size())) return Cannot(u"write", GetPath());
    if (!SetOffset(id, std::exchange(end_, end_ + size))) return false;
    sizes_[id / kIdStep] = size;
    // Larger pieces would save few calls, and readers would wait longer for the tiles.
    constexpr size_t kMostHeld = 32 << 10;
    if (holds_ && held_.size() >= kMostHeld) {
        if (!WriteHeld()) return false;
        holds_ = true;
    }
    return true;
}

bool VFileNG::WriteHeld() {
    holds_ = false;
    if (changes_.empty()) return true;
    // Each write of entries lies within one block of this size, which a kill cannot split, and the blocks are written
    // in the order in which their records came. So the entries in the file always lead to the first records held,
    // up to some point, and the next writer cuts off the rest.
    constexpr uint64_t kBlock = 4096;
    const auto block_of = [](uint32_t place) { return PlaceInIndex(static_cast<int32_t>(place) * kIdStep) / kBlock; };
    bool written = held_.empty() || file_.WriteAt(held_from_, held_.data(), held_.size());
    size_t done = 0;
    while (written && done < changes_.size()) {
        const uint64_t block = block_of(changes_[done].place);
        size_t end = done;
        uint32_t low = changes_[done].place;
        uint32_t high = low;
        for (; end < changes_.size() && block_of(changes_[end].place) == block; ++end) {
            low = std::min(low, changes_[end].place);
            high = std::max(high, changes_[end].place);
        }
        // The entries as the file holds them once this run is written, without the changes after it.
        entries_.assign(index_.begin() + low, index_.begin() + high + 1);
        for (size_t later = changes_.size(); later-- > end;) {
            const Change& change = changes_[later];
            if (change.place >= low && change.place <= high) entries_[change.place - low] = change.before;
        }
        written = file_.WriteAt(PlaceInIndex(static_cast<int32_t>(low) * kIdStep), entries_.data(),
                                entries_.size() * sizeof entries_[0]);
        if (written) done = end;
    }
    // What could not be written is forgotten, so that the index is again what the file holds.
    for (size_t later = changes_.size(); later-- > done;) {
        index_[changes_[later].place] = changes_[later].before;
        sizes_[changes_[later].place] = kSizeUnknown;
    }
    held_.clear();
    changes_.clear();
    return written || Cannot(u"write", GetPath());
}

bool VFileNG::DeleteRecord(int32_t id) {
    return !index_.empty() && HasRecord(id).value_or(false) && SetOffset(id, kNoRecord);
}

std::optional<uint64_t> VFileNG::OffsetOf(int32_t id) {
    if (!IsValidId(id)) return kNoRecord;
    if (!index_.empty()) return index_[id / kIdStep];
    uint64_t offset = kNoRecord;
    if (file_.ReadAt(PlaceInIndex(id), &offset, sizeof offset)) return offset;
    Damaged();
    return std::nullopt;
}

/// One small aligned write, which a kill cannot split, or a change held until `WriteHeld`.
bool VFileNG::SetOffset(int32_t id, uint64_t offset) {
    const auto place = static_cast<uint32_t>(id / kIdStep);
    if (holds_) {
        changes_.push_back({place, index_[place]});
    } else if (!file_.WriteAt(PlaceInIndex(id), &offset, sizeof offset)) {
        return Cannot(u"write", GetPath());
    }
    index_[place] = offset;
    unflushed_ = true;
    return true;
}

bool VFileNG::IsValidId(int32_t id) const {
    return id >= 0 && id % kIdStep == 0 && static_cast<uint32_t>(id / kIdStep) < capacity_;
}

uint64_t VFileNG::EndOfIndex() const {
    return PlaceInIndex(static_cast<int32_t>(capacity_) * kIdStep);
}

bool VFileNG::Damaged() const {
    found_damage_ = true;
    ReportError(E_FAIL, GetPath() + u" is damaged");
    return false;
}

}  // namespace oxar

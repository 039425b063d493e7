#include "tilecache/merge_bases.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstring>
#include <filesystem>
#include <mutex>

#include "oxar/com/errors.h"

namespace oxar::carto {
namespace {

namespace fs = std::filesystem;

/// Held while a job makes the folder of its journal and opens it there, and while one deletes the folders that it left
/// empty.
std::mutex journal_folders_mutex;

constexpr std::array<char, 8> kSignature = {'o', 'x', 'a', 'r', 'b', 'a', 's', '2'};
constexpr std::u16string_view kJournalFolder = u".merge-journal";
constexpr std::u16string_view kForgottenFolder = u".merge-journal.ended";
constexpr std::u16string_view kRecordFolder = u".merge-records";
constexpr std::u16string_view kEndedRecordFolder = u".merge-records.ended";
constexpr std::array<char, 8> kRecordSignature = {'o', 'x', 'a', 'r', 'r', 'e', 'c', '2'};
/// The signature, the record and its check.
constexpr size_t kRecordSize = kRecordSignature.size() + sizeof(BlockRecord) + sizeof(uint64_t);
/// A record file holds its record twice, so that a damage to one leaves the other to be read.
constexpr size_t kRecordCopies = 2;
/// That a copy ended, and which: the signature, the copy's digest and a check of both.
constexpr std::u16string_view kEndedMark = u".merge-ended";
constexpr std::array<char, 8> kEndedSignature = {'o', 'x', 'a', 'r', 'e', 'n', 'd', '1'};

/// Stands before the tile's bytes. Its place and size have a check of their own, so that a damaged size is not taken
/// for a record that a kill cut short.
struct Record {
    int32_t row = 0;
    int32_t column = 0;
    int32_t size = 0;  ///< kNoTile when the target had none.
    uint32_t head_check = 0;
    uint64_t check = 0;  ///< Of the head and the tile's bytes.
};
constexpr int32_t kNoTile = -1;

HRESULT DeleteTree(const FileSystemPath& folder) {
    std::error_code error;
    fs::remove_all(fs::path(std::u16string_view(folder)), error);
    return error ? ReportError(E_FAIL, u"cannot delete " + folder) : S_OK;
}

/// The file of a block in the journal or record folder beside a level folder.
FileSystemPath BlockFile(const String& target_level_folder, std::u16string_view kind, const TileRange& block) {
    const FileSystemPath level(target_level_folder);
    return level.GetParent() / kind / level.GetFileName() /
           String::Format(u"%d_%d", block.first_row, block.first_column);
}

/// Deletes a folder at once: it is renamed first, so that a kill leaves it whole or leaves only `ended`.
HRESULT Discard(const FileSystemPath& folder, const FileSystemPath& ended) {
    OXAR_RETURN_IF_FAILED(DeleteTree(ended));  // what a copy that was killed while it discarded left
    if (FileStat(folder).Exists() && !MoveFileExW(folder.c_str(), ended.c_str(), 0))
        return ReportFileError(u"delete", folder, GetLastError());
    return DeleteTree(ended);
}

uint64_t Mixed(uint64_t value) {
    value ^= value >> 31;
    value *= 0x7FB5D329728EA185;
    value ^= value >> 27;
    value *= 0x81DADEF4BC2DD44D;
    return value ^ (value >> 33);
}

}  // namespace

void Digest::Add(uint64_t value) {
    value_ = Mixed(std::rotl(value_, 23) ^ (value + 0x9E3779B97F4A7C15));
}

void Digest::Add(std::span<const BYTE> bytes) {
    Add(bytes.size());
    // Four lanes, so that the multiplications of neighbouring words overlap.
    std::array<uint64_t, 4> lanes = {value_, ~value_, std::rotl(value_, 17), std::rotl(value_, 41)};
    size_t at = 0;
    for (; at + 32 <= bytes.size(); at += 32) {
        for (size_t lane = 0; lane < lanes.size(); ++lane) {
            uint64_t word = 0;
            std::memcpy(&word, bytes.data() + at + lane * 8, 8);
            lanes[lane] = std::rotl(lanes[lane] ^ (word * 0x9FB21C651E98DF25), 29) * 0xC2B2AE3D27D4EB4F;
        }
    }
    for (const uint64_t lane : lanes) Add(lane);
    for (; at < bytes.size(); at += 8) {
        uint64_t word = 0;
        std::memcpy(&word, bytes.data() + at, std::min<size_t>(8, bytes.size() - at));
        Add(word);
    }
}

HRESULT Digest::AddTile(int32_t row, int32_t column, IMemoryBlobStream* tile) {
    Add((uint64_t{static_cast<uint32_t>(row)} << 32) | static_cast<uint32_t>(column));
    if (!tile) {
        Add(~uint64_t{0});
        return S_OK;
    }
    const BYTE* bytes = nullptr;
    uint32_t size = 0;
    OXAR_RETURN_IF_FAILED(tile->GetBytes(&bytes, &size));
    Add({bytes, size});
    return S_OK;
}

bool MergeBases::IsBegun(const String& target_level_folder, const TileRange& block) {
    return FileStat(BlockFile(target_level_folder, kJournalFolder, block)).Exists();
}

namespace {

/// A record's check, by which a damaged record is told from the record of another copy.
uint64_t CheckOf(const BlockRecord& record) {
    Digest check;
    for (const uint64_t value : {record.order, record.source, record.target}) check.Add(value);
    return check.Value();
}

}  // namespace

String MergeBases::RecordFile(const String& target_level_folder, const TileRange& block) {
    return BlockFile(target_level_folder, kRecordFolder, block);
}

HRESULT MergeBases::FindRecord(const String& target_level_folder, const TileRange& block, BlockRecord& record,
                               Found& found) {
    found = Found::None;
    const String path = RecordFile(target_level_folder, block);
    if (!FileStat(path).Exists()) return S_OK;
    std::vector<BYTE> bytes;
    OXAR_RETURN_IF_FAILED(File::ReadAll(path, bytes));
    found = Found::Damaged;
    for (size_t at = 0; at + kRecordSize <= std::min(bytes.size(), kRecordCopies * kRecordSize); at += kRecordSize) {
        if (!std::equal(kRecordSignature.begin(), kRecordSignature.end(), bytes.begin() + at)) continue;
        BlockRecord read;
        uint64_t check = 0;
        std::memcpy(&read, bytes.data() + at + kRecordSignature.size(), sizeof read);
        std::memcpy(&check, bytes.data() + at + kRecordSignature.size() + sizeof read, sizeof check);
        if (check != CheckOf(read)) continue;
        record = read;
        found = Found::Whole;
        return S_OK;
    }
    return S_OK;
}

String MergeBases::JournalFile(const String& target_level_folder, const TileRange& block) {
    return BlockFile(target_level_folder, kJournalFolder, block);
}

namespace {

uint64_t CheckOf(std::span<const BYTE> bytes) {
    Digest check;
    check.Add(bytes);
    return check.Value();
}

uint32_t HeadCheckOf(const Record& record) {
    Digest check;
    check.Add((uint64_t{static_cast<uint32_t>(record.row)} << 32) | static_cast<uint32_t>(record.column));
    check.Add(static_cast<uint32_t>(record.size));
    return static_cast<uint32_t>(check.Value());
}

uint64_t CheckOf(const Record& record, std::span<const BYTE> bytes) {
    Digest check;
    check.Add(record.head_check);
    check.Add(bytes);
    return check.Value();
}

/// The signature, the source's name and a check of both.
std::vector<BYTE> JournalHeader(std::u16string_view source) {
    const auto source_size = static_cast<uint32_t>(source.size() * sizeof(char16_t));
    std::vector<BYTE> header(kSignature.begin(), kSignature.end());
    header.resize(kSignature.size() + sizeof source_size + source_size);
    std::memcpy(header.data() + kSignature.size(), &source_size, sizeof source_size);
    std::memcpy(header.data() + kSignature.size() + sizeof source_size, source.data(), source_size);
    const uint64_t check = CheckOf(header);
    header.resize(header.size() + sizeof check);
    std::memcpy(header.data() + header.size() - sizeof check, &check, sizeof check);
    return header;
}

/// Whether `bytes` begin with a whole header whose check holds, of whatever source.
bool IsWholeHeader(std::span<const BYTE> bytes) {
    uint32_t source_size = 0;
    if (bytes.size() < kSignature.size() + sizeof source_size + sizeof(uint64_t) ||
        !std::equal(kSignature.begin(), kSignature.end(), bytes.begin()))
        return false;
    std::memcpy(&source_size, bytes.data() + kSignature.size(), sizeof source_size);
    const uint64_t size = kSignature.size() + sizeof source_size + uint64_t{source_size};
    if (size + sizeof(uint64_t) > bytes.size()) return false;
    uint64_t check = 0;
    std::memcpy(&check, bytes.data() + size, sizeof check);
    return check == CheckOf(bytes.first(size));
}

}  // namespace

HRESULT MergeBases::Open(const String& target_level_folder, const TileRange& block, std::u16string_view source) {
    const FileSystemPath path = BlockFile(target_level_folder, kJournalFolder, block);
    journal_folder_ = path.GetParent();
    record_ = BlockFile(target_level_folder, kRecordFolder, block);
    File& journal = journal_.emplace(path);
    {
        // A job that runs on its own deletes the folders that its journal emptied, which another may have just made:
        // in this process not in between, and when another process did, they are made again.
        const std::scoped_lock lock(journal_folders_mutex);
        for (int attempt = 0;; ++attempt) {
            const bool made = File::CreateDirectoryW(journal_folder_);
            // A link put in the journal's place is not written through.
            if (made && journal.Open(GENERIC_READ | GENERIC_WRITE, 0, OPEN_ALWAYS, FILE_FLAG_OPEN_REPARSE_POINT)) break;
            const DWORD error = made ? GetLastError() : ERROR_PATH_NOT_FOUND;
            if ((error == ERROR_PATH_NOT_FOUND || error == ERROR_FILE_NOT_FOUND) && attempt < 100) continue;
            if (!made) return ReportError(E_FAIL, u"cannot create " + journal_folder_);
            return ReportFileError(u"open", journal.GetPath(), error);
        }
    }

    header_ = JournalHeader(source);
    places_.clear();
    unfinished_.reset();
    damaged_ = false;
    fresh_ = false;
    end_ = 0;
    size_ = journal.GetSize();
    // The header is written at once and first, so a kill leaves it whole or leaves nothing.
    std::vector<BYTE> header(static_cast<size_t>(std::min<uint64_t>(size_, 64 * 1024)));
    if (!header.empty() && (!journal.Seek(0) || !journal.Read(header.data(), header.size())))
        return ReportFileError(u"read", journal.GetPath(), GetLastError());
    const bool ours = header.size() >= header_.size() && std::equal(header_.begin(), header_.end(), header.begin());
    if (!ours) {
        // Another source's journal is started again, and so is a damaged one, once nothing is known to rest on it.
        fresh_ = true;
        damaged_ = size_ != 0 && !IsWholeHeader(header);
        return S_OK;
    }
    end_ = header_.size();
    return ReadEntries(block, size_);
}

HRESULT MergeBases::ReadEntries(const TileRange& block, uint64_t size) {
    File& journal = *journal_;
    std::vector<BYTE> bytes;
    for (Record record; end_ < size; end_ += sizeof record + bytes.size()) {
        // What an attempt that was killed began to write is cut off when the copy resumes.
        if (end_ + sizeof record > size) return S_OK;
        if (!journal.Seek(end_) || !journal.Read(&record, sizeof record))
            return ReportFileError(u"read", journal.GetPath(), GetLastError());
        if (record.head_check != HeadCheckOf(record) || record.size < kNoTile) {
            damaged_ = true;
            return S_OK;
        }
        const std::optional<uint32_t> tile_size =
            record.size == kNoTile ? std::nullopt : std::optional<uint32_t>(static_cast<uint32_t>(record.size));
        const uint64_t whole = tile_size.value_or(0);
        bytes.resize(static_cast<size_t>(std::min(whole, size - end_ - sizeof record)));
        if (!bytes.empty() && !journal.Read(bytes.data(), bytes.size()))
            return ReportFileError(u"read", journal.GetPath(), GetLastError());
        if (bytes.size() < whole) {
            unfinished_ = Unfinished{record.row, record.column, tile_size, std::move(bytes)};
            return S_OK;
        }
        if (record.check != CheckOf(record, bytes)) {
            damaged_ = true;
            return S_OK;
        }
        if (block.Contains(record.row, record.column))
            places_[{record.row, record.column}] = {end_ + sizeof record, tile_size};
    }
    return S_OK;
}

HRESULT MergeBases::Resume() {
    if (!journal_) return E_UNEXPECTED;
    damaged_ = false;
    unfinished_.reset();
    if (fresh_) return Restart();
    if (end_ != size_ && !journal_->CutAt(end_)) return ReportFileError(u"write", journal_->GetPath(), GetLastError());
    return S_OK;
}

HRESULT MergeBases::Restart() {
    fresh_ = false;
    places_.clear();
    if (!journal_->CutAt(0) || !journal_->Seek(0) || !journal_->Write(header_.data(), header_.size()))
        return ReportFileError(u"write", journal_->GetPath(), GetLastError());
    end_ = header_.size();
    return S_OK;
}

HRESULT MergeBases::Find(int32_t row, int32_t column, IMemoryBlobStream* tile, bool& had_tile) {
    const auto found = places_.find({row, column});
    if (found == places_.end()) return S_FALSE;
    had_tile = found->second.size.has_value();
    if (!had_tile) return S_OK;
    std::vector<BYTE> bytes(*found->second.size);
    if (!bytes.empty() && (!journal_->Seek(found->second.offset) || !journal_->Read(bytes.data(), bytes.size())))
        return ReportFileError(u"read", journal_->GetPath(), GetLastError());
    return tile->LoadBytes(bytes.data(), static_cast<uint32_t>(bytes.size()));
}

HRESULT MergeBases::Keep(int32_t row, int32_t column, IMemoryBlobStream* tile) {
    const BYTE* bytes = nullptr;
    uint32_t size = 0;
    if (tile) OXAR_RETURN_IF_FAILED(tile->GetBytes(&bytes, &size));
    if (size > INT32_MAX) return E_FAIL;
    Record record{row, column, tile ? static_cast<int32_t>(size) : kNoTile};
    record.head_check = HeadCheckOf(record);
    record.check = CheckOf(record, {bytes, size});

    // One write, so that a kill leaves the record whole or cut short at the end, where the next attempt cuts it off.
    std::vector<BYTE> entry(sizeof record + size);
    std::memcpy(entry.data(), &record, sizeof record);
    if (size > 0) std::memcpy(entry.data() + sizeof record, bytes, size);
    if (!journal_->Seek(end_) || !journal_->Write(entry.data(), entry.size()))
        return ReportFileError(u"write", journal_->GetPath(), GetLastError());
    places_[{row, column}] = {end_ + sizeof record, tile ? std::optional<uint32_t>(size) : std::nullopt};
    end_ += entry.size();
    return S_OK;
}

HRESULT MergeBases::Finish(const BlockRecord& record) {
    if (!journal_) return E_UNEXPECTED;
    // A whole copy made the folder of records before its jobs began.
    const FileSystemPath records = record_.GetParent().GetParent();
    const bool keeps_record = FileStat(records).IsDirectory();
    if (keeps_record) {
        if (!File::CreateDirectoryW(record_.GetParent()))
            return ReportError(E_FAIL, u"cannot create " + record_.GetParent());
        std::array<BYTE, kRecordCopies * kRecordSize> bytes{};
        const uint64_t check = CheckOf(record);
        for (size_t at = 0; at < bytes.size(); at += kRecordSize) {
            std::memcpy(bytes.data() + at, kRecordSignature.data(), kRecordSignature.size());
            std::memcpy(bytes.data() + at + kRecordSignature.size(), &record, sizeof record);
            std::memcpy(bytes.data() + at + kRecordSignature.size() + sizeof record, &check, sizeof check);
        }
        OXAR_RETURN_IF_FAILED(File::ReplaceAll(record_, bytes));
    }

    const String journal = journal_->GetPath();
    journal_.reset();
    places_.clear();
    if (!DeleteFileW(journal.c_str())) return ReportFileError(u"delete", journal, GetLastError());
    if (!keeps_record) {
        // Each stays while it holds the journal of another job.
        const std::scoped_lock lock(journal_folders_mutex);
        std::error_code in_use;
        fs::remove(fs::path(std::u16string_view(journal_folder_)), in_use);
        fs::remove(fs::path(std::u16string_view(journal_folder_.GetParent())), in_use);
    }
    return S_OK;
}

namespace {

std::array<BYTE, kEndedSignature.size() + 2 * sizeof(uint64_t)> EndedMarkOf(uint64_t copy) {
    std::array<BYTE, kEndedSignature.size() + 2 * sizeof(uint64_t)> mark{};
    Digest check;
    check.Add(copy);
    const uint64_t check_value = check.Value();
    std::memcpy(mark.data(), kEndedSignature.data(), kEndedSignature.size());
    std::memcpy(mark.data() + kEndedSignature.size(), &copy, sizeof copy);
    std::memcpy(mark.data() + kEndedSignature.size() + sizeof copy, &check_value, sizeof check_value);
    return mark;
}

}  // namespace

HRESULT MergeBases::BeginCopy(const String& layer_folder, uint64_t copy, bool& ended) {
    const FileSystemPath layer(layer_folder);
    const FileSystemPath mark = layer / kEndedMark;
    ended = false;
    if (FileStat(mark).Exists()) {
        std::vector<BYTE> bytes;
        OXAR_RETURN_IF_FAILED(File::ReadAll(mark, bytes));
        const auto own = EndedMarkOf(copy);
        ended = std::ranges::equal(bytes, own);
        OXAR_RETURN_IF_FAILED(Forget(layer));
        if (ended) return S_OK;
    }
    const FileSystemPath records = layer / kRecordFolder;
    return File::CreateDirectoryW(records) ? S_OK : ReportError(E_FAIL, u"cannot create " + records);
}

HRESULT MergeBases::EndCopy(const String& layer_folder, uint64_t copy) {
    const FileSystemPath layer(layer_folder);
    OXAR_RETURN_IF_FAILED(File::ReplaceAll(layer / kEndedMark, EndedMarkOf(copy)));
    return Forget(layer);
}

HRESULT MergeBases::Forget(const FileSystemPath& layer) {
    // The records go first: a rerun of a copy that was killed before it ended finds them all.
    OXAR_RETURN_IF_FAILED(Discard(layer / kRecordFolder, layer / kEndedRecordFolder));
    OXAR_RETURN_IF_FAILED(Discard(layer / kJournalFolder, layer / kForgottenFolder));
    const FileSystemPath mark = layer / kEndedMark;
    if (FileStat(mark).Exists() && !DeleteFileW(mark.c_str())) return ReportFileError(u"delete", mark, GetLastError());
    // The draft of a mark whose writer was killed.
    File::DeleteAbandonedDrafts(layer);
    return S_OK;
}

}  // namespace oxar::carto

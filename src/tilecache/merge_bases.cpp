#include "tilecache/merge_bases.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstring>
#include <filesystem>

#include "oxar/com/errors.h"

namespace oxar::carto {
namespace {

namespace fs = std::filesystem;

constexpr std::array<char, 8> kSignature = {'o', 'x', 'a', 'r', 'b', 'a', 's', '1'};
constexpr std::u16string_view kJournalFolder = u".merge-journal";
constexpr std::u16string_view kForgottenFolder = u".merge-journal.ended";
constexpr std::u16string_view kRecordFolder = u".merge-records";
constexpr std::u16string_view kEndedRecordFolder = u".merge-records.ended";
constexpr std::array<char, 8> kRecordSignature = {'o', 'x', 'a', 'r', 'r', 'e', 'c', '2'};
/// The signature, the record and its check.
constexpr size_t kRecordSize = kRecordSignature.size() + sizeof(BlockRecord) + sizeof(uint64_t);

/// Stands before the tile's bytes.
struct Record {
    int32_t row = 0;
    int32_t column = 0;
    int32_t size = 0;  ///< kNoTile when the target had none.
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
    if (bytes.size() != kRecordSize || !std::equal(kRecordSignature.begin(), kRecordSignature.end(), bytes.begin()))
        return S_OK;
    uint64_t check = 0;
    std::memcpy(&record, bytes.data() + kRecordSignature.size(), sizeof record);
    std::memcpy(&check, bytes.data() + kRecordSignature.size() + sizeof record, sizeof check);
    if (check == CheckOf(record)) found = Found::Whole;
    return S_OK;
}

HRESULT MergeBases::Open(const String& target_level_folder, const TileRange& block, std::u16string_view source) {
    const FileSystemPath path = BlockFile(target_level_folder, kJournalFolder, block);
    if (!File::CreateDirectoryW(path.GetParent())) return ReportError(E_FAIL, u"cannot create " + path.GetParent());
    record_ = BlockFile(target_level_folder, kRecordFolder, block);
    File& journal = journal_.emplace(path);
    // A link put in the journal's place is not written through.
    if (!journal.Open(GENERIC_READ | GENERIC_WRITE, 0, OPEN_ALWAYS, FILE_FLAG_OPEN_REPARSE_POINT))
        return ReportFileError(u"open", journal.GetPath(), GetLastError());

    const auto source_size = static_cast<uint32_t>(source.size() * sizeof(char16_t));
    header_.assign(kSignature.begin(), kSignature.end());
    header_.resize(kSignature.size() + sizeof source_size + source_size);
    std::memcpy(header_.data() + kSignature.size(), &source_size, sizeof source_size);
    std::memcpy(header_.data() + kSignature.size() + sizeof source_size, source.data(), source_size);

    const uint64_t size = journal.GetSize();
    std::vector<BYTE> header(header_.size());
    if (size < header.size() || !journal.Seek(0) || !journal.Read(header.data(), header.size()) || header != header_)
        return Restart();
    places_.clear();
    end_ = header.size();
    for (Record record; end_ + sizeof record <= size && journal.Seek(end_) && journal.Read(&record, sizeof record);) {
        const uint64_t bytes = record.size == kNoTile ? 0 : static_cast<uint32_t>(record.size);
        if (record.size < kNoTile || end_ + sizeof record + bytes > size) break;
        if (block.Contains(record.row, record.column)) {
            places_[{record.row, record.column}] = {
                end_ + sizeof record, record.size == kNoTile ? std::nullopt : std::optional<uint32_t>(bytes)};
        }
        end_ += sizeof record + bytes;
    }
    // What an attempt that was killed began to write is cut off.
    if (end_ != size && !journal.CutAt(end_)) return ReportFileError(u"write", journal.GetPath(), GetLastError());
    return S_OK;
}

HRESULT MergeBases::Restart() {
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
    const Record record{row, column, tile ? static_cast<int32_t>(size) : kNoTile};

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
    if (!File::CreateDirectoryW(record_.GetParent()))
        return ReportError(E_FAIL, u"cannot create " + record_.GetParent());
    std::array<BYTE, kRecordSize> bytes{};
    const uint64_t check = CheckOf(record);
    std::memcpy(bytes.data(), kRecordSignature.data(), kRecordSignature.size());
    std::memcpy(bytes.data() + kRecordSignature.size(), &record, sizeof record);
    std::memcpy(bytes.data() + kRecordSignature.size() + sizeof record, &check, sizeof check);
    OXAR_RETURN_IF_FAILED(File::ReplaceAll(record_, bytes));

    const String journal = journal_->GetPath();
    journal_.reset();
    places_.clear();
    if (!DeleteFileW(journal.c_str())) return ReportFileError(u"delete", journal, GetLastError());
    return S_OK;
}

HRESULT MergeBases::Forget(const String& layer_folder) {
    // The records go first: a copy killed before they went is finished by its rerun, which finds them all; one killed
    // after has ended, and its rerun is a copy of its own.
    const FileSystemPath layer(layer_folder);
    OXAR_RETURN_IF_FAILED(Discard(layer / kRecordFolder, layer / kEndedRecordFolder));
    return Discard(layer / kJournalFolder, layer / kForgottenFolder);
}

}  // namespace oxar::carto

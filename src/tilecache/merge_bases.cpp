#include "tilecache/merge_bases.h"

#include <array>
#include <cstring>
#include <filesystem>

#include "oxar/com/errors.h"

namespace oxar::carto {
namespace {

namespace fs = std::filesystem;

constexpr std::array<char, 8> kSignature = {'o', 'x', 'a', 'r', 'b', 'a', 's', '1'};
constexpr std::u16string_view kJournalFolder = u".merge-journal";
constexpr std::u16string_view kForgottenFolder = u".merge-journal.ended";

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

}  // namespace

HRESULT MergeBases::Open(const String& target_level_folder, const TileRange& block, std::u16string_view source) {
    const FileSystemPath level(target_level_folder);
    const FileSystemPath folder = level.GetParent() / kJournalFolder / level.GetFileName();
    if (!File::CreateDirectoryW(folder)) return ReportError(E_FAIL, u"cannot create " + folder);
    File& journal = journal_.emplace(folder / String::Format(u"%d_%d", block.first_row, block.first_column));
    if (!journal.Open(GENERIC_READ | GENERIC_WRITE, 0, OPEN_ALWAYS))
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

HRESULT MergeBases::Forget(const String& layer_folder) {
    const FileSystemPath journals = FileSystemPath(layer_folder) / kJournalFolder;
    const FileSystemPath forgotten = FileSystemPath(layer_folder) / kForgottenFolder;
    OXAR_RETURN_IF_FAILED(DeleteTree(forgotten));  // what a copy that was killed while forgetting left
    if (FileStat(journals).Exists() && !MoveFileExW(journals.c_str(), forgotten.c_str(), 0))
        return ReportFileError(u"delete", journals, GetLastError());
    return DeleteTree(forgotten);
}

}  // namespace oxar::carto

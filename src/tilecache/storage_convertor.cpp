#include "tilecache/storage_convertor.h"

#include <filesystem>
#include <set>

#include "oxar/com/errors.h"

namespace oxar::carto {
namespace {

namespace fs = std::filesystem;

bool HasEnding(const fs::path& path, std::initializer_list<std::u16string_view> endings) {
    const std::u16string name = path.filename().u16string();
    return std::ranges::any_of(endings, [&](std::u16string_view ending) { return name.ends_with(ending); });
}

enum class Entry { File, Link, Lock };

/// Visits what a level folder holds in one storage: bundles, their companions and the locks of bundles; or the tile
/// files of each row folder and then the row folder, and links in the place of row folders.
template <class Visit>
void VisitFilesOf(bool compact, const String& level_folder, const Visit& visit) {
    std::error_code error;
    for (fs::directory_iterator entry(std::u16string_view(level_folder), error), end; !error && entry != end;
         entry.increment(error)) {
        if (compact) {
            if (HasEnding(entry->path(), {u".bundle.lock"})) visit(entry->path(), Entry::Lock);
            if (HasEnding(entry->path(), {u".bundle", u".bundlx"})) visit(entry->path(), Entry::File);
            continue;
        }
        if (entry->is_symlink(error)) {
            visit(entry->path(), Entry::Link);
            continue;
        }
        if (!entry->is_directory(error)) continue;
        std::error_code row_error;
        for (fs::directory_iterator tile(entry->path(), row_error), last; !row_error && tile != last;
             tile.increment(row_error)) {
            if (HasEnding(tile->path(), {u".png", u".jpg"})) visit(tile->path(), Entry::File);
        }
        visit(entry->path(), Entry::File);
    }
}

using Paths = std::set<fs::path>;

Paths FilesOf(bool compact, const std::vector<String>& level_folders) {
    Paths files;
    for (const String& folder : level_folders)
        VisitFilesOf(compact, folder, [&](const fs::path& path, Entry) { files.insert(path); });
    return files;
}

enum class Links { Deleted, Kept };

/// Deletes what one storage holds in a level folder, but for what is `kept`. A row folder goes once it is empty, and a
/// link in the place of one goes as a link, unless links are kept. The lock of a bundle goes when nobody holds it: a
/// writer killed meanwhile left it, and it locks nothing.
void DeleteFilesOf(bool compact, const String& level_folder, Links links, const Paths& kept = {}) {
    VisitFilesOf(compact, level_folder, [&](const fs::path& path, Entry entry) {
        if (kept.contains(path) || (entry == Entry::Link && links == Links::Kept)) return;
        if (entry == Entry::Lock && CacheLock::IsHeld(path.u16string())) return;
        std::error_code not_removed;
        fs::remove(path, not_removed);
    });
}

/// What killed writers left in a level folder and its row folders.
void DeleteAbandonedDraftsIn(const String& level_folder) {
    DeleteAbandonedCacheDrafts(level_folder);
    std::error_code error;
    for (fs::directory_iterator entry(std::u16string_view(level_folder), error), end; !error && entry != end;
         entry.increment(error)) {
        if (entry->is_directory(error)) DeleteAbandonedCacheDrafts(entry->path().u16string());
    }
}

}  // namespace

HRESULT MapCacheStorageFormatConvertor::Convert(CacheConversion direction, int32_t run_value, BSTR layer_name,
                                                IUnknown* run_object, VARIANT_BOOL delete_source) {
    if (!CacheUtils::StaysInFolder(cache_name_) || !CacheUtils::StaysInFolder(View(layer_name))) return E_INVALIDARG;
    if (direction == CacheConversion::Compress && packet_size_ < 1) return E_FAIL;
    return Guarded([&] {
        direction_ = direction;
        layer_name_ = View(layer_name);
        delete_pass_ = false;
        const HRESULT prepared = PrepareWalk();
        OXAR_RETURN_IF_FAILED(prepared);
        const bool in_place = prepared == S_OK && EqualNoCase(SourceFolder(), TargetFolder());
        // What the cache held in the target storage before, as a conversion cut short leaves it, is not undone.
        const Paths there_before = in_place ? FilesOf(IsCompressing(), SourceLevelFolders()) : Paths();
        const HRESULT copied = RunJobs(source_.scheme, area_, run_value, run_object);
        // A cache in place that holds tiles in both storages would be read as one and served as the other. A stop
        // leaves what was done, which the next conversion takes up; it would take long to undo.
        if (FAILED(copied) && copied != E_ABORT && in_place) UndoCopies(there_before);
        OXAR_RETURN_IF_FAILED(copied);
        if (!delete_source) return S_OK;

        OXAR_RETURN_IF_FAILED(PublishTarget());
        delete_pass_ = true;
        return RunJobs(source_.scheme, area_, run_value, run_object);
    });
}

HRESULT MapCacheStorageFormatConvertor::PrepareWalk() {
    String& source = SourceFolder();
    String& target = TargetFolder();
    ServerSession server;
    if (address_.IsComplete()) {
        OXAR_RETURN_IF_FAILED(server.Open(address_));
        OXAR_RETURN_IF_FAILED(server.GetCachePath(cache_name_, source));
        if (target.empty()) target = source;
        if (!area_) OXAR_RETURN_IF_FAILED(server.GetCacheExtent(cache_name_, area_));
    }
    if (!area_ || source.empty() || target.empty()) return E_FAIL;

    if (!EqualNoCase(source, target)) {
        target = CacheFolderIn(target, cache_name_);
        File::CreateDirectoryW(target);
    }
    File::DeleteAbandonedDrafts(source);
    const String configuration = FileSystemPath(source) / CacheUtils::kConfigurationFile;
    OXAR_RETURN_IF_FAILED(CacheUtils::ReadCacheConfigurationInSOC(server.Context(), configuration, source_));
    // A block is one bundle, to be made or to be unpacked. Bundles that are there cannot be given another size.
    const bool compact = Get(source_.storage, &ICacheStorageInfo::GetStorageFormat) == oxarMapCacheCompact;
    const int32_t stored_size = Get(source_.storage, &ICacheStorageInfo::GetPacketSize);
    const int32_t size = IsCompressing() ? packet_size_ : stored_size;
    if (compact && size != stored_size) return E_FAIL;
    const bool in_place_already = EqualNoCase(source, target) && compact == IsCompressing();
    ClearLevelFolders(in_place_already);
    if (in_place_already) return S_FALSE;
    return Store(walk_, BlockWalk(source_.scheme, nullptr, area_, size > 0 ? size : kDefaultBlockSize));
}

/// Drafts that killed writers left would stay for ever: nobody writes those tiles and bundles in this storage again.
/// A conversion in place that was cut short while it deleted its source may also have left some of that.
void MapCacheStorageFormatConvertor::ClearLevelFolders(bool of_source_storage) {
    for (const String& folder : SourceLevelFolders()) {
        DeleteAbandonedDraftsIn(folder);
        if (of_source_storage) DeleteFilesOf(!IsCompressing(), folder, Links::Deleted);
    }
}

std::vector<String> MapCacheStorageFormatConvertor::SourceLevelFolders() const {
    std::vector<String> folders;
    const String& source = IsCompressing() ? exploded_folder_ : compact_folder_;
    const auto levels = Get(source_.scheme, &ITileCacheInfo::GetLevelInfos);
    for (int32_t level = 0; level < Get(levels, &ILevelInfos::GetCount); ++level) {
        const int32_t id = Get(Get(levels, &ILevelInfos::GetItem, level), &ILevelInfo::GetLevelId);
        folders.push_back(FileSystemPath(source) / CacheUtils::GetLayerFolderName(layer_name_) /
                          CacheUtils::GenerateLevelSubDirName(id));
    }
    return folders;
}

void MapCacheStorageFormatConvertor::UndoCopies(const std::set<std::filesystem::path>& there_before) {
    // The jobs' failures are what the caller is told.
    ComPtr<IErrorInfo> failure;
    GetErrorInfo(0, failure.Put());
    // A link was there before: the jobs write through none.
    for (const String& folder : SourceLevelFolders()) DeleteFilesOf(IsCompressing(), folder, Links::Kept, there_before);
    SetErrorInfo(0, failure);
}

HRESULT MapCacheStorageFormatConvertor::PublishTarget() {
    ServerSession server;
    if (address_.IsComplete()) OXAR_RETURN_IF_FAILED(server.Open(address_));
    OXAR_RETURN_IF_FAILED(CacheUtils::CopyCacheInfoInSOC(server.Context(), SourceFolder(), TargetFolder(),
                                                         IsCompressing() ? oxarMapCacheCompact : oxarMapCacheExploded,
                                                         IsCompressing() ? packet_size_ : 0));
    return server.Context() ? server.RestartService() : S_OK;
}

HRESULT MapCacheStorageFormatConvertor::MakeJob(const TileBlock& block, ComPtr<IThreadedJob>& job) {
    ComPtr<IConvertCacheStorageFormatJob> made;
    OXAR_RETURN_IF_FAILED(Create(CLSID_ConvertCacheStorageFormatJob, made));
    const auto served = made.As<IServerThreadedJob>();
    if (!served) return E_FAIL;
    made->SetLevel(block.level);
    made->SetColumnRange(block.tiles.first_column, block.tiles.last_column);
    made->SetRowRange(block.tiles.first_row, block.tiles.last_row);
    made->SetExplodedFolder(BString(block.FolderIn(exploded_folder_, layer_name_)));
    made->SetCompactFolder(BString(block.FolderIn(compact_folder_, layer_name_)));
    served->SetHost(BString(address_.host));
    served->SetService(BString(address_.service));
    made->SetCacheName(BString(cache_name_));
    made->SetArea(area_);
    made->SetTileFormat(Get(source_.image, &ITileImageInfo::GetFormat));
    made->SetTilingInfo(source_.scheme);
    made->SetDirection(direction_);
    made->SetPacketSize(packet_size_);
    made->SetDeletePass(ToVariantBool(delete_pass_));
    return Store(job, made);
}

}  // namespace oxar::carto

#include "tilecache/storage_convertor.h"

namespace oxar::carto {

HRESULT MapCacheStorageFormatConvertor::Convert(CacheConversion direction, int32_t run_value, BSTR layer_name,
                                                IUnknown* run_object, VARIANT_BOOL delete_source) {
    if (!CacheUtils::StaysInFolder(cache_name_) || !CacheUtils::StaysInFolder(View(layer_name))) return E_INVALIDARG;
    if (direction == CacheConversion::Compress && packet_size_ < 1) return E_FAIL;
    return Guarded([&] {
        direction_ = direction;
        layer_name_ = View(layer_name);
        delete_pass_ = false;
        OXAR_RETURN_IF_FAILED(PrepareWalk());
        OXAR_RETURN_IF_FAILED(RunJobs(source_.scheme, area_, run_value, run_object));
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
    const String configuration = FileSystemPath(source) / CacheUtils::kConfigurationFile;
    OXAR_RETURN_IF_FAILED(CacheUtils::ReadCacheConfigurationInSOC(server.Context(), configuration, source_));

    // A block is one bundle, to be made or to be unpacked. Bundles that are there cannot be given another size.
    const int32_t stored_size = Get(source_.storage, &ICacheStorageInfo::GetPacketSize);
    const int32_t size = IsCompressing() ? packet_size_ : stored_size;
    if (Get(source_.storage, &ICacheStorageInfo::GetStorageFormat) == oxarMapCacheCompact && size != stored_size) {
        return E_FAIL;
    }
    return Store(walk_, BlockWalk(source_.scheme, nullptr, area_, size > 0 ? size : kDefaultBlockSize));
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

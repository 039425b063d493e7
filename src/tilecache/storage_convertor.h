#pragma once

#include <filesystem>
#include <set>

#include "tilecache/cache_job.h"
#include "tilecache/job_factory.h"

namespace oxar::carto {

/// Cuts a conversion into one `ConvertCacheStorageFormatJob` for each block, and has them run. The source is deleted by
/// a second pass of jobs, after the first has succeeded and the target has its description.
class MapCacheStorageFormatConvertor final : public Implements<JobFactory, IMapCacheStorageFormatConvertor> {
public:
    OXAR_CLASS(MapCacheStorageFormatConvertor, CLSID_MapCacheStorageFormatConvertor);
    using Implements::Implements;

    HRESULT GetExplodedFolder(BSTR* folder) override { return CopyOut(exploded_folder_, folder); }
    HRESULT SetExplodedFolder(BSTR folder) override { return Store(exploded_folder_, folder); }
    HRESULT GetCompactFolder(BSTR* folder) override { return CopyOut(compact_folder_, folder); }
    HRESULT SetCompactFolder(BSTR folder) override { return Store(compact_folder_, folder); }
    HRESULT GetArea(IEnvelope** area) override { return area_.CopyTo(area); }
    HRESULT SetArea(IEnvelope* area) override { return StoreRequired(area_, area); }
    HRESULT GetHost(BSTR* host) override { return CopyOut(address_.host, host); }
    HRESULT SetHost(BSTR host) override { return Store(address_.host, host); }
    HRESULT GetService(BSTR* service) override { return CopyOut(address_.service, service); }
    HRESULT SetService(BSTR service) override { return Store(address_.service, service); }
    HRESULT GetCacheName(BSTR* name) override { return CopyOut(cache_name_, name); }
    HRESULT SetCacheName(BSTR name) override { return Store(cache_name_, name); }
    HRESULT GetPacketSize(int32_t* tiles) override { return CopyOut(packet_size_, tiles); }
    HRESULT SetPacketSize(int32_t tiles) override { return Store(packet_size_, tiles); }

    HRESULT CompressTiles(int32_t run_value, BSTR layer_name, IUnknown* run_object,
                          VARIANT_BOOL delete_source) override {
        return Convert(CacheConversion::Compress, run_value, layer_name, run_object, delete_source);
    }
    HRESULT DecompressTiles(int32_t run_value, BSTR layer_name, IUnknown* run_object,
                            VARIANT_BOOL delete_source) override {
        return Convert(CacheConversion::Decompress, run_value, layer_name, run_object, delete_source);
    }

private:
    HRESULT Convert(CacheConversion direction, int32_t run_value, BSTR layer_name, IUnknown* run_object,
                    VARIANT_BOOL delete_source);
    /// S_FALSE when the cache in place has the storage asked for already: there is nothing to convert.
    HRESULT PrepareWalk();
    /// Deletes the drafts of writers that are gone from the source's level folders, and with `of_source_storage` what
    /// the storage that is converted from left there.
    void ClearLevelFolders(bool of_source_storage);
    /// Deletes what a first pass in place that failed wrote in the target storage, so that the cache is as it was: what
    /// the target storage held `there_before` stays.
    void UndoCopies(const std::set<std::filesystem::path>& there_before);
    std::vector<String> SourceLevelFolders() const;
    HRESULT PublishTarget();
    HRESULT MakeJob(const TileBlock& block, ComPtr<IThreadedJob>& job) override;

    bool IsCompressing() const { return direction_ == CacheConversion::Compress; }
    String& SourceFolder() { return IsCompressing() ? exploded_folder_ : compact_folder_; }
    String& TargetFolder() { return IsCompressing() ? compact_folder_ : exploded_folder_; }

    ServiceAddress address_;
    String cache_name_;
    String exploded_folder_;
    String compact_folder_;
    ComPtr<IEnvelope> area_;
    int32_t packet_size_ = 0;

    // The work of the last call.
    CacheConversion direction_ = CacheConversion::Compress;
    String layer_name_;
    CacheDescription source_;
    bool delete_pass_ = false;
};

}  // namespace oxar::carto

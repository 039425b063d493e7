/*
 * Holds the settings of a copy between a server's cache and a folder, together with the state that
 * one call builds up for its jobs. Address, cache name and folder are to be set before
 * `ImportTiles` or `ExportTiles`, which read them when called. The members below them are filled
 * by the prepare methods and then read by `CopyBlocks` and `MakeJob`, so one object serves one
 * copy at a time.
 */
#pragma once

#include "tilecache/cache_job.h"
#include "tilecache/job_factory.h"

namespace oxar::carto {

/// Cuts an export or an import into one `MapCacheExporterJob` for each block, and has them run.
class MapCacheExporter final : public Implements<JobFactory, IMapCacheExporter> {
public:
    OXAR_CLASS(MapCacheExporter, CLSID_MapCacheExporter);
    using Implements::Implements;

    HRESULT GetHost(BSTR* host) override { return CopyOut(address_.host, host); }
    HRESULT SetHost(BSTR host) override { return Store(address_.host, host); }
    HRESULT GetService(BSTR* service) override { return CopyOut(address_.service, service); }
    HRESULT SetService(BSTR service) override { return Store(address_.service, service); }
    HRESULT GetCacheName(BSTR* name) override { return CopyOut(cache_name_, name); }
    HRESULT SetCacheName(BSTR name) override { return Store(cache_name_, name); }
    HRESULT GetFolder(BSTR* folder) override { return CopyOut(folder_, folder); }
    HRESULT SetFolder(BSTR folder) override { return Store(folder_, folder); }

    // Copies from the folder to the server. The folder must hold a configuration file, or the call
    // answers E_INVALIDARG.
    HRESULT ImportTiles(ILevelList* levels, IUnknown* area, int32_t run_value, IUnknown* run_object) override;
    // Copies from the server to a folder under `folder_`; `storage` gives the format and packet
    // size of the new cache and must not be null.
    HRESULT ExportTiles(ILevelList* levels, IUnknown* area, int32_t run_value, IUnknown* run_object,
                        ICacheStorageInfo* storage) override;

private:
    // The path is set first, since the configuration is then read from the file beneath it.
    struct Cache : CacheDescription {
        String path;
    };

    HRESULT Connect(ServerSession& server);
    /// Brings the area into the scheme's coordinates.
    HRESULT TakeArea(IUnknown* area, ITileCacheInfo* scheme, const ServerSession& server);
    HRESULT PrepareImport(IUnknown* area);
    HRESULT PrepareExport(IUnknown* area, ICacheStorageInfo* storage);
    /// Tells a copy from another: by what it copies, and how.
    uint64_t CopyDigest(ILevelList* levels, const String& source) const;
    HRESULT CopyBlocks(ILevelList* levels, int32_t run_value, IUnknown* run_object);
    HRESULT MakeJob(const TileBlock& block, ComPtr<IThreadedJob>& job) override;

    // Read once, when the object is made; when it is empty, no status class is created.
    const String status_workspace_ = ReadStatusWorkspace();
    ServiceAddress address_;
    String cache_name_;
    String folder_;

    // The work of the last call.
    oxarCacheExporterMode mode_ = oxarCacheExport;
    // Neither cache changes its role with the direction: `mode_` decides which of them is the
    // source.
    Cache server_cache_;
    Cache folder_cache_;
    // For an area given as a shape, this is the envelope of the projected shape.
    ComPtr<IEnvelope> area_envelope_;
    // Null when the area is an envelope; otherwise blocks disjoint from it get no job.
    ComPtr<IGeometry> area_geometry_;
    ComPtr<IFeatureClass> status_class_;
};

}  // namespace oxar::carto

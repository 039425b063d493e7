/*
 * Copies tiles between a server's cache and a cache in a folder, one job for each block.
 * `ImportTiles` and `ExportTiles` first run their prepare step, which connects to the server,
 * reads both configurations and settles the area. `CopyBlocks` then asks whether this very copy
 * has already ended, lays out the blocks and runs the jobs that `MakeJob` sets up. The prepare
 * step has to come first, because the later ones take the mode, both caches and the area from the
 * members it fills.
 */
#include "tilecache/cache_exporter.h"

#include <bit>

#include "oxar/suite/geometry_helpers.h"
#include "oxar/suite/geometry_operators.h"
#include "tilecache/merge_bases.h"

namespace oxar::carto {
namespace {

String ConfigurationOf(const String& cache_path) {
    return FileSystemPath(cache_path) / CacheUtils::kConfigurationFile;
}

int32_t PacketSizeOf(ICacheStorageInfo* storage) {
    return Get(storage, &ICacheStorageInfo::GetPacketSize);
}

bool IsCompact(ICacheStorageInfo* storage) {
    return Get(storage, &ICacheStorageInfo::GetStorageFormat) == oxarMapCacheCompact;
}

/// A block is a bundle of the source or, failing that, of the target.
int32_t ChooseBlockSize(ICacheStorageInfo* source, ICacheStorageInfo* target, oxarCacheExporterMode mode) {
    int32_t size = PacketSizeOf(source);
    // A source size of 0 with a compact target of 128 gives 128. An export to a target that is not
    // compact stays at 0 here and gets the default.
    if (size == 0 && (mode == oxarCacheImport || IsCompact(target))) size = PacketSizeOf(target);
    return size > 0 ? size : kDefaultBlockSize;
}

HRESULT ProjectInPlace(IGeometry* area, ISpatialReference* reference) {
    const auto own = Get(area, &IGeometry::GetSpatialReference);
    // A transformation is looked up between two references; with one of them missing, there is
    // nothing to look up and the plain projection has to do.
    if (!own || !reference) return area->Project(reference);

    const auto finder = Create<IDefaultTransformationFinder>(CLSID_SpatialReferenceFactory);
    if (!finder) return E_FAIL;
    ComPtr<IGeographicTransformation> transformation;
    OXAR_RETURN_IF_FAILED(finder->FindTransformation(own, reference, transformation.Put()));
    // Finding no transformation is not a failure: the area is then projected without one.
    if (!transformation) return area->Project(reference);

    const auto projection = As<IDatumProjection>(area);
    if (!projection) return E_FAIL;
    return projection->ProjectWithTransformation(reference, TransformDirection::Forward, transformation, VARIANT_FALSE,
                                                 nullptr, nullptr);
}

}  // namespace

HRESULT MapCacheExporter::ImportTiles(ILevelList* levels, IUnknown* area, int32_t run_value, IUnknown* run_object) {
    if (!levels) return E_INVALIDARG;
    return Guarded([&] {
        OXAR_RETURN_IF_FAILED(PrepareImport(area));
        return CopyBlocks(levels, run_value, run_object);
    });
}

HRESULT MapCacheExporter::ExportTiles(ILevelList* levels, IUnknown* area, int32_t run_value, IUnknown* run_object,
                                      ICacheStorageInfo* storage) {
    if (!levels || !storage) return E_INVALIDARG;
    return Guarded([&] {
        OXAR_RETURN_IF_FAILED(PrepareExport(area, storage));
        return CopyBlocks(levels, run_value, run_object);
    });
}

HRESULT MapCacheExporter::Connect(ServerSession& server) {
    // An export makes its target folder from this name, so a name that leads elsewhere is refused
    // before a session is opened.
    if (!CacheUtils::StaysInFolder(cache_name_)) return E_INVALIDARG;
    if (!address_.IsComplete()) return E_FAIL;
    OXAR_RETURN_IF_FAILED(server.Open(address_));
    return server.GetCachePath(cache_name_, server_cache_.path);
}

HRESULT MapCacheExporter::TakeArea(IUnknown* area, ITileCacheInfo* scheme, const ServerSession& server) {
    const auto envelope = As<IEnvelope>(area);
    // An envelope is a geometry too, so it is tested for first. It then leaves `area_geometry_`
    // null, which spares `MakeJob` the test of each block against a shape.
    area_geometry_ = envelope ? nullptr : As<IGeometry>(area);
    if (area && !envelope && !area_geometry_) return E_INVALIDARG;
    if (envelope) area_envelope_ = envelope;

    if (area_geometry_) {
        OXAR_RETURN_IF_FAILED(ProjectInPlace(area_geometry_, Get(scheme, &ITileCacheInfo::GetSpatialReference)));
        // An empty shape has no bounds from which blocks could be cut.
        if (IsEmptyGeometry(area_geometry_)) return E_FAIL;
        return area_geometry_->GetEnvelope(area_envelope_.Put());
    }
    return area_envelope_ ? S_OK : server.GetCacheExtent(cache_name_, area_envelope_);
}

HRESULT MapCacheExporter::PrepareImport(IUnknown* area) {
    ServerSession server;
    OXAR_RETURN_IF_FAILED(Connect(server));
    folder_cache_.path = folder_;
    // The folder is the source here and must already hold a cache; this is checked before the mode
    // changes or anything in the target is deleted.
    if (!FileStat(ConfigurationOf(folder_)).Exists()) return E_INVALIDARG;
    mode_ = oxarCacheImport;
    File::DeleteAbandonedDrafts(server_cache_.path);

    // The scheme read here is needed by `TakeArea` on the next line, which projects the area into
    // it.
    OXAR_RETURN_IF_FAILED(CacheUtils::ReadCacheConfiguration(ConfigurationOf(folder_), folder_cache_));
    OXAR_RETURN_IF_FAILED(TakeArea(area, folder_cache_.scheme, server));
    return CacheUtils::ReadCacheConfigurationInSOC(server.Context(), ConfigurationOf(server_cache_.path),
                                                   server_cache_);
}

HRESULT MapCacheExporter::PrepareExport(IUnknown* area, ICacheStorageInfo* storage) {
    // Bundles of a compact cache need a size of at least one tile, and this is known before
    // connecting.
    if (IsCompact(storage) && PacketSizeOf(storage) < 1) return E_FAIL;
    ServerSession server;
    OXAR_RETURN_IF_FAILED(Connect(server));
    mode_ = oxarCacheExport;

    OXAR_RETURN_IF_FAILED(
        CacheUtils::ReadCacheConfigurationInSOC(server.Context(), ConfigurationOf(server_cache_.path), server_cache_));
    // The folder may have no configuration yet, so the area is fitted to the server's scheme.
    OXAR_RETURN_IF_FAILED(TakeArea(area, server_cache_.scheme, server));

    folder_cache_.path = CacheFolderIn(folder_, cache_name_);
    // The folder must exist before the configuration is copied into it. Reading that configuration
    // back afterwards fills `folder_cache_` with what the jobs will need.
    File::CreateDirectoryW(folder_cache_.path);
    File::DeleteAbandonedDrafts(folder_cache_.path);
    OXAR_RETURN_IF_FAILED(CacheUtils::CopyCacheInfoInSOC(server.Context(), server_cache_.path, folder_cache_.path,
                                                         Get(storage, &ICacheStorageInfo::GetStorageFormat),
                                                         PacketSizeOf(storage)));
    return CacheUtils::ReadCacheConfigurationInSOC(server.Context(), ConfigurationOf(folder_cache_.path),
                                                   folder_cache_);
}

// The target's path is left out, since the digest is used with the target's own layer folder.
uint64_t MapCacheExporter::CopyDigest(ILevelList* levels, const String& source) const {
    Digest digest;
    digest.Add(static_cast<uint64_t>(mode_));
    digest.Add({reinterpret_cast<const BYTE*>(source.data()), source.size() * sizeof(char16_t)});
    const int32_t count = Get(levels, &ILevelList::GetCount);
    // The count marks where the levels end and the bounds begin, so that lists of different
    // lengths do not run into the values behind them.
    digest.Add(static_cast<uint64_t>(count));
    for (int32_t index = 0; index < count; ++index)
        digest.Add(static_cast<uint64_t>(Get(levels, &ILevelList::GetItem, index)));
    const WKSEnvelope bounds = BoundsOf(area_envelope_);
    // The exact bits go in, so bounds that differ in the last digit, or as 0.0 and -0.0, make a
    // different copy.
    for (const double value : {bounds.XMin, bounds.YMin, bounds.XMax, bounds.YMax})
        digest.Add(std::bit_cast<uint64_t>(value));
    if (area_geometry_) {
        const std::vector<WKSPoint> points = VerticesOf(area_geometry_);
        digest.Add({reinterpret_cast<const BYTE*>(points.data()), points.size() * sizeof(WKSPoint)});
    }
    return digest.Value();
}

HRESULT MapCacheExporter::CopyBlocks(ILevelList* levels, int32_t run_value, IUnknown* run_object) {
    const Cache& source = mode_ == oxarCacheExport ? server_cache_ : folder_cache_;
    const Cache& target = mode_ == oxarCacheExport ? folder_cache_ : server_cache_;
    // A copy that ended, and was killed before it had cleared away its records, is not laid over the target again.
    const String layer = FileSystemPath(target.path) / CacheUtils::GetLayerFolderName({});
    const uint64_t copy = CopyDigest(levels, source.path);
    bool ended = false;
    OXAR_RETURN_IF_FAILED(MergeBases::BeginCopy(layer, copy, ended));
    if (ended) return S_OK;
    // Both directions walk the folder's scheme, the same one that `MakeJob` hands to the jobs.
    walk_ =
        BlockWalk(folder_cache_.scheme, levels, area_envelope_, ChooseBlockSize(source.storage, target.storage, mode_));

    if (!status_workspace_.empty()) {
        const auto reference = Get(server_cache_.scheme, &ITileCacheInfo::GetSpatialReference);
        // The result is not looked at: failing to make the status class does not end the copy
        // here.
        CacheUtils::CreateOutputFeatureClass(status_workspace_, u"", reference, status_class_.Put());
    }
    IGeometry* const area = area_geometry_ ? area_geometry_.Get() : area_envelope_.Get();
    OXAR_RETURN_IF_FAILED(RunJobs(source.scheme, area, run_value, run_object));
    // Reached when `RunJobs` has not failed, so a copy with a failed run is not marked as ended
    // and the next call lays out its blocks again.
    return MergeBases::EndCopy(layer, copy);
}

// Answers S_FALSE, without a job, for a block that the area does not touch. The walk covers the
// whole envelope of the area, so for an L-shaped area the blocks in the empty corner are dropped
// here.
HRESULT MapCacheExporter::MakeJob(const TileBlock& block, ComPtr<IThreadedJob>& job) {
    const auto footprint = MakeRectangle(block.bounds, Get(folder_cache_.scheme, &ITileCacheInfo::GetSpatialReference));
    if (area_geometry_) {
        const auto relation = area_geometry_.As<IRelationalOperator>();
        if (!relation || !footprint) return E_FAIL;
        VARIANT_BOOL disjoint = VARIANT_FALSE;
        OXAR_RETURN_IF_FAILED(relation->Disjoint(footprint, &disjoint));
        if (disjoint) return S_FALSE;
    }

    ComPtr<IMapCacheExporterJob> made;
    OXAR_RETURN_IF_FAILED(Create(CLSID_MapCacheExporterJob, made));
    const auto served = made.As<IServerThreadedJob>();
    if (!served) return E_FAIL;
    made->SetLevel(block.level);
    made->SetColumnRange(block.tiles.first_column, block.tiles.last_column);
    made->SetRowRange(block.tiles.first_row, block.tiles.last_row);
    // Both paths are given whatever the direction; the mode set below tells the job which side is
    // the source.
    made->SetServerLevelPath(BString(block.FolderIn(server_cache_.path, {})));
    made->SetFolderLevelPath(BString(block.FolderIn(folder_cache_.path, {})));
    served->SetHost(BString(address_.host));
    served->SetService(BString(address_.service));
    made->SetCacheName(BString(cache_name_));
    made->SetAreaEnvelope(area_envelope_);
    made->SetTilingInfo(folder_cache_.scheme);
    made->SetServerStorageInfo(server_cache_.storage);
    made->SetFolderStorageInfo(folder_cache_.storage);
    made->SetAreaGeometry(area_geometry_);
    made->SetServerImageInfo(server_cache_.image);
    made->SetFolderImageInfo(folder_cache_.image);
    made->SetMode(mode_);

    // Entered after the job is set up, so blocks that were passed over leave no feature. A block
    // of rows 128 to 255 is entered under row 128.
    CacheUtils::InsertFeature(status_class_, footprint, block.level, block.tiles.first_row, block.tiles.first_column,
                              u"");
    // The caller's pointer is set last, so no failure above hands out a half-prepared job.
    return Store(job, made);
}

}  // namespace oxar::carto

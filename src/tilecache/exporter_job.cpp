/*
 * Copies one block of one level between a server's cache and a folder, in either direction.
 * ExecuteHere turns the job's fields into a BlockCopyOrder, reading the tiling scheme from the
 * server side's configuration file whichever way the tiles go, and leaves the copying to
 * CopyBlock. For a run in a server, ConfigureServerCopy rebuilds the descriptions as objects of
 * that server and hands them to the copy. Both routes first require that the two sides and the
 * area envelope are described.
 */
#include "tilecache/exporter_job.h"

#include "oxar/com/errors.h"
#include "oxar/suite/geometry_helpers.h"

namespace oxar::carto {
namespace {

// Makes the storage and image objects in the server and copies their values one by one. The folder
// is not filled in; the caller sends it as a string.
HRESULT SendDescriptions(const ServerSession& server, const CacheLevel& level, CacheLevel& copy) {
    OXAR_RETURN_IF_FAILED(server.CreateObject(u"oxarCarto.CacheStorageInfo", copy.storage));
    copy.storage->SetStorageFormat(Get(level.storage, &ICacheStorageInfo::GetStorageFormat));
    copy.storage->SetPacketSize(Get(level.storage, &ICacheStorageInfo::GetPacketSize));

    OXAR_RETURN_IF_FAILED(server.CreateObject(u"oxarCarto.TileImageInfo", copy.image));
    copy.image->SetFormat(Get(level.image, &ITileImageInfo::GetFormat));
    copy.image->SetCompressionQuality(Get(level.image, &ITileImageInfo::GetCompressionQuality));
    return S_OK;
}

}  // namespace

// The envelope is needed even when a geometry is given; the geometry is optional.
bool MapCacheExporterJob::IsDescribed() const {
    return server_.IsDescribed() && folder_.IsDescribed() && area_envelope_;
}

HRESULT MapCacheExporterJob::ExecuteHere(ITrackCancel* tracker) {
    if (!IsDescribed()) return E_FAIL;
    if (!File::CreateDirectoryW(folder_.folder)) return ReportError(E_FAIL, u"cannot create " + folder_.folder);

    CacheDescription server_cache;
    // The configuration file lies two folders above the level: for a level at a/b/c it is looked
    // for in a.
    const FileSystemPath server_cache_path = FileSystemPath(server_.folder).GetParent().GetParent();
    OXAR_RETURN_IF_FAILED(
        CacheUtils::ReadCacheConfiguration(server_cache_path / CacheUtils::kConfigurationFile, server_cache));
    if (area_geometry_ && !Get(server_cache.scheme, &ITileCacheInfo::GetOrigin)) return E_FAIL;

    const bool exporting = mode_ == oxarCacheExport;
    // The geometry takes precedence over the envelope, for the grid and the bounds alike. The
    // members keep the object alive behind this bare pointer.
    IGeometry* const area = area_geometry_ ? area_geometry_.Get() : area_envelope_.Get();
    BlockCopyOrder order;
    order.source = exporting ? server_ : folder_;
    order.target = exporting ? folder_ : server_;
    order.format = Get(server_.image, &ITileImageInfo::GetFormat);
    order.level = level_;
    order.block = block_;
    OXAR_RETURN_IF_FAILED(CacheUtils::GetTileGrid(server_cache.scheme, area, level_, order.grid));
    order.area_bounds = BoundsOf(area);
    // Null when only an envelope was given; area_bounds then carries the area alone.
    order.area = area_geometry_;
    order.reference = area_geometry_ ? Get(area_geometry_, &IGeometry::GetSpatialReference)
                                     : Get(server_cache.scheme, &ITileCacheInfo::GetSpatialReference);
    order.options = options_;
    order.tile_status = CreateStatusClass(exporting ? u"Export%d_%d_%d" : u"Import%d_%d_%d");
    order.supertile_status = CreateStatusClass(exporting ? u"Export_Supertile_%d_%d_%d" : u"Import_Supertile_%d_%d_%d");
    return CopyBlock(order, tracker, tile_count_);
}

HRESULT MapCacheExporterJob::ConfigureServerCopy(const ServerSession& server, IMapCacheExporterJob& copy) const {
    if (!IsDescribed()) return E_FAIL;
    CacheLevel server_level;
    CacheLevel folder_level;
    ComPtr<IEnvelope> envelope;
    OXAR_RETURN_IF_FAILED(SendDescriptions(server, server_, server_level));
    OXAR_RETURN_IF_FAILED(SendDescriptions(server, folder_, folder_level));
    OXAR_RETURN_IF_FAILED(server.CreateObject(u"oxarGeometry.Envelope", envelope));
    const WKSEnvelope bounds = BoundsOf(area_envelope_);
    envelope->PutWKSCoords(&bounds);

    copy.SetAreaEnvelope(envelope);
    copy.SetServerImageInfo(server_level.image);
    copy.SetFolderImageInfo(folder_level.image);
    copy.SetMode(mode_);
    copy.SetColumnRange(block_.first_column, block_.last_column);
    copy.SetRowRange(block_.first_row, block_.last_row);
    copy.SetLevel(level_);
    copy.SetFolderLevelPath(BString(folder_.folder));
    copy.SetServerLevelPath(BString(server_.folder));
    copy.SetServerStorageInfo(server_level.storage);
    copy.SetFolderStorageInfo(folder_level.storage);
    // A geometry is more than four bounds, so it is sent as a whole object and not value by value
    // as the envelope is.
    if (!area_geometry_) return S_OK;

    ComPtr<IUnknown> geometry;
    OXAR_RETURN_IF_FAILED(server.SendObject(area_geometry_, geometry));
    return copy.SetAreaGeometry(geometry.As<IGeometry>());
}

void MapCacheExporterJob::WriteOwnFields(StreamWriter& out) const {
    out.Write(level_, mode_, spare_flag_, cache_name_, area_envelope_, server_.folder, folder_.folder);
    out.Write(scheme_, second_scheme_, server_.image, folder_.image, server_.storage, folder_.storage, area_geometry_);
}

void MapCacheExporterJob::ReadOwnFields(StreamReader& in) {
    // The envelope sits between the cache name and the folders in the stream, so the reads are
    // split to keep the order of WriteOwnFields.
    in.Read(level_, mode_, spare_flag_, cache_name_);
    ReadObjects(in, area_envelope_);
    in.Read(server_.folder, folder_.folder);
    ReadObjects(in, scheme_, second_scheme_, server_.image, folder_.image, server_.storage, folder_.storage,
                area_geometry_);
}

}  // namespace oxar::carto

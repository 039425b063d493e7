/*
 * Holds the settings of one block copy between a server level and a folder level, and implements
 * the steps that the CacheJob base leaves to each kind of job. Each side of the copy is one
 * CacheLevel, put together by separate calls for its path, image info and storage info, so a job
 * can be half described between calls. The same fields serve a run in this process, the filling of
 * a copy for a server, and the saved form, so a new setting has to be considered for all three.
 */
#pragma once

#include "tilecache/block_copy.h"
#include "tilecache/cache_job.h"

namespace oxar::carto {

/// The export or import of one block, in a form that can be saved and sent.
class MapCacheExporterJob final : public Implements<CacheJob<IMapCacheExporterJob>, IMapCacheExporterJobImpl> {
public:
    OXAR_CLASS(MapCacheExporterJob, CLSID_MapCacheExporterJob);
    using Implements::Implements;

    // IMapCacheExporterJob
    HRESULT SetSpareFlag(VARIANT_BOOL flag) override { return Store(spare_flag_, flag); }
    HRESULT GetSpareFlag(VARIANT_BOOL* flag) override { return CopyOut(spare_flag_, flag); }
    // `folder` is the path within either level, while `folder_` is the level on the folder side:
    // this call sets `server_.folder`, the next one `folder_.folder`.
    HRESULT SetServerLevelPath(BSTR path) override { return Store(server_.folder, path); }
    HRESULT SetFolderLevelPath(BSTR path) override { return Store(folder_.folder, path); }
    HRESULT GetMode(oxarCacheExporterMode* mode) override { return CopyOut(mode_, mode); }
    HRESULT SetMode(oxarCacheExporterMode mode) override { return Store(mode_, mode); }
    // Hands out the held object itself with a reference added, not a clone, so a caller that edits
    // it edits this job's setting too. The other getters of objects do the same.
    HRESULT GetAreaEnvelope(IEnvelope** area) override { return area_envelope_.CopyTo(area); }
    HRESULT SetAreaEnvelope(IEnvelope* area) override { return StoreRequired(area_envelope_, area); }
    HRESULT GetTilingInfo2(ITileCacheInfo** scheme) override { return second_scheme_.CopyTo(scheme); }
    HRESULT SetTilingInfo2(ITileCacheInfo* scheme) override { return StoreRequired(second_scheme_, scheme); }
    HRESULT GetServerImageInfo(ITileImageInfo** image) override { return server_.image.CopyTo(image); }
    HRESULT SetServerImageInfo(ITileImageInfo* image) override { return StoreRequired(server_.image, image); }
    HRESULT GetFolderImageInfo(ITileImageInfo** image) override { return folder_.image.CopyTo(image); }
    HRESULT SetFolderImageInfo(ITileImageInfo* image) override { return StoreRequired(folder_.image, image); }
    HRESULT GetServerStorageInfo(ICacheStorageInfo** out) override { return server_.storage.CopyTo(out); }
    HRESULT SetServerStorageInfo(ICacheStorageInfo* in) override { return StoreRequired(server_.storage, in); }
    HRESULT GetFolderStorageInfo(ICacheStorageInfo** out) override { return folder_.storage.CopyTo(out); }
    HRESULT SetFolderStorageInfo(ICacheStorageInfo* in) override { return StoreRequired(folder_.storage, in); }
    HRESULT GetAreaGeometry(IGeometry** area) override { return area_geometry_.CopyTo(area); }
    HRESULT SetAreaGeometry(IGeometry* area) override { return StoreRequired(area_geometry_, area); }

    // IMapCacheExporterJobImpl
    HRESULT SetReplaceTiles(VARIANT_BOOL replace) override { return Store(options_.replace_tiles, replace); }
    HRESULT GetReplaceTiles(VARIANT_BOOL* replace) override { return CopyOut(options_.replace_tiles, replace); }
    HRESULT SetSkipTileAreaTest(VARIANT_BOOL skip) override { return Store(options_.skip_area_test, skip); }
    HRESULT GetSkipTileAreaTest(VARIANT_BOOL* skip) override { return CopyOut(options_.skip_area_test, skip); }
    HRESULT SetRecompressJpeg(VARIANT_BOOL on) override { return Store(options_.recompress_jpeg, on); }
    HRESULT GetRecompressJpeg(VARIANT_BOOL* on) override { return CopyOut(options_.recompress_jpeg, on); }
    HRESULT SetJpegQuality(int32_t percent) override { return Store(options_.jpeg_quality, percent); }
    HRESULT GetJpegQuality(int32_t* percent) override { return CopyOut(options_.jpeg_quality, percent); }

private:
    HRESULT ExecuteHere(ITrackCancel* tracker) override;
    // The options have their setters on IMapCacheExporterJobImpl, so carrying them over takes that
    // interface of the copy besides the one passed in.
    HRESULT ConfigureServerCopy(const ServerSession& server, IMapCacheExporterJob& copy) const override;
    // Writer and reader must agree on the fields and their order, since a stream gives values back
    // in the order in which they went in.
    void WriteOwnFields(StreamWriter& out) const override;
    void ReadOwnFields(StreamReader& in) override;
    bool IsDescribed() const;

    // A job whose mode is never set exports.
    oxarCacheExporterMode mode_ = oxarCacheExport;
    CacheLevel server_;
    CacheLevel folder_;
    // The two forms of the area are independent: setting one neither changes nor clears the other.
    ComPtr<IEnvelope> area_envelope_;
    ComPtr<IGeometry> area_geometry_;
    CopyOptions options_;
    // These two are only kept for the client.
    VARIANT_BOOL spare_flag_ = VARIANT_FALSE;
    ComPtr<ITileCacheInfo> second_scheme_;
};

}  // namespace oxar::carto

/*
 * Declares a job whose direction, delete flag and two folders decide which of four routes
 * ExecuteHere takes. Callers set these first, then call Execute from the base class, which runs
 * the block here or passes the settings to a copy in a server through ConfigureServerCopy. A field
 * added here has to be considered in that method and in the two stream methods, whose order has to
 * match.
 */
#pragma once

#include "tilecache/cache_job.h"

namespace oxar::carto {

/// Packs the tile files of one block into a bundle, or unpacks them; in the delete pass, removes what it came from.
class ConvertCacheStorageFormatJob final : public CacheJob<IConvertCacheStorageFormatJob> {
public:
    OXAR_CLASS(ConvertCacheStorageFormatJob, CLSID_ConvertCacheStorageFormatJob);
    using CacheJob::CacheJob;

    HRESULT SetPacketSize(int32_t tiles) override { return Store(packet_size_, tiles); }
    HRESULT GetPacketSize(int32_t* tiles) override { return CopyOut(packet_size_, tiles); }
    // Each value but 0 counts as on, so 1 works as well as VARIANT_TRUE, which is -1.
    HRESULT SetDeletePass(VARIANT_BOOL on) override { return Store(delete_pass_, on != VARIANT_FALSE); }
    HRESULT GetDeletePass(VARIANT_BOOL* on) override { return CopyOut(delete_pass_, on); }
    HRESULT SetTileFormat(BSTR format) override { return Store(format_, format); }
    HRESULT GetTileFormat(BSTR* format) override { return CopyOut(format_, format); }
    HRESULT SetExplodedFolder(BSTR folder) override { return Store(exploded_folder_, folder); }
    HRESULT SetCompactFolder(BSTR folder) override { return Store(compact_folder_, folder); }
    HRESULT GetDirection(CacheConversion* direction) override { return CopyOut(direction_, direction); }
    HRESULT SetDirection(CacheConversion direction) override { return Store(direction_, direction); }
    HRESULT GetArea(IEnvelope** area) override { return area_.CopyTo(area); }
    // Null is refused with E_INVALIDARG and leaves the former area in place.
    HRESULT SetArea(IEnvelope* area) override { return StoreRequired(area_, area); }

private:
    HRESULT ExecuteHere(ITrackCancel* tracker) override;
    HRESULT ConfigureServerCopy(const ServerSession& server, IConvertCacheStorageFormatJob& copy) const override;
    void WriteOwnFields(StreamWriter& out) const override;
    void ReadOwnFields(StreamReader& in) override;

    HRESULT Compress(ITrackCancel* tracker);
    HRESULT DeleteTileFiles(ITrackCancel* tracker);
    HRESULT Decompress(ITrackCancel* tracker);
    HRESULT DeleteBundle() const;

    /// `handle(row, column)` answers S_FALSE for a tile that is not there. The others are counted.
    template <class Handle>
    HRESULT ForEachTile(ITrackCancel* tracker, const Handle& handle);
    FileSystemPath FindTileFile(int32_t row, int32_t column) const;

    // With the defaults, a job that is given only its folders packs PNG tiles.
    CacheConversion direction_ = CacheConversion::Compress;
    bool delete_pass_ = false;
    int32_t packet_size_ = 0;
    String format_ = u"PNG";
    // Both folders are needed in each direction; ExecuteHere answers E_FAIL while either is empty.
    String exploded_folder_;
    String compact_folder_;
    ComPtr<IEnvelope> area_;
};

}  // namespace oxar::carto

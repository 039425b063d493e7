/*
 * Declares a COM object that wraps one bundle, keeping beside it a copy of the bounds and a note
 * of whether there is a file to delete from.
 */
#pragma once

#include "framework/unknown.h"
#include "oxar/carto/tile_cache.h"
#include "platform/quire/bundle.h"

namespace oxar::carto {

/// The records of one bundle, for callers outside the component. It takes no lock.
class TilesTable final : public Implements<Unknown, ITilesTable> {
public:
    OXAR_CLASS(TilesTable, CLSID_TilesTable);
    using Implements::Implements;

    HRESULT Create(BSTR folder, BSTR unused, int32_t first_column, int32_t last_column, int32_t first_row,
                   int32_t last_row) override;
    HRESULT DeleteTile(BSTR unused_folder, int32_t unused_level, int32_t row, int32_t column) override;
    HRESULT Open(BSTR folder, int32_t first_row, int32_t first_column, VARIANT_BOOL read_only) override;
    HRESULT Close() override;
    HRESULT GetRecordId(int32_t row, int32_t column, int32_t* id) override;
    HRESULT PutTile(int32_t row, int32_t column, IUnknown* blob_stream) override;
    HRESULT GetTile(int32_t row, int32_t column, IMemoryBlobStream** bytes) override;
    // This and the next three answer with fixed results and do not touch the bundle.
    HRESULT NoOperation1() override { return S_OK; }
    HRESULT NoOperation2() override { return S_OK; }
    HRESULT GetZeroCount(int32_t* count) override { return CopyOut(0, count); }
    HRESULT ReportTrue(int32_t, int32_t, int32_t, VARIANT_BOOL* answer) override { return CopyOut(true, answer); }

private:
    // The component's own class, qualified because within this class the bare name means this
    // class.
    CacheUtils::TilesTable bundle_;
    /// The bounds outlast the file.
    TileRange bounds_{0, 0, 0, 0};
    // False until Create or Open is called and again once the last tile is deleted; DeleteTile
    // then has nothing to do.
    bool holds_file_ = false;
};

}  // namespace oxar::carto

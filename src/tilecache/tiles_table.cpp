/*
 * Passes tile operations on to one bundle and answers with bare result codes, without the error
 * details that the bundle leaves. Create or Open comes first and copies the bundle's bounds, from
 * which record ids are still worked out after Close. When a deletion removes the last tile, the
 * bundle is deleted from disk as well.
 */
#include "tilecache/tiles_table.h"

#include "oxar/com/errors.h"

namespace oxar::carto {
namespace {

/// The bundle files name the file at fault, but callers of this class are told only the code.
HRESULT Quietly(HRESULT result) {
    if (FAILED(result)) SetErrorInfo(0, nullptr);
    return result;
}

}  // namespace

HRESULT TilesTable::Create(BSTR folder, BSTR /*unused*/, int32_t first_column, int32_t last_column, int32_t first_row,
                           int32_t last_row) {
    // Set before the attempt, so after a failed one DeleteTile still asks the bundle instead of
    // answering S_OK at once.
    holds_file_ = true;
    OXAR_RETURN_IF_FAILED(Quietly(Guarded([&] {
        return bundle_.Create(View(folder), {first_column, first_row, last_column, last_row});
    })));
    return Store(bounds_, bundle_.GetBounds());
}

HRESULT TilesTable::Open(BSTR folder, int32_t first_row, int32_t first_column, VARIANT_BOOL read_only) {
    holds_file_ = true;
    OXAR_RETURN_IF_FAILED(Quietly(
        Guarded([&] { return bundle_.Open(View(folder), first_row, first_column, read_only != VARIANT_FALSE); })));
    return Store(bounds_, bundle_.GetBounds());
}

HRESULT TilesTable::Close() {
    bundle_.Close();
    return S_OK;
}

HRESULT TilesTable::DeleteTile(BSTR /*unused_folder*/, int32_t /*unused_level*/, int32_t row, int32_t column) {
    if (!holds_file_) return S_OK;
    if (bundle_.DeleteTile(row, column) != S_OK) return Quietly(E_FAIL);
    // After the last tile is gone, further deletions find no file and succeed without doing
    // anything.
    holds_file_ = bundle_.GetTileCount() > 0;
    if (!holds_file_) bundle_.DeleteOnDisk();
    SetErrorInfo(0, nullptr);
    return S_OK;
}

HRESULT TilesTable::GetRecordId(int32_t row, int32_t column, int32_t* id) {
    return CopyOut(CacheUtils::GetTileRecordId(bounds_, row, column), id);
}

HRESULT TilesTable::PutTile(int32_t row, int32_t column, IUnknown* blob_stream) {
    return Quietly(blob_stream ? bundle_.InsertTile(row, column, As<IMemoryBlobStream>(blob_stream)) : E_INVALIDARG);
}

HRESULT TilesTable::GetTile(int32_t row, int32_t column, IMemoryBlobStream** bytes) {
    OXAR_CLEAR_OUT(bytes);
    const auto stream = oxar::Create<IMemoryBlobStream>(CLSID_MemoryBlobStream);
    // Any failing code becomes E_FAIL, and the caller's pointer stays null.
    if (FAILED(Guarded([&] { return bundle_.QueryTile(row, column, stream); }))) return Quietly(E_FAIL);
    return stream.CopyTo(bytes);
}

}  // namespace oxar::carto

/// The map's spatial bookmarks.

#include <algorithm>

#include "framework/simple_enumerator.h"
#include "map/map.h"

namespace oxar::carto {

HRESULT Map::GetBookmarks(IEnumSpatialBookmark** bookmarks) {
    return EnumerateSnapshot(bookmarks_, bookmarks, AsUnknown());
}

HRESULT Map::AddBookmark(ISpatialBookmark* bookmark) {
    if (!bookmark) return E_POINTER;
    if (!bookmarks_.Add(bookmark)) return E_OUTOFMEMORY;
    return FireMapEvent(MapEventId::BookmarksChanged, Variant());
}

HRESULT Map::RemoveBookmark(ISpatialBookmark* bookmark) {
    const int32_t index = IndexOf(bookmarks_, bookmark);
    if (index < 0) return S_FALSE;
    bookmarks_.RemoveAt(1, index);
    return FireMapEvent(MapEventId::BookmarksChanged, Variant());
}

HRESULT Map::RemoveAllBookmarks() {
    if (bookmarks_.IsEmpty()) return S_OK;
    bookmarks_.ReleaseAndClear();
    return FireMapEvent(MapEventId::BookmarksChanged, Variant());
}

HRESULT Map::MoveBookmark(ISpatialBookmark* bookmark, int32_t index) {
    if (!bookmark) return E_POINTER;
    const int32_t from = IndexOf(bookmarks_, bookmark);
    if (from < 0 || !bookmarks_.HasIndex(index)) return E_INVALIDARG;
    MoveEntry(bookmarks_, from, index);
    return FireMapEvent(MapEventId::BookmarksChanged, Variant());
}

HRESULT Map::SortBookmarks(VARIANT_BOOL ascending) {
    std::stable_sort(bookmarks_.begin(), bookmarks_.end(), [ascending](ISpatialBookmark* a, ISpatialBookmark* b) {
        const int order =
            CompareNoCase(Get(a, &ISpatialBookmark::GetName).View(), Get(b, &ISpatialBookmark::GetName).View());
        return ascending == VARIANT_TRUE ? order < 0 : order > 0;
    });
    return FireMapEvent(MapEventId::BookmarksChanged, Variant());
}

}  // namespace oxar::carto

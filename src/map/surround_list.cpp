/// The scale bars, legends and other surrounds that belong to the map.

#include "map/map.h"

namespace oxar::carto {

HRESULT Map::GetMapSurroundCount(int32_t* count) {
    return CopyOut(surrounds_.Count(), count);
}

HRESULT Map::GetMapSurround(int32_t index, IMapSurround** surround) {
    OXAR_CLEAR_OUT(surround);
    // The result has been cleared by now, so a bad index leaves the caller with null.
    if (!surrounds_.HasIndex(index)) return E_INVALIDARG;
    return surrounds_[index].CopyTo(surround);
}

HRESULT Map::CreateMapSurround(IUID* class_id, IUnknown* source, IMapSurround** surround) {
    OXAR_CLEAR_OUT(surround);
    if (!class_id) return E_POINTER;
    // A source is cloned and stays unattached itself; only without one is the class created
    // afresh.
    const auto created = source ? CloneOf(source).As<IMapSurround>()
                                : Create<IMapSurround>(Get(As<IRawIdentifier>(class_id), &IRawIdentifier::GetGuid));
    if (created) AddMapSurround(created);
    return created.CopyTo(surround);
}

HRESULT Map::AddMapSurround(IMapSurround* surround) {
    if (!surround) return E_FAIL;
    // Adding a surround twice succeeds but keeps a single entry.
    if (IndexOf(surrounds_, surround) >= 0) return S_OK;
    if (!surrounds_.Add(surround)) return E_OUTOFMEMORY;
    // Only after the list has taken it, so a failed add leaves the surround without a map.
    surround->SetMap(this);
    return S_OK;
}

HRESULT Map::DeleteMapSurround(IMapSurround* surround) {
    const int32_t index = IndexOf(surrounds_, surround);
    if (index < 0) return S_FALSE;
    // Holds a reference of its own, as removing the entry may release the last other one before
    // SetMap is called.
    const auto departing = surrounds_[index];
    surrounds_.RemoveAt(1, index);
    departing->SetMap(nullptr);
    return S_OK;
}

HRESULT Map::ClearMapSurrounds() {
    // The list is emptied first, so a surround that calls back finds no entries, while the
    // temporary keeps each one alive through the loop.
    for (IMapSurround* surround : std::exchange(surrounds_, {})) surround->SetMap(nullptr);
    return S_OK;
}

}  // namespace oxar::carto

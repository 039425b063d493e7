/*
 * Sets up a table's field information and event connection points, and keeps its extensions in a
 * list addressed by position.
 */
#include "tables/standalone_table.h"

#include "oxar/suite/selection.h"

namespace oxar::carto {

StandaloneTable::StandaloneTable(IUnknown* outer)
    : StandaloneTableFaces(outer), field_infos_(Create<IFieldInfoSet>(CLSID_FieldInfoSet)) {
    AddConnectionPoint(ISelectionEvents::kIid);
    AddConnectionPoint(IDefinitionQueryEvents::kIid);
}

StandaloneTable::~StandaloneTable() {
    ListenToSchemaOf(nullptr);
}

HRESULT StandaloneTable::GetExtensionCount(int32_t* count) {
    return CopyOut(static_cast<int32_t>(extensions_.size()), count);
}

HRESULT StandaloneTable::GetExtension(int32_t index, IUnknown** extension) {
    OXAR_CLEAR_OUT(extension);
    // Valid indexes run from 0 to the count less one: with two extensions, 2 gives
    // DISP_E_BADINDEX.
    if (index < 0 || index >= std::ssize(extensions_)) return DISP_E_BADINDEX;
    return extensions_[index].CopyTo(extension);
}

HRESULT StandaloneTable::AddExtension(IUnknown* extension) {
    if (!extension) return E_POINTER;
    return Guarded([&] { return Store(extensions_.emplace_back(), extension); });
}

HRESULT StandaloneTable::RemoveExtension(int32_t index) {
    if (index < 0 || index >= std::ssize(extensions_)) return DISP_E_BADINDEX;
    // Later extensions move down by one, so indexes that a caller kept past this one go stale;
    // removing several is simplest from the end.
    extensions_.erase(extensions_.begin() + index);
    return S_OK;
}

}  // namespace oxar::carto

/// The relationship classes that lead to other tables, and the names of those that could not be opened.

#include <algorithm>

#include "framework/simple_enumerator.h"
#include "tables/datasets.h"
#include "tables/name_repair.h"
#include "tables/standalone_table.h"

namespace oxar::carto {
namespace {

/// A class that stands on both sides counts as the first.
bool PlaysRole(IObjectClass* object_class, IRelationshipClass* relate, RelationshipRole role) {
    const auto first = Get(relate, &IRelationshipClass::GetFirstClass);
    const auto second = Get(relate, &IRelationshipClass::GetSecondClass);
    if (!first || !second) return false;
    if (SameObject(first, object_class)) return role == RelationshipRole::Any || role == RelationshipRole::First;
    return SameObject(second, object_class) && (role == RelationshipRole::Any || role == RelationshipRole::Second);
}

}  // namespace

HRESULT StandaloneTable::GetRelationshipClasses(IEnumRelationshipClass** relates) {
    return EnumerateSnapshot(relates_, relates);
}

HRESULT StandaloneTable::FindRelationshipClasses(IObjectClass* object_class, RelationshipRole role,
                                                 IEnumRelationshipClass** relates) {
    OXAR_CLEAR_OUT(relates);
    if (!object_class) return E_POINTER;
    return Guarded([&] {
        auto matches = relates_;
        std::erase_if(matches, [&](IRelationshipClass* relate) { return !PlaysRole(object_class, relate, role); });
        return matches.empty() ? S_OK : EnumerateSnapshot(matches, relates);
    });
}

HRESULT StandaloneTable::AddRelateAt(IRelationshipClass* relate, size_t index) {
    if (!relate) return E_POINTER;
    // What has no name could not be saved.
    if (!Supports<IRelationshipClassName>(FullNameOf(relate))) return E_FAIL;
    for (size_t other = 0; other < relates_.size(); ++other) {
        if (other != index && relates_[other] == relate) return S_FALSE;
    }
    return Guarded([&] { return Store(index < relates_.size() ? relates_[index] : relates_.emplace_back(), relate); });
}

HRESULT StandaloneTable::RemoveRelate(IRelationshipClass* relate) {
    if (!relate) return E_POINTER;
    return std::erase(relates_, relate) > 0 ? S_OK : E_FAIL;
}

HRESULT StandaloneTable::RemoveAllRelates() {
    relates_.clear();
    return S_OK;
}

HRESULT StandaloneTable::GetRelateName(int32_t index, IRelationshipClassName** name) {
    if (!name) return E_INVALIDARG;
    *name = nullptr;
    if (index < 0 || index >= RelateNameCount()) return E_INVALIDARG;
    const auto found =
        index < std::ssize(relates_) ? FullNameOf(relates_[index]) : pending_relate_names_[index - relates_.size()];
    found.As<IRelationshipClassName>().CopyTo(name);
    return *name ? S_OK : E_FAIL;
}

HRESULT StandaloneTable::SetRelateName(int32_t index, IUnknown* name) {
    if (!name || index < 0 || index >= RelateNameCount()) return E_INVALIDARG;
    const auto relate = OpenAs<IRelationshipClass>(name);
    const ptrdiff_t pending_index = index - std::ssize(relates_);
    if (FAILED(pending_index < 0 ? AddRelateAt(relate, index) : AddRelate(relate))) return E_FAIL;
    if (pending_index >= 0) pending_relate_names_.erase(pending_relate_names_.begin() + pending_index);
    return S_OK;
}

void StandaloneTable::OpenPendingRelates(IName* hint) {
    std::erase_if(pending_relate_names_, [&](IName* name) {
        ReplacedPaths replaced;
        return SUCCEEDED(AddRelate(RepairDataSourceName(name, hint, replaced).As<IRelationshipClass>()));
    });
}

}  // namespace oxar::carto

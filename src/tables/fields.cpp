/// The fields that the table shows, and the information that it keeps for each.

#include "tables/standalone_table.h"

namespace oxar::carto {
namespace {

void InitFieldInfo(IField* field, IFieldInfo* info) {
    info->SetAlias(Get(field, &IField::GetAliasName));
    info->SetNumberFormat(DefaultFormatOfField(field));
}

}  // namespace

// A table without fields, such as an unbound one, counts 0 with S_OK; likewise GetField gives null
// and FindField -1, not a failure.
HRESULT StandaloneTable::GetFieldCount(int32_t* count) {
    OXAR_CLEAR_OUT(count);
    return fields_ ? fields_->GetFieldCount(count) : S_OK;
}

HRESULT StandaloneTable::GetField(int32_t index, IField** field) {
    OXAR_CLEAR_OUT(field);
    return fields_ ? fields_->GetField(index, field) : S_OK;
}

HRESULT StandaloneTable::FindField(BSTR name, int32_t* index) {
    OXAR_RETURN_IF_FAILED(CopyOut(-1, index));
    return fields_ ? fields_->FindField(name, index) : S_OK;
}

// The index counts fields, not entries. The entry is found by the field's name, since the set may
// hold its entries in another order.
HRESULT StandaloneTable::GetFieldInfo(int32_t index, IFieldInfo** info) {
    OXAR_CLEAR_OUT(info);
    ComPtr<IField> field;
    OXAR_RETURN_IF_FAILED(GetField(index, field.Put()));
    if (!field) return S_OK;
    const auto found = Get(field_infos_, &IFieldInfoSet::Find, Get(field, &IField::GetName));
    // The field exists but has no entry, which is an error, whereas the missing field above is
    // not.
    return found ? found.CopyTo(info) : E_INVALIDARG;
}

HRESULT StandaloneTable::IsDefaultFieldInfo(int32_t index, VARIANT_BOOL* is_default) {
    OXAR_CLEAR_OUT(is_default);
    ComPtr<IFieldInfo> info;
    ComPtr<IField> field;
    OXAR_RETURN_IF_FAILED(GetFieldInfo(index, info.Put()));
    OXAR_RETURN_IF_FAILED(GetField(index, field.Put()));
    if (!info || !field) return E_FAIL;
    return CopyOut(IsDefaultField(info, field), is_default);
}

HRESULT StandaloneTable::GetFieldInfoSet(IFieldInfoSet** infos) {
    OXAR_RETURN_IF_FAILED(field_infos_.CopyTo(infos));
    return field_infos_ ? S_OK : S_FALSE;
}

HRESULT StandaloneTable::SetFieldInfoSet(IFieldInfoSet* infos) {
    if (!infos) return E_INVALIDARG;
    // Equal counts, together with the search for each of our names below, make sure that the new
    // set describes the same fields. A set with one entry more or less is refused.
    if (Get(infos, &IFieldInfoSet::GetCount) != Get(field_infos_, &IFieldInfoSet::GetCount)) return E_FAIL;
    return Guarded([&] {
        for (const sMiniFieldInfo& entry : EntriesOf(field_infos_)) {
            if (!Get(infos, &IFieldInfoSet::Find, BString(entry.name))) return E_INVALIDARG;
        }
        // The entries go into a set of our own, so that adding to or removing from the caller's
        // set later does not change ours.
        const auto own = Create<IFieldInfoSet>(CLSID_FieldInfoSet);
        if (!own) return E_FAIL;
        ReplaceEntries(own, EntriesOf(infos));
        return Store(field_infos_, own);
    });
}

// Everything set for the fields is lost here, so callers that want to keep it take the entries
// first and reapply them, as OnFieldAdded does. S_FALSE means that no table is bound.
HRESULT StandaloneTable::RebuildFieldInfos() {
    ReplaceEntries(field_infos_, {});
    dirty_ = true;
    fields_ = Get(GetSearchTable(), &IClass::GetFields);
    if (!GetSearchTable()) return S_FALSE;
    if (SUCCEEDED(ReconcileFieldInfos())) return S_OK;
    // A table whose fields cannot be described cannot be shown.
    ResetBinding();
    pending_join_name_.Reset();
    return E_FAIL;
}

// With fields A, B, C and entries B, D, the entry D is removed, B stays as it is, and A and C get
// default entries. Existing entries are never reset.
HRESULT StandaloneTable::ReconcileFieldInfos() {
    if (!fields_) return S_OK;
    if (!field_infos_) return E_FAIL;
    // The loop runs over the list from EntriesOf, not over the set that it removes from.
    for (const sMiniFieldInfo& entry : EntriesOf(field_infos_)) {
        const BString name(entry.name);
        if (Get(fields_, &IFields::FindField, name) < 0) field_infos_->Remove(name);
    }
    const int32_t count = Get(fields_, &IFields::GetFieldCount);
    for (int32_t index = 0; index < count; ++index) {
        const auto field = Get(fields_, &IFields::GetField, index);
        const BString name = Get(field, &IField::GetName);
        if (Get(field_infos_, &IFieldInfoSet::Find, name)) continue;
        ComPtr<IFieldInfo> info;
        // Entries added before a failure stay in the set; RebuildFieldInfos answers the failure by
        // letting go of the table.
        OXAR_RETURN_IF_FAILED(Create(CLSID_FieldInfo, info));
        InitFieldInfo(field, info);
        field_infos_->Add(name, info);
    }
    return S_OK;
}

void StandaloneTable::ReapplyFieldInfos(const FieldInfoList& backup) {
    field_infos_ = ReapplyFieldInfo(field_infos_, backup, name_, display_table_ != nullptr);
}

HRESULT StandaloneTable::OnFieldAdded(BSTR) {
    return Guarded([&] {
        // Has to be taken before the rebuild, which empties the set. It is reapplied even if the
        // rebuild fails.
        const FieldInfoList backup = EntriesOf(field_infos_);
        const HRESULT result = RebuildFieldInfos();
        ReapplyFieldInfos(backup);
        return result;
    });
}

HRESULT StandaloneTable::OnFieldDeleted(BSTR name) {
    return Guarded([&] {
        // A collection of fields is a snapshot, and under a join the entry bears a qualified name.
        fields_ = Get(GetSearchTable(), &IClass::GetFields);
        ReconcileFieldInfos();
        // Reconciling removes nothing when the fields cannot be fetched, so the entry is also
        // removed by the name from the event.
        if (field_infos_) field_infos_->Remove(name);
        return S_OK;
    });
}

}  // namespace oxar::carto

/// The selection is a set of the base table, so it outlives any join.

#include "oxar/suite/selection.h"

#include "tables/standalone_table.h"

namespace oxar::carto {
namespace {

SetOperation OperationFor(SelectionMethod method) {
    switch (method) {
        case SelectionMethod::Subtract: return SetOperation::Difference;
        case SelectionMethod::Intersect: return SetOperation::Intersection;
        case SelectionMethod::Toggle: return SetOperation::SymmetricDifference;
        default: return SetOperation::Union;
    }
}

}  // namespace

void StandaloneTable::EnsureSelectionSet() {
    if (selection_set_) return;
    ReplaceSelectionSet(
        Get(base_table_, &ITable::Select, nullptr, SelectionType::Automatic, SelectionOption::Empty, nullptr));
}

/// Sinks see the new selection, but still the former answer of HasSelection.
void StandaloneTable::AnnounceSelection(bool has_selection) {
    FireSelectionChanged();
    has_selection_ = has_selection;
}

HRESULT StandaloneTable::FireSelectionChanged() {
    FireEvent(this, &ISelectionEvents::OnSelectionChanged);
    return S_OK;
}

HRESULT StandaloneTable::GetSelectionSet(ISelectionSet** set) {
    OXAR_CLEAR_OUT(set);
    EnsureSelectionSet();
    return selection_set_.CopyTo(set);
}

HRESULT StandaloneTable::SetSelectionSet(ISelectionSet* set) {
    ReplaceSelectionSet(set);
    ValidateSelectionSet();
    AnnounceSelection(set != nullptr);
    return S_OK;
}

HRESULT StandaloneTable::AddRowToSelection(IRow* row) {
    if (!row) return E_POINTER;
    EnsureSelectionSet();
    if (!selection_set_) return E_FAIL;
    int32_t id = 0;
    OXAR_RETURN_IF_FAILED(row->GetObjectId(&id));
    OXAR_RETURN_IF_FAILED(selection_set_->Add(id));
    derived_selection_set_.Reset();
    AnnounceSelection(true);
    return S_OK;
}

HRESULT StandaloneTable::SelectRows(IQueryFilter* filter, SelectionMethod method, VARIANT_BOOL just_one) {
    if (!base_table_) return E_FAIL;
    UpdateDatasourceForTimeDimension(filter);
    ComPtr<IQueryFilter> effective;
    OXAR_RETURN_IF_FAILED(MakeEffectiveFilter(filter, effective));

    ComPtr<ISelectionSet> found;
    const SelectionOption option = just_one ? SelectionOption::OnlyOne : SelectionOption::All;
    HRESULT result = Select(effective, SelectionType::Automatic, option, nullptr, found.Put());
    if (method != SelectionMethod::New) {
        OXAR_RETURN_IF_FAILED(result);
        EnsureSelectionSet();
        if (!selection_set_) return E_FAIL;
        const ComPtr<ISelectionSet> operand = found;
        result = selection_set_->Combine(operand, OperationFor(method), found.Put());
        OXAR_RETURN_IF_FAILED(result);
    }
    // A new selection replaces the old one even when its search failed.
    ReplaceSelectionSet(found);
    AnnounceSelection(true);
    return result;
}

HRESULT StandaloneTable::ClearSelection() {
    ReplaceSelectionSet(nullptr);
    has_selection_ = false;
    return FireSelectionChanged();
}

HRESULT StandaloneTable::GetDisplaySelectionSet(ISelectionSet** set) {
    if (!display_table_) return GetSelectionSet(set);
    OXAR_CLEAR_OUT(set);
    EnsureSelectionSet();
    if (selection_set_ && !derived_selection_set_) {
        const auto translator = Create<IJoinedSelectionSet>(CLSID_SelectionTranslator).As<ISelectionTranslator>();
        if (!translator) return E_INVALIDARG;
        if (FAILED(translator->Initialize(display_table_.As<IJoinedTable>(), selection_set_))) return E_FAIL;
        derived_selection_set_ = translator.As<ISelectionSet>();
    }
    return derived_selection_set_.CopyTo(set);
}

}  // namespace oxar::carto

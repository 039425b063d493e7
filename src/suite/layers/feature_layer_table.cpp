// A feature layer as a table: its effective filter, its join and its selection.
#include "oxar/com/errors.h"
#include "oxar/suite/selection.h"
#include "platform/lamina/time_helpers.h"
#include "suite/layers/feature_layer.h"
#include "suite/layers/feature_walk.h"

namespace oxar::suite {
namespace {

// Turns each request for rows into a call on the joined or the stored class, with the definition
// query and the time folded into a copy of the filter. Selecting runs through the same path:
// SelectDisplayTable finds the rows as shown, Select reduces them to the stored class, and
// SelectFeatures combines them with the current set. SetSelectionSet is where a new set is stored
// and announced, while AddRowToSelection changes the existing set and announces that itself. A
// join changes what the reads see but leaves the selection alone, since that is kept beneath the
// join.
constexpr int32_t kJoinKeepsAllRows = 0;

SetOperation OperationFor(SelectionMethod method) {
    switch (method) {
        case SelectionMethod::Subtract: return SetOperation::Difference;
        case SelectionMethod::Intersect: return SetOperation::Intersection;
        case SelectionMethod::Toggle: return SetOperation::SymmetricDifference;
        // Every method not named above adds to the selection. New would land here as well, but
        // SelectFeatures deals with it before asking for an operation.
        default: return SetOperation::Union;
    }
}

/// The same rows as a set of the table beneath any join.
ComPtr<ISelectionSet> BeneathJoin(ISelectionSet* set) {
    const auto joined = As<IJoinedSelectionSet>(set);
    // A set that is not of a join comes back as the same object, not a copy, so the layer then
    // shares it with whoever passed it in.
    return joined ? Get(joined, &IJoinedSelectionSet::GetSourceSelectionSet) : ComPtr<ISelectionSet>(set);
}

}  // namespace

// Defined here and not in the header, so it can be used only by the methods in this file; a use
// elsewhere would not link.
template <class Action>
HRESULT FeatureLayer::WithEffectiveFilter(IQueryFilter* filter, const Action& action) {
    const auto time = Get(As<IFilterTime>(filter), &IFilterTime::GetTimeValue).As<ITimeValue>();
    // The usual short way: with nothing to add, the caller's filter goes on as it is, even if it
    // is null.
    if (definition_.empty() && !time) return action(filter);

    // The additions go into a clone, because callers reuse their filters and would otherwise pile
    // up clauses from call to call. A null filter becomes a new one that holds just the layer's
    // own conditions.
    const auto effective = filter ? CloneOf(filter) : Create<IQueryFilter>(CLSID_QueryFilter);
    if (!effective) return E_FAIL;
    AddWhereClause(effective, definition_);
    // Does nothing for a null time, so a definition query alone also takes this path.
    OXAR_RETURN_IF_FAILED(RestrictFilterToTime(time, effective));
    return action(effective.Get());
}

HRESULT FeatureLayer::Search(IQueryFilter* filter, VARIANT_BOOL recycling, IFeatureCursor** cursor) {
    OXAR_CLEAR_OUT(cursor);
    return WithEffectiveFilter(
        filter, [&](IQueryFilter* rows) { return OnShown(&IFeatureClass::SearchFeatures, rows, recycling, cursor); });
}

HRESULT FeatureLayer::Search(IQueryFilter* filter, VARIANT_BOOL recycling, ICursor** cursor) {
    OXAR_CLEAR_OUT(cursor);
    return WithEffectiveFilter(filter,
                               [&](IQueryFilter* rows) { return OnShown(&ITable::Search, rows, recycling, cursor); });
}

HRESULT FeatureLayer::GetRowCount(IQueryFilter* filter, int32_t* count) {
    return WithEffectiveFilter(filter, [&](IQueryFilter* rows) { return OnShown(&ITable::GetRowCount, rows, count); });
}

HRESULT FeatureLayer::Update(IQueryFilter* filter, VARIANT_BOOL recycling, ICursor** cursor) {
    // The cursor is opened on the stored class, as its rows are meant to be written. They carry no
    // joined fields.
    return WithEffectiveFilter(filter,
                               [&](IQueryFilter* rows) { return OnStored(&ITable::Update, rows, recycling, cursor); });
}

HRESULT FeatureLayer::UpdateSearchedRows(IQueryFilter* filter, IRow* buffer) {
    return WithEffectiveFilter(filter,
                               [&](IQueryFilter* rows) { return OnStored(&ITable::UpdateSearchedRows, rows, buffer); });
}

HRESULT FeatureLayer::DeleteSearchedRows(IQueryFilter* filter) {
    // With a definition query set, a null filter deletes only the rows that meet the query; rows
    // the layer hides are kept.
    return WithEffectiveFilter(filter, [&](IQueryFilter* rows) { return OnStored(&ITable::DeleteSearchedRows, rows); });
}

HRESULT FeatureLayer::SelectDisplayTable(IQueryFilter* filter, SelectionType type, SelectionOption option,
                                         IWorkspace* scratch, ISelectionSet** selection) {
    OXAR_CLEAR_OUT(selection);
    // With a join open the result is a set of the joined table, and it must pass through
    // BeneathJoin before it is stored as the layer's selection.
    return WithEffectiveFilter(
        filter, [&](IQueryFilter* rows) { return OnShown(&ITable::Select, rows, type, option, scratch, selection); });
}

HRESULT FeatureLayer::Select(IQueryFilter* filter, SelectionType type, SelectionOption option, IWorkspace* scratch,
                             ISelectionSet** selection) {
    OXAR_CLEAR_OUT(selection);
    ComPtr<ISelectionSet> found;
    OXAR_RETURN_IF_FAILED(SelectDisplayTable(filter, type, option, scratch, found.Put()));
    return BeneathJoin(found).CopyTo(selection);
}

HRESULT FeatureLayer::SetDefinitionExpression(BSTR where) {
    // Stored first, because the Select below has to search under the new expression.
    definition_ = View(where);
    const int32_t selected = Get(selection_.set, &ISelectionSet::GetCount);
    if (selected == 0) return S_OK;

    // What the layer no longer shows cannot stay selected. A bad clause shows at the next search.
    ComPtr<ISelectionSet> shown;
    if (FAILED(Select(nullptr, SelectionType::Ids, SelectionOption::All, nullptr, shown.Put()))) return S_OK;
    const auto kept = Get(selection_.set, &ISelectionSet::Combine, shown, SetOperation::Intersection);
    // If 5 rows are selected and 3 meet the new expression, the set of 3 replaces the old one and
    // the change is announced. If all 5 meet it, the old set stays and no event is fired.
    return Get(kept, &ISelectionSet::GetCount) == selected ? S_OK : SetSelectionSet(kept);
}

HRESULT FeatureLayer::RestrictFilterToTime(ITimeValue* time, IQueryFilter* filter) {
    return RestrictFilterToTimeRelation(time, oxarTimeIncludesBothEnds, filter);
}

HRESULT FeatureLayer::RestrictFilterToTimeRelation(ITimeValue* time, oxarTimeRelation relation, IQueryFilter* filter) {
    if (!filter) return E_POINTER;
    // Without a time, or on a layer that does not use time, the filter is left exactly as it came
    // and the call succeeds.
    if (!time || !Get(this, &ITimeData::get_UseTime)) return S_OK;
    BString where;
    OXAR_RETURN_IF_FAILED(TimeHelpers::CreateWhereClauseForTime(time, Shown().As<ITable>(), this,
                                                                Get(this, &ITimeDataDisplay::get_TimeDataCumulative),
                                                                VARIANT_TRUE, relation, where.Put()));
    AddWhereClause(filter, where.View());
    // The clause stands for the time from here on; a search must not apply that again under another relation.
    if (const auto timed = As<IFilterTime>(filter)) timed->SetTimeValue(nullptr);
    return S_OK;
}

HRESULT FeatureLayer::RestrictFilterToTimeFilter(IUnknown* time_filter, IQueryFilter* filter) {
    // Comes before the argument is looked at, so a layer that does not use time accepts any object
    // here.
    if (!Get(this, &ITimeData::get_UseTime)) return S_OK;
    const auto source = As<IDisplayTimeFilter>(time_filter);
    if (!source) return E_INVALIDARG;
    return RestrictFilterToTimeRelation(Get(source, &IDisplayTime::GetTimeValue),
                                        Get(source, &IDisplayTimeFilter::GetTimeRelation), filter);
}

HRESULT FeatureLayer::GetJoinType(int32_t* type) {
    // The type is written in either case; S_FALSE tells the caller that no join is open, although
    // one may be remembered by name.
    OXAR_RETURN_IF_FAILED(CopyOut(join_.type, type));
    return join_.features ? S_OK : S_FALSE;
}

HRESULT FeatureLayer::GetJoinRelationshipClass(IRelationshipClass** relationship) {
    return Get(join_.features.As<IJoinedTable>(), &IJoinedTable::GetRelationshipClass).CopyTo(relationship);
}

HRESULT FeatureLayer::DisplayRelationshipClass(IRelationshipClass* relationship, int32_t type) {
    // A null relationship removes the join: class, name and type all go back to their defaults,
    // and reads return to the stored class.
    if (!relationship) return Store(join_, Join{});
    if (!source_.features) return NoData();
    // The layer's class may stand on either side of the relationship. The join runs forward if it
    // is the first class and backward if it is the second.
    const bool forward = SameObject(Get(relationship, &IRelationshipClass::GetFirstClass), source_.features);
    if (!forward && !SameObject(Get(relationship, &IRelationshipClass::GetSecondClass), source_.features)) {
        return ReportError(E_INVALIDARG, u"the relationship does not involve the layer's feature class");
    }

    ComPtr<IJoinFactory> factory;
    OXAR_RETURN_IF_FAILED(Create(CLSID_JoinFactory, factory));
    ComPtr<ITable> joined;
    // The last flag asks for rows without a match to be kept: type 0 passes true, any other type
    // false.
    OXAR_RETURN_IF_FAILED(factory->Join(relationship, ToVariantBool(forward), nullptr, nullptr, BString(u"*"),
                                        VARIANT_FALSE, ToVariantBool(type == kJoinKeepsAllRows), joined.Put()));
    // Assigned only after the join has been made, so a failure above leaves the previous join in
    // effect. The full name is kept along with the class so that the relationship can be found
    // again.
    join_ = {joined.As<IFeatureClass>(), Get(As<IDataset>(relationship), &IDataset::GetFullName), type};
    return S_OK;
}

HRESULT FeatureLayer::EnsureSelectionSet() {
    if (selection_.set) return S_OK;
    // Makes an empty set on the stored class, which gives Add and Combine something to work on. No
    // event is fired, since an empty set selects no more than a null one. Without a feature class
    // it fails, and the callers stop there.
    return OnStored(&ITable::Select, nullptr, SelectionType::Ids, SelectionOption::Empty, nullptr,
                    selection_.set.Put());
}

HRESULT FeatureLayer::SetSelectionSet(ISelectionSet* set) {
    // Clearing what is already clear is not a change and stays silent. Any other call fires the
    // event, even if the same set is passed again.
    if (!set && !selection_.set) return S_OK;
    selection_.set = BeneathJoin(set);
    return FireSelectionChanged();
}

HRESULT FeatureLayer::GetDisplaySelectionSet(ISelectionSet** set) {
    OXAR_CLEAR_OUT(set);
    // Without a join the stored and the displayed rows are the same, so the layer's own set is
    // handed out. With one, each call builds a new translator around it.
    if (!join_.features || !selection_.set) return selection_.set.CopyTo(set);
    ComPtr<ISelectionTranslator> translator;
    OXAR_RETURN_IF_FAILED(Create(CLSID_SelectionTranslator, translator));
    OXAR_RETURN_IF_FAILED(translator->Initialize(join_.features.As<IJoinedTable>(), selection_.set));
    return translator.As<ISelectionSet>().CopyTo(set);
}

HRESULT FeatureLayer::AddRowToSelection(IRow* row) {
    if (!row) return E_POINTER;
    OXAR_RETURN_IF_FAILED(EnsureSelectionSet());
    // Changes the set in place, so anyone holding it sees the new row. The event is fired once per
    // call: adding 100 rows one by one announces 100 changes.
    OXAR_RETURN_IF_FAILED(selection_.set->Add(Get(row, &IRow::GetObjectId)));
    return FireSelectionChanged();
}

HRESULT FeatureLayer::SelectFeatures(IQueryFilter* filter, SelectionMethod method, VARIANT_BOOL just_one) {
    ComPtr<ISelectionSet> found;
    // Limits what this search finds, not the size of the result: adding just one row to 5 selected
    // ones can give 6.
    const SelectionOption option = just_one ? SelectionOption::OnlyOne : SelectionOption::All;
    OXAR_RETURN_IF_FAILED(Select(filter, SelectionType::Ids, option, nullptr, found.Put()));
    if (method == SelectionMethod::New) return SetSelectionSet(found);

    OXAR_RETURN_IF_FAILED(EnsureSelectionSet());
    ComPtr<ISelectionSet> combined;
    // Combines into a new set, so the current one is untouched if this fails. With 1, 2, 3
    // selected and 3, 4 found, Subtract leaves 1, 2, Intersect leaves 3, Toggle gives 1, 2, 4, and
    // a union gives 1, 2, 3, 4.
    OXAR_RETURN_IF_FAILED(selection_.set->Combine(found, OperationFor(method), combined.Put()));
    return SetSelectionSet(combined);
}

HRESULT FeatureLayer::FireSelectionChanged() {
    // Also open to callers: one that has edited the set obtained from GetSelectionSet calls this
    // to let listeners know, since the layer does not notice such edits by itself.
    FireEvent(this, &ISelectionEvents::OnSelectionChanged);
    return S_OK;
}

}  // namespace oxar::suite

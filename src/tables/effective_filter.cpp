/// Every search is restricted three times: by the caller's clause, the definition query and a time.

#include "platform/lamina/time_helpers.h"
#include "tables/standalone_table.h"
#include "tables/where_clause.h"

namespace oxar::carto {
namespace {

// Null for a null filter, and for one that carries no time.
ComPtr<ITimeValue> TimeCarriedBy(IQueryFilter* filter) {
    return Get(As<IFilterTime>(filter), &IFilterTime::GetTimeValue).As<ITimeValue>();
}

/// Empty when the table has no time fields.
String TimeClause(StandaloneTable* table, ITimeValue* time, oxarTimeRelation relation) {
    const VARIANT_BOOL cumulative = Get(table, &TimeDataDisplay::get_TimeDataCumulative);
    // Only whether there is an offset is passed on: 0 gives false, 2.5 gives true.
    const VARIANT_BOOL offset = ToVariantBool(Get(table, &TimeDataDisplay::get_TimeOffset) != 0);
    BString clause;
    const HRESULT result = TimeHelpers::CreateWhereClauseForTime(time, Get(table, &IDisplayTable::GetDisplayTable),
                                                                 table, cumulative, offset, relation, clause.Put());
    return SUCCEEDED(result) ? String(clause) : String();
}

}  // namespace

// Changes the filter in place, so a caller that must spare its client's filter passes a clone, as
// MakeEffectiveFilter does. A time given as argument goes before the one that the filter carries.
void StandaloneTable::BuildEffectiveWhereClause(IQueryFilter* filter, ComPtr<ITimeValue> time,
                                                oxarTimeRelation relation) {
    if (!filter) return;
    if (!time) time = TimeCarriedBy(filter);
    // With nothing to add, the filter's own clause is not even rewritten.
    if (!time && definition_query_.empty()) return;
    const String own = Get(filter, &IQueryFilter::GetWhereClause);
    const String of_time = time ? TimeClause(this, time, relation) : String();
    // With POP > 100 in the filter, a definition query STATE = 5 and no time, the parts are those
    // two and an empty one.
    filter->SetWhereClause(BString(CombineWhereClauses({own, definition_query_, of_time})));
}

HRESULT StandaloneTable::MakeEffectiveFilter(IQueryFilter* filter, ComPtr<IQueryFilter>& effective) {
    // Success with `effective` still null means that no restriction applies. A null filter with a
    // definition query gets a new filter to carry the query.
    if (!filter && definition_query_.empty()) return S_OK;
    effective = filter ? CloneOf(filter) : Create<IQueryFilter>(CLSID_QueryFilter);
    // Going on without a filter would reach every row.
    if (!effective) return E_FAIL;
    BuildEffectiveWhereClause(effective);
    return S_OK;
}

HRESULT StandaloneTable::SetDefinitionQuery(BSTR where_clause) {
    if (View(where_clause) == definition_query_) return S_OK;
    // Stored before the events go out, so that listeners who ask for the query see the new one.
    // The selection is checked against it afterwards, and its event follows only if
    // ValidateSelectionSet says so.
    definition_query_ = View(where_clause);
    FireEvent(this, &IDefinitionQueryEvents::OnDefinitionQueryChanged, AsUnknown());
    if (ValidateSelectionSet()) FireSelectionChanged();
    return S_OK;
}

HRESULT StandaloneTable::ApplyDisplayFilter(IUnknown* time_source, IQueryFilter* filter) {
    // If the table does not use time, or the source has none, the definition query is still added.
    const auto display = UsesTime() ? As<IDisplayTime>(time_source) : nullptr;
    BuildEffectiveWhereClause(filter, Get(display, &IDisplayTime::GetTimeValue));
    return S_OK;
}

HRESULT StandaloneTable::RestrictFilterToTime(ITimeValue* time, IQueryFilter* filter) {
    return RestrictFilterToTimeRelation(time, oxarTimeIncludesBothEnds, filter);
}

HRESULT StandaloneTable::RestrictFilterToTimeRelation(ITimeValue* time, oxarTimeRelation relation,
                                                      IQueryFilter* filter) {
    // Unlike in ApplyDisplayFilter, a table that does not use time leaves the filter wholly
    // untouched, without the definition query.
    if (UsesTime()) BuildEffectiveWhereClause(filter, time, relation);
    return S_OK;
}

HRESULT StandaloneTable::RestrictFilterToTimeFilter(IUnknown* time_filter, IQueryFilter* filter) {
    // Comes before the check of the argument, so a table that does not use time accepts any
    // object, null included.
    if (!UsesTime()) return S_OK;
    const auto source = As<IDisplayTimeFilter>(time_filter);
    if (!source) return E_INVALIDARG;
    return RestrictFilterToTimeRelation(Get(source, &IDisplayTime::GetTimeValue),
                                        Get(source, &IDisplayTimeFilter::GetTimeRelation), filter);
}

}  // namespace oxar::carto

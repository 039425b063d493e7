/// Calls go to the joined table while there is one, except that update and insert cursors are the base table's.

#include "tables/standalone_table.h"

namespace oxar::carto {
namespace {

// An unbound table has a null target, and so answers E_FAIL. The target is not held here: a caller
// whose member may be released during the call passes a copy, as Delete does.
template <class Target, class Method, class... Arguments>
HRESULT Forward(const ComPtr<Target>& target, Method method, Arguments... arguments) {
    return target ? (target.Get()->*method)(arguments...) : E_FAIL;
}

}  // namespace

// For methods whose first argument is the filter. They get a clone with all restrictions, so the
// caller's filter stays as it was. If that cannot be made, the table is not called at all, which
// matters most for updating and deleting.
template <class Method, class... Arguments>
HRESULT StandaloneTable::FilteredTableCall(const ComPtr<ITable>& table, Method method, IQueryFilter* filter,
                                           Arguments... arguments) {
    ComPtr<IQueryFilter> effective;
    OXAR_RETURN_IF_FAILED(MakeEffectiveFilter(filter, effective));
    return Forward(table, method, effective.Get(), arguments...);
}

// Asks the table itself, whereas GetField and FindField answer from the collection kept in
// fields_. So an unbound table fails here, though it counts 0 fields there.
HRESULT StandaloneTable::GetFields(IFields** fields) {
    return Forward(GetSearchTable(), &ITable::GetFields, fields);
}

HRESULT StandaloneTable::HasObjectIds(VARIANT_BOOL* has) {
    return Forward(GetSearchTable(), &ITable::HasObjectIds, has);
}

HRESULT StandaloneTable::GetObjectIdFieldName(BSTR* name) {
    return Forward(GetSearchTable(), &ITable::GetObjectIdFieldName, name);
}

// The field information is not touched here; OnFieldAdded brings it up to date when the schema
// event arrives.
HRESULT StandaloneTable::AddField(IField* field) {
    return Forward(GetSearchTable(), &ITable::AddField, field);
}

HRESULT StandaloneTable::DeleteField(IField* field) {
    return Forward(GetSearchTable(), &ITable::DeleteField, field);
}

HRESULT StandaloneTable::AddIndex(IIndex* index) {
    return Forward(GetSearchTable(), &ITable::AddIndex, index);
}

HRESULT StandaloneTable::CreateRowBuffer(IRow** buffer) {
    return Forward(GetSearchTable(), &ITable::CreateRowBuffer, buffer);
}

// No filter takes part, so a row that the definition query hides can still be fetched by its id.
HRESULT StandaloneTable::GetRow(int32_t id, IRow** row) {
    return Forward(GetSearchTable(), &ITable::GetRow, id, row);
}

HRESULT StandaloneTable::UpdateSearchedRows(IQueryFilter* filter, IRow* buffer) {
    return FilteredTableCall(GetSearchTable(), &ITable::UpdateSearchedRows, filter, buffer);
}

// With a null filter and the definition query STATE = 5, only the rows of that state are deleted.
// With neither, the filter passed on is null and every row is meant.
HRESULT StandaloneTable::DeleteSearchedRows(IQueryFilter* filter) {
    return FilteredTableCall(GetSearchTable(), &ITable::DeleteSearchedRows, filter);
}

HRESULT StandaloneTable::GetRowCount(IQueryFilter* filter, int32_t* count) {
    // Done before the filter is cloned, and with the caller's own filter, which may be null.
    // Search does the same, so that the count agrees with the rows it yields.
    UpdateDatasourceForTimeDimension(filter);
    return FilteredTableCall(GetSearchTable(), &ITable::GetRowCount, filter, count);
}

HRESULT StandaloneTable::Search(IQueryFilter* filter, VARIANT_BOOL recycling, ICursor** cursor) {
    UpdateDatasourceForTimeDimension(filter);
    return FilteredTableCall(GetSearchTable(), &ITable::Search, filter, recycling, cursor);
}

// The cursor is the base table's even under a join, but the definition query still restricts the
// rows.
HRESULT StandaloneTable::Update(IQueryFilter* filter, VARIANT_BOOL recycling, ICursor** cursor) {
    return FilteredTableCall(base_table_, &ITable::Update, filter, recycling, cursor);
}

HRESULT StandaloneTable::Insert(VARIANT_BOOL buffered, ICursor** cursor) {
    return Forward(base_table_, &ITable::Insert, buffered, cursor);
}

// The rows are selected in the joined table, if there is one, so the filter may name joined
// fields. The result is then turned into a selection of the source table; SelectDisplayTable gives
// it without that step.
HRESULT StandaloneTable::Select(IQueryFilter* filter, SelectionType type, SelectionOption option, IWorkspace* scratch,
                                ISelectionSet** set) {
    OXAR_CLEAR_OUT(set);
    ComPtr<ISelectionSet> found;
    OXAR_RETURN_IF_FAILED(SelectDisplayTable(filter, type, option, scratch, found.Put()));
    found = SourceSelectionOf(found);
    // A selection that succeeds without yielding a set ends here as well.
    return found ? found.CopyTo(set) : E_FAIL;
}

HRESULT StandaloneTable::SearchDisplayTable(IQueryFilter* filter, VARIANT_BOOL recycling, ICursor** cursor) {
    return Search(filter, recycling, cursor);
}

HRESULT StandaloneTable::SelectDisplayTable(IQueryFilter* filter, SelectionType type, SelectionOption option,
                                            IWorkspace* scratch, ISelectionSet** set) {
    UpdateDatasourceForTimeDimension(filter);
    return FilteredTableCall(GetSearchTable(), &ITable::Select, filter, type, option, scratch, set);
}

// This and the other dataset calls describe the base table, even while a joined table is shown.
// Before binding they fail.
HRESULT StandaloneTable::GetFullName(IName** name) {
    return Forward(base_dataset_, &IDataset::GetFullName, name);
}

HRESULT StandaloneTable::GetSecondName(BSTR* name) {
    return Forward(base_dataset_, &IDataset::GetSecondName, name);
}

HRESULT StandaloneTable::GetDatasetType(DatasetType* type) {
    return Forward(base_dataset_, &IDataset::GetDatasetType, type);
}

HRESULT StandaloneTable::GetWorkspace(IWorkspace** workspace) {
    return Forward(base_dataset_, &IDataset::GetWorkspace, workspace);
}

HRESULT StandaloneTable::Delete() {
    // The map answers a deletion by dropping this table, and with it our reference to the dataset.
    return Forward(ComPtr(base_dataset_), &IDataset::Delete);
}

HRESULT StandaloneTable::GetSourceOptionFlag(VARIANT_BOOL* flag) {
    // A table that does not offer ITableSourceOption answers false, with S_OK.
    return CopyOut(Get(base_table_.As<ITableSourceOption>(), &ITableSourceOption::GetOptionFlag), flag);
}

HRESULT StandaloneTable::GetSourceOptionObject(IUnknown** object) {
    OXAR_CLEAR_OUT(object);
    const auto option = base_table_.As<ITableSourceOption>();
    // With the flag off there is no object to give, which is a success with null.
    if (!Get(option, &ITableSourceOption::GetOptionFlag)) return S_OK;
    return Get(option, &ITableSourceOption::GetOptionObject).CopyTo(object);
}

}  // namespace oxar::carto

/// Short ways to reach data by path. Failures leave error text that names the file or layer.
#pragma once

#include <vector>

#include "oxar/com/errors.h"
#include "oxar/com/properties.h"
#include "oxar/com/runtime.h"
#include "oxar/suite/geodatabase.h"

namespace oxar {

/// `path` is any source that GDAL reads, or "memory:NAME".
inline HRESULT OpenWorkspace(std::u16string_view path, ComPtr<IWorkspace>& workspace) {
    ComPtr<IWorkspaceFactory> factory;
    OXAR_RETURN_IF_FAILED(Create(CLSID_FileWorkspaceFactory, factory));
    return factory->Open(BString(path), 0, workspace.Put());
}

/// Makes an empty GeoPackage (".gpkg") or in-memory workspace; fails when it exists.
inline HRESULT CreateWorkspace(std::u16string_view path, ComPtr<IWorkspace>& workspace) {
    ComPtr<IWorkspaceFactory> factory;
    OXAR_RETURN_IF_FAILED(Create(CLSID_FileWorkspaceFactory, factory));
    return factory->Create(BString(path), workspace.Put());
}

/// Without a `name`, opens the source's first table or feature class.
inline HRESULT OpenTable(std::u16string_view path, std::u16string_view name, ComPtr<ITable>& table) {
    ComPtr<IWorkspace> workspace;
    OXAR_RETURN_IF_FAILED(OpenWorkspace(path, workspace));
    const BString chosen =
        name.empty() ? Get(Get(workspace, &IWorkspace::GetTableNames), &INameList::GetItem, 0) : BString(name);
    if (chosen.IsEmpty()) return ReportError(E_FAIL, std::u16string(path) + u" holds no table");
    return workspace.As<IFeatureWorkspace>()->OpenTable(chosen, table.Put());
}

/// Without a `name`, opens the source's first feature class.
inline HRESULT OpenFeatureClass(std::u16string_view path, std::u16string_view name,
                                ComPtr<IFeatureClass>& feature_class) {
    ComPtr<IWorkspace> workspace;
    OXAR_RETURN_IF_FAILED(OpenWorkspace(path, workspace));
    const auto tables = workspace.As<IFeatureWorkspace>();
    if (!name.empty()) return tables->OpenFeatureClass(BString(name), feature_class.Put());
    const auto names = Get(workspace, &IWorkspace::GetTableNames);
    for (int32_t i = 0; i < Get(names, &INameList::GetCount); ++i) {
        feature_class =
            Get(tables, &IFeatureWorkspace::OpenTable, Get(names, &INameList::GetItem, i)).As<IFeatureClass>();
        if (feature_class) return S_OK;
    }
    return ReportError(E_FAIL, std::u16string(path) + u" holds no features");
}

/// Names a dataset, which need not exist yet. `kind` is CLSID_TableName or CLSID_FeatureClassName.
inline ComPtr<IDatasetName> MakeDatasetName(REFCLSID kind, std::u16string_view path, std::u16string_view name) {
    const auto workspace = Create<IWorkspaceName>(CLSID_WorkspaceName);
    auto dataset = Create<IDatasetName>(kind);
    if (!workspace || !dataset) return nullptr;
    workspace->SetPath(BString(path));
    dataset->SetWorkspaceName(workspace);
    dataset->SetName(BString(name));
    return dataset;
}

inline ComPtr<IQueryFilter> MakeQueryFilter(std::u16string_view where_clause) {
    auto filter = Create<IQueryFilter>(CLSID_QueryFilter);
    if (filter) filter->SetWhereClause(BString(where_clause));
    return filter;
}

/// None for a null collection.
inline std::vector<ComPtr<IField>> ListFields(IFields* fields) {
    std::vector<ComPtr<IField>> list(Get(fields, &IFields::GetFieldCount));
    for (int32_t index = 0; auto& field : list) field = Get(fields, &IFields::GetField, index++);
    return list;
}

/// A field's position in a table, a cursor or a collection of fields; -1 when it cannot be found.
template <class Pointer>
int32_t IndexOfField(const Pointer& owner, std::u16string_view name) {
    int32_t index = -1;
    return owner && SUCCEEDED(owner->FindField(BString(name), &index)) ? index : -1;
}

/// As IndexOfField, and a field that a join qualifies by its table's name is found by its bare name as well, as
/// drawing and labelling find it.
inline int32_t IndexOfFieldIgnoringQualifier(IFields* fields, std::u16string_view name) {
    const int32_t index = IndexOfField(fields, name);
    const auto qualified = As<IQualifiedFields>(fields);
    int32_t bare = -1;
    if (index >= 0 || !qualified || FAILED(qualified->FindFieldIgnoringQualifier(BString(name), nullptr, &bare)))
        return index;
    return bare;
}

inline ComPtr<IFieldEdit> MakeField(std::u16string_view name, FieldType type) {
    auto field = Create<IFieldEdit>(CLSID_Field);
    if (!field) return nullptr;
    field->SetName(BString(name));
    field->SetType(type);
    return field;
}

/// A null reference is an unknown system.
inline ComPtr<IFieldEdit> MakeShapeField(std::u16string_view name, GeometryType type, ISpatialReference* reference) {
    const auto definition = Create<IGeometryDefEdit>(CLSID_GeometryDef);
    auto field = MakeField(name, FieldType::Geometry);
    if (!definition || !field) return nullptr;
    definition->SetGeometryType(type);
    definition->SetSpatialReference(reference);
    field->SetGeometryDef(definition);
    return field;
}

/// The id that the data gives a row, as its id field holds it: a data's own id may be too large for a row id, which
/// then is one given to it.
inline std::u16string RowIdText(IRow* row) {
    int32_t id = -1, index = -1;
    ComPtr<IFields> fields;
    ComPtr<ITable> table;
    BString name;
    Variant value;
    if (!row || FAILED(row->GetObjectId(&id))) return u"";
    if (SUCCEEDED(row->GetFields(fields.Put())) && SUCCEEDED(row->GetTable(table.Put())) && table &&
        SUCCEEDED(table->GetObjectIdFieldName(name.Put())) && SUCCEEDED(fields->FindField(name, &index)) &&
        index >= 0 && SUCCEEDED(row->GetValue(index, &value)) && value.HasValue()) {
        return value.ToText();
    }
    const std::string digits = std::to_string(id);
    return {digits.begin(), digits.end()};
}

}  // namespace oxar

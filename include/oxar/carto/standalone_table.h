/// The table that a map shows beside its layers. Besides these interfaces it answers ITable and IDataset, those of
/// data_layers.h and time.h, and IPersistStream; it fires ISelectionEvents and IDefinitionQueryEvents.
#pragma once

#include "oxar/com/unknown.h"

namespace oxar {

struct IDisplayExpression;
struct IField;
struct IFieldInfo;
struct IFieldInfoSet;
struct IJoinName;
struct IQueryFilter;
struct IRelationshipClass;
struct IRelationshipClassName;
struct IRow;
struct ITable;

inline constexpr CLSID CLSID_StandaloneTable = ParseGuid("EE7C5047-E3DB-11D3-A096-00C04F6BC626");

// The join types of IDisplayRelationshipClass. Any other value acts as the second.
inline constexpr int32_t kJoinKeepAllRows = 0;
inline constexpr int32_t kJoinMatchingRows = 1;

/// A table without geometry that a map shows beside its layers.
struct IStandaloneTable : IUnknown {
    OXAR_INTERFACE_ID("FFC6B179-E3EC-11D3-A096-00C04F6BC626");

    virtual HRESULT GetName(BSTR* name) = 0;  // 3
    virtual HRESULT SetName(BSTR name) = 0;   // 4
    /// The base table; null while none is bound.
    virtual HRESULT GetTable(ITable** table) = 0;  // 5
    /// The join and the relates follow to the new table. Null unbinds, but remembers the data source.
    virtual HRESULT SetTable(ITable* table) = 0;       // 6
    virtual HRESULT IsValid(VARIANT_BOOL* valid) = 0;  // 7
    virtual HRESULT GetDisplayField(BSTR* field) = 0;  // 8
    /// E_FAIL for an unknown field, and while the display expression is more than a field.
    virtual HRESULT SetDisplayField(BSTR field) = 0;  // 9
};

/// The text by which a row is shown.
struct IDisplayString : IUnknown {
    OXAR_INTERFACE_ID("8D090ACB-8C9E-4343-A3CC-F9DA9BE3C401");

    /// The table's own object, not a copy. Until one is set, it names the display field.
    virtual HRESULT GetDisplayExpression(IDisplayExpression** expression) = 0;  // 3
    virtual HRESULT SetDisplayExpression(IDisplayExpression* expression) = 0;   // 4
    /// The expression's value for the row, without formatting tags.
    virtual HRESULT FindDisplayString(IRow* row, BSTR* text) = 0;  // 5
};

/// The fields of the table as it is shown, and how each is presented.
struct ITableFields : IUnknown {
    OXAR_INTERFACE_ID("E5966B0A-E3D9-11D3-A096-00C04F6BC626");

    virtual HRESULT GetFieldCount(int32_t* count) = 0;                   // 3
    virtual HRESULT GetField(int32_t index, IField** field) = 0;         // 4
    virtual HRESULT GetFieldInfo(int32_t index, IFieldInfo** info) = 0;  // 5
    /// -1 and S_OK when there is no such field.
    virtual HRESULT FindField(BSTR name, int32_t* index) = 0;  // 6
};

/// The order in which the fields are presented.
struct IOrderedLayerFields : IUnknown {
    OXAR_INTERFACE_ID("A95F6059-7909-4D31-A66B-2220ADC6615F");

    virtual HRESULT GetFieldInfoSet(IFieldInfoSet** infos) = 0;  // 3
    /// The set must have the same names as the present one. Its order and its objects are taken over.
    virtual HRESULT SetFieldInfoSet(IFieldInfoSet* infos) = 0;  // 4
};

/// Whether the presentation of a field has been changed.
struct ILayerFieldsAdmin : IUnknown {
    OXAR_INTERFACE_ID("76B2333C-EA24-40EF-B1D1-1E44F3A9FDB8");

    virtual HRESULT IsDefaultFieldInfo(int32_t index, VARIANT_BOOL* is_default) = 0;  // 3
};

/// The where clause that every search of the table is restricted by.
struct ITableDefinition : IUnknown {
    OXAR_INTERFACE_ID("7E078FF6-4B77-414E-90A9-8BB352DD1608");

    virtual HRESULT GetDefinitionQuery(BSTR* where_clause) = 0;  // 3
    /// Rows that the clause hides leave the selection.
    virtual HRESULT SetDefinitionQuery(BSTR where_clause) = 0;  // 4
    /// Always null: a standalone table is defined by its query alone.
    virtual HRESULT GetDefinitionObject(IUnknown** object) = 0;  // 5
};

/// Outgoing event of a table whose definition query changed.
struct IDefinitionQueryEvents : IUnknown {
    OXAR_INTERFACE_ID("78C6D12C-634E-495E-86B5-17A5D89FB06A");

    virtual HRESULT OnDefinitionQueryChanged(IUnknown* table) = 0;  // 3
};

/// For clients that search the display table themselves.
struct IDisplayTableImpl : IUnknown {
    OXAR_INTERFACE_ID("AABA7423-6648-4475-8719-1AA4A3E9D92E");

    /// Adds the definition query to the filter, in place, and the time of `time_source` (an IDisplayTime, or null)
    /// while the table uses time.
    virtual HRESULT ApplyDisplayFilter(IUnknown* time_source, IQueryFilter* filter) = 0;  // 3
    /// These two pass on the base table's ITableSourceOption.
    virtual HRESULT GetSourceOptionFlag(VARIANT_BOOL* flag) = 0;   // 4
    virtual HRESULT GetSourceOptionObject(IUnknown** object) = 0;  // 5
};

/// Whether a selection was made, even an empty one.
struct ITableSelection2 : IUnknown {
    OXAR_INTERFACE_ID("DD645EEF-73F9-4B10-8F99-F71136F138BC");

    virtual HRESULT HasSelection(VARIANT_BOOL* has) = 0;  // 3
};

/// Changes the relates: the relationship classes that lead from the table to others without joining them.
struct IRelationshipClassCollectionEdit : IUnknown {
    OXAR_INTERFACE_ID("B725DE95-FF76-11D3-A0B5-00C04F6BC626");

    /// S_FALSE when the table has it already.
    virtual HRESULT AddRelate(IRelationshipClass* relate) = 0;     // 3
    virtual HRESULT RemoveRelate(IRelationshipClass* relate) = 0;  // 4
    virtual HRESULT RemoveAllRelates() = 0;                        // 5
};

/// The join by its name, which is there also while the join's data cannot be opened.
struct IDataSourceHelperJoins : IUnknown {
    OXAR_INTERFACE_ID("D19C48B1-7D31-4238-8A8D-8B2F1F574EB4");

    virtual HRESULT HasJoins(VARIANT_BOOL* has) = 0;    // 3
    virtual HRESULT GetJoinName(IJoinName** name) = 0;  // 4
    virtual HRESULT SetJoinName(IUnknown* name) = 0;    // 5
};

/// The relates by their names: first the open ones, then those whose data could not be opened.
struct IDataSourceHelperRelates : IUnknown {
    OXAR_INTERFACE_ID("2570881A-F13E-4C57-8D13-43AC89781541");

    virtual HRESULT HasRelates(VARIANT_BOOL* has) = 0;                                // 3
    virtual HRESULT GetRelateNameCount(int32_t* count) = 0;                           // 4
    virtual HRESULT GetRelateName(int32_t index, IRelationshipClassName** name) = 0;  // 5
    virtual HRESULT SetRelateName(int32_t index, IUnknown* name) = 0;                 // 6
};

/// A switch that is kept for the host, and not saved.
struct IDataLayerBackground : IUnknown {
    OXAR_INTERFACE_ID("56EC8556-503F-4BE5-ADF9-BAF2EDD8911F");

    virtual HRESULT GetBackgroundFlag(VARIANT_BOOL* flag) = 0;  // 3
    virtual HRESULT SetBackgroundFlag(VARIANT_BOOL flag) = 0;   // 4
};

/// A text that is kept and saved for the host.
struct ITableGeneralPropertiesImpl : IUnknown {
    OXAR_INTERFACE_ID("085FF932-0921-4752-A2C7-34ABBC48FBE4");

    virtual HRESULT GetGeneralProperty(BSTR* text) = 0;  // 3
    virtual HRESULT SetGeneralProperty(BSTR text) = 0;   // 4
};

/// Objects that are kept for the host, and saved when they can be. A bad index gives DISP_E_BADINDEX.
struct ITableExtensions : IUnknown {
    OXAR_INTERFACE_ID("5E0CB456-F494-4C34-9396-1197C3AFA734");

    virtual HRESULT GetExtensionCount(int32_t* count) = 0;                  // 3
    virtual HRESULT GetExtension(int32_t index, IUnknown** extension) = 0;  // 4
    virtual HRESULT AddExtension(IUnknown* extension) = 0;                  // 5
    virtual HRESULT RemoveExtension(int32_t index) = 0;                     // 6
};

}  // namespace oxar

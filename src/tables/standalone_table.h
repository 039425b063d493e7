/// The table without geometry that a map shows. It holds no rows: it is a base table, seen through a join, a
/// definition query and a time, and the names by which all of these are found again.
#pragma once

#include <vector>

#include "framework/connection_points.h"
#include "oxar/carto/standalone_table.h"
#include "oxar/suite/symbols.h"
#include "platform/lamina/extension_helper.h"
#include "platform/lamina/field_infos.h"
#include "platform/lamina/internal_layer_base.h"
#include "platform/lamina/time_data.h"

namespace oxar {
class StreamReader;
class StreamWriter;
}  // namespace oxar

namespace oxar::carto {

class ReplacedPaths;
struct IdRun;
struct SourceChange;

// clang-format off
using StandaloneTableFaces = Implements<ConnectionPointContainer,
    Mixin<CInternalLayerBase>, Mixin<TimeData>, Mixin<TimeTableDefinition>, Mixin<TimeDataDisplay>,
    Mixin<TimeDimensionDefinition>,
    IStandaloneTable, IDisplayString, IDisplayFieldNameAdmin, IDisplayTable, IDisplayRelationshipClass, ITableFields,
    IPersistStream, Inherited<IPersist>, IDocumentVersionSupport, IRelationshipClassCollection,
    IRelationshipClassCollectionEdit, ITable, Inherited<IClass>, IDataset, ITableSelection, ITableSelection2,
    IObjectClassSchemaEvents, IDataLayer, IDataLayer2, IAttributeTable, ITableDefinition, ITableGeneralPropertiesImpl,
    Inherited<IPrevDefExpressionImpl>, IOrderedLayerFields, ILayerFieldsAdmin, IDataLayerBackground, IDisplayTableImpl,
    IDataSourceHelperJoins, IDataSourceHelperRelates, ITimeDisplayTable2, Inherited<ITimeDisplayTable>,
    ITableExtensions, Inherited<ITimeData2>, Inherited<ITimeData>, Inherited<ITimeTableDefinition>,
    Inherited<ITimeDimensionDefinition>, Inherited<ITimeDataDisplay>>;
// clang-format on

class StandaloneTable final : public StandaloneTableFaces {
public:
    OXAR_CLASS(StandaloneTable, CLSID_StandaloneTable);
    explicit StandaloneTable(IUnknown* outer = nullptr);
    ~StandaloneTable() override;

    // What is only kept: standalone_table.cpp.
    virtual HRESULT GetStoredObject(IColor** object) { return stored_object_.CopyTo(object); }
    virtual HRESULT SetStoredObject(IColor* object) { return Store(stored_object_, object); }
    HRESULT GetName(BSTR* name) override { return CopyOut(name_, name); }
    HRESULT SetName(BSTR name) override { return Store(name_, name); }
    HRESULT GetBackgroundFlag(VARIANT_BOOL* flag) override { return CopyOut(background_flag_, flag); }
    HRESULT SetBackgroundFlag(VARIANT_BOOL flag) override { return Store(background_flag_, flag); }
    HRESULT GetGeneralProperty(BSTR* text) override { return CopyOut(general_property_, text); }
    HRESULT SetGeneralProperty(BSTR text) override { return Store(general_property_, text); }
    HRESULT GetExtensionCount(int32_t* count) override;
    HRESULT GetExtension(int32_t index, IUnknown** extension) override;
    HRESULT AddExtension(IUnknown* extension) override;
    HRESULT RemoveExtension(int32_t index) override;

    // The data source: binding.cpp.
    HRESULT GetTable(ITable** table) override { return base_table_.CopyTo(table); }
    HRESULT GetAttributeTable(ITable** table) override { return GetTable(table); }
    HRESULT SetTable(ITable* table) override;
    HRESULT IsValid(VARIANT_BOOL* valid) override { return CopyOut(base_table_ != nullptr, valid); }
    HRESULT GetDataSourceName(IName** name) override { return data_source_name_.CopyTo(name); }
    HRESULT SetDataSourceName(IName* name) override;
    HRESULT IsDataSourceSupported(IName* name, VARIANT_BOOL* supported) override;
    HRESULT Connect(IName* hint, VARIANT_BOOL* connected) override;
    HRESULT Disconnect() override { return SetTable(nullptr); }
    HRESULT GetRelativeBase(BSTR* folder) override { return CopyOut(relative_base_, folder); }
    HRESULT SetRelativeBase(BSTR folder) override { return Store(relative_base_, folder); }
    HRESULT InWorkspace(IWorkspace* workspace, VARIANT_BOOL* inside) override;

    // Passing calls on to the tables that hold the rows: forwarding.cpp.
    HRESULT GetFields(IFields** fields) override;
    HRESULT HasObjectIds(VARIANT_BOOL* has) override;
    HRESULT GetObjectIdFieldName(BSTR* name) override;
    HRESULT AddField(IField* field) override;
    HRESULT DeleteField(IField* field) override;
    HRESULT AddIndex(IIndex* index) override;
    HRESULT CreateRowBuffer(IRow** buffer) override;
    HRESULT GetRow(int32_t id, IRow** row) override;
    HRESULT UpdateSearchedRows(IQueryFilter* filter, IRow* buffer) override;
    HRESULT DeleteSearchedRows(IQueryFilter* filter) override;
    HRESULT GetRowCount(IQueryFilter* filter, int32_t* count) override;
    HRESULT Search(IQueryFilter* filter, VARIANT_BOOL recycling, ICursor** cursor) override;
    HRESULT Update(IQueryFilter* filter, VARIANT_BOOL recycling, ICursor** cursor) override;
    HRESULT Insert(VARIANT_BOOL buffered, ICursor** cursor) override;
    HRESULT Select(IQueryFilter* filter, SelectionType type, SelectionOption option, IWorkspace* scratch,
                   ISelectionSet** set) override;
    HRESULT SearchDisplayTable(IQueryFilter* filter, VARIANT_BOOL recycling, ICursor** cursor) override;
    HRESULT SelectDisplayTable(IQueryFilter* filter, SelectionType type, SelectionOption option, IWorkspace* scratch,
                               ISelectionSet** set) override;
    HRESULT GetFullName(IName** name) override;
    HRESULT GetSecondName(BSTR* name) override;
    HRESULT GetDatasetType(DatasetType* type) override;
    HRESULT GetWorkspace(IWorkspace** workspace) override;
    HRESULT Delete() override;
    HRESULT GetSourceOptionFlag(VARIANT_BOOL* flag) override;
    HRESULT GetSourceOptionObject(IUnknown** object) override;

    // The definition query and time: effective_filter.cpp.
    HRESULT GetDefinitionQuery(BSTR* where_clause) override { return CopyOut(definition_query_, where_clause); }
    HRESULT SetDefinitionQuery(BSTR where_clause) override;
    HRESULT GetDefinitionObject(IUnknown** object) override { return CopyOut<IUnknown>(nullptr, object); }
    HRESULT ApplyDisplayFilter(IUnknown* time_source, IQueryFilter* filter) override;
    HRESULT RestrictFilterToTime(ITimeValue* time, IQueryFilter* filter) override;
    HRESULT RestrictFilterToTimeRelation(ITimeValue* time, oxarTimeRelation relation, IQueryFilter* filter) override;
    HRESULT RestrictFilterToTimeFilter(IUnknown* time_filter, IQueryFilter* filter) override;

    // selection.cpp
    HRESULT GetSelectionSet(ISelectionSet** set) override;
    HRESULT SetSelectionSet(ISelectionSet* set) override;
    HRESULT AddRowToSelection(IRow* row) override;
    HRESULT SelectRows(IQueryFilter* filter, SelectionMethod method, VARIANT_BOOL just_one) override;
    HRESULT ClearSelection() override;
    HRESULT FireSelectionChanged() override;
    HRESULT HasSelection(VARIANT_BOOL* has) override { return CopyOut(has_selection_, has); }
    HRESULT GetDisplaySelectionSet(ISelectionSet** set) override;

    // join.cpp
    HRESULT GetDisplayTable(ITable** table) override { return GetSearchTable().CopyTo(table); }
    HRESULT GetJoinType(int32_t* type) override;
    HRESULT GetJoinRelationshipClass(IRelationshipClass** join) override {
        return join_relationship_class_.CopyTo(join);
    }
    HRESULT DisplayRelationshipClass(IRelationshipClass* join, int32_t type) override;
    HRESULT HasJoins(VARIANT_BOOL* has) override {
        return CopyOut(join_relationship_class_ || pending_join_name_, has);
    }
    HRESULT GetJoinName(IJoinName** name) override;
    HRESULT SetJoinName(IUnknown* name) override;

    // relates.cpp
    HRESULT GetRelationshipClasses(IEnumRelationshipClass** relates) override;
    HRESULT FindRelationshipClasses(IObjectClass* object_class, RelationshipRole role,
                                    IEnumRelationshipClass** relates) override;
    HRESULT AddRelate(IRelationshipClass* relate) override { return AddRelateAt(relate, relates_.size()); }
    HRESULT RemoveRelate(IRelationshipClass* relate) override;
    HRESULT RemoveAllRelates() override;
    HRESULT HasRelates(VARIANT_BOOL* has) override { return CopyOut(RelateNameCount() > 0, has); }
    HRESULT GetRelateNameCount(int32_t* count) override { return CopyOut(RelateNameCount(), count); }
    HRESULT GetRelateName(int32_t index, IRelationshipClassName** name) override;
    HRESULT SetRelateName(int32_t index, IUnknown* name) override;

    // fields.cpp
    HRESULT GetFieldCount(int32_t* count) override;
    HRESULT GetField(int32_t index, IField** field) override;
    HRESULT GetFieldInfo(int32_t index, IFieldInfo** info) override;
    HRESULT FindField(BSTR name, int32_t* index) override;
    HRESULT IsDefaultFieldInfo(int32_t index, VARIANT_BOOL* is_default) override;
    HRESULT GetFieldInfoSet(IFieldInfoSet** infos) override;
    HRESULT SetFieldInfoSet(IFieldInfoSet* infos) override;
    HRESULT OnFieldAdded(BSTR name) override;
    HRESULT OnFieldDeleted(BSTR name) override;
    HRESULT OnSchemaChanged() override { return S_OK; }

    // display_string.cpp
    HRESULT GetDisplayField(BSTR* field) override { return CopyOut(display_field_, field); }
    HRESULT SetDisplayField(BSTR field) override;
    HRESULT GetDisplayExpression(IDisplayExpression** expression) override;
    HRESULT SetDisplayExpression(IDisplayExpression* expression) override;
    HRESULT FindDisplayString(IRow* row, BSTR* text) override;

    // persistence.cpp
    HRESULT IsDirty() override { return dirty_ ? S_OK : S_FALSE; }
    HRESULT Load(IStream* stream) override;
    HRESULT Save(IStream* stream, BOOL clear_dirty) override;
    HRESULT GetSizeMax(uint64_t* size) override;
    HRESULT IsSupportedAtVersion(int32_t, VARIANT_BOOL* supported) override { return CopyOut(true, supported); }
    HRESULT GetSubstituteForVersion(int32_t, IUnknown** substitute) override {
        return CopyOut<IUnknown>(nullptr, substitute);
    }

private:
    /// The joined table while a join is in force, else the base table, else null.
    ComPtr<ITable> GetSearchTable() const { return display_table_ ? display_table_ : base_table_; }

    HRESULT BindBaseTable(ITable* table);
    /// Lets go of the data, but not of the names by which it can be found again.
    void ResetBinding();
    void ListenToSchemaOf(ITable* table);
    /// Finds the pending join's class, or the data source when no join is pending.
    ComPtr<IUnknown> LookupDataSource(IName* hint, ReplacedPaths& replaced);
    HRESULT Reconnect(IName* hint);

    /// Adds the definition query and the time to the filter's own clause. Without a `time` the filter's own counts.
    void BuildEffectiveWhereClause(IQueryFilter* filter, ComPtr<ITimeValue> time = nullptr,
                                   oxarTimeRelation relation = oxarTimeIncludesBothEnds);
    /// The same on a copy, which stays null when nothing restricts the rows.
    HRESULT MakeEffectiveFilter(IQueryFilter* filter, ComPtr<IQueryFilter>& effective);
    template <class Method, class... Arguments>
    HRESULT FilteredTableCall(const ComPtr<ITable>& table, Method method, IQueryFilter* filter, Arguments... arguments);
    bool UsesTime() { return Get(this, &TimeData::get_UseTime); }

    void EnsureSelectionSet();
    void AnnounceSelection(bool has_selection);

    /// Does nothing when that very join is in force.
    HRESULT RebuildJoin(IRelationshipClass* join, int32_t type);
    /// Leaves the field information to the caller. After a failure no join is in force.
    HRESULT BuildJoin(IRelationshipClass* join);
    void ShowJoinedTable(ITable* joined, IRelationshipClass* join);

    /// Replaces the relate at `index`, or appends when that is their count.
    HRESULT AddRelateAt(IRelationshipClass* relate, size_t index);
    int32_t RelateNameCount() const { return static_cast<int32_t>(relates_.size() + pending_relate_names_.size()); }
    /// Makes relates of the pending names that can be opened now, if need be with the help of the hint.
    void OpenPendingRelates(IName* hint);

    /// Gives every field default information.
    HRESULT RebuildFieldInfos();
    /// Keeps the information of the fields that exist, and gives the others defaults.
    HRESULT ReconcileFieldInfos();
    void ReapplyFieldInfos(const FieldInfoList& backup);

    /// Follows the display field to its name in the table that is shown now.
    void FixDisplayField();
    void RenameDisplayField(String field);
    ComPtr<IDisplayExpression> EnsureDisplayExpression();

    // Following a new base table: repointing.cpp.
    HRESULT RepointJoinChain(const SourceChange& change);
    void ReconnectPendingJoin(const SourceChange& change);
    void RepointRelates(ITable* old_display_table, const SourceChange& change);
    void ReconnectPendingRelates(const SourceChange& change);

    /// Reads into a new table, whose names all stay unopened.
    void ReadItems(StreamReader& in, int16_t version, std::vector<IdRun>& selected);
    /// Takes over what `stored` has read, and opens its names.
    HRESULT Restore(StandaloneTable& stored, int16_t version, const std::vector<IdRun>& selected);
    HRESULT RestoreJoin(IName* name);
    void WriteItems(StreamWriter& out, int16_t version, BOOL clear_dirty);
    void WriteName(StreamWriter& out, IName* name) const;

    String name_;
    bool dirty_ = false;

    ComPtr<ITable> base_table_;
    ComPtr<IDataset> base_dataset_;
    /// Outlives the binding, so that the table can be saved and connected again.
    ComPtr<IName> data_source_name_;
    String relative_base_;
    ComPtr<IConnectionPointContainer> schema_event_source_;
    ComPtr<IConnectionHelper> schema_event_connector_;

    /// The joined table; null while no join is in force.
    ComPtr<ITable> display_table_;
    int32_t join_type_ = kJoinKeepAllRows;
    std::vector<ComPtr<IRelationshipClass>> relates_;
    // What a document named but could not be opened. It is saved again, and opened when the data is back.
    ComPtr<IName> pending_join_name_;
    std::vector<ComPtr<IName>> pending_relate_names_;

    /// Those of the search table.
    ComPtr<IFields> fields_;
    ComPtr<IFieldInfoSet> field_infos_;  ///< Null where its class is not installed; no table can be bound then.
    String display_field_;
    bool expression_set_by_client_ = false;

    bool has_selection_ = false;
    VARIANT_BOOL background_flag_ = VARIANT_FALSE;
    String general_property_;
    ComPtr<IColor> stored_object_;
    ExtensionList extensions_;
};

}  // namespace oxar::carto

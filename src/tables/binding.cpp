/// Binding to a base table, letting go of it, and finding it again.

#include "platform/lamina/expression_helper.h"
#include "tables/datasets.h"
#include "tables/name_repair.h"
#include "tables/name_rewriting.h"
#include "tables/standalone_table.h"

namespace oxar::carto {
namespace {

// The alias is read only from a table that also offers IAliasedTable. Without one, or with an
// empty alias, the dataset name is used, so the result is empty only if that is empty too.
String DefaultNameOf(ITable* table) {
    const auto aliased = Supports<IAliasedTable>(table) ? As<IObjectClass>(table) : nullptr;
    const String alias = Get(aliased, &IObjectClass::GetAliasName);
    return alias.empty() ? DatasetNameOf(table) : alias;
}

}  // namespace

HRESULT StandaloneTable::SetTable(ITable* table) {
    if (!table) {
        ResetBinding();
        return S_OK;
    }
    return Guarded([&] {
        // Taken before anything is rebound: making the join anew replaces display_table_, while
        // RepointRelates still needs the former one.
        const ComPtr<ITable> old_display_table = display_table_;
        SourceChange change;
        change.old_name = data_source_name_;
        // The old names have to be noted before BindBaseTable overwrites both members. With no
        // dataset bound, as when only a stored name is known, the dataset name comes from that.
        change.old_dataset = base_dataset_ ? Get(base_dataset_, &IDataset::GetSecondName)
                                           : Get(data_source_name_.As<IDatasetName>(), &IDatasetName::GetName);

        OXAR_RETURN_IF_FAILED(BindBaseTable(table));
        EnsureSelectionSet();
        OXAR_RETURN_IF_FAILED(base_dataset_->GetFullName(change.new_name.Put()));
        change.new_dataset = DatasetNameOf(table);
        change.syntax = SqlSyntaxOf(table);

        // A join that is still waiting to be opened goes before the chain of a joined table
        // already shown. With neither there is no join to carry over.
        if (pending_join_name_) {
            ReconnectPendingJoin(change);
        } else if (old_display_table) {
            OXAR_RETURN_IF_FAILED(RepointJoinChain(change));
        }
        RepointRelates(old_display_table, change);
        ReconnectPendingRelates(change);

        // Chosen last, so that the default comes from the joined table if there is one. A display
        // field that is already set is never replaced here.
        if (BString field; display_field_.empty() &&
                           SUCCEEDED(ExpressionHelper::GetDefaultDisplayField(GetSearchTable(), field.Put()))) {
            RenameDisplayField(field);
        }
        return S_OK;
    });
}

HRESULT StandaloneTable::BindBaseTable(ITable* table) {
    // Both are checked before a member changes, so this failure leaves the former binding whole.
    const auto name = FullNameOf(table);
    // Without a set of field information there is nothing to show the fields by.
    if (!name || !field_infos_) return E_FAIL;
    base_table_ = table;
    base_dataset_ = As<IDataset>(table);
    data_source_name_ = name;
    // A name that is already there survives binding to another table.
    if (name_.empty()) name_ = DefaultNameOf(table);

    // The old selection belongs to the former table. SetTable asks for a new set as soon as this
    // returns.
    ReplaceSelectionSet(nullptr);
    has_selection_ = false;
    ListenToSchemaOf(table);
    dirty_ = true;
    // A joined table stays in force, with its fields, until it has been made anew on the new table.
    fields_ = Get(GetSearchTable(), &IClass::GetFields);
    if (!fields_) return RebuildFieldInfos();
    // Reconciling, unlike rebuilding, keeps the entries of fields that the new table has too, with
    // their aliases and formats.
    ReconcileFieldInfos();
    return S_OK;
}

// data_source_name_ and pending_join_name_ are left alone, since Connect needs them to find the
// data again.
void StandaloneTable::ResetBinding() {
    ListenToSchemaOf(nullptr);
    base_table_.Reset();
    base_dataset_.Reset();
    // Has to follow the release of base_table_, because it fetches fields_ anew from whatever
    // table is left to search.
    ShowJoinedTable(nullptr, nullptr);
    ReplaceSelectionSet(nullptr);
    has_selection_ = false;
    RenameDisplayField({});
    ReplaceEntries(field_infos_, {});
    dirty_ = true;
}

/// The connector subscribes in our place, so that the base table does not keep us alive.
void StandaloneTable::ListenToSchemaOf(ITable* table) {
    // The member is cleared as it is read, so a return further down leaves no source that would be
    // unadvised twice.
    if (const auto former = std::exchange(schema_event_source_, nullptr))
        schema_event_connector_->UnadviseSource(former);
    const auto source = As<IConnectionPointContainer>(table);
    if (!source) return;
    if (!schema_event_connector_ && FAILED(Create(CLSID_SchemaEventsHelper, schema_event_connector_))) return;
    schema_event_connector_->AdviseSource(static_cast<IObjectClassSchemaEvents*>(this), IObjectClassSchemaEvents::kIid,
                                          source);
    schema_event_source_ = source;
}

// The name is opened at once. If that fails, or gives something other than a table, the present
// binding stays as it is.
HRESULT StandaloneTable::SetDataSourceName(IName* name) {
    if (!name) return E_POINTER;
    ComPtr<IUnknown> object;
    OXAR_RETURN_IF_FAILED(name->Open(object.Put()));
    const auto table = object.As<ITable>();
    return table ? SetTable(table) : E_FAIL;
}

// The test is a real opening, so a table that cannot be reached at the moment counts as
// unsupported.
HRESULT StandaloneTable::IsDataSourceSupported(IName* name, VARIANT_BOOL* supported) {
    if (!name || !supported) return E_POINTER;
    return CopyOut(OpenAs<ITable>(name) != nullptr, supported);
}

HRESULT StandaloneTable::InWorkspace(IWorkspace* workspace, VARIANT_BOOL* inside) {
    // The check for null keeps an unbound table, which has no workspace either, from matching a
    // null argument.
    return CopyOut(workspace && SameObject(Get(base_dataset_, &IDataset::GetWorkspace), workspace), inside);
}

// S_FALSE with false means that there is no name to go by; a failure code means that the name led
// to no table. A table already bound answers true without being opened again.
HRESULT StandaloneTable::Connect(IName* hint, VARIANT_BOOL* connected) {
    OXAR_CLEAR_OUT(connected);
    if (!base_table_) {
        if (!data_source_name_) return S_FALSE;
        OXAR_RETURN_IF_FAILED(Guarded([&] { return Reconnect(hint); }));
    }
    return CopyOut(true, connected);
}

ComPtr<IUnknown> StandaloneTable::LookupDataSource(IName* hint, ReplacedPaths& replaced) {
    return RepairDataSourceName(pending_join_name_ ? pending_join_name_ : data_source_name_, hint, replaced);
}

HRESULT StandaloneTable::Reconnect(IName* hint) {
    ReplacedPaths replaced;
    const auto found = LookupDataSource(hint, replaced);
    const auto join = found.As<IRelationshipClass>();
    // A join name opens as a relationship class, which is not a table to bind to, so the base
    // table is then looked up by its own name.
    const auto table = As<ITable>(join ? RepairDataSourceName(data_source_name_, hint, replaced) : found);
    if (!table) return E_FAIL;

    // The document's field information is that of the joined table, and binding the base table alone would drop it.
    const FieldInfoList loaded = EntriesOf(field_infos_);
    OXAR_RETURN_IF_FAILED(SetTable(table));
    // Reached only once the table is bound. On the returns above, the destructor of `replaced`
    // puts the former paths back into the names.
    replaced.KeepNewPaths();
    if (join) {
        // BuildJoin clears the pending name on success, so one that is still set means the joined
        // table has yet to be made. Making it empties the field information, which is why the
        // loaded entries go back in afterwards and are then matched to the fields.
        if (pending_join_name_) OXAR_RETURN_IF_FAILED(RebuildJoin(join, join_type_));
        ReplaceEntries(field_infos_, loaded);
        ReconcileFieldInfos();
    }
    OpenPendingRelates(hint);
    return S_OK;
}

}  // namespace oxar::carto

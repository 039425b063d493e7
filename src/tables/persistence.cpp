/// The table's stream. It is read whole before anything changes, so a damaged one leaves the table as it was; data that
/// cannot be opened is no damage.

#include "framework/kx_clone.h"
#include "oxar/suite/basics.h"
#include "oxar/suite/selection_environment.h"
#include "tables/datasets.h"
#include "tables/selection_ids.h"
#include "tables/standalone_table.h"

namespace oxar::carto {
namespace {

/// The stream versions, by what each brought.
enum Version : int16_t {
    kWithRelates = 2,
    kWithSelection = 3,
    kWithJoinName = 4,
    kWithJoinType = 5,
    kWithName = 6,
    kOnlyWithRetiredText = 7,
    kWithDefinitionQuery = 9,
    kWithPreJoinExpressions = 10,
    kWithDisplayExpression = 11,
    kWithTime = 12,
    kWithoutRetiredObjects = 13,
    kWithExtensions = 14,
    kNewestVersion = kWithExtensions,
};

constexpr int16_t kVersionForDocument[] = {kWithDefinitionQuery,    kWithDefinitionQuery,   kWithDefinitionQuery,
                                           kWithPreJoinExpressions, kWithoutRetiredObjects, kWithExtensions};

FieldInfoList ReadFieldInfos(StreamReader& in) {
    FieldInfoList entries;
    for (int32_t left = in.Get<int32_t>(); left > 0 && in.Ok(); --left) {
        sMiniFieldInfo entry;
        in.Read(entry.name, entry.info);
        if (!entry.name.empty() && entry.info) entries.push_back(std::move(entry));
    }
    return entries;
}

std::vector<ComPtr<IName>> ReadRelateNames(StreamReader& in) {
    std::vector<ComPtr<IName>> names;
    for (int32_t left = in.Get<int32_t>(); left > 0 && in.Ok(); --left) {
        if (const auto name = in.Get<ComPtr<IRelationshipClassName>>().As<IName>()) names.push_back(name);
    }
    return names;
}

void SkipRetiredObjects(StreamReader& in) {
    ComPtr<IUnknown> dropped;
    in.Get<int16_t>();
    in.ReadOrSkip(dropped).ReadOrSkip(dropped);
}

/// Whoever opens the document must be asked for what the data source's connection file does not hold.
void MarkMissingCredentials(IName* source, IWorkspace* workspace) {
    if (!Supports<IRepointableName>(source) || !Supports<IConnectionFileWorkspace>(workspace)) return;
    const auto workspace_name = Get(As<IDatasetName>(source), &IDatasetName::GetWorkspaceName);
    const auto mark = workspace_name.As<IWorkspaceNameCredentials>();
    const BString path = Get(workspace_name, &IWorkspaceName::GetPath);
    if (!mark || path.IsEmpty()) return;

    const auto properties =
        Get(Get(workspace, &IWorkspace::GetWorkspaceFactory), &IWorkspaceFactory::ReadConnectionProperties, path);
    const auto lacks = [&](const WCHAR* key) {
        return !Get(properties, &IPropertySet::GetProperty, BString(key)).HasValue();
    };
    if (properties && (lacks(u"PASSWORD") || lacks(u"USER"))) mark->SetNeedsCredentials(VARIANT_TRUE);
}

bool SelectionsAreSaved() {
    return Get(Create<ISelectionPersistenceSetting>(CLSID_SelectionEnvironment),
               &ISelectionPersistenceSetting::GetSaveSelections);
}

}  // namespace

HRESULT StandaloneTable::GetSizeMax(uint64_t* size) {
    OXAR_CLEAR_OUT(size);
    return E_NOTIMPL;
}

HRESULT StandaloneTable::Save(IStream* stream, BOOL clear_dirty) {
    if (!stream) return E_POINTER;
    return Guarded([&] {
        StreamWriter out(stream, clear_dirty);
        const int16_t version = out.WriteVersion(kVersionForDocument);
        if (!out.Ok()) return E_FAIL;
        WriteItems(out, version, clear_dirty);
        return out.Result();
    });
}

void StandaloneTable::WriteItems(StreamWriter& out, int16_t version, BOOL clear_dirty) {
    MarkMissingCredentials(data_source_name_, Get(base_dataset_, &IDataset::GetWorkspace));
    WriteName(out, data_source_name_);

    const FieldInfoList entries = EntriesOf(field_infos_);
    out.Write(static_cast<int32_t>(entries.size()));
    for (const sMiniFieldInfo& entry : entries) out.Write(entry.name, entry.info);
    out.Write(display_field_);

    out.Write(RelateNameCount());
    for (IRelationshipClass* relate : relates_) WriteName(out, FullNameOf(relate));
    for (IName* name : pending_relate_names_) WriteName(out, name);

    out.Write(stored_object_);
    WriteSelectionIds(out, selection_set_ && SelectionsAreSaved() ? selection_set_ : nullptr);
    out.Write(join_type_);
    WriteName(out, join_relationship_class_ ? FullNameOf(join_relationship_class_) : pending_join_name_);
    out.Write(name_, definition_query_);

    IStream* const stream = out.Stream();
    if (out.Ok() && version >= kWithPreJoinExpressions) out.Check(WritePreJoinDefExpressions(stream, relative_base_));
    if (version >= kWithTime) {
        out.Write(general_property_, display_expression_properties_);
        if (out.Ok()) out.Check(SaveTimeData(stream, clear_dirty));
        if (out.Ok()) out.Check(SaveTimeTableDefinition(stream, clear_dirty));
        if (out.Ok()) out.Check(SaveTimeDimensionDefinition(stream, clear_dirty));
        if (out.Ok()) out.Check(SaveTimeDataDisplay(stream, clear_dirty));
    }
    if (out.Ok() && version >= kWithExtensions)
        out.Check(ExtensionHelper::SaveExtensions(extensions_, stream, clear_dirty));
}

/// It is a copy that is made relative, so the table's own names keep their full paths.
void StandaloneTable::WriteName(StreamWriter& out, IName* name) const {
    ComPtr<IUnknown> written = name;
    if (name && !relative_base_.empty()) {
        out.Check(CloneViaMemoryStream(name, written.Put()));
        ConvertToRelativePath(relative_base_, written.As<IName>());
    }
    out.Write(written);
}

HRESULT StandaloneTable::Load(IStream* stream) {
    if (!stream) return E_POINTER;
    return Guarded([&] {
        StreamReader in(stream);
        const int16_t version = in.ReadVersion(kNewestVersion);
        if (!in.Ok()) return E_FAIL;
        const auto stored = Make<StandaloneTable>();
        std::vector<IdRun> selected;
        stored->ReadItems(in, version, selected);
        return in.Ok() ? Restore(*stored, version, selected) : in.Result();
    });
}

void StandaloneTable::ReadItems(StreamReader& in, int16_t version, std::vector<IdRun>& selected) {
    // Without its source's name the table is merely unbound.
    in.ReadOrSkip(data_source_name_);
    ReplaceEntries(field_infos_, ReadFieldInfos(in));
    in.Read(display_field_);
    if (version >= kWithRelates) pending_relate_names_ = ReadRelateNames(in);
    if (version >= kWithSelection) selected = ReadSelectionIds(in.Read(stored_object_));
    if (version >= kWithJoinType) in.Read(join_type_);
    if (version >= kWithJoinName) in.Read(pending_join_name_);
    if (version >= kWithName) in.Read(name_);
    if (version == kOnlyWithRetiredText) in.Get<String>();
    if (version >= kWithDefinitionQuery) in.Read(definition_query_);

    IStream* const stream = in.Stream();
    if (in.Ok() && version >= kWithPreJoinExpressions) in.Check(ReadPreJoinDefExpressions(stream));
    if (version >= kWithDisplayExpression) {
        in.Read(general_property_, display_expression_properties_);
        if (version < kWithoutRetiredObjects) SkipRetiredObjects(in);
    }
    if (version >= kWithTime) {
        if (in.Ok()) in.Check(LoadTimeData(stream));
        if (in.Ok()) in.Check(LoadTimeTableDefinition(stream));
        if (in.Ok()) in.Check(LoadTimeDimensionDefinition(stream));
        if (in.Ok()) in.Check(LoadTimeDataDisplay(stream));
    }
    if (in.Ok() && version >= kWithExtensions) in.Check(ExtensionHelper::LoadExtensions(extensions_, stream));
}

HRESULT StandaloneTable::Restore(StandaloneTable& stored, int16_t version, const std::vector<IdRun>& selected) {
    ResetBinding();
    pending_join_name_.Reset();
    pending_relate_names_.clear();
    relates_.clear();
    data_source_name_ = stored.data_source_name_;
    if (const auto table = OpenAs<ITable>(data_source_name_)) SetTable(table);

    if (version >= kWithName) name_ = stored.name_;
    ReplaceEntries(field_infos_, EntriesOf(stored.field_infos_));
    display_field_ = stored.display_field_;
    display_expression_properties_ = stored.display_expression_properties_;
    expression_set_by_client_ = false;
    definition_query_ = stored.definition_query_;
    pre_join_def_expressions_ = stored.pre_join_def_expressions_;
    general_property_ = stored.general_property_;
    stored_object_ = stored.stored_object_;
    extensions_ = stored.extensions_;
    TimeData::operator=(stored);
    TimeTableDefinition::operator=(stored);
    TimeDimensionDefinition::operator=(stored);
    TimeDataDisplay::operator=(stored);

    pending_relate_names_ = stored.pending_relate_names_;
    OpenPendingRelates(nullptr);

    has_selection_ = !selected.empty();
    if (has_selection_ && selection_set_) AddSelectedIds(selection_set_, base_table_, selected);

    join_type_ = stored.join_type_;
    const HRESULT result = RestoreJoin(stored.pending_join_name_);
    ReconcileFieldInfos();
    return result;
}

HRESULT StandaloneTable::RestoreJoin(IName* name) {
    if (Supports<IRelationshipClassName>(name)) pending_join_name_ = name;
    const auto join = base_table_ ? OpenAs<IRelationshipClass>(name) : nullptr;
    return join ? BuildJoin(join) : S_OK;
}

}  // namespace oxar::carto

#include "suite/geodatabase/workspace.h"

#include <algorithm>
#include <filesystem>
#include <mutex>

#include "oxar/suite/cancel.h"
#include "suite/geodatabase/lists.h"
#include "suite/geodatabase/names.h"
#include "suite/geodatabase/search_area.h"
#include "suite/geodatabase/stored_table.h"

namespace oxar::suite::data {
namespace {

/// The open workspaces by thread and source. It is shared because the last reference to a workspace may be dropped
/// by another thread than the one that used it, and after that one has ended.
class OpenWorkspaces {
public:
    static OpenWorkspaces& Instance() {
        static auto* const instance = new OpenWorkspaces;  // outlives workspaces that are released at exit
        return *instance;
    }

    ComPtr<Workspace> Find(const std::string& identity) {
        const std::lock_guard lock(mutex_);
        const auto found = workspaces_.find({ThisThread(), identity});
        return found == workspaces_.end() ? nullptr : found->second;
    }

    void Add(const std::string& identity, Workspace* workspace) {
        const std::lock_guard lock(mutex_);
        workspaces_[{ThisThread(), identity}] = workspace;
    }

    void Remove(const Workspace* workspace) {
        const std::lock_guard lock(mutex_);
        std::erase_if(workspaces_, [&](const auto& entry) { return entry.second == workspace; });
    }

private:
    /// Unlike a thread's id, this is never used again.
    static uint64_t ThisThread() {
        static std::atomic<uint64_t> threads = 0;
        thread_local const uint64_t number = ++threads;
        return number;
    }

    std::mutex mutex_;
    std::map<std::pair<uint64_t, std::string>, Workspace*> workspaces_;
};

}  // namespace

ComPtr<Workspace> Workspace::Open(const std::string& path) {
    Source source(path);
    if (!source.MayExist()) Fail("cannot open " + source.label + ": it does not exist", STG_E_FILENOTFOUND);
    const std::string identity = source.Identity();
    auto workspace = OpenWorkspaces::Instance().Find(identity);
    if (!workspace) {
        workspace = Make<Workspace>(std::move(source));
        OpenWorkspaces::Instance().Add(identity, workspace);
    }
    return workspace;
}

ComPtr<Workspace> Workspace::CreateNew(const std::string& path) {
    const Source planned(path);
    if (planned.MayExist()) Fail("cannot create " + planned.label + ": it exists already");
    Connection::CreateStore(planned.gdal_path, planned.label);
    Source source(path);
    const std::string identity = source.Identity();
    const auto workspace = Make<Workspace>(std::move(source), true);
    OpenWorkspaces::Instance().Add(identity, workspace);
    return workspace;
}

Workspace::Workspace(Source source, bool fresh)
    : source_(std::move(source)), connection_(source_.gdal_path, source_.label, fresh) {
    AddConnectionPoint(IWorkspaceEvents::kIid);
    AddConnectionPoint(IWorkspaceEvents2::kIid);
}

void Workspace::FinalRelease() {
    OpenWorkspaces::Instance().Remove(this);
}

Connection& Workspace::Store() {
    if (deleted_) Fail(source_.label + " has been deleted");
    return connection_;
}

void Workspace::Forget(const StoredTable& table) {
    std::erase_if(tables_, [&](const auto& entry) { return entry.second == &table; });
}

void Workspace::OnChanged(StoredTable& table) {
    FireEvent(this, &IWorkspaceEvents2::OnDatasetChanged, &table);
}

void Workspace::OnDeleted(StoredTable& table) {
    const ComPtr<StoredTable> keep_alive = &table;
    Forget(table);
    FireEvent(this, &IWorkspaceEvents::OnDatasetDeleted, &table);
}

HRESULT Workspace::GetWorkspaceFactory(IWorkspaceFactory** factory) {
    const bool in_memory = source_.type == WorkspaceType::Memory;
    return Create<IWorkspaceFactory>(in_memory ? CLSID_MemoryWorkspaceFactory : CLSID_FileWorkspaceFactory)
        .CopyTo(factory);
}

HRESULT Workspace::GetPath(BSTR* path) {
    return HandOut(path, [&] { return ToUtf16(source_.path); });
}

HRESULT Workspace::GetTableNames(INameList** names) {
    return HandOut(names, [&] {
        const auto list = Make<NameList>();
        for (const std::string& name : Store().LayerNames()) Check(list->Add(ToBString(name)));
        return list;
    });
}

void Workspace::FailMissing(const std::string& kind, const std::string& name) const {
    Fail(source_.label + " has no " + kind + ' ' + Quoted(name), E_INVALIDARG);
}

ComPtr<StoredTable> Workspace::TableNamed(const std::string& name) {
    OGRLayer* layer = Store().FindLayer(name);
    if (!layer) FailMissing("table", name);
    if (const auto open = tables_.find(layer->GetName()); open != tables_.end()) return open->second;
    const auto table = Make<StoredTable>(*this, layer->GetName());
    tables_[table->Name()] = table;
    return table;
}

HRESULT Workspace::OpenTable(BSTR name, ITable** table) {
    return HandOut(table, [&] { return TableNamed(Utf8(name)); });
}

HRESULT Workspace::OpenFeatureClass(BSTR name, IFeatureClass** feature_class) {
    return HandOut(feature_class, [&] {
        const auto table = TableNamed(Utf8(name));
        if (!table->HasShapes()) Fail(Quoted(table->Name()) + " in " + source_.label + " has no shapes", E_INVALIDARG);
        return table;
    });
}

// None of our stores holds feature datasets or relationship classes.

HRESULT Workspace::OpenFeatureDataset(BSTR name, IFeatureDataset** dataset) {
    OXAR_CLEAR_OUT(dataset);
    return Reported([&] { FailMissing("feature dataset", Utf8(name)); });
}

HRESULT Workspace::OpenRelationshipClass(BSTR name, IRelationshipClass** relationship) {
    OXAR_CLEAR_OUT(relationship);
    return Reported([&] { FailMissing("relationship class", Utf8(name)); });
}

ComPtr<StoredTable> Workspace::NewTable(BSTR name, IFields* fields, BSTR shape_field, bool with_shapes) {
    const std::string table_name = Utf8(name);
    if (table_name.empty()) Fail("a table in " + source_.label + " needs a name", E_INVALIDARG);
    if (Store().FindLayer(table_name)) Fail(source_.label + " already has a table " + Quoted(table_name));
    const std::vector<FieldState> described = Describe(fields);
    const auto is_shape = [](const FieldState& field) { return field.type == FieldType::Geometry; };
    if (with_shapes && std::none_of(described.begin(), described.end(), is_shape)) {
        Fail("the feature class " + Quoted(table_name) + " needs a shape field", E_INVALIDARG);
    }
    CreateLayer(Store(), table_name, described, Utf8(shape_field));
    const auto table = TableNamed(table_name);
    FireEvent(this, &IWorkspaceEvents::OnDatasetCreated, table.Get());
    return table;
}

HRESULT Workspace::CreateTable(BSTR name, IFields* fields, IUID*, IUID*, BSTR, ITable** table) {
    return HandOut(table, [&] { return NewTable(name, fields, nullptr, false); });
}

HRESULT Workspace::CreateFeatureClass(BSTR name, IFields* fields, IUID*, IUID*, FeatureType, BSTR shape_field, BSTR,
                                      IFeatureClass** feature_class) {
    return HandOut(feature_class, [&] { return NewTable(name, fields, shape_field, true); });
}

HRESULT Workspace::GetName(BSTR* name) {
    return HandOut(name, [&] {
        if (source_.type == WorkspaceType::Memory) return ToUtf16(source_.path.substr(kMemoryPrefix.size()));
        return ToUtf16(std::filesystem::path(source_.label).stem().string());
    });
}

HRESULT Workspace::GetFullName(IName** name) {
    return HandOut(name, [&] { return Make<WorkspaceName>(source_.path); });
}

HRESULT Workspace::Delete() {
    return Reported([&] {
        if (source_.type != WorkspaceType::Memory)
            Fail(source_.label + " is not an in-memory workspace", E_ACCESSDENIED);
        Store().TakeDataset();
        deleted_ = true;
        cache_.Clear();
        OpenWorkspaces::Instance().Remove(this);
        VSIUnlink(source_.gdal_path.c_str());
    });
}

HRESULT Workspace::QualifyColumnName(BSTR table, BSTR column, BSTR* qualified) {
    return HandOut(qualified, [&] {
        return std::u16string(View(table)).append(View(table).empty() ? u"" : u".").append(View(column));
    });
}

HRESULT Workspace::ParseColumnName(BSTR qualified, BSTR* database, BSTR* owner, BSTR* table, BSTR* column) {
    std::u16string_view rest = View(qualified);
    const auto take_last = [&] {
        const size_t separator = rest.find_last_of(u".:");
        const std::u16string_view last = rest.substr(separator + 1);
        rest = rest.substr(0, separator == rest.npos ? 0 : separator);
        return last;
    };
    for (BSTR* part : {column, table, owner}) {
        const std::u16string_view text = take_last();
        if (part) OXAR_RETURN_IF_FAILED(CopyOut(text, part));
    }
    return database ? CopyOut(rest, database) : S_OK;
}

HRESULT Workspace::EmptyCache() {
    cache_.Clear();
    return S_OK;
}

bool Workspace::CacheTable(StoredTable& table, IEnvelope* area, ITrackCancel* tracker) {
    const SchemaPtr schema = table.CurrentSchema();
    if (!schema->geometry) return true;
    Query query;
    query.area = std::make_shared<SearchArea>(area, schema->Reference(), true);
    const WKSEnvelope box = query.area->Box();
    const auto reader = table.Read(std::move(query));
    std::vector<Record> records;
    for (Record record; reader->Next(record);) {
        if (VARIANT_BOOL go_on = VARIANT_TRUE; tracker && tracker->CheckContinue(&go_on) != S_OK) return false;
        records.push_back(std::move(record));
    }
    cache_.Keep(table.Name(), box, std::move(records));
    return true;
}

HRESULT Workspace::FillCache(int32_t, IEnvelope* area, INameList* names, double factor, ITrackCancel* tracker) {
    if (!area || !names) return E_POINTER;
    return Reported([&] {
        cache_.Clear();
        ScopeExit discard([&] { cache_.Clear(); });
        const auto enlarged = CloneOf(area);
        Check(enlarged ? enlarged->Expand(factor, factor, VARIANT_TRUE) : E_NOINTERFACE);
        for (int32_t i = 0; i < Get(names, &INameList::GetCount); ++i) {
            const std::string name = Utf8(Get(names, &INameList::GetItem, i));
            if (Store().FindLayer(name) && !CacheTable(*TableNamed(name), enlarged, tracker)) return;
        }
        discard.Dismiss();
        cache_.SetValid();
    });
}

}  // namespace oxar::suite::data

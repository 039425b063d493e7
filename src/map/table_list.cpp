/// The map's standalone tables, and the relationship classes that its tables and layers offer.

#include "framework/simple_enumerator.h"
#include "map/data_sources.h"
#include "map/map.h"

namespace oxar::carto {
namespace {

using RelationshipList = std::vector<ComPtr<IRelationshipClass>>;

/// A null item ends the walk, unless `skip_nulls`.
void AppendAll(IEnumRelationshipClass* items, bool skip_nulls, RelationshipList& list) {
    if (!items) return;
    items->Reset();
    // The output pointer takes the next item in each round, so the loop ends as soon as `Next`
    // stops answering `S_OK`.
    for (ComPtr<IRelationshipClass> item; items->Next(item.Put()) == S_OK && (item || skip_nulls);) {
        if (item) list.push_back(item);
    }
}

}  // namespace

HRESULT Map::GetStandaloneTableCount(int32_t* count) {
    return CopyOut(tables_.Count(), count);
}

HRESULT Map::GetStandaloneTable(int32_t index, IStandaloneTable** table) {
    OXAR_CLEAR_OUT(table);
    // `FindTable` and `IndexOf` report a miss as a negative index, and `HasIndex` turns down such
    // values as well as those past the end.
    if (!tables_.HasIndex(index)) return E_INVALIDARG;
    return tables_[index].CopyTo(table);
}

HRESULT Map::GetTable(int32_t index, ITable** table) {
    OXAR_CLEAR_OUT(table);
    if (!tables_.HasIndex(index)) return E_INVALIDARG;
    return tables_[index]->GetTable(table);
}

HRESULT Map::AddTable(ITable* table) {
    if (!table) return E_POINTER;
    // A duplicate is judged by the table underneath, so wrapping the same table in a second
    // standalone table does not get it in twice. The caller sees `S_FALSE`, which still counts as
    // success.
    if (FindTable(table) >= 0) return S_FALSE;
    // An object that already is a standalone table goes in as it stands; only a bare table gets a
    // new wrapper.
    auto entry = As<IStandaloneTable>(table);
    if (!entry) {
        if (FAILED(Create(CLSID_StandaloneTable, entry))) return E_FAIL;
        entry->SetTable(table);
    }
    return AppendTable(entry, table);
}

HRESULT Map::AddStandaloneTable(IStandaloneTable* table) {
    if (!table) return E_POINTER;
    if (!Supports<IDataset>(table)) return E_FAIL;
    const BString name = Get(table, &IStandaloneTable::GetName);
    const auto workspace = WorkspaceOf(table);

    // Two tables are the same when they are one object, or when name and workspace both match.
    // "Roads" and "ROADS" from one workspace give `S_FALSE`; from two workspaces, both are kept.
    for (IStandaloneTable* entry : tables_) {
        if (entry == table) return S_FALSE;
        if (!EqualNoCase(name.View(), Get(entry, &IStandaloneTable::GetName).View())) continue;
        // Only an entry with a matching name gets this far. If it is no dataset, its workspace is
        // not compared and the add fails.
        if (!Supports<IDataset>(entry)) return E_FAIL;
        // Tables that have lost their data may well be different ones.
        if (workspace && SameObject(workspace, WorkspaceOf(entry))) return S_FALSE;
    }
    return AppendTable(table, BaseTableOf(table));
}

HRESULT Map::RemoveTable(ITable* table) {
    if (!table) return E_POINTER;
    // A table that is not in the list gives a negative index, which `RemoveTableAt` turns into
    // `E_FAIL`. The removal event carries the object that the caller passed in, not the entry that
    // wrapped it.
    return RemoveTableAt(FindTable(table), table);
}

HRESULT Map::RemoveStandaloneTable(IStandaloneTable* table) {
    if (!table) return E_POINTER;
    return RemoveTableAt(IndexOf(tables_, table), table);
}

HRESULT Map::RemoveAllStandaloneTables() {
    // The batch lives until the method returns, so it spans the removal events of all the tables.
    const EventBatch batch(*this);
    while (!tables_.IsEmpty()) RemoveTableAt(0, tables_[0]);
    return S_OK;
}

int32_t Map::FindTable(ITable* base) const {
    return tables_.FindIndex([base](IStandaloneTable* entry) { return SameObject(BaseTableOf(entry), base); });
}

HRESULT Map::AppendTable(IStandaloneTable* table, ITable* base) {
    // The entry must be in the list before the workspace is connected and the event goes out. A
    // failed add therefore leaves neither a connection nor an announcement behind.
    if (!tables_.Add(table)) return E_OUTOFMEMORY;
    AddWorkspaceConnection(WorkspaceOf(base));
    FireItemAddedEvent(MapEventId::TableAdded, As<IUnknown>(table));
    return S_OK;
}

HRESULT Map::RemoveTableAt(int32_t index, IUnknown* announced) {
    if (!tables_.HasIndex(index)) return E_FAIL;
    // This reference keeps the announced object alive for the event. `RemoveAllStandaloneTables`
    // passes the list's own entry, and removing it may drop the last other reference.
    const auto item = As<IUnknown>(announced);
    // The workspace has to be read now, because after the removal this index names another table
    // or none.
    const auto workspace = WorkspaceOf(BaseTableOf(tables_[index]));
    tables_.RemoveAt(1, index);
    // This check searches the remaining tables, so it must follow the removal; otherwise the table
    // would count as a user of its own workspace. With two tables from one workspace, only the
    // second removal ends the connection.
    ReleaseWorkspaceIfUnused(workspace);
    QueueAndFlushMapEvent(MapEventId::TableRemoved, item);
    return S_OK;
}

HRESULT Map::GetRelationshipClasses(IEnumRelationshipClass** relationships) {
    OXAR_CLEAR_OUT(relationships);
    RelationshipList found;
    const auto gather = [&](IUnknown* item) {
        const auto collection = As<IRelationshipClassCollection>(item);
        AppendAll(Get(collection, &IRelationshipClassCollection::GetRelationshipClasses), /*skip_nulls=*/false, found);
    };
    for (ILayer* layer : layers_) gather(layer);
    for (IStandaloneTable* table : tables_) gather(table);
    // Finding nothing is a success with a null enumerator, so callers must test the pointer as
    // well as the result. A class that both a layer and a table offer is listed twice.
    return found.empty() ? S_OK : EnumerateSnapshot(found, relationships);
}

HRESULT Map::FindRelationshipClasses(IObjectClass* object_class, RelationshipRole role,
                                     IEnumRelationshipClass** relationships) {
    OXAR_CLEAR_OUT(relationships);
    if (!object_class) return E_POINTER;
    RelationshipList found;
    const auto gather = [&](IUnknown* item) {
        const auto collection = As<IRelationshipClassCollection>(item);
        AppendAll(Get(collection, &IRelationshipClassCollection::FindRelationshipClasses, object_class, role),
                  /*skip_nulls=*/true, found);
    };
    // Layers are picked by the interface here, whereas `GetRelationshipClasses` walks the map's
    // own layer list directly.
    for (ILayer* layer : CollectMatchingLayers(IRelationshipClassCollection::kIid, /*with_graphics=*/true))
        gather(layer);
    for (IStandaloneTable* table : tables_) gather(table);
    return found.empty() ? S_OK : EnumerateSnapshot(found, relationships);
}

}  // namespace oxar::carto

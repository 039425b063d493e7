/// The map listens to the workspaces of its data, so that it learns when a dataset is deleted or changed.

#include <algorithm>

#include "framework/simple_enumerator.h"
#include "map/data_sources.h"
#include "map/map.h"
#include "oxar/suite/data_layers.h"
#include "oxar/suite/layer_options.h"

namespace oxar::carto {
namespace {

bool ShowsDataset(IStandaloneTable* table, IDataset* dataset) {
    // Validity comes first, so a table that has lost its data matches no dataset.
    return Get(table, &IStandaloneTable::IsValid) && SameObject(BaseTableOf(table), dataset);
}

/// The layer's renderer, when that draws from this container of annotation.
ComPtr<IAnnotationTarget> RendererTargeting(ILayer* layer, IAnnotationContainer* container) {
    const auto renderer = Get(As<ILabelledLayer>(layer), &ILabelledLayer::GetRenderer).As<IAnnotationTarget>();
    // Only a renderer that targets this very container is returned, so callers may take a non-null
    // result as the match itself.
    return container && SameObject(Get(renderer, &IAnnotationTarget::GetTarget), container) ? renderer : nullptr;
}

void MarkAnnotationDirty(ILayer* layer) {
    if (const auto state = As<IAnnotationLayerState>(layer)) state->SetAnnotationDirty(VARIANT_TRUE);
}

LayerList DependentsOf(ILayer* layer, const LayerList& candidates) {
    const auto source = As<IDependentLayers>(layer);
    if (!source) return {};
    // The layer itself picks its dependents from the candidates it is offered, so a layer missing
    // from that list cannot be found.
    const auto items =
        Get(source, &IDependentLayers::GetDependentLayers, Make<SimpleEnumerator<IEnumLayer>>(candidates));
    LayerList dependents;
    for (int32_t index = 0; index < Get(items, &IObjectArray::GetCount); ++index) {
        if (auto dependent = Get(items, &IObjectArray::GetItem, index).As<ILayer>())
            dependents.push_back(std::move(dependent));
    }
    return dependents;
}

}  // namespace

void Map::RegisterLayerWorkspaces(ILayer* layer) {
    // Members are registered before the layer that holds them, however deep the nesting goes.
    for (ILayer* member : MembersOf(layer)) RegisterLayerWorkspaces(member);
    AddWorkspaceConnection(GetLayerWorkspace(layer));
}

void Map::UnregisterLayerWorkspaces(ILayer* layer) {
    // The layer must have left the map by now, or it is still found among the users and the
    // connection stays.
    ReleaseWorkspaceIfUnused(GetLayerWorkspace(layer));
}

void Map::AddWorkspaceConnection(IWorkspace* workspace) {
    for (ConnectionTable& table : workspaces_.connections) table.Connect(workspace, AsInnerUnknown());
}

void Map::ReleaseWorkspaceIfUnused(IWorkspace* workspace) {
    // Use is worked out afresh instead of being counted. If a layer and a table share a workspace,
    // removing the layer changes nothing, and removing the table then disconnects it.
    if (!workspace || UsedWorkspaces().contains(As<IUnknown>(workspace))) return;
    for (ConnectionTable& table : workspaces_.connections) table.Disconnect(workspace);
}

void Map::PruneWorkspaceConnections(bool keep_used) {
    // Without `keep_used` the set is empty, so all the workspaces are disconnected.
    const auto kept = keep_used ? UsedWorkspaces() : std::set<IUnknown*>();
    for (ConnectionTable& table : workspaces_.connections) {
        for (IUnknown* workspace : table.Sources()) {
            if (!kept.contains(workspace)) table.Disconnect(workspace);
        }
    }
}

std::set<IUnknown*> Map::UsedWorkspaces() const {
    // COM gives an object one `IUnknown` pointer for its whole life, so plain pointers are enough
    // to compare workspaces. They are not counted, so use the set at once and do not store it.
    std::set<IUnknown*> used;
    for (ILayer* layer : CollectMatchingLayers(IDataLayer::kIid)) used.insert(GetLayerWorkspace(layer).As<IUnknown>());
    for (IStandaloneTable* table : tables_) used.insert(WorkspaceOf(BaseTableOf(table)).As<IUnknown>());
    return used;
}

HRESULT Map::OnDatasetCreated(IDataset*) {
    return S_OK;
}

HRESULT Map::OnDatasetRenamed(IDataset*, BSTR, BSTR) {
    return S_OK;
}

HRESULT Map::OnDatasetDeleted(IDataset* dataset) {
    // A deleted annotation container costs no layer or table its place in the map; only the
    // renderers that drew from it lose their target.
    if (const auto container = As<IAnnotationContainer>(dataset)) {
        ClearAnnotationTargets(container);
        return S_OK;
    }
    if (workspaces_.clearing_layers || !dataset) return S_OK;

    const auto name = Get(dataset, &IDataset::GetFullName);
    // The list is taken before anything is deleted, because `DeleteLayer` changes the map's
    // layers, and the same list later serves to find dependents.
    const LayerList data_layers = CollectMatchingLayers(IDataLayer::kIid);
    LayerList orphans;
    std::copy_if(data_layers.begin(), data_layers.end(), std::back_inserter(orphans),
                 [&](ILayer* layer) { return ReadsFromDataset(layer, name) || ReadsFromContainer(layer, name); });
    for (const auto& layer : orphans) {
        // Dependents go first, while the layer they rely on is still in the map.
        for (ILayer* dependent : DependentsOf(layer, data_layers)) DeleteLayer(dependent);
        DeleteLayer(layer);
        // `orphans` still holds the layer after its deletion, so it can be told to let go of its
        // data.
        if (const auto data_layer = layer.As<IDataLayer2>()) data_layer->Disconnect();
    }

    // The walk uses a copy because the removals shorten `tables_`, and the index is looked up anew
    // each time. If the first two of three tables go, the second is at index 0 by its turn.
    for (IStandaloneTable* table : BaseArray(tables_)) {
        if (ShowsDataset(table, dataset)) RemoveTableAt(IndexOf(tables_, table), BaseTableOf(table));
    }
    return S_OK;
}

HRESULT Map::OnDatasetChanged(IDataset* dataset) {
    if (workspaces_.clearing_layers || !dataset) return S_OK;
    const auto name = Get(dataset, &IDataset::GetFullName);
    const auto container = As<IAnnotationContainer>(dataset);

    for (ILayer* layer : CollectMatchingLayers(IDataLayer::kIid)) {
        // The first match ends the search, so one changed dataset causes one notice however many
        // layers read from it.
        if (ReadsFromDataset(layer, name)) return NotifyContentsChanged();
        if (RendererTargeting(layer, container)) {
            MarkAnnotationDirty(layer);
            NotifyContentsChanged();
            RefreshAll();
            return S_OK;
        }
    }
    // Tables are searched only when no layer matched, since the notice is the same.
    const bool shown = std::any_of(tables_.begin(), tables_.end(),
                                   [&](IStandaloneTable* table) { return ShowsDataset(table, dataset); });
    return shown ? NotifyContentsChanged() : S_OK;
}

void Map::ClearAnnotationTargets(IAnnotationContainer* container) {
    bool cleared = false;
    for (ILayer* layer : CollectMatchingLayers(ILabelledLayer::kIid)) {
        if (const auto renderer = RendererTargeting(layer, container)) {
            // The target goes before the layer is marked, so that the annotation is not built from
            // the deleted container again.
            renderer->SetTarget(nullptr);
            MarkAnnotationDirty(layer);
            cleared = true;
        }
    }
    // The notice and the full redraw come once after the loop, and not at all when no renderer was
    // affected.
    if (!cleared) return;
    NotifyContentsChanged();
    RefreshAll();
}

}  // namespace oxar::carto

/*
 * Switches the layers and tables of a map from one workspace to another and tells the map what was
 * replaced. Execute checks its arguments and creates a pair list and a layer set, which
 * MoveContents fills through a VersionMove, one kind of layer after another. Datasets that can
 * change version are asked to do so themselves; others are reopened by name in the new workspace.
 * Each replacement is written down as a former and a current object, and TellMap turns these pairs
 * into map events once all the moves are done. The caller receives the set of changed layers.
 */
#include "datatools/change_database_version.h"

#include <algorithm>

#include "oxar/carto/active_view.h"
#include "oxar/carto/map.h"
#include "oxar/carto/map_admin.h"
#include "oxar/carto/map_contents.h"
#include "oxar/carto/standalone_table.h"
#include "oxar/suite/basics.h"
#include "oxar/suite/compound_datasets.h"
#include "oxar/suite/data_layers.h"
#include "oxar/suite/relationships.h"
#include "oxar/suite/versions.h"
#include "platform/quire/layer_search.h"

namespace oxar::carto {
namespace {

using Objects = std::vector<ComPtr<IUnknown>>;

// A layer without the interface is searched through its members, so groups inside groups are
// reached too.
template <class Interface>
void CollectLayers(ILayer* layer, std::vector<ComPtr<Interface>>& found) {
    if (auto face = As<Interface>(layer)) {
        found.push_back(std::move(face));
    } else {
        for (const auto& member : MembersOf(layer)) CollectLayers(member.Get(), found);
    }
}

/// The layers with an interface, depth first. A group that has it stands for its members.
template <class Interface>
std::vector<ComPtr<Interface>> LayersWith(IBasicMap* map) {
    std::vector<ComPtr<Interface>> found;
    const int32_t count = Get(map, &IBasicMap::GetLayerCount);
    for (int32_t index = 0; index < count; ++index) CollectLayers(Get(map, &IBasicMap::GetLayer, index).Get(), found);
    return found;
}

// Reads on from the list's present position and ends at the first result other than S_OK.
template <class Visit>
void ForEachPair(IPairList* pairs, const Visit& visit) {
    for (ComPtr<IUnknown> former, current; pairs->Next(former.Put(), current.Put()) == S_OK;) visit(former, current);
}

BString NameOf(IUnknown* dataset) {
    return Get(As<IDataset>(dataset), &IDataset::GetName);
}

// The order is fixed, and a companion that is not there leaves a null in its place. Lists taken
// from two datasets therefore match position by position, as Record needs.
Objects CompoundCompanions(IUnknown* dataset) {
    Objects companions = {Get(As<IMainCompanion>(dataset), &IMainCompanion::GetMainCompanion).As<ITable>()};
    for (const CompanionCode code : {CompanionCode::Second, CompanionCode::Third, CompanionCode::Fourth}) {
        companions.emplace_back(Get(As<ICodedCompanions>(dataset), &ICodedCompanions::GetCompanion, code).As<ITable>());
    }
    return companions;
}

Objects NestedCompanions(IUnknown* dataset) {
    return {Get(As<IFirstCompanion>(dataset), &IFirstCompanion::GetFirstCompanion).As<ITable>(),
            Get(As<ISecondCompanion>(dataset), &ISecondCompanion::GetSecondCompanion),
            Get(As<IThirdCompanion>(dataset), &IThirdCompanion::GetThirdCompanion).As<ITable>()};
}

/// Moves the parts of a map, and writes down what it replaced. What cannot be moved is no failure.
struct VersionMove {
    // Tells Reopen which opening call to use when the dataset's name cannot be redirected.
    enum class Wanted { FeatureClass, Table };

    void MoveFeatureLayer(IFeatureLayer* layer) const {
        RefreshJoin(layer);
        // Read only after the join is renewed, so that the pair names the class the layer has by
        // then.
        const auto former = Get(layer, &IFeatureLayer::GetFeatureClass);
        LetChangeItself(former.As<ITable>());
        // A class that has moved itself and no longer reports the old workspace stops here;
        // LetChangeItself has already written its pair.
        if (!IsInOldWorkspace(former)) return;
        const auto current = Reopen(former, Wanted::FeatureClass).As<IFeatureClass>();
        layer->SetFeatureClass(current);
        changed_layers->Add(As<IUnknown>(layer));
        pairs->Add(former.As<ITable>(), current.As<ITable>());
    }

    void MoveStandaloneTable(IStandaloneTable* table) const {
        RefreshJoin(table);
        const auto former = Get(table, &IStandaloneTable::GetTable);
        LetChangeItself(former);
        if (!IsInOldWorkspace(former)) return;
        const auto current = Reopen(former, Wanted::Table).As<ITable>();
        table->SetTable(current);
        // Only the pair is recorded, since the set of changed objects is for layers.
        pairs->Add(former, current);
    }

    void MoveCompoundLayer(ICompoundDatasetLayer* layer) const {
        const auto former = Get(layer, &ICompoundDatasetLayer::GetDataset);
        if (!IsInOldWorkspace(former)) return;
        const Objects former_companions = CompoundCompanions(former);
        const auto current = Get(As<ICompoundDatasetWorkspace>(new_workspace),
                                 &ICompoundDatasetWorkspace::OpenCompoundDataset, NameOf(former));
        // Without a namesake in the new workspace the layer keeps its dataset, and nothing is
        // recorded.
        if (!current) return;
        layer->SetDataset(current);
        Record(layer, former_companions, CompoundCompanions(current));
    }

    void MoveNestedLayer(INestedDatasetLayer* layer) const {
        const auto former = Get(layer, &INestedDatasetLayer::GetDataset);
        if (!IsInOldWorkspace(former)) return;
        const Objects former_companions = NestedCompanions(former);
        const auto current = ReopenNested(former);
        if (!current) return;
        layer->SetDataset(current);
        Record(layer, former_companions, NestedCompanions(current));
    }

    /// Asks the layers with the marker, from the last to the first, to move themselves.
    template <class Marker, class Changer>
    void MoveSelfChangingLayers(IBasicMap* map) const {
        auto layers = LayersWith<Marker>(map);
        std::reverse(layers.begin(), layers.end());
        for (const auto& layer : layers) {
            const auto changer = As<Changer>(layer);
            // Each layer fills a list of its own, because the shared one could not show which
            // layer made a change.
            const auto own_pairs = Create<IPairList>(CLSID_PairList);
            if (!changer || !own_pairs) continue;
            changer->ChangeVersion(old_workspace, As<IWorkspace>(new_workspace), As<IPairListEdit>(own_pairs));
            // Goes back to the first pair, as ForEachPair reads from the present position.
            own_pairs->Reset();
            bool changed = false;
            ForEachPair(own_pairs, [&](IUnknown* former, IUnknown* current) {
                pairs->Add(former, current);
                changed = true;
            });
            // A layer counts as changed only if it reported at least one pair.
            if (changed) changed_layers->Add(changer);
        }
    }

    // Compares the workspace objects themselves, not their names or connection properties. A
    // dataset that belongs to some other workspace is thus left alone.
    bool IsInOldWorkspace(IUnknown* dataset) const {
        return SameObject(Get(As<IDataset>(dataset), &IDataset::GetWorkspace), old_workspace);
    }

    /// Whether the table moved itself.
    bool LetChangeItself(ITable* table) const {
        const auto changer = As<IVersionChange>(table);
        const auto version = As<IVersion>(old_workspace);
        // Only S_OK counts as a move: S_FALSE, though a success code, means here that the table
        // stayed as it was.
        if (!changer || !version || changer->ChangeVersion(version, As<IWorkspace>(new_workspace), pairs) != S_OK)
            return false;
        // The table is still the same object, but its content has changed. Pairing it with itself
        // makes TellMap announce it all the same.
        pairs->Add(table, table);
        return true;
    }

    // When the displayed table moves itself, the relationship class it is joined by is read from
    // it afresh and set on the owner again, with the join type it had. If the table does not move,
    // the join is left untouched.
    void RefreshJoin(IUnknown* owner) const {
        const auto shown = Get(As<IDisplayTable>(owner), &IDisplayTable::GetDisplayTable);
        if (!LetChangeItself(shown)) return;
        const auto join = As<IDisplayRelationshipClass>(owner);
        const int32_t type = Get(join, &IDisplayRelationshipClass::GetJoinType);
        const auto relationship = Get(shown.As<IJoinedTable>(), &IJoinedTable::GetRelationshipClass);
        if (join && relationship) join->DisplayRelationshipClass(relationship, type);
    }

    /// The dataset's namesake in the new workspace, or null.
    ComPtr<IUnknown> Reopen(IUnknown* dataset, Wanted wanted) const {
        // The ways to reopen are tried from the most specific to the plainest: a name that changes
        // version itself, a relationship class used as a table, a name that can be pointed at
        // another workspace, and last a lookup by name. The first that applies decides, and its
        // failure does not lead on to the next.
        const auto name = Get(As<IDataset>(dataset), &IDataset::GetFullName);
        if (const auto changer = name.As<INameVersionChange>()) {
            changer->ChangeVersion(As<IVersion>(old_workspace), As<IWorkspace>(new_workspace));
            return Get(name, &IName::Open);
        }
        const auto datasets = As<IFeatureWorkspace>(new_workspace);
        if (wanted == Wanted::Table && Supports<IRelationshipClass>(dataset)) {
            return Get(datasets, &IFeatureWorkspace::OpenRelationshipClass, NameOf(dataset));
        }
        if (Supports<IRepointableName>(name)) {
            const auto place = Get(As<IDataset>(new_workspace), &IDataset::GetFullName).As<IWorkspaceName>();
            const auto dataset_name = name.As<IDatasetName>();
            // The name must point at the new workspace before it is opened, or it would open the
            // former dataset again.
            if (!place || !dataset_name || FAILED(dataset_name->SetWorkspaceName(place))) return nullptr;
            return Get(name, &IName::Open);
        }
        if (wanted == Wanted::Table) return Get(datasets, &IFeatureWorkspace::OpenTable, NameOf(dataset));
        return Get(datasets, &IFeatureWorkspace::OpenFeatureClass, NameOf(dataset));
    }

    // Follows the dataset's place in the old workspace: the feature dataset of the same name is
    // opened in the new one, and its container of nested datasets is asked for the namesake.
    ComPtr<INestedDataset> ReopenNested(INestedDataset* dataset) const {
        constexpr ContainedType kType = ContainedType::NestedDataset;
        const BString parent_name = NameOf(Get(As<IDatasetParent>(dataset), &IDatasetParent::GetFeatureDataset));
        const auto parent =
            Get(As<IFeatureWorkspace>(new_workspace), &IFeatureWorkspace::OpenFeatureDataset, parent_name);
        const auto container = Get(parent.As<IDatasetContainers>(), &IDatasetContainers::GetContainer, kType);
        return Get(container.As<IDatasetContainer>(), &IDatasetContainer::OpenDataset, kType, NameOf(dataset))
            .As<INestedDataset>();
    }

    // Both lists must come from the same companion function, since entry i of one is paired with
    // entry i of the other and `current` is read up to the length of `former`.
    void Record(IUnknown* layer, const Objects& former, const Objects& current) const {
        changed_layers->Add(As<ILayer>(layer));
        for (size_t i = 0; i < former.size(); ++i) pairs->Add(former[i], current[i]);
    }

    // Borrowed pointers: Execute holds the objects for as long as the move runs.
    IWorkspace* old_workspace;
    IUnknown* new_workspace;
    IPairListEdit* pairs;
    ISet* changed_layers;
};

// Each step collects its layers anew, so it sees the map as the steps before left it. A layer that
// has several of the interfaces is visited in several steps. The state is reset last, when the
// datasets are in place.
void MoveContents(IBasicMap* map, const VersionMove& move) {
    for (const auto& layer : LayersWith<IFeatureLayer>(map)) move.MoveFeatureLayer(layer);

    const auto tables = As<IStandaloneTableCollection>(map);
    for (int32_t index = 0; index < Get(tables, &IStandaloneTableCollection::GetStandaloneTableCount); ++index) {
        move.MoveStandaloneTable(Get(tables, &IStandaloneTableCollection::GetStandaloneTable, index));
    }

    for (const auto& layer : LayersWith<ICompoundDatasetLayer>(map)) move.MoveCompoundLayer(layer);
    move.MoveSelfChangingLayers<ISelfChangingLayer, ILayerVersionChange>(map);
    for (const auto& layer : LayersWith<INestedDatasetLayer>(map)) move.MoveNestedLayer(layer);
    move.MoveSelfChangingLayers<ILateChangingLayer, ILateLayerVersionChange>(map);
    for (const auto& layer : LayersWith<IResettableLayer>(map)) layer->ResetState(0);
}

void TellMap(IBasicMap* map, IPairList* pairs) {
    const auto admin = As<IMapAdmin2>(map);
    ForEachPair(pairs, [&](IUnknown* former, IUnknown* current) {
        // A null former stands for a companion the old dataset did not have, so there is nothing
        // to announce as replaced.
        if (!admin || !former) return;
        if (const auto features = As<IFeatureClass>(former)) {
            admin->FireMapAdminEvent2(features, As<IFeatureClass>(current));  // IMapEvents::OnFeatureClassChanged
        } else {
            admin->FireActiveGraphicsLayerChanged(former, current);  // IMapEvents2::OnClassChanged
        }
    });
    // Comes after the events, so that listeners have heard of every replacement before the view is
    // told that its contents changed.
    if (const auto view = As<IActiveView>(map)) view->NotifyContentsChanged();
}

}  // namespace

HRESULT ChangeDatabaseVersion::Execute(IUnknown* old_workspace, IUnknown* new_workspace, IBasicMap* map,
                                       ISet** changed_layers) {
    // Cleared before anything can fail, so the caller finds null in it after an early return.
    if (changed_layers) *changed_layers = nullptr;
    const auto source = As<IWorkspace>(old_workspace);
    if (!source || !new_workspace || !map || !changed_layers) return E_UNEXPECTED;
    return Guarded([&] {
        ComPtr<ISet> changed;
        ComPtr<IPairListEdit> pairs;
        // Both lists are created before the map is touched, so a failure here leaves the map as it
        // was.
        OXAR_RETURN_IF_FAILED(Create(CLSID_ObjectSet, changed));
        OXAR_RETURN_IF_FAILED(Create(CLSID_PairList, pairs));

        // Done while the layers still have the datasets from which the features were selected.
        map->ClearSelection();
        MoveContents(map, {source, new_workspace, pairs, changed});
        TellMap(map, pairs.As<IPairList>());
        // Lets go of the former and current datasets even if an object that was given the list
        // still holds it.
        pairs->Clear();
        // The set is handed over even when it is empty: a map with nothing to move is not an
        // error.
        return changed.CopyTo(changed_layers);
    });
}

}  // namespace oxar::carto

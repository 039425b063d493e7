/*
 * Answers which workspace and dataset a layer or table draws on, and whether a layer reads a given
 * source. Datasets are compared by their name objects, so a match needs no dataset to be opened;
 * GetLayerWorkspace, in contrast, may open one. Null is passed along the chains of calls and ends
 * as null or as no match.
 */
#include "map/data_sources.h"

#include "oxar/com/properties.h"
#include "oxar/suite/basics.h"
#include "oxar/suite/data_layers.h"
#include "platform/kernos/string.h"

namespace oxar::carto {
namespace {

template <class Interface>
bool SameText(Interface* a, Interface* b, HRESULT (Interface::*getter)(BSTR*)) {
    return EqualNoCase(Get(a, getter).View(), Get(b, getter).View());
}

// Two nulls do not match. The path alone is not enough: the connection properties must be equal
// too.
bool IsSameWorkspaceName(IWorkspaceName* a, IWorkspaceName* b) {
    return a && b && SameText(a, b, &IWorkspaceName::GetPath) &&
           EqualObjects(Get(a, &IWorkspaceName::GetConnectionProperties),
                        Get(b, &IWorkspaceName::GetConnectionProperties));
}

// Null for an invalid layer, which makes both ReadsFrom functions answer false for it.
ComPtr<IName> ValidSourceName(ILayer* layer) {
    return Get(layer, &ILayer::GetValid) ? Get(As<IDataLayer>(layer), &IDataLayer::GetDataSourceName) : nullptr;
}

}  // namespace

ComPtr<IWorkspace> WorkspaceOf(IUnknown* dataset) {
    return Get(As<IDataset>(dataset), &IDataset::GetWorkspace);
}

ComPtr<ITable> BaseTableOf(IStandaloneTable* table) {
    return Get(table, &IStandaloneTable::GetTable);
}

ComPtr<IWorkspace> GetLayerWorkspace(ILayer* layer) {
    const auto data_layer = As<IDataLayer>(layer);
    if (!data_layer) return nullptr;
    // A layer that is itself a dataset knows its workspace, so its source need not be opened.
    if (Supports<IDataset>(layer)) return WorkspaceOf(layer);
    const auto name = Get(data_layer, &IDataLayer::GetDataSourceName);
    // Only a dataset name is opened; for any other kind of name the answer is null without trying.
    return Supports<IDatasetName>(name) ? WorkspaceOf(Get(name, &IName::Open)) : nullptr;
}

// Null on either side is no match, so callers can pass the result of a failed conversion.
bool IsSameDatasetName(IDatasetName* a, IDatasetName* b) {
    return a && b && Get(a, &IDatasetName::GetType) == Get(b, &IDatasetName::GetType) &&
           SameText(a, b, &IDatasetName::GetName) &&
           IsSameWorkspaceName(Get(a, &IDatasetName::GetWorkspaceName), Get(b, &IDatasetName::GetWorkspaceName));
}

bool ReadsFromDataset(ILayer* layer, IName* dataset) {
    const auto source = ValidSourceName(layer);
    const auto wanted = As<IDatasetName>(dataset);
    if (IsSameDatasetName(wanted, source.As<IDatasetName>())) return true;
    // Second chance, through the parent. For a feature class "roads" in the feature dataset
    // "transport", asking for "transport" fails the direct comparison but matches here.
    return Supports<IFeatureDatasetName>(dataset) &&
           IsSameDatasetName(Get(source.As<IFeatureClassName>(), &IFeatureClassName::GetFeatureDatasetName), wanted);
}

bool ReadsFromContainer(ILayer* layer, IName* container) {
    if (!Supports<IContainerDatasetName>(container)) return false;
    // The layer's source must be a member name; its container's name is then compared with the one
    // wanted.
    const auto member = ValidSourceName(layer).As<IMemberDatasetName>();
    return IsSameDatasetName(Get(member, &IMemberDatasetName::GetContainerName), As<IDatasetName>(container));
}

bool CanHoldGraphics(IUnknown* layer) {
    const auto feature_layer = As<IFeatureLayer>(layer);
    // Only feature layers depend on an edit session; any other object passes without a look at a
    // workspace.
    if (!feature_layer) return true;
    const auto workspace = WorkspaceOf(Get(feature_layer, &IFeatureLayer::GetFeatureClass));
    return Get(workspace.As<IWorkspaceEditState>(), &IWorkspaceEditState::IsBeingEdited);
}

}  // namespace oxar::carto

#include "suite/geodatabase/workspace_factories.h"

#include "suite/geodatabase/names.h"
#include "suite/geodatabase/workspace.h"

namespace oxar::suite::data {

HRESULT FileWorkspaceFactory::Open(BSTR path, OLE_HANDLE, IWorkspace** workspace) {
    return HandOut(workspace, [&] { return Workspace::Open(PathOf(path)); });
}

HRESULT FileWorkspaceFactory::Create(BSTR path, IWorkspace** workspace) {
    return HandOut(workspace, [&] { return Workspace::CreateNew(PathOf(path)); });
}

HRESULT FileWorkspaceFactory::ReadConnectionProperties(BSTR, IPropertySet** properties) {
    OXAR_CLEAR_OUT(properties);
    return S_FALSE;
}

std::string FileWorkspaceFactory::PathOf(BSTR text) const {
    return Utf8(text);
}

std::string MemoryWorkspaceFactory::PathOf(BSTR text) const {
    const std::string name = Utf8(text);
    return name.starts_with(kMemoryPrefix) ? name : std::string(kMemoryPrefix) + name;
}

HRESULT WorkspaceAccess::OpenWorkspace(IDatasetName* name, IWorkspace** workspace) {
    return HandOut(workspace, [&] { return OpenNamed<IWorkspace>(Get(name, &IDatasetName::GetWorkspaceName)); });
}

HRESULT WorkspaceAccess::OpenFeatureDataset(IFeatureDatasetName* name, ISpatialReference*, IFeatureDataset** dataset) {
    return HandOut(dataset, [&] { return OpenNamed<IFeatureDataset>(name); });
}

}  // namespace oxar::suite::data

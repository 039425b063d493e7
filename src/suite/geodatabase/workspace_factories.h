#pragma once

#include "framework/unknown.h"
#include "oxar/suite/workspaces.h"

namespace oxar::suite::data {

class FileWorkspaceFactory : public Implements<Unknown, IWorkspaceFactory> {
public:
    OXAR_CLASS(FileWorkspaceFactory, CLSID_FileWorkspaceFactory);
    using Implements::Implements;

    HRESULT Open(BSTR path, OLE_HANDLE window, IWorkspace** workspace) override;
    HRESULT Create(BSTR path, IWorkspace** workspace) override;
    /// No source of ours is reached through a connection file.
    HRESULT ReadConnectionProperties(BSTR path, IPropertySet** properties) override;

private:
    virtual std::string PathOf(BSTR text) const;
};

class MemoryWorkspaceFactory final : public FileWorkspaceFactory {
public:
    OXAR_CLASS(MemoryWorkspaceFactory, CLSID_MemoryWorkspaceFactory);
    using FileWorkspaceFactory::FileWorkspaceFactory;

private:
    std::string PathOf(BSTR text) const override;
};

class WorkspaceAccess final : public Implements<Unknown, IWorkspaceAccess> {
public:
    OXAR_CLASS(WorkspaceAccess, CLSID_WorkspaceAccess);
    using Implements::Implements;

    HRESULT OpenWorkspace(IDatasetName* name, IWorkspace** workspace) override;
    HRESULT OpenFeatureDataset(IFeatureDatasetName* name, ISpatialReference* reference,
                               IFeatureDataset** dataset) override;
};

}  // namespace oxar::suite::data

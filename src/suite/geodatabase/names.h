/// The names of workspaces, tables and feature classes.
#pragma once

#include "framework/kx_clone.h"
#include "oxar/suite/names.h"
#include "suite/geodatabase/data_error.h"

namespace oxar::suite::data {

/// Opens a name, and fails unless the object has the interface.
template <class Interface, class Pointer>
ComPtr<Interface> OpenNamed(const Pointer& name) {
    const auto openable = As<IName>(name);
    if (!openable) Fail("the name of a data source is incomplete");
    ComPtr<IUnknown> object;
    Check(openable->Open(object.Put()));
    auto face = object.As<Interface>();
    if (!face) Fail("a name stands for the wrong kind of data", E_NOINTERFACE);
    return face;
}

class Name : public Implements<KXClone, IName> {
public:
    using Implements::Implements;

    HRESULT GetSizeMax(uint64_t*) final { return E_NOTIMPL; }
};

class WorkspaceName final : public Implements<Name, IWorkspaceName, IWorkspaceNameCredentials> {
public:
    OXAR_CLASS(WorkspaceName, CLSID_WorkspaceName);
    using Implements::Implements;
    explicit WorkspaceName(std::string path) : path_(std::move(path)) {}

    HRESULT Open(IUnknown** object) override;
    HRESULT GetType(WorkspaceType* type) override;
    HRESULT GetPath(BSTR* path) override;
    HRESULT SetPath(BSTR path) override;
    HRESULT GetConnectionProperties(IPropertySet** properties) override;
    HRESULT GetNeedsCredentials(VARIANT_BOOL* needed) override { return CopyOut(needs_credentials_, needed); }
    HRESULT SetNeedsCredentials(VARIANT_BOOL needed) override {
        return Store(needs_credentials_, needed != VARIANT_FALSE);
    }

    /// A path in the document's folder or below is saved relative to it, and read back in whatever folder the
    /// document is then.
    HRESULT Load(IStream* stream) override;
    HRESULT Save(IStream* stream, BOOL clear_dirty) override;
    /// Unlike a saved name, a clone keeps the password.
    HRESULT Clone(IClone** copy) override;

private:
    std::string path_;
    bool needs_credentials_ = false;
};

class TableName : public Implements<Name, IDatasetName, IRepointableName> {
public:
    OXAR_CLASS(TableName, CLSID_TableName);
    using Implements::Implements;

    HRESULT Open(IUnknown** object) override;
    HRESULT GetName(BSTR* name) override { return CopyOut(name_, name); }
    HRESULT SetName(BSTR name) override { return Store(name_, name); }
    HRESULT GetType(DatasetType* type) override { return CopyOut(DatasetType::Table, type); }
    HRESULT GetWorkspaceName(IWorkspaceName** name) override { return workspace_.CopyTo(name); }
    HRESULT SetWorkspaceName(IWorkspaceName* name) override { return Store(workspace_, name); }

    HRESULT Load(IStream* stream) override;
    HRESULT Save(IStream* stream, BOOL clear_dirty) override;
    HRESULT Clone(IClone** copy) override;

private:
    std::u16string name_;
    ComPtr<IWorkspaceName> workspace_;
};

class FeatureClassName final : public Implements<TableName, IFeatureClassName> {
public:
    OXAR_CLASS(FeatureClassName, CLSID_FeatureClassName);
    using Implements::Implements;

    HRESULT GetType(DatasetType* type) override { return CopyOut(DatasetType::FeatureClass, type); }
    HRESULT GetFeatureDatasetName(IDatasetName** name) override { return CopyOut<IDatasetName>(nullptr, name); }
};

/// A table name or a feature class name.
ComPtr<TableName> MakeDatasetName(DatasetType type, IWorkspaceName* workspace, std::u16string_view name);

}  // namespace oxar::suite::data

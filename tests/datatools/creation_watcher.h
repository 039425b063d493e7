/// Outputs created inside a feature dataset.
#pragma once

#include "oxar/suite/data_helpers.h"
#include "oxar/suite/geodatabase.h"
#include "oxar/suite/names.h"
#include "oxar/suite/workspaces.h"
#include "support/data_fixtures.h"
#include "support/testing.h"

namespace oxar::test {

/// An output name inside a feature dataset, which notes the geometry definition that its class is created with.
class CreationWatcher final
    : public CountedObject<IFeatureDataset, IDatasetName, IName, IFeatureClassName, IFeatureDatasetName> {
public:
    explicit CreationWatcher(IDatasetName* real) : real_(real) {}

    // As the output's name it does not exist; as the name of its feature dataset it opens itself.
    HRESULT Open(IUnknown** object) override { return asked_for_parent_ ? CopyOut(AsUnknown(), object) : E_FAIL; }
    HRESULT GetFeatureDatasetName(IDatasetName** name) override {
        asked_for_parent_ = true;
        return CopyOut(this, name);
    }
    HRESULT CreateFeatureClass(BSTR name, IFields* fields, IUID* row_class, IUID* extension, FeatureType type,
                               BSTR shape_field, BSTR keyword, IFeatureClass** created) override {
        definition =
            Get(Get(fields, &IFields::GetField, IndexOfField(fields, View(shape_field))), &IField::GetGeometryDef);
        const auto workspace = Get(Get(real_, &IDatasetName::GetWorkspaceName).As<IName>(), &IName::Open);
        return workspace.As<IFeatureWorkspace>()->CreateFeatureClass(name, fields, row_class, extension, type,
                                                                     shape_field, keyword, created);
    }

    HRESULT GetName(BSTR* name) override { return real_->GetName(name); }
    HRESULT GetWorkspaceName(IWorkspaceName** name) override { return real_->GetWorkspaceName(name); }
    HRESULT SetName(BSTR) override { return E_NOTIMPL; }
    HRESULT GetType(DatasetType*) override { return E_NOTIMPL; }
    HRESULT SetWorkspaceName(IWorkspaceName*) override { return E_NOTIMPL; }

    ComPtr<IGeometryDef> definition;

private:
    ComPtr<IDatasetName> real_;
    bool asked_for_parent_ = false;
};

}  // namespace oxar::test

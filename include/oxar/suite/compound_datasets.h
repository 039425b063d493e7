// Datasets that bring feature classes of their own, and the layers that show them. Other components supply these;
// they are declared as far as a change of database version calls them.
#pragma once

#include "oxar/com/unknown.h"

namespace oxar {

struct IDataset;
struct IPairListEdit;
struct IWorkspace;

// Compound datasets lie directly in a workspace and have four companion classes.

/// A layer that shows a compound dataset.
struct ICompoundDatasetLayer : IUnknown {
    OXAR_INTERFACE_ID("FB6337E3-610A-4BC2-9142-760D954C22EB");

    virtual HRESULT GetDataset(IUnknown** dataset) = 0;  // 3
    virtual HRESULT SetDataset(IUnknown* dataset) = 0;   // 4
};

/// The main companion class of a compound dataset.
struct IMainCompanion : IUnknown {
    OXAR_INTERFACE_ID("BEC70D6D-952A-43FA-8DC5-02FA0F250785");

    OXAR_UNUSED_SLOTS(3, 3);
    virtual HRESULT GetMainCompanion(IUnknown** companion) = 0;  // 4
};

enum class CompanionCode : int32_t { Second = 2, Third = 3, Fourth = 4 };

/// Its other companion classes.
struct ICodedCompanions : IUnknown {
    OXAR_INTERFACE_ID("F619203C-E3B3-4382-8404-52F75FDBC114");

    virtual HRESULT GetCompanion(CompanionCode code, IUnknown** companion) = 0;  // 3
};

/// A workspace that holds compound datasets.
struct ICompoundDatasetWorkspace : IUnknown {
    OXAR_INTERFACE_ID("EA103F9F-8226-4D62-AFD8-A9AEAD2A3BE3");

    virtual HRESULT OpenCompoundDataset(BSTR name, IUnknown** dataset) = 0;  // 3
};

// Nested datasets lie in a feature dataset and have three companions.

/// Marks a nested dataset.
struct INestedDataset : IUnknown {
    OXAR_INTERFACE_ID("5299F003-FCA2-453D-AB8E-28B9AC6648B5");
};

/// A layer that shows a nested dataset.
struct INestedDatasetLayer : IUnknown {
    OXAR_INTERFACE_ID("82870538-E09E-42C0-9228-CBCB244B91BA");

    virtual HRESULT GetDataset(INestedDataset** dataset) = 0;  // 3
    virtual HRESULT SetDataset(INestedDataset* dataset) = 0;   // 4
};

/// The first companion of a nested dataset, a table.
struct IFirstCompanion : IUnknown {
    OXAR_INTERFACE_ID("9E12ED7D-21A9-4F54-9A92-0F90166A10BA");

    OXAR_UNUSED_SLOTS(3, 3);
    virtual HRESULT GetFirstCompanion(IUnknown** companion) = 0;  // 4
};

/// The second, which may be any object.
struct ISecondCompanion : IUnknown {
    OXAR_INTERFACE_ID("6E046C4A-A1CC-4EC9-8501-24869A67AFC6");

    OXAR_UNUSED_SLOTS(3, 3);
    virtual HRESULT GetSecondCompanion(IUnknown** companion) = 0;  // 4
};

/// The third, a table.
struct IThirdCompanion : IUnknown {
    OXAR_INTERFACE_ID("7E3D23B0-23C8-4DC3-AEB6-1AA62137DE7A");

    virtual HRESULT GetThirdCompanion(IUnknown** companion) = 0;  // 3
};

/// Leads from a nested dataset to the feature dataset that holds it.
struct IDatasetParent : IUnknown {
    OXAR_INTERFACE_ID("5F636F00-4B3C-46EB-A684-C2D746357061");

    virtual HRESULT GetFeatureDataset(IDataset** dataset) = 0;  // 3
};

enum class ContainedType : int32_t { NestedDataset = 19 };

/// Holds a feature dataset's members of one type.
struct IDatasetContainer : IUnknown {
    OXAR_INTERFACE_ID("C826E861-DBFA-4B86-95FE-8352E287E284");

    virtual HRESULT OpenDataset(ContainedType type, BSTR name, IUnknown** dataset) = 0;  // 3
};

/// The containers of a feature dataset.
struct IDatasetContainers : IUnknown {
    OXAR_INTERFACE_ID("23869B3A-1AD9-468B-9E52-6FDC3C261FDA");

    virtual HRESULT GetContainer(ContainedType type, IUnknown** container) = 0;  // 3
};

// Two kinds of layer move their data themselves, and record what they replace.

/// Marks a layer of the first kind.
struct ISelfChangingLayer : IUnknown {
    OXAR_INTERFACE_ID("5A0F220D-614F-4C72-AFF2-7EA0BE2C8513");
};

/// Moves such a layer.
struct ILayerVersionChange : IUnknown {
    OXAR_INTERFACE_ID("E2F735F7-3985-4B9E-8FC3-C8B2700A7C84");

    virtual HRESULT ChangeVersion(IWorkspace* from, IWorkspace* to, IPairListEdit* changes) = 0;  // 3
};

/// Marks a layer of the second kind, which is moved after all others.
struct ILateChangingLayer : IUnknown {
    OXAR_INTERFACE_ID("7F1AB670-5CA9-44D1-B42D-12AA868FC757");
};

/// Moves such a layer.
struct ILateLayerVersionChange : IUnknown {
    OXAR_INTERFACE_ID("15AF4FBA-956A-4D23-B39F-FD4C604FE485");

    virtual HRESULT ChangeVersion(IWorkspace* from, IWorkspace* to, IPairListEdit* changes) = 0;  // 3
};

/// A layer that must start afresh after a change of version.
struct IResettableLayer : IUnknown {
    OXAR_INTERFACE_ID("BA381F2B-F621-4F45-8F78-101F65B5BBE6");

    OXAR_UNUSED_SLOTS(3, 3);
    virtual HRESULT ResetState(int32_t state) = 0;  // 4
};

}  // namespace oxar

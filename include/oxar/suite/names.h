// Names are light, persistable stand-ins for data: they can be made before it exists and kept after it has gone.
// Every name class also answers IPersistStream and IClone.
#pragma once

#include "oxar/com/unknown.h"

namespace oxar {

struct IPropertySet;

enum class DatasetType : int32_t {
    Workspace = 1,
    FeatureDataset = 2,
    FeatureClass = 3,
    Table = 4,
    RelationshipClass = 5,
    JoinedTable = 6,
    Raster = 7,
};

/// Where a workspace lives. Only the paths of the first two may be stored relative to a document.
enum class WorkspaceType : int32_t { Folder = 0, File = 1, Remote = 2, Memory = 3 };

/// Stands for an object that can be opened.
struct IName : IUnknown {
    OXAR_INTERFACE_ID("4BA33331-D55F-11D1-8882-0000F877762D");

    OXAR_UNUSED_SLOTS(3, 4);
    /// Fails when the object does not exist.
    virtual HRESULT Open(IUnknown** object) = 0;  // 5
};

/// Names a workspace by its path: a file, a folder, a connection string, or "memory:" and a name.
/// A password in the path is never saved.
struct IWorkspaceName : IUnknown {
    OXAR_INTERFACE_ID("FADD975C-E36F-11D1-AA81-00C04FA33A15");

    virtual HRESULT GetType(WorkspaceType* type) = 0;  // 3
    OXAR_UNUSED_SLOTS(4, 4);
    virtual HRESULT GetPath(BSTR* path) = 0;  // 5
    virtual HRESULT SetPath(BSTR path) = 0;   // 6
    OXAR_UNUSED_SLOTS(7, 10);
    /// A new set, which answers IClone.
    virtual HRESULT GetConnectionProperties(IPropertySet** properties) = 0;  // 11
};

/// Records that the user must be asked for credentials before a workspace is opened.
struct IWorkspaceNameCredentials : IUnknown {
    OXAR_INTERFACE_ID("5A35000F-E371-11D1-AA82-00C04FA33A15");

    virtual HRESULT GetNeedsCredentials(VARIANT_BOOL* needed) = 0;  // 3
    virtual HRESULT SetNeedsCredentials(VARIANT_BOOL needed) = 0;   // 4
};

/// Names a dataset within a workspace.
struct IDatasetName : IUnknown {
    OXAR_INTERFACE_ID("89E75917-C287-11D1-AA77-00C04FA33A15");

    virtual HRESULT GetName(BSTR* name) = 0;         // 3
    virtual HRESULT SetName(BSTR name) = 0;          // 4
    virtual HRESULT GetType(DatasetType* type) = 0;  // 5
    OXAR_UNUSED_SLOTS(6, 7);
    /// The name's own workspace name, not a copy.
    virtual HRESULT GetWorkspaceName(IWorkspaceName** name) = 0;  // 8
    virtual HRESULT SetWorkspaceName(IWorkspaceName* name) = 0;   // 9
};

/// Names a feature class.
struct IFeatureClassName : IUnknown {
    OXAR_INTERFACE_ID("3C5BBE8F-C9C3-11D1-AA7C-00C04FA33A15");

    OXAR_UNUSED_SLOTS(3, 4);
    /// Null for a class that lies directly in its workspace.
    virtual HRESULT GetFeatureDatasetName(IDatasetName** name) = 0;  // 5
};

/// Marks the name of a feature dataset.
struct IFeatureDatasetName : IUnknown {
    OXAR_INTERFACE_ID("89E7591A-C287-11D1-AA77-00C04FA33A15");
};

/// Marks the name of a dataset that holds others.
struct IContainerDatasetName : IUnknown {
    OXAR_INTERFACE_ID("BC25E11E-168B-11D2-8D25-0000F8780535");
};

/// Names a dataset that is held by another.
struct IMemberDatasetName : IUnknown {
    OXAR_INTERFACE_ID("BC25E121-168B-11D2-8D25-0000F8780535");

    virtual HRESULT GetContainerName(IDatasetName** name) = 0;  // 3
};

/// Marks a dataset name that may be given another workspace name.
struct IRepointableName : IUnknown {
    OXAR_INTERFACE_ID("EF234C65-4FC8-473F-8CA1-94B3DBC39B5B");
};

/// Marks the name of a relationship class.
struct IRelationshipClassName : IUnknown {
    OXAR_INTERFACE_ID("311C2EE2-DA65-11D2-8A54-000000000000");
};

/// Names a relationship class by its definition. The class names are handed out themselves, not as copies.
struct IJoinName : IUnknown {
    OXAR_INTERFACE_ID("91DBC553-EB2D-11D3-9F84-00C04F6BC886");

    virtual HRESULT GetFirstClassName(IName** name) = 0;   // 3
    virtual HRESULT SetFirstClassName(IName* name) = 0;    // 4
    virtual HRESULT GetSecondClassName(IName** name) = 0;  // 5
    virtual HRESULT SetSecondClassName(IName* name) = 0;   // 6
    virtual HRESULT GetFirstLabel(BSTR* label) = 0;        // 7
    virtual HRESULT SetFirstLabel(BSTR label) = 0;         // 8
    virtual HRESULT GetSecondLabel(BSTR* label) = 0;       // 9
    virtual HRESULT SetSecondLabel(BSTR label) = 0;        // 10
    virtual HRESULT GetFirstKey(BSTR* field) = 0;          // 11
    virtual HRESULT SetFirstKey(BSTR field) = 0;           // 12
    virtual HRESULT GetSecondKey(BSTR* field) = 0;         // 13
    virtual HRESULT SetSecondKey(BSTR field) = 0;          // 14
};

/// Names a joined table.
struct IJoinedTableName : IUnknown {
    OXAR_INTERFACE_ID("64485E14-DCCA-4747-8046-EE7D82A01928");

    /// The name's own relationship-class name, not a copy.
    virtual HRESULT GetRelationshipClassName(IName** name) = 0;  // 3
};

inline constexpr CLSID CLSID_WorkspaceName = ParseGuid("9D3EF7AB-7EFB-406E-94BE-36FC6FF9D7EE");
inline constexpr CLSID CLSID_TableName = ParseGuid("32D2CA96-8CC2-4525-A403-49106F20302F");
inline constexpr CLSID CLSID_FeatureClassName = ParseGuid("66C92D90-D0D3-44A9-B9F1-BDBF952A3866");
inline constexpr CLSID CLSID_JoinName = ParseGuid("DD6C29B7-AD19-4803-AB32-EBC9C2DEA904");
inline constexpr CLSID CLSID_JoinedTableName = ParseGuid("438C1652-C0C1-4E8C-B7C7-D0C2C9D17275");

}  // namespace oxar

// A workspace is a source of tables. Within one thread each source has one workspace object, and each of its
// tables one table object; another thread that opens the same source gets a connection of its own.
#pragma once

#include "oxar/com/unknown.h"

namespace oxar {

struct IDataset;
struct IDatasetName;
struct IEnvelope;
struct IFeatureClass;
struct IFeatureDataset;
struct IFeatureDatasetName;
struct IFields;
struct IPropertySet;
struct IRelationshipClass;
struct ISpatialReference;
struct ITable;
struct ITrackCancel;
struct IUID;
struct IWorkspace;

/// A list of dataset names.
struct INameList : IUnknown {
    OXAR_INTERFACE_ID("206216C9-7253-4A4D-92DD-60329FD9D792");

    virtual HRESULT GetCount(int32_t* count) = 0;            // 3
    virtual HRESULT GetItem(int32_t index, BSTR* name) = 0;  // 4
    OXAR_UNUSED_SLOTS(5, 7);
    virtual HRESULT Add(BSTR name) = 0;  // 8
};

/// Opens and creates workspaces: by path, or for the in-memory factory by name.
struct IWorkspaceFactory : IUnknown {
    OXAR_INTERFACE_ID("F173FC16-D63A-11D1-AA81-00C04FA33A15");

    virtual HRESULT Open(BSTR path, OLE_HANDLE window, IWorkspace** workspace) = 0;  // 3
    /// Makes an empty workspace, in the format that the path's extension stands for. Fails when it exists.
    virtual HRESULT Create(BSTR path, IWorkspace** workspace) = 0;  // 4
    /// Null and S_FALSE when the file is no connection file.
    virtual HRESULT ReadConnectionProperties(BSTR path, IPropertySet** properties) = 0;  // 5
};

/// A source of datasets. It also answers IFeatureWorkspace, IDataset and ISQLSyntax, and fires IWorkspaceEvents.
struct IWorkspace : IUnknown {
    OXAR_INTERFACE_ID("D4803EE1-79F4-11D0-97FC-0080C7F79481");

    virtual HRESULT GetWorkspaceFactory(IWorkspaceFactory** factory) = 0;  // 3
    virtual HRESULT IsFolder(VARIANT_BOOL* folder) = 0;                    // 4
    virtual HRESULT GetPath(BSTR* path) = 0;                               // 5
    /// The names of its tables and feature classes, in the store's order.
    virtual HRESULT GetTableNames(INameList** names) = 0;  // 6
};

enum class FeatureType : int32_t { Simple = 1 };

/// Opens and creates the datasets of a workspace. `row_class`, `extension_class` and `keyword` may be null.
struct IFeatureWorkspace : IUnknown {
    OXAR_INTERFACE_ID("D9CAB491-3F69-11D1-B095-0000F8780820");

    /// Opens feature classes too.
    virtual HRESULT OpenTable(BSTR name, ITable** table) = 0;                                 // 3
    virtual HRESULT OpenFeatureClass(BSTR name, IFeatureClass** feature_class) = 0;           // 4
    virtual HRESULT OpenFeatureDataset(BSTR name, IFeatureDataset** dataset) = 0;             // 5
    virtual HRESULT OpenRelationshipClass(BSTR name, IRelationshipClass** relationship) = 0;  // 6
    virtual HRESULT CreateTable(BSTR name, IFields* fields, IUID* row_class, IUID* extension_class, BSTR keyword,
                                ITable** table) = 0;  // 7
    virtual HRESULT CreateFeatureClass(BSTR name, IFields* fields, IUID* row_class, IUID* extension_class,
                                       FeatureType type, BSTR shape_field, BSTR keyword,
                                       IFeatureClass** feature_class) = 0;  // 8
};

/// A group of feature classes that share a spatial reference.
struct IFeatureDataset : IUnknown {
    OXAR_INTERFACE_ID("D4803EE3-79F4-11D0-97FC-0080C7F79481");

    virtual HRESULT CreateFeatureClass(BSTR name, IFields* fields, IUID* row_class, IUID* extension_class,
                                       FeatureType type, BSTR shape_field, BSTR keyword,
                                       IFeatureClass** feature_class) = 0;  // 3
};

/// Reaches the place where a named output is to be made.
struct IWorkspaceAccess : IUnknown {
    OXAR_INTERFACE_ID("202D4BE5-FAFA-11D1-AAB1-00C04FA33C20");

    virtual HRESULT OpenWorkspace(IDatasetName* name, IWorkspace** workspace) = 0;  // 3
    virtual HRESULT OpenFeatureDataset(IFeatureDatasetName* name, ISpatialReference* reference,
                                       IFeatureDataset** dataset) = 0;  // 4
};

/// How a workspace qualifies names.
struct ISQLSyntax : IUnknown {
    OXAR_INTERFACE_ID("18E2854E-EDC8-11D2-AAEF-00C04FA37849");

    virtual HRESULT QualifyColumnName(BSTR table, BSTR column, BSTR* qualified) = 0;  // 3
    /// Splits at dots and colons, from the right. Missing parts are empty; a part not wanted may be null.
    virtual HRESULT ParseColumnName(BSTR qualified, BSTR* database, BSTR* owner, BSTR* table, BSTR* column) = 0;  // 4
};

/// Outgoing events of a workspace.
struct IWorkspaceEvents : IUnknown {
    OXAR_INTERFACE_ID("DA10C1C4-09A3-11D4-9FAA-00C04F6BDF0C");

    virtual HRESULT OnDatasetCreated(IDataset* dataset) = 0;                                // 3
    virtual HRESULT OnDatasetRenamed(IDataset* dataset, BSTR old_name, BSTR new_name) = 0;  // 4
    virtual HRESULT OnDatasetDeleted(IDataset* dataset) = 0;                                // 5
};

/// Adds the event for a change of schema. A workspace sends only that one through this connection point, so a
/// sink connected to both hears everything once.
struct IWorkspaceEvents2 : IWorkspaceEvents {
    OXAR_INTERFACE_ID("AA21C2D4-12A3-D1D4-901A-80305F60DFCA");

    virtual HRESULT OnDatasetChanged(IDataset* dataset) = 0;  // 6
};

/// Whether a workspace is being written to.
struct IWorkspaceEditState : IUnknown {
    OXAR_INTERFACE_ID("995D5C92-15C6-11D2-89ED-006097AFF44E");

    OXAR_UNUSED_SLOTS(3, 4);
    virtual HRESULT IsBeingEdited(VARIANT_BOOL* editing) = 0;  // 5
};

/// A workspace that can keep the features of an area in memory.
struct IWorkspaceCache : IUnknown {
    OXAR_INTERFACE_ID("E2E4622F-55B4-11D3-9F77-00C04F6BDF0C");

    OXAR_UNUSED_SLOTS(3, 3);
    virtual HRESULT EmptyCache() = 0;                       // 4
    virtual HRESULT IsCacheValid(VARIANT_BOOL* valid) = 0;  // 5
};

/// Marks a workspace whose cache can be filled on request.
struct IFillableWorkspace : IUnknown {
    OXAR_INTERFACE_ID("74D077B7-4F42-439D-8ACA-2433CBD15916");
};

/// Fills a workspace's cache.
struct IWorkspaceCacheFill : IUnknown {
    OXAR_INTERFACE_ID("8952BA51-E087-11D1-888E-0000F877762D");

    OXAR_UNUSED_SLOTS(3, 21);
    /// Caches the named feature classes within the area enlarged by `factor`; other names are passed over.
    /// A cancelled fill succeeds and leaves the cache invalid.
    virtual HRESULT FillCache(int32_t options, IEnvelope* area, INameList* names, double factor,
                              ITrackCancel* tracker) = 0;  // 22
};

/// Marks a workspace that is reached through a connection file.
struct IConnectionFileWorkspace : IUnknown {
    OXAR_INTERFACE_ID("EED692F3-04E5-42D8-A232-4AAD0085E471");
};

/// Marks a dataset that holds annotation.
struct IAnnotationContainer : IUnknown {
    OXAR_INTERFACE_ID("B4480153-CA17-4C52-A39A-0F0D12D2364A");
};

/// Any source that GDAL reads. GeoPackages can be written.
inline constexpr CLSID CLSID_FileWorkspaceFactory = ParseGuid("0448FCB7-17E8-44FF-8BDD-7BA394CAC942");
/// Named workspaces that all threads see, and that last until they are deleted or the process ends.
inline constexpr CLSID CLSID_MemoryWorkspaceFactory = ParseGuid("7F2BC55C-B902-43D0-A566-AA47EA9FDA2C");
inline constexpr CLSID CLSID_WorkspaceAccess = ParseGuid("4866984B-FAFA-11D1-AAB1-00C04FA33C20");
inline constexpr CLSID CLSID_NameList = ParseGuid("A7F92065-36CE-47B6-A463-4763DA947CC2");
// An IConnectionHelper for each of the two event interfaces.
inline constexpr CLSID CLSID_WorkspaceEventsHelper = ParseGuid("1CE23CAB-8FC6-4116-B9F0-D921988E3A3A");
inline constexpr CLSID CLSID_WorkspaceEvents2Helper = ParseGuid("B3AEF62F-754D-4133-8DCF-BE31AE6A634E");

}  // namespace oxar

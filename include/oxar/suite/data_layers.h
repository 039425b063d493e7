// The faces that feature layers and standalone tables have in common.
#pragma once

#include "oxar/com/unknown.h"
#include "oxar/suite/geodatabase.h"
#include "oxar/suite/layers.h"

namespace oxar {

struct IName;
struct IRelationshipClass;
struct IWorkspace;

/// Something that shows a data set and can find it again by name.
struct IDataLayer : IUnknown {
    OXAR_INTERFACE_ID("6CA416B1-E160-11D2-9F4E-00C04F6BC78E");

    virtual HRESULT GetDataSourceName(IName** name) = 0;                              // 3
    virtual HRESULT SetDataSourceName(IName* name) = 0;                               // 4
    virtual HRESULT IsDataSourceSupported(IName* name, VARIANT_BOOL* supported) = 0;  // 5
    /// Opens the data source; the hint, which may be null, says where to look when it has moved.
    virtual HRESULT Connect(IName* hint, VARIANT_BOOL* connected) = 0;  // 6
    virtual HRESULT GetRelativeBase(BSTR* folder) = 0;                  // 7
    virtual HRESULT SetRelativeBase(BSTR folder) = 0;                   // 8
};

/// The same six methods, and letting go of the data.
struct IDataLayer2 : IUnknown {
    OXAR_INTERFACE_ID("E9D11F65-6936-4408-B69F-D91552EB9C4A");

    virtual HRESULT GetDataSourceName(IName** name) = 0;                              // 3
    virtual HRESULT SetDataSourceName(IName* name) = 0;                               // 4
    virtual HRESULT IsDataSourceSupported(IName* name, VARIANT_BOOL* supported) = 0;  // 5
    virtual HRESULT Connect(IName* hint, VARIANT_BOOL* connected) = 0;                // 6
    virtual HRESULT GetRelativeBase(BSTR* folder) = 0;                                // 7
    virtual HRESULT SetRelativeBase(BSTR folder) = 0;                                 // 8
    virtual HRESULT Disconnect() = 0;                                                 // 9
    virtual HRESULT InWorkspace(IWorkspace* workspace, VARIANT_BOOL* inside) = 0;     // 10
};

/// The table as it is shown: joined when a join is in force, and restricted by the definition query.
struct IDisplayTable : IUnknown {
    OXAR_INTERFACE_ID("CCE71A6D-6135-46CD-BBED-616A74831B30");

    virtual HRESULT GetDisplayTable(ITable** table) = 0;                                                     // 3
    virtual HRESULT SearchDisplayTable(IQueryFilter* filter, VARIANT_BOOL recycling, ICursor** cursor) = 0;  // 4
    virtual HRESULT SelectDisplayTable(IQueryFilter* filter, SelectionType type, SelectionOption option,
                                       IWorkspace* workspace, ISelectionSet** set) = 0;  // 5
    virtual HRESULT GetDisplaySelectionSet(ISelectionSet** set) = 0;                     // 6
};

/// The join of a layer or table.
struct IDisplayRelationshipClass : IUnknown {
    OXAR_INTERFACE_ID("55A4E17E-8682-42BA-8866-AB04DB883934");

    /// S_FALSE when no join is in force.
    virtual HRESULT GetJoinType(int32_t* type) = 0;                                   // 3
    virtual HRESULT GetJoinRelationshipClass(IRelationshipClass** relationship) = 0;  // 4
    /// Null drops the join.
    virtual HRESULT DisplayRelationshipClass(IRelationshipClass* relationship, int32_t type) = 0;  // 5
};

/// The definition queries that were in force before joins were made, so that a host can put them back.
struct IPrevDefExpressionImpl : IUnknown {
    OXAR_INTERFACE_ID("76D0081C-CFE4-48C4-AA34-EBE36386DE9C");

    virtual HRESULT SavePrevDefExpression(IRelationshipClass* join, BSTR expression) = 0;  // 3
    /// These two answer S_FALSE when nothing is kept for the join.
    virtual HRESULT RemovePrevDefExpression(IRelationshipClass* join) = 0;                 // 4
    virtual HRESULT GetPrevDefExpression(IRelationshipClass* join, BSTR* expression) = 0;  // 5
};

/// The selected rows of a layer or table.
struct ITableSelection : IUnknown {
    OXAR_INTERFACE_ID("2C232271-FBAA-11D3-B9D3-00C0F0567A4A");

    virtual HRESULT GetSelectionSet(ISelectionSet** set) = 0;                                             // 3
    virtual HRESULT SetSelectionSet(ISelectionSet* set) = 0;                                              // 4
    virtual HRESULT AddRowToSelection(IRow* row) = 0;                                                     // 5
    virtual HRESULT SelectRows(IQueryFilter* filter, SelectionMethod method, VARIANT_BOOL just_one) = 0;  // 6
    virtual HRESULT ClearSelection() = 0;                                                                 // 7
    virtual HRESULT FireSelectionChanged() = 0;                                                           // 8
};

/// The table beneath any join.
struct IAttributeTable : IUnknown {
    OXAR_INTERFACE_ID("07F3186C-AF91-4AD6-BF67-11167D0F8F60");

    virtual HRESULT GetAttributeTable(ITable** table) = 0;  // 3
};

/// The field whose value names a row.
struct IDisplayFieldNameAdmin : IUnknown {
    OXAR_INTERFACE_ID("47580D31-CFDB-4373-9AA7-A201D88B57D8");

    virtual HRESULT GetDisplayField(BSTR* field) = 0;  // 3
    virtual HRESULT SetDisplayField(BSTR field) = 0;   // 4
};

}  // namespace oxar

#pragma once

#include "oxar/com/unknown.h"

namespace oxar {

struct IBarrierCollection;
struct IEnvelope;
struct IGeographicTransformationSet;
struct ILabelEngine;
struct IStandaloneTable;
struct ITable;
struct ITrackCancel;

/// The map's standalone tables, seen as the plain tables they show.
struct ITableCollection : IUnknown {
    OXAR_INTERFACE_ID("7D931EAB-D31F-11D2-9F40-00C04F6BC78E");

    virtual HRESULT GetStandaloneTableCount(int32_t* count) = 0;  // 3
    virtual HRESULT GetTable(int32_t index, ITable** table) = 0;  // 4
    /// Wraps the table in a standalone table. S_FALSE when the map shows it already.
    virtual HRESULT AddTable(ITable* table) = 0;      // 5
    virtual HRESULT RemoveTable(ITable* table) = 0;   // 6
    virtual HRESULT RemoveAllStandaloneTables() = 0;  // 7
};

/// The tables that a map shows beside its layers.
struct IStandaloneTableCollection : IUnknown {
    OXAR_INTERFACE_ID("3C2ACEAA-E3DC-11D3-A096-00C04F6BC626");

    virtual HRESULT GetStandaloneTableCount(int32_t* count) = 0;                      // 3
    virtual HRESULT GetStandaloneTable(int32_t index, IStandaloneTable** table) = 0;  // 4
    /// S_FALSE when the map has a table of that name from the same workspace.
    virtual HRESULT AddStandaloneTable(IStandaloneTable* table) = 0;     // 5
    virtual HRESULT RemoveStandaloneTable(IStandaloneTable* table) = 0;  // 6
    virtual HRESULT RemoveAllStandaloneTables() = 0;                     // 7
};

/// The datum transformations that a map draws with.
struct IMapGeographicTransformations : IUnknown {
    OXAR_INTERFACE_ID("24420050-03FE-11D4-9FE9-00C04F6BC78E");

    virtual HRESULT GetGeographicTransformations(IGeographicTransformationSet** transformations) = 0;  // 3
};

/// The shapes of the map's visible layers and graphics that labels must avoid.
struct IMapBarriers : IUnknown {
    OXAR_INTERFACE_ID("2C616E2F-B074-4119-868A-CAA5115F5961");

    virtual HRESULT GetBarriers(IEnvelope* area, IBarrierCollection** barriers) = 0;  // 3
};

/// `IMapBarriers` for a given scale (0 is the map's own), with cancellation.
struct IMapBarriers2 : IUnknown {
    OXAR_INTERFACE_ID("77AF76B1-B80A-DED2-331B-CB3F50E50F2A");

    virtual HRESULT CollectBarriers(IEnvelope* area, double scale, ITrackCancel* tracker,
                                    IBarrierCollection** barriers) = 0;  // 3
};

/// The engine that places the map's labels.
struct IMapOverposter : IUnknown {
    OXAR_INTERFACE_ID("7CF1A834-DCA5-40DF-9FA0-544FA3B09EFF");

    /// Installs the default engine, or the one that the map's engine properties belong to, when there is none yet.
    virtual HRESULT GetLabelEngine(ILabelEngine** engine) = 0;  // 3
    virtual HRESULT SetLabelEngine(ILabelEngine* engine) = 0;   // 4
};

}  // namespace oxar

// The user's settings for selecting features.
#pragma once

#include "oxar/suite/filters.h"
#include "oxar/suite/layers.h"

namespace oxar {

/// How a shape selects features. A new one starts a new selection of whatever the shape meets.
struct ISelectionEnvironment : IUnknown {
    OXAR_INTERFACE_ID("E3875B6F-D9F5-11D1-ADD4-080009EC732A");

    virtual HRESULT GetPointRelation(SpatialRelation* relation) = 0;  // 3
    OXAR_UNUSED_SLOTS(4, 6);
    virtual HRESULT GetLineRelation(SpatialRelation* relation) = 0;  // 7
    OXAR_UNUSED_SLOTS(8, 10);
    virtual HRESULT GetAreaRelation(SpatialRelation* relation) = 0;  // 11
    OXAR_UNUSED_SLOTS(12, 14);
    virtual HRESULT GetSelectionMethod(SelectionMethod* method) = 0;  // 15
    virtual HRESULT SetSelectionMethod(SelectionMethod method) = 0;   // 16
};

/// Whether a new selection also drops that of hidden layers.
struct IHiddenLayerSelection : IUnknown {
    OXAR_INTERFACE_ID("DABAC83C-3313-11D4-9FF4-00C04F6BC78E");

    virtual HRESULT GetClearHiddenLayers(VARIANT_BOOL* clear) = 0;  // 3
};

/// Whether selection symbols follow the map's reference scale.
struct ISelectionSymbolScaling : IUnknown {
    OXAR_INTERFACE_ID("94A0324E-499D-4886-AB4D-02560CCCBBF7");

    virtual HRESULT GetScaleSelectionSymbols(VARIANT_BOOL* scale) = 0;  // 3
};

/// Whether selections are saved in documents. One setting for the whole process, on at first.
struct ISelectionPersistenceSetting : IUnknown {
    OXAR_INTERFACE_ID("A231C0E1-0BDB-11D4-9FEA-00C04F6BC78E");

    virtual HRESULT GetSaveSelections(VARIANT_BOOL* save) = 0;  // 3
    virtual HRESULT SetSaveSelections(VARIANT_BOOL save) = 0;   // 4
};

/// Answers all four interfaces.
inline constexpr CLSID CLSID_SelectionEnvironment = ParseGuid("E3875B71-D9F5-11D1-ADD4-080009EC732A");

}  // namespace oxar

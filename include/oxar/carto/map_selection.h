// Walking the selected features of a map.
#pragma once

#include "oxar/com/unknown.h"

namespace oxar {

struct IFeature;

/// Only identifies the class: each map makes its own.
inline constexpr CLSID CLSID_MapSelection = ParseGuid("85DCFD05-8E4F-11D4-A697-00508B4A4114");

/// Features, one at a time.
struct IEnumFeature : IUnknown {
    OXAR_INTERFACE_ID("E373DB08-56FF-11D1-AE55-0000F80372B4");

    /// S_FALSE at the end.
    virtual HRESULT Next(IFeature** feature) = 0;  // 3
    virtual HRESULT Reset() = 0;                   // 4
};

/// How a feature enumerator searches.
struct IEnumFeatureSetup : IUnknown {
    OXAR_INTERFACE_ID("6EA26548-CD08-47F3-93CA-BD8D8AB5D30A");

    /// Handed to every search of a selection set.
    virtual HRESULT GetSearchFlag(VARIANT_BOOL* flag) = 0;  // 3
    virtual HRESULT SetSearchFlag(VARIANT_BOOL flag) = 0;   // 4
    /// Whether features carry all their fields or only the shape. The getter answers 1 for true.
    virtual HRESULT GetAllFields(VARIANT_BOOL* all) = 0;  // 5
    virtual HRESULT SetAllFields(VARIANT_BOOL all) = 0;   // 6
};

}  // namespace oxar

// Masking: the polygons of one layer punch holes into the drawing of another. Answered by maps and group layers.
#pragma once

#include "oxar/com/unknown.h"

namespace oxar {

struct ILayer;
struct ISet;

/// Which layers mask which.
struct ILayerMasking : IUnknown {
    OXAR_INTERFACE_ID("536427DA-5354-491D-AE92-ABEBAA8BB05B");

    virtual HRESULT put_UseMasking(VARIANT_BOOL use) = 0;   // 3
    virtual HRESULT get_UseMasking(VARIANT_BOOL* use) = 0;  // 4
    /// Takes the set's present members. A null or empty set leaves the layer unmasked.
    virtual HRESULT put_MaskingLayers(ILayer* masked, ISet* masks) = 0;  // 5
    /// A new set, empty when the layer is not masked.
    virtual HRESULT get_MaskingLayers(ILayer* masked, ISet** masks) = 0;  // 6
    virtual HRESULT ClearMasking(ILayer* masked) = 0;                     // 7
};

/// Confines a layer's masking to some of its symbol levels. With none listed, the whole layer is masked.
struct ILevelMasking : IUnknown {
    OXAR_INTERFACE_ID("A4B202D6-363F-455D-A581-C323834DF4F7");

    virtual HRESULT GetMaskedLevelCount(ILayer* masked, int32_t* count) = 0;            // 3
    virtual HRESULT GetMaskedLevel(ILayer* masked, int32_t index, int32_t* level) = 0;  // 4
    virtual HRESULT AddMaskedLevel(ILayer* masked, int32_t level) = 0;                  // 5
    virtual HRESULT ClearMaskedLevels(ILayer* masked) = 0;                              // 6
};

/// Asked while drawing level by level.
struct ILevelMaskingController : IUnknown {
    OXAR_INTERFACE_ID("B72E62E2-ACFA-49E7-9001-72AAE8288403");

    virtual HRESULT IsLevelMasked(ILayer* masked, int32_t level, VARIANT_BOOL* is_masked) = 0;  // 3
};

/// Housekeeping for the owner of the layers.
struct ILayerMaskingAdmin : IUnknown {
    OXAR_INTERFACE_ID("81DAA966-901F-4C1F-A517-0C4FFACE34CA");

    /// The layer masks nothing any more.
    virtual HRESULT RemoveMaskingLayer(ILayer* mask) = 0;  // 3
    /// Forgets every mask and masked level.
    virtual HRESULT ClearMaskingLayers() = 0;                            // 4
    virtual HRESULT GetMaskedLayerCount(int32_t* count) = 0;             // 5
    virtual HRESULT GetMaskedLayer(int32_t index, ILayer** masked) = 0;  // 6
};

}  // namespace oxar

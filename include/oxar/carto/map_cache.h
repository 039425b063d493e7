// Drawing a map from something faster than its data sources.
#pragma once

#include "oxar/com/unknown.h"

namespace oxar {

struct IEnvelope;
struct IMapCooker;

/// Has the workspaces of a map's layers keep local copies of the features in view.
struct IMapCache : IUnknown {
    OXAR_INTERFACE_ID("6E57310F-C58D-4E49-B106-E52FCB51C55A");

    virtual HRESULT BuildMapCache() = 0;                            // 3
    virtual HRESULT SetCacheMaxScale(double scale) = 0;             // 4
    virtual HRESULT GetCacheMaxScale(double* scale) = 0;            // 5
    virtual HRESULT HasCacheableWorkspaces(VARIANT_BOOL* has) = 0;  // 6
    /// On, the cache is filled again whenever the view leaves the cached extent.
    virtual HRESULT GetAutoCache(VARIANT_BOOL* on) = 0;  // 7
    virtual HRESULT PutAutoCache(VARIANT_BOOL on) = 0;   // 8
    /// Whether the maximum scale applies.
    virtual HRESULT GetCacheScaleLimit(VARIANT_BOOL* on) = 0;  // 9
    virtual HRESULT SetCacheScaleLimit(VARIANT_BOOL on) = 0;   // 10
    virtual HRESULT GetCacheExtent(IEnvelope** extent) = 0;    // 11
    virtual HRESULT EmptyMapCache() = 0;                       // 12
    virtual HRESULT RefreshMapCacheIfAuto() = 0;               // 13
};

/// The largest output, in pixels, that is always drawn in one piece.
struct BandSize {
    int32_t width = 0;
    int32_t height = 0;

    bool operator==(const BandSize&) const = default;
};

/// The map as a tile cache sees it: drawn from tiles, or drawn many times to make them.
struct ICachedMap : IUnknown {
    OXAR_INTERFACE_ID("A9576191-0885-4CEC-B6C5-2A55B5CCE229");

    /// Gets the chance to draw a layer, or the whole map, from its tiles.
    virtual HRESULT GetCachedMapDrawer(IMapCooker** drawer) = 0;  // 3
    virtual HRESULT SetCachedMapDrawer(IMapCooker* drawer) = 0;   // 4
    virtual HRESULT SetBandSize(BandSize size) = 0;               // 5
    virtual HRESULT GetBandSize(BandSize* size) = 0;              // 6
    /// With VARIANT_TRUE the first layer that fails ends the drawing with E_FAIL.
    virtual HRESULT GetLayerFailureSwitch(VARIANT_BOOL* on) = 0;  // 7
    virtual HRESULT SetLayerFailureSwitch(VARIANT_BOOL on) = 0;   // 8
    /// While there is a drawer: 0 tries it first, -1 ignores it, any other value draws no geography.
    virtual HRESULT GetBaseMapDrawingSwitch(int16_t* mode) = 0;  // 9
    virtual HRESULT SetBaseMapDrawingSwitch(int16_t mode) = 0;   // 10
};

}  // namespace oxar

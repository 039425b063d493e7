#pragma once

#include "oxar/carto/surround.h"

namespace oxar {

struct IColor;
struct IFillSymbol;
struct ILayer;
struct ITextSymbol;

/// A surround that shows where the map's view lies within one of its layers.
///
/// It needs a display of its own, whose frame has the shape of its picture and whose visible bounds are not set:
/// drawing sets that display's bounds to the layer's extent, in map units, and leaves them so.
struct IOverview : IMapSurround {
    OXAR_INTERFACE_ID("7A3F91F2-B9E3-11D1-8756-0000F8751720");

    /// The symbol of the box around the view. A plain solid fill is drawn see-through.
    virtual HRESULT GetFillSymbol(IFillSymbol** symbol) = 0;  // 13
    virtual HRESULT PutFillSymbol(IFillSymbol* symbol) = 0;   // 14
    /// Binding to a map chooses its bottom layer unless one is set.
    virtual HRESULT GetOverviewLayer(ILayer** layer) = 0;  // 15
    virtual HRESULT SetOverviewLayer(ILayer* layer) = 0;   // 16
    /// Labels the layer's areas with their display field; null for no labels.
    virtual HRESULT GetLabelSymbol(ITextSymbol** symbol) = 0;  // 17
    virtual HRESULT SetLabelSymbol(ITextSymbol* symbol) = 0;   // 18
    /// Sets the map's extent without refreshing it. S_FALSE when the layer has no features.
    virtual HRESULT ZoomMapToFeature(int32_t id) = 0;  // 19
    /// Makes the picture of the layer, in pixels; nothing else does. A side below 1 becomes 200.
    virtual HRESULT RenderPicture(int32_t width, int32_t height) = 0;  // 20
};

/// An overview with a background colour for its picture.
struct IOverview2 : IOverview {
    OXAR_INTERFACE_ID("1BD83797-6DBC-43D1-A642-19A22185ACAC");

    virtual HRESULT GetBackgroundColor(IColor** color) = 0;  // 21
    virtual HRESULT SetBackgroundColor(IColor* color) = 0;   // 22
};

inline constexpr CLSID CLSID_Overview = ParseGuid("7A3F91DE-B9E3-11D1-8756-0000F8751720");

}  // namespace oxar

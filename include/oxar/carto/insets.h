#pragma once

#include "oxar/carto/surround.h"

namespace oxar {

struct ILayer;
struct IPoint;
struct ISymbol;

/// A surround that shows a part of its map enlarged, on a page or in a window of its own.
struct IMapInset : IMapSurround {
    OXAR_INTERFACE_ID("6DFAE8F1-ECAA-11D0-8682-0000F8751720");

    /// The area of the map that lies under the inset. Extents are copied both ways.
    virtual HRESULT GetSourceExtent(IEnvelope** extent) = 0;  // 13
    virtual HRESULT PutSourceExtent(IEnvelope* extent) = 0;   // 14
    /// The area that the inset shows. A live magnifier refuses to be given one with E_FAIL.
    virtual HRESULT GetInsetExtent(IEnvelope** extent) = 0;  // 15
    virtual HRESULT PutInsetExtent(IEnvelope* extent) = 0;   // 16
    /// A live inset follows its source extent; any other keeps its centre and its scale.
    virtual HRESULT GetLive(VARIANT_BOOL* live) = 0;  // 17
    virtual HRESULT PutLive(VARIANT_BOOL live) = 0;   // 18
    /// Whether the inset scale, and not the zoom, decides: whichever was put last.
    virtual HRESULT GetScaleMode(VARIANT_BOOL* by_scale) = 0;  // 19
    /// 400 is four times as large. A magnifier's zoom is remembered for the next new inset.
    virtual HRESULT GetZoomPercent(double* percent) = 0;  // 20
    virtual HRESULT PutZoomPercent(double percent) = 0;   // 21
    virtual HRESULT GetInsetScale(double* scale) = 0;     // 22
    virtual HRESULT PutInsetScale(double scale) = 0;      // 23
    virtual HRESULT GetCaption(BSTR* caption) = 0;        // 24
    /// Derives the inset extent from the source extent.
    virtual HRESULT UpdateInsetExtent() = 0;  // 25
};

/// The own methods of `IMapInset`, then the inset's limits and its frame.
struct IMapInset2 : IUnknown {
    OXAR_INTERFACE_ID("6DFAE8F2-ECAA-11D0-8682-0000F8751720");

    virtual HRESULT GetSourceExtent(IEnvelope** extent) = 0;   // 3
    virtual HRESULT PutSourceExtent(IEnvelope* extent) = 0;    // 4
    virtual HRESULT GetInsetExtent(IEnvelope** extent) = 0;    // 5
    virtual HRESULT PutInsetExtent(IEnvelope* extent) = 0;     // 6
    virtual HRESULT GetLive(VARIANT_BOOL* live) = 0;           // 7
    virtual HRESULT PutLive(VARIANT_BOOL live) = 0;            // 8
    virtual HRESULT GetScaleMode(VARIANT_BOOL* by_scale) = 0;  // 9
    virtual HRESULT GetZoomPercent(double* percent) = 0;       // 10
    virtual HRESULT PutZoomPercent(double percent) = 0;        // 11
    virtual HRESULT GetInsetScale(double* scale) = 0;          // 12
    virtual HRESULT PutInsetScale(double scale) = 0;           // 13
    virtual HRESULT GetCaption(BSTR* caption) = 0;             // 14
    virtual HRESULT UpdateInsetExtent() = 0;                   // 15
    /// An area that the inset does not leave, or null. It is held, not copied.
    virtual HRESULT GetLimitExtent(IEnvelope** extent) = 0;  // 16
    virtual HRESULT PutLimitExtent(IEnvelope* extent) = 0;   // 17
    /// Stands in for the map's reference scale while the inset draws, unless it is 0.
    virtual HRESULT GetReferenceScale(double* scale) = 0;  // 18
    virtual HRESULT PutReferenceScale(double scale) = 0;   // 19
    /// The inset's place on its device, in pixels; each draw sets it.
    virtual HRESULT GetFrameRect(int32_t* left, int32_t* top, int32_t* right, int32_t* bottom) = 0;  // 20
    virtual HRESULT PutFrameRect(int32_t x1, int32_t y1, int32_t x2, int32_t y2) = 0;                // 21
};

/// An inset that shows an image which is being georeferenced, with the control points of the feature class
/// "georef_cps" in the in-memory workspace "MemWS".
struct IImageInset : IUnknown {
    OXAR_INTERFACE_ID("FB062447-5C5D-494E-8A87-02261E7F87A9");

    /// A raster layer that is no part of the map; null shows the map instead.
    virtual HRESULT GetImageLayer(ILayer** layer) = 0;  // 3
    virtual HRESULT SetImageLayer(ILayer* layer) = 0;   // 4
    /// The centre of the map's view at the last draw.
    virtual HRESULT GetViewCenter(IPoint** center) = 0;          // 5
    virtual HRESULT SetViewCenter(IPoint* center) = 0;           // 6
    virtual HRESULT SetControlPointSymbol(ISymbol* symbol) = 0;  // 7
    /// Kept alive for the host.
    virtual HRESULT SetExtraObject(IUnknown* object) = 0;  // 8
};

inline constexpr CLSID CLSID_MapInset = ParseGuid("7A3F91E3-B9E3-11D1-8756-0000F8751720");
inline constexpr CLSID CLSID_ImageInset = ParseGuid("D4F32594-65B5-45DC-BC6F-B3464B1D8373");

}  // namespace oxar

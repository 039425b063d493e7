// Rasters and the layer that shows one.
#pragma once

#include "oxar/com/unknown.h"
#include "oxar/suite/layers.h"

namespace oxar {

/// A picture that lies somewhere on the earth.
struct IRaster : IUnknown {
    OXAR_INTERFACE_ID("AEEC7D31-1533-11D2-8D25-0000F8780535");

    /// Resamples the raster onto a grid over the area, in the area's spatial reference. Rows run from the top; pixels
    /// are 0xAARRGGBB, not premultiplied, and transparent where there is no data.
    virtual HRESULT ReadPixels(IEnvelope* area, int32_t width, int32_t height, uint32_t* pixels) = 0;  // 3
};

/// Where a raster lies.
struct IRasterProperties : IUnknown {
    OXAR_INTERFACE_ID("4B7B1BD0-A705-11D2-8E30-00A0249480F0");

    virtual HRESULT GetExtent(IEnvelope** extent) = 0;  // 3
    /// Limits the raster to an area; null lifts the limit.
    virtual HRESULT SetExtent(IEnvelope* extent) = 0;                        // 4
    virtual HRESULT GetSpatialReference(ISpatialReference** reference) = 0;  // 5
};

/// The file that a raster reads.
struct IRasterFile : IUnknown {
    OXAR_INTERFACE_ID("7D7B099A-F444-49BE-AF58-58D700445006");

    /// As the raster was opened, or as a saved document's folder resolves it.
    virtual HRESULT GetPath(BSTR* path) = 0;  // 3
};

enum class Resampling : int32_t { Nearest = 0, Bilinear = 1, Cubic = 2 };

/// How a raster is read at another resolution than its own.
struct IRasterResampling : IUnknown {
    OXAR_INTERFACE_ID("0D668D08-92C1-4999-9A77-490790821969");

    virtual HRESULT GetResampling(Resampling* method) = 0;  // 3
    virtual HRESULT SetResampling(Resampling method) = 0;   // 4
};

/// Puts a raster on a display.
struct IRasterRenderer : IUnknown {
    OXAR_INTERFACE_ID("6F5322D1-3790-11D2-8D26-0000F8780535");

    /// The raster that Draw uses when it is given none.
    virtual HRESULT SetRaster(IRaster* raster) = 0;  // 3
    /// Checks that the renderer is ready for its raster: E_FAIL without one.
    virtual HRESULT Update() = 0;                                                                           // 4
    virtual HRESULT Draw(IRaster* raster, LayerPhase phase, IDisplay* display, ITrackCancel* tracker) = 0;  // 5
};

/// A renderer's transparency in percent.
struct IRasterTransparency : IUnknown {
    OXAR_INTERFACE_ID("A6A46058-92F3-11D3-ABA5-0008C73FCA1C");

    virtual HRESULT GetTransparency(int16_t* percent) = 0;  // 3
    virtual HRESULT SetTransparency(int16_t percent) = 0;   // 4
};

/// Whether a renderer smooths the pixels that it has to turn or stretch on the device.
struct IRasterSmoothing : IUnknown {
    OXAR_INTERFACE_ID("2CCFF3F8-B68C-4FE7-A7A9-624FDD1635A4");

    virtual HRESULT GetSmoothing(VARIANT_BOOL* smooth) = 0;  // 3
    virtual HRESULT SetSmoothing(VARIANT_BOOL smooth) = 0;   // 4
};

/// A layer that shows a raster.
struct IRasterLayer : ILayer {
    OXAR_INTERFACE_ID("D02371C7-35F7-11D2-B1F2-00C04F8EDEFF");

    virtual HRESULT GetRaster(IRaster** raster) = 0;              // 21
    virtual HRESULT SetRaster(IRaster* raster) = 0;               // 22
    virtual HRESULT GetRenderer(IRasterRenderer** renderer) = 0;  // 23
    virtual HRESULT SetRenderer(IRasterRenderer* renderer) = 0;   // 24
    /// Shows a raster file, and takes its name when the layer has none.
    virtual HRESULT OpenFile(BSTR path) = 0;  // 25
};

/// The raster as an object to be cloned.
struct IRasterLayer2 : IUnknown {
    OXAR_INTERFACE_ID("198E8011-AC7F-4A68-800B-F1512949275A");

    virtual HRESULT GetRasterObject(IUnknown** raster) = 0;  // 3
};

inline constexpr CLSID CLSID_Raster = ParseGuid("35CF2897-A6B9-4705-8C1B-4099A1A3F857");
inline constexpr CLSID CLSID_RasterLayer = ParseGuid("D02371C9-35F7-11D2-B1F2-00C04F8EDEFF");
inline constexpr CLSID CLSID_RasterRenderer = ParseGuid("3232D0EF-3460-4879-A1E6-366590CF3EEC");

}  // namespace oxar

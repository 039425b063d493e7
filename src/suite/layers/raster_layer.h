/// The layer that shows a raster, and the renderer that paints one.
#pragma once

#include "oxar/suite/raster.h"
#include "suite/layers/layer_base.h"
#include "suite/layers/plain_object.h"

namespace oxar::suite {

// Paints a raster with a transparency and a choice of smoothing. The raster it holds serves calls
// of Draw that pass none.
class RasterRenderer final
    : public PlainObject<RasterRenderer, IRasterRenderer, IRasterTransparency, IRasterSmoothing> {
public:
    OXAR_CLASS(RasterRenderer, CLSID_RasterRenderer);
    using PlainObject::PlainObject;

    HRESULT SetRaster(IRaster* raster) override { return Store(raster_, raster); }
    // Nothing is prepared ahead, as Draw reads its pixels anew; the result just tells whether a
    // raster has been set.
    HRESULT Update() override { return raster_ ? S_OK : E_FAIL; }
    HRESULT Draw(IRaster* raster, LayerPhase phase, IDisplay* display, ITrackCancel* tracker) override;
    HRESULT GetTransparency(int16_t* percent) override { return CopyOut(transparency_, percent); }
    HRESULT SetTransparency(int16_t percent) override { return Store(transparency_, percent); }
    HRESULT GetSmoothing(VARIANT_BOOL* smooth) override { return CopyOut(smooth_, smooth); }
    HRESULT SetSmoothing(VARIANT_BOOL smooth) override { return Store(smooth_, smooth); }

    // The raster is left out of the saved fields, so a loaded renderer has none until its owner
    // calls SetRaster.
    void Describe(auto& fields) { fields(transparency_, smooth_); }

private:
    ComPtr<IRaster> raster_;
    // In percent; 0 is opaque.
    int16_t transparency_ = 0;
    bool smooth_ = true;
};

// Joins a raster with the renderer that paints it. Replace either through its setter, which also
// tells the renderer about the raster; assigning the fields directly would leave the renderer with
// the old one.
class RasterLayer final : public Implements<LayerBase<IRasterLayer>, IRasterLayer2, ILayerArrangeKey> {
public:
    OXAR_CLASS(RasterLayer, CLSID_RasterLayer);
    using Implements::Implements;

    // ILayer, IGeoDataset, IDisplayAdmin2, ILayerArrangeKey
    HRESULT GetValid(VARIANT_BOOL* valid) override;
    HRESULT GetSupportedDrawPhases(int32_t* phases) override;
    HRESULT Draw(LayerPhase phase, IDisplay* display, ITrackCancel* tracker) override;
    HRESULT GetSpatialReference(ISpatialReference** reference) override;
    HRESULT GetExtent(IEnvelope** extent) override;
    // True whatever the raster, renderer or transparency.
    HRESULT GetNeedsRasterOutput(VARIANT_BOOL* needs) override { return CopyOut(true, needs); }
    HRESULT GetArrangeKey(double* key) override;

    // IRasterLayer, IRasterLayer2
    HRESULT GetRaster(IRaster** raster) override { return raster_.CopyTo(raster); }
    HRESULT SetRaster(IRaster* raster) override;
    HRESULT GetRenderer(IRasterRenderer** renderer) override { return renderer_.CopyTo(renderer); }
    HRESULT SetRenderer(IRasterRenderer* renderer) override;
    HRESULT OpenFile(BSTR path) override;
    // Gives the same object as GetRaster, as a plain IUnknown.
    HRESULT GetRasterObject(IUnknown** raster) override { return raster_.CopyTo(raster); }

private:
    HRESULT LoadContents(IStream* stream) override;
    HRESULT SaveContents(IStream* stream) override;

    // Null until a raster is set, opened or loaded; Draw reports an error until then.
    ComPtr<IRaster> raster_;
    // A new layer can draw without a call of SetRenderer.
    ComPtr<IRasterRenderer> renderer_ = Make<RasterRenderer>();
};

}  // namespace oxar::suite

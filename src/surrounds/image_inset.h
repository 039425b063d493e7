/*
 * Declares the inset that shows an image layer or the map, and fills in the hooks through which
 * its base class handles extents. Since the extent is not deferred, the base recomputes it as soon
 * as a zoom percentage is set.
 */
#pragma once

#include "oxar/suite/layers.h"
#include "surrounds/inset.h"

namespace oxar::carto {

/// An enlarged view of an image that is being georeferenced, with its control points; without one, of the map.
class ImageInset final : public Implements<Inset, IImageInset> {
public:
    OXAR_CLASS(ImageInset, CLSID_ImageInset);

    explicit ImageInset(IUnknown* outer = nullptr) : Implements(outer) {}

    // IMapInset
    HRESULT Draw(IDisplay* display, ITrackCancel* tracker, IEnvelope* bounds) override;
    HRESULT PutLive(VARIANT_BOOL live) override;

    // IImageInset
    HRESULT GetImageLayer(ILayer** layer) override { return image_layer_.CopyTo(layer); }
    // Null is accepted here, unlike in the setters below, and makes Draw show the map.
    HRESULT SetImageLayer(ILayer* layer) override { return Store(image_layer_, layer); }
    HRESULT GetViewCenter(IPoint** center) override { return view_center_.CopyTo(center); }
    HRESULT SetViewCenter(IPoint* center) override { return center ? Store(view_center_, center) : E_POINTER; }
    HRESULT SetControlPointSymbol(ISymbol* symbol) override {
        return symbol ? Store(control_point_symbol_, symbol) : E_INVALIDARG;
    }
    HRESULT SetExtraObject(IUnknown* object) override { return object ? Store(extra_object_, object) : E_INVALIDARG; }

    // IPersistStream
    HRESULT GetSizeMax(uint64_t* size) override { return CopyOut(kSizeMax, size); }

private:
    static constexpr uint64_t kSizeMax = 759;

    // In points: 6 inches of 72 points make a square of 432.
    void GetInitialSize(double& width, double& height) override { width = height = 6 * kPointsPerInch; }
    bool DefersExtent() const override { return false; }
    void ApplyLimit() override;
    // Runs after the base class has stored the source extent and perhaps seeded the inset extent
    // from it, so the map's current extent wins.
    void OnSourceExtentChanged() override { TakeMapExtent(); }

    void TakeMapExtent();
    HRESULT DrawImage(IDisplay* display, ITrackCancel* tracker);
    HRESULT DrawControlPoints(IDisplay* display, ITrackCancel* tracker) const;

    ComPtr<ILayer> image_layer_;
    // Created up front, so that there is a point to hand out before the first draw replaces it.
    ComPtr<IPoint> view_center_ = Create<IPoint>(CLSID_Point);
    ComPtr<ISymbol> control_point_symbol_;
    ComPtr<IUnknown> extra_object_;
};

}  // namespace oxar::carto

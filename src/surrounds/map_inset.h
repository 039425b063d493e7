#pragma once

#include "surrounds/inset.h"

namespace oxar::carto {

/// A magnifier of the part of the map that lies under it or, once it is no longer live, a viewer of a fixed place.
class MapInset final : public Inset {
public:
    OXAR_CLASS(MapInset, CLSID_MapInset);

    explicit MapInset(IUnknown* outer = nullptr) : Inset(outer) {}

    HRESULT Draw(IDisplay* display, ITrackCancel* tracker, IEnvelope* bounds) override;
    HRESULT GetInsetExtent(IEnvelope** extent) override;
    HRESULT PutInsetExtent(IEnvelope* extent) override;
    HRESULT PutLive(VARIANT_BOOL live) override;
    HRESULT PutZoomPercent(double percent) override;

    HRESULT GetSizeMax(uint64_t* size) override { return CopyOut(kSizeMax, size); }

private:
    static constexpr uint64_t kSizeMax = 719;

    void GetInitialSize(double& width, double& height) override { width = height = 3 * kPointsPerInch; }
    bool DefersExtent() const override { return IsLive(); }
    void ApplyLimit() override;

    /// Makes the inset's own display show the viewer's place at the viewer's scale.
    void AimViewer(IDisplay* display);
};

}  // namespace oxar::carto

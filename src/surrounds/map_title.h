#pragma once

#include "surrounds/map_surround.h"

namespace oxar::carto {

/// The surround's name as one centred line, in the font and colour that the device context happens to have.
class MapTitle final : public MapSurround {
public:
    OXAR_CLASS(MapTitle, CLSID_MapTitle);

    explicit MapTitle(IUnknown* outer = nullptr);

    HRESULT Draw(IDisplay* display, ITrackCancel* tracker, IEnvelope* bounds) override;

    HRESULT Load(IStream* stream) override;
    HRESULT Save(IStream* stream, BOOL clear_dirty) override;

private:
    void GetInitialSize(double& width, double& height) override;
    void BuildElements(IDisplay*, IEnvelope*) override {}
    void ResizeToBounds(const WKSEnvelope&, oxarUnits, const WKSEnvelope&, oxarUnits) override {}
    VARIANT_BOOL GetBoundsFlag() override { return VARIANT_TRUE; }
    VARIANT_BOOL GetBoundsFlag2() override { return VARIANT_TRUE; }
};

}  // namespace oxar::carto

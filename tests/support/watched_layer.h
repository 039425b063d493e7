/*
 * Wraps a real layer so that a map can hold it in the layer's place. Settings and queries go
 * straight through to the wrapped layer and return its results unchanged. Draw is the call with a
 * body of its own, and the two drawing notices meet in Notice instead of being forwarded. The
 * hooks are plain public members, to be filled in before the map draws.
 */
#pragma once

#include <functional>

#include "oxar/suite/geodatabase.h"
#include "oxar/suite/layer_options.h"
#include "oxar/suite/layers.h"
#include "support/testing.h"

namespace oxar::test {

/// Stands in front of a real layer, counts the draws of its geography, and lets a test interfere with them.
class WatchedLayer final : public CountedObject<ILayer, IGeoDataset, IDrawNotices> {
public:
    // Takes over the caller's reference. The pointer must not be null, because the forwarding
    // methods use it unchecked.
    explicit WatchedLayer(ComPtr<ILayer> real) : real_(std::move(real)) {}

    int32_t draws = 0;
    int32_t open_notices = 0;
    /// Runs before the geography is drawn; a result other than S_OK takes its place.
    std::function<HRESULT(IDisplay*, ITrackCancel*)> before_drawing;
    std::function<void()> on_notice;

    HRESULT Draw(LayerPhase phase, IDisplay* display, ITrackCancel* tracker) override;
    // The two notices pass opposite changes, so matched pairs cancel out: two calls before and one
    // after add up to 1. Phase, display and tracker are dropped.
    HRESULT BeforeDraw(ViewPhase, IDisplay*, ITrackCancel*) override { return Notice(+1); }
    HRESULT AfterDraw(ViewPhase, IDisplay*, ITrackCancel*) override { return Notice(-1); }

    HRESULT GetName(BSTR* name) override { return real_->GetName(name); }
    HRESULT SetName(BSTR name) override { return real_->SetName(name); }
    HRESULT GetValid(VARIANT_BOOL* valid) override { return real_->GetValid(valid); }
    HRESULT GetAreaOfInterest(IEnvelope** area) override { return real_->GetAreaOfInterest(area); }
    HRESULT GetUpperScaleLimit(double* scale) override { return real_->GetUpperScaleLimit(scale); }
    HRESULT SetUpperScaleLimit(double scale) override { return real_->SetUpperScaleLimit(scale); }
    HRESULT GetLowerScaleLimit(double* scale) override { return real_->GetLowerScaleLimit(scale); }
    HRESULT SetLowerScaleLimit(double scale) override { return real_->SetLowerScaleLimit(scale); }
    HRESULT GetVisible(VARIANT_BOOL* visible) override { return real_->GetVisible(visible); }
    HRESULT SetVisible(VARIANT_BOOL visible) override { return real_->SetVisible(visible); }
    HRESULT GetShowTips(VARIANT_BOOL* show) override { return real_->GetShowTips(show); }
    HRESULT SetShowTips(VARIANT_BOOL show) override { return real_->SetShowTips(show); }
    HRESULT GetTipText(double x, double y, double tolerance, BSTR* text) override {
        return real_->GetTipText(x, y, tolerance, text);
    }
    HRESULT GetCached(VARIANT_BOOL* cached) override { return real_->GetCached(cached); }
    HRESULT SetCached(VARIANT_BOOL cached) override { return real_->SetCached(cached); }
    HRESULT GetSupportedDrawPhases(int32_t* phases) override { return real_->GetSupportedDrawPhases(phases); }
    // Setting goes through ILayer itself, while the two getters below must ask the wrapped layer
    // for IGeoDataset, so it has to offer that interface too.
    HRESULT SetSpatialReference(ISpatialReference* reference) override { return real_->SetSpatialReference(reference); }
    HRESULT GetSpatialReference(ISpatialReference** reference) override {
        return real_.As<IGeoDataset>()->GetSpatialReference(reference);
    }
    HRESULT GetExtent(IEnvelope** extent) override { return real_.As<IGeoDataset>()->GetExtent(extent); }

private:
    HRESULT Notice(int32_t change);

    ComPtr<ILayer> real_;
};

}  // namespace oxar::test

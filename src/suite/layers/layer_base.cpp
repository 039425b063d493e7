/*
 * Saves and loads the settings that layers share, in one fixed field order that both directions
 * must keep, and tests whether a layer shows at a scale.
 */
#include "suite/layers/layer_base.h"

#include "platform/kernos/streams.h"

namespace oxar::suite {
namespace {

constexpr int16_t kStreamVersion = 1;

}  // namespace

HRESULT LayerSettings::Save(IStream* stream) const {
    StreamWriter out(stream);
    out.Write(kStreamVersion, name, visible, show_tips, cached, scales.upper, scales.lower);
    return out.Write(effects.enabled, effects.brightness, effects.contrast, effects.transparency).Result();
}

HRESULT LayerSettings::Load(IStream* stream) {
    StreamReader in(stream);
    in.ReadVersion(kStreamVersion);
    in.Read(name, visible, show_tips, cached, scales.upper, scales.lower);
    return in.Read(effects.enabled, effects.brightness, effects.contrast, effects.transparency).Result();
}

// Both limits are inclusive: with upper 50000 and lower 1000, a scale of 50000 shows and 50001
// does not.
bool IsShownAt(ILayer* layer, double scale) {
    const ScaleRange range{Get(layer, &ILayer::GetUpperScaleLimit), Get(layer, &ILayer::GetLowerScaleLimit)};
    return Get(layer, &ILayer::GetVisible) && range.Contains(scale);
}

}  // namespace oxar::suite

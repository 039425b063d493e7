/*
 * Turns view settings into a centre on each side, a size in map units per device unit and a turn,
 * then converts points and boxes with them. The constructor does the deriving in a fixed order:
 * resolution, fit, scale, turn, and last the symbol size, which needs the scale. Box conversions
 * go through the point conversions corner by corner. `Over` copies a finished viewport and
 * recomputes just what depends on the new bounds.
 */
#include "suite/display/viewport.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "oxar/suite/units.h"

namespace oxar::suite {
namespace {

constexpr double kRadiansPerDegree = std::numbers::pi / 180;

// Guards the divisions in FitFactor; a NaN side fails the comparison too.
bool HasArea(const WKSEnvelope& box) {
    return box.Width() > 0 && box.Height() > 0;
}

/// The factor by which `outer` must be multiplied to just hold `inner`.
double FitFactor(const WKSEnvelope& inner, const WKSEnvelope& outer) {
    // The tighter side decides: 2000 by 500 in 800 by 400 gives 2.5 and 1.25, so 2.5.
    return std::max(inner.Width() / outer.Width(), inner.Height() / outer.Height());
}

/// Only the side that is too short changes, so that fitting twice gives the same numbers.
WKSEnvelope Widen(WKSEnvelope box, double width, double height) {
    constexpr double kRoundingError = 1e-12;
    // Halved because Expand moves both edges: a height of 500 that must be 1000 grows by 250 at
    // each end.
    const auto growth = [](double from, double to) { return to - from > to * kRoundingError ? (to - from) / 2 : 0; };
    box.Expand(growth(box.Width(), width), growth(box.Height(), height));
    return box;
}

template <class Convert>
WKSEnvelope AroundCorners(const WKSEnvelope& box, Convert convert) {
    WKSEnvelope result = WKSEnvelope::Empty();
    for (const double x : {box.XMin, box.XMax}) {
        for (const double y : {box.YMin, box.YMax}) result.Union(convert(WKSPoint{x, y}));
    }
    return result;
}

}  // namespace

Viewport::Viewport(const ViewSettings& settings)
    : frame_{static_cast<double>(settings.frame.left), static_cast<double>(settings.frame.top),
             static_cast<double>(settings.frame.right), static_cast<double>(settings.frame.bottom)},
      fitted_(settings.visible),
      resolution_(settings.resolution),
      rotation_(settings.rotation) {
    if (HasArea(frame_) && HasArea(settings.frame_inches)) resolution_ = 1 / FitFactor(settings.frame_inches, frame_);

    if (!settings.visible.IsEmpty()) {
        map_center_ = settings.visible.Center();
        device_center_ = frame_.Center();
        const double fit = HasArea(frame_) ? FitFactor(settings.visible, frame_) : 0;
        // Turns down zero, infinite and NaN factors, since the factor is divided by below. Bounds
        // that are a single point thus stay centred at one map unit per device unit.
        if (std::isnormal(fit)) {
            map_per_device_ = fit;
            fitted_ = Widen(settings.visible, frame_.Width() * fit, frame_.Height() * fit);
            scale_ = fit * settings.inches_per_unit * resolution_;
        }
    }

    // Dividing here folds the size into the turn, which spares ToDevice a multiplication; ToMap
    // has to undo it.
    cos_ = std::cos(rotation_ * kRadiansPerDegree) / map_per_device_;
    sin_ = std::sin(rotation_ * kRadiansPerDegree) / map_per_device_;

    device_per_point_ = resolution_ / kPointsPerInch;
    // A reference scale of 10000 seen at 20000 halves the symbols.
    if (settings.reference_scale > 0 && scale_ > 0) device_per_point_ *= settings.reference_scale / scale_;
}

WKSPoint Viewport::ToMap(WKSPoint device) const {
    const double x = (device.X - device_center_.X) * map_per_device_;
    const double y = (device_center_.Y - device.Y) * map_per_device_;
    const double cos = cos_ * map_per_device_;
    const double sin = sin_ * map_per_device_;
    return {map_center_.X + x * cos + y * sin, map_center_.Y - x * sin + y * cos};
}

WKSEnvelope Viewport::ToDevice(const WKSEnvelope& map) const {
    return AroundCorners(map, [this](WKSPoint corner) { return ToDevice(corner); });
}

WKSEnvelope Viewport::ToMap(const WKSEnvelope& device) const {
    return AroundCorners(device, [this](WKSPoint corner) { return ToMap(corner); });
}

Viewport Viewport::Over(const WKSEnvelope& map) const {
    constexpr double kNearlyWhole = 1e-6;
    // 256.0000001 becomes 256, while 256.4 stays as it is.
    const auto whole = [](double units) {
        const double rounded = std::round(units);
        return std::abs(units - rounded) < kNearlyWhole * std::max(1.0, rounded) ? rounded : units;
    };
    Viewport over = *this;
    const double width = whole(map.Width() / map_per_device_);
    // Written as a negation so that a NaN width also returns the unchanged copy.
    if (!(width > 0) || map.Height() <= 0) return over;
    // Taken from the rounded width, so the bounds fill the frame exactly; the height and the turn
    // below must use this value, not the old one.
    over.map_per_device_ = map.Width() / width;
    over.frame_ = {0, 0, width, whole(map.Height() / over.map_per_device_)};
    over.fitted_ = map;
    over.map_center_ = map.Center();
    over.device_center_ = over.frame_.Center();
    over.cos_ = std::cos(rotation_ * kRadiansPerDegree) / over.map_per_device_;
    over.sin_ = std::sin(rotation_ * kRadiansPerDegree) / over.map_per_device_;
    over.scale_ = scale_ / map_per_device_ * over.map_per_device_;
    return over;
}

// Compares without tolerance, so a difference in the last digit counts as another picture.
bool Viewport::ShowsSameAs(const Viewport& other) const {
    return frame_ == other.frame_ && map_center_ == other.map_center_ && cos_ == other.cos_ && sin_ == other.sin_ &&
           device_per_point_ == other.device_per_point_ && scale_ == other.scale_;
}

WKSEnvelope Viewport::MapBounds(double margin) const {
    WKSEnvelope device = frame_;
    device.Expand(margin, margin);
    return ToMap(device);
}

}  // namespace oxar::suite

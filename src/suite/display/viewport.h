/// The arithmetic of a display transformation, over plain values.
#pragma once

#include "oxar/com/types.h"
#include "oxar/suite/coordinates.h"

namespace oxar::suite {

inline constexpr double kScreenDotsPerInch = 96.0;

/// What decides where a map lies on a device.
struct ViewSettings {
    WKSEnvelope visible = WKSEnvelope::Empty();
    RECT frame{};
    WKSEnvelope frame_inches = WKSEnvelope::Empty();  ///< The frame on its page; empty when there is no page.
    double resolution = kScreenDotsPerInch;
    double rotation = 0;         ///< Degrees, anticlockwise.
    double inches_per_unit = 0;  ///< 0 for unknown units.
    double reference_scale = 0;
};

/// A map-to-device mapping: a uniform scale, a turn about the centre, and a y axis that points down.
/// Without bounds or without a frame, a map unit is one device unit.
class Viewport {
public:
    Viewport() : Viewport(ViewSettings{}) {}
    explicit Viewport(const ViewSettings& settings);

    /// Works from the centre, which keeps its precision at the deepest zoom.
    WKSPoint ToDevice(WKSPoint map) const {
        const double x = map.X - map_center_.X;
        const double y = map.Y - map_center_.Y;
        return {device_center_.X + x * cos_ - y * sin_, device_center_.Y - x * sin_ - y * cos_};
    }
    WKSPoint ToMap(WKSPoint device) const;

    /// The upright box around the four converted corners.
    WKSEnvelope ToDevice(const WKSEnvelope& map) const;
    WKSEnvelope ToMap(const WKSEnvelope& device) const;

    /// The device frame, in device units.
    const WKSEnvelope& Frame() const { return frame_; }
    /// The visible bounds widened to the shape of the frame, before rotation.
    const WKSEnvelope& FittedBounds() const { return fitted_; }
    /// A box around everything that shows, rotation included, and `margin` device units more: what a layer fetches.
    WKSEnvelope MapBounds(double margin = 0) const;

    double MapPerDevice() const { return map_per_device_; }
    /// The size of a symbol's point, under the reference scale.
    double DevicePerPoint() const { return device_per_point_; }
    double MapPerPoint() const { return device_per_point_ * map_per_device_; }

    double Resolution() const { return resolution_; }
    double Rotation() const { return rotation_; }
    /// 0 when the units, the bounds or the frame are missing.
    double Scale() const { return scale_; }

    /// The same scale and turn over other map bounds, as they lie on a device frame of their own that starts at 0, 0.
    /// Bounds that hold nearly whole device units get exactly whole ones, so that a picture drawn in pieces maps them
    /// alike whichever piece the viewport was made for.
    Viewport Over(const WKSEnvelope& map) const;

    /// Whether both give the same picture of the same map.
    bool ShowsSameAs(const Viewport& other) const;

private:
    WKSEnvelope frame_;
    WKSEnvelope fitted_;
    WKSPoint map_center_;
    WKSPoint device_center_;
    double cos_ = 1;  // Both in device units per map unit.
    double sin_ = 0;
    double map_per_device_ = 1;
    double device_per_point_ = 1;
    double resolution_;
    double rotation_;
    double scale_ = 0;
};

}  // namespace oxar::suite

/*
 * Computes the angle of a north arrow from its map and stores it with the arrow. A setter or a
 * view event leads to RecomputeAngle, which takes MapAngle, subtracts the calibration and keeps
 * the result in angle_, and then to a change notice. The stream part grows by version, and values
 * that an older stream lacks get fixed defaults.
 */
#include "surrounds/base_north_arrow.h"

#include <cmath>

#include "resources/texts.h"

namespace oxar::carto {
namespace {

// Each constant names the first stream version that holds the value; later versions only append,
// so the reader compares with >=.
constexpr int16_t kVersionWithCalibration = 2;
constexpr int16_t kVersionWithReferencePoint = 3;
constexpr int16_t kVersionWithMode = 4;

/// How far the meridian through `place` leans from the y axis; 0 where the map cannot tell.
double NorthArrowSpatialReferenceAngle(IMap* map, WKSPoint place) {
    const auto reference = Get(map, &IMap::GetSpatialReference).As<INorthAngle>();
    const double angle = Get(reference, &INorthAngle::GetNorthAngle, &place, /*in_degrees=*/VARIANT_TRUE);
    return std::isnan(angle) ? 0 : angle;
}

}  // namespace

BaseNorthArrow::BaseNorthArrow(IUnknown* outer) : SurroundWith(outer) {
    name_ = LoadText(TextId::NorthArrow);
}

HRESULT BaseNorthArrow::SetMap(IMap* map) {
    // Setting the same map again neither marks the arrow as changed nor notifies.
    if (SameObject(map, BoundMap())) return S_OK;
    // Reconnecting comes first because MapAngle reads the bound map and the followed
    // transformation. When the map is removed, the last angle is kept.
    SetMapAndReconnect(map);
    if (map) RecomputeAngle();
    SetDirtyAndNotify();
    return S_OK;
}

HRESULT BaseNorthArrow::SetColor(IColor* color) {
    PutColor(color);
    SetDirtyAndNotify();
    return S_OK;
}

HRESULT BaseNorthArrow::SetCalibrationAngle(double degrees) {
    calibration_angle_ = degrees;
    return TurnAndNotify();
}

HRESULT BaseNorthArrow::SetAngleMode(NorthAngleMode mode) {
    if (mode != NorthAngleMode::GridNorth && mode != NorthAngleMode::TrueNorth) return E_INVALIDARG;
    mode_ = mode;
    return TurnAndNotify();
}

HRESULT BaseNorthArrow::TurnAndNotify() {
    // The angle is renewed before the notice, so a listener that asks for it gets the new one.
    RecomputeAngle();
    SetDirtyAndNotify();
    return S_OK;
}

double BaseNorthArrow::MapAngle() const {
    IDisplayTransformation* const view = followed_.Get();
    if (!BoundMap() || !view) return 0;

    const double rotation = Get(view, &IDisplayTransformation::GetRotation);
    if (mode_ == NorthAngleMode::GridNorth) return rotation;
    // ReadArrowPart does not check the mode, so a value outside the two known ones can arrive here
    // and counts as no angle.
    if (mode_ != NorthAngleMode::TrueNorth) return 0;

    // The lean of the meridian varies over a projected map, so the place matters: the reference
    // point if set, otherwise the centre of the visible bounds.
    const WKSPoint place = reference_point_ ? CoordsOf(reference_point_)
                                            : BoundsOf(Get(view, &IDisplayTransformation::GetVisibleBounds)).Center();
    return NorthArrowSpatialReferenceAngle(BoundMap(), place) + rotation;
}

void BaseNorthArrow::RecomputeAngle() {
    constexpr double kFullTurn = 360;
    angle_ = MapAngle() - calibration_angle_;
    // With a map angle of 30 and a calibration of 45, the difference is -15 and the arrow gets
    // 345.
    if (angle_ < 0) angle_ += kFullTurn;
}

void BaseNorthArrow::ReadArrowPart(StreamReader& in) {
    const int16_t version = ReadVersionUpTo(in, kVersionWithMode);
    ReadSurroundPart(in);
    if (!in.Read(size_, angle_).Ok()) return;

    calibration_angle_ = 0;
    reference_point_.Reset();
    // Streams before version 4 mean grid north, although a new arrow starts with true north. These
    // resets also clear what the object held before the load.
    mode_ = NorthAngleMode::GridNorth;
    if (version >= kVersionWithCalibration) in.Read(calibration_angle_);
    if (version >= kVersionWithReferencePoint) in.Read(reference_point_);
    if (version >= kVersionWithMode) in.Read(mode_);
}

void BaseNorthArrow::WriteArrowPart(StreamWriter& out) {
    const int16_t version = WriteSurroundVersion(out, {3, 3, 3, 3, 3, 4});
    WriteSurroundPart(out);
    out.Write(size_, angle_, calibration_angle_, reference_point_);
    // When a version below 4 is written, the mode is left out and reads back as grid north.
    if (version >= kVersionWithMode) out.Write(mode_);
}

}  // namespace oxar::carto

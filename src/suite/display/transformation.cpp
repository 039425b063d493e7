/*
 * Keeps the settings of a view and converts between map and device coordinates. The settings live
 * in the state, and the viewport is derived from them; the conversions read only the viewport. A
 * setter that touches the view therefore checks its input, changes the state, calls Refit and only
 * then tells the listeners, who find the new numbers in place. The visible area follows the bounds
 * until one is chosen, and a scale asked for too early waits in the state until the view can have
 * it.
 */
#include "suite/display/transformation.h"

#include <algorithm>
#include <cmath>

#include "oxar/com/persistence.h"
#include "oxar/suite/geometry_helpers.h"
#include "platform/kernos/units.h"

namespace oxar::suite {
namespace {

/// Rounds, and stops short of where the size of a rectangle would overflow.
LONG ToPixel(double coordinate) {
    // From -1073741823 to 1073741823 the width is 2147483646, which still fits a 32-bit LONG.
    constexpr double kLimit = (1 << 30) - 1;
    // NaN would pass through the clamp unharmed, and rounding it has no defined result. Halves go
    // away from zero: 2.5 becomes 3 and -2.5 becomes -3.
    return std::isnan(coordinate) ? 0 : static_cast<LONG>(std::lround(std::clamp(coordinate, -kLimit, kLimit)));
}

// An empty box is let through, as it has a meaning of its own to the setters. For the rest, one
// infinite or NaN side is enough to spoil the sum.
bool IsUsable(const WKSEnvelope& box) {
    return box.IsEmpty() || std::isfinite(box.Width() + box.Height());
}

WKSEnvelope BoxAround(WKSPoint center, double width, double height) {
    return {center.X - width / 2, center.Y - height / 2, center.X + width / 2, center.Y + height / 2};
}

// Sizes are only scaled; the origin and the rotation do not matter to them.
bool IsSize(TransformOption option) {
    return option == TransformOption::DeviceSizeToMap || option == TransformOption::MapSizeToDevice;
}

}  // namespace

DisplayTransformation::DisplayTransformation(IUnknown* outer) : Implements(outer) {
    AddConnectionPoint(ITransformEvents::kIid);
}

void DisplayTransformation::CopyFrom(const ITransformationState& other) {
    // Copying onto itself would announce a change that never happened.
    if (&other == this) return;
    state_ = other.State();
    // Taken over as it was fitted. A Refit here could use up a waiting scale and end with other
    // numbers than the source has.
    viewport_ = other.View();
    Announce(&ITransformEvents::VisibleBoundsChanged, VARIANT_TRUE);
}

// Must run after every change to the view settings, or the conversions go on with the old
// viewport.
void DisplayTransformation::Refit() {
    viewport_ = Viewport(state_.view);
    // Zero stands for no request, and also for a viewport that has no scale yet. In the second
    // case the request stays for a later call.
    if (state_.waiting_scale == 0 || viewport_.Scale() == 0) return;

    // The extent grows with the scale: asking for 50000 at 25000 gives a zoom of 2, and a width of
    // 400 becomes 800 around the same center. The request is used up here, even if the zoomed box
    // is then turned down.
    const double zoom = std::exchange(state_.waiting_scale, 0) / viewport_.Scale();
    const WKSEnvelope& fitted = viewport_.FittedBounds();
    const WKSEnvelope zoomed = BoxAround(fitted.Center(), fitted.Width() * zoom, fitted.Height() * zoom);
    // A view that has the scale already keeps its numbers, so that saving and loading do not make it drift.
    constexpr double kRoundingError = 1e-12;
    if (std::abs(zoom - 1) < kRoundingError || !IsUsable(zoomed)) return;
    state_.view.visible = zoomed;
    // Otherwise the next SetBounds would replace the area and lose the scale.
    state_.visible_follows_bounds = false;
    viewport_ = Viewport(state_.view);
}

HRESULT DisplayTransformation::HandOut(const WKSEnvelope& box, IEnvelope** envelope) const {
    return MakeEnvelope(box, state_.reference).CopyTo(envelope);
}

HRESULT DisplayTransformation::SetBounds(IEnvelope* bounds) {
    const WKSEnvelope box = BoundsOf(bounds);
    if (!bounds || !IsUsable(box)) return E_INVALIDARG;
    state_.bounds = box;
    // Nobody has chosen an area yet, so the whole extent is shown.
    if (state_.visible_follows_bounds) state_.view.visible = box;
    Refit();
    return Announce(&ITransformEvents::BoundsChanged);
}

HRESULT DisplayTransformation::SetVisibleBounds(IEnvelope* bounds) {
    const WKSEnvelope box = BoundsOf(bounds);
    if (!bounds || !IsUsable(box)) return E_INVALIDARG;
    // Has to be compared before the state changes. A pan keeps the size and is announced with
    // false, a zoom with true.
    const bool same_size = box.Width() == state_.view.visible.Width() && box.Height() == state_.view.visible.Height();
    // An empty box gives up the chosen area and goes back to following the bounds.
    state_.visible_follows_bounds = box.IsEmpty();
    state_.view.visible = box.IsEmpty() ? state_.bounds : box;
    // An area given outright overrides a scale that still waits; Refit would otherwise zoom away
    // from it.
    state_.waiting_scale = 0;
    Refit();
    return Announce(&ITransformEvents::VisibleBoundsChanged, ToVariantBool(!same_size));
}

HRESULT DisplayTransformation::SetDeviceFrame(const RECT* frame) {
    if (!frame) return E_POINTER;
    if (*frame == state_.view.frame) return S_OK;
    // The frames compared are those of the viewport, before and after. A frame that only moves is
    // announced with false.
    const WKSEnvelope before = viewport_.Frame();
    state_.view.frame = *frame;
    Refit();
    const bool same_size = before.Width() == viewport_.Frame().Width() && before.Height() == viewport_.Frame().Height();
    return Announce(&ITransformEvents::DeviceFrameChanged, ToVariantBool(!same_size));
}

HRESULT DisplayTransformation::SetResolution(double dots_per_inch) {
    if (!std::isfinite(dots_per_inch) || dots_per_inch <= 0) return E_INVALIDARG;
    // The value is stored and compared in one step, which is why it is checked first. Setting the
    // same value again causes no event.
    if (std::exchange(state_.view.resolution, dots_per_inch) == dots_per_inch) return S_OK;
    Refit();
    return Announce(&ITransformEvents::ResolutionChanged);
}

HRESULT DisplayTransformation::SetRotation(double degrees) {
    if (!std::isfinite(degrees)) return E_INVALIDARG;
    if (std::exchange(state_.view.rotation, degrees) == degrees) return S_OK;
    Refit();
    return Announce(&ITransformEvents::RotationChanged);
}

HRESULT DisplayTransformation::SetUnits(oxarUnits units) {
    // Relies on the order of the enumeration, from unknown units to decimeters.
    if (units < oxarUnknownUnits || units > oxarDecimeters) return E_INVALIDARG;
    if (std::exchange(state_.units, units) == units) return S_OK;
    // For feet this is 12; unknown units have no length and give 0.
    state_.view.inches_per_unit = units == oxarUnknownUnits ? 0 : ConvertUnits(1, units, oxarInches);
    Refit();
    return Announce(&ITransformEvents::UnitsChanged);
}

HRESULT DisplayTransformation::GetScale(double* scale) {
    // Before the view can have a scale, the caller gets back the one that was asked for.
    return CopyOut(viewport_.Scale() != 0 ? viewport_.Scale() : state_.waiting_scale, scale);
}

HRESULT DisplayTransformation::SetScale(double scale) {
    // Zero is accepted and withdraws a waiting request without moving the view.
    if (!std::isfinite(scale) || scale < 0) return E_INVALIDARG;
    const WKSEnvelope before = state_.view.visible;
    state_.waiting_scale = scale;
    Refit();
    // A scale that only waits, or that the view has already, changes nothing visible and is not
    // announced.
    if (before.IsEmpty() || state_.view.visible == before) return S_OK;
    return Announce(&ITransformEvents::VisibleBoundsChanged, VARIANT_TRUE);
}

HRESULT DisplayTransformation::SetReferenceScale(double scale) {
    if (!std::isfinite(scale) || scale < 0) return E_INVALIDARG;
    state_.view.reference_scale = scale;
    // Like SetFrameInches, this refits the view without telling the listeners.
    Refit();
    return S_OK;
}

HRESULT DisplayTransformation::TransformRect(IEnvelope* envelope, RECT* rect, TransformOption option) {
    if (!envelope || !rect) return E_POINTER;
    const double map_per_device = viewport_.MapPerDevice();
    // Only the center goes through the full transformation, and the size is scaled, so a rotated
    // view does not inflate the box. At 2 map units per device unit, 200 by 100 becomes 100 by 50.
    if (option == TransformOption::MapToDevice) {
        const WKSEnvelope map = BoundsOf(envelope);
        const WKSEnvelope box =
            BoxAround(viewport_.ToDevice(map.Center()), map.Width() / map_per_device, map.Height() / map_per_device);
        *rect = {ToPixel(box.XMin), ToPixel(box.YMin), ToPixel(box.XMax), ToPixel(box.YMax)};
        return S_OK;
    }
    // The options for sizes are refused here, though TransformPoints takes them.
    if (option != TransformOption::DeviceToMap) return E_INVALIDARG;
    WKSEnvelope device;
    device.PutCoords(rect->left, rect->top, rect->right, rect->bottom);
    const WKSEnvelope box =
        BoxAround(viewport_.ToMap(device.Center()), device.Width() * map_per_device, device.Height() * map_per_device);
    // The result is in this map's coordinates, so the envelope takes over the matching reference
    // along with it.
    OXAR_RETURN_IF_FAILED(envelope->SetSpatialReference(state_.reference));
    return envelope->PutWKSCoords(&box);
}

HRESULT DisplayTransformation::TransformPoints(WKSPoint* map, POINT* device, int32_t count, TransformOption option) {
    if (!map || !device) return E_POINTER;
    const bool to_device = option == TransformOption::MapToDevice || option == TransformOption::MapSizeToDevice;
    const bool to_map = option == TransformOption::DeviceToMap || option == TransformOption::DeviceSizeToMap;
    // A count of 0 succeeds, but both arrays must be given even then.
    if (count < 0 || !(to_device || to_map)) return E_INVALIDARG;

    const double factor = viewport_.MapPerDevice();
    // Only the array on the receiving side is written. Going to the device rounds to whole pixels,
    // so the way back may not give the same point: at 2 map units per pixel, a size of 5 becomes 3
    // pixels, and those become 6.
    for (int32_t i = 0; i < count; ++i) {
        if (to_device) {
            const WKSPoint point =
                IsSize(option) ? WKSPoint{map[i].X / factor, map[i].Y / factor} : viewport_.ToDevice(map[i]);
            device[i] = {ToPixel(point.X), ToPixel(point.Y)};
        } else {
            const WKSPoint point{static_cast<double>(device[i].x), static_cast<double>(device[i].y)};
            map[i] = IsSize(option) ? WKSPoint{point.X * factor, point.Y * factor} : viewport_.ToMap(point);
        }
    }
    return S_OK;
}

ComPtr<IGeometry> DisplayTransformation::FrameOutline() const {
    // Without rotation the frame is upright on the map too, and an envelope describes it exactly.
    if (viewport_.Rotation() == 0) return MakeEnvelope(viewport_.MapBounds(), state_.reference);
    const WKSEnvelope& frame = viewport_.Frame();
    // Starts at the lower left of the screen and goes on through the upper left, clockwise as seen
    // there.
    const std::vector<WKSPoint> corners = {
        viewport_.ToMap(WKSPoint{frame.XMin, frame.YMax}), viewport_.ToMap(WKSPoint{frame.XMin, frame.YMin}),
        viewport_.ToMap(WKSPoint{frame.XMax, frame.YMin}), viewport_.ToMap(WKSPoint{frame.XMax, frame.YMax})};
    return MakePolygon(corners, state_.reference);
}

HRESULT DisplayTransformation::SetFrameShape(IGeometry* shape) {
    // Stored as a copy, so that later changes to the caller's shape do not reach the state.
    return Store(state_.frame_shape, CloneOf(shape));
}

HRESULT DisplayTransformation::GetFrameShape(IGeometry** shape) {
    // The shape counts only when it is both present and switched on; otherwise the outline of the
    // frame stands in.
    const bool in_use = state_.use_frame_shape && state_.frame_shape;
    return (in_use ? CloneOf(state_.frame_shape) : FrameOutline()).CopyTo(shape);
}

HRESULT DisplayTransformation::SetFrameInches(IEnvelope* frame) {
    const WKSEnvelope box = BoundsOf(frame);
    // Null is allowed here, unlike in SetBounds.
    if (frame && !IsUsable(box)) return E_INVALIDARG;
    state_.view.frame_inches = box;
    Refit();
    return S_OK;
}

HRESULT DisplayTransformation::GetScaleAt(int32_t index, double* scale) {
    OXAR_CLEAR_OUT(scale);
    if (index < 0 || index >= std::ssize(state_.scales)) return E_INVALIDARG;
    return CopyOut(state_.scales[static_cast<size_t>(index)], scale);
}

HRESULT DisplayTransformation::AddScale(double scale) {
    // Kept in the order of the calls, unchecked and unsorted; duplicates stay. GetScaleAt counts
    // in this order from 0.
    state_.scales.push_back(scale);
    return S_OK;
}

HRESULT DisplayTransformation::LoadDefaultScales() {
    // Replaces the whole list, including scales added before.
    state_.scales = {1'000, 5'000, 10'000, 25'000, 50'000, 100'000, 250'000, 1'000'000, 10'000'000};
    return S_OK;
}

}  // namespace oxar::suite

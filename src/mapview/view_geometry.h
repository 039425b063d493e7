/// Between device rectangles and map shapes, on a display that may be rotated.
#pragma once

#include "oxar/suite/geometry.h"
#include "oxar/suite/spatial_reference.h"
#include "oxar/suite/transformation.h"

namespace oxar::carto {

/// The polygon that an upright extent covers once the display's rotation has turned it about its centre.
ComPtr<IGeometry> RotateByDisplayRotation(IDisplayTransformation* transformation, IEnvelope* extent);

/// The polygon, in map units, that a device rectangle shows.
ComPtr<IGeometry> DeviceRectToGeometry(const RECT& rect, IDisplayTransformation* transformation);

/// The visible bounds with which a display of the same rotation shows just this device rectangle.
ComPtr<IEnvelope> DeviceRectToVisibleBounds(const RECT& rect, IDisplayTransformation* transformation);

/// The device rectangle around a shape; all zeros for a shape without vertices on a rotated display.
RECT GeometryToDeviceRect(IGeometry* geometry, IDisplayTransformation* transformation);

/// Makes a shape stand for the transformation's frame; null goes back to the device frame.
void SetFrameShape(IDisplayTransformation* transformation, IGeometry* shape);

/// Whether an extent is large enough to be shown in a reference. It is projected into the reference first.
bool IsExtentUsable(IEnvelope* extent, ISpatialReference* reference);

/// `bounds`, widened about its centre to the proportions of `frame`.
WKSEnvelope WidenToProportions(WKSEnvelope bounds, const WKSEnvelope& frame);

/// Takes over the reference's corner, width and height where they differ by less than the tolerance.
WKSEnvelope SnapToReference(WKSEnvelope bounds, const WKSEnvelope& reference, double tolerance);

/// How far to move each side of `bounds` out so that it keeps `margin` from the edges of a frame. The frame's size
/// and the margin are in one unit. 0 when the frame has no room for that.
double GrowthForFrameMargin(const WKSEnvelope& bounds, double frame_width, double frame_height, double margin);

}  // namespace oxar::carto

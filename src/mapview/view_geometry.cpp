/*
 * Converts in both directions between device rectangles and map shapes, and adjusts extents before
 * they are shown. An unrotated display takes the short way through rectangles; a rotated one needs
 * outlines that are turned about their centroid or transformed point by point. The two turns are
 * opposites: going from visible bounds to the covered shape uses the negative rotation, going back
 * uses the positive one. No state is kept between calls, but some functions change the geometry
 * they are given.
 */
#include "mapview/view_geometry.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>

#include "oxar/suite/geometry_helpers.h"
#include "oxar/suite/geometry_operators.h"

namespace oxar::carto {

namespace {

constexpr double kRadiansPerDegree = std::numbers::pi / 180;
constexpr int32_t kCornerCount = 4;
constexpr double kDensifiedSegmentsPerSide = 10;
constexpr double kMinExtentInResolutions = 10;

double RotationOf(IDisplayTransformation* transformation) {
    return Get(transformation, &IDisplayTransformation::GetRotation) * kRadiansPerDegree;
}

void RotateAboutCenter(IGeometry* polygon, double radians) {
    const auto center = Get(As<IArea>(polygon), &IArea::GetCentroid);
    if (const auto shape = As<ITransform2D>(polygon)) shape->Rotate(center, radians);
}

std::vector<WKSPoint> OutlinePoints(IGeometry* geometry) {
    const WKSEnvelope box = BoundsOf(geometry);
    if (box.IsEmpty()) return {};
    if (Supports<IEnvelope>(geometry)) {
        return {{box.XMin, box.YMin}, {box.XMin, box.YMax}, {box.XMax, box.YMax}, {box.XMax, box.YMin}};
    }
    const auto densifiable = As<IDensifiable>(geometry);
    // A closed ring of straight sides has at least four points, its repeated first one included,
    // so a shape with fewer may be made of curves whose vertices say little about its outline. It
    // is densified in place to steps of a tenth of its longer side: 20 for a box of 200 by 50.
    if (densifiable && Get(As<IPointCollection>(geometry), &IPointCollection::GetPointCount) < kCornerCount) {
        densifiable->Densify(std::max(box.Width(), box.Height()) / kDensifiedSegmentsPerSide, 0);
    }
    return VerticesOf(geometry);
}

}  // namespace

ComPtr<IGeometry> RotateByDisplayRotation(IDisplayTransformation* transformation, IEnvelope* extent) {
    auto shape = MakeRectangle(BoundsOf(extent), Get(extent, &IGeometry::GetSpatialReference));
    if (const double rotation = RotationOf(transformation); rotation != 0) RotateAboutCenter(shape, -rotation);
    return shape;
}

ComPtr<IGeometry> DeviceRectToGeometry(const RECT& rect, IDisplayTransformation* transformation) {
    // Device y grows downwards, so the bottom corners are the map's lower ones. The order is the
    // same as in OutlinePoints: lower left, upper left, upper right, lower right.
    std::array<POINT, kCornerCount> corners{
        {{rect.left, rect.bottom}, {rect.left, rect.top}, {rect.right, rect.top}, {rect.right, rect.bottom}}};
    std::vector<WKSPoint> ring(kCornerCount);
    // The map points come first and the device points second in both directions; the option
    // decides which array is filled.
    transformation->TransformPoints(ring.data(), corners.data(), kCornerCount, TransformOption::DeviceToMap);

    auto outline = MakePolygon(ring, Get(transformation, &IDisplayTransformation::GetSpatialReference));
    if (const auto topology = outline.As<ITopologicalOperator2>()) topology->SetKnownSimple(VARIANT_TRUE);
    return outline;
}

ComPtr<IEnvelope> DeviceRectToVisibleBounds(const RECT& rect, IDisplayTransformation* transformation) {
    const auto outline = DeviceRectToGeometry(rect, transformation);
    // Turned upright before the envelope is taken. The envelope of a square with sides of 100 that
    // still stood at 45 degrees would be about 141 wide.
    if (const double rotation = RotationOf(transformation); rotation != 0) RotateAboutCenter(outline, rotation);
    return Get(outline, &IGeometry::GetEnvelope);
}

RECT GeometryToDeviceRect(IGeometry* geometry, IDisplayTransformation* transformation) {
    RECT rect{};
    if (RotationOf(transformation) == 0) {
        transformation->TransformRect(Get(geometry, &IGeometry::GetEnvelope), &rect, TransformOption::MapToDevice);
        return rect;
    }

    std::vector<WKSPoint> outline = OutlinePoints(geometry);
    if (outline.empty()) return rect;
    std::vector<POINT> points(outline.size());
    transformation->TransformPoints(outline.data(), points.data(), static_cast<int32_t>(points.size()),
                                    TransformOption::MapToDevice);

    // Starts from the first point, since an all-zero rectangle would draw the device origin into
    // the result.
    rect = {points[0].x, points[0].y, points[0].x, points[0].y};
    for (const POINT& point : points) {
        rect = {std::min(rect.left, point.x), std::min(rect.top, point.y), std::max(rect.right, point.x),
                std::max(rect.bottom, point.y)};
    }
    return rect;
}

void SetFrameShape(IDisplayTransformation* transformation, IGeometry* shape) {
    const auto frame = As<ITransformationFrame>(transformation);
    if (!frame) return;
    frame->SetUseFrameShape(ToVariantBool(shape != nullptr));
    frame->SetFrameShape(shape);
}

// Projects the caller's object itself, so pass a clone if the original must stay as it is. Without
// a reference, whatever is not null passes.
bool IsExtentUsable(IEnvelope* extent, ISpatialReference* reference) {
    if (!extent) return false;
    if (!reference) return true;
    extent->Project(reference);

    const auto precision = As<IReferenceResolution>(reference);
    if (!precision) return Get(As<IArea>(extent), &IArea::GetArea) != 0;
    // Both sides must reach this length: with a resolution of 0.001, an extent less than 0.01 wide
    // or high is refused.
    const double least =
        kMinExtentInResolutions * Get(precision, &IReferenceResolution::GetXYResolution, VARIANT_FALSE);
    return !(Get(extent, &IEnvelope::GetWidth) < least || Get(extent, &IEnvelope::GetHeight) < least);
}

WKSEnvelope WidenToProportions(WKSEnvelope bounds, const WKSEnvelope& frame) {
    if (!(frame.Width() > 0 && frame.Height() > 0)) return bounds;
    const double proportions = frame.Width() / frame.Height();
    // At most one of the two amounts is above zero, so the extent grows along one axis and never
    // shrinks. Bounds of 100 by 100 in a frame of 200 by 100 have proportions 2: the width gains
    // 50 on each side, the height nothing.
    bounds.Expand(std::max(bounds.Height() * proportions - bounds.Width(), 0.0) / 2,
                  std::max(bounds.Width() / proportions - bounds.Height(), 0.0) / 2);
    return bounds;
}

WKSEnvelope SnapToReference(WKSEnvelope bounds, const WKSEnvelope& reference, double tolerance) {
    const auto snap_axis = [tolerance](double& min, double& max, double reference_min, double reference_max) {
        const auto is_near = [tolerance](double a, double b) { return a != b && std::abs(a - b) < tolerance; };
        const bool moves = is_near(min, reference_min);
        const bool resizes = is_near(max - min, reference_max - reference_min);
        if (!moves && !resizes) return;
        // The length is settled before min moves, because it is measured from the old min. With a
        // reference of 0 to 10 and a tolerance of 0.5, 0.1 to 10.3 becomes 0 to 10, while 0.1 to
        // 20.1 keeps its length and shifts to 0 to 20.
        const double length = resizes ? reference_max - reference_min : max - min;
        if (moves) min = reference_min;
        max = min + length;
    };
    snap_axis(bounds.XMin, bounds.XMax, reference.XMin, reference.XMax);
    snap_axis(bounds.YMin, bounds.YMax, reference.YMin, reference.YMax);
    return bounds;
}

double GrowthForFrameMargin(const WKSEnvelope& bounds, double frame_width, double frame_height, double margin) {
    if (!(frame_width > 0 && frame_height > 0)) return 0;
    // The side that fills its frame first sets the scale. For bounds of 100 by 50, a frame of 200
    // by 200 and a margin of 10, that is the width: 180 of 200 remain, so the width must become
    // 111.1, which is 5.56 more on each side.
    const bool fills_width = bounds.Width() / frame_width > bounds.Height() / frame_height;
    const double side = fills_width ? frame_width : frame_height;
    const double length = fills_width ? bounds.Width() : bounds.Height();
    const double room = side - 2 * margin;
    return room > 0 ? (side / room * length - length) / 2 : 0;
}

}  // namespace oxar::carto

/*
 * Gathers the bounds of changed items into one rectangle and has the display invalidate it with a
 * margin. Features, geometries, sets and feature enumerations all end up in the same union, kept
 * in the display's spatial reference. The display should be set before items are added, since that
 * reference and the conversion of symbol sizes come from it. Invalidating does not empty the
 * rectangle.
 */
#include "mapview/invalid_area.h"

#include <cmath>

#include "framework/device.h"
#include "mapview/layer_traits.h"
#include "oxar/carto/map_selection.h"
#include "oxar/suite/basics.h"
#include "oxar/suite/geodatabase.h"

namespace oxar::carto {

namespace {

constexpr LONG kDefaultMarginPixels = 10;

}  // namespace

HRESULT InvalidArea::SetDisplay(IDisplay* display) {
    if (!display) return E_POINTER;
    display_ = display;
    reference_ = Get(Get(display, &IDisplay::GetTransformation), &IDisplayTransformation::GetSpatialReference);
    // What was gathered before is brought into the new reference too, so that the union does not
    // mix coordinates.
    area_->Project(reference_);
    return S_OK;
}

HRESULT InvalidArea::Add(IUnknown* item) {
    if (!item) return E_POINTER;
    if (AddShapeOf(item)) return S_OK;

    if (const auto set = As<ISet>(item)) {
        // The set is rewound before the walk to reach every member, and after it to leave the
        // cursor at the start. Members that are neither features nor geometries are passed over.
        set->Reset();
        while (const auto member = NextItem(set)) AddShapeOf(member);
        set->Reset();
    } else if (const auto features = As<IEnumFeature>(item)) {
        features->Reset();
        while (const auto feature = NextItem(features)) AddFeature(feature, nullptr);
    }
    return S_OK;
}

HRESULT InvalidArea::AddFeature(IFeature* feature, ISymbol* symbol) {
    if (!feature) return E_POINTER;
    if (const auto tracked = As<IFeatureRedrawArea>(feature)) tracked->SetInvalidArea(this);
    const double size = SymbolSize(symbol, 0);
    // The symbol reaches beyond the shape, so its size in points becomes a margin on the map.
    // Without a size, the bare bounds are added.
    AddGeometry(Get(feature, &IFeature::GetShape), size > 0 ? PointsToDistance(size) : 0);
    return S_OK;
}

HRESULT InvalidArea::Invalidate(int16_t cache) {
    if (!display_) return E_UNEXPECTED;
    if (IsEmptyGeometry(area_)) return S_OK;

    POINT pixels{kDefaultMarginPixels, kDefaultMarginPixels};
    WKSPoint margin;
    if (const auto transformation = Get(display_, &IDisplay::GetTransformation)) {
        transformation->TransformPoints(&margin, &pixels, 1, TransformOption::DeviceSizeToMap);
    }
    // Device y usually runs down and map y up, so a converted size can be negative, which would
    // shrink the rectangle.
    return InvalidateExpanded(cache, std::abs(margin.X), std::abs(margin.Y));
}

HRESULT InvalidArea::InvalidateWithMargin(int16_t cache, double points) {
    if (!display_) return E_UNEXPECTED;
    const double margin = PointsToDistance(points);
    return InvalidateExpanded(cache, margin, margin);
}

bool InvalidArea::AddShapeOf(IUnknown* item) {
    if (const auto feature = As<IFeature>(item)) return SUCCEEDED(AddFeature(feature, nullptr));
    const auto geometry = As<IGeometry>(item);
    AddGeometry(geometry, 0);
    return geometry != nullptr;
}

void InvalidArea::AddGeometry(IGeometry* geometry, double margin) {
    const auto bounds = Get(geometry, &IGeometry::GetEnvelope);
    if (!bounds) return;
    bounds->Project(reference_);
    bounds->Expand(margin, margin, VARIANT_FALSE);
    area_->Union(bounds);
}

double InvalidArea::PointsToDistance(double points) const {
    if (!display_) return 0;
    if (const auto transformation = Get(display_, &IDisplay::GetTransformation)) {
        return Get(transformation, &IDisplayTransformation::FromPoints, points);
    }
    // Without a transformation the distance is in pixels: half an inch in points at 96 dots per
    // inch gives 48.
    return points / kPointsPerInch * GetDeviceDpiY(FromOleHandle<HDC>(Get(display_, &IDisplay::GetDeviceContext)));
}

HRESULT InvalidArea::InvalidateExpanded(int16_t cache, double dx, double dy) {
    // The margin goes on a copy; otherwise the rectangle would grow with each invalidation.
    const auto expanded = CloneOf(area_);
    expanded->Expand(dx, dy, VARIANT_FALSE);
    // Every display has the screen display's invalidation in its place; one without a picture answers for itself.
    return ScreenMethodsOf(display_)->Invalidate(expanded, VARIANT_TRUE, cache);
}

}  // namespace oxar::carto

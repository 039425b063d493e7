/*
 * Makes each edit by writing a new rectangle into the shape through Change, or by moving the
 * shape. Most calls read Bounds(), the shape's own rectangle, while `sides_` keeps the four
 * numbers as they were set. AfterChange overwrites `sides_` with the shape's bounds, and SetSide
 * depends on storing its own values after that.
 */
#include "suite/geometry/envelope.h"

#include <cmath>

#include "oxar/suite/geometry_helpers.h"
#include "suite/geometry/geometry_access.h"

namespace oxar::suite {

// Whatever was done to the corners, an envelope is the upright rectangle around them.
void Envelope::AfterChange(Shape& shape) {
    sides_ = shape.Bounds();
    shape.SetRectangle(sides_);
}

void Envelope::ProjectCoordinates(const Projector& projector, Shape& shape) const {
    shape.SetRectangle(projector.Project(shape.Bounds()));
}

HRESULT Envelope::SetBounds(const WKSEnvelope& bounds) {
    return Change([&](Shape& shape) { shape.SetRectangle(bounds); });
}

HRESULT Envelope::SetSide(double WKSEnvelope::*side, double value) {
    WKSEnvelope sides = sides_;
    sides.*side = value;
    OXAR_RETURN_IF_FAILED(SetBounds(sides));
    // Must follow SetBounds, which may replace `sides_`. To move a width of 0 to 10 to 20 to 30, a
    // caller may set XMin to 20 first; the sides 20 and 10 make no rectangle, but the 20 has to be
    // remembered until XMax becomes 30.
    return Store(sides_, sides);
}

HRESULT Envelope::Union(IGeometry* other) {
    WKSEnvelope bounds = Bounds();
    const ShapeObject* object = From(other);
    // The suite's own geometries are read directly; others are asked through their interface.
    bounds.Union(object ? object->Coordinates().Bounds() : BoundsOf(other));
    return SetBounds(bounds);
}

HRESULT Envelope::Intersect(IEnvelope* other) {
    if (!other) return E_POINTER;
    WKSEnvelope bounds = Bounds();
    bounds.Intersect(BoundsOf(other));
    return SetBounds(bounds);
}

HRESULT Envelope::CenterAt(IPoint* center) {
    if (!center) return E_POINTER;
    const WKSPoint to = CoordsOf(center), from = Bounds().Center();
    if (!IsFinite(to)) return E_INVALIDARG;
    // An empty envelope has no centre to move from, so it stays empty and the call succeeds.
    // Otherwise the move is a difference: a centre at 5 sent to 20 shifts by 15.
    return Bounds().IsEmpty() ? S_OK : Move(to.X - from.X, to.Y - from.Y);
}

HRESULT Envelope::Expand(double dx, double dy, VARIANT_BOOL as_ratio) {
    if (!IsFinite({dx, dy})) return E_INVALIDARG;
    WKSEnvelope bounds = Bounds();
    // VARIANT_TRUE is -1, so the flag is tested against zero and not against 1.
    bounds.Expand(dx, dy, as_ratio != 0);
    return SetBounds(bounds);
}

HRESULT Envelope::PutWKSCoords(const WKSEnvelope* bounds) {
    return bounds ? PutCoords(bounds->XMin, bounds->YMin, bounds->XMax, bounds->YMax) : E_POINTER;
}

HRESULT Envelope::PutCoords(double xmin, double ymin, double xmax, double ymax) {
    WKSEnvelope bounds = WKSEnvelope::Empty();
    // A NaN on either axis makes the whole envelope empty and is not an error.
    if (!std::isunordered(xmin, xmax) && !std::isunordered(ymin, ymax)) bounds.PutCoords(xmin, ymin, xmax, ymax);
    return SetBounds(bounds);
}

// The maxima go last: callers may give one place for a minimum and its maximum.
HRESULT Envelope::QueryCoords(double* xmin, double* ymin, double* xmax, double* ymax) {
    if (!xmin || !ymin || !xmax || !ymax) return E_POINTER;
    *xmin = Bounds().XMin;
    *ymin = Bounds().YMin;
    *xmax = Bounds().XMax;
    *ymax = Bounds().YMax;
    return S_OK;
}

HRESULT Envelope::GetArea(double* area) {
    return CopyOut(Bounds().IsEmpty() ? 0 : Bounds().Width() * Bounds().Height(), area);
}

HRESULT Envelope::GetCentroid(IPoint** centroid) {
    OXAR_CLEAR_OUT(centroid);
    return Guarded(
        [&] { return MakeGeometry(Shape::FromPoint(Bounds().Center()), Reference()).As<IPoint>().CopyTo(centroid); });
}

}  // namespace oxar::suite

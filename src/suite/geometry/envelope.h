/*
 * Declares the envelope, a geometry that is kept as an upright rectangle and also answers as an
 * area. Single sides are read from `sides_` and whole-rectangle queries from Bounds(); the two can
 * differ while a caller sets the sides one after another.
 */
#pragma once

#include "suite/geometry/shape_object.h"

namespace oxar::suite {

class Envelope final : public Implements<WithGeometryFace<ShapeObject, IEnvelope>, IArea> {
public:
    OXAR_CLASS(Envelope, CLSID_Envelope);
    explicit Envelope(IUnknown* outer = nullptr) : Implements(outer, GeometryType::Envelope) {}

    // An empty envelope reports 0, not the difference of sides that bound nothing.
    HRESULT GetWidth(double* width) override { return CopyOut(sides_.IsEmpty() ? 0 : sides_.Width(), width); }
    HRESULT GetHeight(double* height) override { return CopyOut(sides_.IsEmpty() ? 0 : sides_.Height(), height); }
    HRESULT GetXMin(double* x) override { return CopyOut(sides_.XMin, x); }
    // The member pointer tells SetSide which side to replace, so the four setters share its
    // handling of half-set rectangles.
    HRESULT SetXMin(double x) override { return SetSide(&WKSEnvelope::XMin, x); }
    HRESULT GetYMin(double* y) override { return CopyOut(sides_.YMin, y); }
    HRESULT SetYMin(double y) override { return SetSide(&WKSEnvelope::YMin, y); }
    HRESULT GetXMax(double* x) override { return CopyOut(sides_.XMax, x); }
    HRESULT SetXMax(double x) override { return SetSide(&WKSEnvelope::XMax, x); }
    HRESULT GetYMax(double* y) override { return CopyOut(sides_.YMax, y); }
    HRESULT SetYMax(double y) override { return SetSide(&WKSEnvelope::YMax, y); }
    HRESULT Union(IGeometry* other) override;
    HRESULT Intersect(IEnvelope* other) override;
    HRESULT CenterAt(IPoint* center) override;
    HRESULT Expand(double dx, double dy, VARIANT_BOOL as_ratio) override;
    // Gives the shape's bounds, so sides that do not yet form a rectangle may not show here as
    // they do in GetXMin.
    HRESULT QueryWKSCoords(WKSEnvelope* bounds) override { return CopyOut(Bounds(), bounds); }
    HRESULT PutWKSCoords(const WKSEnvelope* bounds) override;
    HRESULT PutCoords(double xmin, double ymin, double xmax, double ymax) override;
    HRESULT QueryCoords(double* xmin, double* ymin, double* xmax, double* ymax) override;

    HRESULT GetArea(double* area) override;
    HRESULT GetCentroid(IPoint** centroid) override;
    // Writes into the caller's point, whereas GetCentroid makes a new one; both use the centre of
    // the rectangle.
    HRESULT QueryLabelPoint(IPoint* point) override { return FillPoint(point, Bounds().Center(), Reference()); }

private:
    const WKSEnvelope& Bounds() const { return Coordinates().Bounds(); }
    HRESULT SetBounds(const WKSEnvelope& bounds);
    HRESULT SetSide(double WKSEnvelope::*side, double value);

    void AfterChange(Shape& shape) override;
    // Projects the rectangle as a whole and not corner by corner, so the result is again a
    // rectangle. Being const, it leaves `sides_` alone.
    void ProjectCoordinates(const Projector& projector, Shape& shape) const override;

    /// The bounds, except while the sides are being set one by one and make no rectangle yet.
    WKSEnvelope sides_ = WKSEnvelope::Empty();
};

}  // namespace oxar::suite

/*
 * Carries out what elements have in common: geometry, bounds, drawing, hit tests and changes of
 * place. The public calls check their arguments and then rely on a few inner steps such as Bounds,
 * Outline, Paint and IsNear. Moves, scalings and turns change the geometry first and the symbol
 * after it, if the element asks for that. The free functions at the end work on any element
 * through its interfaces.
 */
#include "suite/elements/element.h"

#include <cmath>
#include <numbers>

#include "oxar/suite/geometry_operators.h"
#include "oxar/suite/units.h"
#include "suite/geometry/geometry_access.h"

namespace oxar::suite {
namespace {

// Keeps the element alive and measures it when asked, so the area follows changes made after this
// object was handed out. The selected bounds are used to leave room for the handles.
class RefreshArea final : public Implements<Unknown, IElementRefreshArea> {
public:
    explicit RefreshArea(IElement* element) : element_(element) {}

    HRESULT GetAreaToRefresh(IDisplay* display, IGeometry** area) override {
        OXAR_CLEAR_OUT(area);
        return display ? MakeEnvelope(SelectedBoundsOn(element_, display)).CopyTo(area) : E_INVALIDARG;
    }

private:
    ComPtr<IElement> element_;
};

}  // namespace

HRESULT Element::SetGeometry(IGeometry* geometry) {
    if (!geometry) return E_INVALIDARG;
    if (!Supports<IEnvelope>(geometry)) return Place().geometry.Set(geometry);
    return Guarded([&] {
        // An envelope is swapped for a rectangle with the same bounds and reference, because
        // upright limits could not hold the turn that Rotate applies.
        const auto rectangle =
            MakeGeometry(Shape::FromRectangle(BoundsOf(geometry)), Get(geometry, &IGeometry::GetSpatialReference));
        return Store(Place().geometry, Owned<IGeometry>::Adopt(rectangle));
    });
}

HRESULT Element::QueryBounds(IDisplay* display, IEnvelope* bounds) {
    if (!display || !bounds) return E_INVALIDARG;
    return Guarded([&] {
        const WKSEnvelope box = Bounds(display);
        return bounds->PutWKSCoords(&box);
    });
}

HRESULT Element::QueryOutline(IDisplay* display, IPolygon* outline) {
    const auto vertices = As<IPointCollection>(outline);
    if (!display || !vertices) return E_INVALIDARG;
    return Guarded([&] {
        const Corners ring = Outline(display);
        // Corners of an empty box would be meaningless as vertices, so the polygon is emptied
        // instead.
        if (EnvelopeOf(ring).IsEmpty()) return outline->SetEmpty();
        return vertices->SetWKSPoints(static_cast<int32_t>(ring.size()), ring.data());
    });
}

HRESULT Element::GetRefreshArea(IElementRefreshArea** area) {
    return Guarded([&] { return Make<RefreshArea>(this).CopyTo(area); });
}

HRESULT Element::Draw(IDisplay* display, ITrackCancel* tracker) {
    return display ? Guarded([&] { return Paint(display, tracker); }) : E_INVALIDARG;
}

HRESULT Element::HitTest(double x, double y, double tolerance, VARIANT_BOOL* hit) {
    OXAR_CLEAR_OUT(hit);
    return Guarded([&] { return CopyOut(IsNear(MakePoint({x, y}), tolerance), hit); });
}

HRESULT Element::Move(double dx, double dy) {
    // Without a geometry there is nothing to move, which counts as success.
    const auto shape = As<ITransform2D>(Geometry());
    return shape ? shape->Move(dx, dy) : S_OK;
}

HRESULT Element::Scale(IPoint* origin, double sx, double sy) {
    // The product is finite only when both factors are, so one test covers the two.
    if (!origin || !std::isfinite(sx * sy)) return E_INVALIDARG;
    if (const auto shape = As<ITransform2D>(Geometry())) OXAR_RETURN_IF_FAILED(shape->Scale(origin, sx, sy));
    // A symbol has one size, so it takes the geometric mean: 4 by 1 doubles it. The absolute value
    // allows for mirroring.
    if (Place().transforms_symbol) ScaleSymbol(std::sqrt(std::abs(sx * sy)));
    return S_OK;
}

HRESULT Element::Rotate(IPoint* origin, double radians) {
    if (!origin || !std::isfinite(radians)) return E_INVALIDARG;
    if (const auto shape = As<ITransform2D>(Geometry())) OXAR_RETURN_IF_FAILED(shape->Rotate(origin, radians));
    // The geometry turns in radians, the symbol in degrees: half of pi becomes 90.
    if (Place().transforms_symbol) TurnSymbol(radians * 180 / std::numbers::pi);
    return S_OK;
}

Corners Element::Outline(IDisplay* display) {
    const WKSEnvelope box = Bounds(display);
    // Clockwise from the lower left with y pointing up, without repeating the first corner.
    return {{{box.XMin, box.YMin}, {box.XMin, box.YMax}, {box.XMax, box.YMax}, {box.XMax, box.YMin}}};
}

bool Element::IsNear(IPoint* point, double tolerance) {
    return IsWithin(FootprintOn(this, display_), point, tolerance);
}

WKSEnvelope Element::Extent() {
    return ShapeOf(Geometry()).Bounds();
}

WKSEnvelope BoundsOn(IElement* element, IDisplay* display) {
    const auto envelope = MakeEnvelope();
    // A missing element and a failed query both give an empty box, so callers need not tell them
    // apart.
    return element && SUCCEEDED(element->QueryBounds(display, envelope)) ? BoundsOf(envelope) : WKSEnvelope::Empty();
}

WKSEnvelope SelectedBoundsOn(IElement* element, IDisplay* display) {
    const Viewport view = ViewportOf(display);
    // Points to inches, to device units, to map units. It uses the resolution and not
    // DevicePerPoint, so that handles keep their size under a reference scale.
    const double room = kHandleSize / kPointsPerInch * view.Resolution() * view.MapPerDevice();
    WKSEnvelope bounds = BoundsOn(element, display);
    bounds.Expand(room, room);
    return bounds;
}

ComPtr<IGeometry> FootprintOn(IElement* element, IDisplay* display) {
    // The geometry of an element sized by its content does not tell how far it reaches, so the
    // outline on the display is preferred; if that fails, the geometry has to do.
    if (display && Get(As<IBoundsProperties>(element), &IBoundsProperties::GetSizedByContent)) {
        const auto outline = Create<IPolygon>(CLSID_Polygon);
        if (SUCCEEDED(element->QueryOutline(display, outline))) return outline;
    }
    return Get(element, &IElement::GetGeometry);
}

bool IsWithin(IGeometry* shape, IPoint* point, double distance) {
    // A cheap test before the measuring. It lets corners through: with a distance of 2, a point 2
    // right of and 2 above a corner passes here but measures 2.83 and is refused below.
    WKSEnvelope reach = ShapeOf(shape).Bounds();
    reach.Expand(distance, distance);
    if (!reach.Contains(CoordsOf(point))) return false;
    const auto measure = As<IShapeDistance>(shape);
    double measured = 0;
    return measure && SUCCEEDED(measure->GetDistance(point, &measured)) && measured <= distance;
}

}  // namespace oxar::suite

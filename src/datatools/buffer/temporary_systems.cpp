/*
 * Builds projected systems fitted to given data and carries coordinate domains from one reference
 * to another. All three makers go through DefineSystem, which takes a system from the factory,
 * rebases it on the geographic system of the caller's reference and applies a list of parameters.
 * The oblique maker gets its parameters from a line fitted to boxes, the azimuthal one from the
 * middle of a shape, and the Mercator one passes none. The Mercator and oblique systems also
 * receive the caller's domain, projected into them.
 */
#include "datatools/buffer/temporary_systems.h"

#include "datatools/buffer/central_line.h"
#include "oxar/suite/geometry_helpers.h"

namespace oxar::carto {
namespace {

constexpr double kMetersPerKilometer = 1000;
constexpr double kHalfTurn = 180, kFullTurn = 360;

// A setter and its argument, so that a maker can list its parameters as data and DefineSystem can
// check each call in one loop.
struct Parameter {
    HRESULT (IProjectionParameters::*set)(double);
    double value;
};

// A geographic reference is its own base. One that is neither projected nor geographic gives null,
// on which DefineSystem gives up.
ComPtr<IGeographicSystem> GeographicSystemOf(ISpatialReference* reference) {
    const auto projected = As<IProjectedSystem>(reference);
    return projected ? Get(projected, &IProjectedSystem::GetGeographicSystem) : As<IGeographicSystem>(reference);
}

// A point whose reference is not projected comes back unchanged, being taken for longitude and
// latitude already.
WKSPoint ToGeographic(ISpatialReference* reference, WKSPoint point) {
    if (const auto projected = As<IProjectedSystem>(reference)) projected->ConvertToGeographic(1, &point);
    return point;
}

/// One of the factory's adjustable systems, on the geographic system of `base`.
ComPtr<ISpatialReference> DefineSystem(int32_t code, const WCHAR* name, ISpatialReference* base,
                                       std::initializer_list<Parameter> values = {}) {
    const auto factory = Create<ISpatialReferenceFactory>(CLSID_SpatialReferenceFactory);
    const auto system = Get(factory, &ISpatialReferenceFactory::CreateProjectedSystem, code);
    const auto definition = system.As<IProjectedSystemDefinition>();
    const auto parameters = system.As<IProjectionParameters>();
    const auto geographic = GeographicSystemOf(base);
    if (!definition || !parameters || !geographic || FAILED(definition->Define(BString(name), geographic)))
        return nullptr;
    // The first setter that fails discards the system, so a partly configured one is not handed
    // out.
    for (const Parameter& parameter : values) {
        if (FAILED((parameters.Get()->*parameter.set)(parameter.value))) return nullptr;
    }
    return system;
}

// A null `to` is accepted, so the makers can pass on what DefineSystem gave them without a check.
void TransferDomain(ISpatialReference* from, ISpatialReference* to) {
    if (to) SetDomainOf(to, ProjectedBounds(DomainOf(from), from, to));
}

/// The longitude and latitude of the middle of a shape's bounds.
WKSPoint MiddleOf(IGeometry* shape, ISpatialReference* reference) {
    const WKSEnvelope bounds = BoundsOf(shape);
    if (!Supports<IGeographicSystem>(reference) || bounds.Width() <= kHalfTurn) {
        return ToGeographic(reference, bounds.Center());
    }
    // The bounds of a shape astride the date line would put its middle on the other side of the earth.
    WKSEnvelope eastward = WKSEnvelope::Empty();
    // Western longitudes move up a full turn: vertices at 170 and -170 become 170 and 190, with
    // their middle at 180 instead of 0.
    for (const WKSPoint& vertex : VerticesOf(shape)) {
        eastward.Union(WKSPoint{vertex.X < 0 ? vertex.X + kFullTurn : vertex.X, vertex.Y});
    }
    // Vertices at 175 and -165 become 175 and 195 with their middle at 185, which this brings back
    // to -175.
    if (eastward.Center().X > kHalfTurn) eastward.Move(-kFullTurn, 0);
    // A shape that really is wide keeps its plain bounds: vertices at -100, 0 and 100 become 260,
    // 0 and 100, which spans 260, so the middle stays 0.
    return (eastward.Width() > 0 && eastward.Width() < kHalfTurn ? eastward : bounds).Center();
}

}  // namespace

ComPtr<ISpatialReference> CreateMercatorSystem(ISpatialReference* reference) {
    auto system = DefineSystem(kMercatorCode, u"Mercator Projection", reference);
    TransferDomain(reference, system);
    return system;
}

ComPtr<ISpatialReference> CreateHotineTwoPointCenter(ISpatialReference* reference, std::vector<WKSEnvelope> boxes) {
    std::erase_if(boxes, [](const WKSEnvelope& box) { return box.IsEmpty(); });
    if (boxes.empty()) return nullptr;
    const CentralLine line = FitRegressionLine(boxes);
    // The distance is measured in the units of `reference`, turned into metres here and into
    // kilometres for the scale factor: 50,000 units of 0.3048 m are 15,240 m, passed as 15.24.
    const double secant_meters = MeasureSecantDistance(line, boxes) * MetersPerUnit(As<IProjectedSystem>(reference));
    // The line is fitted in the projected plane, but the projection takes its two points as
    // latitudes and longitudes.
    const WKSPoint west = ToGeographic(reference, line.west), east = ToGeographic(reference, line.east);

    using P = IProjectionParameters;
    auto system = DefineSystem(kTwoPointObliqueMercatorCode, u"Hotine Two Point Center", reference,
                               {{&P::SetFalseEasting, 0},
                                {&P::SetFalseNorthing, 0},
                                {&P::SetLatitudeOfFirstPoint, west.Y},
                                {&P::SetLatitudeOfSecondPoint, east.Y},
                                {&P::SetScaleFactor, ComputeHotineScaleFactor(secant_meters / kMetersPerKilometer)},
                                {&P::SetLongitudeOfFirstPoint, west.X},
                                {&P::SetLongitudeOfSecondPoint, east.X},
                                {&P::SetLatitudeOfCenter, (west.Y + east.Y) / 2}});
    TransferDomain(reference, system);
    return system;
}

ComPtr<ISpatialReference> CreateAziEquiSystem(IGeometry* shape) {
    const auto reference = Get(shape, &IGeometry::GetSpatialReference);
    const WKSPoint middle = MiddleOf(shape, reference);

    using P = IProjectionParameters;
    auto system =
        DefineSystem(kAzimuthalEquidistantCode, u"AziEquiMetaCordSys", reference,
                     {{&P::SetLatitudeOfOrigin, middle.Y}, {&P::SetFalseEasting, 0}, {&P::SetFalseNorthing, 0}});
    // The longitude is in the geographic system's unit, which need not be the degree.
    if (!system || FAILED(system.As<P>()->SetCentralMeridian(VARIANT_FALSE, middle.X))) return nullptr;
    return system;
}

double MetersPerUnit(IProjectedSystem* system) {
    return Get(Get(system, &IProjectedSystem::GetLinearUnit), &ILinearUnit::GetMetersPerUnit);
}

// GetDomain and SetDomain take both X limits before both Y limits.
WKSEnvelope DomainOf(ISpatialReference* reference) {
    WKSEnvelope domain = WKSEnvelope::Empty();
    if (reference) reference->GetDomain(&domain.XMin, &domain.XMax, &domain.YMin, &domain.YMax);
    return domain;
}

void SetDomainOf(ISpatialReference* reference, const WKSEnvelope& domain) {
    reference->SetDomain(domain.XMin, domain.XMax, domain.YMin, domain.YMax);
}

// The result is the upright box around the projected envelope, in the units of `to`.
WKSEnvelope ProjectedBounds(const WKSEnvelope& box, ISpatialReference* from, ISpatialReference* to) {
    const auto envelope = MakeEnvelope(box, from);
    if (envelope) envelope->Project(to);
    return BoundsOf(envelope);
}

}  // namespace oxar::carto

/*
 * Implements what geographic and projected references tell about themselves, and how a projected
 * one is redefined. Units, datum and spheroid are served by one small read-only object that holds
 * the system. Setters never edit a system in place: they copy its parameters, build a new system
 * and swap it in with SetSystem. Angles are kept in degrees among the parameters, while callers
 * may give them in the geographic system's own unit.
 */
#include "suite/geometry/reference_kinds.h"

#include <cmath>

#include "suite/geometry/projection.h"

namespace oxar::suite {
namespace {

/// The unit, datum and spheroid of a system, which are only ever read.
class SystemDetails final : public Implements<Unknown, ILinearUnit, IAngularUnit, IDatum, ISpheroid> {
public:
    OXAR_CLASS_NAME(SystemDetails);
    explicit SystemDetails(SystemPtr system) : system_(std::move(system)) {}

    // The same field serves both units: it holds meters for a projected system and radians for a
    // geographic one, so each class must hand out only the face that fits its kind.
    HRESULT GetMetersPerUnit(double* meters) override { return CopyOut(system_->unit, meters); }
    HRESULT GetRadiansPerUnit(double* radians) override { return CopyOut(system_->unit, radians); }
    HRESULT GetSpheroid(ISpheroid** spheroid) override { return CopyOut(this, spheroid); }
    HRESULT GetSemiMajorAxis(double* meters) override { return CopyOut(system_->datum.semi_major_axis, meters); }
    HRESULT GetFlattening(double* flattening) override { return CopyOut(system_->datum.flattening, flattening); }

private:
    // A snapshot: when a setter gives the reference a new system, details handed out earlier still
    // describe the old one.
    SystemPtr system_;
};

template <class Face>
HRESULT CopyDetails(const SystemPtr& system, Face** details) {
    OXAR_CLEAR_OUT(details);
    return Guarded([&] { return Make<SystemDetails>(system).CopyTo(details); });
}

}  // namespace

ComPtr<SpatialReference> NewReference(SystemKind kind) {
    switch (kind) {
        case SystemKind::Geographic: return Make<GeographicSystem>();
        case SystemKind::Projected: return Make<ProjectedSystem>();
        default: return Make<UnknownSystem>();
    }
}

HRESULT GeographicSystem::GetAngularUnit(IAngularUnit** unit) {
    return CopyDetails(System(), unit);
}

HRESULT GeographicSystem::GetDatum(IDatum** datum) {
    return CopyDetails(System(), datum);
}

double GeographicSystem::HalfTurn(VARIANT_BOOL in_degrees) const {
    // The unit is in radians, so a system in grads (pi / 200) gives 180 * (pi / 180) / (pi / 200)
    // = 200.
    return in_degrees ? kHalfTurn : kHalfTurn * (kRadiansPerDegree / System()->unit);
}

HRESULT ProjectedSystem::GetLinearUnit(ILinearUnit** unit) {
    return CopyDetails(System(), unit);
}

HRESULT ProjectedSystem::GetGeographicSystem(IGeographicSystem** system) {
    OXAR_CLEAR_OUT(system);
    if (!System()->geographic) return E_UNEXPECTED;
    // Makes a new reference object on each call, so callers cannot compare pointers to tell
    // whether two bases are equal.
    return Guarded([&] { return MakeReference(System()->geographic).As<IGeographicSystem>().CopyTo(system); });
}

// Converts in place. A count of zero may come with a null array.
HRESULT ProjectedSystem::ConvertToGeographic(int32_t count, WKSPoint* points) {
    if (count < 0) return E_INVALIDARG;
    if (count > 0 && !points) return E_POINTER;
    if (!System()->geographic) return E_UNEXPECTED;
    return Guarded([&] {
        const std::span converted(points, static_cast<size_t>(count));
        // Degrees are the common ground: first out of the projection, then into the unit of the
        // geographic system. The second step relies on the first having run over the whole array.
        Projection(System()).ToDegrees(converted);
        Projection(System()->geographic).FromDegrees(converted);
        for (WKSPoint& point : converted) {
            // A point that cannot be converted loses both coordinates, even if one was finite, and
            // the call still returns S_OK.
            if (!IsFinite(point)) point = WKSEnvelope::Empty().Center();
        }
        return S_OK;
    });
}

HRESULT ProjectedSystem::GetNorthAngle(const WKSPoint* point, int32_t in_degrees, double* angle) {
    if (!point) return E_POINTER;
    // The projection gives radians, so pi / 2 becomes 90 when degrees are asked for.
    return Guarded(
        [&] { return CopyOut(Projection(System()).NorthAngle(*point) / (in_degrees ? kRadiansPerDegree : 1), angle); });
}

// A null name or base keeps the present one; the method and its parameters stay as they are in
// either case.
HRESULT ProjectedSystem::Define(BSTR name, IGeographicSystem* geographic) {
    const SystemPtr old = System();
    // A system without parameters has nothing to rebuild it from.
    if (!old->parameters) return E_NOTIMPL;
    const SystemPtr base = geographic ? SystemOf(geographic) : old->geographic;
    if (base->kind != SystemKind::Geographic) return E_INVALIDARG;
    return Guarded([&] {
        SetSystem(SystemFromParameters(name ? ToUtf8(View(name)) : old->name, base, *old->parameters));
        return S_OK;
    });
}

HRESULT ProjectedSystem::SetCentralMeridian(VARIANT_BOOL in_degrees, double longitude) {
    return in_degrees ? SetParameter(&Parameters::central_meridian, longitude)
                      : SetAngle(&Parameters::central_meridian, longitude);
}

HRESULT ProjectedSystem::SetAngle(double Parameters::*parameter, double angle) {
    // For a base in grads, 100 * (pi / 200) / (pi / 180) stores 90 degrees.
    return SetParameter(parameter, angle * (GeographicOf(System())->unit / kRadiansPerDegree));
}

HRESULT ProjectedSystem::SetParameter(double Parameters::*parameter, double value) {
    const SystemPtr old = System();
    if (!old->parameters) return E_NOTIMPL;
    if (!std::isfinite(value)) return E_INVALIDARG;
    // Works on a copy, because other objects may hold the old system.
    Parameters parameters = *old->parameters;
    parameters.*parameter = value;
    return Guarded([&] {
        SetSystem(SystemFromParameters(old->name, old->geographic, parameters));
        return S_OK;
    });
}

}  // namespace oxar::suite

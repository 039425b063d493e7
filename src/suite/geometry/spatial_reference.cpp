/*
 * Implements spatial references: a coordinate system together with a domain, a tolerance and
 * height settings. Values that were not set are worked out on request from the system's kind and
 * unit, so the domain, resolution and tolerance follow the system. Free functions turn text or a
 * system into a reference object and get the system back from an interface. `WriteSystem` and
 * `ReadSystem` define the stored form of a system, which `Save` and `Load` surround with a version
 * and the precision; each pair must keep the same order.
 */
#include "suite/geometry/spatial_reference.h"

#include <cmath>

#include "platform/kernos/streams.h"
#include "suite/geometry/reference_access.h"

namespace oxar::suite {
namespace {

constexpr int16_t kStreamVersion = 1;

// About a tenth of a millimetre. Unknown coordinates may be degrees, so they get the finer step.
constexpr double kMeterResolution = 1e-4, kDegreeResolution = 1e-9;
// The default tolerance is ten resolution steps: 10 × 0.0001 m, or one millimetre, for a projected
// system in metres.
constexpr double kStepsInTolerance = 10;
// Half the width of the default domain, in standard units; `Domain` converts it to the system's
// own.
constexpr double kDomainDegrees = 400, kDomainMeters = 1e8;
constexpr double kLowestHeight = -100'000;

// The order is part of the stored form, because both writing and reading walk this array. Moving
// an entry would give old streams wrong parameters without any error.
constexpr double ProjectionParameters::*kStoredParameters[] = {
    &ProjectionParameters::central_meridian,   &ProjectionParameters::latitude_of_origin,
    &ProjectionParameters::latitude_of_center, &ProjectionParameters::false_easting,
    &ProjectionParameters::false_northing,     &ProjectionParameters::scale_factor,
    &ProjectionParameters::first_longitude,    &ProjectionParameters::first_latitude,
    &ProjectionParameters::second_longitude,   &ProjectionParameters::second_latitude};

HRESULT CopyState(bool is_set, ToleranceState* state) {
    return CopyOut(is_set ? ToleranceState::Valid : ToleranceState::Unset, state);
}

}  // namespace

// A definition, then the method: 0 when the definition is the system's own, else it is the geographic system's.
void WriteSystem(StreamWriter& out, const CoordinateSystem& system) {
    // A system without parameters is complete in its definition. The 0 tells `ReadSystem` to stop
    // there, as no name or parameters follow.
    if (!system.parameters) {
        out.Write(ToUtf16(system.definition), int32_t{0});
        return;
    }
    out.Write(ToUtf16(system.geographic->definition), system.parameters->method, ToUtf16(system.name));
    for (const auto parameter : kStoredParameters) out.Write(*system.parameters.*parameter);
}

SystemPtr ReadSystem(StreamReader& in) {
    const std::string definition = ToUtf8(in.Get<std::u16string>());
    // The method is read before anything is decided, since it tells whether a name and parameters
    // follow.
    ProjectionParameters parameters{in.Get<int32_t>()};
    const SystemPtr defined = definition.empty() || !in.Ok() ? UnknownCoordinateSystem() : SystemFromText(definition);
    if (defined && parameters.method == 0) return defined;

    // Parameters can only be applied to a geographic system and with a method that can be
    // adjusted.
    if (!defined || defined->kind != SystemKind::Geographic || !IsAdjustableMethod(parameters.method)) {
        // The error is recorded in the reader, where `Load` finds it through `Result()`. The
        // unknown system is returned so that the caller still has an object to hold.
        in.Check(ReportError(E_FAIL, "The stored coordinate system is not known"));
        return UnknownCoordinateSystem();
    }
    const std::string name = ToUtf8(in.Get<std::u16string>());
    for (const auto parameter : kStoredParameters) in.Read(parameters.*parameter);
    return SystemFromParameters(name, defined, parameters);
}

ComPtr<ISpatialReference> MakeReference(SystemPtr system) {
    // Text that gives no system thus becomes a null reference in `ReferenceFromText`.
    if (!system) return nullptr;
    const ComPtr<SpatialReference> reference = NewReference(system->kind);
    reference->SetSystem(std::move(system));
    return reference;
}

SystemPtr SystemOf(ISpatialReference* reference) {
    const SpatialReference* object = SpatialReference::From(reference);
    // Objects of other classes count as having an unknown system, which lets `WktOf` use the
    // result without a check.
    return object ? object->System() : UnknownCoordinateSystem();
}

ComPtr<ISpatialReference> ReferenceFromText(std::string_view text) {
    return MakeReference(SystemFromText(std::string(text)));
}

std::string WktOf(ISpatialReference* reference) {
    return WellKnownText(*SystemOf(reference));
}

SpatialReference* SpatialReference::From(IUnknown* object) {
    SpatialReference* found = nullptr;
    // The pointer comes back without a reference of its own, so it is good only while the caller
    // holds the object.
    if (const auto face = As<IReferenceObject>(object)) face->GetReferenceObject(&found);
    return found;
}

HRESULT SpatialReference::GetReferenceObject(SpatialReference** object) {
    *object = this;
    return S_OK;
}

HRESULT SpatialReference::GetName(BSTR* name) {
    return Guarded([&] { return CopyOut(ToUtf16(system_->name), name); });
}

HRESULT SpatialReference::GetWellKnownText(BSTR* text) {
    return Guarded([&] { return CopyOut(ToUtf16(WellKnownText(*system_)), text); });
}

double SpatialReference::StandardUnitsPerUnit() const {
    // Geographic units are stored in radians and projected ones in metres. Degrees give 1, grads
    // 0.9, and international feet 0.3048.
    return system_->kind == SystemKind::Geographic ? system_->unit / kRadiansPerDegree : system_->unit;
}

WKSEnvelope SpatialReference::Domain() const {
    if (!precision_.domain.IsEmpty()) return precision_.domain;
    // The default is a square round zero. For a projected system in feet of 0.3048 m it reaches
    // 1e8 / 0.3048, about 328 million feet each way.
    const double reach = (kind_ == SystemKind::Geographic ? kDomainDegrees : kDomainMeters) / StandardUnitsPerUnit();
    return {-reach, -reach, reach, reach};
}

double SpatialReference::Resolution() const {
    // Depends on the kind and unit alone; setting a domain does not change it. In feet of 0.3048 m
    // the step is about 0.000328.
    return (kind_ == SystemKind::Projected ? kMeterResolution : kDegreeResolution) / StandardUnitsPerUnit();
}

double SpatialReference::DefaultTolerance() const {
    return kStepsInTolerance * Resolution();
}

double SpatialReference::Tolerance() const {
    // NaN marks a tolerance that was not set.
    return std::isnan(precision_.tolerance) ? DefaultTolerance() : precision_.tolerance;
}

HRESULT SpatialReference::SetHeightPrecision(double origin, double steps_per_unit) {
    precision_.height_origin = origin;
    return Store(precision_.height_steps, steps_per_unit);
}

HRESULT SpatialReference::SetDefaultHeightPrecision() {
    // Keeps a height precision that is already there. Otherwise heights start at -100,000 with
    // 10,000 steps to a unit.
    return precision_.height_steps > 0 ? S_OK : SetHeightPrecision(kLowestHeight, 1 / kMeterResolution);
}

HRESULT SpatialReference::GetDomain(double* xmin, double* xmax, double* ymin, double* ymax) {
    // All four pointers are needed, and none is written unless all are there.
    if (!xmin || !xmax || !ymin || !ymax) return E_POINTER;
    const WKSEnvelope domain = Domain();
    *xmin = domain.XMin;
    *xmax = domain.XMax;
    *ymin = domain.YMin;
    *ymax = domain.YMax;
    return S_OK;
}

HRESULT SpatialReference::SetDomain(double xmin, double xmax, double ymin, double ymax) {
    // The arguments come as both x and then both y, while the envelope takes the lower corner and
    // then the upper. An empty domain is refused because `Domain` reads it as not set.
    const WKSEnvelope domain{xmin, ymin, xmax, ymax};
    return domain.IsEmpty() ? E_INVALIDARG : Store(precision_.domain, domain);
}

HRESULT SpatialReference::IsSameReference(ISpatialReference* other, VARIANT_BOOL* same) {
    // An object of another class, or a different system, is simply not the same, not an error.
    // Domain and tolerance are compared as they take effect, so an unset tolerance equals one set
    // to the default. `Equals` compares the systems alone.
    const SpatialReference* that = From(other);
    return CopyOut(that && AreEquivalent(*system_, *that->system_) && Domain() == that->Domain() &&
                       Tolerance() == that->Tolerance(),
                   same);
}

HRESULT SpatialReference::GetXYResolution(VARIANT_BOOL standard_units, double* resolution) {
    // In standard units the conversion cancels out: 0.000328 feet × 0.3048 is 0.0001 m again.
    return CopyOut(Resolution() * (standard_units ? StandardUnitsPerUnit() : 1), resolution);
}

HRESULT SpatialReference::GetXYToleranceState(ToleranceState* state) {
    // Tells whether a tolerance was set; `Tolerance()` gives a usable value either way.
    return CopyState(!std::isnan(precision_.tolerance), state);
}

HRESULT SpatialReference::GetHeightToleranceState(ToleranceState* state) {
    return CopyState(precision_.has_height_tolerance, state);
}

HRESULT SpatialReference::GetMeasureToleranceState(ToleranceState* state) {
    return CopyState(precision_.has_measure_tolerance, state);
}

HRESULT SpatialReference::Load(IStream* stream) {
    return Attempt([&] {
        StreamReader in(stream);
        in.ReadVersion(kStreamVersion);
        const SystemPtr system = ReadSystem(in);
        // Everything is read into locals first, so a stream that fails or has the wrong kind
        // leaves this object unchanged.
        Precision read;
        in.Read(read.domain, read.tolerance, read.height_origin, read.height_steps);
        in.Read(read.has_measure_steps, read.has_height_tolerance, read.has_measure_tolerance);
        OXAR_RETURN_IF_FAILED(in.Result());
        // The kind is fixed when the object is made, so a stream of another kind cannot be loaded
        // into it.
        if (system->kind != kind_) return E_FAIL;
        system_ = system;
        return Store(precision_, read);
    });
}

HRESULT SpatialReference::Save(IStream* stream, BOOL clear_dirty) {
    return Attempt([&] {
        StreamWriter out(stream, clear_dirty);
        out.WriteVersion({kStreamVersion});
        // The order from here on must match `Load` field by field.
        WriteSystem(out, *system_);
        out.Write(precision_.domain, precision_.tolerance, precision_.height_origin, precision_.height_steps);
        return out
            .Write(precision_.has_measure_steps, precision_.has_height_tolerance, precision_.has_measure_tolerance)
            .Result();
    });
}

ComPtr<IClone> SpatialReference::MakeBlank() const {
    // The blank must have the same kind, or `CopyFrom` would refuse to fill it.
    return NewReference(kind_);
}

bool SpatialReference::CopyFrom(IClone* source) {
    const SpatialReference* other = From(source);
    if (!other || other->kind_ != kind_) return false;
    system_ = other->system_;
    precision_ = other->precision_;
    return true;
}

bool SpatialReference::Equals(IClone* other) const {
    const SpatialReference* that = From(other);
    // Ignores the precision, so references with different domains or tolerances can be equal here
    // and still fail `IsSameReference`.
    return that && AreEquivalent(*system_, *that->system_);
}

}  // namespace oxar::suite

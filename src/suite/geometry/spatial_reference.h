/// What the geographic, projected and unknown references share.
#pragma once

#include <limits>

#include "suite/geometry/coordinate_system.h"
#include "suite/geometry/value_object.h"

namespace oxar {
// The functions at the end take the stream classes only by reference, so a declaration is enough
// here.
class StreamReader;
class StreamWriter;
}  // namespace oxar

namespace oxar::suite {

// `IReferenceObject` names a pointer to this class before the class itself can be defined, since
// the class derives from that interface.
class SpatialReference;

/// How these classes know each other.
struct IReferenceObject : IUnknown {
    OXAR_INTERFACE_ID("154DC966-5808-4B92-A5E3-9CB73881F0E2");

    virtual HRESULT GetReferenceObject(SpatialReference** object) = 0;  // 3
};

// Holds a coordinate system and the precision set for it. The getters hand out stored fields
// through `CopyOut`; the setters that derive a default first work it out from the private const
// helpers and then pass it to `Store`.
class SpatialReference
    : public Implements<ValueObject, IReferenceObject, ISpatialReferenceComparison, Inherited<ISpatialReference>,
                        IReferenceResolution, IReferenceTolerance, IShareableReference> {
public:
    SpatialReference(IUnknown* outer, SystemKind kind) : Implements(outer), kind_(kind) {}

    /// The object behind an interface, without a reference; null for any other class.
    static SpatialReference* From(IUnknown* object);

    /// The unknown system until one is set or loaded.
    const SystemPtr& System() const { return system_; }
    // The pointer must not be null, as `GetFactoryCode` dereferences it untested. Only the system
    // changes: domain, tolerance and the other precision fields keep their numbers, whatever unit
    // the new system has.
    void SetSystem(SystemPtr system) { system_ = std::move(system); }

    HRESULT GetReferenceObject(SpatialReference** object) final;

    // From here to `SetDomain` the methods are not final, because `WithReferenceFace` has to
    // override them once more.
    HRESULT GetName(BSTR* name) override;
    HRESULT GetFactoryCode(int32_t* code) override { return CopyOut(system_->code, code); }
    HRESULT GetWellKnownText(BSTR* text) override;
    HRESULT HasXYPrecision(VARIANT_BOOL* has) override { return CopyOut(!precision_.domain.IsEmpty(), has); }
    // Unset steps are NaN, and NaN > 0 is false, so no separate flag is needed; zero or negative
    // steps count as no precision too.
    HRESULT HasHeightPrecision(VARIANT_BOOL* has) override { return CopyOut(precision_.height_steps > 0, has); }
    HRESULT HasMeasurePrecision(VARIANT_BOOL* has) override { return CopyOut(precision_.has_measure_steps, has); }
    HRESULT SetHeightPrecision(double origin, double steps_per_unit) override;
    HRESULT GetDomain(double* xmin, double* xmax, double* ymin, double* ymax) override;
    HRESULT SetDomain(double xmin, double xmax, double ymin, double ymax) override;
    HRESULT IsSameReference(ISpatialReference* other, VARIANT_BOOL* same) final;

    HRESULT SetDefaultXYPrecision() final { return Store(precision_.domain, Domain()); }
    HRESULT GetXYResolution(VARIANT_BOOL standard_units, double* resolution) final;
    HRESULT SetDefaultHeightPrecision() final;
    HRESULT SetDefaultMeasurePrecision() final { return Store(precision_.has_measure_steps, true); }

    HRESULT SetDefaultXYTolerance() final { return Store(precision_.tolerance, DefaultTolerance()); }
    // Hands out the stored field and not the result of `Tolerance()`, so it gives NaN as long as
    // no tolerance has been stored.
    HRESULT GetXYTolerance(double* tolerance) final { return CopyOut(precision_.tolerance, tolerance); }
    // Twice the resolution at the time of the call, kept as a plain number: a resolution of 0.0001
    // stores 0.0002.
    HRESULT SetMinimumXYTolerance() final { return Store(precision_.tolerance, 2 * Resolution()); }
    HRESULT SetDefaultHeightTolerance() final { return Store(precision_.has_height_tolerance, true); }
    HRESULT SetDefaultMeasureTolerance() final { return Store(precision_.has_measure_tolerance, true); }
    HRESULT GetXYToleranceState(ToleranceState* state) final;
    HRESULT GetHeightToleranceState(ToleranceState* state) final;
    HRESULT GetMeasureToleranceState(ToleranceState* state) final;

    HRESULT GetShared(VARIANT_BOOL* shared) final { return CopyOut(shared_, shared); }
    // VARIANT_TRUE is -1, so the value is compared with 0, which takes -1 and 1 alike as true.
    HRESULT SetShared(VARIANT_BOOL shared) final { return Store(shared_, shared != 0); }

    HRESULT Load(IStream* stream) final;
    HRESULT Save(IStream* stream, BOOL clear_dirty) final;

private:
    // NaN equals nothing, itself included: test for it with `std::isnan`, never with `==`, which
    // would also find two unset fields different.
    static constexpr double kUnset = std::numeric_limits<double>::quiet_NaN();

    // A fresh value means that nothing is set, told in three ways: an empty domain, NaN numbers
    // and false flags. For measures, and for the height tolerance, only the fact that the default
    // was set is kept, not a number.
    struct Precision {
        WKSEnvelope domain = WKSEnvelope::Empty();
        double tolerance = kUnset;
        double height_origin = kUnset, height_steps = kUnset;
        bool has_measure_steps = false, has_height_tolerance = false, has_measure_tolerance = false;
    };

    ComPtr<IClone> MakeBlank() const final;
    bool CopyFrom(IClone* source) final;
    bool Equals(IClone* other) const final;

    /// Metres or degrees to a unit.
    double StandardUnitsPerUnit() const;
    WKSEnvelope Domain() const;
    double Resolution() const;
    double DefaultTolerance() const;
    double Tolerance() const;

    // Being const, it cannot be assigned after construction, so a blank made for a copy must get
    // the right kind from the start.
    const SystemKind kind_;
    SystemPtr system_ = UnknownCoordinateSystem();
    Precision precision_;
    bool shared_ = false;
};

/// Adds an interface that extends ISpatialReference, and so has that interface's methods over again.
template <class Face>
class WithReferenceFace : public Implements<SpatialReference, Face> {
    using Base = SpatialReference;

public:
    using Implements<SpatialReference, Face>::Implements;

    // One override here serves both the base's method and the one that `Face` brings along. The
    // call must be qualified with `Base::`, since a plain virtual call would come back to this
    // override and never end.
    HRESULT GetName(BSTR* name) final { return Base::GetName(name); }
    HRESULT GetFactoryCode(int32_t* code) final { return Base::GetFactoryCode(code); }
    HRESULT GetWellKnownText(BSTR* text) final { return Base::GetWellKnownText(text); }
    HRESULT HasXYPrecision(VARIANT_BOOL* has) final { return Base::HasXYPrecision(has); }
    HRESULT HasHeightPrecision(VARIANT_BOOL* has) final { return Base::HasHeightPrecision(has); }
    HRESULT HasMeasurePrecision(VARIANT_BOOL* has) final { return Base::HasMeasurePrecision(has); }
    HRESULT SetHeightPrecision(double origin, double steps) final { return Base::SetHeightPrecision(origin, steps); }
    HRESULT GetDomain(double* xmin, double* xmax, double* ymin, double* ymax) final {
        return Base::GetDomain(xmin, xmax, ymin, ymax);
    }
    HRESULT SetDomain(double xmin, double xmax, double ymin, double ymax) final {
        return Base::SetDomain(xmin, xmax, ymin, ymax);
    }
};

/// A new reference of the class for `kind`, without a system yet.
ComPtr<SpatialReference> NewReference(SystemKind kind);
/// Null for a null system.
ComPtr<ISpatialReference> MakeReference(SystemPtr system);
/// The unknown system for null.
SystemPtr SystemOf(ISpatialReference* reference);

void WriteSystem(StreamWriter& out, const CoordinateSystem& system);
/// Never null; the reader tells of a failure.
SystemPtr ReadSystem(StreamReader& in);

}  // namespace oxar::suite

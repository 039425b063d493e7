/// The geographic, projected and unknown spatial references.
#pragma once

#include "suite/geometry/spatial_reference.h"

namespace oxar::suite {

// Passes its kind to the base class, as the other two classes do; NewReference falls back to this
// one for kinds it does not name.
class UnknownSystem final : public Implements<SpatialReference, IUnknownSystem> {
public:
    OXAR_CLASS(UnknownSystem, CLSID_UnknownSystem);
    explicit UnknownSystem(IUnknown* outer = nullptr) : Implements(outer, SystemKind::Unknown) {}
};

// Its longitude bounds lie evenly about zero, from minus to plus half a turn, whatever the prime
// meridian or the extent in which the system is used.
class GeographicSystem final : public Implements<WithReferenceFace<IGeographicSystem>, ILongitudeBounds> {
public:
    OXAR_CLASS(GeographicSystem, CLSID_GeographicSystem);
    explicit GeographicSystem(IUnknown* outer = nullptr) : Implements(outer, SystemKind::Geographic) {}

    HRESULT GetAngularUnit(IAngularUnit** unit) override;
    HRESULT GetDatum(IDatum** datum) override;
    HRESULT GetLeftLongitude(VARIANT_BOOL in_degrees, double* longitude) override {
        return CopyOut(-HalfTurn(in_degrees), longitude);
    }
    HRESULT GetRightLongitude(VARIANT_BOOL in_degrees, double* longitude) override {
        return CopyOut(HalfTurn(in_degrees), longitude);
    }

private:
    // 180 when degrees are asked for, else the same angle in the system's own unit, which is about
    // 3.14159 for radians.
    double HalfTurn(VARIANT_BOOL in_degrees) const;
};

// The setters need a system that carries its parameters and return E_NOTIMPL for others. Each
// successful call replaces the whole system, so a series of calls passes through every state
// between, and the last value set for a parameter holds.
class ProjectedSystem final : public Implements<WithReferenceFace<IProjectedSystem>, IProjectedSystemDefinition,
                                                IProjectionParameters, INorthAngle> {
public:
    OXAR_CLASS(ProjectedSystem, CLSID_ProjectedSystem);
    explicit ProjectedSystem(IUnknown* outer = nullptr) : Implements(outer, SystemKind::Projected) {}

    HRESULT GetLinearUnit(ILinearUnit** unit) override;
    HRESULT GetGeographicSystem(IGeographicSystem** system) override;
    HRESULT ConvertToGeographic(int32_t count, WKSPoint* points) override;
    HRESULT GetNorthAngle(const WKSPoint* point, int32_t in_degrees, double* angle) override;

    HRESULT Define(BSTR name, IGeographicSystem* geographic) override;
    HRESULT SetCentralMeridian(VARIANT_BOOL in_degrees, double longitude) override;
    // Unlike SetCentralMeridian, this has no choice of unit: the angle is in the unit of the
    // geographic system.
    HRESULT SetLatitudeOfOrigin(double latitude) override {
        return SetAngle(&Parameters::latitude_of_origin, latitude);
    }
    // The value is stored as given, in meters even when the linear unit of the system is another.
    HRESULT SetFalseEasting(double meters) override { return SetParameter(&Parameters::false_easting, meters); }
    HRESULT SetFalseNorthing(double meters) override { return SetParameter(&Parameters::false_northing, meters); }
    HRESULT SetScaleFactor(double factor) override { return SetParameter(&Parameters::scale_factor, factor); }
    HRESULT SetLatitudeOfCenter(double latitude) override {
        return SetAngle(&Parameters::latitude_of_center, latitude);
    }
    // The two points are set by four separate calls, so until the last one the system is built
    // from old and new coordinates together.
    HRESULT SetLatitudeOfFirstPoint(double latitude) override {
        return SetAngle(&Parameters::first_latitude, latitude);
    }
    HRESULT SetLatitudeOfSecondPoint(double latitude) override {
        return SetAngle(&Parameters::second_latitude, latitude);
    }
    HRESULT SetLongitudeOfFirstPoint(double longitude) override {
        return SetAngle(&Parameters::first_longitude, longitude);
    }
    HRESULT SetLongitudeOfSecondPoint(double longitude) override {
        return SetAngle(&Parameters::second_longitude, longitude);
    }

private:
    using Parameters = ProjectionParameters;

    // The member pointer picks the field to replace. The value must already be in the stored unit,
    // which is degrees for angles; one that is not finite gives E_INVALIDARG and changes nothing.
    HRESULT SetParameter(double Parameters::*parameter, double value);
    /// `angle` is in the geographic system's unit.
    HRESULT SetAngle(double Parameters::*parameter, double angle);
};

}  // namespace oxar::suite

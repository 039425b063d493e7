/// Coordinate systems and the transformations between their datums. Longitude always comes first.
#pragma once

#include "oxar/com/unknown.h"
#include "oxar/suite/coordinates.h"

namespace oxar {

/// A coordinate system with the domain and precision of the coordinates in it. References clone and persist;
/// IClone::IsEqual compares the coordinate systems alone.
struct ISpatialReference : IUnknown {
    OXAR_INTERFACE_ID("4434D680-F4DA-11D1-BCA6-0000F875BCCE");

    virtual HRESULT GetName(BSTR* name) = 0;  // 3
    /// The system's code in its catalogue, such as 4326; 0 when it has none.
    virtual HRESULT GetFactoryCode(int32_t* code) = 0;  // 4
    /// Empty for an unknown system.
    virtual HRESULT GetWellKnownText(BSTR* text) = 0;  // 5
    OXAR_UNUSED_SLOTS(6, 10);
    virtual HRESULT HasXYPrecision(VARIANT_BOOL* has) = 0;       // 11
    virtual HRESULT HasHeightPrecision(VARIANT_BOOL* has) = 0;   // 12
    virtual HRESULT HasMeasurePrecision(VARIANT_BOOL* has) = 0;  // 13
    OXAR_UNUSED_SLOTS(14, 16);
    /// The lowest height and the steps to a unit; NaN unsets them.
    virtual HRESULT SetHeightPrecision(double origin, double steps_per_unit) = 0;  // 17
    OXAR_UNUSED_SLOTS(18, 20);
    /// A domain that was never set is wide enough for the whole earth.
    virtual HRESULT GetDomain(double* xmin, double* xmax, double* ymin, double* ymax) = 0;  // 21
    virtual HRESULT SetDomain(double xmin, double xmax, double ymin, double ymax) = 0;      // 22
};

/// The stricter comparison of two references.
struct ISpatialReferenceComparison : ISpatialReference {
    OXAR_INTERFACE_ID("3267D410-F5D9-11D3-9F69-00C04F6BDD7F");

    OXAR_UNUSED_SLOTS(23, 29);
    /// Same coordinate system, domain and tolerance.
    virtual HRESULT IsSameReference(ISpatialReference* other, VARIANT_BOOL* same) = 0;  // 30
};

/// The unit of a projected system.
struct ILinearUnit : IUnknown {
    OXAR_INTERFACE_ID("5BEE60F6-E1CA-412D-834D-D2FD9940D846");

    virtual HRESULT GetMetersPerUnit(double* meters) = 0;  // 3
};

/// The unit of a geographic system.
struct IAngularUnit : IUnknown {
    OXAR_INTERFACE_ID("DDE3670C-F156-4650-9196-200E8B29D528");

    virtual HRESULT GetRadiansPerUnit(double* radians) = 0;  // 3
};

/// The figure of the earth.
struct ISpheroid : IUnknown {
    OXAR_INTERFACE_ID("1FB58982-71E6-4811-A33C-F73C4E20B179");

    OXAR_UNUSED_SLOTS(3, 7);
    virtual HRESULT GetSemiMajorAxis(double* meters) = 0;  // 8
    OXAR_UNUSED_SLOTS(9, 9);
    virtual HRESULT GetFlattening(double* flattening) = 0;  // 10
};

/// What ties a geographic system to the earth.
struct IDatum : IUnknown {
    OXAR_INTERFACE_ID("D289461E-98FA-40B5-8F94-AFFAD2DA51F6");

    OXAR_UNUSED_SLOTS(3, 7);
    virtual HRESULT GetSpheroid(ISpheroid** spheroid) = 0;  // 8
};

/// Longitude and latitude.
struct IGeographicSystem : ISpatialReference {
    OXAR_INTERFACE_ID("40870D80-1DD2-11B2-BF4C-08002022F573");

    virtual HRESULT GetAngularUnit(IAngularUnit** unit) = 0;  // 23
    OXAR_UNUSED_SLOTS(24, 30);
    virtual HRESULT GetDatum(IDatum** datum) = 0;  // 31
};

/// The range of a geographic system's longitudes, in degrees or in its own unit.
struct ILongitudeBounds : IUnknown {
    OXAR_INTERFACE_ID("F78B2A38-89C4-11D4-9F9F-00C04F6BC8E8");

    virtual HRESULT GetLeftLongitude(VARIANT_BOOL in_degrees, double* longitude) = 0;   // 3
    virtual HRESULT GetRightLongitude(VARIANT_BOOL in_degrees, double* longitude) = 0;  // 4
};

/// A map projection of a geographic system.
struct IProjectedSystem : ISpatialReference {
    OXAR_INTERFACE_ID("F94E4C00-1DD1-11B2-BF4E-08002022F573");

    virtual HRESULT GetLinearUnit(ILinearUnit** unit) = 0;                // 23
    virtual HRESULT GetGeographicSystem(IGeographicSystem** system) = 0;  // 24
    /// Converts in place to the geographic system; a point off the earth becomes NaN.
    virtual HRESULT ConvertToGeographic(int32_t count, WKSPoint* points) = 0;  // 25
};

/// Marks coordinates whose meaning is not known.
struct IUnknownSystem : IUnknown {
    OXAR_INTERFACE_ID("B6EA1E3B-15E5-11D2-AACD-00C04FA33C20");
};

/// The factory codes of the projected systems that can be defined and given parameters.
inline constexpr int32_t kAzimuthalEquidistantCode = 102016;
inline constexpr int32_t kTwoPointObliqueMercatorCode = 54025;
inline constexpr int32_t kMercatorCode = 54004;

/// Names an adjustable projected system and puts it on a geographic system. Other systems answer E_NOTIMPL.
struct IProjectedSystemDefinition : IUnknown {
    OXAR_INTERFACE_ID("228D7220-D335-11D1-BC9B-0000F875BCCE");

    /// A null argument keeps what the system has.
    virtual HRESULT Define(BSTR name, IGeographicSystem* geographic) = 0;  // 3
};

/// The parameters of an adjustable projected system. Angles are in the geographic system's unit.
struct IProjectionParameters : IUnknown {
    OXAR_INTERFACE_ID("A690307D-6C11-43A1-966A-9E8DB0672033");

    virtual HRESULT SetCentralMeridian(VARIANT_BOOL in_degrees, double longitude) = 0;  // 3
    virtual HRESULT SetLatitudeOfOrigin(double latitude) = 0;                           // 4
    virtual HRESULT SetFalseEasting(double meters) = 0;                                 // 5
    virtual HRESULT SetFalseNorthing(double meters) = 0;                                // 6
    virtual HRESULT SetScaleFactor(double factor) = 0;                                  // 7
    virtual HRESULT SetLatitudeOfCenter(double latitude) = 0;                           // 8
    virtual HRESULT SetLatitudeOfFirstPoint(double latitude) = 0;                       // 9
    virtual HRESULT SetLatitudeOfSecondPoint(double latitude) = 0;                      // 10
    virtual HRESULT SetLongitudeOfFirstPoint(double longitude) = 0;                     // 11
    virtual HRESULT SetLongitudeOfSecondPoint(double longitude) = 0;                    // 12
};

/// The smallest steps of a reference's coordinates. The defaults fill only what is unset.
struct IReferenceResolution : IUnknown {
    OXAR_INTERFACE_ID("833AC5B9-20E3-4896-8D55-770F4E90A2E4");

    virtual HRESULT SetDefaultXYPrecision() = 0;  // 3
    OXAR_UNUSED_SLOTS(4, 4);
    /// In the reference's own unit, or with `standard_units` in metres or degrees.
    virtual HRESULT GetXYResolution(VARIANT_BOOL standard_units, double* resolution) = 0;  // 5
    OXAR_UNUSED_SLOTS(6, 8);
    virtual HRESULT SetDefaultHeightPrecision() = 0;  // 9
    OXAR_UNUSED_SLOTS(10, 11);
    virtual HRESULT SetDefaultMeasurePrecision() = 0;  // 12
};

enum class ToleranceState : int32_t { Unset = 0, Valid = 3 };

/// The distances below which two coordinates of a reference count as one.
struct IReferenceTolerance : IUnknown {
    OXAR_INTERFACE_ID("587DC301-2766-4597-A3E5-9FA152329EB8");

    virtual HRESULT SetDefaultXYTolerance() = 0;  // 3
    OXAR_UNUSED_SLOTS(4, 4);
    /// NaN while unset.
    virtual HRESULT GetXYTolerance(double* tolerance) = 0;  // 5
    virtual HRESULT SetMinimumXYTolerance() = 0;            // 6
    virtual HRESULT SetDefaultHeightTolerance() = 0;        // 7
    OXAR_UNUSED_SLOTS(8, 10);
    virtual HRESULT SetDefaultMeasureTolerance() = 0;  // 11
    OXAR_UNUSED_SLOTS(12, 14);
    virtual HRESULT GetXYToleranceState(ToleranceState* state) = 0;       // 15
    virtual HRESULT GetHeightToleranceState(ToleranceState* state) = 0;   // 16
    virtual HRESULT GetMeasureToleranceState(ToleranceState* state) = 0;  // 17
};

/// Where north lies in a projected system.
struct INorthAngle : IUnknown {
    OXAR_INTERFACE_ID("734E8D44-09B8-4796-8FB7-1985A32BE7BE");

    /// The angle from the y axis to true north, counter-clockwise; NaN off the earth. Radians when `in_degrees` is 0.
    virtual HRESULT GetNorthAngle(const WKSPoint* point, int32_t in_degrees, double* angle) = 0;  // 3
};

/// Whether a reference belongs to a map, which others may then share instead of cloning it. A clone does not.
struct IShareableReference : IUnknown {
    OXAR_INTERFACE_ID("A1B0D8B3-474C-4FAB-808E-0A3C5C498B1B");

    OXAR_UNUSED_SLOTS(3, 4);
    virtual HRESULT GetShared(VARIANT_BOOL* shared) = 0;  // 5
    virtual HRESULT SetShared(VARIANT_BOOL shared) = 0;   // 6
};

/// A data set or graphics layer whose spatial reference can be replaced.
struct IAlterableSpatialReference : IUnknown {
    OXAR_INTERFACE_ID("6B267C02-28CC-11D3-9F67-00C04F6BDF0C");

    virtual HRESULT CanAlterSpatialReference(VARIANT_BOOL* can) = 0;          // 3
    virtual HRESULT AlterSpatialReference(ISpatialReference* reference) = 0;  // 4
};

enum class TransformDirection : int32_t { Forward = 0, Reverse = 1 };

/// A shift between the datums of two geographic systems. It serves in both directions, and persists.
struct IGeographicTransformation : IUnknown {
    OXAR_INTERFACE_ID("9273BB60-C611-11D2-BD08-0000F875BCCE");

    OXAR_UNUSED_SLOTS(3, 3);
};

/// Readies a transformation that was read from a stream.
struct ILoadedTransformation : IUnknown {
    OXAR_INTERFACE_ID("B807845E-DA8A-11D3-9F60-00C04F6BDD7F");

    OXAR_UNUSED_SLOTS(3, 16);
    /// Fails when the transformation cannot be carried out on this machine.
    virtual HRESULT Prepare() = 0;  // 17
};

/// At most one transformation for each pair of datums.
struct IGeographicTransformationSet : IUnknown {
    OXAR_INTERFACE_ID("0049530E-E3EC-11D3-9F62-00C04F6BDD7F");

    /// Replaces the transformation that the set holds between the same datums.
    virtual HRESULT Add(TransformDirection direction, IGeographicTransformation* transformation) = 0;  // 3
    OXAR_UNUSED_SLOTS(4, 7);
    /// S_FALSE after the last.
    virtual HRESULT Next(TransformDirection* direction, IGeographicTransformation** transformation) = 0;  // 8
    virtual HRESULT Reset() = 0;                                                                          // 9
    virtual HRESULT RemoveAll() = 0;                                                                      // 10
    virtual HRESULT GetCount(int32_t* count) = 0;                                                         // 11
};

/// Makes references and transformations. What it does not know gives E_INVALIDARG.
struct ISpatialReferenceFactory : IUnknown {
    OXAR_INTERFACE_ID("1F050200-DA7F-11D3-9F60-00C04F6BDD7F");

    /// From an EPSG code, or else the code of another catalogue that is installed.
    virtual HRESULT CreateSpatialReference(int32_t code, ISpatialReference** reference) = 0;  // 3
    virtual HRESULT CreateProjectedSystem(int32_t code, IProjectedSystem** system) = 0;       // 4
    /// From well-known text, "AUTHORITY:CODE" or a "+proj=" string.
    virtual HRESULT CreateFromText(BSTR text, ISpatialReference** reference) = 0;  // 5
    /// From the EPSG code of a datum transformation.
    virtual HRESULT CreateGeographicTransformation(int32_t code, IGeographicTransformation** transformation) = 0;  // 6
    OXAR_UNUSED_SLOTS(7, 23);
    /// The process-wide set. Projection prefers its transformations to the default ones.
    virtual HRESULT GetSharedTransformations(IGeographicTransformationSet** set) = 0;  // 24
};

/// The factory's advice on datum shifts.
struct IDefaultTransformationFinder : IUnknown {
    OXAR_INTERFACE_ID("D2515B2F-5946-4697-BEFF-F3271B0403C8");

    /// S_FALSE and null when none is needed.
    virtual HRESULT FindTransformation(ISpatialReference* from, ISpatialReference* to,
                                       IGeographicTransformation** transformation) = 0;  // 3
};

inline constexpr CLSID CLSID_SpatialReferenceFactory = ParseGuid("7B5B7020-C4F6-11D1-BC92-0000F875BCCE");
inline constexpr CLSID CLSID_UnknownSystem = ParseGuid("B286C06B-0879-11D2-AACA-00C04FA33C20");
inline constexpr CLSID CLSID_GeographicSystem = ParseGuid("CCC23EC3-DACF-4022-A592-469E579C4648");
inline constexpr CLSID CLSID_ProjectedSystem = ParseGuid("1958E6F7-55A1-43CA-990F-B0C6F4B1BBFF");
inline constexpr CLSID CLSID_GeographicTransformation = ParseGuid("90E8B06E-56A6-4204-B4D4-95E6AABD0F29");
inline constexpr CLSID CLSID_GeographicTransformationSet = ParseGuid("38AC4B99-A4C9-41E8-88E0-CEEA37888932");

}  // namespace oxar

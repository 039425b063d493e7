// Filters say which rows a search finds, and which of their fields it fetches.
#pragma once

#include "oxar/com/unknown.h"

namespace oxar {

struct IGeometry;
struct ISpatialReference;
enum class ShapeKind : int32_t;

/// Restricts a search by attribute values.
struct IQueryFilter : IUnknown {
    OXAR_INTERFACE_ID("FDFEBD93-ED75-11D0-9A95-080009EC734B");

    /// The fields to fetch, separated by commas; "*" (the default) fetches all. Rows keep the table's field
    /// positions and always have their id; a field that was not fetched reads as null.
    virtual HRESULT GetSubFields(BSTR* fields) = 0;  // 3
    virtual HRESULT SetSubFields(BSTR fields) = 0;   // 4
    /// Appends a field to the sub-fields; it replaces "*".
    virtual HRESULT AddField(BSTR field) = 0;          // 5
    virtual HRESULT GetWhereClause(BSTR* clause) = 0;  // 6
    virtual HRESULT SetWhereClause(BSTR clause) = 0;   // 7
    /// The reference in which shapes are handed out; null leaves them as stored. A table has one shape field
    /// at most, so `field` is not looked at.
    virtual HRESULT GetOutputSpatialReference(BSTR field, ISpatialReference** reference) = 0;  // 8
    virtual HRESULT SetOutputSpatialReference(BSTR field, ISpatialReference* reference) = 0;   // 9
};

/// How a feature's shape must lie to the filter's geometry. Other values act as Intersects.
enum class SpatialRelation : int32_t { Intersects = 1 };

/// Also restricts a search by location. The geometry may be in any spatial reference.
struct ISpatialFilter : IQueryFilter {
    OXAR_INTERFACE_ID("FDFEBD94-ED75-11D0-9A95-080009EC734B");

    OXAR_UNUSED_SLOTS(10, 11);
    virtual HRESULT GetSpatialRelation(SpatialRelation* relation) = 0;  // 12
    virtual HRESULT SetSpatialRelation(SpatialRelation relation) = 0;   // 13
    virtual HRESULT GetGeometry(IGeometry** geometry) = 0;              // 14
    virtual HRESULT SetGeometry(IGeometry* geometry) = 0;               // 15
    OXAR_UNUSED_SLOTS(16, 17);
    virtual HRESULT GetGeometryField(BSTR* field) = 0;  // 18
    virtual HRESULT SetGeometryField(BSTR field) = 0;   // 19
    /// A coarse search compares bounding boxes only, and so may find more. It is what drawing wants.
    virtual HRESULT GetCoarse(VARIANT_BOOL* coarse) = 0;  // 20
    virtual HRESULT SetCoarse(VARIANT_BOOL coarse) = 0;   // 21
};

/// The size of a pixel of the display that a search is made for.
struct IFilterResolution : IQueryFilter {
    OXAR_INTERFACE_ID("E5B21410-17A6-11D4-9F4B-00C04F79927C");

    virtual HRESULT GetPixelLength(double* length) = 0;  // 10
    virtual HRESULT SetPixelLength(double length) = 0;   // 11
};

/// The time that a search is made for. Layers and standalone tables turn it into a where clause.
struct IFilterTime : IUnknown {
    OXAR_INTERFACE_ID("20E1C9A6-FF1E-489F-BB59-B03BED3A8660");

    virtual HRESULT GetTimeValue(IUnknown** time) = 0;  // 3
    virtual HRESULT SetTimeValue(IUnknown* time) = 0;   // 4
};

/// Has a search hand out each feature's parts of one kind, as a shape of that kind, and pass over the features that
/// have none: the points, lines or polygons of a source that mixes them, members of collections among them.
struct IFilterShapeKind : IUnknown {
    OXAR_INTERFACE_ID("922FF291-82D6-411F-AEED-4CACD8B83365");

    /// None, the default, hands out the shapes as they are stored.
    virtual HRESULT GetShapeKind(ShapeKind* kind) = 0;  // 3
    virtual HRESULT SetShapeKind(ShapeKind kind) = 0;   // 4
};

// Every filter class also answers IFilterResolution, IFilterTime, IFilterShapeKind and IClone.
inline constexpr CLSID CLSID_QueryFilter = ParseGuid("FDFEBD95-ED75-11D0-9A95-080009EC734B");
inline constexpr CLSID CLSID_SpatialFilter = ParseGuid("FDFEBD96-ED75-11D0-9A95-080009EC734B");
inline constexpr CLSID CLSID_TimeSpatialFilter = ParseGuid("DE39B456-06F8-4EEC-9CAE-C6F430D8BDFF");

}  // namespace oxar

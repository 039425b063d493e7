/// Shapes and their coordinates. Relations and topology are in geometry_operators.h.
#pragma once

#include "oxar/com/automation.h"
#include "oxar/com/unknown.h"
#include "oxar/suite/coordinates.h"
#include "oxar/suite/spatial_reference.h"

namespace oxar {

struct IEnvelope;

enum class GeometryType : int32_t {
    None = 0,
    Point = 1,
    Multipoint = 2,
    Polyline = 3,
    Polygon = 4,
    Envelope = 5,
    Mixed = 7,  ///< Shapes of several types; also the type of a collector.
};

/// What a shape is made of, whatever its class.
enum class ShapeKind : int32_t { None = 0, Points = 1, Lines = 2, Areas = 4 };

/// Any shape. All answer IClone and IPersistStream; all but the collector also ITransform2D, IDatumProjection and the
/// interfaces for relations and distance.
struct IGeometry : IUnknown {
    OXAR_INTERFACE_ID("1B07790D-38C5-11D0-92D2-00805F7C28B0");

    virtual HRESULT GetGeometryType(GeometryType* type) = 0;  // 3
    virtual HRESULT GetShapeKind(ShapeKind* kind) = 0;        // 4
    /// The reference itself, which is shared and not copied; null when the shape has none.
    virtual HRESULT GetSpatialReference(ISpatialReference** reference) = 0;  // 5
    /// Says what the coordinates mean without changing them.
    virtual HRESULT SetSpatialReference(ISpatialReference* reference) = 0;  // 6
    virtual HRESULT IsEmpty(VARIANT_BOOL* empty) = 0;                       // 7
    virtual HRESULT SetEmpty() = 0;                                         // 8
    /// Gives `envelope` the shape's bounds and spatial reference.
    virtual HRESULT QueryEnvelope(IEnvelope* envelope) = 0;  // 9
    /// A new envelope with the shape's bounds and spatial reference.
    virtual HRESULT GetEnvelope(IEnvelope** envelope) = 0;  // 10
    /// Projects in place; what lies outside the projection's domain is cut off. The coordinates stay as they are
    /// when either system is missing or unknown, and a null `reference` changes nothing.
    virtual HRESULT Project(ISpatialReference* reference) = 0;  // 11
    /// Rounds the coordinates to the resolution of the spatial reference.
    virtual HRESULT SnapToSpatialReference() = 0;  // 12
};

/// A position. An empty point's coordinates are NaN.
struct IPoint : IGeometry {
    OXAR_INTERFACE_ID("1B077915-38C5-11D0-92D2-00805F7C28B0");

    OXAR_UNUSED_SLOTS(13, 14);
    virtual HRESULT QueryCoords(double* x, double* y) = 0;  // 15
    virtual HRESULT PutCoords(double x, double y) = 0;      // 16
};

/// An upright rectangle. An empty envelope's coordinates are NaN, its width and height 0.
struct IEnvelope : IGeometry {
    OXAR_INTERFACE_ID("1B077914-38C5-11D0-92D2-00805F7C28B0");

    OXAR_UNUSED_SLOTS(13, 14);
    virtual HRESULT GetWidth(double* width) = 0;  // 15
    OXAR_UNUSED_SLOTS(16, 16);
    virtual HRESULT GetHeight(double* height) = 0;  // 17
    OXAR_UNUSED_SLOTS(18, 28);
    virtual HRESULT GetXMin(double* x) = 0;  // 29
    virtual HRESULT SetXMin(double x) = 0;   // 30
    virtual HRESULT GetYMin(double* y) = 0;  // 31
    virtual HRESULT SetYMin(double y) = 0;   // 32
    virtual HRESULT GetXMax(double* x) = 0;  // 33
    virtual HRESULT SetXMax(double x) = 0;   // 34
    virtual HRESULT GetYMax(double* y) = 0;  // 35
    virtual HRESULT SetYMax(double y) = 0;   // 36
    OXAR_UNUSED_SLOTS(37, 44);
    /// Widens the envelope to hold `other`; null is ignored.
    virtual HRESULT Union(IGeometry* other) = 0;      // 45
    virtual HRESULT Intersect(IEnvelope* other) = 0;  // 46
    OXAR_UNUSED_SLOTS(47, 48);
    virtual HRESULT CenterAt(IPoint* center) = 0;  // 49
    /// Moves each side out by `dx` or `dy`, or multiplies the width and height by them.
    virtual HRESULT Expand(double dx, double dy, VARIANT_BOOL as_ratio) = 0;  // 50
    OXAR_UNUSED_SLOTS(51, 54);
    virtual HRESULT QueryWKSCoords(WKSEnvelope* bounds) = 0;                                  // 55
    virtual HRESULT PutWKSCoords(const WKSEnvelope* bounds) = 0;                              // 56
    virtual HRESULT PutCoords(double xmin, double ymin, double xmax, double ymax) = 0;        // 57
    virtual HRESULT QueryCoords(double* xmin, double* ymin, double* xmax, double* ymax) = 0;  // 58
};

/// A list of rings. A place is inside when an odd number of rings surround it, whichever way they run.
struct IPolygon : IGeometry {
    OXAR_INTERFACE_ID("A4C490B8-9441-11D0-82F7-0000F8034032");

    virtual HRESULT ReverseOrientation() = 0;  // 13
};

/// The measures of an envelope or a polygon.
struct IArea : IUnknown {
    OXAR_INTERFACE_ID("6039E192-4CC8-11D1-834E-0000F8775BE9");

    virtual HRESULT GetArea(double* area) = 0;  // 3
    /// The centre of gravity; an empty point for an empty shape.
    virtual HRESULT GetCentroid(IPoint** centroid) = 0;  // 4
    /// Fills `point` with a place that is certain to lie inside.
    virtual HRESULT QueryLabelPoint(IPoint* point) = 0;  // 5
};

/// Moves, scales and turns a shape or an element in place.
struct ITransform2D : IUnknown {
    OXAR_INTERFACE_ID("3BE78AD0-886E-11D1-BC78-0000F875BCCE");

    virtual HRESULT Move(double dx, double dy) = 0;  // 3
    OXAR_UNUSED_SLOTS(4, 4);
    virtual HRESULT Scale(IPoint* origin, double sx, double sy) = 0;  // 5
    /// Counter-clockwise.
    virtual HRESULT Rotate(IPoint* origin, double radians) = 0;  // 6
};

/// The vertices of a multipoint, polyline or polygon, numbered through all its parts. Points are copied.
struct IPointCollection : IUnknown {
    OXAR_INTERFACE_ID("DE08A214-4FC2-11D1-834E-0000F8775BE9");

    virtual HRESULT GetPointCount(int32_t* count) = 0;  // 3
    /// Gives `point` the coordinates of a vertex and the shape's spatial reference.
    virtual HRESULT QueryPoint(int32_t index, IPoint* point) = 0;  // 4
    /// Appends to the last part.
    virtual HRESULT AddPoint(IPoint* point) = 0;                          // 5
    virtual HRESULT AddPoints(int32_t count, IPoint* const* points) = 0;  // 6
    OXAR_UNUSED_SLOTS(7, 16);
    /// Replaces the shape by one part; a ring is closed if need be.
    virtual HRESULT SetWKSPoints(int32_t count, const WKSPoint* points) = 0;             // 17
    virtual HRESULT QueryWKSPoints(int32_t start, int32_t count, WKSPoint* points) = 0;  // 18
    /// Appends a further path or ring.
    virtual HRESULT AddWKSPart(int32_t count, const WKSPoint* points) = 0;  // 19
};

/// The paths of a polyline or the rings of a polygon.
struct IPartCollection : IUnknown {
    OXAR_INTERFACE_ID("B3FE6B20-4FC2-11D1-834E-0000F8775BE9");

    virtual HRESULT GetPartCount(int32_t* count) = 0;  // 3
    /// A copy of one part, as a shape of the same class.
    virtual HRESULT GetPart(int32_t index, IGeometry** part) = 0;  // 4
    OXAR_UNUSED_SLOTS(5, 12);
    /// Both replace the shape by the envelope's outline, and take its spatial reference when it has one.
    virtual HRESULT SetFromEnvelope(IEnvelope* envelope) = 0;  // 13
    OXAR_UNUSED_SLOTS(14, 15);
    virtual HRESULT SetRectangle(IEnvelope* envelope) = 0;  // 16
};

/// Marks a shape that is made of segments, as every part of a polyline or polygon is.
struct IShapePart : IUnknown {
    OXAR_INTERFACE_ID("991F5C10-BC4C-11D0-8303-0000F8034032");
};

/// Adds vertices to a polyline or polygon.
struct IDensifiable : IUnknown {
    OXAR_INTERFACE_ID("4AFF82E0-F984-11D1-BCA7-0000F875BCCE");

    OXAR_UNUSED_SLOTS(3, 28);
    /// Splits longer segments evenly. Segments are straight, so every `max_deviation` is met.
    virtual HRESULT Densify(double max_segment_length, double max_deviation) = 0;  // 29
};

/// The members of a collector, or the parts of a polyline or polygon. What is added is copied.
struct IGeometryCollection : IUnknown {
    OXAR_INTERFACE_ID("C801565E-99CA-11D0-82F7-0000F8034032");

    virtual HRESULT GetGeometryCount(int32_t* count) = 0;  // 3
    /// A copy of one member.
    virtual HRESULT GetGeometry(int32_t index, IGeometry** geometry) = 0;  // 4
    /// Appends. Both positions must be null or missing (VT_ERROR).
    virtual HRESULT AddGeometry(IGeometry* geometry, const VARIANT* before, const VARIANT* after) = 0;  // 5
    virtual HRESULT AddGeometryCollection(IGeometryCollection* other) = 0;                              // 6
};

/// A collector as the input of ITopologicalOperator::ConstructUnion.
struct IGeometrySource : IUnknown {
    OXAR_INTERFACE_ID("BD2503EF-DEA7-11D0-867F-0000F8751720");
};

/// A list of shapes of any types.
struct IGeometryCollector : IUnknown {
    OXAR_INTERFACE_ID("B5B8CDA0-9D24-11D3-810D-0080C75E8A71");

    /// The highest kind among the members.
    virtual HRESULT GetShapeKind(ShapeKind* kind) = 0;  // 3
};

/// Projection with a datum transformation of the caller's choice.
struct IDatumProjection : IUnknown {
    OXAR_INTERFACE_ID("B79B2D7E-DBC8-11D3-9F60-00C04F6BDD7F");

    /// With `densify`, segments are first split at `max_segment_length`, when that is given.
    virtual HRESULT ProjectWithTransformation(ISpatialReference* reference, TransformDirection direction,
                                              IGeographicTransformation* transformation, VARIANT_BOOL densify,
                                              const double* max_segment_length, const double* max_deviation) = 0;  // 3
};

/// Whether a shape's vertices have heights.
struct IHeightAware : IUnknown {
    OXAR_INTERFACE_ID("EFEEB8B3-DC23-11D2-9F2E-00C04F6BDF0D");

    virtual HRESULT GetHeightAware(VARIANT_BOOL* aware) = 0;  // 3
    virtual HRESULT SetHeightAware(VARIANT_BOOL aware) = 0;   // 4
};

/// Whether a shape's vertices have measures.
struct IMeasureAware : IUnknown {
    OXAR_INTERFACE_ID("52C59396-D744-11D2-9F34-00C04F6BDF06");

    virtual HRESULT GetMeasureAware(VARIANT_BOOL* aware) = 0;  // 3
    virtual HRESULT SetMeasureAware(VARIANT_BOOL aware) = 0;   // 4
};

/// The one height that all vertices of a height-aware shape have.
struct IVertexHeights : IUnknown {
    OXAR_INTERFACE_ID("FE5D57EF-3052-11D4-9F5E-00C04F6BDF0D");

    virtual HRESULT GetConstantHeight(double* height) = 0;  // 3
    virtual HRESULT SetConstantHeight(double height) = 0;   // 4
};

/// Chooses coordinate domains.
struct IGeometryEnvironment : IUnknown {
    OXAR_INTERFACE_ID("3F419D43-5486-11D2-AAEB-00C04FA33C20");

    /// A domain that holds `extent` with `margin` around it; 0 asks for a generous default.
    virtual HRESULT GetDomainForExtent(IEnvelope* extent, double margin, IEnvelope** domain) = 0;  // 3
};

/// Settings that hold for all shapes on the calling thread.
struct IGeometrySettings : IUnknown {
    OXAR_INTERFACE_ID("6DDED3B4-1F7C-11D4-9F7F-00C04F6BC8E8");

    /// Whether buffers get finely rounded corners (the default) or quicker, coarser ones.
    virtual HRESULT GetFineBuffers(VARIANT_BOOL* fine) = 0;  // 3
    virtual HRESULT SetFineBuffers(VARIANT_BOOL fine) = 0;   // 4
};

inline constexpr CLSID CLSID_Point = ParseGuid("00A5CB41-52DA-11D0-A8F2-00608C85EDE5");
inline constexpr CLSID CLSID_Multipoint = ParseGuid("00A5CB40-52DA-11D0-A8F2-00608C85EDE5");
inline constexpr CLSID CLSID_Polyline = ParseGuid("30707210-52D5-11D0-A8F2-00608C85EDE5");
inline constexpr CLSID CLSID_Polygon = ParseGuid("00A5CB42-52DA-11D0-A8F2-00608C85EDE5");
inline constexpr CLSID CLSID_Envelope = ParseGuid("30707212-52D5-11D0-A8F2-00608C85EDE5");
inline constexpr CLSID CLSID_GeometryCollector = ParseGuid("10B5F5C0-3781-11D2-BCC5-0000F875BCCE");
inline constexpr CLSID CLSID_GeometryEnvironment = ParseGuid("11735DAE-816C-11D0-82F5-0000F8034032");

}  // namespace oxar

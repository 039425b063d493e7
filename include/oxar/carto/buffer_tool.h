/// The buffer tool: polygons around the features of a cursor or the elements of a graphics container.
#pragma once

#include "oxar/com/unknown.h"
#include "oxar/suite/units.h"

namespace oxar {

struct IColorRamp;
struct IFeatureClass;
struct IFeatureCursor;
struct ILayer;
struct IName;
struct ISpatialReference;
struct ITrackCancel;

/// What a positive distance makes of a polygon. A negative one swaps Outside with Inside, and Grown with Shrunk.
/// Points and lines are always buffered whole, and only by a positive distance.
enum class BufferSide : int32_t {
    Both = 0,     ///< A band on both sides of the boundary.
    Outside = 1,  ///< The buffer less the polygon.
    Inside = 2,   ///< A band along the inside of the boundary.
    Grown = 3,    ///< The polygon with its buffer.
    Shrunk = 4,   ///< The polygon less that inner band.
};

/// The temporary projection in which distances are measured, in place of the processing reference.
enum class BufferProjection : int32_t {
    None = 0,
    PerShape = 2,  ///< An azimuthal equidistant system about the middle of each shape.
    Fitted = 3,    ///< One oblique Mercator along the line that fits all shapes best.
};

/// Settings stay from run to run. An input, its spatial reference and one of the three kinds of distance are needed.
struct IFeatureCursorBuffer : IUnknown {
    OXAR_INTERFACE_ID("A2983336-7E7C-11D2-A084-0000F8775BF9");

    // Either input replaces the other. A run reads a cursor to its end.
    virtual HRESULT PutInputCursor(IFeatureCursor* cursor) = 0;                             // 3
    virtual HRESULT PutInputGraphics(IUnknown* container, VARIANT_BOOL selected_only) = 0;  // 4
    /// Merges buffers that meet. Of this tool's switches only VARIANT_TRUE itself means on.
    virtual HRESULT PutDissolve(VARIANT_BOOL dissolve) = 0;                      // 5
    virtual HRESULT SetBufferDistance(double distance) = 0;                      // 6
    virtual HRESULT SetDistanceField(BSTR field) = 0;                            // 7
    virtual HRESULT SetRings(int32_t count, double ring_distance) = 0;           // 8
    virtual HRESULT PutInputSpatialReference(ISpatialReference* reference) = 0;  // 9
    /// Coordinates count as `map_units` unless there is a known processing reference or a temporary projection.
    virtual HRESULT SetUnits(oxarUnits map_units, oxarUnits distance_units) = 0;  // 10
    virtual HRESULT PutSideOption(BufferSide side) = 0;                           // 11
    virtual HRESULT PutCancelTracker(ITrackCancel* tracker) = 0;                  // 12
    /// Never hands out an object: the buffers go to the output.
    virtual HRESULT GetResult(IUnknown** result) = 0;  // 13
    /// Appends the buffers to the named feature class, which is created if need be. S_FALSE when they had to be made
    /// in an unknown coordinate system; E_ABORT when cancelled, and when there is nothing to buffer.
    virtual HRESULT Buffer(IName* output) = 0;  // 14
};

/// The same, with graphic output and a choice of spatial references.
struct IFeatureCursorBuffer2 : IUnknown {
    OXAR_INTERFACE_ID("7DF13F3F-39B7-41C4-80E3-AA7D16F46D57");

    virtual HRESULT PutInputCursor(IFeatureCursor* cursor) = 0;  // 3
    /// Also tells how many elements will be buffered and whether one is a polygon; both may be null.
    virtual HRESULT PutInputGraphicsEx(IUnknown* container, VARIANT_BOOL selected_only, int32_t* count,
                                       VARIANT_BOOL* has_polygon) = 0;            // 4
    virtual HRESULT PutDissolve(VARIANT_BOOL dissolve) = 0;                       // 5
    virtual HRESULT SetBufferDistance(double distance) = 0;                       // 6
    virtual HRESULT SetDistanceField(BSTR field) = 0;                             // 7
    virtual HRESULT SetRings(int32_t count, double ring_distance) = 0;            // 8
    virtual HRESULT PutInputSpatialReference(ISpatialReference* reference) = 0;   // 9
    virtual HRESULT SetUnits(oxarUnits map_units, oxarUnits distance_units) = 0;  // 10
    virtual HRESULT PutSideOption(BufferSide side) = 0;                           // 11
    virtual HRESULT PutCancelTracker(ITrackCancel* tracker) = 0;                  // 12
    virtual HRESULT GetResult(IUnknown** result) = 0;                             // 13
    virtual HRESULT Buffer(IName* output) = 0;                                    // 14
    /// Adds polygon elements to a graphics layer that can have members. Several rings go to one member each.
    virtual HRESULT BufferToGraphics(ILayer* target) = 0;  // 15
    /// The same as PutInputSpatialReference.
    virtual HRESULT PutSourceSpatialReference(ISpatialReference* reference) = 0;  // 16
    /// Where the buffers are made. When it is the very object that is also the output reference, they are neither
    /// densified nor projected.
    virtual HRESULT PutProcessingSpatialReference(ISpatialReference* reference) = 0;  // 17
    /// By default, the input's.
    virtual HRESULT PutOutputSpatialReference(ISpatialReference* reference) = 0;  // 18
    /// A reference whose domain each run widens to hold the buffers.
    virtual HRESULT PutDomainSpatialReference(ISpatialReference* reference) = 0;  // 19
};

/// The buffer tool's finer options.
struct IBufferProcessingParameter : IUnknown {
    OXAR_INTERFACE_ID("D7C605D8-6DA2-4BAD-A5D4-DD8438717F17");

    /// Densifies also the buffers that need not be projected.
    virtual HRESULT PutDensifyBuffers(VARIANT_BOOL densify) = 0;   // 3
    virtual HRESULT GetDensifyBuffers(VARIANT_BOOL* densify) = 0;  // 4
    /// Makes each ring a band that leaves out the rings within it.
    virtual HRESULT PutClipRings(VARIANT_BOOL clip) = 0;   // 5
    virtual HRESULT GetClipRings(VARIANT_BOOL* clip) = 0;  // 6
    /// On at first; a run into a feature class turns it off.
    virtual HRESULT PutOutputToGraphics(VARIANT_BOOL graphics) = 0;  // 7
    /// Its feature count sizes the spatial index of a new output.
    virtual HRESULT PutSourceFeatureClass(IFeatureClass* source) = 0;      // 8
    virtual HRESULT PutProjectionOption(BufferProjection projection) = 0;  // 9
    /// No projection needs it.
    virtual HRESULT PutProjectionParameter(int32_t parameter) = 0;  // 10
    /// Clipped rings then follow the side option, and the input is merged before its rings are dissolved.
    virtual HRESULT PutApplySideOptionToRings(VARIANT_BOOL apply) = 0;  // 11
    /// Repairs also the shapes that are known to be simple.
    virtual HRESULT PutAlwaysSimplify(VARIANT_BOOL simplify) = 0;  // 12
};

/// The colours of rings that become graphic elements.
struct IBufferProcessingSymbology : IUnknown {
    OXAR_INTERFACE_ID("8FC84C02-6BE1-4352-9164-A682BBFE894C");

    virtual HRESULT PutColorRamp(IColorRamp* ramp) = 0;  // 3
    /// Makes and keeps a default ramp when none is set.
    virtual HRESULT GetColorRamp(IColorRamp** ramp) = 0;  // 4
};

inline constexpr CLSID CLSID_FeatureCursorBuffer = ParseGuid("A2983338-7E7C-11D2-A084-0000F8775BF9");

}  // namespace oxar

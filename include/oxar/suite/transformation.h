// The display transformation: where the map lies on a device.
#pragma once

#include "oxar/com/unknown.h"
#include "oxar/suite/coordinates.h"
#include "oxar/suite/units.h"

namespace oxar {

struct IEnvelope;
struct IGeometry;
struct ISpatialReference;

/// What a conversion takes its values for, and which way it goes.
enum class TransformOption : int32_t {
    DeviceToMap = 5,
    DeviceSizeToMap = 6,
    MapToDevice = 9,
    MapSizeToDevice = 10,
};

/// Fits the visible bounds into a device frame without distortion, and turns them about their centre.
/// Envelopes are copied both ways. A source of ITransformEvents.
struct IDisplayTransformation : IUnknown {
    OXAR_INTERFACE_ID("BE1F124F-9DED-43B2-9E60-F942EB76A6E0");

    OXAR_UNUSED_SLOTS(3, 10);
    /// The full bounds. They also serve as the visible bounds until those are set.
    virtual HRESULT SetBounds(IEnvelope* bounds) = 0;   // 11
    virtual HRESULT GetBounds(IEnvelope** bounds) = 0;  // 12
    /// The area asked for, as it was given.
    virtual HRESULT SetVisibleBounds(IEnvelope* bounds) = 0;   // 13
    virtual HRESULT GetVisibleBounds(IEnvelope** bounds) = 0;  // 14
    /// The visible bounds widened to the shape of the device frame, before rotation.
    virtual HRESULT GetFittedBounds(IEnvelope** bounds) = 0;  // 15
    /// The bounds with which another device shows the same picture.
    virtual HRESULT GetOutputBounds(IEnvelope** bounds) = 0;  // 16
    virtual HRESULT SetDeviceFrame(const RECT* frame) = 0;    // 17
    virtual HRESULT GetDeviceFrame(RECT* frame) = 0;          // 18
    /// Set when the display shows a page and not a map.
    virtual HRESULT SetIsPage(VARIANT_BOOL is_page) = 0;       // 19
    virtual HRESULT GetIsPage(VARIANT_BOOL* is_page) = 0;      // 20
    virtual HRESULT SetResolution(double dots_per_inch) = 0;   // 21
    virtual HRESULT GetResolution(double* dots_per_inch) = 0;  // 22
    /// Degrees by which the picture is turned anticlockwise.
    virtual HRESULT SetRotation(double degrees) = 0;   // 23
    virtual HRESULT GetRotation(double* degrees) = 0;  // 24
    virtual HRESULT GetUnits(oxarUnits* units) = 0;    // 25
    virtual HRESULT SetUnits(oxarUnits units) = 0;     // 26
    /// The denominator of the map scale; 0 when there is none.
    virtual HRESULT GetScale(double* scale) = 0;  // 27
    /// Zooms about the centre; 0 leaves the view alone. A scale that cannot be applied yet waits for its frame.
    virtual HRESULT SetScale(double scale) = 0;  // 28
    /// The scale at which symbols have their nominal size; 0 keeps that size at every scale.
    virtual HRESULT GetReferenceScale(double* scale) = 0;  // 29
    virtual HRESULT SetReferenceScale(double scale) = 0;   // 30
    /// Labels the bounds without projecting them; the units stay as they are.
    virtual HRESULT SetSpatialReference(ISpatialReference* reference) = 0;   // 31
    virtual HRESULT GetSpatialReference(ISpatialReference** reference) = 0;  // 32
    /// The resolution of the device itself, whatever the zoom of the page that the map lies on.
    virtual HRESULT GetReferenceResolution(double* dots_per_inch) = 0;  // 33
    OXAR_UNUSED_SLOTS(34, 34);
    /// Converts the centre and the size; the box itself is not turned with the map.
    virtual HRESULT TransformRect(IEnvelope* envelope, RECT* rect, TransformOption option) = 0;                // 35
    virtual HRESULT TransformPoints(WKSPoint* map, POINT* device, int32_t count, TransformOption option) = 0;  // 36
    OXAR_UNUSED_SLOTS(37, 38);
    /// Symbol sizes in points and their lengths in map units, under the reference scale.
    virtual HRESULT ToPoints(double map_distance, double* points) = 0;    // 39
    virtual HRESULT FromPoints(double points, double* map_distance) = 0;  // 40
};

/// Changes of a display transformation.
struct ITransformEvents : IUnknown {
    OXAR_INTERFACE_ID("E6BDB001-4D35-11D0-98BE-00805F7CED21");

    virtual HRESULT BoundsChanged(IDisplayTransformation* sender) = 0;                                    // 3
    virtual HRESULT VisibleBoundsChanged(IDisplayTransformation* sender, VARIANT_BOOL size_changed) = 0;  // 4
    virtual HRESULT DeviceFrameChanged(IDisplayTransformation* sender, VARIANT_BOOL size_changed) = 0;    // 5
    virtual HRESULT ResolutionChanged(IDisplayTransformation* sender) = 0;                                // 6
    virtual HRESULT RotationChanged(IDisplayTransformation* sender) = 0;                                  // 7
    virtual HRESULT UnitsChanged(IDisplayTransformation* sender) = 0;                                     // 8
};

/// The frame of the whole picture, of which the device frame may be only one band.
struct ITransformationFrame : IUnknown {
    OXAR_INTERFACE_ID("7184DF56-E8C0-43F7-AF05-C731F00C47CA");

    OXAR_UNUSED_SLOTS(3, 10);
    virtual HRESULT SetFrameShape(IGeometry* shape) = 0;  // 11
    /// The shape in use, else the device frame in map units: an envelope, or a polygon when the map is turned.
    virtual HRESULT GetFrameShape(IGeometry** shape) = 0;     // 12
    virtual HRESULT SetUseFrameShape(VARIANT_BOOL use) = 0;   // 13
    virtual HRESULT GetUseFrameShape(VARIANT_BOOL* use) = 0;  // 14
    /// The size of the frame on a page, which then decides scale and symbol sizes; null for none.
    virtual HRESULT SetFrameInches(IEnvelope* frame) = 0;  // 15
};

/// How coarsely the parts of an output that must be pixels are drawn. Transformations and exporters answer it.
struct IBandReduction : IUnknown {
    OXAR_INTERFACE_ID("28444834-E9CB-44F8-806A-D313373F69B8");

    /// Device pixels per band pixel, 1 or more.
    virtual HRESULT GetBandReduction(int32_t* factor) = 0;  // 3
    virtual HRESULT SetBandReduction(int32_t factor) = 0;   // 4
};

/// The scales that a host offers its user, and how it snaps to them.
struct IScaleList : IUnknown {
    OXAR_INTERFACE_ID("A709B584-9FB9-4954-8096-02068C16A677");

    virtual HRESULT GetSnapping(int32_t* mode) = 0;                // 3
    virtual HRESULT SetSnapping(int32_t mode) = 0;                 // 4
    virtual HRESULT GetScaleCount(int32_t* count) = 0;             // 5
    virtual HRESULT GetScaleAt(int32_t index, double* scale) = 0;  // 6
    virtual HRESULT AddScale(double scale) = 0;                    // 7
    OXAR_UNUSED_SLOTS(8, 8);
    virtual HRESULT RemoveAllScales() = 0;    // 9
    virtual HRESULT LoadDefaultScales() = 0;  // 10
};

/// Two settings that a transformation keeps for the map document.
struct ITransformationSettings : IUnknown {
    OXAR_INTERFACE_ID("F13AAC6F-9C3D-11D3-A644-0008C7DF8DE1");

    virtual HRESULT GetStoredValue(double* value) = 0;      // 3
    virtual HRESULT SetStoredValue(double value) = 0;       // 4
    virtual HRESULT GetStoredSwitch(VARIANT_BOOL* on) = 0;  // 5
    virtual HRESULT SetStoredSwitch(VARIANT_BOOL on) = 0;   // 6
};

/// Ties the transformation of a framed map to that of the page it lies on.
struct ITransformationParent : IUnknown {
    OXAR_INTERFACE_ID("42817971-A1F4-11D3-92DC-00600802E603");

    /// Null for a map in a window of its own.
    virtual HRESULT SetParent(IDisplayTransformation* page) = 0;   // 3
    virtual HRESULT GetParent(IDisplayTransformation** page) = 0;  // 4
};

/// Tells a transformation's listeners that its spatial reference is in the middle of a change.
struct IReferenceChange : IUnknown {
    OXAR_INTERFACE_ID("5BA46487-1D16-42B8-847B-B7B9C8100B13");

    virtual HRESULT SetChangingReference(VARIANT_BOOL changing) = 0;   // 3
    virtual HRESULT GetChangingReference(VARIANT_BOOL* changing) = 0;  // 4
};

inline constexpr CLSID CLSID_DisplayTransformation = ParseGuid("4F2F9BC6-6F46-4036-9038-D576BA88A0CA");
inline constexpr CLSID CLSID_TransformEventsHelper = ParseGuid("70761D78-8D7D-11D3-9F50-00C04F6BC979");

}  // namespace oxar

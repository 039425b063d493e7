#pragma once

#include "oxar/com/unknown.h"
#include "oxar/suite/units.h"

namespace oxar {

struct IBackground;
struct IDisplay;
struct IEnumLayer;
struct IEnvelope;
struct IGeometry;
struct ILayer;
struct ISelectionEnvironment;
struct IUID;

/// What the frame around a map tells it.
struct IMapAdmin : IUnknown {
    OXAR_INTERFACE_ID("E34551DB-EEE2-11D2-B86F-00600802E603");

    /// Keeps a copy without outline, gap or rounding; null removes the background.
    virtual HRESULT SetBackground(IBackground* background) = 0;  // 3
    /// Keeps a copy of the frame's shape, in map coordinates.
    virtual HRESULT SetAdminGeometry(IGeometry* geometry) = 0;  // 4
    /// Lets the view's listeners draw their foreground on the device context.
    virtual HRESULT FireForegroundNotice(OLE_HANDLE device_context) = 0;  // 5
    /// Empties the map cache and raises `IMapEvents::OnVersionChanged`.
    virtual HRESULT FireMapAdminEvent(IUnknown* former, IUnknown* current) = 0;  // 6
    /// Empties the map cache and raises `IMapEvents::OnFeatureClassChanged`.
    virtual HRESULT FireMapAdminEvent2(IUnknown* former, IUnknown* current) = 0;  // 7
};

/// `IMapAdmin` in another order, with the background's getter and requests to the next draw.
struct IMapAdmin2 : IUnknown {
    OXAR_INTERFACE_ID("016C393A-7751-40E1-B6E9-F6B454A4493A");

    virtual HRESULT SetBackground(IBackground* background) = 0;                   // 3
    virtual HRESULT GetBackground(IBackground** background) = 0;                  // 4
    virtual HRESULT SetAdminGeometry(IGeometry* geometry) = 0;                    // 5
    virtual HRESULT FireForegroundNotice(OLE_HANDLE device_context) = 0;          // 6
    virtual HRESULT FireMapAdminEvent(IUnknown* former, IUnknown* current) = 0;   // 7
    virtual HRESULT FireMapAdminEvent2(IUnknown* former, IUnknown* current) = 0;  // 8
    /// Raises `IMapEvents2::OnClassChanged`.
    virtual HRESULT FireActiveGraphicsLayerChanged(IUnknown* former, IUnknown* current) = 0;  // 9
    virtual HRESULT IsFullRedrawPending(VARIANT_BOOL* pending) = 0;                           // 10
    /// The next output also draws the graphic selection.
    virtual HRESULT DrawNextGraphicSelection() = 0;  // 11
    /// The next output sends no foreground notice.
    virtual HRESULT SkipNextForegroundNotice() = 0;  // 12
};

/// Adds the notices of a changed layer list.
struct IMapAdmin3 : IMapAdmin2 {
    OXAR_INTERFACE_ID("14EDDF51-9D91-4C9C-89C1-F862381E0FDE");

    virtual HRESULT NotifyItemDeleted(IUnknown* item) = 0;               // 13
    virtual HRESULT NotifyItemAdded(IUnknown* item) = 0;                 // 14
    virtual HRESULT NotifyItemMoved(IUnknown* item, int32_t index) = 0;  // 15
};

/// The layer whose coordinate domain the map adopts, and a saved switch that legends follow.
struct IMapAdmin4 : IUnknown {
    OXAR_INTERFACE_ID("900F7083-22AE-42B4-A00C-1776E316A910");

    /// Unlike other getters this adds no reference: do not release the result.
    virtual HRESULT GetDomainSourceLayer(ILayer** layer) = 0;  // 3
    virtual HRESULT SetDomainSourceLayer(ILayer* layer) = 0;   // 4
    virtual HRESULT GetMapSwitch(VARIANT_BOOL* on) = 0;        // 5
    virtual HRESULT SetMapSwitch(VARIANT_BOOL on) = 0;         // 6
};

/// Switches and queries for the map's own helpers and surrounds.
struct IMapPrivate : IUnknown {
    OXAR_INTERFACE_ID("56A9F55D-76C7-4527-A1A1-2AF3D0F7AB87");

    virtual HRESULT QueryHasGraphicsToDraw(VARIANT_BOOL* has_graphics) = 0;      // 3
    virtual HRESULT GetExtentRecordingSuppressed(VARIANT_BOOL* suppressed) = 0;  // 4
    virtual HRESULT SetExtentRecordingSuppressed(VARIANT_BOOL suppressed) = 0;   // 5
    /// A copy of the full-extent override in the map's coordinate system; null without one.
    virtual HRESULT GetProjectedFullExtentOverride(IEnvelope** extent) = 0;  // 6
    virtual HRESULT SelectByShapeAtScale(IGeometry* shape, ISelectionEnvironment* environment, VARIANT_BOOL just_one,
                                         double scale) = 0;               // 7
    virtual HRESULT GetLastDrawSeconds(double* seconds) = 0;              // 8
    virtual HRESULT GetOutputTransformationSwitch(VARIANT_BOOL* on) = 0;  // 9
    virtual HRESULT SetOutputTransformationSwitch(VARIANT_BOOL on) = 0;   // 10
    virtual HRESULT GetOutputSelections(VARIANT_BOOL* drawn) = 0;         // 11
    virtual HRESULT SetOutputSelections(VARIANT_BOOL drawn) = 0;          // 12
    /// Applies the automatic extent.
    virtual HRESULT SyncDisplayTransformation() = 0;  // 13
    virtual HRESULT SelectByShapeOnDisplay(IDisplay* display, IGeometry* shape, ISelectionEnvironment* environment,
                                           VARIANT_BOOL just_one) = 0;    // 14
    virtual HRESULT SetHideCredits(VARIANT_BOOL hidden) = 0;              // 15
    virtual HRESULT GetHideCredits(VARIANT_BOOL* hidden) = 0;             // 16
    virtual HRESULT SetOverlaysSuppressed(VARIANT_BOOL suppressed) = 0;   // 17
    virtual HRESULT GetOverlaysSuppressed(VARIANT_BOOL* suppressed) = 0;  // 18
    virtual HRESULT SetCreditsTextSwitch(VARIANT_BOOL on) = 0;            // 19
    virtual HRESULT GetCreditsTextSwitch(VARIANT_BOOL* on) = 0;           // 20
    virtual HRESULT GetCreditsBlankSwitch(VARIANT_BOOL* on) = 0;          // 21
    virtual HRESULT SetCreditsBlankSwitch(VARIANT_BOOL on) = 0;           // 22
};

/// Remembers how the view looked and brings it back. The output switch chooses one of two records.
struct IMapState : IUnknown {
    OXAR_INTERFACE_ID("A608F94A-369C-45A0-AA38-F5367601DDED");

    /// Whether symbol levels count across the whole map. Switching it off also ends the shared cache.
    virtual HRESULT SetStateSwitch(VARIANT_BOOL on) = 0;             // 3
    virtual HRESULT GetStateSwitch(VARIANT_BOOL* on) = 0;            // 4
    virtual HRESULT SaveViewState() = 0;                             // 5
    virtual HRESULT ClearViewStates(VARIANT_BOOL clear_scales) = 0;  // 6
    virtual HRESULT RestoreViewState() = 0;                          // 7
    /// While true the records are not cleared.
    virtual HRESULT SetViewStateHold(VARIANT_BOOL hold) = 0;  // 8
    /// The shape of the map's frame on the page.
    virtual HRESULT SetFrameGeometry(IGeometry* geometry, oxarUnits units) = 0;    // 9
    virtual HRESULT GetFrameGeometry(IGeometry** geometry, oxarUnits* units) = 0;  // 10
};

/// The object that blends the map's basemap layers.
struct IBaseMapBlenderAdmin : IUnknown {
    OXAR_INTERFACE_ID("3D17B0FD-D00F-47A9-B0AC-A4B6BE908B4A");

    virtual HRESULT GetBlender(IUnknown** blender) = 0;  // 3
    virtual HRESULT SetBlender(IUnknown* blender) = 0;   // 4
};

/// Reaches the map's basemap layers and the layers inside them.
struct IBasemapLayerContainer : IUnknown {
    OXAR_INTERFACE_ID("13128D3D-02D6-406D-A4A9-B4EDD8E5CF8C");

    /// `IMap::GetLayers`, optionally looking inside basemap layers.
    virtual HRESULT GetBasemapLayers(IUID* filter, VARIANT_BOOL recursive, VARIANT_BOOL inside_basemaps,
                                     IEnumLayer** layers) = 0;  // 3
    /// Tells one basemap layer, or all when `layer` is null, that the map's settings have changed.
    virtual HRESULT NotifyBasemapLayers(ILayer* layer, VARIANT_BOOL redraw) = 0;  // 4
};

}  // namespace oxar

// The map as a view: what a host shows in a window, pans, zooms, refreshes and prints.
#pragma once

#include "oxar/com/unknown.h"
#include "oxar/suite/draw_phases.h"

namespace oxar {

struct IEnvelope;
struct IGeometry;
struct IGraphicsContainer;
struct IMap;
struct IPoint;
struct IScreenDisplay;
struct ISelection;
struct ITrackCancel;

/// What a view is drawing at the moment. Anything but Idle turns a further drawing away.
enum class DrawGuard : int32_t { Idle = 0, CachedDraw = 1, Output = 2 };

/// The visible extents a view has had, to step back and forward through.
struct IExtentStack : IUnknown {
    OXAR_INTERFACE_ID("8FD414A3-403F-11D2-A2A9-080009B6F22B");

    virtual HRESULT GetCount(int32_t* count) = 0;                    // 3
    virtual HRESULT GetItem(int32_t index, IEnvelope** extent) = 0;  // 4
    virtual HRESULT Reset() = 0;                                     // 5
    /// Records an extent after the current entry, dropping any newer ones.
    virtual HRESULT PushExtent(IEnvelope* extent) = 0;    // 6
    virtual HRESULT GoBack() = 0;                         // 7
    virtual HRESULT GoForward() = 0;                      // 8
    virtual HRESULT CanGoBack(VARIANT_BOOL* can) = 0;     // 9
    virtual HRESULT CanGoForward(VARIANT_BOOL* can) = 0;  // 10
};

/// Something a host shows in a window or sends to a device: a map, or a page that holds maps.
struct IActiveView : IUnknown {
    OXAR_INTERFACE_ID("DD94D76B-836D-11D0-87EC-080009EC732A");

    virtual HRESULT GetFullExtent(IEnvelope** extent) = 0;  // 3
    virtual HRESULT SetFullExtent(IEnvelope* extent) = 0;   // 4
    virtual HRESULT GetExtent(IEnvelope** extent) = 0;      // 5
    /// Changes the visible extent without refreshing. S_FALSE for an empty envelope.
    virtual HRESULT SetExtent(IEnvelope* extent) = 0;                          // 6
    virtual HRESULT GetScreenDisplay(IScreenDisplay** display) = 0;            // 7
    virtual HRESULT GetGraphicsContainer(IGraphicsContainer** container) = 0;  // 8
    virtual HRESULT GetMap(IMap** map) = 0;                                    // 9
    /// For views that hold several maps; a map answers E_NOTIMPL.
    virtual HRESULT SetMap(IMap* map) = 0;                    // 10
    virtual HRESULT GetWorksOnMap(VARIANT_BOOL* on_map) = 0;  // 11
    virtual HRESULT SetWorksOnMap(VARIANT_BOOL on_map) = 0;   // 12
    /// The view's current selection, of features or of elements. The view listens to its changes.
    virtual HRESULT GetWatchedViewObject(ISelection** selection) = 0;  // 13
    virtual HRESULT SetWatchedViewObject(ISelection* selection) = 0;   // 14
    virtual HRESULT GetTipText(double x, double y, BSTR* text) = 0;    // 15
    /// The size of the view in pixels, as a rectangle at the origin.
    virtual HRESULT GetDeviceFrame(RECT* frame) = 0;                  // 16
    virtual HRESULT GetShowScrollBars(VARIANT_BOOL* show) = 0;        // 17
    virtual HRESULT SetShowScrollBars(VARIANT_BOOL show) = 0;         // 18
    virtual HRESULT GetShowPageAids(VARIANT_BOOL* show) = 0;          // 19
    virtual HRESULT SetShowPageAids(VARIANT_BOOL show) = 0;           // 20
    virtual HRESULT GetShowGraphicSelection(VARIANT_BOOL* show) = 0;  // 21
    virtual HRESULT SetShowGraphicSelection(VARIANT_BOOL show) = 0;   // 22
    virtual HRESULT GetExtentHistory(IExtentStack** history) = 0;     // 23
    /// The screen cache that holds a phase, or for the geography the layer given as `data`.
    virtual HRESULT GetPhaseCacheId(ViewPhase phase, IUnknown* data, int16_t* cache) = 0;  // 24
    virtual HRESULT GetMapAtPoint(IPoint* point, IMap** map) = 0;                          // 25
    virtual HRESULT IsActive(VARIANT_BOOL* active) = 0;                                    // 26
    /// Binds the view to a window. Activations nest; only the outermost pair does any work.
    virtual HRESULT ActivateView(OLE_HANDLE window) = 0;  // 27
    virtual HRESULT DeactivateView() = 0;                 // 28
    /// Paints the window, redrawing only the caches that were invalidated.
    virtual HRESULT Draw(OLE_HANDLE dc, ITrackCancel* tracker) = 0;  // 29
    /// Draws every phase onto a device, without caches. A `dpi` of 0 takes the device's; null `visible_bounds`
    /// takes the screen's. E_PENDING while another drawing runs.
    virtual HRESULT Output(OLE_HANDLE dc, int32_t dpi, const RECT* pixel_bounds, IEnvelope* visible_bounds,
                           ITrackCancel* tracker) = 0;  // 30
    virtual HRESULT RefreshAll() = 0;                   // 31
    /// Invalidates some phases, narrowed to a layer or element (`data`) and to an area where they are given.
    virtual HRESULT PartialRefresh(ViewPhase phases, IUnknown* data, IEnvelope* area) = 0;  // 32
    virtual HRESULT ClearView() = 0;                                                        // 33
    virtual HRESULT BeforeContentsChange() = 0;                                             // 34
    virtual HRESULT NotifyContentsChanged() = 0;                                            // 35
    virtual HRESULT AfterContentsChange() = 0;                                              // 36
    /// The best object that the registered point handlers offer for a place on the map.
    virtual HRESULT PickHandlerAtPoint(double x, double y, IUnknown** handler) = 0;  // 37
};

/// What hosts, printers and insets need of a view beyond showing it.
struct IActiveViewAdmin : IUnknown {
    OXAR_INTERFACE_ID("29D89512-AC82-4ECD-B566-6AB28FFAD548");

    /// For views that are drawn in several ways; a map has only mode 0 and answers E_NOTIMPL to a change.
    virtual HRESULT SetViewMode(int32_t mode) = 0;   // 3
    virtual HRESULT GetViewMode(int32_t* mode) = 0;  // 4
    /// The mouse, in device pixels, as far as the credits overlay cares.
    virtual HRESULT OnViewMouseDown(int32_t button, int32_t shift, int32_t x, int32_t y,
                                    VARIANT_BOOL* handled) = 0;                                                     // 5
    virtual HRESULT OnViewMouseMove(int32_t button, int32_t shift, int32_t x, int32_t y) = 0;                       // 6
    virtual HRESULT OnViewMouseUp(int32_t button, int32_t shift, int32_t x, int32_t y, VARIANT_BOOL* handled) = 0;  // 7
    virtual HRESULT NotePrintDate() = 0;                                                                            // 8
    virtual HRESULT NoteExportDate() = 0;                                                                           // 9
    /// The object that is told the dates of printing and exporting.
    virtual HRESULT GetViewAdminObject(IUnknown** object) = 0;  // 10
    virtual HRESULT SetViewAdminObject(IUnknown* object) = 0;   // 11
    virtual HRESULT GetDrawGuard(DrawGuard* guard) = 0;         // 12
    /// IActiveView::Output for chosen phases. A `layer` limits the geography to its top-level layer.
    virtual HRESULT OutputMapToDC(ViewPhase phases, IUnknown* layer, OLE_HANDLE dc, int32_t dpi,
                                  const RECT* pixel_bounds, IEnvelope* visible_bounds,
                                  ITrackCancel* tracker) = 0;  // 13
    virtual HRESULT ClearLayersAndNotify() = 0;                // 14
    /// The pixel bounds of the running output, else the screen's frame.
    virtual HRESULT GetOutputFrame(RECT* frame) = 0;  // 15
    /// The band being drawn within the output frame; empty outside a banded output.
    virtual HRESULT GetBandRectangle(RECT* band) = 0;  // 16
    virtual HRESULT NotifyLayersOfViewChange() = 0;    // 17
};

/// Settings of a view's caches, notices and output.
struct IViewManager : IUnknown {
    OXAR_INTERFACE_ID("DD94D76C-836D-11D0-87EC-080009EC732A");

    /// Null makes the view's own element selection current again.
    virtual HRESULT SetCurrentElementSelection(ISelection* selection) = 0;   // 3
    virtual HRESULT GetCurrentElementSelection(ISelection** selection) = 0;  // 4
    /// On, only layers that ask for a cache of their own get one; off, all do.
    virtual HRESULT SetLayerCaching(VARIANT_BOOL on) = 0;   // 5
    virtual HRESULT GetLayerCaching(VARIANT_BOOL* on) = 0;  // 6
    /// The raster boundary: the last phase, and within the geography the topmost layer, that an output draws as
    /// pixels. The getters merge the preset with what the layers need.
    virtual HRESULT SetPresetRasterPhase(ViewPhase phase) = 0;  // 7
    virtual HRESULT GetRasterPhase(ViewPhase* phase) = 0;       // 8
    virtual HRESULT SetPresetRasterLayer(int32_t index) = 0;    // 9
    virtual HRESULT GetRasterLayer(int32_t* index) = 0;         // 10
    virtual HRESULT SetOutputBandSize(int32_t kilobytes) = 0;   // 11
    virtual HRESULT GetOutputBandSize(int32_t* kilobytes) = 0;  // 12
    virtual HRESULT GetUsesPageUnits(VARIANT_BOOL* uses) = 0;   // 13
    /// Whether the view's sinks hear of every layer that is drawn.
    virtual HRESULT GetPerLayerNotices(VARIANT_BOOL* on) = 0;  // 14
    virtual HRESULT SetPerLayerNotices(VARIANT_BOOL on) = 0;   // 15
    /// Kept for the host; the view does not read it.
    virtual HRESULT GetHostViewSwitch(VARIANT_BOOL* on) = 0;  // 16
    virtual HRESULT SetHostViewSwitch(VARIANT_BOOL on) = 0;   // 17
    /// Says that a sink draws in a phase, which is then refreshed even when the view has nothing in it.
    virtual HRESULT GetPhaseFlag(ViewPhase phase, VARIANT_BOOL* flag) = 0;  // 18
    virtual HRESULT SetPhaseFlag(ViewPhase phase, VARIANT_BOOL flag) = 0;   // 19
};

/// Restricts the screen display to a shape.
struct IViewAdmin : IUnknown {
    OXAR_INTERFACE_ID("BBC3FFD1-F1F0-44AA-859C-B11D81399049");

    /// Null takes the visible extent, turned by the display's rotation.
    virtual HRESULT SetDisplayAreaShape(IGeometry* shape) = 0;  // 3
    virtual HRESULT ClearDisplayAreaShape() = 0;                // 4
    virtual HRESULT IsDrawing(VARIANT_BOOL* drawing) = 0;       // 5
};

/// The ways of invalidating a view.
struct IViewRefresh : IUnknown {
    OXAR_INTERFACE_ID("5F78435A-7443-4195-BEB2-CAEFA63433D8");

    virtual HRESULT IsDrawing(VARIANT_BOOL* drawing) = 0;  // 3
    /// On, a refresh also takes up what a cancelled draw left undone.
    virtual HRESULT GetIncrementalRedraw(VARIANT_BOOL* on) = 0;                             // 4
    virtual HRESULT SetIncrementalRedraw(VARIANT_BOOL on) = 0;                              // 5
    virtual HRESULT RefreshAll() = 0;                                                       // 6
    virtual HRESULT PartialRefresh(ViewPhase phases, IUnknown* data, IEnvelope* area) = 0;  // 7
    /// PartialRefresh with a margin around the area.
    virtual HRESULT RefreshViewCaches(ViewPhase phases, IUnknown* data, IEnvelope* area, double margin) = 0;  // 8
    /// The same two, such that keys and clicks do not cancel the draw that follows.
    virtual HRESULT PartialRefreshUninterrupted(ViewPhase phases, IUnknown* data, IEnvelope* area) = 0;          // 9
    virtual HRESULT RefreshUninterrupted(ViewPhase phases, IUnknown* data, IEnvelope* area, double margin) = 0;  // 10
    virtual HRESULT RefreshLayer(IUnknown* layer) = 0;                                                           // 11
    virtual HRESULT RebuildLayerCaches() = 0;                                                                    // 12
};

/// The contents of a document that consists of one map.
struct IQvdContents : IUnknown {
    OXAR_INTERFACE_ID("BE202904-9C7F-4D51-80B2-DBC960224E7F");

    /// A lone map has no page and answers E_NOTIMPL.
    virtual HRESULT GetContentsPage(IUnknown** page) = 0;  // 3
    virtual HRESULT GetMap(IMap** map) = 0;                // 4
    virtual HRESULT GetView(IActiveView** view) = 0;       // 5
};

}  // namespace oxar

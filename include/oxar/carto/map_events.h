#pragma once

#include "oxar/com/automation.h"
#include "oxar/com/unknown.h"
#include "oxar/suite/draw_phases.h"

namespace oxar {

struct IActiveView;
struct IDisplay;
struct IEnvelope;
struct IGraphicsLayer;
struct IMap;

/// The kinds of entries in a map's event queue. Clients may queue further values, which are never delivered.
enum class MapEventId : int32_t {
    // Delivered together as one change of contents.
    ContentsChanged = 0,
    BookmarksChanged = 2,
    LayerVisibilityChanged = 3,
    ScaleRangeCrossed = 4,
    PageChanged = 7,
    LastContentsEvent = 8,
    // Delivered one by one, with the item.
    LayerAdded = 9,
    TableAdded = 10,
    TableRemoved = 11,
    LayerMoved = 12,
    LayerDeleted = 13,
    // Delivered together as one change of selection.
    SelectionChanged = 14,
    FeatureSelected = 15,
    SelectionTurnedToElements = 16,
    SelectionTurnedToFeatures = 17,
    FeatureSelectionChanged = 18,
    SelectionReplaced = 19,
    LastSelectionEvent = 19,
};

/// The index with which a delayed move reaches the sinks.
inline constexpr int32_t kNoEventIndex = INT32_MIN;

/// Outgoing: changes to a view's contents, and the progress of its drawing.
struct IActiveViewEvents : IUnknown {
    OXAR_INTERFACE_ID("E79C5940-52DD-11D0-98BE-00805F7CED21");

    virtual HRESULT OnContentsChanged() = 0;                                                                  // 3
    virtual HRESULT OnContentsCleared() = 0;                                                                  // 4
    virtual HRESULT OnItemAdded(VARIANT item) = 0;                                                            // 5
    virtual HRESULT OnItemDeleted(VARIANT item) = 0;                                                          // 6
    virtual HRESULT OnItemReordered(VARIANT item, int32_t index) = 0;                                         // 7
    virtual HRESULT OnSelectionChanged() = 0;                                                                 // 8
    virtual HRESULT OnViewRefreshed(IActiveView* view, ViewPhase phases, VARIANT data, IEnvelope* area) = 0;  // 9
    virtual HRESULT OnAfterDraw(IDisplay* display, ViewPhase phase) = 0;                                      // 10
    virtual HRESULT OnAfterItemDraw(int16_t layer_index, IDisplay* display, LayerPhase phase) = 0;            // 11
    /// Raised by views that hold several maps, never by a map.
    virtual HRESULT OnCurrentMapChanged() = 0;        // 12
    virtual HRESULT OnSpatialReferenceChanged() = 0;  // 13
};

/// Outgoing: the map's data now comes from somewhere else.
struct IMapEvents : IUnknown {
    OXAR_INTERFACE_ID("D1B15B2C-0723-11D3-9F33-00C04F6BC979");

    virtual HRESULT OnVersionChanged(IUnknown* former, IUnknown* current) = 0;       // 3
    virtual HRESULT OnFeatureClassChanged(IUnknown* former, IUnknown* current) = 0;  // 4
};

/// Outgoing: a table or the active graphics layer was replaced.
struct IMapEvents2 : IUnknown {
    OXAR_INTERFACE_ID("638A967B-1727-4BC3-BD0D-22413F411382");

    virtual HRESULT OnClassChanged(IUnknown* former, IUnknown* current) = 0;                            // 3
    virtual HRESULT OnActiveGraphicsLayerChanged(IGraphicsLayer* former, IGraphicsLayer* current) = 0;  // 4
};

/// Outgoing: brackets every fill of the map cache.
struct IMapEvents3 : IUnknown {
    OXAR_INTERFACE_ID("C1BA2686-83AC-4D40-8BBB-548D3F220808");

    virtual HRESULT OnBeforeCacheBuild(IMap* map) = 0;  // 3
    virtual HRESULT OnAfterCacheBuild(IMap* map) = 0;   // 4
};

/// Outgoing: what the dynamic display reports through `IDynamicMapAdmin`.
struct IDynamicMapEvents : IUnknown {
    OXAR_INTERFACE_ID("5EA97C5F-E7AB-4EB0-8881-F2182924DF52");

    virtual HRESULT OnDynamicModeBegun(IDisplay* display, IUnknown* dynamic_display) = 0;                   // 3
    virtual HRESULT OnDynamicModeEnded(IDisplay* display, IUnknown* dynamic_display) = 0;                   // 4
    virtual HRESULT OnBeforeDynamicPhase(int32_t phase, IDisplay* display, IUnknown* dynamic_display) = 0;  // 5
    virtual HRESULT OnAfterDynamicPhase(int32_t phase, IDisplay* display, IUnknown* dynamic_display) = 0;   // 6
};

/// Raises the map's events, and lets a sink read the queue while it is being delivered.
struct IMapEventSource : IUnknown {
    OXAR_INTERFACE_ID("54493C85-095F-49E7-BBD2-7A772BADD10A");

    /// Queues the event. Unless events are delayed, the sinks hear of a change of contents, whatever the id.
    virtual HRESULT FireMapEvent(MapEventId id, VARIANT argument) = 0;             // 3
    virtual HRESULT GetQueuedEventCount(int32_t* count) = 0;                       // 4
    virtual HRESULT GetQueuedEventId(int32_t index, MapEventId* id) = 0;           // 5
    virtual HRESULT GetQueuedEventArgument(int32_t index, VARIANT* argument) = 0;  // 6
    /// True while a flush has further entries, or a change of selection, to deliver.
    virtual HRESULT AreMoreEventsPending(VARIANT_BOOL* pending) = 0;                          // 7
    virtual HRESULT FireForegroundNotice(OLE_HANDLE device_context) = 0;                      // 8
    virtual HRESULT FireMapAdminEvent(IUnknown* former, IUnknown* current) = 0;               // 9
    virtual HRESULT FireMapAdminEvent2(IUnknown* former, IUnknown* current) = 0;              // 10
    virtual HRESULT FireActiveGraphicsLayerChanged(IUnknown* former, IUnknown* current) = 0;  // 11
    virtual HRESULT NotifyItemDeleted(IUnknown* item) = 0;                                    // 12
    virtual HRESULT NotifyItemAdded(IUnknown* item) = 0;                                      // 13
    virtual HRESULT NotifyItemMoved(IUnknown* item, int32_t index) = 0;                       // 14
};

// `IConnectionHelper` objects, one for each outgoing interface, for clients that the map must not keep alive.
inline constexpr CLSID CLSID_ActiveViewEventsHelper = ParseGuid("90723D28-8C8B-11D3-9F50-00C04F6BC979");
inline constexpr CLSID CLSID_MapEventsHelper = ParseGuid("8B81B911-8759-11D3-9F69-00C04F6BC61A");
inline constexpr CLSID CLSID_MapEvents2Helper = ParseGuid("B31516F5-22B7-4AE5-A0C2-B7992C19C5A8");
inline constexpr CLSID CLSID_MapEvents3Helper = ParseGuid("207B34CE-2685-41D6-977D-5FAE18B543A4");
inline constexpr CLSID CLSID_DynamicMapEventsHelper = ParseGuid("79D2DB65-007B-4660-AEA7-D450F2701AC3");

}  // namespace oxar

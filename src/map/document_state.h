/// The state of a map as a document, grouped by concern. The state of its view is in view_state.h.
#pragma once

#include <algorithm>
#include <array>

#include "framework/base_array.h"
#include "map/connection_table.h"
#include "oxar/carto/map_events.h"
#include "oxar/carto/map_time.h"
#include "oxar/suite/elements.h"
#include "oxar/suite/geometry.h"
#include "oxar/suite/graphics.h"
#include "oxar/suite/labeling.h"
#include "oxar/suite/layers.h"
#include "oxar/suite/renderers.h"
#include "oxar/suite/selection.h"
#include "oxar/suite/spatial_reference.h"
#include "oxar/suite/units.h"
#include "oxar/suite/workspaces.h"
#include "platform/kernos/string.h"

namespace oxar::carto {

/// Where the list holds this very pointer first; -1 when it does not.
template <class Interface>
int32_t IndexOf(const BaseArray<ComPtr<Interface>>& list, Interface* item) {
    return list.FindIndex([item](Interface* entry) { return entry == item; });
}

/// Moves one entry; those in between close the gap.
template <class List>
void MoveEntry(List& list, int32_t from, int32_t to) {
    const auto first = list.begin();
    if (from < to) {
        std::rotate(first + from, first + from + 1, first + to + 1);
    } else {
        std::rotate(first + to, first + from, first + from + 1);
    }
}

struct DocumentProperties {
    String name;
    String description;
    String second_text;
    oxarUnits distance_units = oxarUnknownUnits;
    double reference_scale = 0;
    VARIANT_BOOL host_switch = VARIANT_TRUE;
    VARIANT_BOOL map_switch = VARIANT_TRUE;
    VARIANT_BOOL state_switch = VARIANT_FALSE;
    int16_t primary_value = 0;
};

/// What the frame that holds the map on a page has told it.
struct FrameState {
    ComPtr<IBackground> background;
    ComPtr<IGeometry> admin_geometry;  ///< The frame's shape in map coordinates.
    ComPtr<IGeometry> geometry;        ///< The frame's shape on the page, in `units`.
    oxarUnits units = oxarUnknownUnits;
    double width = 0;  ///< In inches.
    double height = 0;
};

struct ReferenceState {
    ComPtr<ISpatialReference> current;
    VARIANT_BOOL locked = VARIANT_FALSE;
    bool changing = false;
    ComPtr<ILayer> domain_layer;  ///< Lends its coordinate domain once it is in the map.
    bool domain_taken = false;
    ComPtr<IGeographicTransformationSet> transformations;
};

struct GraphicsState {
    ComPtr<IGraphicsLayer> basic;  ///< Never in the layer list.
    ComPtr<IGraphicsLayer> active;
    ConnectionTable connectors{CLSID_SelectionEventsConnector, ISelectionEvents::kIid};
};

struct LabelEngineState {
    ComPtr<ILabelEngine> default_engine;
    ComPtr<ILabelEngine> overposter;  ///< The engine in use; null until one is needed.
    ComPtr<ILabelEngineProperties> properties;
};

struct QueuedEvent {
    MapEventId id = MapEventId::ContentsChanged;
    ComPtr<IUnknown> argument;
};

struct EventState {
    BaseArray<QueuedEvent> queue;
    VARIANT_BOOL delay = VARIANT_FALSE;
    bool suppressed = false;  ///< Drops the events of added, deleted and moved items.
    bool flushing = false;
    bool more_pending = false;  ///< A flush has not yet reached its last entry.
};

struct WorkspaceState {
    std::array<ConnectionTable, 2> connections{{{CLSID_WorkspaceEventsHelper, IWorkspaceEvents::kIid},
                                                {CLSID_WorkspaceEvents2Helper, IWorkspaceEvents2::kIid}}};
    bool clearing_layers = false;  ///< Silences the workspaces' events.
};

struct TimeState {
    static constexpr int32_t kDefaultPlaybackSpeed = 10;

    double step = 0;
    oxarTimeUnits step_units{};
    double window = 0;
    TimeExtentMode extent_mode = TimeExtentMode::AllLayersAndTables;
    ComPtr<ITimeExtent> fixed_extent;
    ComPtr<ILayer> extent_layer;
    ComPtr<ITimeValue> current;
    VARIANT_BOOL display_switch = VARIANT_TRUE;
    VARIANT_BOOL show_text = VARIANT_FALSE;

    // Only kept and saved, for the host.
    ComPtr<ITimeExtent> stored_extent;
    String date_text;
    String clock_text;
    VARIANT_BOOL playback_switch = VARIANT_TRUE;
    int32_t playback_speed = kDefaultPlaybackSpeed;
    int32_t playback_mode = 0;
    VARIANT_BOOL extent_switch = VARIANT_FALSE;
    VARIANT_BOOL live_switch = VARIANT_FALSE;

    bool has_data = false;
    bool contents_changed = true;  ///< `has_data` is out of date.

    void FillStoredExtent() {
        if (!stored_extent) stored_extent = CloneOf(fixed_extent);
    }
};

/// How the view looked when it was saved.
struct ViewStateRecord {
    ComPtr<IEnvelope> extent;  ///< The map's visible extent.
    ComPtr<IEnvelope> bounds;  ///< The display's visible bounds.
    RECT frame{};
    double scale = 0;
};

struct ViewStates {
    std::array<ViewStateRecord, 2> records;  ///< The second serves while the output switch is on.
    bool restoring = false;
    VARIANT_BOOL hold = VARIANT_FALSE;
};

}  // namespace oxar::carto

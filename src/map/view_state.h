/// The state of a map as a view, grouped by concern. `Map` holds one of each group.
#pragma once

#include <array>
#include <vector>

#include "mapview/extent_stack.h"
#include "mapview/map_selection.h"
#include "oxar/carto/active_view.h"
#include "oxar/carto/map_cache.h"
#include "oxar/carto/tile_cache.h"
#include "oxar/carto/view_options.h"
#include "oxar/com/com_ptr.h"
#include "oxar/com/connection_points.h"
#include "oxar/suite/basics.h"
#include "oxar/suite/blender.h"
#include "oxar/suite/cancel.h"
#include "oxar/suite/display.h"
#include "oxar/suite/dynamic_display.h"
#include "oxar/suite/elements.h"
#include "oxar/suite/geometry.h"
#include "oxar/suite/labeling.h"
#include "oxar/suite/layers.h"
#include "oxar/suite/output.h"
#include "oxar/suite/selection.h"
#include "platform/kernos/messages.h"

namespace oxar::carto {

class MapOverlay;

/// The screen display and its binding to a window.
struct DisplayState {
    ComPtr<IScreenDisplay> screen;
    ComPtr<ITrackCancel> own_tracker;  ///< Serves callers that bring none.
    ComPtr<IConnectionHelper> display_events_connector;
    ComPtr<IConnectionHelper> transformation_events_connector;
    ComPtr<IBaseMapBlender> blender;  ///< Also listens for changes to the layer list and the clip.
    ComPtr<IUnknown> view_admin_object;
    IPageIndex* page_index = nullptr;  ///< Not counted: the page index owns the map.

    int32_t activation_count = 0;
    VARIANT_BOOL view_active = VARIANT_FALSE;
    bool events_muted = false;  ///< Keeps the map from hearing its own invalidations.

    VARIANT_BOOL show_scroll_bars = VARIANT_TRUE;
    VARIANT_BOOL show_graphic_selection = VARIANT_TRUE;
    VARIANT_BOOL per_layer_notices = VARIANT_FALSE;
    VARIANT_BOOL host_view_switch = VARIANT_FALSE;
    std::array<VARIANT_BOOL, 6> phase_flags{};  ///< By the number of the view phase's bit.
};

// Values of the base map drawing switch. With any other, no geography is drawn while there is a cached map.
inline constexpr int16_t kTryCachedMapFirst = 0;
inline constexpr int16_t kIgnoreCachedMap = -1;

/// What is being drawn, and what one draw leaves for the next.
struct DrawState {
    DrawGuard guard = DrawGuard::Idle;
    VARIANT_BOOL no_draw = VARIANT_FALSE;
    bool cached_draw = false;  ///< Set from the start of a full draw until one ends uncancelled.
    bool incremental_redraw = true;
    bool uninterrupted = false;            ///< The next full draw ignores clicks and keys.
    bool layer_notice_suppressed = false;  ///< Set during an uninterrupted refresh.
    ComPtr<IGeometry> cancelled_region;

    ComPtr<IMapCooker> cached_map_drawer;
    int16_t base_map_drawing_switch = kTryCachedMapFirst;
    VARIANT_BOOL layer_failure_switch = VARIANT_FALSE;

    ComPtr<ILabelClassCollection> label_set;
    ComPtr<ILabelPassInput> label_pass_input;

    ServerLogger logger;
    ComPtr<ILogSettings> log_settings;
    double last_scale_seen = -1;
    double last_draw_seconds = 0;
    uint32_t background_draw_milliseconds = 0;
};

/// Which cache of the screen display holds what, and where the next redraw starts.
struct CacheState {
    std::vector<CacheId> layer_ids;  ///< One for each top-level layer; neighbours may share.
    CacheId selection_id = kCompositeCache;
    CacheId annotation_id = kCompositeCache;
    std::array<int32_t, 2> pending_redraw{-1, -1};  ///< The first is the lowest invalidated layer; -1 for none.
    bool full_redraw = false;
    VARIANT_BOOL layer_caching = VARIANT_TRUE;
    VARIANT_BOOL shared_cache = VARIANT_FALSE;
};

struct ExtentState {
    ComPtr<IEnvelope> visible;  ///< Follows the display transformation; null until first asked for.
    ComPtr<IEnvelope> stored_copy;
    ComPtr<IEnvelope> full;
    ComPtr<IEnvelope> full_override;
    ComPtr<ExtentStack> history;
    VARIANT_BOOL recording_suppressed = VARIANT_FALSE;
};

/// The values of `IClipShapeSettings`.
struct ClipShapeSettings {
    int16_t kind = 0;
    ComPtr<IUnknown> source;
    int16_t filter = 0;
    ComPtr<IEnvelope> envelope;
    int16_t units = -1;
    int16_t option = -1;
};

struct ClipState {
    ClipType type = ClipType::None;
    ComPtr<IMap> map;
    ComPtr<IGeometry> geometry;
    ComPtr<IBorder> border;
    ComPtr<ISet> exempt_layers;
    VARIANT_BOOL option_value = VARIANT_TRUE;
    ClipShapeSettings shape_settings;
    bool applying = false;  ///< Ends the recursion of two maps that clip to each other.
};

struct AutoExtentState {
    AutoExtentType type = AutoExtentType::None;
    double scale = 0;
    ComPtr<IEnvelope> extent;
    ComPtr<IMap> source_map;
    ComPtr<ILayer> source_layer;
    double margin = 0;
    oxarUnits margin_units = oxarInches;
    bool applying = false;
};

struct OutputState {
    RECT frame{};  ///< The pixel bounds of the running output.
    RECT band{};   ///< The band being drawn within them.
    BandSize band_size;
    int32_t band_kilobytes = 2048;
    ViewPhase preset_raster_phase = ViewPhase::None;
    int32_t preset_raster_layer = 0;

    VARIANT_BOOL transformation_switch = VARIANT_TRUE;  ///< An output drops the page frame of the screen.
    VARIANT_BOOL draws_selections = VARIANT_TRUE;
    bool draw_next_graphic_selection = false;
    bool skip_next_foreground_notice = false;

    ComPtr<IOutputOptions> options;
    ComPtr<IMapFrameWriter> frame_writer;
};

struct SelectionState {
    ComPtr<ISelection> watched;  ///< The view's current selection, of features or of elements.
    ComPtr<IConnectionHelper> watched_connector;
    ComPtr<ISelection> features;  ///< `own_features` unless a host has put another.
    ComPtr<MapSelection> own_features;
    ComPtr<ISelection> current_elements;
    ComPtr<ISelection> own_elements;
    /// Those that an activation gave the map's graphics container, which they do not count, and that still have it.
    std::vector<ComPtr<IElementSelectionBinding>> bound;
};

enum class OverlayMouseState { Normal, Hot, Pressed };

struct OverlayState {
    // Defined where `MapOverlay` is known.
    OverlayState();
    ~OverlayState();

    std::vector<ComPtr<MapOverlay>> list;
    VARIANT_BOOL hide_credits = VARIANT_FALSE;
    VARIANT_BOOL suppressed = VARIANT_FALSE;
    VARIANT_BOOL credits_text_switch = VARIANT_FALSE;
    VARIANT_BOOL credits_blank_switch = VARIANT_FALSE;
    bool drawing_on_screen = false;  ///< Turns away the screen display's callback while it runs.
    ComPtr<IDisplay> display;        ///< What that callback draws with.
};

struct DynamicModeState {
    ComPtr<IDynamicDisplay> display;
    bool on = false;
    bool restore = false;  ///< The next activation switches dynamic mode back on.
    ComPtr<INavigator> navigator;
    VARIANT_BOOL show_navigator = VARIANT_FALSE;
    int32_t navigator_placement = 7;
};

struct MapCacheState {
    double max_scale = 0;
    VARIANT_BOOL automatic = VARIANT_FALSE;
    VARIANT_BOOL scale_limit = VARIANT_FALSE;
    ComPtr<IEnvelope> extent;
    std::vector<ComPtr<IUnknown>> workspaces;
    double largest_symbol_size = 0;
    VARIANT_BOOL has_workspaces = VARIANT_FALSE;
    bool layer_set_dirty = true;
    bool building = false;
};

}  // namespace oxar::carto

/// How the map shows time. The time itself is the screen display's, so that layers can read it while they draw.

#include <algorithm>

#include "map/map.h"
#include "mapview/map_overlay.h"
#include "oxar/suite/layer_options.h"
#include "platform/lamina/time_helpers.h"

namespace oxar::carto {
namespace {

bool UsesTime(IUnknown* item) {
    return Get(As<ITimeData2>(item), &ITimeData::get_UseTime);
}

void AddTimeOf(IUnknown* item, ITimeExtent* total) {
    const auto extent = UsesTime(item) ? Get(As<ITimeData2>(item), &ITimeData::GetFullTimeExtent) : nullptr;
    if (!extent) return;
    // Both extents must share a time reference before they are joined. When the total has one, the
    // item's extent is projected to it; when it has none, the item's reference is dropped, so that
    // neither side has one.
    if (const auto reference = Get(total, &ITimeValue::GetTimeReference)) {
        extent->Project(reference);
    } else {
        extent->SetTimeReference(nullptr);
    }
    total->Union(extent);
}

}  // namespace

HRESULT Map::HasTimeData(VARIANT_BOOL* has_time_data) {
    OXAR_CLEAR_OUT(has_time_data);
    // The answer is kept until the contents change, so code that alters which items use time must
    // set `contents_changed`, or the old answer stays.
    if (time_.contents_changed) {
        const LayerList layers = CollectMatchingLayers(ITimeData2::kIid);
        // Tables are asked only when no layer uses time, as the first hit settles the question.
        time_.has_data = std::any_of(layers.begin(), layers.end(), UsesTime) ||
                         std::any_of(tables_.begin(), tables_.end(), UsesTime);
        time_.contents_changed = false;
        // Without time data the remembered time has no meaning, so `GetCurrentDisplayTime` gives
        // null from here on.
        if (!time_.has_data) time_.current = nullptr;
    }
    return CopyOut(time_.has_data, has_time_data);
}

HRESULT Map::GetTimeExtent(ITimeExtent** extent) {
    OXAR_CLEAR_OUT(extent);
    const TimeExtentMode mode = time_.extent_mode;
    // The caller gets a clone, so changing it leaves the stored extent alone. If there is no clone
    // to give, fixed mode goes on to the sum below, where neither filter applies to it: the time
    // layers count, the tables do not.
    if (const auto fixed = mode == TimeExtentMode::Fixed ? CloneOf(time_.fixed_extent) : nullptr)
        return fixed.CopyTo(extent);

    ComPtr<ITimeExtent> total;
    OXAR_RETURN_IF_FAILED(Create(CLSID_TimeExtent, total));
    // The reference must be in place before the first item is added, because `AddTimeOf` projects
    // to it. The total then starts out empty, and if nothing contributes, the caller gets an empty
    // extent rather than null.
    total->SetTimeReference(Get(this, &IMapTimeDisplay::GetTimeReference));
    total->SetEmpty(VARIANT_TRUE);
    for (ILayer* layer : CollectMatchingLayers(ITimeData2::kIid)) {
        if (mode == TimeExtentMode::VisibleLayers && !Get(layer, &ILayer::GetVisible)) continue;
        if (mode == TimeExtentMode::OneLayer && !SameObject(layer, time_.extent_layer)) continue;
        AddTimeOf(layer, total);
    }
    // Tables count in this mode alone.
    if (mode == TimeExtentMode::AllLayersAndTables) {
        for (IStandaloneTable* table : tables_) AddTimeOf(table, total);
    }
    return total.CopyTo(extent);
}

HRESULT Map::RefreshTimeLayers() {
    for (ILayer* layer : CollectMatchingLayers(ITimeData2::kIid)) {
        const auto extent = UsesTime(layer) ? Get(As<IGeoDataset>(layer), &IGeoDataset::GetExtent) : nullptr;
        if (!extent) continue;
        // The refresh works in the map's coordinates, so the layer's extent is projected before
        // the layer may widen it and before it serves as the area to redraw.
        extent->Project(reference_.current);
        if (const auto area = As<ILayerRefreshArea>(layer)) area->ExpandRegion(display_.screen, extent);

        PartialRefreshUninterrupted(ViewPhase::Geography, layer, extent);
        // A visible time overlay is not bound to the layer's extent, so the graphics phase is then
        // refreshed with no layer or area given. Otherwise only this layer's part of it is
        // redrawn.
        if (Get(this, &IMapOverlay::GetOverlayVisible, kTimeOverlay)) {
            PartialRefreshUninterrupted(ViewPhase::Graphics, nullptr, nullptr);
        } else {
            PartialRefreshUninterrupted(ViewPhase::Graphics, layer, extent);
        }
    }
    return S_OK;
}

void Map::EnsureTimeStep() {
    // A step of 0 means that none has been chosen. The helper is then given the step, window and
    // units together, so a caller with its own values should set the step first; setting it back
    // to 0 asks for defaults again.
    if (time_.step == 0) TimeHelpers::GetDefaultTimeInterval(this, time_.step, time_.window, time_.step_units);
}

HRESULT Map::GetTimeStep(double* interval) {
    EnsureTimeStep();
    return CopyOut(time_.step, interval);
}

HRESULT Map::SetTimeStep(double interval) {
    return Store(time_.step, interval);
}

HRESULT Map::GetTimeStepUnits(oxarTimeUnits* units) {
    EnsureTimeStep();
    return CopyOut(time_.step_units, units);
}

HRESULT Map::SetTimeStepUnits(oxarTimeUnits units) {
    return Store(time_.step_units, units);
}

HRESULT Map::GetTimeWindow(double* window) {
    EnsureTimeStep();
    return CopyOut(time_.window, window);
}

HRESULT Map::SetTimeWindow(double window) {
    return Store(time_.window, window);
}

HRESULT Map::GetDisplayTime(ITimeValue** time) {
    const auto display = display_.screen.As<IDisplayTime>();
    return display ? display->GetTimeValue(time) : E_FAIL;
}

HRESULT Map::SetDisplayTime(ITimeValue* time) {
    // Null goes on to the display but does not wipe the remembered time. After setting 10:00 and
    // then null, `GetCurrentDisplayTime` still gives 10:00, while `GetDisplayTime` asks the
    // display.
    if (time) time_.current = time;
    const auto display = display_.screen.As<IDisplayTime>();
    return display ? display->SetTimeValue(time) : E_FAIL;
}

HRESULT Map::GetCurrentDisplayTime(ITimeValue** time) {
    return time_.current.CopyTo(time);
}

HRESULT Map::GetTimeReference(ITimeReference** reference) {
    const auto display = display_.screen.As<IDisplayTime>();
    return display ? display->GetTimeReference(reference) : E_FAIL;
}

HRESULT Map::SetTimeReference(ITimeReference* reference) {
    const auto display = display_.screen.As<IDisplayTime>();
    return display ? display->SetTimeReference(reference) : E_FAIL;
}

HRESULT Map::GetTimeRelation(oxarTimeRelation* relation) {
    const auto filter = display_.screen.As<IDisplayTimeFilter>();
    return filter ? filter->GetTimeRelation(relation) : S_OK;
}

HRESULT Map::SetTimeRelation(oxarTimeRelation relation) {
    const auto filter = display_.screen.As<IDisplayTimeFilter>();
    // A display without the filter interface ignores the relation and still reports success,
    // whereas setting the time or its reference on a display without time support fails.
    return filter ? filter->SetTimeRelation(relation) : S_OK;
}

HRESULT Map::GetShowTimeText(VARIANT_BOOL* shown) {
    return CopyOut(time_.show_text, shown);
}

HRESULT Map::SetShowTimeText(VARIANT_BOOL shown) {
    time_.show_text = shown;
    // The switch is stored first, so that the overlay texts are rebuilt with the new value.
    BuildMapOverlayTexts(/*force=*/false);
    return S_OK;
}

HRESULT Map::GetFixedTimeExtent(ITimeExtent** extent) {
    // This hands out the stored object itself, so changes that a caller makes to it reach the map.
    // `GetTimeExtent` gives a clone instead.
    return time_.fixed_extent.CopyTo(extent);
}

HRESULT Map::SetFixedTimeExtent(ITimeExtent* extent) {
    return Store(time_.fixed_extent, extent);
}

HRESULT Map::GetStoredTimeExtent(ITimeExtent** extent) {
    return time_.stored_extent.CopyTo(extent);
}

HRESULT Map::SetStoredTimeExtent(ITimeExtent* extent) {
    return Store(time_.stored_extent, extent);
}

HRESULT Map::GetTimeExtentLayer(ILayer** layer) {
    return time_.extent_layer.CopyTo(layer);
}

HRESULT Map::SetTimeExtentLayer(ILayer* layer) {
    // The layer matters only in `OneLayer` mode. If it is not among the map's time layers,
    // `GetTimeExtent` gives an empty extent.
    return Store(time_.extent_layer, layer);
}

HRESULT Map::GetTimeExtentMode(TimeExtentMode* mode) {
    return CopyOut(time_.extent_mode, mode);
}

HRESULT Map::SetTimeExtentMode(TimeExtentMode mode) {
    // The mode is not checked against the fixed extent or the chosen layer, so these may be set
    // before or after it.
    return Store(time_.extent_mode, mode);
}

HRESULT Map::GetTimeExtentSwitch(VARIANT_BOOL* on) {
    return CopyOut(time_.extent_switch, on);
}

HRESULT Map::SetTimeExtentSwitch(VARIANT_BOOL on) {
    // `GetTimeExtent` goes by the mode alone and does not consult this switch.
    return Store(time_.extent_switch, on);
}

HRESULT Map::GetTimeDisplaySwitch(VARIANT_BOOL* on) {
    return CopyOut(time_.display_switch, on);
}

HRESULT Map::SetTimeDisplaySwitch(VARIANT_BOOL on) {
    return Store(time_.display_switch, on);
}

HRESULT Map::GetLiveTimeSwitch(VARIANT_BOOL* on) {
    return CopyOut(time_.live_switch, on);
}

HRESULT Map::SetLiveTimeSwitch(VARIANT_BOOL on) {
    return Store(time_.live_switch, on);
}

HRESULT Map::GetDateText(BSTR* text) {
    return CopyOut(time_.date_text, text);
}

HRESULT Map::SetDateText(BSTR text) {
    return Store(time_.date_text, text);
}

HRESULT Map::GetClockText(BSTR* text) {
    return CopyOut(time_.clock_text, text);
}

HRESULT Map::SetClockText(BSTR text) {
    return Store(time_.clock_text, text);
}

HRESULT Map::GetPlaybackSwitch(VARIANT_BOOL* on) {
    return CopyOut(time_.playback_switch, on);
}

HRESULT Map::SetPlaybackSwitch(VARIANT_BOOL on) {
    // Switch, speed and mode are stored apart from one another, so they can be set in any order.
    return Store(time_.playback_switch, on);
}

HRESULT Map::GetPlaybackSpeed(int32_t* speed) {
    return CopyOut(time_.playback_speed, speed);
}

HRESULT Map::SetPlaybackSpeed(int32_t speed) {
    return Store(time_.playback_speed, speed);
}

HRESULT Map::GetPlaybackMode(int32_t* mode) {
    return CopyOut(time_.playback_mode, mode);
}

HRESULT Map::SetPlaybackMode(int32_t mode) {
    return Store(time_.playback_mode, mode);
}

}  // namespace oxar::carto

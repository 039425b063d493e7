/// The creatable forwarders for the map's outgoing interfaces.
#pragma once

#include "framework/connection_helper.h"
#include "oxar/carto/map_events.h"

namespace oxar::carto {

// Passes each call on through ForwardEvent with its arguments unchanged and returns what that
// returns. It holds no state of its own. An event added to the interface needs its own forwarding
// method here.
class ActiveViewEventsHelper final : public ConnectionHelper<IActiveViewEvents> {
public:
    // The class id allows creation through Create, which is how ConnectionTable::Connect obtains
    // the helpers for the class ids it is given.
    OXAR_CLASS(ActiveViewEventsHelper, CLSID_ActiveViewEventsHelper);
    using ConnectionHelper::ConnectionHelper;

    // Carries no argument. A sink that wants to know what changed reads the map's event queue
    // during the call, as it is cleared afterwards.
    HRESULT OnContentsChanged() override { return ForwardEvent(&IActiveViewEvents::OnContentsChanged); }
    HRESULT OnContentsCleared() override { return ForwardEvent(&IActiveViewEvents::OnContentsCleared); }
    // By COM's rule for input arguments the variant stays the caller's, so a sink that keeps the
    // item must take its own reference.
    HRESULT OnItemAdded(VARIANT item) override { return ForwardEvent(&IActiveViewEvents::OnItemAdded, item); }
    HRESULT OnItemDeleted(VARIANT item) override { return ForwardEvent(&IActiveViewEvents::OnItemDeleted, item); }
    // The index is the real position only when the map fires the event at once. After a delay the
    // map sends kNoEventIndex instead, since its queue does not store positions.
    HRESULT OnItemReordered(VARIANT item, int32_t index) override {
        return ForwardEvent(&IActiveViewEvents::OnItemReordered, item, index);
    }
    // One call can stand for several selection changes, because a flush of the map's queue sums
    // them up.
    HRESULT OnSelectionChanged() override { return ForwardEvent(&IActiveViewEvents::OnSelectionChanged); }
    HRESULT OnViewRefreshed(IActiveView* view, ViewPhase phases, VARIANT data, IEnvelope* area) override {
        return ForwardEvent(&IActiveViewEvents::OnViewRefreshed, view, phases, data, area);
    }
    HRESULT OnAfterDraw(IDisplay* display, ViewPhase phase) override {
        return ForwardEvent(&IActiveViewEvents::OnAfterDraw, display, phase);
    }
    HRESULT OnAfterItemDraw(int16_t layer_index, IDisplay* display, LayerPhase phase) override {
        return ForwardEvent(&IActiveViewEvents::OnAfterItemDraw, layer_index, display, phase);
    }
    HRESULT OnCurrentMapChanged() override { return ForwardEvent(&IActiveViewEvents::OnCurrentMapChanged); }
    HRESULT OnSpatialReferenceChanged() override { return ForwardEvent(&IActiveViewEvents::OnSpatialReferenceChanged); }
};

// Both events pass the former object first and the current one second, and the forwarding must
// keep that order: the two have the same type, so the compiler would not notice a swap.
class MapEventsHelper final : public ConnectionHelper<IMapEvents> {
public:
    OXAR_CLASS(MapEventsHelper, CLSID_MapEventsHelper);
    using ConnectionHelper::ConnectionHelper;

    HRESULT OnVersionChanged(IUnknown* former, IUnknown* current) override {
        return ForwardEvent(&IMapEvents::OnVersionChanged, former, current);
    }
    HRESULT OnFeatureClassChanged(IUnknown* former, IUnknown* current) override {
        return ForwardEvent(&IMapEvents::OnFeatureClassChanged, former, current);
    }
};

// A helper serves a single outgoing interface, so a sink that wants both IMapEvents and
// IMapEvents2 needs one helper for each.
class MapEvents2Helper final : public ConnectionHelper<IMapEvents2> {
public:
    OXAR_CLASS(MapEvents2Helper, CLSID_MapEvents2Helper);
    using ConnectionHelper::ConnectionHelper;

    HRESULT OnClassChanged(IUnknown* former, IUnknown* current) override {
        return ForwardEvent(&IMapEvents2::OnClassChanged, former, current);
    }
    // Typed as graphics layers, whereas OnClassChanged passes plain IUnknown pointers that a sink
    // has to query.
    HRESULT OnActiveGraphicsLayerChanged(IGraphicsLayer* former, IGraphicsLayer* current) override {
        return ForwardEvent(&IMapEvents2::OnActiveGraphicsLayerChanged, former, current);
    }
};

// These events carry the map itself, so a sink connected to several maps can tell which one is
// calling. The events of IMapEvents2 do not say.
class MapEvents3Helper final : public ConnectionHelper<IMapEvents3> {
public:
    OXAR_CLASS(MapEvents3Helper, CLSID_MapEvents3Helper);
    using ConnectionHelper::ConnectionHelper;

    HRESULT OnBeforeCacheBuild(IMap* map) override { return ForwardEvent(&IMapEvents3::OnBeforeCacheBuild, map); }
    HRESULT OnAfterCacheBuild(IMap* map) override { return ForwardEvent(&IMapEvents3::OnAfterCacheBuild, map); }
};

// The dynamic display travels as IUnknown beside the typed display, so a sink queries it for the
// interface it needs.
class DynamicMapEventsHelper final : public ConnectionHelper<IDynamicMapEvents> {
public:
    OXAR_CLASS(DynamicMapEventsHelper, CLSID_DynamicMapEventsHelper);
    using ConnectionHelper::ConnectionHelper;

    HRESULT OnDynamicModeBegun(IDisplay* display, IUnknown* dynamic_display) override {
        return ForwardEvent(&IDynamicMapEvents::OnDynamicModeBegun, display, dynamic_display);
    }
    HRESULT OnDynamicModeEnded(IDisplay* display, IUnknown* dynamic_display) override {
        return ForwardEvent(&IDynamicMapEvents::OnDynamicModeEnded, display, dynamic_display);
    }
    // The phase is a plain integer here, not an enumeration as in OnAfterDraw, and is forwarded
    // without a range check.
    HRESULT OnBeforeDynamicPhase(int32_t phase, IDisplay* display, IUnknown* dynamic_display) override {
        return ForwardEvent(&IDynamicMapEvents::OnBeforeDynamicPhase, phase, display, dynamic_display);
    }
    HRESULT OnAfterDynamicPhase(int32_t phase, IDisplay* display, IUnknown* dynamic_display) override {
        return ForwardEvent(&IDynamicMapEvents::OnAfterDynamicPhase, phase, display, dynamic_display);
    }
};

}  // namespace oxar::carto

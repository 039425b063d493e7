/// Tying the legend to a map, and its items to that map's layers.

#include <cmath>

#include "oxar/carto/map_admin.h"
#include "oxar/suite/legend_info.h"
#include "surrounds/legend/layer_matching.h"
#include "surrounds/legend/legend.h"

namespace oxar::carto {
namespace {

/// Scale ratios that agree to five decimals are the same.
constexpr double kScaleRatioSteps = 100000;

void RebindItem(ILegendItem* item, ILayer* layer) {
    if (const auto admin = As<ILegendItemAdmin>(item)) {
        admin->RebindLayer(layer);
    } else {
        item->SetLayer(layer);
    }
}

}  // namespace

void Legend::ConnectToMap() {
    // Ends the earlier subscriptions first, so that a repeated call does not leave two in place.
    DisconnectFromMap();
    IMap* const map = BoundMap();
    if (!map) return;
    connection_.view_events = Create<IConnectionHelper>(CLSID_ActiveViewEventsHelper);
    if (connection_.view_events)
        connection_.view_events->AdviseSource(static_cast<IActiveViewEvents*>(this), IActiveViewEvents::kIid, map);
    connection_.transformation.Connect(map, this);
}

void Legend::DisconnectFromMap() {
    // A map that has been destroyed took its connections with it.
    if (connection_.view_events && BoundMap()) connection_.view_events->UnadviseSource(BoundMap());
    connection_.view_events.Reset();
    connection_.transformation.Disconnect();
    connection_.status_bar.Reset();
}

HRESULT Legend::SetMap(IMap* map) {
    // A counted reference, because the old map's layers are still needed after the new map has
    // taken its place.
    const ComPtr<IMap> old_map = BoundMap();
    if (SameObject(map, old_map)) return S_OK;
    return Guarded([&] {
        // The new map must be in place before the items are touched, since PopulateFromMap works
        // on the bound map.
        SetMapWhileCopying(map);
        // Between corresponding maps the items survive and only change their layers; otherwise
        // they are built anew.
        if (MapsCorrespond(old_map, map)) {
            RebindItemsToMap(old_map, map);
        } else {
            PopulateFromMap();
        }
        return Changed();
    });
}

void Legend::SetMapWhileCopying(IMap* map) {
    SetMapAndReconnect(map);
    // Without a map the last known switch is kept.
    if (map) connection_.map_switch = MapSwitch();
}

void Legend::PopulateFromMap() {
    // Returns before the items are cleared, so a legend that loses its map keeps them.
    if (!BoundMap()) return;
    ClearItems();
    for (ILayer* layer : AllLayersOf(BoundMap())) {
        const auto item = Supports<ILegendInfo>(layer) ? MakeItemFor(layer) : nullptr;
        if (!item) continue;
        GiveReadingDirection(item);
        AddItem(item);
    }
}

void Legend::RebindItemsToMap(IMap* old_map, IMap* new_map) {
    const LayerList old_layers = AllLayersOf(old_map);
    const LayerList new_layers = AllLayersOf(new_map);
    std::erase_if(items_, [&](const LegendItemEntry& entry) {
        // Layers are matched by position: an item for the third old layer gets the third new one.
        // With 4 new layers, an item at position 4, counted from 0, is removed.
        const auto found = FindCounterpart(old_layers, Get(entry.item, &ILegendItem::GetLayer));
        const auto position = static_cast<size_t>(found - old_layers.begin());
        if (position >= new_layers.size()) return true;
        RebindItem(entry.item, new_layers[position]);
        return false;
    });
}

void Legend::RebindItemsAfterLoad() {
    if (!BoundMap()) return;
    const LayerList layers = AllLayersOf(BoundMap());
    std::erase_if(items_, [&](const LegendItemEntry& entry) {
        const auto layer = Get(entry.item, &ILegendItem::GetLayer);
        const auto found = FindCounterpart(layers, layer);
        // An item without a layer stays; one whose layer has no counterpart in the map goes.
        if (found == layers.end()) return layer != nullptr;
        // An item that already holds the map's own layer object needs no rebinding.
        if (!SameObject(*found, layer)) RebindItem(entry.item, *found);
        return false;
    });
}

void Legend::OnReferencesDetached(IObjectArray* references) {
    for (const LegendItemEntry& entry : items_) {
        const auto admin = entry.item.As<ILegendItemAdmin>();
        if (!admin) continue;
        // The layers are added in the order of the items, and only for items with the admin
        // interface. OnReferencesReattached relies on this, so the items must not change between
        // the two calls.
        references->Add(Get(entry.item, &ILegendItem::GetLayer));
        admin->RebindLayer(nullptr);
    }
}

void Legend::OnReferencesReattached(IObjectArray* references) {
    int32_t position = 1;  // The map comes first.
    for (const LegendItemEntry& entry : items_) {
        // The position advances only for items that pass the same test as on detaching, so each
        // gets its own layer back.
        if (const auto admin = entry.item.As<ILegendItemAdmin>())
            admin->RebindLayer(Get(references, &IObjectArray::GetItem, position++).As<ILayer>());
    }
}

double Legend::ScaleRatio() const {
    const double scale = Get(BoundMap(), &IMap::GetMapScale);
    // A scale of 0 yields 0 instead of a division by zero. A reference scale of 10000 on a map at
    // 25000 gives 0.4.
    return scale == 0 ? 0 : Get(BoundMap(), &IMap::GetReferenceScale) / scale;
}

HRESULT Legend::CheckScaleRatio() {
    // A ratio of 0.4 has the key 40000, and so has 0.400001; the rounding keeps such tiny
    // differences from being reported as changes.
    const double key = std::round(ScaleRatio() * kScaleRatioSteps);
    return key == connection_.scale_ratio_key ? S_OK : Changed(Store(connection_.scale_ratio_key, key));
}

VARIANT_BOOL Legend::MapSwitch() const {
    const auto admin = As<IMapAdmin4>(BoundMap());
    // A missing map, or one without this interface, counts as VARIANT_TRUE.
    return admin ? Get(admin, &IMapAdmin4::GetMapSwitch) : VARIANT_TRUE;
}

}  // namespace oxar::carto

/// Keeping the items in step with the map's layers.

#include <algorithm>
#include <unordered_map>
#include <unordered_set>

#include "oxar/suite/legend_info.h"
#include "surrounds/legend/layer_matching.h"
#include "surrounds/legend/legend.h"

namespace oxar::carto {
namespace {

/// One of the changes of contents that a map's clients raise, and which may have given a layer other classes.
constexpr MapEventId kClientContentsEvents[] = {MapEventId{1}, MapEventId{5}};

/// Whether layers may have changed in ways that the event does not tell.
bool MayChangeLayers(MapEventId id) {
    if (id <= MapEventId::ContentsChanged || id > MapEventId::LastSelectionEvent) return true;
    return std::count(std::begin(kClientContentsEvents), std::end(kClientContentsEvents), id) > 0;
}

ComPtr<ILayer> QueuedLayer(IMapEventSource* queue, int32_t index) {
    const Variant argument = Get(queue, &IMapEventSource::GetQueuedEventArgument, index);
    return argument.vt == VT_UNKNOWN ? As<ILayer>(argument.punkVal) : nullptr;
}

void CollectLegendLayers(ILayer* layer, LayerList& found) {
    if (auto unwrapped = UnwrapLayer(layer); Supports<ILegendInfo>(unwrapped)) found.push_back(std::move(unwrapped));
    for (ILayer* member : MembersOf(layer)) CollectLegendLayers(member, found);
}

/// A key for an object that something else keeps alive.
IUnknown* IdentityOf(ILayer* layer) {
    return As<IUnknown>(layer);
}

}  // namespace

HRESULT Legend::OnContentsChanged() {
    const HRESULT result = ProcessMapEvents();
    CheckMapSwitch();
    return result;
}

void Legend::CheckMapSwitch() {
    const VARIANT_BOOL present = MapSwitch();
    if (std::exchange(connection_.map_switch, present) != present) Invalidate();
}

/// Acts on the whole queue at its last delivery. The map may deliver "last" twice, so no step minds being repeated.
HRESULT Legend::ProcessMapEvents() {
    const auto queue = As<IMapEventSource>(BoundMap());
    if (Get(queue, &IMapEventSource::AreMoreEventsPending)) return S_OK;

    return Guarded([&] {
        LayerList added;
        bool moved = false;
        bool deleted = false;
        bool renew = false;
        const int32_t count = Get(queue, &IMapEventSource::GetQueuedEventCount);
        for (int32_t index = 0; index < count; ++index) {
            switch (const MapEventId id = Get(queue, &IMapEventSource::GetQueuedEventId, index)) {
                case MapEventId::LayerAdded:
                    if (following_.new_layers) CollectLegendLayers(QueuedLayer(queue, index), added);
                    break;
                case MapEventId::LayerMoved:
                    if (following_.order) moved = true;
                    break;
                case MapEventId::LayerDeleted:
                    RemoveItemsOfLayer(QueuedLayer(queue, index));
                    deleted = true;
                    break;
                case MapEventId::LayerVisibilityChanged:
                case MapEventId::ScaleRangeCrossed:
                    if (following_.visibility) renew = true;
                    break;
                default:
                    if (MayChangeLayers(id)) renew = true;
            }
        }

        const bool merge = moved || !added.empty();
        if (merge) MergeMapLayers(added, moved);
        if (renew) RenewItems();
        return merge || renew || deleted ? Changed() : S_OK;
    });
}

/// Gives each added layer an item at its place among the layers that have one. A reorder also sorts the existing
/// items by their layers, and so drops those whose layer is not in the map.
void Legend::MergeMapLayers(const LayerList& added, bool reorder) {
    std::unordered_set<IUnknown*> wanted;
    for (ILayer* layer : added) wanted.insert(IdentityOf(layer));
    std::unordered_map<IUnknown*, std::vector<LegendItemEntry>> entries_of;
    for (const LegendItemEntry& entry : items_)
        entries_of[IdentityOf(Get(entry.item, &ILegendItem::GetLayer))].push_back(entry);

    struct Newcomer {
        ComPtr<ILayer> layer;
        size_t position;
    };
    std::vector<Newcomer> newcomers;
    std::vector<LegendItemEntry> in_map_order;
    for (ILayer* listed : AllLayersOf(BoundMap())) {
        if (!Supports<ILegendInfo>(listed)) continue;
        const auto layer = UnwrapLayer(listed);
        const bool is_wanted = wanted.erase(IdentityOf(layer)) > 0;
        if (const auto entries = entries_of.extract(IdentityOf(layer))) {
            in_map_order.insert(in_map_order.end(), entries.mapped().begin(), entries.mapped().end());
        } else if (is_wanted) {
            newcomers.push_back({layer, in_map_order.size() + newcomers.size()});
        }
    }

    if (reorder) items_ = std::move(in_map_order);
    for (const Newcomer& newcomer : newcomers) {
        const auto item = MakeItemFor(newcomer.layer);
        if (!item) continue;
        GiveReadingDirection(item);
        InsertItemAt(static_cast<int32_t>(newcomer.position), item);
    }
}

/// Replaces the items that can no longer show their layers.
void Legend::RenewItems() {
    for (LegendItemEntry& entry : items_) {
        const auto layer = Get(entry.item, &ILegendItem::GetLayer);
        if (Get(entry.item, &ILegendItem::AcceptsLayer, layer)) continue;
        auto item = MakeItemFor(layer);
        if (!item) item = Create<ILegendItem>(CLSID_DefaultLegendItem);
        if (item) entry = {std::move(item)};
    }
}

/// Removes the first item of a layer, or of each member of a group.
void Legend::RemoveItemsOfLayer(ILayer* layer) {
    if (Supports<ILayerMembers>(layer)) {
        for (ILayer* member : MembersOf(layer)) RemoveItemsOfLayer(member);
        return;
    }
    const auto shown = UnwrapLayer(layer);
    const auto found = std::find_if(items_.begin(), items_.end(), [&](const LegendItemEntry& entry) {
        return SameObject(UnwrapLayer(Get(entry.item, &ILegendItem::GetLayer)), shown);
    });
    if (found != items_.end()) items_.erase(found);
}

}  // namespace oxar::carto

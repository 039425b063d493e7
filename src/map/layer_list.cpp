/// Changing the list of top-level layers, with all the work that each change brings.

#include <algorithm>

#include "framework/simple_enumerator.h"
#include "map/layer_tree.h"
#include "map/map.h"
#include "oxar/suite/layer_options.h"

namespace oxar::carto {
namespace {

// Goes down through the members at every depth. A member that takes draw hints loses its own, and
// its members are visited all the same. The given group itself is left alone, and a layer without
// members ends the recursion.
void WithdrawDrawHints(ILayer* group) {
    for (const auto& member : MembersOf(group)) {
        if (const auto hint = member.As<ILayerDrawHint>()) hint->SetDrawHint(VARIANT_FALSE);
        WithdrawDrawHints(member);
    }
}

}  // namespace

// Puts the layer on top, at index 0, and then brings caches, extents, graphics and sinks into line
// with the longer list. A first layer resets the visible extent to the layers; with others present
// the view stays where it is.
HRESULT Map::AddLayer(ILayer* given) {
    if (!given) return E_POINTER;
    // Comes before the insertion, because AdoptIfFirstLayer looks at whether the list is still
    // empty, and before AttachLayer, which hands the map's spatial reference to the layer.
    const bool refresh_all = AdoptIfFirstLayer(given);
    RegisterLayerWorkspaces(given);
    // From here on the stored layer counts. In dynamic mode it can be another object than the one
    // given.
    const auto layer = LayerToStore(given);

    InsertEntry(0, layer);
    MarkFirstTwentyLayers();
    if (display_.view_active) {
        // The new entry still holds kNoCache, so it gets its cache before the refresh below names
        // the layer.
        GiveCacheToNewLayer(0);
        PartialRefresh(ViewPhase::Geography, layer, nullptr);
    }
    if (HasAnnotatedLayer(layer)) PartialRefresh(ViewPhase::Graphics, nullptr, nullptr);
    AttachLayer(layer);

    if (LayerCount() == 1) {
        ResetVisibleExtentToLayers();
        if (display_.view_active) AssignLayerCaches();
    } else {
        RecalcFullExtent();
        InvalidateLayerCacheAt(0);
    }
    if (refresh_all) RefreshAll();
    PassPageToLayers(display_.page_index);
    NotifyItemAdded(layer);
    NoteLayerSetChanged();
    return S_OK;
}

// The position -1 lies outside the list, so InsertLayers appends at the bottom and keeps the order
// of the enumerator. With auto_arrange the arrange keys decide instead.
HRESULT Map::AddLayers(IEnumLayer* layers, VARIANT_BOOL auto_arrange) {
    return InsertLayers(layers, auto_arrange, -1);
}

HRESULT Map::InsertLayer(ILayer* layer, VARIANT_BOOL auto_arrange, int32_t position) {
    if (!layer) return E_POINTER;
    return InsertLayers(Make<SimpleEnumerator<IEnumLayer>>(LayerList{layer}), auto_arrange, position);
}

// Inserts the layers one by one and leaves what depends on the finished list, such as draw hints,
// extents and events, until after the loop. If the map had a layer with an extent, its view is
// saved before and restored afterwards; otherwise the view is set anew from the layers.
HRESULT Map::InsertLayers(IEnumLayer* layers, VARIANT_BOOL auto_arrange, int32_t position) {
    if (!layers) return E_POINTER;
    // Asked before the first insertion, since afterwards the new layers would count too.
    const bool keeps_view = HasLayerWithExtent();
    if (keeps_view) {
        SaveViewState();
        SetViewStateHold(VARIANT_TRUE);
    }
    // Called for its effect and not for its result: it installs a label engine if there is none,
    // before AttachLayer adapts the labels of the first layer.
    LabelEngineSettings();
    // Read once, so that the layers are judged by the scale from before the insertion.
    const double scale = MapScale();

    LayerList given_layers;
    bool any_shown = false;
    bool refresh_all = false;
    int32_t lowest_changed = -1;
    while (const auto given = NextItem(layers)) {
        given_layers.push_back(given);
        const bool shown = IsLayerShownAtScale(given, scale);
        any_shown |= shown;
        // The |= operator evaluates its right side even when the flag is already true, which ||
        // would not do. AdoptIfFirstLayer has effects, so it must not be skipped.
        refresh_all |= AdoptIfFirstLayer(given);
        const auto layer = LayerToStore(given);
        AttachLayer(layer);
        RegisterLayerWorkspaces(layer);

        // Replaces both the caller's position and the one counted up by the previous round.
        if (auto_arrange) position = FindAutoArrangeIndex(layer, layers_);
        // A position equal to the count is allowed and appends. With three layers in the list, -1
        // and 7 both become 3.
        if (position < 0 || position > LayerCount()) position = LayerCount();
        InsertEntry(position, layer);
        // The list was empty, so keeps_view is false and ResetVisibleExtentToLayers finds a new
        // extent after the loop. Until then the old one is dropped.
        if (LayerCount() == 1) {
            AssignLayerCaches();
            extents_.visible = nullptr;
        } else if (display_.view_active) {
            GiveCacheToNewLayer(position);
            // Follows the lowest inserted layer while later ones push it down. After an insertion
            // at 3 the value is 3; a second at 1 moves that layer to 4, and max(1, 3 + 1) gives 4.
            // A second at 6 would give 6.
            lowest_changed = std::max(position, lowest_changed + 1);
            if (shown) RefreshAddedLayer(layer);
        }
        // The next layer goes beneath this one: X and Y inserted at 1 into A, B give A, X, Y, B.
        ++position;
    }
    // Counts from the top of the finished list, so one run after the loop is enough.
    MarkFirstTwentyLayers();

    if (keeps_view) {
        RecalcFullExtent();
        // lowest_changed is still -1 when the view is not active, as no new layer was given a
        // cache then.
        if (any_shown && lowest_changed >= 0) InvalidateLayerCacheAt(lowest_changed);
    } else {
        ResetVisibleExtentToLayers();
        RefreshAll();
    }
    if (refresh_all) RefreshAll();
    RefreshLayerItemsForOverposter();
    PassPageToLayers(display_.page_index);
    // Sinks may change the map when they hear of a layer, so they are told once the list and the
    // extents are complete. given_layers keeps the layers alive meanwhile.
    for (ILayer* given : given_layers) NotifyItemAdded(given);
    NoteLayerSetChanged();

    if (keeps_view) {
        // The hold is lifted first, and then the state saved at the start comes back. A return
        // added between the two ends of this pair would leave the hold on.
        SetViewStateHold(VARIANT_FALSE);
        RestoreViewState();
    }
    return S_OK;
}

HRESULT Map::DeleteLayer(ILayer* layer) {
    return RemoveLayer(ResolveLayerArgument(layer), /*detach=*/true);
}

// Takes a layer out of the top-level list, or out of the group that holds it. The answer is
// S_FALSE when the layer is null or not in the map, or when its group does not give it up.
HRESULT Map::RemoveLayer(ILayer* layer, bool detach) {
    if (FindTopLevelLayerIndex(layer) < 0) return S_FALSE;
    // The list may hold the last reference, and the layer is still used after it has been removed.
    const ComPtr<ILayer> keep_alive = layer;
    // Has to run while the layer is in the list, because IsShownWithParents looks for it there.
    if (IsShownWithParents(layer)) PartialRefresh(ViewPhase::Geography, layer, nullptr);
    NoteLayerSetChanged();

    // Looked up again, since the sinks that heard of the refresh may have changed the list.
    const int32_t index = FindTopLevelLayerIndex(layer);
    if (index < 0) return S_FALSE;
    // The index belongs to the entry that is or holds the layer. If the two are different objects,
    // the layer sits inside that entry.
    const bool top_level = SameObject(layers_[index], layer);
    if (!top_level) {
        const auto group = layers_[index].As<IGroupLayer>();
        if (!group || group->DeleteMember(layer) != S_OK) return S_FALSE;
    }
    BindBasemapLayers(layer, detach);
    ClearMasking(layer);
    RemoveMaskingLayer(layer);
    if (top_level) RemoveEntry(index);
    // ForgetInGroups gives up at once while the layer is still found in the list, so it has to
    // follow the removal.
    if (detach) ForgetInGroups(layer);

    if (extents_.visible) UpdateStoredExtent(/*force=*/false);
    RecalcFullExtent();
    UnregisterLayerWorkspaces(layer);
    NotifyItemDeleted(layer);
    // Needed without detach as well, since ForgetInGroups has not run then.
    if (SameObject(graphics_.active, layer)) graphics_.active = graphics_.basic;
    return S_OK;
}

void Map::ForgetInGroups(ILayer* layer) {
    if (FindTopLevelLayerIndex(layer) >= 0) return;  // The map held it twice.
    UnregisterGraphicsLayer(layer, /*detach=*/true);
    // The removed layer takes the part of the group here: the search is for the active graphics
    // layer inside it, so that a deleted group cannot leave one of its members active.
    if (FindLayerInGroup(graphics_.active.As<ILayer>(), layer, /*look_through=*/true) >= 0) {
        graphics_.active = graphics_.basic;
    }
    for (const auto& group : CollectMatchingLayers(ILayerMaskingAdmin::kIid)) {
        group.As<ILayerMaskingAdmin>()->RemoveMaskingLayer(layer);
    }
}

// A position outside the list means the bottom: with five layers both -1 and 9 become 4. Members
// of groups are not searched and give E_INVALIDARG. A move to the same place answers S_OK without
// an event.
HRESULT Map::MoveLayer(ILayer* layer, int32_t position) {
    if (position < 0 || position >= LayerCount()) position = LayerCount() - 1;
    const auto found =
        std::find_if(layers_.begin(), layers_.end(), [&](ILayer* entry) { return SameObject(entry, layer); });
    if (found == layers_.end()) return E_INVALIDARG;
    const auto index = static_cast<int32_t>(found - layers_.begin());
    if (index == position) return S_OK;

    // Compared before the entries move. When both places share a cache, a refresh of the one layer
    // is enough; otherwise the caches are assigned anew and the whole geography is refreshed.
    const bool stays_in_cache = caches_.layer_ids[index] == caches_.layer_ids[position];
    MoveEntry(layers_, index, position);
    // The two lists run parallel and must move in step, or a cache id would belong to the wrong
    // layer.
    MoveEntry(caches_.layer_ids, index, position);
    if (display_.view_active && stays_in_cache && Get(layer, &ILayer::GetVisible)) {
        RefreshLayer(layer);
    } else {
        AssignLayerCaches();
        PartialRefresh(ViewPhase::Geography, nullptr, nullptr);
    }
    return NotifyItemMoved(layer, position);
}

HRESULT Map::ClearLayers() {
    // The flag stays set until the method returns, so whatever is called on the way can see that
    // the whole list is going.
    const ScopedValue clearing(workspaces_.clearing_layers, true);
    NoteLayerSetChanged();
    ClearMaskingLayers();

    RemoveLayerCaches();
    // The list is emptied before the loop starts, so a call back into the map finds no layers
    // there. The exchanged list keeps them alive until the loop ends.
    for (ILayer* layer : std::exchange(layers_, {})) BindBasemapLayers(layer, /*detach=*/true);
    caches_.full_redraw = true;
    time_.contents_changed = true;
    reference_.domain_layer = nullptr;
    reference_.domain_taken = false;

    graphics_.active = graphics_.basic;
    for (IUnknown* layer : graphics_.connectors.Sources()) {
        // The basic graphics layer belongs to the map and not to the list, so it stays registered.
        if (!SameObject(layer, graphics_.basic)) UnregisterGraphicsLayer(layer, /*detach=*/true);
    }
    PruneWorkspaceConnections(/*keep_used=*/false);
    return S_OK;
}

// Acts while the map has no spatial reference or no layers. A map that kept its reference after
// ClearLayers can therefore still take over that of the next layer.
bool Map::AdoptIfFirstLayer(ILayer* layer) {
    if (reference_.current && !layers_.empty()) return false;
    RefitGraphicsToLayer(layer);
    return AdoptLayerSpatialReference(layer);
}

// Without a substitute the layer itself is stored. This also covers a group in which layers were
// replaced: the group stays the same object.
ComPtr<ILayer> Map::LayerToStore(ILayer* layer) {
    const auto substitute = dynamic_.on ? SubstituteBasemapLayer(layer) : nullptr;
    return substitute ? substitute.Get() : layer;
}

void Map::AttachLayer(ILayer* layer) {
    BindBasemapLayers(layer, /*detach=*/false);
    layer->SetSpatialReference(reference_.current);
    RegisterGraphicsLayer(layer, /*attach=*/true);
    // The first layer that holds graphics becomes the active one if there is none. For other
    // layers the conversion gives null and nothing changes.
    if (!graphics_.active) graphics_.active = As<IGraphicsLayer>(layer);
    AdaptLayerLabelsToEngine(layer, LabelEngineSettings());
}

// Keeps layers_ and caches_.layer_ids at the same length. The new entry counts as having no cache
// until one is assigned.
void Map::InsertEntry(int32_t index, ILayer* layer) {
    layers_.emplace(layers_.begin() + index, layer);
    caches_.layer_ids.insert(caches_.layer_ids.begin() + index, kNoCache);
}

// The graphics and the cache are released first, since both are looked up by the index that the
// erasures make invalid. The hints are set again because a layer may have moved up into the first
// twenty.
void Map::RemoveEntry(int32_t index) {
    UnregisterGraphicsLayer(layers_[index], /*detach=*/true);
    ReleaseLayerCacheAt(index);
    caches_.layer_ids.erase(caches_.layer_ids.begin() + index);
    layers_.erase(layers_.begin() + index);
    MarkFirstTwentyLayers();
    if (layers_.empty()) AssignLayerCaches();
}

void Map::GiveCacheToNewLayer(int32_t index) {
    AssignLayerCacheAt(index);
    OrderLayerCaches();
    MarkDirtyLayerCaches();
}

void Map::RefreshAddedLayer(ILayer* layer) {
    PartialRefresh(ViewPhase::Geography, layer, nullptr);
    if (HasAnnotatedLayer(layer)) PartialRefresh(ViewPhase::Graphics, nullptr, nullptr);
}

void Map::NoteLayerSetChanged() {
    EmptyMapCache();
    map_cache_.layer_set_dirty = true;
}

// Counts the top-level layers that take the hint, from the top: of 25 such layers the first 20 get
// true and the other five false. A layer without the interface uses up no place, and its members
// lose their hints. With a shared cache the && stops before counted++, and the layers get false
// throughout.
void Map::MarkFirstTwentyLayers() {
    constexpr int32_t kMostLayersStartingEarly = 20;
    int32_t counted = 0;
    for (ILayer* layer : layers_) {
        if (const auto hint = As<ILayerDrawHint>(layer)) {
            hint->SetDrawHint(
                ToVariantBool(caches_.shared_cache != VARIANT_TRUE && counted++ < kMostLayersStartingEarly));
        } else {
            WithdrawDrawHints(layer);
        }
    }
}

}  // namespace oxar::carto

/// Inserting layers into group layers, and moving them between groups.

#include <algorithm>

#include "framework/simple_enumerator.h"
#include "map/layer_tree.h"
#include "map/map.h"

namespace oxar::carto {
namespace {

/// Whether the group is a basemap layer or one of the wrapped groups inside one.
bool IsPartOfBasemap(IUnknown* group) {
    return Supports<IBasemapLayer>(group) || Supports<ILayerWrapper>(group);
}

bool ContainsBasemapLayer(ILayer* layer) {
    LayerList found;
    FindMatchingLayers(layer, IBasemapLayer::kIid, /*recursive=*/true, /*only_valid=*/false, found);
    return !found.empty();
}

/// Whether putting `layer` into `group` would make the group a member of itself.
bool WouldCloseCycle(ILayer* layer, IGroupLayer* group) {
    if (!group) return false;
    const auto inner = UnwrapLayer(group);
    return SameObject(UnwrapLayer(layer), inner) || FindLayerInGroup(inner, layer, /*look_through=*/true) >= 0;
}

int32_t MemberCount(IUnknown* group) {
    return Get(As<ILayerMembers>(group), &ILayerMembers::GetMemberCount);
}

/// A position outside the list appends.
void InsertInto(LayerList& list, int32_t position, ILayer* layer) {
    const bool inside = position >= 0 && position < std::ssize(list);
    list.emplace(inside ? list.begin() + position : list.end(), layer);
}

/// The way in for a group that cannot insert at a position.
void RebuildGroupWithLayers(IGroupLayer* group, const LayerList& layers, bool auto_arrange, int32_t position) {
    LayerList order = MembersOf(group);
    for (ILayer* layer : layers)
        InsertInto(order, auto_arrange ? FindAutoArrangeIndex(layer, order) : position++, layer);
    group->ClearMembers();
    for (ILayer* member : order) group->AddMember(member);
}

/// Puts a group's masking back at the end of the scope, since a group forgets the masking of members it loses.
class MaskingKeeper {
public:
    explicit MaskingKeeper(IUnknown* group) : masking_(As<ILayerMasking>(group)) {
        LayerMasking::Copy(masking_, copy_);
    }
    MaskingKeeper(const MaskingKeeper&) = delete;
    MaskingKeeper& operator=(const MaskingKeeper&) = delete;
    ~MaskingKeeper() {
        if (copy_) LayerMasking::Copy(copy_, masking_);
    }

private:
    ComPtr<ILayerMasking> masking_;
    ComPtr<ILayerMasking> copy_ = Create<ILayerMasking>(CLSID_GroupLayer);
};

/// Keeps a basemap layer, which may be null, from redrawing between the two halves of a move.
class BasemapUpdateHold {
public:
    explicit BasemapUpdateHold(IUnknown* basemap) {
        const auto binding = As<IBasemapBinding>(basemap);
        if (!binding || Get(binding, &IBasemapBinding::GetHoldUpdates) == VARIANT_TRUE) return;
        binding->SetHoldUpdates(VARIANT_TRUE);
        held_ = binding;
    }
    BasemapUpdateHold(const BasemapUpdateHold&) = delete;
    BasemapUpdateHold& operator=(const BasemapUpdateHold&) = delete;
    ~BasemapUpdateHold() {
        if (held_) held_->SetHoldUpdates(VARIANT_FALSE);
    }

private:
    ComPtr<IBasemapBinding> held_;
};

}  // namespace

/// A checked request to move a layer. A null group stands for the top level.
struct Map::LayerMove {
    ComPtr<ILayer> layer;
    ComPtr<ILayer> wrapper;  ///< The caller's argument, when that only stands for `layer`.
    ComPtr<IGroupLayer> source;
    ComPtr<IGroupLayer> target;
    int32_t source_position = -1;
    ComPtr<ISet> masks;
    std::vector<int32_t> masked_levels;

    bool StaysInGroup() const { return SameObject(source, target); }

    void TakeMaskingFrom(IUnknown* owner) {
        masks = Get(As<ILayerMasking>(owner), &ILayerMasking::get_MaskingLayers, layer);
        masked_levels = LayerMasking::GetAllMaskedSymbolLevels(As<ILevelMasking>(owner), layer);
    }

    void GiveMaskingTo(IUnknown* owner) const {
        if (const auto masking = As<ILayerMasking>(owner)) masking->put_MaskingLayers(layer, masks);
        LayerMasking::SetAllMaskedSymbolLevels(As<ILevelMasking>(owner), layer, masked_levels);
    }
};

HRESULT Map::InsertLayerInGroup(ILayer* group, ILayer* layer, VARIANT_BOOL auto_arrange, int32_t position) {
    if (!layer) return E_INVALIDARG;
    return InsertLayersInGroup(group, Make<SimpleEnumerator<IEnumLayer>>(LayerList{layer}), auto_arrange, position);
}

HRESULT Map::InsertLayersInGroup(ILayer* group, IEnumLayer* layers, VARIANT_BOOL auto_arrange, int32_t position) {
    if (!Supports<ILayerMembers>(group) || !layers) return E_INVALIDARG;
    const auto target = ResolveStoredLayer(group);
    if (Supports<ILayerWrapper>(target) && !Supports<IGroupLayerInsertion>(target)) return E_INVALIDARG;
    if (FindTopLevelLayerIndex(target) < 0) return E_INVALIDARG;

    const bool in_basemap = FindOwningBasemapLayer(target) != nullptr;
    LayerList given;
    layers->Reset();
    while (const auto layer = NextItem(layers)) {
        if (WouldCloseCycle(layer, target) || (in_basemap && ContainsBasemapLayer(layer))) return E_INVALIDARG;
        given.push_back(layer);
    }

    const double scale = MapScale();
    const bool keeps_view = HasLayerWithExtent();
    const int32_t former_count = MemberCount(group);
    LayerList added;
    {
        const MaskingKeeper masking(group);
        if (!InsertIntoGroupDirect(target, given, auto_arrange, position, added)) {
            RebuildGroupWithLayers(target, given, auto_arrange, position);
            added = given;
        }
        MarkFirstTwentyLayers();
    }
    if (MemberCount(group) == former_count + std::ssize(added)) {
        for (ILayer* layer : added) NotifyItemAdded(layer);
    }

    PassPageToLayers(display_.page_index);
    if (!keeps_view) {
        ResetVisibleExtentToLayers();
        RefreshAll();
        return S_OK;
    }
    RecalcFullExtent();
    const auto is_shown = [scale](ILayer* layer) { return IsLayerShownAtScale(layer, scale); };
    if (std::any_of(added.begin(), added.end(), is_shown) && IsShownWithParents(target)) {
        InvalidateLayerCacheAt(FindTopLevelLayerIndex(target));
    }
    return S_OK;
}

bool Map::InsertIntoGroupDirect(IGroupLayer* group, const LayerList& layers, bool auto_arrange, int32_t position,
                                LayerList& added) {
    const bool at_position = auto_arrange || (position >= 0 && position < MemberCount(group));
    const auto insertion = As<IGroupLayerInsertion>(group);
    if (at_position && !insertion) return false;

    const bool in_basemap = IsPartOfBasemap(group);
    for (ComPtr<ILayer> layer : layers) {
        if (in_basemap && Supports<IBasemapLayer>(layer)) continue;
        BindBasemapLayers(layer, /*detach=*/false);
        if (auto_arrange) position = FindAutoArrangeIndex(layer, MembersOf(group));
        if (in_basemap && !Supports<ILayerWrapper>(layer)) layer = ResolveMemberForGroup(layer, group);

        if (at_position) {
            insertion->InsertMember(layer, position++);
        } else {
            group->AddMember(layer);
        }
        NotifyBasemapOfChange(group, BasemapChange::MemberAdded, layer);
        added.push_back(layer);
    }
    return true;
}

HRESULT Map::MoveLayerEx(ILayer* source_group, ILayer* target_group, ILayer* layer, int32_t position) {
    if (!layer || (IsPartOfBasemap(target_group) && ContainsBasemapLayer(layer))) return E_INVALIDARG;
    LayerMove move;
    move.layer = UnwrapLayer(layer);
    if (Supports<ILayerWrapper>(layer)) move.wrapper = layer;
    move.source = ResolveStoredLayer(source_group);
    move.target = ResolveStoredLayer(target_group);
    if (!move.source && !move.target) return MoveLayer(move.layer, position);

    if (source_group && FindTopLevelLayerIndex(move.source) < 0) return E_INVALIDARG;
    if (target_group && FindTopLevelLayerIndex(move.target) < 0) return E_INVALIDARG;
    move.source_position = move.source ? FindLayerInGroup(move.layer, move.source, /*look_through=*/true)
                                       : FindTopLevelLayerIndex(move.layer);
    if (move.source_position < 0 || WouldCloseCycle(move.layer, move.target)) return E_INVALIDARG;
    if (move.StaysInGroup() && position == move.source_position) return S_OK;

    move.TakeMaskingFrom(move.source ? move.source.Get() : AsUnknown());
    CarryOutMove(move, target_group, position);
    return S_OK;
}

void Map::CarryOutMove(const LayerMove& move, ILayer* target_group, int32_t position) {
    if (position == -1) position = move.target ? MemberCount(move.target) : LayerCount();
    if (!move.target) {
        const ScopedValue silent(events_.suppressed, true);
        InsertLayer(move.layer, VARIANT_FALSE, position);
        move.GiveMaskingTo(AsUnknown());
    }

    const auto basemap = move.wrapper ? FindOwningBasemapLayer(move.source) : nullptr;
    const bool within_basemap = basemap && SameObject(basemap, FindOwningBasemapLayer(move.target));
    const BasemapUpdateHold hold(within_basemap ? basemap.Get() : nullptr);

    if (move.StaysInGroup()) {
        // A group puts the layer before the member that stands at the position while the layer is still in place.
        if (move.source_position < position) ++position;
    } else if (move.source) {
        ILayer* member = move.wrapper ? move.wrapper : move.layer;
        move.source->DeleteMember(member);
        NotifyBasemapOfChange(move.source, BasemapChange::MemberRemoved, member);
    } else {
        const ScopedValue silent(events_.suppressed, true);
        RemoveLayer(move.layer, /*detach=*/false);
    }
    if (move.target) {
        InsertIntoTargetGroup(move, position);
        MaskInTargetGroup(move, target_group);
    }
    if (!move.source) {
        // Leaving the top level has cut the layer's events off, though it is still in the map.
        RegisterGraphicsLayer(move.layer, /*attach=*/true);
        RegisterLayerWorkspaces(move.layer);
    }

    AssignLayerCaches();
    MarkFirstTwentyLayers();
    NotifyItemMoved(move.layer, position);
    RecalcFullExtent();
}

void Map::InsertIntoTargetGroup(const LayerMove& move, int32_t position) {
    IGroupLayer* target = move.target;
    const MaskingKeeper masking(target);
    const auto as_member = [&](ILayer* layer) {
        return IsPartOfBasemap(target) ? ResolveMemberForGroup(layer, target) : ComPtr<ILayer>(layer);
    };

    if (const auto insertion = As<IGroupLayerInsertion>(target)) {
        const auto member = move.wrapper && IsPartOfBasemap(target) ? move.wrapper : as_member(move.layer);
        if (move.StaysInGroup()) {
            insertion->MoveMember(member, position);
            NotifyBasemapOfChange(target, BasemapChange::MemberMoved, member, position);
        } else {
            insertion->InsertMember(member, position);
            NotifyBasemapOfChange(target, BasemapChange::MemberAdded, member);
        }
        return;
    }

    // A null keeps the layer's new place while it is taken out of its old one.
    LayerList order = MembersOf(target);
    InsertInto(order, position, nullptr);
    std::erase_if(order, [&](ILayer* member) { return member && SameObject(UnwrapLayer(member), move.layer); });
    target->ClearMembers();
    for (const auto& entry : order) {
        const auto member = as_member(entry ? entry : move.layer);
        target->AddMember(member);
        NotifyBasemapOfChange(target, BasemapChange::MemberAdded, member);
    }
}

void Map::MaskInTargetGroup(const LayerMove& move, ILayer* target_group) {
    const VARIANT_BOOL use_masking = Get(this, &ILayerMasking::get_UseMasking);
    move.GiveMaskingTo(move.target);
    if (const auto masking = move.target.As<ILayerMasking>()) masking->put_UseMasking(use_masking);

    const auto basemap = As<IBasemapLayer>(target_group);
    if (basemap && use_masking && Get(move.masks, &ISet::GetCount) > 0) {
        const auto counterpart = Get(basemap, &IBasemapLayer::GetMaskingCounterpart, move.layer);
        basemap->NoteChange(counterpart.As<ILayer>(), BasemapChange::MaskedLayerMovedIn, nullptr);
    }
}

}  // namespace oxar::carto

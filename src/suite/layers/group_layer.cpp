/*
 * Draws, alters and stores a list of layers as if it were one layer, and adapts that list for
 * basemaps. Draw splits the geography phase into passes, one for each symbol level when levels are
 * on. Each pass goes to DrawMembers, which walks from the last member to the first, so the first
 * ends up on top, and DrawMember sets the level and the mask around each member's own Draw.
 * Loading adds members through InsertMember, so its checks hold for stored groups too. Masking is
 * tied to the members and has to be cleared when they leave.
 */
#include "suite/layers/group_layer.h"

#include "oxar/carto/map.h"
#include "oxar/com/errors.h"
#include "oxar/suite/cancel.h"
#include "oxar/suite/geometry_helpers.h"
#include "suite/display/canvas.h"
#include "suite/layers/renderers.h"

namespace oxar::suite {
namespace {

constexpr int16_t kStreamVersion = 1;
// IsSupportedAtVersion compares against this: document version 3 is reported as unsupported, 4 as
// supported.
constexpr int32_t kFirstDocumentWithBasemaps = 4;

LayerList TreeOf(ILayer* layer) {
    LayerList tree;
    FindMatchingLayers(layer, ILayer::kIid, true, false, tree);
    return tree;
}

std::set<int32_t> LevelsOfTree(ILayer* layer) {
    // The plain level is seeded so that layers without symbol levels get a pass even if no
    // renderer names it. The set drops duplicates and runs upward: renderer levels 5, 2 and 5 add
    // two passes, 2 before 5.
    std::set<int32_t> levels = {kLevelOfPlainLayers};
    for (const auto& member : TreeOf(layer)) {
        CollectLevels(Get(member.As<ILabelledLayer>(), &ILabelledLayer::GetRenderer), levels);
    }
    return levels;
}

}  // namespace

LayerList::iterator GroupLayer::FindMember(ILayer* layer) {
    // Compares object identity, because one COM object can be reached through different interface
    // pointers.
    return std::find_if(members_.begin(), members_.end(), [&](ILayer* member) { return SameObject(member, layer); });
}

HRESULT GroupLayer::GetMemberCount(int32_t* count) {
    return CopyCountOut(members_, count);
}

HRESULT GroupLayer::GetMember(int32_t index, ILayer** layer) {
    return CopyItemOut(members_, index, layer);
}

HRESULT GroupLayer::InsertMember(ILayer* layer, int32_t position) {
    if (!layer) return E_POINTER;
    // Runs before the list changes, so a refused layer leaves the group as it was. A cycle would
    // send recursive calls such as Draw and SetSpatialReference round without end.
    for (const auto& inner : TreeOf(layer)) {
        if (SameObject(inner, AsUnknown())) return ReportError(E_INVALIDARG, u"a group cannot hold itself");
    }
    InsertAt(members_, position, layer);
    // Brings a late arrival into the system the other members were told to use. If the group was
    // given none, the layer keeps its own.
    if (draw_reference_) layer->SetSpatialReference(draw_reference_);
    return S_OK;
}

HRESULT GroupLayer::MoveMember(ILayer* layer, int32_t position) {
    const auto from = FindMember(layer);
    if (from == members_.end()) return E_INVALIDARG;
    // A position outside the list, such as -1, stands for the end.
    const auto to = HasIndex(members_, position) ? members_.begin() + position : members_.end();
    if (from < to) {
        std::rotate(from, from + 1, to);
    } else {
        // Members in between shift back by one: in A, B, C, D, moving D to position 1 gives A, D,
        // B, C.
        std::rotate(to, from, from + 1);
    }
    return S_OK;
}

HRESULT GroupLayer::DeleteMember(ILayer* layer) {
    // Keeps the layer alive to the end of the call, since erasing it from the list may drop the
    // last other reference.
    const ComPtr<ILayer> leaving = layer;
    // Recurses into nested groups. The search stops at the first group that reports S_OK, so a
    // layer held by two subgroups leaves only the first.
    const auto deletes = [&](ILayer* member) {
        const auto group = As<IGroupLayer>(member);
        return group && group->DeleteMember(leaving) == S_OK;
    };
    if (const auto found = FindMember(leaving); found != members_.end()) {
        members_.erase(found);
    } else if (std::none_of(members_.begin(), members_.end(), deletes)) {
        return E_INVALIDARG;
    }
    // Reached after a direct or a nested removal, so each group on the way up drops its own
    // masking for the layer.
    ClearMasking(leaving);
    return RemoveMaskingLayer(leaving);
}

HRESULT GroupLayer::ClearMembers() {
    members_.clear();
    return ClearMaskingLayers();
}

HRESULT GroupLayer::SetSpatialReference(ISpatialReference* reference) {
    for (const auto& member : members_) member->SetSpatialReference(reference);
    return LayerBase::SetSpatialReference(reference);
}

HRESULT GroupLayer::GetSpatialReference(ISpatialReference** reference) {
    OXAR_CLEAR_OUT(reference);
    for (const auto& member : members_) {
        if (const auto own = Get(member.As<IGeoDataset>(), &IGeoDataset::GetSpatialReference))
            return own.CopyTo(reference);
    }
    // With no reference found, the result is null and the call still succeeds.
    return S_OK;
}

/// Each member is projected by itself, since the first one's system may be unable to hold the others.
ComPtr<IEnvelope> GroupLayer::ExtentIn(ISpatialReference* reference) {
    WKSEnvelope bounds = WKSEnvelope::Empty();
    for (const auto& layer : TreeOf(this)) {
        // A nested group is passed over because the layers inside it are in the tree themselves.
        if (Supports<ILayerMembers>(layer)) continue;
        const auto extent = Get(layer.As<IGeoDataset>(), &IGeoDataset::GetExtent);
        // A layer whose extent cannot be projected is left out instead of failing the whole
        // extent.
        if (extent && SUCCEEDED(extent->Project(reference))) bounds.Union(BoundsOf(extent));
    }
    return MakeEnvelope(bounds, reference);
}

HRESULT GroupLayer::GetExtent(IEnvelope** extent) {
    return ExtentIn(Get(this, &IGeoDataset::GetSpatialReference)).CopyTo(extent);
}

HRESULT GroupLayer::GetAreaOfInterest(IEnvelope** area) {
    return draw_reference_ ? ExtentIn(draw_reference_).CopyTo(area) : GetExtent(area);
}

HRESULT GroupLayer::GetUsesFilter(VARIANT_BOOL* uses) {
    const auto uses_filter = [](ILayer* member) {
        return Get(member, &ILayer::GetVisible) && Get(As<IDisplayAdmin>(member), &IDisplayAdmin::GetUsesFilter);
    };
    // The group's own transparency is enough: 30 percent gives an opacity of 0.7. Hidden members
    // do not count.
    return CopyOut(settings_.effects.Opacity() < 1 || std::any_of(members_.begin(), members_.end(), uses_filter), uses);
}

HRESULT GroupLayer::GetSupportedDrawPhases(int32_t* phases) {
    // Must come first, since the loop only adds bits. An empty group reports 0 and so supports no
    // phase.
    OXAR_CLEAR_OUT(phases);
    for (const auto& member : members_) *phases |= Get(member, &ILayer::GetSupportedDrawPhases);
    return S_OK;
}

HRESULT GroupLayer::GetTipText(double x, double y, double tolerance, BSTR* text) {
    for (const auto& member : members_) {
        // Going from the front of the list means that the topmost layer with a tip wins.
        if (!Get(member, &ILayer::GetVisible) || !Get(member, &ILayer::GetShowTips)) continue;
        const BString tip = Get(member, &ILayer::GetTipText, x, y, tolerance);
        if (!tip.IsEmpty()) return CopyOut(tip, text);
    }
    return CopyOut(u"", text);
}

HRESULT GroupLayer::ExpandRegion(IScreenDisplay* display, IEnvelope* area) {
    if (!display || !area) return E_POINTER;
    const WKSEnvelope given = BoundsOf(area);
    for (const auto& member : members_) {
        // Each member widens a fresh copy of the given area, so margins do not pile up: two
        // members that each add 5 widen it by 5, not 10.
        const auto own = MakeEnvelope(given);
        const auto widening = member.As<ILayerRefreshArea>();
        if (widening && SUCCEEDED(widening->ExpandRegion(display, own))) area->Union(own);
    }
    return S_OK;
}

HRESULT GroupLayer::Draw(LayerPhase phase, IDisplay* display, ITrackCancel* tracker) {
    if (!display) return E_POINTER;
    if (phase != LayerPhase::Geography) return DrawMembers(phase, kAllDrawingLevels, display, tracker);

    // Only a see-through group needs a canvas of its own.
    std::optional<Canvas> canvas;
    // Declared after the canvas so that it is destroyed first, while the canvas it refers to still
    // exists.
    std::optional<SeeThroughScope> see_through;
    if (settings_.effects.Opacity() < 1 && canvas.emplace(display))
        see_through.emplace(*canvas, settings_.effects.Opacity());

    HRESULT result = S_OK;
    // A level other than kAllDrawingLevels was set from outside, usually by an enclosing group
    // that runs the passes itself, so only that one is drawn. Otherwise each level is finished
    // across all members before the next begins.
    for (const int32_t level : use_levels_&& level_ == kAllDrawingLevels ? LevelsOfTree(this) : std::set{level_}) {
        if (const HRESULT drawn = DrawMembers(phase, level, display, tracker); FAILED(drawn)) result = drawn;
    }
    return result;
}

/// A member that fails does not keep the others from drawing; the error text names each that did.
HRESULT GroupLayer::DrawMembers(LayerPhase phase, int32_t level, IDisplay* display, ITrackCancel* tracker) {
    HRESULT result = S_OK;
    std::u16string failures;
    const double scale = ViewportOf(display).Scale();
    // Iterates over a reversed copy, so a member that changes the group while drawing does not
    // upset the loop.
    for (const auto& member : LayerList(members_.rbegin(), members_.rend())) {
        if (IsCancelled(tracker)) break;
        const auto supported = static_cast<LayerPhase>(Get(member, &ILayer::GetSupportedDrawPhases));
        if (!IsShownAt(member, scale) || !HasPhase(supported, phase)) continue;
        if (const HRESULT drawn = DrawMember(member, phase, level, display, tracker); FAILED(drawn)) {
            result = drawn;
            // Taken before GetName is called, as a further call could replace the error text.
            const std::u16string reason = ErrorText();
            failures += (failures.empty() ? u"" : u"; ") + Get(member, &ILayer::GetName).Text() + u": " + reason;
        }
    }
    return FAILED(result) ? ReportError(result, failures) : S_OK;
}

HRESULT GroupLayer::DrawMember(ILayer* member, LayerPhase phase, int32_t level, IDisplay* display,
                               ITrackCancel* tracker) {
    if (phase != LayerPhase::Geography) return member->Draw(phase, display, tracker);
    if (const auto levelled = As<IDrawingLevel>(member)) {
        // A nested group takes the level here too, and its Draw then runs that single pass. A
        // layer without levels draws only in the plain pass, or it would be painted once for each
        // level.
        levelled->SetLevel(level);
    } else if (level != kAllDrawingLevels && level != kLevelOfPlainLayers) {
        return S_OK;
    }

    VARIANT_BOOL go = VARIANT_TRUE;
    const bool masked = MaskLayer(member, level, display, ReferenceFor(display), tracker, go);
    // Runs even when masking cleared `go` and nothing was drawn. Without the reset to all levels,
    // a later draw of the member alone would show just the last level.
    const ScopeExit cleanup([&] {
        if (masked) CleanupMasking(member, display);
        if (const auto levelled = As<IDrawingLevel>(member)) levelled->SetLevel(kAllDrawingLevels);
    });
    return go ? member->Draw(phase, display, tracker) : S_OK;
}

HRESULT GroupLayer::SaveContents(IStream* stream) {
    StreamWriter out(stream);
    out.Write(kStreamVersion, use_levels_, members_);
    // Masking follows the members, and LoadContents reads in the same order, so the layers exist
    // before their masking is restored.
    if (out.Ok()) out.Check(SaveLayerMasking(this, stream, FALSE));
    return out.Result();
}

HRESULT GroupLayer::LoadContents(IStream* stream) {
    ClearMembers();
    StreamReader in(stream);
    in.ReadVersion(kStreamVersion);
    for (int32_t left = in.Read(use_levels_).ReadCount(); left > 0 && in.Ok(); --left) {
        ComPtr<ILayer> member;
        // A member that comes back null is left out, and the loop goes on with the next as long as
        // the reader is in order.
        if (in.ReadOrSkip(member); member) in.Check(AddMember(member));
    }
    if (in.Ok()) in.Check(LoadLayerMasking(this, stream));
    return in.Result();
}

void GroupLayer::ShareContentsWith(GroupLayer& other) {
    other.settings_ = settings_;
    // Copies pointers, not layers: both groups then hold the same objects, and a change to a
    // member shows in both.
    other.members_ = members_;
    other.use_levels_ = use_levels_;
    Copy(this, &other);
}

HRESULT BasemapLayer::GetBoundMap(IMap** map) {
    return CopyOut(map_, map);
}

HRESULT BasemapLayer::IsSupportedAtVersion(int32_t document_version, VARIANT_BOOL* supported) {
    return CopyOut(document_version >= kFirstDocumentWithBasemaps, supported);
}

HRESULT BasemapLayer::GetSubstituteForVersion(int32_t, IUnknown** substitute) {
    const auto group = Make<GroupLayer>();
    // The blending switch, the clip and the map binding have no place in a plain group and are not
    // passed on.
    ShareContentsWith(*group);
    return CopyOut(group->AsUnknown(), substitute);
}

HRESULT BasemapLayer::SaveContents(IStream* stream) {
    OXAR_RETURN_IF_FAILED(GroupLayer::SaveContents(stream));
    // Written after the group's part and without a version number of its own, so LoadContents must
    // read it last.
    return StreamWriter(stream).Write(blended_).Result();
}

HRESULT BasemapLayer::LoadContents(IStream* stream) {
    OXAR_RETURN_IF_FAILED(GroupLayer::LoadContents(stream));
    return StreamReader(stream).Read(blended_).Result();
}

}  // namespace oxar::suite

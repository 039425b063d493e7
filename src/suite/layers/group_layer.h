/// Layers made of other layers.
#pragma once

#include "oxar/suite/basemap_layers.h"
#include "oxar/suite/renderers.h"
#include "platform/lamina/layer_masking.h"
#include "platform/quire/layer_search.h"
#include "suite/layers/layer_base.h"

namespace oxar::suite {

// A layer whose answers are mostly gathered from its members: phases are combined, extents are
// joined, and tips and the spatial reference come from the first member that offers one. List
// order is also drawing order, with index 0 on top. Masking comes from the LayerMasking mixin, and
// the group's part is to apply it around each member's draw and to clear it when members leave.
class GroupLayer
    : public Implements<LayerBase<IGroupLayerInsertion, IGroupLayer>, ILayerMembers, IDrawingLevel, ISymbolLevelSwitch,
                        ILayerRefreshArea, Mixin<LayerMasking>, Inherited<ILayerMasking>, Inherited<ILevelMasking>,
                        Inherited<ILevelMaskingController>, Inherited<ILayerMaskingAdmin>> {
public:
    OXAR_CLASS(GroupLayer, CLSID_GroupLayer);
    using Implements::Implements;

    // ILayer, IGeoDataset, IDisplayAdmin
    HRESULT GetSupportedDrawPhases(int32_t* phases) override;
    HRESULT GetTipText(double x, double y, double tolerance, BSTR* text) override;
    // Also tells each member, and passes null on as well. Results from members are not looked at.
    HRESULT SetSpatialReference(ISpatialReference* reference) override;
    HRESULT Draw(LayerPhase phase, IDisplay* display, ITrackCancel* tracker) override;
    /// That of the first member that has one.
    HRESULT GetSpatialReference(ISpatialReference** reference) override;
    HRESULT GetExtent(IEnvelope** extent) override;
    // Uses the reference the group was told to draw in, and falls back on GetExtent when there is
    // none.
    HRESULT GetAreaOfInterest(IEnvelope** area) override;
    HRESULT GetUsesFilter(VARIANT_BOOL* uses) override;

    // IGroupLayer, IGroupLayerInsertion, ILayerMembers
    HRESULT AddMember(ILayer* layer) override { return InsertMember(layer, -1); }
    // Also searches nested groups, and returns E_INVALIDARG when the layer is nowhere in them.
    HRESULT DeleteMember(ILayer* layer) override;
    HRESULT ClearMembers() override;
    // A position outside the list appends, which is how AddMember uses -1. Null gives E_POINTER,
    // and a layer whose tree contains this group is refused.
    HRESULT InsertMember(ILayer* layer, int32_t position) override;
    HRESULT MoveMember(ILayer* layer, int32_t position) override;
    HRESULT GetMemberCount(int32_t* count) override;
    HRESULT GetMember(int32_t index, ILayer** layer) override;

    // IDrawingLevel, ISymbolLevelSwitch, ILayerRefreshArea
    HRESULT GetLevel(int32_t* level) override { return CopyOut(level_, level); }
    // Lasts until the next call. An enclosing group sets it before each geography pass and puts
    // kAllDrawingLevels back afterwards.
    HRESULT SetLevel(int32_t level) override { return Store(level_, level); }
    HRESULT GetUseSymbolLevels(VARIANT_BOOL* use) override { return CopyOut(use_levels_, use); }
    HRESULT SetUseSymbolLevels(VARIANT_BOOL use) override { return Store(use_levels_, use); }
    // Members can differ in geometry type, so no single one would be true of the group.
    HRESULT GetLabelShapeType(int32_t* type) override {
        return CopyOut(static_cast<int32_t>(GeometryType::Mixed), type);
    }
    // Only ever grows the area, by the union of what the members ask for.
    HRESULT ExpandRegion(IScreenDisplay* display, IEnvelope* area) override;

protected:
    HRESULT LoadContents(IStream* stream) override;
    HRESULT SaveContents(IStream* stream) override;

    /// Gives another group the same settings, members and masking.
    void ShareContentsWith(GroupLayer& other);

private:
    // Looks at direct members only; the end iterator means not found.
    LayerList::iterator FindMember(ILayer* layer);
    ComPtr<IEnvelope> ExtentIn(ISpatialReference* reference);
    // Draws one level of one phase, skipping members that are hidden, out of scale or without that
    // phase.
    HRESULT DrawMembers(LayerPhase phase, int32_t level, IDisplay* display, ITrackCancel* tracker);
    HRESULT DrawMember(ILayer* member, LayerPhase phase, int32_t level, IDisplay* display, ITrackCancel* tracker);

    // Holds no null, since InsertMember refuses it and LoadContents passes over it.
    LayerList members_;
    bool use_levels_ = false;
    // State of the drawing under way, so it is not saved.
    int32_t level_ = kAllDrawingLevels;
};

/// A group that the map draws through its blender. It wraps no member and keeps no pictures, so each layer is its
/// own counterpart and changes need no work.
class BasemapLayer final
    : public Implements<GroupLayer, IBasemapLayer, IBasemapBinding, IBasemapKeepsMasking, IDocumentVersionSupport> {
public:
    OXAR_CLASS(BasemapLayer, CLSID_BasemapLayer);
    using Implements::Implements;

    // IBasemapLayer
    HRESULT NoteChange(ILayer*, BasemapChange, IVariantList*) override { return S_OK; }
    HRESULT NoteMapChange(IMap*, VARIANT_BOOL) override { return S_OK; }
    // Hands back the layer it was given, without checking that it is a member.
    HRESULT GetStoredCounterpart(ILayer* layer, ILayer** counterpart) override { return CopyOut(layer, counterpart); }
    HRESULT GetMaskingCounterpart(ILayer* layer, IUnknown** counterpart) override {
        return CopyOut(layer, counterpart);
    }
    HRESULT GetBlended(VARIANT_BOOL* blended) override { return CopyOut(blended_, blended); }
    HRESULT SetBlended(VARIANT_BOOL blended) override { return Store(blended_, blended); }

    // IBasemapBinding
    HRESULT BindToMap(IMap* map, int32_t) override { return Store(map_, map); }
    HRESULT GetBoundMap(IMap** map) override;
    HRESULT SetBlendClip(IGeometry* clip) override { return Store(blend_clip_, clip); }
    HRESULT GetBlendClip(IGeometry** clip) override { return blend_clip_.CopyTo(clip); }
    HRESULT GetHoldUpdates(VARIANT_BOOL* hold) override { return CopyOut(hold_updates_, hold); }
    HRESULT SetHoldUpdates(VARIANT_BOOL hold) override { return Store(hold_updates_, hold); }

    // IDocumentVersionSupport: older documents get a plain group.
    HRESULT IsSupportedAtVersion(int32_t document_version, VARIANT_BOOL* supported) override;
    // Ignores the version. The new group holds the same layer objects, not clones.
    HRESULT GetSubstituteForVersion(int32_t document_version, IUnknown** substitute) override;

private:
    HRESULT LoadContents(IStream* stream) override;
    HRESULT SaveContents(IStream* stream) override;

    // The only basemap setting that is saved; the hold switch, the map and the clip must be set
    // again after loading.
    bool blended_ = true;
    bool hold_updates_ = false;
    // Holds no reference, so the layer does not keep its map alive. Whoever binds it must bind
    // null or another map before this one goes away.
    IMap* map_ = nullptr;
    ComPtr<IGeometry> blend_clip_;
};

}  // namespace oxar::suite

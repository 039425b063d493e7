/// Basemap layers: groups that are drawn through the blender, and that hold wrappers in place of their members.

#include <algorithm>

#include "map/map.h"
#include "oxar/suite/blender.h"

namespace oxar::carto {

HRESULT Map::GetBlender(IUnknown** blender) {
    return display_.blender.CopyTo(blender);
}

HRESULT Map::SetBlender(IUnknown* blender) {
    return Store(display_.blender, As<IBaseMapBlender>(blender));
}

void Map::EnsureBlender() {
    if (!display_.blender) Create(CLSID_BaseMapBlender, display_.blender);
}

void Map::NotifyBlender() {
    if (display_.blender) display_.blender->StartCollection();
}

HRESULT Map::NotifyBasemapLayers(ILayer* layer, VARIANT_BOOL redraw) {
    const LayerList basemaps = CollectMatchingLayers(IBasemapLayer::kIid);
    for (const auto& basemap : basemaps) {
        if (!layer || SameObject(basemap, layer)) basemap.As<IBasemapLayer>()->NoteMapChange(this, redraw);
    }
    if (!basemaps.empty()) NotifyContentsChanged();
    return S_OK;
}

void Map::BindBasemapLayers(ILayer* layer, bool detach) {
    EnsureBlender();
    LayerList basemaps;
    FindMatchingLayers(layer, IBasemapLayer::kIid, /*recursive=*/true, /*only_valid=*/false, basemaps);
    for (const auto& basemap : basemaps) {
        if (const auto binding = basemap.As<IBasemapBinding>()) binding->BindToMap(detach ? nullptr : AsMap(), 0);
    }
}

void Map::BindLoadedBasemapLayers() {
    const LayerList basemaps = CollectMatchingLayers(IBasemapLayer::kIid);
    if (basemaps.empty()) return;
    for (ILayer* basemap : basemaps) BindBasemapLayers(basemap, /*detach=*/false);
    NotifyContentsChanged();
    RecalcFullExtent();
}

ComPtr<ILayer> Map::SubstituteBasemapLayer(ILayer* layer) {
    if (Supports<IBasemapLayer>(layer)) {
        const auto source = As<IBasemapSubstituteSource>(layer);
        return Get(source, &IBasemapSubstituteSource::GetBasemapProperty, kDynamicSubstituteProperty)
            .ToObject<ILayer>();
    }
    if (!Supports<IGroupLayer>(layer)) return nullptr;

    const auto insertion = As<IGroupLayerInsertion>(layer);
    int32_t position = 0;
    for (ILayer* member : MembersOf(layer)) {
        if (const auto substitute = SubstituteBasemapLayer(member); substitute && insertion) {
            insertion->DeleteMember(member);
            insertion->InsertMember(substitute, position);
        }
        ++position;
    }
    return nullptr;
}

ComPtr<IBasemapLayer> Map::FindOwningBasemapLayer(ILayer* layer) const {
    if (!layer) return nullptr;
    if (auto itself = As<IBasemapLayer>(layer)) return itself;

    LayerList basemaps;
    for (ILayer* entry : layers_) {
        FindMatchingLayers(entry, IBasemapLayer::kIid, /*recursive=*/true, /*only_valid=*/true, basemaps);
    }
    const bool is_wrapper = Supports<ILayerWrapper>(layer);
    for (const auto& basemap : basemaps) {
        LayerList inside;
        FindMatchingLayers(basemap, is_wrapper ? ILayerWrapper::kIid : IGroupLayer::kIid, /*recursive=*/true,
                           /*only_valid=*/true, inside, /*unwrap=*/!is_wrapper);
        if (std::any_of(inside.begin(), inside.end(),
                        [&](ILayer* candidate) { return SameObject(candidate, layer); })) {
            return basemap.As<IBasemapLayer>();
        }
    }
    return nullptr;
}

ComPtr<IGroupLayer> Map::ResolveStoredLayer(ILayer* layer) const {
    auto group = UnwrapLayer(layer).As<IGroupLayer>();
    if (!group || Supports<IBasemapLayer>(group)) return group;
    const auto owner = FindOwningBasemapLayer(group);
    return owner ? Get(owner, &IBasemapLayer::GetStoredCounterpart, group).As<IGroupLayer>() : group;
}

ComPtr<ILayer> Map::ResolveLayerArgument(ILayer* layer) const {
    if (Supports<IGroupLayer>(layer)) return ResolveStoredLayer(layer);
    return layer;
}

ComPtr<ILayer> Map::ResolveMemberForGroup(ILayer* layer, IGroupLayer* group) const {
    if (Supports<ILayerWrapper>(layer) && Supports<ILayerWrapper>(group)) return layer;
    const auto counterpart = Get(FindOwningBasemapLayer(group), &IBasemapLayer::GetStoredCounterpart, layer);
    return counterpart ? counterpart.Get() : layer;
}

void Map::NotifyBasemapOfChange(IGroupLayer* group, BasemapChange change, ILayer* layer, int32_t position) {
    // A basemap layer knows of changes to its own members.
    if (!layer || !Supports<ILayerWrapper>(group) || Supports<IBasemapLayer>(group)) return;
    const auto owner = FindOwningBasemapLayer(group);
    const auto details = Create<IVariantList>(CLSID_VariantList);
    if (!owner || !details) return;
    details->Add(Variant(As<IUnknown>(layer).Get()));
    if (change == BasemapChange::MemberMoved) details->Add(Variant(position));
    owner->NoteChange(group, change, details);
}

}  // namespace oxar::carto

/// Reading the map's layer tree.

#include <algorithm>

#include "framework/simple_enumerator.h"
#include "map/layer_tree.h"
#include "map/map.h"
#include "oxar/suite/geometry_helpers.h"

namespace oxar::carto {

int32_t Map::LayerCount() const {
    return static_cast<int32_t>(layers_.size());
}

HRESULT Map::GetLayerCount(int32_t* count) {
    return CopyOut(LayerCount(), count);
}

// The result is cleared before the index is checked, so a bad index leaves the caller with null
// and not with a stale pointer.
HRESULT Map::GetLayer(int32_t index, ILayer** layer) {
    OXAR_CLEAR_OUT(layer);
    if (index < 0 || index >= LayerCount()) return E_INVALIDARG;
    return layers_[index].CopyTo(layer);
}

HRESULT Map::GetLayers(IUID* filter, VARIANT_BOOL recursive, IEnumLayer** layers) {
    return GetBasemapLayers(filter, recursive, VARIANT_FALSE, layers);
}

HRESULT Map::GetBasemapLayers(IUID* filter, VARIANT_BOOL recursive, VARIANT_BOOL inside_basemaps, IEnumLayer** layers) {
    OXAR_CLEAR_OUT(layers);
    // Without a filter the interface is IUnknown, which every COM object answers, so the search
    // lets every layer through.
    IID iid = IUnknown::kIid;
    if (filter) {
        const auto identifier = As<IRawIdentifier>(filter);
        if (!identifier || FAILED(identifier->GetGuid(&iid))) return E_INVALIDARG;
    }
    LayerList found;
    for (ILayer* layer : layers_)
        FindMatchingLayers(layer, iid, recursive, /*only_valid=*/false, found, inside_basemaps);
    // The enumerator walks the layers as they were at this moment; later changes to the list do
    // not show in it.
    return EnumerateSnapshot(found, layers);
}

LayerList Map::CollectMatchingLayers(REFIID iid, bool with_graphics, bool unwrap) const {
    LayerList found;
    const auto collect = [&](ILayer* layer) {
        FindMatchingLayers(layer, iid, /*recursive=*/true, /*only_valid=*/false, found, unwrap);
    };
    // The basic graphics layer is not in layers_. It goes in first, ahead of the top layer.
    if (with_graphics && graphics_.basic) collect(graphics_.basic.As<ILayer>());
    std::for_each(layers_.begin(), layers_.end(), collect);
    return found;
}

// If the list holds a layer and then a group of a and b, a search for b gives 1, the index of the
// group. Members that wrap the layer count as well.
int32_t Map::FindTopLevelLayerIndex(ILayer* layer) const {
    if (!layer) return -1;
    for (int32_t index = 0; index < LayerCount(); ++index) {
        ILayer* entry = layers_[index];
        if (SameObject(entry, layer) || FindLayerInGroup(layer, entry, /*look_through=*/true) >= 0) return index;
    }
    return -1;
}

// If the layer itself is hidden, shown is false and parents_shown is true, without a look at the
// parents. Otherwise both say whether all parents are shown, so a visible layer in a hidden group
// gives false twice. An empty list of parents counts as shown.
HRESULT Map::IsLayerShownWithParents(ILayer* layer, VARIANT_BOOL* shown, VARIANT_BOOL* parents_shown) {
    if (!shown || !parents_shown) return E_POINTER;
    *shown = *parents_shown = VARIANT_FALSE;
    if (FindTopLevelLayerIndex(layer) < 0) return E_INVALIDARG;

    const double scale = MapScale();
    const auto is_shown = [scale](ILayer* candidate) { return IsLayerShownAtScale(candidate, scale); };
    if (!is_shown(layer)) {
        *parents_shown = VARIANT_TRUE;
        return S_OK;
    }
    const LayerList parents = CollectParents(this, layer);
    *shown = *parents_shown = ToVariantBool(std::all_of(parents.begin(), parents.end(), is_shown));
    return S_OK;
}

HRESULT Map::IsLayerShown(ILayer* layer, VARIANT_BOOL* shown) {
    VARIANT_BOOL parents_shown = VARIANT_FALSE;
    return IsLayerShownWithParents(layer, shown, &parents_shown);
}

bool Map::IsShownWithParents(ILayer* layer) {
    return Get(this, &IMapLayers::IsLayerShown, layer);
}

// False for an empty list and when the areas of interest are empty. InsertLayers takes a true
// answer as the sign that there is a view to keep.
bool Map::HasLayerWithExtent() const {
    return std::any_of(layers_.begin(), layers_.end(),
                       [](ILayer* layer) { return !BoundsOf(Get(layer, &ILayer::GetAreaOfInterest)).IsEmpty(); });
}

}  // namespace oxar::carto

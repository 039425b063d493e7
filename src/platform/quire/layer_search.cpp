/*
 * Searches trees of layers, where MembersOf gives the direct members of a layer and UnwrapLayer
 * looks behind a wrapper. Matches go into the caller's list as the search descends, so several
 * searches can fill one list; the map's version does this for one top-level layer after another.
 * CollectParents runs the other way round: it looks for one layer and keeps the groups passed on
 * the way to it.
 */
#include "platform/quire/layer_search.h"

#include "oxar/carto/map.h"
#include "oxar/com/properties.h"
#include "oxar/suite/basemap_layers.h"
#include "oxar/suite/graphics.h"

namespace oxar {
namespace {

bool Answers(IUnknown* object, REFIID iid) {
    ComPtr<IUnknown> face;
    return SUCCEEDED(object->QueryInterface(iid, face.PutVoid()));
}

/// Leaves in `path` the groups from `tree` down to the one that holds `wanted`.
bool FindPath(ILayer* tree, ILayer* wanted, LayerList& path) {
    // A match returns before the push, so the path never holds the wanted layer itself, and a
    // top-level layer leaves it empty.
    if (SameObject(tree, wanted) || SameObject(UnwrapLayer(tree), wanted)) return true;
    path.emplace_back(tree);
    for (const auto& member : MembersOf(tree)) {
        if (FindPath(member, wanted, path)) return true;
    }
    // Nothing below this group matched, so it comes off again and the next sibling finds the path
    // as it was.
    path.pop_back();
    return false;
}

}  // namespace

LayerList MembersOf(IUnknown* layer) {
    LayerList members;
    const auto group = As<ILayerMembers>(layer);
    const int32_t count = Get(group, &ILayerMembers::GetMemberCount);
    for (int32_t index = 0; index < count; ++index) {
        // A member that comes back null is left out, so positions in the list need not be the
        // group's own indexes.
        if (auto member = Get(group, &ILayerMembers::GetMember, index)) members.push_back(std::move(member));
    }
    return members;
}

ComPtr<ILayer> UnwrapLayer(ILayer* layer) {
    const auto wrapper = As<ILayerWrapper>(layer);
    // One wrapper is taken off, not a chain of them.
    return wrapper ? Get(wrapper, &ILayerWrapper::GetInnerLayer) : ComPtr<ILayer>(layer);
}

void FindMatchingLayers(ILayer* layer, REFIID iid, bool recursive, bool only_valid, LayerList& found, bool unwrap) {
    const ComPtr<ILayer> candidate = unwrap ? UnwrapLayer(layer) : ComPtr<ILayer>(layer);
    // With `only_valid`, an invalid group ends the search here, and its members are not looked at
    // even if they are valid.
    if (!candidate || (only_valid && !Get(candidate, &ILayer::GetValid))) return;
    if (Answers(candidate, iid)) found.push_back(candidate);
    if (!recursive) return;
    for (const auto& member : MembersOf(candidate)) FindMatchingLayers(member, iid, true, only_valid, found, unwrap);
}

void FindMatchingLayers(IMap* map, REFIID iid, bool recursive, bool only_valid, bool with_graphics, LayerList& found,
                        bool unwrap) {
    const auto search = [&](ILayer* layer) { FindMatchingLayers(layer, iid, recursive, only_valid, found, unwrap); };
    if (with_graphics) search(Get(map, &IMap::GetBasicGraphicsLayer).As<ILayer>());
    const int32_t count = Get(map, &IMap::GetLayerCount);
    for (int32_t index = 0; index < count; ++index) search(Get(map, &IMap::GetLayer, index));
}

LayerList CollectParents(IBasicMap* map, ILayer* layer) {
    LayerList parents;
    // For a null layer the count is 0, and the list stays empty.
    const int32_t count = layer ? Get(map, &IBasicMap::GetLayerCount) : 0;
    for (int32_t index = 0; index < count; ++index) {
        if (FindPath(Get(map, &IBasicMap::GetLayer, index), layer, parents)) break;
    }
    return parents;
}

}  // namespace oxar

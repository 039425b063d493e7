// Finding layers in a tree of groups and wrappers.
#pragma once

#include <vector>

#include "oxar/com/com_ptr.h"
#include "oxar/suite/layers.h"

namespace oxar {

struct IBasicMap;
struct IMap;

using LayerList = std::vector<ComPtr<ILayer>>;

/// The members of a layer, top first; none when it is not made of layers.
LayerList MembersOf(IUnknown* layer);

/// The layer that a wrapper stands for, or the layer itself.
ComPtr<ILayer> UnwrapLayer(ILayer* layer);

/// Appends the layers of a tree that answer an interface: a group before its members, members from the top.
/// `recursive` goes into groups. `only_valid` passes over layers that cannot reach their data. `unwrap` tests and
/// lists the layers that wrappers stand for instead of the wrappers.
void FindMatchingLayers(ILayer* layer, REFIID iid, bool recursive, bool only_valid, LayerList& found,
                        bool unwrap = false);

/// The same over all layers of a map, after its basic graphics layer when `with_graphics`.
void FindMatchingLayers(IMap* map, REFIID iid, bool recursive, bool only_valid, bool with_graphics, LayerList& found,
                        bool unwrap = false);

/// The groups that hold a layer, from the top-level one inwards. None for a top-level layer or a stranger.
LayerList CollectParents(IBasicMap* map, ILayer* layer);

}  // namespace oxar

/// Recognising a layer or a map in a copy of it.
#pragma once

#include "platform/quire/layer_search.h"

namespace oxar::carto {

/// Every layer of the map from the top, those inside groups and basemaps included. None for a null map.
LayerList AllLayersOf(IMap* map);

/// Whether two layers have the same name and class, and would look the same in a legend.
bool LayersMatch(ILayer* a, ILayer* b);

/// Whether two maps have the same name, and layers of the same names and classes in the same order.
bool MapsCorrespond(IMap* a, IMap* b);

/// Where the layer itself is in the list, or else the first one that matches it; the end when there is neither.
LayerList::const_iterator FindCounterpart(const LayerList& layers, ILayer* layer);

}  // namespace oxar::carto

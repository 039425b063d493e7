/// Questions about a layer and its members that need no map.
#pragma once

#include "oxar/suite/layers.h"
#include "platform/quire/layer_search.h"

namespace oxar::carto {

/// Rounds to two decimals, halves away from zero.
double RoundScaleForTest(double scale);

/// Whether the scale lies within the layer's limits. Every layer is visible at scale 0.
bool IsLayerVisibleAtScale(ILayer* layer, double scale);

/// Whether the layer is also switched on.
bool IsLayerShownAtScale(ILayer* layer, double scale);

/// The position of the member that is or holds `layer`, or with `look_through` wraps it; -1 when there is none.
int32_t FindLayerInGroup(ILayer* layer, IUnknown* group, bool look_through);

/// Where a layer belongs among others by its arrange key; on top when it has none.
int32_t FindAutoArrangeIndex(ILayer* layer, const LayerList& list);

/// Whether the layer or any layer inside it shows labels.
bool HasAnnotatedLayer(ILayer* layer);

/// Whether the layer shows something at this scale that must be redrawn with whatever lies beneath it.
bool IsLayerCacheAlwaysDirty(ILayer* layer, double scale);

}  // namespace oxar::carto

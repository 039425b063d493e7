/// What a layer contributes to the phases of a drawing. Wrappers answer for the layers they stand for.
#pragma once

#include <set>

#include "oxar/suite/layer_options.h"
#include "oxar/suite/layers.h"
#include "oxar/suite/symbols.h"

namespace oxar::carto {

bool SupportsPhase(ILayer* layer, LayerPhase phase);

/// Whether the layer shows labels; with `InTree`, whether it or a visible member at any depth does.
bool HasLayerDrawFlag(ILayer* layer);
bool HasLayerDrawFlagInTree(ILayer* layer);

/// Whether the layer's renderer draws in the annotation phase.
bool HasLayerOptionTwo(ILayer* layer);

LayerDrawKind GetLayerDrawKind(ILayer* layer);

/// Whether the layer is visible, and with it the layer that it may follow.
bool IsDrawKindLayerShown(ILayer* layer);

/// Whether the layer, or any layer of a group, has a selection that is not empty.
bool LayerHasSelectedFeatures(ILayer* layer);

/// The size of a marker, or the width of a line or of a fill's outline, in points; `fallback` for anything else.
double SymbolSize(ISymbol* symbol, double fallback);

/// Adds the symbol levels that the layer, or the layers of a group, draw at.
void CollectLayerLevels(std::set<int32_t>& levels, ILayer* layer);

}  // namespace oxar::carto

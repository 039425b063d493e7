/// The symbols that a layer draws with, and how large they are.
#pragma once

#include <vector>

#include "oxar/suite/display.h"
#include "oxar/suite/layers.h"
#include "oxar/suite/symbols.h"

namespace oxar::carto {

/// The symbols of the legend classes of a layer or renderer, in legend order.
std::vector<ComPtr<ISymbol>> LegendSymbols(IUnknown* source);

/// A marker's size or a line's width in map units; in pixels on a display without a transformation.
double GetSymbolSize(IDisplay* display, ISymbol* symbol);

/// The largest such size among the symbols of the layer's renderer; 0 when it has none.
double GetLayerMaxSymbolSize(ILayer* layer, IDisplay* display);

}  // namespace oxar::carto

/*
 * Finds how large symbols are drawn, so that a layer's widest one is known. A layer's renderer
 * yields its legend symbols, each is measured for the given display, and the largest size wins.
 */
#include "map/symbol_size.h"

#include <algorithm>

#include "framework/device.h"
#include "oxar/com/properties.h"
#include "oxar/suite/legend_info.h"
#include "oxar/suite/renderers.h"
#include "platform/lamina/legends.h"

namespace oxar::carto {

std::vector<ComPtr<ISymbol>> LegendSymbols(IUnknown* source) {
    std::vector<ComPtr<ISymbol>> symbols;
    for (ILegendClass* legend_class : LegendClassesOf(source)) {
        // Classes without a symbol are skipped, so the result holds no nulls.
        if (auto symbol = Get(legend_class, &ILegendClass::GetSymbol)) symbols.push_back(std::move(symbol));
    }
    return symbols;
}

double GetSymbolSize(IDisplay* display, ISymbol* symbol) {
    const auto fill = As<IFillSymbol>(symbol);
    // A fill is measured by the width of its outline.
    const auto line = fill ? Get(fill, &IFillSymbol::GetOutline) : As<ILineSymbol>(symbol);
    const double points =
        line ? Get(line, &ILineSymbol::GetWidth) : Get(As<IMarkerSymbol>(symbol), &IMarkerSymbol::GetSize);
    if (points == 0) return 0;
    if (const auto transformation = Get(display, &IDisplay::GetTransformation)) {
        // With a transformation the size is in map units; without one, below, it is in pixels, so
        // 12 points at 96 dots per inch give 12 * 96 / 72 = 16.
        return Get(transformation, &IDisplayTransformation::FromPoints, points);
    }
    return points * GetDeviceDpiY(FromOleHandle<HDC>(Get(display, &IDisplay::GetDeviceContext))) / kPointsPerInch;
}

double GetLayerMaxSymbolSize(ILayer* layer, IDisplay* display) {
    // Stays 0 when there are no symbols.
    double largest = 0;
    for (ISymbol* symbol : LegendSymbols(Get(As<ILabelledLayer>(layer), &ILabelledLayer::GetRenderer))) {
        largest = std::max(largest, GetSymbolSize(display, symbol));
    }
    return largest;
}

}  // namespace oxar::carto

/*
 * Gathers into one list the object map entries of the colours, the colour ramp, the line, fill,
 * marker and text symbols, the numeric format and the text property objects.
 */
#include "suite/module/classes.h"

#include "suite/symbols/numeric_format.h"
#include "suite/symbols/property_objects.h"
#include "suite/symbols/shape_symbols.h"
#include "suite/symbols/text_symbol.h"

namespace oxar::suite {

// Entry takes the class itself, so a new class needs its header included above.
ObjectMapEntries SymbolClasses() {
    return {
        Entry<RgbColor>(),
        Entry<TwoColorRamp>(),
        Entry<SimpleLineSymbol>(),
        Entry<SimpleFillSymbol>(),
        Entry<MultiLayerFillSymbol>(),
        Entry<SimpleMarkerSymbol>(),
        Entry<CharacterMarkerSymbol>(),
        Entry<TextSymbol>(),
        Entry<NumericFormat>(),
        Entry<TextSizeProperty>(),
        Entry<FontNameProperty>(),
        Entry<BoldProperty>(),
        Entry<ItalicProperty>(),
        Entry<UnderlineProperty>(),
        Entry<ColorProperty>(),
    };
}

}  // namespace oxar::suite

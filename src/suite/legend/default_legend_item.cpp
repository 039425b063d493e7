/*
 * Sets up a legend item with its default symbols and rebuilds its elements when asked. Rebuild
 * gathers the patch shapes, the scale and the fade into one style, has the column built from it
 * and keeps the result, which GetElements then hands out. A new layer therefore shows nothing
 * until the next Rebuild.
 */
#include "suite/legend/default_legend_item.h"

#include <algorithm>

#include "framework/simple_enumerator.h"
#include "oxar/carto/legend.h"
#include "oxar/suite/symbol_helpers.h"
#include "suite/layers/legend_objects.h"
#include "suite/legend/item_column.h"

namespace oxar::suite {
namespace {

constexpr double kNameSize = 12;
constexpr double kHeadingSize = 10;
constexpr double kLabelSize = 10;
constexpr double kDescriptionSize = 8;

/// `turn_on` is the font's setter for bold or italic.
ComPtr<ITextSymbol> EmphasisedSymbol(double size, HRESULT (IFont::*turn_on)(BOOL)) {
    const auto symbol = MakeTextSymbol(kBlack, size);
    // A symbol whose font offers no IFont is returned plain, without the emphasis.
    if (const auto font = Get(symbol, &ITextSymbol::GetFont).As<IFont>()) {
        (font.Get()->*turn_on)(TRUE);
        symbol->SetFont(font.As<IFontDisp>());
    }
    return symbol;
}

}  // namespace

DefaultLegendItem::DefaultLegendItem(IUnknown* outer) : PlainObject(outer) {
    settings_.name_symbol = EmphasisedSymbol(kNameSize, &IFont::SetBold);
    settings_.heading_symbol = EmphasisedSymbol(kHeadingSize, &IFont::SetItalic);
    // These are the fallbacks for a class whose own format names no symbol for its label or
    // description.
    settings_.class_format = Make<LegendClassFormat>();
    settings_.class_format->SetLabelSymbol(MakeTextSymbol(kBlack, kLabelSize));
    settings_.class_format->SetDescriptionSymbol(MakeTextSymbol(kBlack, kDescriptionSize));
}

HRESULT DefaultLegendItem::SetLayer(ILayer* layer) {
    // The old elements show the former layer, so they go before the new one is stored. RebindLayer
    // alone would keep them.
    elements_.clear();
    return RebindLayer(layer);
}

HRESULT DefaultLegendItem::Rebuild(IDisplay* display, ILegendFormat* format) {
    if (!display || !format) return E_INVALIDARG;
    return Guarded([&] {
        // A scale ratio that was never set is 0 and counts as 1. A transparency of 30 becomes a
        // fade of 0.3; disabled effects give 0.
        const PatchStyle style{.area = Get(format, &ILegendFormat::GetAreaPatch),
                               .line = Get(format, &ILegendFormat::GetLinePatch),
                               .size_factor = scale_ratio_ > 0 ? scale_ratio_ : 1,
                               .fade = effects_.enabled ? std::clamp(effects_.transparency / 100.0, 0.0, 1.0) : 0};
        // The column is complete before it replaces the old one.
        return Store(elements_, BuildItemColumn(settings_, style, format, display));
    });
}

HRESULT DefaultLegendItem::GetElements(IEnumElement** elements) {
    return EnumerateSnapshot(elements_, elements);
}

}  // namespace oxar::suite

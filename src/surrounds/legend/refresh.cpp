/// Bringing the title and the items up to date before a layout.

#include "oxar/carto/map_admin.h"
#include "oxar/carto/map_contents.h"
#include "oxar/suite/layer_options.h"
#include "platform/lamina/elements.h"
#include "platform/lamina/legends.h"
#include "resources/texts.h"
#include "surrounds/legend/feature_counts.h"
#include "surrounds/legend/legend.h"

namespace oxar::carto {
namespace {

bool LayerScalesSymbols(ILegendItem* item) {
    return Get(Get(item, &ILegendItem::GetLayer).As<IFeatureLayer>(), &IFeatureLayer::GetScaleSymbols);
}

// An item without a layer counts as not shown.
bool IsLayerShown(IMap* map, ILayer* layer) {
    return layer && Get(As<IMapLayers>(map), &IMapLayers::IsLayerShown, layer);
}

void SwitchOffLayout(IUnknown* object) {
    if (const auto layout = As<ITextLayoutSwitch>(object)) layout->SetLayoutSwitch(VARIANT_FALSE);
}

/// A text at the origin; one that `wraps` is a paragraph, at first as wide as its text.
ComPtr<IElement> MakeTitleElement(BSTR text, ITextSymbol* symbol, bool wraps, IDisplay* display) {
    auto element = Create<IElement>(wraps ? CLSID_ParagraphTextElement : CLSID_TextElement);
    const auto title = element.As<ITextElement>();
    if (!title) return nullptr;
    if (wraps) {
        SwitchOffLayout(element);
        SwitchOffLayout(symbol);
        if (const auto frame = element.As<IElementFrame>()) frame->SetBorder(nullptr);
    }
    title->SetText(text);
    title->SetSymbol(symbol);
    // Text, symbol and display are in place before the geometry is set, because the paragraph's
    // envelope is measured with the element's own symbol on that display.
    element->Activate(display);
    if (wraps) {
        element->SetGeometry(
            MakeEnvelope(CalcParagraphEnvelope(Get(title, &ITextElement::GetSymbol), 0, display, /*fill_width=*/true)));
    } else {
        element->SetGeometry(MakePoint({0, 0}));
    }
    return element;
}

}  // namespace

// Works in a fixed order: direction and title first, then for each shown item its scale, effects
// and counts, and the rebuild last, so that the rebuild sees them all. Hidden items are skipped
// and keep their earlier state.
void Legend::RefreshLegendItems() {
    // The flag is set as it is tested, so the direction is given once until something clears the
    // flag. `Load` sets it because stored items carry theirs.
    if (!std::exchange(reading_direction_applied_, true)) ApplyReadingDirection();
    RefreshTitleElement();

    for (ILegendItem* item : Items()) {
        if (!IsLegendItemShown(item)) continue;
        if (const auto scaled = As<ILegendItemScale>(item))
            scaled->SetScaleRatio(following_.reference_scale && LayerScalesSymbols(item) ? ScaleRatio() : 0);
        PropagateGroupSwitches(item);
        // A cancelled count ends the whole refresh: this item and those after it are not rebuilt.
        if (!UpdateDynamicLegendItem(item)) return;
        item->Rebuild(measure_display_, format_);
    }
}

// Without a map, or when visibility is not followed, all items count as shown.
bool Legend::IsLegendItemShown(ILegendItem* item) const {
    return !following_.visibility || !BoundMap() || IsLayerShown(BoundMap(), Get(item, &ILegendItem::GetLayer));
}

void Legend::ApplyReadingDirection() {
    if (const auto symbol = Get(format_, &ILegendFormat::GetTitleSymbol)) {
        symbol->SetHorizontalAlignment(right_to_left_ ? HorizontalAlignment::Right : HorizontalAlignment::Left);
        symbol->SetRightToLeft(ToVariantBool(right_to_left_ != VARIANT_FALSE));
        // The changed symbol is handed back to the format, as it may have been a copy.
        format_->SetTitleSymbol(symbol);
    }
    for (const LegendItemEntry& entry : items_) GiveReadingDirection(entry.item);
}

void Legend::GiveReadingDirection(ILegendItem* item) const {
    if (const auto direction = As<ILegendItemDirection>(item)) direction->SetRightToLeft(right_to_left_);
}

void Legend::RefreshTitleElement() {
    // Cleared first, so that each early return below leaves the legend without a title element.
    title_element_.Reset();
    auto symbol = Get(format_, &ILegendFormat::GetTitleSymbol);
    // A legend without items shows a title even if the format hides it. The default text is stored
    // in `title_` and so stays when items are added later.
    if (items_.empty()) {
        // Without a title there would be nothing on the page to see or to take hold of.
        if (title_.empty()) title_ = LoadText(TextId::LegendTitle);
        if (!symbol) symbol = Create<ITextSymbol>(CLSID_TextSymbol);
    } else if (!Get(format_, &ILegendFormat::GetShowTitle)) {
        return;
    }
    if (title_.empty() || !symbol) return;

    BString text(title_);
    // Dynamic text is worked out in a local; `title_` keeps the unformatted text for the next
    // refresh.
    if (const auto parser = Get(this, &Legend::GetParser)) text = Get(parser, &IDynamicTextFormatter::Format, text);
    title_element_ = MakeTitleElement(text, symbol, FormatHasFixedFrame(), measure_display_);
}

/// Gives the item each effect of the outermost group around its layer that has it, or else of the layer itself.
void Legend::PropagateGroupSwitches(ILegendItem* item) const {
    const auto effects = As<ILayerEffects>(item);
    if (!effects) return;

    LayerList lineage;
    // With the map switch off the lineage stays empty, and all three effects are set to 0, which
    // clears those from an earlier refresh.
    if (const auto layer = Get(item, &ILegendItem::GetLayer); layer && MapSwitch()) {
        lineage = CollectParents(As<IBasicMap>(BoundMap()), layer);
        // The layer comes after its parents, so it is the last to be asked.
        lineage.push_back(layer);
    }
    const auto outermost = [&](auto getter) -> int16_t {
        for (ILayer* layer : lineage) {
            // Zero means the layer lacks the effect. A group at 30 over a layer at 50 gives 30; a
            // group at 0 gives 50. The search runs anew for each effect, so brightness may come
            // from a group and transparency from the layer.
            if (const int16_t percent = Get(As<ILayerEffects>(layer), getter)) return percent;
        }
        return 0;
    };
    effects->SetBrightness(outermost(&ILayerEffects::GetBrightness));
    effects->SetContrast(outermost(&ILayerEffects::GetContrast));
    effects->SetTransparency(outermost(&ILayerEffects::GetTransparency));
}

/// False when the user has cancelled the count.
bool Legend::UpdateDynamicLegendItem(ILegendItem* item) {
    const ComPtr<IMap> map = BoundMap();
    if (!map || CountingModeOf(item) == DynamicLegendMode::Off) return true;
    const auto layer = Get(item, &ILegendItem::GetLayer);
    if (!Get(layer.As<IDynamicLegendLayer>(), &IDynamicLegendLayer::GetSupportsDynamicLegend)) return true;
    if (!IsLayerShown(map, layer)) {
        // A hidden layer is not counted, and its old counts are cleared rather than left to go
        // stale.
        ClearCounts(layer.As<ILegendInfo>());
        return true;
    }

    // Held in locals, like the map, so that both outlive whatever happens during the count.
    const ComPtr<IStatusBar> status_bar = connection_.status_bar;
    if (!CountFeatures(map, item, status_bar)) return false;
    // Tells listeners about the new counts; the item itself is rebuilt after this returns.
    FireSurroundChanged();
    return true;
}

}  // namespace oxar::carto

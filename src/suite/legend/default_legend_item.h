/*
 * Keeps what a legend shows for one layer and turns it into elements on demand. The setters store
 * their values without laying anything out; Rebuild reads them together with the scale ratio and
 * the effects, and replaces the elements that GetElements returns. A changed setting is thus seen
 * only after another Rebuild. The user's choices sit apart in ItemSettings, because they alone are
 * passed on by Describe.
 */
#pragma once

#include "oxar/suite/elements.h"
#include "oxar/suite/layer_options.h"
#include "oxar/suite/layers.h"
#include "oxar/suite/legend_info.h"
#include "oxar/suite/legend_items.h"
#include "suite/layers/plain_object.h"

namespace oxar::suite {

/// What an item's user has chosen, and is saved with it.
struct ItemSettings {
    ComPtr<ILayer> layer;
    ComPtr<ITextSymbol> name_symbol;
    ComPtr<ITextSymbol> heading_symbol;
    // Used property by property, wherever a class's own format leaves a symbol or a patch size
    // open.
    ComPtr<ILegendClassFormat> class_format;
    bool shows_name = false;
    // Mirrors the column: each distance along a row is then counted to the left of x = 0.
    bool right_to_left = false;
    bool starts_column = false;
    int16_t column_count = 1;
    // Leaves out classes whose feature count is exactly 0. A group that loses all its rows this
    // way loses its heading too.
    bool hides_empty_classes = false;
    // Adds the count to the label, as in "Roads (12)", unless the class is uncounted.
    bool shows_counts = false;
    bool counts_in_view = true;
};

/// The layer's name and its groups' headings as text elements, and a group element for each class.
class DefaultLegendItem final
    : public PlainObject<DefaultLegendItem, ILegendItem, ILegendItemAdmin, ILegendItemDirection, ILegendItemScale,
                         IDynamicLegendItem, ILayerEffects> {
public:
    OXAR_CLASS(DefaultLegendItem, CLSID_DefaultLegendItem);
    explicit DefaultLegendItem(IUnknown* outer = nullptr);

    // ILegendItem
    HRESULT AcceptsLayer(ILayer* layer, VARIANT_BOOL* accepts) override {
        // A layer is suitable if it can describe its own legend, whatever kind of layer it is.
        return CopyOut(Supports<ILegendInfo>(layer), accepts);
    }
    // Hands out the layer itself, not a copy.
    HRESULT GetLayer(ILayer** layer) override { return settings_.layer.CopyTo(layer); }
    HRESULT SetLayer(ILayer* layer) override;
    HRESULT GetShowsName(VARIANT_BOOL* shows) override { return CopyOut(settings_.shows_name, shows); }
    HRESULT SetShowsName(VARIANT_BOOL shows) override { return Store(settings_.shows_name, shows); }
    // Symbols are cloned on the way out and on the way in, so a caller who goes on editing one
    // does not change the item.
    HRESULT GetNameSymbol(ITextSymbol** symbol) override { return CloneOf(settings_.name_symbol).CopyTo(symbol); }
    HRESULT SetNameSymbol(ITextSymbol* symbol) override { return Store(settings_.name_symbol, CloneOf(symbol)); }
    HRESULT GetHeadingSymbol(ITextSymbol** symbol) override { return CloneOf(settings_.heading_symbol).CopyTo(symbol); }
    HRESULT SetHeadingSymbol(ITextSymbol* symbol) override { return Store(settings_.heading_symbol, CloneOf(symbol)); }
    // Unlike the symbols, the format is shared with the caller, and it has no setter: changes are
    // made on the returned object and show at the next Rebuild.
    HRESULT GetClassFormat(ILegendClassFormat** format) override { return settings_.class_format.CopyTo(format); }
    HRESULT GetStartsColumn(VARIANT_BOOL* starts) override { return CopyOut(settings_.starts_column, starts); }
    HRESULT SetStartsColumn(VARIANT_BOOL starts) override { return Store(settings_.starts_column, starts); }
    HRESULT GetColumnCount(int16_t* count) override { return CopyOut(settings_.column_count, count); }
    HRESULT SetColumnCount(int16_t count) override {
        // A count of 0 is refused and the former one stays.
        return count < 1 ? E_INVALIDARG : Store(settings_.column_count, count);
    }
    HRESULT Rebuild(IDisplay* display, ILegendFormat* format) override;
    HRESULT GetElements(IEnumElement** elements) override;

    // ILegendItemAdmin, ILegendItemDirection, ILegendItemScale
    HRESULT RebindLayer(ILayer* layer) override { return Store(settings_.layer, layer); }
    HRESULT SetRightToLeft(VARIANT_BOOL right_to_left) override {
        return Store(settings_.right_to_left, right_to_left);
    }
    // Any ratio is stored; Rebuild reads zero and negative ones as 1.
    HRESULT SetScaleRatio(double ratio) override { return Store(scale_ratio_, ratio); }

    // IDynamicLegendItem
    HRESULT GetHidesEmptyClasses(VARIANT_BOOL* hides) override { return CopyOut(settings_.hides_empty_classes, hides); }
    HRESULT SetHidesEmptyClasses(VARIANT_BOOL hides) override { return Store(settings_.hides_empty_classes, hides); }
    HRESULT GetShowsCounts(VARIANT_BOOL* shows) override { return CopyOut(settings_.shows_counts, shows); }
    HRESULT SetShowsCounts(VARIANT_BOOL shows) override { return Store(settings_.shows_counts, shows); }
    HRESULT GetCountsInView(VARIANT_BOOL* in_view) override { return CopyOut(settings_.counts_in_view, in_view); }
    HRESULT SetCountsInView(VARIANT_BOOL in_view) override { return Store(settings_.counts_in_view, in_view); }

    // ILayerEffects. Like the features that they stand for, patches show only the transparency.
    HRESULT GetEffectsEnabled(VARIANT_BOOL* enabled) override { return CopyOut(effects_.enabled, enabled); }
    HRESULT SetEffectsEnabled(VARIANT_BOOL enabled) override { return Store(effects_.enabled, enabled); }
    HRESULT GetBrightness(int16_t* percent) override { return CopyOut(effects_.brightness, percent); }
    HRESULT SetBrightness(int16_t percent) override { return Store(effects_.brightness, percent); }
    HRESULT GetTransparency(int16_t* percent) override { return CopyOut(effects_.transparency, percent); }
    // Stored unchecked, since Rebuild limits it: 150 counts as fully transparent and -20 as
    // opaque.
    HRESULT SetTransparency(int16_t percent) override { return Store(effects_.transparency, percent); }
    HRESULT GetContrast(int16_t* percent) override { return CopyOut(effects_.contrast, percent); }
    HRESULT SetContrast(int16_t percent) override { return Store(effects_.contrast, percent); }

    // A field added to ItemSettings must be listed here too, or it is not passed on with the rest.
    void Describe(auto& fields) {
        ItemSettings& s = settings_;
        fields(s.layer, s.name_symbol, s.heading_symbol, s.class_format, s.shows_name, s.right_to_left, s.starts_column,
               s.column_count, s.hides_empty_classes, s.shows_counts, s.counts_in_view);
    }

private:
    // Enabled by default, yet without effect at first, as a transparency of 0 fades nothing.
    struct Effects {
        bool enabled = true;
        int16_t brightness = 0;
        int16_t transparency = 0;
        int16_t contrast = 0;
    };

    ItemSettings settings_;
    // The legend sets these before each rebuild, so they are not saved.
    double scale_ratio_ = 0;
    Effects effects_;
    // The result of the last Rebuild, replaced as a whole. Empty before the first one and after
    // SetLayer.
    std::vector<ComPtr<IElement>> elements_;
};

}  // namespace oxar::suite

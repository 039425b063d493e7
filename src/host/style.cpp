/*
 * Dresses feature layers by giving them renderers, label classes and definition clauses. Both
 * public functions build a SymbolMaker for each layer, which turns a tint and the typed colours
 * into a marker, line or fill symbol to suit the layer's shapes. ApplyDefaultStyle draws a whole
 * layer with one symbol, while ApplyStyle changes only what its options name. ApplyStyle checks
 * and sets the clause before it touches colours or labels, so the values to colour by are searched
 * for in layers that are already narrowed.
 */
#include "host/style.h"

#include <algorithm>
#include <array>
#include <map>

#include "host/failure.h"
#include "host/sources.h"
#include "host/values.h"
#include "oxar/suite/data_helpers.h"
#include "oxar/suite/geometry.h"
#include "oxar/suite/geometry_helpers.h"
#include "oxar/suite/labeling.h"
#include "oxar/suite/renderers.h"
#include "oxar/suite/symbol_helpers.h"

namespace oxar::host {
namespace {

using Color = std::optional<OLE_COLOR>;

/// Light tints that are easy to tell apart and leave dark labels readable.
constexpr std::array kTints = {
    MakeRgb(217, 230, 195), MakeRgb(250, 227, 173), MakeRgb(240, 196, 180), MakeRgb(200, 194, 226),
    MakeRgb(178, 216, 205), MakeRgb(246, 208, 222), MakeRgb(226, 209, 180), MakeRgb(182, 207, 232),
    MakeRgb(244, 243, 181), MakeRgb(186, 214, 160), MakeRgb(247, 197, 146), MakeRgb(214, 214, 214),
};
constexpr OLE_COLOR kBackdrop = MakeRgb(238, 238, 236);
constexpr OLE_COLOR kOutline = MakeRgb(96, 96, 96);
constexpr OLE_COLOR kLabelInk = MakeRgb(40, 40, 40);
constexpr double kMarkerPoints = 5;
constexpr double kLabelPoints = 9;
constexpr double kHaloPoints = 1;

/// Moves a colour `factor` times as far from white.
OLE_COLOR Deepen(OLE_COLOR color, double factor) {
    // Works on the distance from 255: with factor 3 a channel of 217 is 38 away, and becomes 255 -
    // 114 = 141. A factor below 1 makes the colour paler, and a large one stops at 0, since a
    // negative number must not reach the cast to BYTE.
    const auto channel = [&](int shift) {
        return static_cast<BYTE>(std::max(0.0, 255 - factor * (255 - (color >> shift & 0xFF))));
    };
    return MakeRgb(channel(0), channel(8), channel(16));
}

/// After each round through the tints comes a deeper one, so that several dozen classes can be told apart.
OLE_COLOR Tint(size_t number) {
    // The remainder picks the tint and the quotient its depth. Number 12 is the first tint again
    // at depth 1.7, so its red goes from 217 to 190. Numbers 24 to 35 are paler than the plain
    // tints, and number 48 starts over with the colours of number 0.
    constexpr std::array kDepths = {1.0, 1.7, 0.5, 2.4};
    return Deepen(kTints[number % kTints.size()], kDepths[number / kTints.size() % kDepths.size()]);
}

/// Makes the symbols of one layer.
class SymbolMaker {
public:
    SymbolMaker(IFeatureLayer* layer, double line_points) : type_(ShownShapeType(layer)), width_(line_points) {}

    /// Colours that `style` gives hold over the tint and the usual outline.
    ComPtr<ISymbol> Make(OLE_COLOR tint, const StyleOptions& style) const {
        const OLE_COLOR strong = Deepen(tint, 3);  // A tint is too pale for a thin line or a small dot.
        // An option's text is parsed only when the symbol at hand asks for that colour. A line has
        // no fill, so its tint goes to the stroke and `style.fill` is not read.
        const auto fill = [&](Color usual) { return style.fill.empty() ? usual : ParseColor("--fill", style.fill); };
        const auto stroke = [&](Color usual) {
            return style.stroke.empty() ? usual : ParseColor("--stroke", style.stroke);
        };
        switch (type_) {
            case GeometryType::Point:
            case GeometryType::Multipoint:
                return MakeMarkerSymbol(fill(strong), kMarkerPoints, stroke(kOutline), width_).As<ISymbol>();
            case GeometryType::Polyline: return MakeLineSymbol(stroke(strong), width_).As<ISymbol>();
            default: return MakeFillSymbol(fill(tint), stroke(kOutline), width_).As<ISymbol>();
        }
    }

private:
    GeometryType type_;
    double width_;
};

void DrawAllAlike(ILabelledLayer* layer, ISymbol* symbol) {
    const auto renderer = Require<ISimpleRenderer>(CLSID_SimpleRenderer);
    renderer->SetSymbol(symbol);
    layer->SetRenderer(renderer.As<IFeatureRenderer>());
}

/// The field's values as texts: numbers in their order, texts in theirs, and last the empty text for nulls.
std::vector<std::u16string> DistinctValues(IFeatureLayer* layer, const std::string& field) {
    // The field is checked before the search, so a wrong name or the shape field fails under
    // --color-by. The index stays good for the features because the filter names the field without
    // moving it.
    const int32_t index = RequireValueField(Get(layer, &IFeatureLayer::GetFeatureClass), "--color-by", field);
    const auto filter = MakeQueryFilter(u"");
    filter->SetSubFields(BString(ToUtf16(field)));
    ComPtr<IFeatureCursor> cursor;
    Check(layer->Search(filter, VARIANT_TRUE, cursor.Put()), "--color-by");

    // The key sorts by three things in turn: empty texts after all others, then the number, then
    // the text. Numbers 9 and 10 come in that order, though as texts "10" would be first. Texts
    // all have 0 as their number, so that their own order decides.
    std::map<std::tuple<bool, double, std::u16string>, std::u16string> sorted;
    while (const auto feature = Get(cursor, &IFeatureCursor::NextFeature)) {
        const Variant value = Get(feature, &IRow::GetValue, index);
        const std::u16string text = value.ToText();
        // A value met before has the same key and is not added again, so each class appears once
        // however many features share it.
        sorted.try_emplace({text.empty(), value.vt == VT_BSTR ? 0 : value.ToDouble(), text}, text);
    }
    std::vector<std::u16string> values;
    for (auto& entry : sorted) values.push_back(std::move(entry.second));
    return values;
}

void ColorByField(ILabelledLayer* layer, const StyleOptions& style, const SymbolMaker& symbols) {
    const auto renderer = Require<IUniqueValueRenderer>(CLSID_UniqueValueRenderer);
    renderer->SetClassField(BString(ToUtf16(style.color_by)));
    // Tints go by place in the sorted values, so the first value gets the first tint. A colour
    // typed in `style` replaces the tint in each class alike.
    for (size_t number = 0; const auto& value : DistinctValues(layer, style.color_by)) {
        // Only the label of an empty value is changed; the value itself stays empty, as that is
        // what features are matched by.
        renderer->AddValue(BString(value), BString(value.empty() ? u"no value" : value),
                           symbols.Make(Tint(number++), style));
    }
    layer->SetRenderer(renderer.As<IFeatureRenderer>());
}

void LabelByField(ILabelledLayer* layer, const std::string& field) {
    // Called for its failure alone: the label class takes the field by name, so the position is
    // not kept.
    RequireValueField(Get(layer, &IFeatureLayer::GetFeatureClass), "--label", field);
    const auto label_class = Require<ILabelClass>(CLSID_LabelClass);
    label_class->SetExpression(BString(ToUtf16(field)));
    label_class->SetSymbol(MakeTextSymbol(kLabelInk, kLabelPoints, kHaloPoints));
    const auto classes = Require<ILabelClassCollection>(CLSID_LabelClassCollection);
    classes->Add(label_class);
    layer->SetLabelClasses(classes);
    layer->SetShowLabels(VARIANT_TRUE);
}

/// Whether a feature that meets the clause has a shape to draw.
bool SomeShapeMeets(IFeatureLayer* layer, const std::string& where) {
    ComPtr<IFeatureCursor> cursor;
    Check(layer->Search(MakeQueryFilter(ToUtf16(where)), VARIANT_TRUE, cursor.Put()), "--where");
    // Stops at the first shape that is not empty, and reads to the end only when there is none.
    // Fetching is checked under --where too, since a clause may fail only once rows are read.
    while (true) {
        ComPtr<IFeature> feature;
        Check(cursor->NextFeature(feature.Put()), "--where");
        if (!feature) return false;
        if (!IsEmptyGeometry(Get(feature, &IFeature::GetShape))) return true;
    }
}

}  // namespace

void ApplyDefaultStyle(ILabelledLayer* layer, size_t position, bool is_bottom, double line_points) {
    // A layer that is alone is at position 0 and keeps its tint, though it is also the bottom one.
    // Of two layers, the one at position 1 turns grey.
    const bool backdrop = is_bottom && position > 0;
    DrawAllAlike(layer, SymbolMaker(layer, line_points).Make(backdrop ? kBackdrop : Tint(position), {}));
}

void ApplyStyle(const std::vector<ComPtr<ILabelledLayer>>& layers, const StyleOptions& style, double line_points,
                const std::string& top_source) {
    // The joined text is empty only when all five options are. This comes before the check for
    // layers, so a top source without features is refused only if some style was asked for.
    if ((style.fill + style.stroke + style.color_by + style.label + style.where).empty()) return;
    if (layers.empty()) throw UsageError("the style options need features as the top layer");

    if (!style.where.empty()) {
        const auto& layer = layers.front();
        const auto features = Get(layer, &IFeatureLayer::GetFeatureClass);
        const std::string name =
            IsSavedMap(top_source)
                ? "layer " + ToUtf8(Get(As<ILayer>(layer), &ILayer::GetName).View()) + " of " + top_source
                : top_source;
        // Asks the whole table first, which tells a clause that cannot run, or that no row meets,
        // from one whose rows merely lack shapes. The search of the layer below finds the latter.
        if (!RequireValidClause(features.As<ITable>(), style.where)) {
            throw Failure("--where: no feature of " + name + " meets " + style.where);
        }
        if (!SomeShapeMeets(layer, style.where)) {
            throw Failure("--where: no feature of " + name + " that meets " + style.where + " has a shape");
        }
        for (const auto& each : layers) {
            // A saved map's layer goes on showing only what it showed, as it does to the other commands.
            const auto definition = each.As<ILayerDefinition>();
            const BString shown = Get(definition, &ILayerDefinition::GetDefinitionExpression);
            const std::u16string where = ToUtf16(style.where);
            // The brackets keep an OR inside either clause from binding wrongly: "a = 1 OR b = 2"
            // with "c = 3" must become "(a = 1 OR b = 2) AND (c = 3)". The clause adds to what is
            // there, so a second call would narrow the layer further.
            Check(definition->SetDefinitionExpression(BString(
                      shown.View().empty() ? where : u"(" + std::u16string(shown.View()) + u") AND (" + where + u")")),
                  "--where");
        }
    }
    for (const auto& layer : layers) {
        // Made anew for each layer, as the layers of one source may show different kinds of shape.
        const SymbolMaker symbols(layer, line_points);
        if (!style.color_by.empty()) {
            ColorByField(layer, style, symbols);
        } else if (!style.fill.empty() || !style.stroke.empty()) {
            // The tint that ApplyDefaultStyle gives position 0, so --stroke alone leaves such a
            // layer's fill as it was. With only --label or --where, the renderer is not replaced.
            DrawAllAlike(layer, symbols.Make(Tint(0), style));
        }
        if (!style.label.empty()) LabelByField(layer, style.label);
    }
}

}  // namespace oxar::host

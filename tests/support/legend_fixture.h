/// Layers with classes, and what a legend makes of them.
#pragma once

#include "oxar/carto/legend.h"
#include "oxar/suite/elements.h"
#include "oxar/suite/legend_info.h"
#include "oxar/suite/legend_items.h"
#include "support/layer_fixtures.h"
#include "support/page_fixture.h"

namespace oxar::test {

/// Gives a feature layer the classes "class 1", "class 2" and so on, by the values "1", "2"... of the field "kind".
inline void Classify(ILayer* layer, int count, ISymbol* symbol = Fill(kRed)) {
    const auto renderer = Create<IUniqueValueRenderer>(CLSID_UniqueValueRenderer);
    renderer->SetClassField(BString(u"kind"));
    for (int index = 1; index <= count; ++index) {
        const std::u16string value = ToUtf16(std::to_string(index));
        renderer->AddValue(BString(value), BString(u"class " + value), symbol);
    }
    As<ILabelledLayer>(layer)->SetRenderer(renderer.As<IFeatureRenderer>());
}

/// One element of a legend: a heading, or a row with its texts joined by "|".
struct LegendLine {
    std::string text;
    double text_size = 0;
    WKSEnvelope box;
};

inline void AddTexts(IElement* element, LegendLine& line) {
    if (const auto text = As<ITextElement>(element)) {
        line.text += (line.text.empty() ? "" : "|") + ToUtf8(Get(text, &ITextElement::GetText).View());
        line.text_size = Get(Get(text, &ITextElement::GetSymbol), &ITextSymbol::GetSize);
    }
    const auto members = Get(As<IGroupElement>(element), &IGroupElement::GetElements);
    while (const auto member = NextItem(members)) AddTexts(member, line);
}

/// A legend that belongs to a map, which has no layers yet.
class LegendTest : public PageTest {
protected:
    static constexpr WKSEnvelope kFrame{10, 10, 390, 290};

    ComPtr<ILayer> AddClassified(const std::string& name, int classes) {
        const auto layer = Box(name);
        Classify(layer, classes);
        map_->AddLayer(layer);
        return layer;
    }

    std::vector<LegendLine> Lines(const WKSEnvelope& frame = kFrame) {
        std::vector<LegendLine> lines;
        const auto elements =
            Get(legend_.As<IGraphicsComposite>(), &IGraphicsComposite::GetGraphics, page_, MakeEnvelope(frame));
        while (const auto element = NextItem(elements)) {
            const auto bounds = MakeEnvelope();
            element->QueryBounds(page_, bounds);
            AddTexts(element, lines.emplace_back(LegendLine{.box = BoundsOf(bounds)}));
        }
        return lines;
    }

    Texts Shown(const WKSEnvelope& frame = kFrame) {
        Texts texts;
        for (const LegendLine& line : Lines(frame)) texts.push_back(line.text);
        return texts;
    }

    ComPtr<ILegendItem> Item(int32_t index) const { return Get(legend_, &ILegend::GetItem, index); }
    ComPtr<ILegendFormat> Format() const { return Get(legend_, &ILegend::GetFormat); }

    /// The names of the items' layers, with "-" for an item without one.
    static Texts ItemLayers(ILegend* legend) {
        Texts names;
        for (int32_t index = 0; index < Get(legend, &ILegend::GetItemCount); ++index) {
            const auto layer = Get(Get(legend, &ILegend::GetItem, index), &ILegendItem::GetLayer);
            names.push_back(layer ? NameOf(layer) : "-");
        }
        return names;
    }

    ComPtr<ILegend3> legend_ = Add<ILegend3>(CLSID_Legend);
};

}  // namespace oxar::test

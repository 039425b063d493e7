/*
 * Lays out a layer's legend as a column of elements. CollectSections makes and measures the cells
 * of each row, and raises the shared column widths as it goes; Build then joins each row into a
 * group and hangs it below what is already there. Cells are made centred on y = 0, so stacking one
 * takes a single vertical move. A builder serves one call, and its widths and its top edge carry
 * the state between the steps.
 */
#include "suite/legend/item_column.h"

#include <algorithm>

#include "oxar/carto/legend.h"
#include "oxar/suite/symbol_helpers.h"
#include "platform/lamina/legends.h"
#include "suite/elements/element.h"

namespace oxar::suite {
namespace {

/// An element, possibly null, that is centred on y = 0, with its size.
struct Cell {
    ComPtr<IElement> element;
    double width = 0;
    double height = 0;
};

// The cells are still unplaced: the patch is centred on x = 0 and the texts start there. Assemble
// moves them apart.
struct Row {
    Cell patch;
    Cell label;
    Cell description;
};

// One legend group. CollectSections keeps only those with rows, and Build relies on that when it
// looks for the last row.
struct Section {
    BString heading;
    std::vector<Row> rows;
};

// An element that cannot be transformed stays where it is.
void Move(IElement* element, double dx, double dy) {
    if (const auto transform = As<ITransform2D>(element)) transform->Move(dx, dy);
}

/// Works in two passes, since all rows share the width of the widest patch and of the widest label.
class ColumnBuilder {
public:
    ColumnBuilder(const ItemSettings& settings, const PatchStyle& style, ILegendFormat* format, IDisplay* display)
        : settings_(settings), style_(style), format_(format), display_(display) {}

    // Callable only on an expiring builder, because it moves the elements out and leaves the
    // widths and the top edge used.
    std::vector<ComPtr<IElement>> Build() && {
        // This has to come first, since Assemble needs the final widths. Without any class to
        // show, even the layer's name is left out.
        const std::vector<Section> sections = CollectSections();
        if (sections.empty()) return {};

        if (settings_.shows_name)
            AppendHeading(LayerName(), settings_.name_symbol, Gap(&ILegendFormat::GetGapBelowName));
        for (const Section& section : sections) {
            // A group without a heading text adds neither an element nor a gap.
            AppendHeading(section.heading, settings_.heading_symbol, Gap(&ILegendFormat::GetGapBelowHeading));
            for (const Row& row : section.rows) {
                // Comparing addresses works because `row` refers into the vector itself; a copy
                // would never match.
                const bool is_last = &row == &section.rows.back();
                Append(Assemble(row),
                       Gap(is_last ? &ILegendFormat::GetGapBetweenGroups : &ILegendFormat::GetGapBetweenRows));
            }
        }
        return std::move(elements_);
    }

private:
    double Gap(HRESULT (ILegendFormat::*getter)(double*)) const { return Get(format_, getter); }
    BString LayerName() const { return Get(settings_.layer, &ILayer::GetName); }
    /// The x that lies this far along the reading direction.
    double Along(double distance) const { return settings_.right_to_left ? -distance : distance; }

    std::vector<Section> CollectSections() {
        // Counted over all groups and before empty classes are hidden. If two of three classes are
        // hidden, the one left does not count as the only class.
        const bool only_class = LegendClassesOf(settings_.layer).size() == 1;
        std::vector<Section> sections;
        for (ILegendGroup* group : LegendGroupsOf(settings_.layer)) {
            Section section{Get(group, &ILegendGroup::GetHeading), {}};
            for (ILegendClass* legend_class : ClassesOfGroup(group)) {
                // Skipped before it is measured, so a hidden class does not widen the columns.
                if (settings_.hides_empty_classes && Get(legend_class, &ILegendClass::GetFeatureCount) == 0) continue;
                // The reference is used at once, as the next emplace_back may move the rows.
                const Row& row = section.rows.emplace_back(MakeRow(legend_class, only_class));
                patch_width_ = std::max(patch_width_, row.patch.width);
                label_width_ = std::max(label_width_, row.label.width);
            }
            if (!section.rows.empty()) sections.push_back(std::move(section));
        }
        return sections;
    }

    // Each property is looked up on its own, so a class may set its label symbol and still take
    // its patch size from elsewhere.
    Row MakeRow(ILegendClass* legend_class, bool only_class) const {
        const auto own = Get(legend_class, &ILegendClass::GetFormat);
        // There is no third choice for symbols: if both formats lack one, TextCell gives an empty
        // cell.
        const auto symbol = [&](auto getter) {
            const auto chosen = Get(own, getter);
            return chosen ? chosen : Get(settings_.class_format, getter);
        };
        // A size of 0 or less means not set. With 0 in the class's own format, 24 in the item's
        // and 36 in the legend's, the result is 24.
        const auto side = [&](auto getter, double otherwise) {
            for (const double chosen : {Get(own, getter), Get(settings_.class_format, getter)}) {
                if (chosen > 0) return chosen;
            }
            return otherwise;
        };
        const double width = side(&ILegendClassFormat::GetPatchWidth, Get(format_, &ILegendFormat::GetPatchWidth));
        const double height = side(&ILegendClassFormat::GetPatchHeight, Get(format_, &ILegendFormat::GetPatchHeight));
        return {PatchCell(Get(legend_class, &ILegendClass::GetSymbol), width, height),
                TextCell(LabelOf(legend_class, only_class), symbol(&ILegendClassFormat::GetLabelSymbol)),
                TextCell(Get(legend_class, &ILegendClass::GetDescription),
                         symbol(&ILegendClassFormat::GetDescriptionSymbol))};
    }

    /// A layer's only class needs no label of its own: the layer's name says what it is.
    BString LabelOf(ILegendClass* legend_class, bool only_class) const {
        String label = Get(legend_class, &ILegendClass::GetLabel);
        // With the layer's name hidden, an unlabelled only class would have nothing to identify
        // it, so it takes that name.
        if (label.empty() && only_class && !settings_.shows_name) label = LayerName();
        const int32_t count = Get(legend_class, &ILegendClass::GetFeatureCount);
        // Trimming serves the empty label: a count of 12 gives " (12)", which becomes "(12)".
        if (settings_.shows_counts && count != kUncounted) label = String::Format(u"%s (%d)", label, count).Trimmed();
        return BString(label);
    }

    /// Centred on the origin.
    Cell PatchCell(ISymbol* symbol, double width, double height) const {
        // A patch of 24 by 12 reaches from (-12, -6) to (12, 6).
        WKSEnvelope box{-width / 2, -height / 2, width / 2, height / 2};
        const auto patch = MakePatch(symbol, box, style_);
        // The patch is made for the plain box, and only the cell grows. A marker 40 wide and high
        // makes this cell 40 by 40, which then widens the patch column for all rows.
        box.Union(BoundsOn(patch, display_));
        return {patch, box.Width(), box.Height()};
    }

    /// Starting at the origin. It changes `symbol`.
    Cell TextCell(const BString& text, ITextSymbol* symbol) const {
        const auto element = text.View().empty() || !symbol ? nullptr : Create<IElement>(CLSID_TextElement);
        if (!element) return {};
        // Text is anchored at its starting edge, so from x = 0 it runs in the reading direction.
        symbol->SetHorizontalAlignment(settings_.right_to_left ? HorizontalAlignment::Right
                                                               : HorizontalAlignment::Left);
        symbol->SetVerticalAlignment(VerticalAlignment::Center);
        symbol->SetRightToLeft(ToVariantBool(settings_.right_to_left));
        const auto face = element.As<ITextElement>();
        face->SetSymbol(symbol);
        face->SetText(text);
        element->SetGeometry(MakePoint({0, 0}));
        // Measured last, because the bounds depend on the symbol, the text and the position.
        const WKSEnvelope bounds = BoundsOn(element, display_);
        return {element, bounds.Width(), bounds.Height()};
    }

    /// An unpainted box that gives a row the same starting edge as the others, however small its symbol is.
    ComPtr<IElement> Strut(double height) const {
        const auto strut = Create<IElement>(CLSID_RectangleElement);
        if (!strut) return nullptr;
        WKSEnvelope box;
        // For right-to-left reading the second x is negative: a patch column of 24 spans 0 to -24.
        box.PutCoords(0, -height / 2, Along(patch_width_), height / 2);
        strut.As<IFillShapeElement>()->SetSymbol(no_paint_);
        strut->SetGeometry(MakeRectangle(box));
        return strut;
    }

    Cell Assemble(const Row& row) const {
        const auto group = Create<IGroupElement>(CLSID_GroupElement);
        if (!group) return {};
        // The element is moved before it joins the group, while it can still be placed on its own.
        const auto add = [&](IElement* element, double distance) {
            Move(element, Along(distance), 0);
            if (element) group->AddElement(element);
        };
        // With a patch column of 24, a gap of 6, a label column of 50 and a gap of 8, the patch
        // centre is at 12, the label at 30 and the description at 88. Right-to-left, these are
        // -12, -30 and -88. A row without a label keeps its description at 88.
        const double label_start = patch_width_ + Gap(&ILegendFormat::GetGapBeforeLabel);
        add(Strut(row.patch.height), 0);
        add(row.patch.element, patch_width_ / 2);
        add(row.label.element, label_start);
        add(row.description.element, label_start + label_width_ + Gap(&ILegendFormat::GetGapBeforeDescription));
        // The width stays 0, since Append reads only the height.
        return {.element = group.As<IElement>(),
                .height = std::max({row.patch.height, row.label.height, row.description.height})};
    }

    void AppendHeading(const BString& text, ITextSymbol* symbol, double gap_below) {
        // TextCell changes the symbol it is given, so it gets a copy and the item's settings stay
        // as they are.
        Append(TextCell(text, CloneOf(symbol)), gap_below);
    }

    void Append(const Cell& cell, double gap_below) {
        // A missing element takes up no height and no gap.
        if (!cell.element) return;
        // Y grows upwards. From a top of 0, a cell of height 12 is moved to -6; with a gap of 4
        // the next top is -16.
        Move(cell.element, 0, top_ - cell.height / 2);
        elements_.push_back(cell.element);
        top_ -= cell.height + gap_below;
    }

    // The settings and the style are only referred to, so both must outlive the builder.
    const ItemSettings& settings_;
    const PatchStyle& style_;
    ILegendFormat* format_;
    IDisplay* display_;
    // One symbol serves all struts.
    ComPtr<ISimpleFillSymbol> no_paint_ = MakeFillSymbol(std::nullopt);

    // Both widths are final only once CollectSections has returned.
    double patch_width_ = 0;
    double label_width_ = 0;
    /// Where the next element's top goes.
    double top_ = 0;
    std::vector<ComPtr<IElement>> elements_;
};

}  // namespace

std::vector<ComPtr<IElement>> BuildItemColumn(const ItemSettings& settings, const PatchStyle& style,
                                              ILegendFormat* format, IDisplay* display) {
    return ColumnBuilder(settings, style, format, display).Build();
}

}  // namespace oxar::suite

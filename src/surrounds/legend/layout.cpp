/// Laying out the title and the items on the measure display, whose page is in points.

#include <algorithm>

#include "framework/device.h"
#include "oxar/suite/legend_info.h"
#include "platform/lamina/elements.h"
#include "surrounds/legend/blocks.h"
#include "surrounds/legend/legend.h"

namespace oxar::carto {
namespace {

constexpr double kScreenPageSide = 10000;

ElementList ElementsOf(const LegendItemEntry& entry) {
    ElementList elements;
    // The class count is only a guess at the capacity. A negative one is raised to 0, since the
    // cast to size_t would turn it into a huge number.
    elements.reserve(static_cast<size_t>(std::max(entry.class_count, 0)));
    const auto walk = Get(entry.item, &ILegendItem::GetElements);
    // The walk has to begin at the first element, wherever an earlier one left the enumerator.
    if (walk) walk->Reset();
    while (auto element = NextItem(walk)) elements.push_back(std::move(element));
    return elements;
}

// The layout moves and resizes what it gets, so it works on a copy and leaves the item's own
// element alone. Null when there is no copy.
ComPtr<IElement> ActiveCopy(IElement* element, IDisplay* display) {
    auto copy = CloneOf(element);
    if (copy) copy->Activate(display);
    return copy;
}

/// The height that each element counts for when columns are shared out: no less than any above it.
std::vector<double> RowHeightsOf(const LegendItemEntry& entry, IDisplay* display) {
    const auto format = Get(entry.item, &ILegendItem::GetClassFormat);
    // The patch and the label text set a floor for every row. With a patch of 12, a label size of
    // 8 and elements 10, 20 and 15 high, the results are 12, 20 and 20.
    double height = std::max(Get(format, &ILegendClassFormat::GetPatchHeight),
                             Get(Get(format, &ILegendClassFormat::GetLabelSymbol), &ITextSymbol::GetSize));
    std::vector<double> heights;
    for (IElement* element : ElementsOf(entry)) {
        height = std::max(height, GetElementBounds(element, display).Height());
        heights.push_back(height);
    }
    return heights;
}

// The request is kept on the item itself, where LayoutLegend reads it back.
void Request(ILegendItem* item, const ColumnRequest& request) {
    item->SetStartsColumn(ToVariantBool(request.starts_column));
    item->SetColumnCount(request.column_count);
}

}  // namespace

void Legend::LayoutOnScreenPage() {
    const ScreenDcHolder screen;
    SetUpMeasuringPage(measure_display_, screen.Get(), kScreenPageSide);
    LayoutOn(screen.Get());
}

void Legend::LayoutOn(HDC dc) {
    if (!measure_display_) return;
    // If the drawing cannot be started, the layout still runs, but FinishDrawing is left out
    // because there is nothing to end. The scope exit also covers an exception during the layout.
    const bool drawing = SUCCEEDED(measure_display_->StartDrawing(ToOleHandle(dc), kNoCache));
    const ScopeExit finish([&] {
        if (drawing) measure_display_->FinishDrawing();
    });
    // The refresh comes first because LayoutLegend copies whatever elements the items hold at that
    // moment.
    RefreshLegendItems();
    LayoutLegend();
}

/// Replaces the elements by copies of the items' own, in columns whose lower left corner is the origin.
void Legend::LayoutLegend() {
    // A legend that reflows starts from a single column.
    const bool honours_requests = !(fitting_.on && fitting_.reflow);
    ColumnStack stack(Get(format_, &ILegendFormat::GetVerticalItemGap),
                      Get(format_, &ILegendFormat::GetHorizontalItemGap), right_to_left_);

    elements_.clear();
    // Both lists run parallel to elements_: one keeps where each copy was measured, the other
    // where it is to go. MoveWithBlocks needs the pair to move the copies.
    std::vector<Block> measured;
    std::vector<Block> placed;
    for (LegendItemEntry& entry : items_) {
        // Reset before any of the exits below, so that an item left out now does not keep its
        // index from the previous layout.
        entry.first_element = LegendItemEntry::kNotShown;
        if (!IsLegendItemShown(entry.item)) continue;

        const size_t first = elements_.size();
        for (IElement* element : ElementsOf(entry)) {
            auto copy = ActiveCopy(element, measure_display_);
            const Block block = BlockOf(copy, measure_display_);
            // An empty element is dropped before any of the three lists grows, so an index means
            // the same element in each.
            if (block.box.IsEmpty()) continue;
            elements_.push_back(std::move(copy));
            measured.push_back(block);
            placed.push_back(block);
        }
        if (elements_.size() == first) continue;

        // The first item shown is in a new column anyway, so its own request to start one is
        // passed over.
        if (honours_requests && first > 0 && Get(entry.item, &ILegendItem::GetStartsColumn)) stack.StartColumn();
        stack.PlaceItem(std::span(placed).subspan(first),
                        honours_requests ? Get(entry.item, &ILegendItem::GetColumnCount) : 1);
        // The title is inserted in front only at the end, so the index allows for it already:
        // elements that begin at 3 are recorded as 4 when there is a title.
        entry.first_element = static_cast<int32_t>(first) + (title_element_ ? 1 : 0);
    }

    // A union from (10, -40) to (110, 0) is shifted by (-10, 40) and then spans 0 to 100 by 0 to
    // 40. PlaceTitle uses only the width and height of the unshifted box, which the move does not
    // alter.
    const WKSEnvelope covered = placed.empty() ? WKSEnvelope{} : UnionOf(placed);
    for (Block& block : placed) block.box.Move(-covered.XMin, -covered.YMin);
    MoveWithBlocks(elements_, measured, placed);
    if (title_element_) PlaceTitle(covered);
}

/// Puts the title above the items, in a box of their width.
void Legend::PlaceTitle(const WKSEnvelope& items) {
    const auto symbol = Get(title_element_.As<ITextElement>(), &ITextElement::GetSymbol);
    // A paragraph is measured at the width of the items, so its height depends on them, and they
    // must be placed before the title.
    const WKSEnvelope size = Supports<IParagraphTextElement>(title_element_)
                                 ? CalcParagraphEnvelope(symbol, items.Width(), measure_display_, /*fill_width=*/true)
                                 : GetElementBounds(title_element_, measure_display_);
    // The gap separates the title from the items, so a title on its own gets none. With items 40
    // high and a gap of 8, the title starts at 48.
    const double gap = elements_.empty() ? 0 : Get(format_, &ILegendFormat::GetTitleGap);
    const auto title = ActiveCopy(title_element_, measure_display_);
    UpdateTextGeometry(title, 0, items.Height() + gap, items.Width(), size.Height());
    elements_.insert(elements_.begin(), title);
}

// Overwrites the column settings of every item. LayoutLegend disregards them while the legend fits
// its frame by reflowing.
HRESULT Legend::ArrangeColumns(int32_t count) {
    if (count < 1) return E_INVALIDARG;
    return Guarded([&] {
        // The items are measured as they are in a single column.
        for (ILegendItem* item : Items()) Request(item, {});
        LayoutOnScreenPage();
        std::vector<std::vector<double>> heights;
        // One list for each entry in the order of items_, including items that are not shown,
        // because the loop below gives requests[i] to items_[i].
        for (const LegendItemEntry& entry : items_) heights.push_back(RowHeightsOf(entry, measure_display_));

        const std::vector<ColumnRequest> requests = ShareOutColumns(heights, count);
        for (size_t i = 0; i < requests.size(); ++i) Request(items_[i].item, requests[i]);
        return Changed();
    });
}

}  // namespace oxar::carto

/// Fitting a built legend into its frame: by reflowing it, then by shrinking it, and last by leaving items out.

#include <algorithm>
#include <cmath>
#include <limits>

#include "platform/lamina/elements.h"
#include "surrounds/legend/blocks.h"
#include "surrounds/legend/legend.h"

namespace oxar::carto {
namespace {

/// By how many points the content may be larger than the frame.
constexpr double kFitTolerance = 1;
/// Edges that are closer than this many points line up.
constexpr double kColumnTolerance = 0.75;
/// Texts do not shrink exactly in proportion, so a second try aims a little lower.
constexpr double kShrinkRetryFactor = 0.999;
constexpr double kNoText = std::numeric_limits<double>::max();

/// The smallest size of the texts in an element.
double ElementTextSize(IElement* element) {
    double size = Get(Get(As<ITextElement>(element), &ITextElement::GetSymbol), &ITextSymbol::GetSize);
    if (size <= 0) size = kNoText;
    const auto members = Get(As<IGroupElement>(element), &IGroupElement::GetElements);
    while (const auto member = NextItem(members)) size = std::min(size, ElementTextSize(member));
    return size;
}

double SmallestTextSize(const ElementList& elements) {
    double size = kNoText;
    for (IElement* element : elements) size = std::min(size, ElementTextSize(element));
    return size;
}

/// Remembers how elements are, so that a failed attempt can be undone without a new layout.
class ElementCopies {
public:
    explicit ElementCopies(const ElementList& elements) : elements_(elements) {
        for (IElement* element : elements) copies_.push_back(CloneOf(element));
    }

    void Restore() const {
        for (size_t i = 0; i < copies_.size(); ++i) CopyElementProperties(copies_[i], elements_[i]);
    }

private:
    const ElementList& elements_;
    ElementList copies_;
};

}  // namespace

void Legend::FitToFrame(IDisplay* display, WKSEnvelope frame) {
    if (elements_.empty() || frame.IsEmpty()) return;
    while (!ElementsFitFrame(display, frame) && !RearrangeToFit(display, frame) && DropLastItem()) overflows_ = true;
    AnchorInFrame(display, frame, anchor_);
    WidenTitle(display, frame);
}

bool Legend::ElementsFitFrame(IDisplay* display, const WKSEnvelope& frame) const {
    const WKSEnvelope content = GetElementListBounds(elements_, display);
    const double tolerance = PointsToPageUnits(kFitTolerance, display);
    return content.Width() <= frame.Width() + tolerance && content.Height() <= frame.Height() + tolerance;
}

/// Tries what the legend's switches allow. When nothing helps, the elements are left as they were.
bool Legend::RearrangeToFit(IDisplay* display, const WKSEnvelope& frame) {
    const bool reflows = fitting_.reflow && CanReflow();
    if (!reflows && !fitting_.shrink) return false;

    const ElementCopies as_built(elements_);
    if (reflows) {
        const Flow flow = FlowOn(display);
        Rearrange(elements_, display, [&](std::span<Block> blocks) { ReflowColumns(blocks, frame, flow); });
        if (ElementsFitFrame(display, frame)) return true;
        if (fitting_.shrink) {
            as_built.Restore();
            Rearrange(elements_, display, [&](std::span<Block> blocks) { BalanceColumns(blocks, frame, flow); });
            if (ElementsFitFrame(display, frame)) return true;
        }
    }
    if (fitting_.shrink && ShrinkToFrame(display, frame)) return true;
    as_built.Restore();
    return false;
}

Flow Legend::FlowOn(IDisplay* display) const {
    const auto title_symbol = Get(title_element_.As<ITextElement>(), &ITextElement::GetSymbol);
    return {.column_gap = PointsToPageUnits(Get(format_, &ILegendFormat::GetHorizontalItemGap), display),
            .tolerance = PointsToPageUnits(kColumnTolerance, display),
            .right_to_left = right_to_left_ != VARIANT_FALSE,
            .has_title = title_element_ != nullptr,
            .title_gap = PointsToPageUnits(Get(format_, &ILegendFormat::GetTitleGap), display),
            .title_alignment = Get(title_symbol, &ITextSymbol::GetHorizontalAlignment)};
}

/// Scales the content into the frame, but no text below the least size. True when it then fits and nothing overlaps.
bool Legend::ShrinkToFrame(IDisplay* display, const WKSEnvelope& frame) {
    const WKSEnvelope content = GetElementsEnvelope(display);
    if (!HasArea(content) || !HasArea(frame)) return false;

    WKSEnvelope target = ScaledInto(content, frame);
    const double least_scale = fitting_.least_font_size / SmallestTextSize(elements_);
    if (target.Height() / content.Height() < least_scale) {
        target.XMax = target.XMin + content.Width() * least_scale;
        target.YMin = target.YMax - content.Height() * least_scale;
    }
    ScaleElements(content, target, /*scale_symbols=*/true);

    if (!ElementsFitFrame(display, frame)) {
        target.Expand(kShrinkRetryFactor, kShrinkRetryFactor, /*as_ratio=*/true);
        ScaleElements(GetElementsEnvelope(display), target, /*scale_symbols=*/true);
        if (!ElementsFitFrame(display, frame)) return false;
    }
    return !HasColumnOverlap(display);
}

/// Markers and line widths keep their sizes when the rows between them shrink.
bool Legend::HasColumnOverlap(IDisplay* display) const {
    const double item_gap = Get(format_, &ILegendFormat::GetVerticalItemGap);
    const double least_gap =
        std::min(0.0, Get(Get(display, &IDisplay::GetTransformation), &IDisplayTransformation::FromPoints, item_gap));
    const double tolerance = PointsToPageUnits(kColumnTolerance, display);

    auto above = WKSEnvelope::Empty();
    for (IElement* element : elements_) {
        const WKSEnvelope below = GetElementOutlineEnvelope(element, display);
        const double indent = right_to_left_ ? above.XMax - below.XMax : above.XMin - below.XMin;
        if (std::abs(indent) < tolerance && above.YMin - below.YMax < least_gap) return true;
        above = below;
    }
    return false;
}

/// Takes the last item that still has elements out of the picture; it stays in the list.
bool Legend::DropLastItem() {
    const auto last = std::find_if(items_.rbegin(), items_.rend(), [](const LegendItemEntry& entry) {
        return entry.first_element != LegendItemEntry::kNotShown;
    });
    if (last == items_.rend()) return false;
    elements_.resize(static_cast<size_t>(std::exchange(last->first_element, LegendItemEntry::kNotShown)));
    return true;
}

/// Lets the title's alignment work over the items' width, or over the frame's when the title is the wider.
void Legend::WidenTitle(IDisplay* display, const WKSEnvelope& frame) {
    if (!title_element_ || elements_.size() < 2) return;
    const WKSEnvelope items = GetElementsEnvelope(display, 1);
    const WKSEnvelope title = GetElementOutlineEnvelope(elements_.front(), display);
    const WKSEnvelope& span = title.Width() >= items.Width() ? frame : items;
    UpdateTextGeometry(elements_.front(), span.XMin, title.YMin, span.Width(), title.Height());
}

}  // namespace oxar::carto

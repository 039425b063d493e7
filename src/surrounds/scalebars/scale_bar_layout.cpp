/// Laying a scale bar out in points, and carrying the result onto the caller's page.

#include <cmath>

#include "platform/kernos/units.h"
#include "surrounds/scalebars/bar_elements.h"
#include "surrounds/scalebars/scale_bar.h"

namespace oxar::carto {
namespace {

/// In points, for a bar that has no scale to go by.
constexpr double kUnscaledDivisionWidth = 36;

// A width that is not finite counts as zero, which leaves no room after the spare point and so
// leads RecalculateDivisions to its fallback length.
double WidthInPoints(const WKSEnvelope& bounds, IDisplay* display) {
    const double width =
        Get(Get(display, &IDisplay::GetTransformation), &IDisplayTransformation::ToPoints, bounds.Width());
    return std::isfinite(width) ? width : 0;
}

// Position is ignored, so a mere move counts as the same size. A width or height that is not a
// number makes the comparison fail, and the sizes then count as different.
bool SameSize(const WKSEnvelope& a, const WKSEnvelope& b, double tolerance) {
    return std::abs(a.Width() - b.Width()) <= tolerance && std::abs(a.Height() - b.Height()) <= tolerance;
}

/// Brings elements that cover `covered`, in points, to the lower left corner of `bounds` at their true size.
void PlaceElementsInBounds(IDisplay* display, const ElementList& elements, const WKSEnvelope& covered,
                           const WKSEnvelope& bounds) {
    // One factor serves both axes, so the layout keeps its proportions whatever the shape of the
    // bounds. Empty bounds put it at the origin.
    const double factor = PointsToPageUnits(1, display);
    const WKSPoint corner = bounds.IsEmpty() ? WKSPoint{} : WKSPoint{bounds.XMin, bounds.YMin};
    for (IElement* element : elements) {
        element->Activate(display);
        TransformElement(element, {covered.XMin, covered.YMin}, factor, factor, corner);
    }
}

}  // namespace

HRESULT ScaleBar::Draw(IDisplay* display, ITrackCancel* tracker, IEnvelope* bounds) {
    if (!display || !bounds) return E_INVALIDARG;
    return Guarded([&] {
        // The elements are brought up to date before listeners hear of the drawing, so that they
        // find the ones about to be drawn.
        UpdateElements(display, bounds);
        FireBeforeDraw(display);
        DrawElements(display, tracker);
        FireAfterDraw(display);
        return S_OK;
    });
}

HRESULT ScaleBar::FitToBounds(IDisplay* display, IEnvelope* bounds, VARIANT_BOOL* changed) {
    if (!bounds || settings_.resize_hint == oxarScaleBarFixed)
        return MapSurround::FitToBounds(display, bounds, changed);

    // The new bounds are stored before the comparison, because a later layout reads them for its
    // placeholder. A bar with the fixed hint never gets here and leaves fitted_ untouched.
    const FittedBounds former = std::exchange(fitted_, {BoundsOf(bounds), GetDisplayUnits(display)});
    if (!SameSize(former.box, fitted_.box, PointsToPageUnits(kBoundsTolerance, display))) {
        Invalidate();
        return MapSurround::FitToBounds(display, bounds, changed);
    }

    // A round division seldom fills the bounds exactly, so the base would take a mere move for a resize.
    if (changed) *changed = VARIANT_FALSE;
    // For a move the existing elements are only anchored in the new box and measured again; the
    // divisions are not recalculated.
    AnchorInFrame(display, fitted_.box, anchor_);
    elements_envelope_ = GetElementsEnvelope(display);
    return S_OK;
}

void ScaleBar::ResizeToBounds(const WKSEnvelope& from, oxarUnits from_units, const WKSEnvelope& to,
                              oxarUnits to_units) {
    // Only the height counts here, since the width is filled by fitting divisions: from 20 to 30
    // everything grows by 1.5. Heights in different units cannot be compared, so nothing is scaled
    // then.
    const double factor = to.Height() / from.Height();
    if (from_units != to_units || !IsUsableFactor(factor)) return;
    ScaleSizesBy(factor, /*scale_text=*/true);
    Invalidate();
}

WKSPoint ScaleBar::GetAnchorOffset(IDisplay* display, IEnvelope* bounds) {
    // The offset is read from layout_, so a stale layout has to be rebuilt first. With the
    // placeholder there is no bar element, and the offset is zero.
    if (elements_out_of_date_) UpdateElements(display, bounds);
    const WKSEnvelope bar = GetElementBounds(layout_.bar, display);
    if (bar.IsEmpty()) return {};

    const double left = GetElementListBounds({layout_.bar, layout_.labels, layout_.unit_label}, display).XMin;
    // Distance from the left edge of everything to the zero mark. If zero lies 36 page units into
    // the bar and the first number sticks out by 10, the offset is 46.
    return {PointsToPageUnits(GraduationOf(settings_.divisions).ZeroPosition(), display) + bar.XMin - left, 0};
}

void ScaleBar::GetInitialSize(double& width, double& height) {
    // Without a map a division is an inch long.
    const double inches = ConvertUnits(settings_.divisions.length, settings_.units, oxarInches);
    // Taking the division's own length as the scale makes the quotient below 1, hence 72 points. A
    // scale of zero would divide by zero and takes the fixed width instead.
    const double scale = BoundMap() ? MapScale() : inches;

    const WKSEnvelope covered =
        LayoutElements(layout_display_, scale == 0 ? kUnscaledDivisionWidth : inches / scale * kPointsPerInch);
    width = covered.IsEmpty() ? 0 : covered.Width();
    height = covered.IsEmpty() ? 0 : covered.Height();
}

// Works in two stages: everything is laid out in points on the measuring display, then moved and
// scaled onto the caller's page. Fonts, gaps and heights can thus be used in points without
// conversion.
void ScaleBar::BuildElements(IDisplay* display, IEnvelope* bounds) {
    const WKSEnvelope frame = BoundsOf(bounds);
    if (BoundMap()) known_scale_ = MapScale();
    // Only the first build fills this in; later bounds come through FitToBounds. The placeholder
    // takes its size from it.
    if (fitted_.box.IsEmpty()) fitted_ = {frame, GetDisplayUnits(display)};

    // Must come before the layout, which reads the divisions that this call may change.
    const auto division_width = RecalculateDivisions(layout_display_, WidthInPoints(frame, display));
    const WKSEnvelope covered = LayoutElements(layout_display_, division_width.value_or(kUnscaledDivisionWidth));
    if (!covered.IsEmpty()) PlaceElementsInBounds(display, elements_, covered, frame);
}

WKSEnvelope ScaleBar::LayoutElements(IDisplay* page, double division_width) {
    // Tests the whole bar rather than one division, since a finite width times the count can still
    // overflow.
    const bool finite = std::isfinite(division_width * settings_.divisions.count);
    // Drops the former elements but carries the label line over, so that the unit label keeps its
    // line when the bar shows no numbers. GraduationOf needs the new width from here on.
    layout_ = {finite ? division_width : kUnscaledDivisionWidth, layout_.label_line};

    // The bar keeps one group for its whole life and refills it, so that whoever holds it sees the bar as it is.
    const auto bar_members = As<IGroupElement>(bar_group_);
    if (bar_members) bar_members->ClearElements();
    if (settings_.divisions.count == 0) {
        LayoutPlaceholder();
    } else {
        const Graduation graduation = GraduationOf(settings_.divisions);
        // The parts come from the bottom up and are added in that order, which keeps their
        // stacking.
        for (IElement* part : BuildBar(graduation)) {
            if (part && bar_members) bar_members->AddElement(part);
        }
        layout_.bar = bar_group_;
        layout_.labels = BuildLabelElements(graduation);
        layout_.unit_label = MakeTextElement(settings_.unit_label, {}, settings_.unit_label_symbol);
        elements_ = {layout_.bar, layout_.labels, layout_.unit_label};

        WKSEnvelope bar = GetElementBounds(layout_.bar, page);
        // The texts still need something to stand by when nothing of the bar can be drawn.
        if (bar.IsEmpty()) bar.PutCoords(0, 0, graduation.Width(), 0);
        // The numbers go first, because the unit label is placed by their final bounds and line.
        PlaceLabelsVertically(page, bar);
        PlaceUnitLabel(page, bar);
    }
    // Nulls are removed only now, after PlaceUnitLabel may have appended a second label.
    std::erase_if(elements_, [](IElement* element) { return !element; });
    return GetElementListBounds(elements_, page);
}

/// An unseen box keeps the place of a bar that has no divisions.
void ScaleBar::LayoutPlaceholder() {
    const auto fill = MakeFillSymbol(std::nullopt);
    if (fill) fill->SetStyle(FillStyle::Hollow);
    // GetInitialSize can get here before any bounds are known; the box then has no size.
    const WKSEnvelope box = fitted_.box.IsEmpty() ? WKSEnvelope{} : fitted_.box;
    const double points_per_unit = ConvertUnits(1, fitted_.units, oxarPoints);
    elements_ = {MakeBoxElement({0, 0}, {box.Width() * points_per_unit, box.Height() * points_per_unit}, fill)};
}

void ScaleBar::PlaceLabelsVertically(IDisplay* page, const WKSEnvelope& bar) {
    const auto alignment = LabelAlignment(settings_.label_position);
    if (!layout_.labels || !alignment) return;

    // Alignment moves the text relative to its anchor, so it must be set before the bounds are
    // measured for the shift.
    SetTextAlignment(layout_.labels, HorizontalAlignment::Center, *alignment);
    const double shift = LabelShift(*alignment, bar, GetElementBounds(layout_.labels, page), settings_.label_gap);
    // Without a finite shift the numbers stay on the line where they were built, and the former
    // label line remains in force.
    if (!std::isfinite(shift)) return;
    MoveElement(layout_.labels, 0, shift);
    layout_.label_line = {shift, *alignment};
}

void ScaleBar::PlaceUnitLabel(IDisplay* page, const WKSEnvelope& bar) {
    // The ascent is the top edge of the unit label while it still stands at the origin, so it has
    // to be measured before the label is anchored. Without numbers the bar's own bounds stand in
    // for theirs.
    const UnitLabelSetting setting{.bar = bar,
                                   .labels = layout_.labels ? GetElementBounds(layout_.labels, page) : bar,
                                   .label_line = layout_.label_line,
                                   .ascent = GetElementBounds(layout_.unit_label, page).YMax,
                                   .gap = settings_.unit_label_gap};
    const std::vector<TextAnchor> anchors = UnitLabelAnchors(settings_.unit_label_position, setting);
    if (anchors.empty()) return;

    AnchorText(layout_.unit_label, anchors.front());
    // A position with two anchors needs a second element, since one text can stand in only one
    // place. layout_ keeps the first, and that is the one GetAnchorOffset measures.
    if (anchors.size() > 1) {
        elements_.push_back(CloneOf(layout_.unit_label));
        AnchorText(elements_.back(), anchors.back());
    }
}

}  // namespace oxar::carto

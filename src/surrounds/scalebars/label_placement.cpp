/*
 * Translates the position settings into alignments, shifts, anchors and widths for the text around
 * a bar. The numbers come first: LabelAlignment says how they hang on their line, and LabelShift
 * moves their measured box into place. UnitLabelAnchors then works from the boxes of bar and
 * numbers, so it needs them where they finally stand. OverhangWithUnitLabel gives the width that
 * the same positions take up, and has to stay in step with the anchors.
 */
#include "surrounds/scalebars/label_placement.h"

#include <algorithm>

namespace oxar::carto {

// Above and Top differ for marks, in MarkLine, but not for numbers; the same goes for Bottom and
// Below.
std::optional<VerticalAlignment> LabelAlignment(oxarVerticalPosition position) {
    switch (position) {
        case oxarAbove:
        case oxarTop: return VerticalAlignment::Baseline;
        case oxarOn: return VerticalAlignment::Center;
        case oxarBottom:
        case oxarBelow: return VerticalAlignment::Top;
        default: return std::nullopt;
    }
}

// A positive result is upwards. For a bar from 0 to 10 and a gap of 3, numbers that cover 0 to 8
// on their baseline move by 13, and numbers that hang from their top at -8 to 0 move by -3.
// Centred ones ignore the gap.
double LabelShift(VerticalAlignment alignment, const WKSEnvelope& bar, const WKSEnvelope& labels, double gap) {
    switch (alignment) {
        case VerticalAlignment::Center: return bar.Center().Y - labels.Center().Y;
        case VerticalAlignment::Top: return bar.YMin - labels.YMax - gap;
        default: return bar.YMax - labels.YMin + gap;
    }
}

std::vector<TextAnchor> UnitLabelAnchors(oxarUnitLabelPosition position, const UnitLabelSetting& setting) {
    const auto& [bar, labels, line, ascent, gap] = setting;
    const double above = std::max(bar.YMax, labels.YMax) + gap;
    // The anchor is on the baseline, so the ascent has to come off too. With the lowest edge at
    // -12, an ascent of 8 and a gap of 2 it lies at -22, and the text reaches up to -14.
    const double below = std::min(bar.YMin, labels.YMin) - ascent - gap;
    // Taking over the line and alignment of the numbers makes the unit label continue their row.
    const TextAnchor before_labels{{labels.XMin - gap, line.y}, HorizontalAlignment::Right, line.alignment};
    const TextAnchor after_labels{{labels.XMax + gap, line.y}, HorizontalAlignment::Left, line.alignment};
    const TextAnchor before_bar{{bar.XMin - gap, bar.YMin}, HorizontalAlignment::Right};
    const TextAnchor after_bar{{bar.XMax + gap, bar.YMin}, HorizontalAlignment::Left};
    const auto centered = [](double x, double y) { return TextAnchor{{x, y}}; };

    switch (position) {
        case oxarScaleBarAbove: return {centered(bar.Center().X, above)};
        // The text is centred on the corner, so half of it sticks out past the bar.
        case oxarScaleBarAboveLeft: return {centered(bar.XMin, above)};
        case oxarScaleBarAboveRight: return {centered(bar.XMax, above)};
        case oxarScaleBarAboveEnds: return {centered(bar.XMin, above), centered(bar.XMax, above)};
        case oxarScaleBarBelow: return {centered(bar.Center().X, below)};
        case oxarScaleBarBelowLeft: return {centered(bar.XMin, below)};
        case oxarScaleBarBelowRight: return {centered(bar.XMax, below)};
        case oxarScaleBarBelowEnds: return {centered(bar.XMin, below), centered(bar.XMax, below)};
        case oxarScaleBarBeforeLabels: return {before_labels};
        case oxarScaleBarAfterLabels: return {after_labels};
        case oxarScaleBarBeforeAndAfterLabels: return {before_labels, after_labels};
        case oxarScaleBarBeforeBar: return {before_bar};
        case oxarScaleBarAfterBar: return {after_bar};
        case oxarScaleBarBeforeAndAfterBar: return {before_bar, after_bar};
        default: return {};
    }
}

double OverhangWithUnitLabel(double overhang, oxarUnitLabelPosition position, double label_width, double gap,
                             double bounds_width) {
    switch (position) {
        case oxarScaleBarAbove:
        case oxarScaleBarBelow: return overhang + std::max(0.0, label_width - bounds_width);
        case oxarScaleBarBeforeLabels:
        // Here the unit label begins where the numbers end, so the widths add up: an overhang of
        // 6, a label of 20 and a gap of 4 make 30.
        case oxarScaleBarAfterLabels: return overhang + label_width + gap;
        case oxarScaleBarBeforeBar:
        // Beside the bar, the label and the overhanging numbers share the same stretch, so the
        // larger counts: 24 with the same figures.
        case oxarScaleBarAfterBar: return std::max(overhang, label_width + gap);
        case oxarScaleBarAboveLeft:
        case oxarScaleBarAboveRight:
        case oxarScaleBarBelowLeft:
        case oxarScaleBarBelowRight: return std::max(overhang, label_width / 2);
        case oxarScaleBarAboveEnds:
        // Half a label at either end makes one whole width.
        case oxarScaleBarBelowEnds: return std::max(overhang, label_width);
        case oxarScaleBarBeforeAndAfterLabels:
        case oxarScaleBarBeforeAndAfterBar: return overhang + 2 * (label_width + gap);
        default: return overhang;
    }
}

std::optional<AlignmentCodes> SingleDivisionAlignment(oxarVerticalPosition labels, oxarUnitLabelPosition unit_label) {
    if (labels < oxarAbove || labels > oxarBelow) return std::nullopt;
    const auto pick = [&](AlignmentCodes over, AlignmentCodes on, AlignmentCodes under) {
        // Relies on the order of the enumerators, with oxarOn between the two positions over it
        // and the two under it. Values outside that range have been turned away above.
        return labels < oxarOn ? over : labels == oxarOn ? on : under;
    };
    switch (unit_label) {
        case oxarScaleBarAbove:
        case oxarScaleBarAboveLeft:
        case oxarScaleBarAboveRight:
        case oxarScaleBarAboveEnds: return pick({1, 2, 0}, {2, 2, 2}, {2, 2, 2});
        case oxarScaleBarBeforeLabels: return pick({0, 2, 0}, {0, 2, 2}, {0, 2, 4});
        case oxarScaleBarAfterLabels:
        case oxarScaleBarBeforeAndAfterLabels: return pick({1, 2, 0}, {1, 2, 2}, {1, 2, 4});
        case oxarScaleBarBeforeBar: return pick({1, 1, 0}, {1, 0, 2}, {1, 1, 4});
        case oxarScaleBarAfterBar:
        // A unit label on both sides gets the codes of one that stands after the bar.
        case oxarScaleBarBeforeAndAfterBar: return pick({1, 3, 0}, {1, 4, 2}, {1, 3, 4});
        case oxarScaleBarBelow:
        case oxarScaleBarBelowLeft:
        case oxarScaleBarBelowRight:
        case oxarScaleBarBelowEnds: return pick({3, 2, 2}, {3, 2, 2}, {1, 2, 4});
        default: return std::nullopt;
    }
}

}  // namespace oxar::carto

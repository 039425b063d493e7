/// Where the row of numbers and the unit labels stand around a scale bar. Everything is in points, with y upwards.
#pragma once

#include <array>
#include <optional>
#include <vector>

#include "oxar/carto/scale_bar.h"
#include "oxar/suite/coordinates.h"
#include "oxar/suite/symbols.h"

namespace oxar::carto {

/// The line on which the numbers stand, and which part of them lies on it.
struct LabelLine {
    double y = 0;
    VerticalAlignment alignment = VerticalAlignment::Baseline;
};

/// None for an unknown position.
std::optional<VerticalAlignment> LabelAlignment(oxarVerticalPosition position);

/// How far numbers that have that alignment and cover `labels` must move up to reach their place beside the bar.
double LabelShift(VerticalAlignment alignment, const WKSEnvelope& bar, const WKSEnvelope& labels, double gap);

struct TextAnchor {
    WKSPoint point;
    HorizontalAlignment horizontal = HorizontalAlignment::Center;
    VerticalAlignment vertical = VerticalAlignment::Baseline;
};

/// What the unit label has to keep clear of.
struct UnitLabelSetting {
    WKSEnvelope bar;
    /// The same as `bar` when there are no numbers.
    WKSEnvelope labels;
    LabelLine label_line;
    /// How far the unit label rises above its anchor.
    double ascent = 0;
    double gap = 0;
};

/// One anchor for each time that the unit label is shown; none for an unknown position.
std::vector<TextAnchor> UnitLabelAnchors(oxarUnitLabelPosition position, const UnitLabelSetting& setting);

/// How far text sticks out beyond both ends of a bar together, when the numbers alone stick out by `overhang`.
double OverhangWithUnitLabel(double overhang, oxarUnitLabelPosition position, double label_width, double gap,
                             double bounds_width);

using AlignmentCodes = std::array<int32_t, 3>;

/// The codes with which a bar of one division describes where its text stands; none for an unknown position.
std::optional<AlignmentCodes> SingleDivisionAlignment(oxarVerticalPosition labels, oxarUnitLabelPosition unit_label);

}  // namespace oxar::carto

/// Where the map and its surrounds lie on a sheet, in points from its lower left corner.
#pragma once

#include <optional>
#include <string>

#include "oxar/suite/coordinates.h"

namespace oxar::host {

struct SurroundOptions {
    std::string title;
    bool legend = false;
    bool overview = false;
    std::optional<WKSPoint> magnifier;
    std::string scale_bar;
    bool scale_text = false;
    bool north_arrow = false;

    bool HasSideColumn() const { return legend || overview || magnifier; }
    bool HasFooter() const { return !scale_bar.empty() || scale_text || north_arrow; }
    bool HasAny() const { return !title.empty() || HasSideColumn() || HasFooter(); }
};

/// Boxes that do not overlap: the title on top, a column on the right, and a line below the map.
struct SheetLayout {
    WKSEnvelope map;
    WKSEnvelope title;
    WKSEnvelope legend;
    WKSEnvelope overview;
    WKSEnvelope magnifier;
    WKSEnvelope scale_bar;
    WKSEnvelope scale_text;
    WKSEnvelope north_arrow;
};

/// How much wider (X) and taller (Y) the sheet is than its map; nothing without surrounds.
WKSPoint RoomForSurrounds(const SurroundOptions& options);

/// A `UsageError` when the sheet is too small for what it is to hold.
SheetLayout LayOutSheet(double width, double height, const SurroundOptions& options);

}  // namespace oxar::host

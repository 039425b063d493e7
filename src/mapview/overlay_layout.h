/// Where an overlay lies in the view, in device pixels.
#pragma once

#include "oxar/suite/elements.h"

namespace oxar::carto {

/// What the frame of a text element adds to its place, in pixels.
struct OverlayFrameOffsets {
    double horizontal = 0;
    double vertical = 0;
    double border_width = 0;
};

/// The rectangle of an overlay of the given size, three points inside the view's frame. Empty for an unknown anchor.
RECT PlaceOverlay(SIZE size, oxarAnchorPointEnum anchor, const RECT& frame, double dpi,
                  const OverlayFrameOffsets& offsets = {});

/// The rectangle as seen from a band of the output; empty when it misses the band.
RECT IntoBand(const RECT& rect, const RECT& band);

struct TextLimits {
    double width = 0;
    double height = 0;
};

/// The room, in points, that a wrapping text may take of a view of the given size.
TextLimits LimitTextSize(TextLimits view);

}  // namespace oxar::carto

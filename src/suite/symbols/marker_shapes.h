/// The shapes of markers.
#pragma once

#include <cairo.h>

#include "oxar/suite/coordinates.h"
#include "suite/symbols/looks.h"

namespace oxar::suite {

/// The box of the unturned marker around its point, outline included, in points.
WKSEnvelope MarkerBox(const MarkerLook& look);

/// Paints the marker centred on `center` (device), at `scale` pixels to the point.
void PaintMarker(cairo_t* cairo, const MarkerLook& look, WKSPoint center, double scale);

}  // namespace oxar::suite

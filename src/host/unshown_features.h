/// Features that a map's coordinate system cannot show.
#pragma once

#include "host/sources.h"

namespace oxar::host {

/// A projection cuts away what it cannot show, such as what lies near the poles in web mercator, and a feature that
/// lies wholly there is left out of the picture without a trace; this notes how many were, for each source.
void NoteFeaturesNotShown(IMap* map, const OpenedSources& opened);

}  // namespace oxar::host

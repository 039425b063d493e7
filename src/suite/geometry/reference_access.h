/// Spatial references as text, for the suite's other classes.
#pragma once

#include <string>
#include <string_view>

#include "oxar/com/com_ptr.h"
#include "oxar/suite/spatial_reference.h"

namespace oxar::suite {

/// A new reference from well-known text or "EPSG:N"; null when the text means nothing. Each distinct text is parsed
/// once in a process.
ComPtr<ISpatialReference> ReferenceFromText(std::string_view text);

/// Empty for a missing or unknown reference.
std::string WktOf(ISpatialReference* reference);

}  // namespace oxar::suite

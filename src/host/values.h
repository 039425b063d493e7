/// The values that options take. Each parser throws a `UsageError` that names the option.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "oxar/com/types.h"
#include "oxar/suite/coordinates.h"

namespace oxar::host {

/// "XMIN,YMIN,XMAX,YMAX"
WKSEnvelope ParseBox(const std::string& option, const std::string& text);
/// "X,Y"
WKSPoint ParsePoint(const std::string& option, const std::string& text);
/// "WxH"
SIZE ParseSize(const std::string& option, const std::string& text);
/// "A-B" or "A": the levels from A to B.
std::vector<int32_t> ParseLevels(const std::string& option, const std::string& text);
/// "#rrggbb", or "none", which gives no value.
std::optional<OLE_COLOR> ParseColor(const std::string& option, const std::string& text);

/// In lower case, with its dot.
std::string ExtensionOf(const std::string& path);

}  // namespace oxar::host

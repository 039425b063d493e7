/// How the host dresses feature layers.
#pragma once

#include <string>
#include <vector>

#include "oxar/carto/map.h"
#include "oxar/com/com_ptr.h"
#include "oxar/suite/layers.h"

namespace oxar::host {

/// The style options as they were typed; an empty text leaves that part of the layer as it is.
struct StyleOptions {
    std::string fill;
    std::string stroke;
    std::string color_by;
    std::string label;
    std::string where;
};

/// One symbol for all features: a colour for each position in the map, and grey for the bottom one of several layers.
void ApplyDefaultStyle(ILabelledLayer* layer, size_t position, bool is_bottom, double line_points);

/// Applies the options to the layers of the top source, those of each kind of its data alike. The source is
/// `top_source` as the command line names it.
void ApplyStyle(const std::vector<ComPtr<ILabelledLayer>>& layers, const StyleOptions& style, double line_points,
                const std::string& top_source);

}  // namespace oxar::host

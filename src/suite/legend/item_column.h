/// Setting a layer's headings and classes as a column of elements.
#pragma once

#include "suite/legend/default_legend_item.h"
#include "suite/legend/patches.h"

namespace oxar::suite {

/// The elements from the top, hanging from the origin of a page in points. They all start at x = 0 and run to the
/// right, or to the left for right-to-left reading. None when there is no class to show.
std::vector<ComPtr<IElement>> BuildItemColumn(const ItemSettings& settings, const PatchStyle& style,
                                              ILegendFormat* format, IDisplay* display);

}  // namespace oxar::suite

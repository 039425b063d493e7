/// The dynamic legend: counting the features of each class in what a map shows.
#pragma once

#include "oxar/suite/legend_info.h"

namespace oxar {
struct ILayer;
struct IMap;
struct IStatusBar;
}  // namespace oxar

namespace oxar::carto {

/// `Off` for an item that does not depend on the features.
DynamicLegendMode CountingModeOf(ILegendItem* item);

/// Has the item's layer, which must be a dynamic legend layer, count its features in the map. It says so on the status
/// bar, when there is one. False when the user has cancelled.
bool CountFeatures(IMap* map, ILegendItem* item, IStatusBar* status_bar);

}  // namespace oxar::carto

/// Each folder lists its creatable classes in its own classes.cpp.
#pragma once

#include "framework/object_map.h"

namespace oxar::suite {

ObjectMapEntries BasicClasses();
ObjectMapEntries DisplayClasses();
ObjectMapEntries JobClasses();
ObjectMapEntries LabelingClasses();
ObjectMapEntries LayerClasses();
ObjectMapEntries LegendClasses();
ObjectMapEntries OutputClasses();
ObjectMapEntries OverlayClasses();
ObjectMapEntries GeometryClasses();
ObjectMapEntries ElementClasses();
ObjectMapEntries GeodatabaseClasses();
ObjectMapEntries PresentationClasses();
ObjectMapEntries SymbolClasses();
ObjectMapEntries TilingClasses();

}  // namespace oxar::suite

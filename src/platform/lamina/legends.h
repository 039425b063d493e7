/// Reading a layer's legend classes, and looking after legend items.
#pragma once

#include <vector>

#include "oxar/com/com_ptr.h"
#include "oxar/suite/legend_info.h"
#include "oxar/suite/legend_items.h"

namespace oxar {

/// The groups of a layer or renderer; none when it has no legend information.
std::vector<ComPtr<ILegendGroup>> LegendGroupsOf(IUnknown* owner);

std::vector<ComPtr<ILegendClass>> ClassesOfGroup(ILegendGroup* group);

/// The classes of all groups of a layer or renderer, in order.
std::vector<ComPtr<ILegendClass>> LegendClassesOf(IUnknown* owner);

/// How many classes the item's layer has.
int32_t GetClassCount(ILegendItem* item);

/// Forgets how many features were counted in each class.
void ClearCounts(ILegendInfo* info);

/// Makes `target` look like `source`: its text symbols and its patch size. Its layer and its columns stay.
void CopyGeneralProperties(ILegendItem* source, ILegendItem* target);

}  // namespace oxar

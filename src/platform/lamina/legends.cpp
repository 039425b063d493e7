/*
 * Walks a legend from its groups down to their classes and returns the result as flat vectors. The
 * counting and clearing routines reuse that walk, so they see the same groups, and ClearCounts
 * writes through the pointers it returns. Copying the look of an item works apart from this, on
 * two legend items.
 */
#include "platform/lamina/legends.h"

#include "oxar/com/properties.h"
#include "oxar/suite/layers.h"
#include "oxar/suite/symbols.h"

namespace oxar {

std::vector<ComPtr<ILegendGroup>> LegendGroupsOf(IUnknown* owner) {
    std::vector<ComPtr<ILegendGroup>> groups;
    // An owner without ILegendInfo leaves this null; the count is then zero and the loop never
    // runs.
    const auto info = As<ILegendInfo>(owner);
    const int32_t count = Get(info, &ILegendInfo::GetLegendGroupCount);
    for (int32_t index = 0; index < count; ++index) groups.push_back(Get(info, &ILegendInfo::GetLegendGroup, index));
    return groups;
}

std::vector<ComPtr<ILegendClass>> ClassesOfGroup(ILegendGroup* group) {
    std::vector<ComPtr<ILegendClass>> classes;
    const int32_t count = Get(group, &ILegendGroup::GetClassCount);
    for (int32_t index = 0; index < count; ++index) classes.push_back(Get(group, &ILegendGroup::GetClass, index));
    return classes;
}

std::vector<ComPtr<ILegendClass>> LegendClassesOf(IUnknown* owner) {
    std::vector<ComPtr<ILegendClass>> classes;
    // The vector being walked holds the references, which keeps the raw `group` pointer valid for
    // the whole loop.
    for (ILegendGroup* group : LegendGroupsOf(owner)) {
        for (auto& legend_class : ClassesOfGroup(group)) classes.push_back(std::move(legend_class));
    }
    return classes;
}

int32_t GetClassCount(ILegendItem* item) {
    int32_t count = 0;
    for (ILegendGroup* group : LegendGroupsOf(Get(item, &ILegendItem::GetLayer)))
        count += Get(group, &ILegendGroup::GetClassCount);
    return count;
}

void ClearCounts(ILegendInfo* info) {
    for (ILegendClass* legend_class : LegendClassesOf(info)) {
        // Getters that deliver nothing leave null entries in the vector, hence the test.
        if (legend_class) legend_class->SetFeatureCount(kUncounted);
    }
}

void CopyGeneralProperties(ILegendItem* source, ILegendItem* target) {
    if (!source || !target) return;
    target->SetNameSymbol(Get(source, &ILegendItem::GetNameSymbol));
    target->SetHeadingSymbol(Get(source, &ILegendItem::GetHeadingSymbol));

    const auto from = Get(source, &ILegendItem::GetClassFormat);
    const auto to = Get(target, &ILegendItem::GetClassFormat);
    // The name and heading symbols have already been copied when a missing class format ends the
    // work here.
    if (!from || !to) return;
    to->SetLabelSymbol(Get(from, &ILegendClassFormat::GetLabelSymbol));
    to->SetDescriptionSymbol(Get(from, &ILegendClassFormat::GetDescriptionSymbol));
    to->SetPatchWidth(Get(from, &ILegendClassFormat::GetPatchWidth));
    to->SetPatchHeight(Get(from, &ILegendClassFormat::GetPatchHeight));
}

}  // namespace oxar

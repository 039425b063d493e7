/// Reaching all the text symbols that a legend item is set with.
#pragma once

#include "oxar/com/properties.h"
#include "oxar/suite/layers.h"
#include "oxar/suite/symbols.h"
#include "platform/lamina/legends.h"

namespace oxar::carto {

/// Takes a symbol out of its owner, has it changed and puts it back, unless either is missing.
template <class Owner, class Change>
void ChangeSymbol(Owner* owner, HRESULT (Owner::*get)(ITextSymbol**), HRESULT (Owner::*set)(ITextSymbol*),
                  Change change) {
    const auto symbol = Get(owner, get);
    if (!symbol) return;
    change(symbol.Get());
    (owner->*set)(symbol);
}

/// Changes the item's own symbols: those of its name, its headings, its labels and its descriptions.
template <class Change>
void ChangeItemSymbols(ILegendItem* item, Change change) {
    ChangeSymbol(item, &ILegendItem::GetNameSymbol, &ILegendItem::SetNameSymbol, change);
    ChangeSymbol(item, &ILegendItem::GetHeadingSymbol, &ILegendItem::SetHeadingSymbol, change);
    const auto format = Get(item, &ILegendItem::GetClassFormat);
    ChangeSymbol(format.Get(), &ILegendClassFormat::GetLabelSymbol, &ILegendClassFormat::SetLabelSymbol, change);
    ChangeSymbol(format.Get(), &ILegendClassFormat::GetDescriptionSymbol, &ILegendClassFormat::SetDescriptionSymbol,
                 change);
}

/// Changes the symbols of those classes of the item's layer that have a format of their own.
template <class ChangeLabel, class ChangeDescription>
void ChangeClassSymbols(ILegendItem* item, ChangeLabel change_label, ChangeDescription change_description) {
    for (ILegendClass* legend_class : LegendClassesOf(Get(item, &ILegendItem::GetLayer))) {
        const auto format = Get(legend_class, &ILegendClass::GetFormat);
        ChangeSymbol(format.Get(), &ILegendClassFormat::GetLabelSymbol, &ILegendClassFormat::SetLabelSymbol,
                     change_label);
        ChangeSymbol(format.Get(), &ILegendClassFormat::GetDescriptionSymbol, &ILegendClassFormat::SetDescriptionSymbol,
                     change_description);
    }
}

}  // namespace oxar::carto

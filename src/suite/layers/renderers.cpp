/*
 * Answers questions about the symbols of a renderer's legend classes and sorts values into classes
 * for UniqueValueRenderer. That renderer keeps its value list, its lookup map and the classes of
 * its legend group in the same order, with the default class behind them, so an insertion has to
 * touch all three.
 */
#include "suite/layers/renderers.h"

#include "suite/symbols/symbol_painter.h"

namespace oxar::suite {

double SymbolReachOf(IUnknown* owner) {
    double reach = 0;
    for (const auto& legend_class : LegendClassesOf(owner)) {
        // The largest reach counts; without classes it stays 0.
        reach = std::max(reach, SymbolPainter(Get(legend_class, &ILegendClass::GetSymbol)).Reach());
    }
    return reach;
}

void CollectLevels(IUnknown* renderer, std::set<int32_t>& levels) {
    for (const auto& legend_class : LegendClassesOf(renderer)) {
        const SymbolPainter painter(Get(legend_class, &ILegendClass::GetSymbol));
        // Coats with a negative level share the level of plain renderers.
        for (const Coat& coat : painter.Coats()) levels.insert(coat.level < 0 ? kLevelOfPlainRenderers : coat.level);
    }
}

HRESULT CopyLevelsOut(IUnknown* renderer, VARIANT* levels) {
    OXAR_CLEAR_OUT(levels);
    std::set<int32_t> used;
    CollectLevels(renderer, used);

    Variant list = Variant::Typed(VT_ARRAY | VT_I4);
    list.parray = SafeArrayCreateVector(VT_I4, 0, static_cast<ULONG>(used.size()));
    if (!list.parray) return E_OUTOFMEMORY;
    // The set has sorted the levels and dropped repeats: 2, 0, 2 comes out as 0, 2.
    std::copy(used.begin(), used.end(), static_cast<int32_t*>(list.parray->pvData));
    *levels = list.Detach();
    return S_OK;
}

HRESULT UniqueValueRenderer::Classify(BSTR value, int32_t* class_index) {
    const auto found = index_of_value_.find(std::u16string(View(value)));
    if (found != index_of_value_.end()) return CopyOut(found->second, class_index);
    // With three values, a fourth class is the default and its index 3 is returned; without one
    // the result is -1.
    return CopyOut(ClassCount() > DefaultIndex() ? DefaultIndex() : -1, class_index);
}

HRESULT UniqueValueRenderer::SetClassField(BSTR field) {
    field_ = View(field);
    return group_->SetHeading(field);
}

HRESULT UniqueValueRenderer::AddValue(BSTR value, BSTR label, ISymbol* symbol) {
    // The new value takes the place of the default class, which moves up by one: after two values
    // it gets index 2 and the default goes to 3. A known value keeps its index and just gets the
    // new label and symbol.
    const auto [entry, is_new] = index_of_value_.try_emplace(std::u16string(View(value)), DefaultIndex());
    if (is_new) {
        values_.push_back(entry->first);
        group_->InsertClass(entry->second, Make<LegendClass>());
    }
    const auto legend_class = EnsureClass(entry->second);
    legend_class->SetLabel(label ? label : value);
    return legend_class->SetSymbol(symbol);
}

HRESULT UniqueValueRenderer::SetDefaultSymbol(BSTR label, ISymbol* symbol) {
    // A null symbol removes the default class, if there is one.
    if (!symbol) return ClassCount() > DefaultIndex() ? group_->RemoveClass(DefaultIndex()) : S_OK;
    const auto legend_class = EnsureClass(DefaultIndex());
    legend_class->SetLabel(label);
    return legend_class->SetSymbol(symbol);
}

HRESULT UniqueValueRenderer::Loaded() {
    index_of_value_.clear();
    // The map is not saved, so it is rebuilt from the values. Should a value occur twice, the
    // first index stays.
    for (int32_t index = 0; index < DefaultIndex(); ++index) index_of_value_.try_emplace(values_[index], index);
    return Renderer::Loaded();
}

}  // namespace oxar::suite

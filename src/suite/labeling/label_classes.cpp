/*
 * Gives a new label class its default text symbol and implements the collections that carry
 * classes and barriers into a label pass. The engine reads both by index from 0, and places
 * classes in the order the collection holds them, so Sort has to run before the pass to have a say
 * in it.
 */
#include "suite/labeling/label_classes.h"

#include <limits>

#include "oxar/suite/symbol_helpers.h"

namespace oxar::suite {
namespace {

constexpr OLE_COLOR kDefaultInk = MakeRgb(0x28, 0x28, 0x28);
constexpr double kDefaultSize = 8.5;
constexpr double kDefaultHalo = 1;

}  // namespace

LabelClass::LabelClass(IUnknown* outer)
    : PlainObject(outer), symbol_(MakeTextSymbol(kDefaultInk, kDefaultSize, kDefaultHalo)) {}

HRESULT LabelClassCollection::Add(ILabelClass* label_class) {
    if (!label_class) return E_POINTER;
    classes_.emplace_back(label_class);
    return S_OK;
}

HRESULT LabelClassCollection::GetItem(int32_t index, ILabelClass** label_class, IUnknown** placed,
                                      IUnknown** unplaced) {
    // The engine passes null for both, so they are optional. A class is its own placement object,
    // and none is handed out here.
    if (placed) *placed = nullptr;
    if (unplaced) *unplaced = nullptr;
    return CopyItemOut(classes_, index, label_class);
}

HRESULT LabelClassCollection::Clear() {
    classes_.clear();
    return S_OK;
}

HRESULT LabelClassCollection::Sort() {
    // An order of 0 or less ranks last: 2, 0, 1, -1 becomes 1, 2, 0, -1. Equal ranks keep the
    // order they had, as the sort is stable.
    const auto rank = [](ILabelClass* label_class) {
        const int32_t order = Get(label_class, &ILabelClass::GetOrder);
        return order > 0 ? order : std::numeric_limits<int32_t>::max();
    };
    std::stable_sort(classes_.begin(), classes_.end(),
                     [&](ILabelClass* a, ILabelClass* b) { return rank(a) < rank(b); });
    return S_OK;
}

HRESULT LabelClassCollection::SuitsEngine(IUnknown* engine_settings, VARIANT_BOOL* suits) {
    return CopyOut(Supports<ILabelEngineSettings>(engine_settings), suits);
}

HRESULT LabelClassCollection::Loaded() {
    // Nulls are removed even though the call then fails, so Sort never meets one.
    return std::erase_if(classes_, [](ILabelClass* label_class) { return !label_class; }) == 0 ? S_OK : E_FAIL;
}

HRESULT BarrierCollection::Add(IGeometryCollection* shapes, int32_t weight) {
    if (!shapes) return E_POINTER;
    barriers_.push_back({shapes, weight});
    return S_OK;
}

HRESULT BarrierCollection::GetItem(int32_t index, IGeometryCollection** shapes, int32_t* weight) {
    OXAR_CLEAR_OUT(shapes);
    OXAR_CLEAR_OUT(weight);
    if (!HasIndex(barriers_, index)) return E_INVALIDARG;
    *weight = barriers_[index].weight;
    return barriers_[index].shapes.CopyTo(shapes);
}

}  // namespace oxar::suite

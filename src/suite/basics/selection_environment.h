/*
 * Answers queries about how shapes select features and how selections are shown and saved. The
 * spatial relation, the clearing of hidden layers and the scaling of symbols are fixed answers;
 * the selection method is kept per object, while the choice to save selections is shared by all
 * objects in the process.
 */
#pragma once

#include <atomic>

#include "framework/unknown.h"
#include "oxar/suite/selection_environment.h"

namespace oxar::suite {

/// The settings for selecting by shape. Filters know one spatial relation, so only the method can be chosen.
class SelectionEnvironment final : public Implements<Unknown, ISelectionEnvironment, IHiddenLayerSelection,
                                                     ISelectionSymbolScaling, ISelectionPersistenceSetting> {
public:
    OXAR_CLASS(SelectionEnvironment, CLSID_SelectionEnvironment);
    using Implements::Implements;

    HRESULT GetPointRelation(SpatialRelation* relation) override { return CopyOut(kRelation, relation); }
    HRESULT GetLineRelation(SpatialRelation* relation) override { return CopyOut(kRelation, relation); }
    HRESULT GetAreaRelation(SpatialRelation* relation) override { return CopyOut(kRelation, relation); }
    HRESULT GetSelectionMethod(SelectionMethod* method) override { return CopyOut(method_, method); }
    HRESULT SetSelectionMethod(SelectionMethod method) override { return Store(method_, method); }

    HRESULT GetClearHiddenLayers(VARIANT_BOOL* clear) override { return CopyOut(true, clear); }
    HRESULT GetScaleSelectionSymbols(VARIANT_BOOL* scale) override { return CopyOut(true, scale); }

    HRESULT GetSaveSelections(VARIANT_BOOL* save) override { return CopyOut(save_selections_.load(), save); }
    // Any non-zero value counts as true, and it is stored as a bool so that reading it back gives
    // a proper VARIANT_BOOL.
    HRESULT SetSaveSelections(VARIANT_BOOL save) override { return Store(save_selections_, save != VARIANT_FALSE); }

private:
    static constexpr SpatialRelation kRelation = SpatialRelation::Intersects;
    // Static, so setting it through one object changes it for all, and atomic because those
    // objects may be used on different threads.
    static inline std::atomic<bool> save_selections_ = true;

    SelectionMethod method_ = SelectionMethod::New;
};

}  // namespace oxar::suite

/// What a label pass is given: label classes, their collections, and barriers.
#pragma once

#include "oxar/suite/geometry.h"
#include "oxar/suite/labeling.h"
#include "oxar/suite/layers.h"
#include "oxar/suite/symbols.h"
#include "suite/layers/layer_base.h"
#include "suite/layers/plain_object.h"

namespace oxar::suite {

/// There is one engine, so a class is its own placement object.
class LabelClass final
    : public PlainObject<LabelClass, ILabelClass, ILabelClassPlacement, ILabelPlacement, ILabelBarrierSettings> {
public:
    OXAR_CLASS(LabelClass, CLSID_LabelClass);
    explicit LabelClass(IUnknown* outer = nullptr);

    // Gives out a copy: changing it does nothing to the class until it is handed back through
    // SetSymbol.
    HRESULT GetSymbol(ITextSymbol** symbol) override { return CloneOf(symbol_).CopyTo(symbol); }
    // Keeps a copy, so the caller may go on changing its own symbol. Null is refused and leaves
    // the present symbol in place.
    HRESULT SetSymbol(ITextSymbol* symbol) override { return symbol ? Store(symbol_, CloneOf(symbol)) : E_POINTER; }
    HRESULT GetWhereClause(BSTR* where) override { return CopyOut(where_, where); }
    HRESULT SetWhereClause(BSTR where) override { return Store(where_, where); }
    HRESULT GetLayer(IFeatureLayer** layer) override { return layer_.CopyTo(layer); }
    HRESULT SetLayer(IFeatureLayer* layer) override { return Store(layer_, layer); }
    HRESULT SetExpression(BSTR field) override { return Store(expression_, field); }
    HRESULT GetExpression(BSTR* field) override { return CopyOut(expression_, field); }
    HRESULT GetUpperScaleLimit(double* scale) override { return CopyOut(scales_.upper, scale); }
    HRESULT SetUpperScaleLimit(double scale) override { return Store(scales_.upper, scale); }
    HRESULT GetLowerScaleLimit(double* scale) override { return CopyOut(scales_.lower, scale); }
    HRESULT SetLowerScaleLimit(double scale) override { return Store(scales_.lower, scale); }
    HRESULT SetOrder(int32_t order) override { return Store(order_, order); }
    HRESULT GetOrder(int32_t* order) override { return CopyOut(order_, order); }
    HRESULT GetShowLabels(VARIANT_BOOL* show) override { return CopyOut(shown_, show); }
    HRESULT SetShowLabels(VARIANT_BOOL show) override { return Store(shown_, show); }

    // Hands out this same object. The engine asks the placement for ILabelBarrierSettings, and so
    // ends up at the barrier flag below.
    HRESULT GetPlacement(IUnknown** placement) override { return CopyOut(AsUnknown(), placement); }
    HRESULT GetPlaceLabels(VARIANT_BOOL* place) override { return CopyOut(placed_, place); }
    HRESULT SetPlaceLabels(VARIANT_BOOL place) override { return Store(placed_, place); }
    HRESULT GetIsBarrier(VARIANT_BOOL* barrier) override { return CopyOut(barrier_, barrier); }
    HRESULT SetIsBarrier(VARIANT_BOOL barrier) override { return Store(barrier_, barrier); }

    /// The order is the map's business, and is worked out again after loading.
    void Describe(auto& fields) {
        // A field left out here has its default value in a loaded class; that goes for the layer
        // as well as the order.
        fields(symbol_, expression_, where_, scales_.upper, scales_.lower, shown_, placed_, barrier_);
    }

private:
    ComPtr<ITextSymbol> symbol_;
    std::u16string expression_;
    std::u16string where_;
    ScaleRange scales_;
    bool shown_ = true;
    bool placed_ = true;
    // A barrier class has its features read even when it places no labels. With neither role, the
    // engine skips the class before reading anything.
    bool barrier_ = false;
    // Only values above 0 count as a position; 0, the default, sorts behind all of them.
    int32_t order_ = 0;
    // The engine passes over a class without a layer and reports no failure, so this has to be set
    // before a pass.
    ComPtr<IFeatureLayer> layer_;
};

// An ordered list of label classes. The engine walks it from index 0 until GetItem answers
// something other than S_OK, so an index past the end must not succeed.
class LabelClassCollection final : public PlainObject<LabelClassCollection, ILabelClassCollection> {
public:
    OXAR_CLASS(LabelClassCollection, CLSID_LabelClassCollection);
    using PlainObject::PlainObject;

    HRESULT Add(ILabelClass* label_class) override;
    HRESULT GetCount(int32_t* count) override { return CopyCountOut(classes_, count); }
    HRESULT GetItem(int32_t index, ILabelClass** label_class, IUnknown** placed, IUnknown** unplaced) override;
    HRESULT Clear() override;
    HRESULT Sort() override;
    HRESULT SuitsEngine(IUnknown* engine_settings, VARIANT_BOOL* suits) override;

    void Describe(auto& fields) { fields(classes_); }

private:
    HRESULT Loaded() override;

    // Holds no null once loaded: Add refuses them and Loaded takes them out. Duplicates are not
    // looked for, so a class added twice goes through a pass twice.
    std::vector<ComPtr<ILabelClass>> classes_;
};

// Carries the class collection to LabelEngineProperties::DrawLabels, which reads it back and hands
// it on to the engine. It describes no fields of its own.
class LabelPassInput final : public Implements<Unknown, ILabelPassInput> {
public:
    OXAR_CLASS(LabelPassInput, CLSID_LabelPassInput);
    using Implements::Implements;

    HRESULT SetLabelClasses(ILabelClassCollection* classes) override { return Store(classes_, classes); }
    HRESULT GetLabelClasses(ILabelClassCollection** classes) override { return classes_.CopyTo(classes); }

private:
    ComPtr<ILabelClassCollection> classes_;
};

// Shapes that labels have to keep clear of, gathered for a pass. Entries can be added but not
// taken out, so another set of barriers needs another collection.
class BarrierCollection final : public Implements<Unknown, IBarrierCollection> {
public:
    OXAR_CLASS(BarrierCollection, CLSID_BarrierCollection);
    using Implements::Implements;

    HRESULT Add(IGeometryCollection* shapes, int32_t weight) override;
    HRESULT GetCount(int32_t* count) override { return CopyCountOut(barriers_, count); }
    HRESULT GetItem(int32_t index, IGeometryCollection** shapes, int32_t* weight) override;

private:
    struct Barrier {
        // Held by reference: the engine reads the geometries when the pass runs, not when they are
        // added.
        ComPtr<IGeometryCollection> shapes;
        // The engine skips a barrier of weight 0 and treats all other weights alike: 1 and 100
        // block the same.
        int32_t weight;
    };

    std::vector<Barrier> barriers_;
};

}  // namespace oxar::suite

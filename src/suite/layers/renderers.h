/// The renderers of feature layers. They only choose classes; the layer does the painting.
#pragma once

#include <set>
#include <unordered_map>

#include "oxar/suite/renderers.h"
#include "platform/lamina/legends.h"
#include "suite/layers/legend_objects.h"

namespace oxar::suite {

/// How far the symbols of a renderer or layer reach beyond their shapes, in points.
double SymbolReachOf(IUnknown* owner);

/// Adds the levels that the symbols of a renderer are painted at.
void CollectLevels(IUnknown* renderer, std::set<int32_t>& levels);
HRESULT CopyLevelsOut(IUnknown* renderer, VARIANT* levels);

/// A renderer with one legend group.
template <class Class, class Face>
class Renderer : public PlainObject<Class, Face, IFeatureRenderer, ILegendInfo, ILevelRenderer> {
public:
    explicit Renderer(IUnknown* outer = nullptr) : Renderer::PlainObject(outer) {}

    HRESULT RendersPhase(LayerPhase phase, VARIANT_BOOL* renders) override {
        return CopyOut(phase == LayerPhase::Geography, renders);
    }
    HRESULT GetLevels(VARIANT* levels) override { return CopyLevelsOut(this->AsUnknown(), levels); }

    HRESULT GetLegendGroupCount(int32_t* count) override { return CopyOut(1, count); }
    HRESULT GetLegendGroup(int32_t index, ILegendGroup** group) override {
        OXAR_CLEAR_OUT(group);
        return index == 0 ? group_.CopyTo(group) : E_INVALIDARG;
    }
    HRESULT GetLegendItem(ILegendItem** item) override {
        OXAR_CLEAR_OUT(item);
        return S_OK;
    }
    HRESULT GetSymbolsAreGraduated(VARIANT_BOOL* graduated) override { return CopyOut(false, graduated); }

protected:
    int32_t ClassCount() const { return Get(group_, &ILegendGroup::GetClassCount); }

    /// Makes the class when the group has none at that position.
    ComPtr<ILegendClass> EnsureClass(int32_t index) {
        if (auto existing = Get(group_, &ILegendGroup::GetClass, index)) return existing;
        const auto added = Make<LegendClass>();
        group_->InsertClass(index, added);
        return added;
    }

    HRESULT Loaded() override {
        if (group_) return S_OK;
        group_ = Make<LegendGroup>();
        return E_FAIL;
    }

    ComPtr<ILegendGroup> group_ = Make<LegendGroup>();
};

class SimpleRenderer final : public Renderer<SimpleRenderer, ISimpleRenderer> {
public:
    OXAR_CLASS(SimpleRenderer, CLSID_SimpleRenderer);
    explicit SimpleRenderer(IUnknown* outer = nullptr) : Renderer(outer) { EnsureClass(0); }

    HRESULT GetClassField(BSTR* field) override { return CopyOut(u"", field); }
    HRESULT Classify(BSTR, int32_t* class_index) override { return CopyOut(0, class_index); }

    HRESULT GetSymbol(ISymbol** symbol) override { return EnsureClass(0)->GetSymbol(symbol); }
    HRESULT SetSymbol(ISymbol* symbol) override { return EnsureClass(0)->SetSymbol(symbol); }
    HRESULT GetLabel(BSTR* label) override { return EnsureClass(0)->GetLabel(label); }
    HRESULT SetLabel(BSTR label) override { return EnsureClass(0)->SetLabel(label); }

    void Describe(auto& fields) { fields(group_); }
};

/// The class of value i is class i of the group; one class more is the default one.
class UniqueValueRenderer final : public Renderer<UniqueValueRenderer, IUniqueValueRenderer> {
public:
    OXAR_CLASS(UniqueValueRenderer, CLSID_UniqueValueRenderer);
    using Renderer::Renderer;

    HRESULT GetClassField(BSTR* field) override { return CopyOut(field_, field); }
    HRESULT Classify(BSTR value, int32_t* class_index) override;

    HRESULT SetClassField(BSTR field) override;
    HRESULT AddValue(BSTR value, BSTR label, ISymbol* symbol) override;
    HRESULT GetValueCount(int32_t* count) override { return CopyCountOut(values_, count); }
    HRESULT GetValue(int32_t index, BSTR* value) override { return CopyItemOut(values_, index, value); }
    HRESULT SetDefaultSymbol(BSTR label, ISymbol* symbol) override;

    void Describe(auto& fields) { fields(field_, values_, group_); }

private:
    HRESULT Loaded() override;
    int32_t DefaultIndex() const { return static_cast<int32_t>(values_.size()); }

    std::u16string field_;
    std::vector<std::u16string> values_;
    std::unordered_map<std::u16string, int32_t> index_of_value_;
};

}  // namespace oxar::suite

/// The groups and classes in which a renderer keeps its symbols, and which a legend shows.
#pragma once

#include "oxar/suite/legend_info.h"
#include "oxar/suite/symbols.h"
#include "suite/layers/plain_object.h"

namespace oxar::suite {

// Text symbols are cloned on the way in and on the way out. Editing a symbol obtained from a
// getter therefore has no effect until it is set again.
class LegendClassFormat final : public PlainObject<LegendClassFormat, ILegendClassFormat> {
public:
    OXAR_CLASS(LegendClassFormat, CLSID_LegendClassFormat);
    using PlainObject::PlainObject;

    HRESULT GetLabelSymbol(ITextSymbol** symbol) override { return CloneOf(label_symbol_).CopyTo(symbol); }
    HRESULT SetLabelSymbol(ITextSymbol* symbol) override { return Store(label_symbol_, CloneOf(symbol)); }
    HRESULT GetDescriptionSymbol(ITextSymbol** symbol) override { return CloneOf(description_symbol_).CopyTo(symbol); }
    HRESULT SetDescriptionSymbol(ITextSymbol* symbol) override { return Store(description_symbol_, CloneOf(symbol)); }
    HRESULT GetPatchWidth(double* points) override { return CopyOut(patch_width_, points); }
    HRESULT SetPatchWidth(double points) override { return Store(patch_width_, points); }
    HRESULT GetPatchHeight(double* points) override { return CopyOut(patch_height_, points); }
    HRESULT SetPatchHeight(double points) override { return Store(patch_height_, points); }

    // The order here is the order in the stream, for saving and loading alike. Moving or adding a
    // field changes the layout of stored legends.
    void Describe(auto& fields) { fields(label_symbol_, description_symbol_, patch_width_, patch_height_); }

private:
    ComPtr<ITextSymbol> label_symbol_;
    ComPtr<ITextSymbol> description_symbol_;
    double patch_width_ = 0;
    double patch_height_ = 0;
};

// Joins a symbol with its texts and an optional format. Unlike the format's text symbols, the
// symbol is handed out as it is, so edits made through GetSymbol change this class directly.
class LegendClass final : public PlainObject<LegendClass, ILegendClass> {
public:
    OXAR_CLASS(LegendClass, CLSID_LegendClass);
    using PlainObject::PlainObject;

    HRESULT GetSymbol(ISymbol** symbol) override { return symbol_.CopyTo(symbol); }
    // The clone cuts the tie to the caller's symbol, which can be edited or reused afterwards.
    HRESULT SetSymbol(ISymbol* symbol) override { return Store(symbol_, CloneOf(symbol)); }
    HRESULT GetLabel(BSTR* label) override { return CopyOut(label_, label); }
    HRESULT SetLabel(BSTR label) override { return Store(label_, label); }
    HRESULT GetDescription(BSTR* description) override { return CopyOut(description_, description); }
    HRESULT SetDescription(BSTR description) override { return Store(description_, description); }
    HRESULT GetFormat(ILegendClassFormat** format) override { return format_.CopyTo(format); }
    // Shared, not cloned: several classes may hold one format, and a change to it shows in all of
    // them.
    HRESULT SetFormat(ILegendClassFormat* format) override { return Store(format_, format); }
    HRESULT GetFeatureCount(int32_t* count) override { return CopyOut(feature_count_, count); }
    HRESULT SetFeatureCount(int32_t count) override { return Store(feature_count_, count); }

    // The feature count is left out, so it is not stored with the class and a newly loaded one
    // starts as uncounted.
    void Describe(auto& fields) { fields(symbol_, label_, description_, format_); }

private:
    ComPtr<ISymbol> symbol_;
    std::u16string label_;
    std::u16string description_;
    ComPtr<ILegendClassFormat> format_;
    // Tells a class that was never counted from one that was counted and has 0 features.
    int32_t feature_count_ = kUncounted;
};

// An ordered list of classes under a heading. No entry may be null: InsertClass refuses one, and
// Loaded rejects a stream that brings one.
class LegendGroup final : public PlainObject<LegendGroup, ILegendGroup> {
public:
    OXAR_CLASS(LegendGroup, CLSID_LegendGroup);
    using PlainObject::PlainObject;

    HRESULT GetHeading(BSTR* heading) override { return CopyOut(heading_, heading); }
    HRESULT SetHeading(BSTR heading) override { return Store(heading_, heading); }
    HRESULT GetClassCount(int32_t* count) override { return CopyCountOut(classes_, count); }
    HRESULT GetClass(int32_t index, ILegendClass** item) override { return CopyItemOut(classes_, index, item); }
    // With three classes, position 1 puts the item before the second, while -1 or 3 appends it.
    HRESULT InsertClass(int32_t position, ILegendClass* item) override {
        if (!item) return E_POINTER;
        InsertAt(classes_, position, item);
        return S_OK;
    }
    // Unlike insertion, an index outside the list is an error here and removes nothing.
    HRESULT RemoveClass(int32_t index) override {
        if (!HasIndex(classes_, index)) return E_INVALIDARG;
        classes_.erase(classes_.begin() + index);
        return S_OK;
    }

    void Describe(auto& fields) { fields(heading_, classes_); }

private:
    // Runs once the fields have been read without error. An empty list passes, since a group may
    // have no classes.
    HRESULT Loaded() override {
        return std::all_of(classes_.begin(), classes_.end(), [](ILegendClass* item) { return item; }) ? S_OK : E_FAIL;
    }

    std::u16string heading_;
    std::vector<ComPtr<ILegendClass>> classes_;
};

}  // namespace oxar::suite

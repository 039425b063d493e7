/*
 * Gives the tests a legend item of a class that is not the legend's own, to show how a legend
 * treats items it can reach only through the basic interface. Calls go on to a default item held
 * inside, so the foreign item has real contents and draws like any other. Only the question
 * whether it accepts a layer is answered here, from a flag that a test can flip.
 */
#pragma once

#include "support/legend_fixture.h"

namespace oxar::test {

/// An item from elsewhere, with none of the optional interfaces but `Extra`. It passes all calls to a real item.
template <class... Extra>
class ForeignItem final : public CountedObject<ILegendItem, Extra...> {
public:
    explicit ForeignItem(ILayer* layer) { real_->SetLayer(layer); }

    // Ignores the layer and the real item, so a test can make the item refuse even the layer it
    // holds.
    HRESULT AcceptsLayer(ILayer*, VARIANT_BOOL* answer) override { return CopyOut(accepts, answer); }
    HRESULT GetLayer(ILayer** layer) override { return real_->GetLayer(layer); }
    HRESULT SetLayer(ILayer* layer) override { return real_->SetLayer(layer); }
    HRESULT GetShowsName(VARIANT_BOOL* shows) override { return real_->GetShowsName(shows); }
    HRESULT SetShowsName(VARIANT_BOOL shows) override { return real_->SetShowsName(shows); }
    HRESULT GetNameSymbol(ITextSymbol** symbol) override { return real_->GetNameSymbol(symbol); }
    HRESULT SetNameSymbol(ITextSymbol* symbol) override { return real_->SetNameSymbol(symbol); }
    HRESULT GetHeadingSymbol(ITextSymbol** symbol) override { return real_->GetHeadingSymbol(symbol); }
    HRESULT SetHeadingSymbol(ITextSymbol* symbol) override { return real_->SetHeadingSymbol(symbol); }
    HRESULT GetClassFormat(ILegendClassFormat** format) override { return real_->GetClassFormat(format); }
    HRESULT GetStartsColumn(VARIANT_BOOL* starts) override { return real_->GetStartsColumn(starts); }
    HRESULT SetStartsColumn(VARIANT_BOOL starts) override { return real_->SetStartsColumn(starts); }
    HRESULT GetColumnCount(int16_t* count) override { return real_->GetColumnCount(count); }
    HRESULT SetColumnCount(int16_t count) override { return real_->SetColumnCount(count); }
    HRESULT Rebuild(IDisplay* display, ILegendFormat* format) override { return real_->Rebuild(display, format); }
    HRESULT GetElements(IEnumElement** elements) override { return real_->GetElements(elements); }

    bool accepts = true;

private:
    // Created before the constructor's body runs, which already passes the layer on to it.
    ComPtr<ILegendItem> real_ = Create<ILegendItem>(CLSID_DefaultLegendItem);
};

}  // namespace oxar::test

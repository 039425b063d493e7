/*
 * Carries out the parts of the fill and character marker symbols that convert between plain state
 * and COM objects: outlines, stacked layers and fonts.
 */
#include "suite/symbols/shape_symbols.h"

#include "suite/symbols/fonts.h"

namespace oxar::suite {

HRESULT SimpleFillSymbol::GetOutline(ILineSymbol** outline) {
    OXAR_CLEAR_OUT(outline);
    if (!state_.outline) return S_OK;
    // The caller gets a new line symbol; changing it leaves the fill alone until it is passed to
    // SetOutline.
    return Guarded([&] { return Make<SimpleLineSymbol>(nullptr, OneCoat<LineLook>{*state_.outline}).CopyTo(outline); });
}

HRESULT SimpleFillSymbol::SetOutline(ILineSymbol* outline) {
    if (!outline) return Store(state_.outline, std::nullopt);
    // Only width and colour are taken over, whatever kind of line symbol comes in.
    state_.outline = LineLook{{}, Get(outline, &ILineSymbol::GetWidth)};
    return StoreColor(state_.outline->color, Get(outline, &ILineSymbol::GetColor));
}

HRESULT MultiLayerFillSymbol::GetLayer(int32_t index, IFillSymbol** layer) {
    OXAR_CLEAR_OUT(layer);
    if (index < 0 || index >= std::ssize(state_.layers)) return E_INVALIDARG;
    return CopyOut(state_.layers[static_cast<size_t>(index)].Get(), layer);
}

HRESULT MultiLayerFillSymbol::AddLayer(IFillSymbol* layer) {
    // A fill that is not an ISimpleFillSymbol yields null here, so stacks cannot be nested.
    auto copy = CloneOf(As<ISimpleFillSymbol>(layer));
    if (!copy) return E_INVALIDARG;
    return Guarded([&] {
        state_.layers.insert(state_.layers.begin(), Owned<ISimpleFillSymbol>::Adopt(std::move(copy)));
        return S_OK;
    });
}

void MultiLayerFillSymbol::AddCoats(std::vector<Coat>& coats) const {
    // The list has the top layer first, but it has to be painted last, so the coats are added from
    // the bottom up.
    for (auto layer = state_.layers.rbegin(); layer != state_.layers.rend(); ++layer) {
        const SymbolPainter painter(layer->Get());
        for (const Coat& coat : painter.Coats())
            coats.push_back({coat.look, coat.level == kNoLevel ? state_.level : coat.level});
    }
}

HRESULT CharacterMarkerSymbol::GetFont(IFontDisp** font) {
    return CopyFontOut(OwnGlyph().typeface, state_.size, font);
}

HRESULT CharacterMarkerSymbol::SetFont(IFontDisp* font) {
    double unused_size = 0;
    return StoreFont(OwnGlyph().typeface, unused_size, font);
}

}  // namespace oxar::suite

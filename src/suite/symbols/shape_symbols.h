/// Line, fill and marker symbols.
#pragma once

#include "suite/symbols/symbol.h"

namespace oxar::suite {

class SimpleLineSymbol final
    : public SimpleSymbol<SimpleLineSymbol, OneCoat<LineLook>, ISimpleLineSymbol, Inherited<ILineSymbol>> {
public:
    OXAR_CLASS(SimpleLineSymbol, CLSID_SimpleLineSymbol);
    using SimpleSymbol::SimpleSymbol;

    HRESULT GetWidth(double* points) override { return CopyOut(state_.width, points); }
    HRESULT SetWidth(double points) override { return StoreSize(state_.width, points); }
};

class SimpleFillSymbol final
    : public SimpleSymbol<SimpleFillSymbol, OneCoat<FillLook>, ISimpleFillSymbol, Inherited<IFillSymbol>> {
public:
    OXAR_CLASS(SimpleFillSymbol, CLSID_SimpleFillSymbol);
    using SimpleSymbol::SimpleSymbol;

    // A fill without an outline answers with null and S_OK, not with an error.
    HRESULT GetOutline(ILineSymbol** outline) override;
    HRESULT SetOutline(ILineSymbol* outline) override;
    HRESULT GetStyle(FillStyle* style) override { return CopyOut(state_.style, style); }
    HRESULT SetStyle(FillStyle style) override { return StoreChoice(state_.style, style, FillStyle::Hollow); }
};

// The state of a layered fill. Index 0 is the layer painted over all others: AddLayer inserts
// there, and AddCoats walks from the other end.
struct FillStack {
    std::vector<Owned<ISimpleFillSymbol>> layers;  ///< The top one first.
    int32_t level = kNoLevel;

    void Describe(auto& field) {
        field(u"Layers", layers);
        field(u"Level", level);
    }
};

// Colour and outline are not kept here but belong to the top layer, so their getters and setters
// forward to it. The stack itself holds just the layers and a level.
class MultiLayerFillSymbol final : public Implements<ValueObject<MultiLayerFillSymbol, FillStack, Symbol>,
                                                     IMultiLayerFillSymbol, Inherited<IFillSymbol>> {
public:
    OXAR_CLASS(MultiLayerFillSymbol, CLSID_MultiLayerFillSymbol);
    using Implements::Implements;

    // An empty stack can be read but not written: the getter answers with no colour, the setter
    // with E_UNEXPECTED.
    HRESULT GetColor(IColor** color) override { return Top() ? Top()->GetColor(color) : CopyColorOut(kNoColor, color); }
    HRESULT SetColor(IColor* color) override { return Top() ? Top()->SetColor(color) : E_UNEXPECTED; }
    HRESULT GetOutline(ILineSymbol** outline) override {
        return Top() ? Top()->GetOutline(outline) : CopyOut(nullptr, outline);
    }
    HRESULT SetOutline(ILineSymbol* outline) override { return Top() ? Top()->SetOutline(outline) : E_UNEXPECTED; }
    HRESULT GetLayerCount(int32_t* count) override {
        return CopyOut(static_cast<int32_t>(state_.layers.size()), count);
    }
    HRESULT GetLayer(int32_t index, IFillSymbol** layer) override;
    HRESULT AddLayer(IFillSymbol* layer) override;
    HRESULT GetLevel(int32_t* level) override { return CopyOut(state_.level, level); }
    // Takes effect when AddCoats runs: in a stack with level 3, a coat without a level gets 3 and
    // one with level 5 keeps 5.
    HRESULT SetLevel(int32_t level) override { return Store(state_.level, level); }

    /// A layer without a level of its own has that of the stack.
    void AddCoats(std::vector<Coat>& coats) const override;

private:
    // Borrowed from the list, and null for an empty stack, so each caller tests it first.
    IFillSymbol* Top() const { return state_.layers.empty() ? nullptr : state_.layers.front().Get(); }
};

// Size and angle for both kinds of marker. The state is reached through this-> because the base
// class depends on the template's parameters.
template <class Class, class Record, class Face>
class MarkerSymbol : public SimpleSymbol<Class, Record, Face, Inherited<IMarkerSymbol>> {
public:
    using MarkerSymbol::SimpleSymbol::SimpleSymbol;

    HRESULT GetSize(double* points) final { return CopyOut(this->state_.size, points); }
    HRESULT SetSize(double points) final { return StoreSize(this->state_.size, points); }
    HRESULT GetAngle(double* degrees) final { return CopyOut(this->state_.angle, degrees); }
    // In degrees, counterclockwise on the page. PaintMarker skips a marker whose angle is not
    // finite.
    HRESULT SetAngle(double degrees) final { return StoreFinite(this->state_.angle, degrees); }
};

class SimpleMarkerSymbol final : public MarkerSymbol<SimpleMarkerSymbol, OneCoat<MarkerLook>, ISimpleMarkerSymbol> {
public:
    OXAR_CLASS(SimpleMarkerSymbol, CLSID_SimpleMarkerSymbol);
    using MarkerSymbol::MarkerSymbol;

    HRESULT GetStyle(MarkerStyle* style) override { return CopyOut(state_.style, style); }
    // Diamond marks the top of the valid range; a style added after it needs a new bound here and
    // a case in AddShape.
    HRESULT SetStyle(MarkerStyle style) override { return StoreChoice(state_.style, style, MarkerStyle::Diamond); }
    HRESULT GetOutlined(VARIANT_BOOL* outlined) override { return CopyOut(state_.outlined, outlined); }
    HRESULT SetOutlined(VARIANT_BOOL outlined) override { return Store(state_.outlined, outlined); }
    HRESULT GetOutlineSize(double* points) override { return CopyOut(state_.outline.width, points); }
    // Zero turns the stroke off. A negative width has a meaning too, since OutlineWidth reads it
    // as the hairline of 0.5 points.
    HRESULT SetOutlineSize(double points) override { return StoreFinite(state_.outline.width, points); }
    HRESULT GetOutlineColor(IColor** color) override { return CopyColorOut(state_.outline.color, color); }
    HRESULT SetOutlineColor(IColor* color) override { return StoreColor(state_.outline.color, color); }
};

// Starts with a glyph in place, because the painting code tells a character marker from a plain
// shape by its presence alone.
struct GlyphCoat : OneCoat<MarkerLook> {
    GlyphCoat() { glyph = Glyph{}; }
};

class CharacterMarkerSymbol final : public MarkerSymbol<CharacterMarkerSymbol, GlyphCoat, ICharacterMarkerSymbol> {
public:
    OXAR_CLASS(CharacterMarkerSymbol, CLSID_CharacterMarkerSymbol);
    using MarkerSymbol::MarkerSymbol;

    HRESULT GetFont(IFontDisp** font) override;
    /// The marker keeps its size.
    HRESULT SetFont(IFontDisp* font) override;
    HRESULT GetCharacterIndex(int32_t* index) override { return CopyOut(OwnGlyph().code, index); }
    HRESULT SetCharacterIndex(int32_t index) override { return Store(OwnGlyph().code, index); }

private:
    // Fills in a default glyph when the state has none, so callers get a valid reference; even a
    // getter may therefore change the state.
    Glyph& OwnGlyph() { return state_.glyph ? *state_.glyph : *(state_.glyph = Glyph{}); }
};

}  // namespace oxar::suite

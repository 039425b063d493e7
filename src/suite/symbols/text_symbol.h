/*
 * Keeps a text symbol's values in one record and opens them to the symbol and text interfaces. The
 * getters and setters pass a field of that record to a shared copy or store function and return
 * its result. The same record is the look for painting and measuring, so a changed value counts
 * from the next Draw, QueryBounds or MeasureString. The stored text serves Draw and QueryBounds,
 * while DrawString and MeasureString work on the string they are given.
 */
#pragma once

#include "suite/symbols/fonts.h"
#include "suite/symbols/symbol.h"

namespace oxar::suite {

// Adds to the one coat what the look does not hold. AddCoats copies just the look and the level,
// so neither the text nor the switch reaches a SymbolPainter.
struct TextCoat : OneCoat<TextLook> {
    std::u16string text;
    bool layout_switch = false;

    void Describe(auto& field) {
        // The base part goes first, so the inherited look and level precede the text in the
        // description.
        OneCoat::Describe(field);
        field(u"Text", text);
        field(u"LayoutSwitch", layout_switch);
    }
};

/// Besides colours, it takes fonts, other text symbols (all but their text) and the text property objects.
class TextSymbol final : public SimpleSymbol<TextSymbol, TextCoat, ITextSymbol, ISymbolMask, ITextLayoutSwitch> {
public:
    OXAR_CLASS(TextSymbol, CLSID_TextSymbol);
    using SimpleSymbol::SimpleSymbol;

    // ISymbol
    HRESULT Draw(IDisplay* display, IGeometry* geometry) override { return DrawAt(display, geometry, state_.text); }
    // Needed because the base version counts a text coat's reach as 0 and would report just the
    // shape's own extent.
    HRESULT QueryBounds(IDisplay* display, IGeometry* geometry, IEnvelope* bounds) override;

    // ITextSymbol
    HRESULT GetSize(double* points) override { return CopyOut(state_.size, points); }
    HRESULT SetSize(double points) override { return StoreSize(state_.size, points); }
    HRESULT GetAngle(double* degrees) override { return CopyOut(state_.angle, degrees); }
    HRESULT SetAngle(double degrees) override { return StoreFinite(state_.angle, degrees); }
    HRESULT GetFont(IFontDisp** font) override { return CopyFontOut(state_.typeface, state_.size, font); }
    // Both the typeface and the size are handed over, so setting a font can also replace a size
    // set earlier through SetSize.
    HRESULT SetFont(IFontDisp* font) override { return StoreFont(state_.typeface, state_.size, font); }
    HRESULT GetHorizontalAlignment(HorizontalAlignment* alignment) override {
        return CopyOut(state_.horizontal, alignment);
    }
    HRESULT SetHorizontalAlignment(HorizontalAlignment alignment) override {
        return StoreChoice(state_.horizontal, alignment, HorizontalAlignment::Right);
    }
    HRESULT GetVerticalAlignment(VerticalAlignment* alignment) override { return CopyOut(state_.vertical, alignment); }
    HRESULT SetVerticalAlignment(VerticalAlignment alignment) override {
        return StoreChoice(state_.vertical, alignment, VerticalAlignment::Bottom);
    }
    HRESULT GetRightToLeft(VARIANT_BOOL* right_to_left) override {
        return CopyOut(state_.right_to_left, right_to_left);
    }
    HRESULT SetRightToLeft(VARIANT_BOOL right_to_left) override { return Store(state_.right_to_left, right_to_left); }
    HRESULT GetText(BSTR* text) override { return CopyOut(state_.text, text); }
    HRESULT SetText(BSTR text) override { return Store(state_.text, text); }
    // Paints with this symbol's look at the anchor; the stored text is neither used nor changed.
    HRESULT DrawString(IDisplay* display, IPoint* anchor, BSTR text) override;
    HRESULT MeasureString(BSTR text, double wrap_width, double* width, double* height) override;

    // ISymbolMask
    HRESULT GetMaskStyle(MaskStyle* style) override { return CopyOut(state_.mask, style); }
    HRESULT SetMaskStyle(MaskStyle style) override { return StoreChoice(state_.mask, style, MaskStyle::Halo); }
    HRESULT GetMaskSize(double* points) override { return CopyOut(state_.mask_size, points); }
    HRESULT SetMaskSize(double points) override { return StoreSize(state_.mask_size, points); }
    HRESULT GetMaskColor(IColor** color) override { return CopyColorOut(state_.mask_color, color); }
    HRESULT SetMaskColor(IColor* color) override { return StoreColor(state_.mask_color, color); }

    // ITextLayoutSwitch
    HRESULT GetLayoutSwitch(VARIANT_BOOL* on) override { return CopyOut(state_.layout_switch, on); }
    HRESULT SetLayoutSwitch(VARIANT_BOOL on) override { return Store(state_.layout_switch, on); }

private:
    ComPtr<IUnknown> CurrentLike(IUnknown* property) override;
    HRESULT Take(IUnknown* property) override;
    HRESULT DrawAt(IDisplay* display, IGeometry* geometry, std::u16string_view text) const;
};

}  // namespace oxar::suite

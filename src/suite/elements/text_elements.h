/// Text at a point, and text wrapped in a box.
#pragma once

#include "oxar/suite/dynamic_text.h"
#include "suite/elements/element.h"
#include "suite/elements/frames.h"
#include "suite/symbols/text_symbol.h"

namespace oxar::suite {

// The text is held here, beside the symbol and not in it. TextElementBase puts the two together
// when a client asks for the symbol.
struct TextPlacement : SymbolPlacement<ITextSymbol> {
    std::u16string text;
    bool layout_switch = false;

    // A new placement has a symbol from the start, which the constructor of ParagraphPlacement
    // depends on. A client may still set it to null later, so the elements check for that.
    TextPlacement() { symbol = Owned<ITextSymbol>::Adopt(Make<TextSymbol>()); }

    void Describe(auto& field) {
        SymbolPlacement::Describe(field);
        field(u"Text", text);
        field(u"LayoutSwitch", layout_switch);
    }
};

struct ParagraphPlacement : TextPlacement {
    Frame frame;

    // The base constructor has run by now, so the symbol exists and can be changed without a
    // check.
    ParagraphPlacement() { symbol->SetHorizontalAlignment(HorizontalAlignment::Left); }

    void Describe(auto& field) {
        TextPlacement::Describe(field);
        field(u"Frame", frame);
    }
};

// What both kinds of text element share. Record must have the members text and layout_switch, as
// TextPlacement does, because the methods reach them through state_. Faces adds the interfaces
// that one kind has beyond the common ones.
template <class Class, class Record, class... Faces>
class TextElementBase : public SymbolElement<Class, Record, ITextSymbol, ITextElement, ITextAlignment,
                                             ITextLayoutSwitch, IDynamicTextParserProperty, Faces...> {
public:
    using TextElementBase::SymbolElement::SymbolElement;

    // The symbol gets the element's text on its way out, so a client that reads the text from the
    // symbol finds the current one. With no symbol the result is null and S_OK.
    HRESULT GetSymbol(ITextSymbol** symbol) final {
        OXAR_RETURN_IF_FAILED(this->state_.symbol.CopyTo(symbol));
        return *symbol ? (*symbol)->SetText(BString(this->state_.text)) : S_OK;
    }
    // Clears the text of the element's symbol after storing it. The element's own text stays as it
    // was: a text that came with the symbol is not taken over. Null is accepted and leaves the
    // element without a symbol.
    HRESULT SetSymbol(ITextSymbol* symbol) final {
        OXAR_RETURN_IF_FAILED(this->state_.symbol.Set(symbol));
        return symbol ? this->Symbol()->SetText(nullptr) : S_OK;
    }
    HRESULT GetText(BSTR* text) final { return CopyOut(this->state_.text, text); }
    HRESULT SetText(BSTR text) final { return Store(this->state_.text, text); }
    // The alignment lives in the symbol alone, so without a symbol there is nothing to read or
    // set, and both methods fail with E_UNEXPECTED.
    HRESULT GetHorizontalAlignment(HorizontalAlignment* alignment) final {
        return this->Symbol() ? this->Symbol()->GetHorizontalAlignment(alignment) : E_UNEXPECTED;
    }
    HRESULT SetHorizontalAlignment(HorizontalAlignment alignment) final {
        return this->Symbol() ? this->Symbol()->SetHorizontalAlignment(alignment) : E_UNEXPECTED;
    }
    HRESULT GetLayoutSwitch(VARIANT_BOOL* on) final { return CopyOut(this->state_.layout_switch, on); }
    HRESULT SetLayoutSwitch(VARIANT_BOOL on) final { return Store(this->state_.layout_switch, on); }
    HRESULT GetParser(IDynamicTextFormatter** parser) final { return parser_.CopyTo(parser); }
    HRESULT SetParser(IDynamicTextFormatter* parser) final { return Store(parser_, parser); }

protected:
    /// The text with its tags replaced.
    std::u16string ShownText() const {
        // Without a parser the stored text is returned as it stands, tags included. The stored
        // text is not changed in either case.
        const std::u16string& text = this->state_.text;
        return parser_ ? Get(parser_, &IDynamicTextFormatter::Format, BString(text)).Text() : text;
    }

private:
    void ScaleSymbol(double factor) final {
        // A size of 10 scaled by 1.5 becomes 15. Without a symbol nothing happens.
        if (ITextSymbol* symbol = this->Symbol()) symbol->SetSize(Get(symbol, &ITextSymbol::GetSize) * factor);
    }

    // Kept outside state_, so the placement's Describe does not list it.
    ComPtr<IDynamicTextFormatter> parser_;
};

/// Given a box instead of a point, it aligns its text within the box, without wrapping.
class TextElement final : public TextElementBase<TextElement, TextPlacement> {
public:
    OXAR_CLASS(TextElement, CLSID_TextElement);
    using TextElementBase::TextElementBase;

private:
    bool IsSizedByContent() const override { return true; }
    // Taken from the outline, so the bounds depend on the display as well as on the text and its
    // symbol.
    WKSEnvelope Bounds(IDisplay* display) override { return EnvelopeOf(Outline(display)); }
    Corners Outline(IDisplay* display) override;
    HRESULT Paint(IDisplay* display, ITrackCancel* tracker) override;
    void TurnSymbol(double degrees) override;

    // Outline and Paint must both use this, not TextLookOf, or a baseline text in a box would be
    // measured and drawn at different heights.
    TextLook Look();
};

/// Its text turns with the map, as its box does.
class ParagraphTextElement final
    : public Framed<TextElementBase<ParagraphTextElement, ParagraphPlacement, IParagraphTextElement>> {
public:
    OXAR_CLASS(ParagraphTextElement, CLSID_ParagraphTextElement);
    using Framed::Framed;

private:
    HRESULT Paint(IDisplay* display, ITrackCancel* tracker) override;
};

}  // namespace oxar::suite

/// Borders, backgrounds, and the frame that they make around an element.
#pragma once

#include "oxar/suite/elements.h"
#include "suite/symbols/shape_symbols.h"

namespace oxar::suite {

/// In points; the vertical offset counts upwards.
struct FrameOffsets {
    // Positive values shift to the right.
    double horizontal = 0;
    double vertical = 0;
    // Expands the box on both axes before the shift; a negative gap shrinks it.
    double gap = 0;
};

/// Draws the frame's shape, shifted and stretched by the offsets.
HRESULT DrawFramePart(IDisplay* display, IGeometry* frame, IUnknown* symbol, const FrameOffsets& offsets);

template <class SymbolFace, class Default>
struct FramePartRecord : FrameOffsets {
    // A new part starts with a symbol of its own, so it can be drawn before anyone sets one. It
    // can later be set to null, and then DrawFramePart draws nothing.
    Owned<SymbolFace> symbol = Owned<SymbolFace>::Adopt(Make<Default>());

    // Visits the inherited offsets along with the symbol. A field that is added to the record has
    // to be listed here too, or visitors will not see it.
    void Describe(auto& field) {
        field(u"Symbol", symbol);
        field(u"HorizontalOffset", horizontal);
        field(u"VerticalOffset", vertical);
        field(u"Gap", gap);
    }
};

// Everything that borders and backgrounds have in common. The derived class chooses the kind of
// symbol through its record and adds typed access to it.
template <class Class, class Record, class... Faces>
class FramePart : public Implements<ValueObject<Class, Record>, IFrameOffsets, Faces...> {
public:
    using FramePart::Implements::Implements;

    // The record derives from FrameOffsets, so it is passed whole as the offsets. Being final,
    // this is the one way in which both kinds of part are drawn.
    HRESULT Draw(IDisplay* display, IGeometry* frame) final {
        return DrawFramePart(display, frame, this->state_.symbol.Get(), this->state_);
    }

    HRESULT GetHorizontalOffset(double* points) final { return CopyOut(this->state_.horizontal, points); }
    // Values are in points and take effect at the next drawing or measuring, since no box is
    // stored here.
    HRESULT SetHorizontalOffset(double points) final { return StoreFinite(this->state_.horizontal, points); }
    HRESULT GetVerticalOffset(double* points) final { return CopyOut(this->state_.vertical, points); }
    HRESULT SetVerticalOffset(double points) final { return StoreFinite(this->state_.vertical, points); }
    HRESULT GetGap(double* points) final { return CopyOut(this->state_.gap, points); }
    HRESULT SetGap(double points) final { return StoreFinite(this->state_.gap, points); }
};

// Frame::Bounds finds the line symbol by asking a border for ISymbolBorder, so the symbol's reach
// counts only for borders with that interface.
class SymbolBorder final : public FramePart<SymbolBorder, FramePartRecord<ILineSymbol, SimpleLineSymbol>, ISymbolBorder,
                                            Inherited<IBorder>> {
public:
    OXAR_CLASS(SymbolBorder, CLSID_SymbolBorder);
    using FramePart::FramePart;

    HRESULT GetLineSymbol(ILineSymbol** symbol) override { return state_.symbol.CopyTo(symbol); }
    HRESULT SetLineSymbol(ILineSymbol* symbol) override { return state_.symbol.Set(symbol); }
};

// Serves as background and as shadow alike: a shadow is simply a background that is drawn earlier,
// usually with offsets that let it show.
class SymbolBackground final : public FramePart<SymbolBackground, FramePartRecord<IFillSymbol, SimpleFillSymbol>,
                                                ISymbolBackground, Inherited<IBackground>> {
public:
    OXAR_CLASS(SymbolBackground, CLSID_SymbolBackground);
    using FramePart::FramePart;

    HRESULT GetFillSymbol(IFillSymbol** symbol) override { return state_.symbol.CopyTo(symbol); }
    HRESULT SetFillSymbol(IFillSymbol* symbol) override { return state_.symbol.Set(symbol); }
};

/// The frame of an element.
struct Frame {
    // Each of the three parts may be null, which means that the frame lacks it.
    Owned<IBorder> border;
    Owned<IBackground> background;
    Owned<IBackground> shadow;

    /// Draws shadow and background, then the content, then the border.
    template <class DrawContent>
    HRESULT DrawAround(IDisplay* display, IGeometry* shape, DrawContent draw_content) const {
        // The order matters because later parts cover earlier ones. The first failure ends the
        // drawing, so content that fails gets no border; content with nothing to show must return
        // success to keep it.
        if (shadow) OXAR_RETURN_IF_FAILED(shadow->Draw(display, shape));
        if (background) OXAR_RETURN_IF_FAILED(background->Draw(display, shape));
        OXAR_RETURN_IF_FAILED(draw_content());
        return border ? border->Draw(display, shape) : S_OK;
    }

    /// What the frame around `box` covers, the box included.
    WKSEnvelope Bounds(const Viewport& view, const WKSEnvelope& box) const;

    void Describe(auto& field) {
        field(u"Border", border);
        field(u"Background", background);
        field(u"Shadow", shadow);
    }
};

/// The element class `Base`, whose record has a `frame`, with IElementFrame.
template <class Base>
class Framed : public Implements<Base, IElementFrame> {
public:
    using Framed::Implements::Implements;

    // These accessors reach the parts through the record, which therefore has to name its member
    // `frame`.
    HRESULT GetBorder(IBorder** border) final { return this->state_.frame.border.CopyTo(border); }
    HRESULT SetBorder(IBorder* border) final { return this->state_.frame.border.Set(border); }
    HRESULT GetBackground(IBackground** background) final { return this->state_.frame.background.CopyTo(background); }
    HRESULT SetBackground(IBackground* background) final { return this->state_.frame.background.Set(background); }
    HRESULT GetShadow(IBackground** shadow) final { return this->state_.frame.shadow.CopyTo(shadow); }
    HRESULT SetShadow(IBackground* shadow) final { return this->state_.frame.shadow.Set(shadow); }

protected:
    // Measured from the bare geometry, the same shape that DrawAround is meant to receive. Being
    // final, it keeps derived elements from reporting bounds that leave out the frame.
    WKSEnvelope Bounds(IDisplay* display) final {
        return this->state_.frame.Bounds(ViewportOf(display), this->Extent());
    }
};

}  // namespace oxar::suite

/// What all symbols share.
#pragma once

#include "oxar/suite/layer_options.h"
#include "suite/symbols/colors.h"
#include "suite/symbols/property_target.h"
#include "suite/symbols/symbol_painter.h"

namespace oxar::suite {

/// Draws the coats that the derived class describes, and takes a colour as a property.
class Symbol : public Implements<PropertyTarget<KXClone>, ISymbol, IDrawingLevel, ICoatSource> {
public:
    using Implements::Implements;

    HRESULT Draw(IDisplay* display, IGeometry* geometry) override;
    HRESULT QueryBounds(IDisplay* display, IGeometry* geometry, IEnvelope* bounds) override;

    // These also serve the interface of the symbol's kind.
    virtual HRESULT GetColor(IColor** color) = 0;
    virtual HRESULT SetColor(IColor* color) = 0;

protected:
    ComPtr<IUnknown> CurrentLike(IUnknown* property) override;
    HRESULT Take(IUnknown* property) override;
};

/// The record of a symbol that is one coat of paint.
template <class Look>
struct OneCoat : Look {
    int32_t level = kNoLevel;

    void Describe(auto& field) {
        Look::Describe(field);
        field(u"Level", level);
    }
};

/// A symbol of one coat, whose `Record` is or extends `OneCoat`. `Faces` are the interfaces of its kind.
template <class Class, class Record, class... Faces>
class SimpleSymbol : public Implements<XmlValueObject<Class, Record, Symbol>, Faces...> {
public:
    using SimpleSymbol::Implements::Implements;

    HRESULT GetColor(IColor** color) final { return CopyColorOut(this->state_.color, color); }
    HRESULT SetColor(IColor* color) final { return StoreColor(this->state_.color, color); }
    HRESULT GetLevel(int32_t* level) final { return CopyOut(this->state_.level, level); }
    HRESULT SetLevel(int32_t level) final { return Store(this->state_.level, level); }

    void AddCoats(std::vector<Coat>& coats) const final { AddCoat(coats, this->state_); }

private:
    template <class Look>
    static void AddCoat(std::vector<Coat>& coats, const OneCoat<Look>& coat) {
        const Coat own{static_cast<const Look&>(coat), coat.level};
        coats.push_back(own);
    }
};

}  // namespace oxar::suite

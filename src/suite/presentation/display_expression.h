/*
 * Keeps an expression as text, with a flag for whether it is simple, next to a parser that can
 * compile it. Setting the text does not compile it, so mistakes show up only when a client uses
 * the parser.
 */
#pragma once

#include "framework/kx_clone.h"
#include "oxar/suite/expressions.h"

namespace oxar::suite {

class DisplayExpression final : public Implements<KXClone, IDisplayExpression> {
public:
    OXAR_CLASS(DisplayExpression, CLSID_DisplayExpression);
    explicit DisplayExpression(IUnknown* outer = nullptr);

    HRESULT SetExpression(BSTR expression) override { return Store(expression_, expression); }
    HRESULT GetExpression(BSTR* expression) override { return CopyOut(expression_, expression); }
    HRESULT SetSimple(VARIANT_BOOL simple) override { return Store(simple_, simple != VARIANT_FALSE); }
    HRESULT GetSimple(VARIANT_BOOL* simple) override { return CopyOut(simple_, simple); }
    // Repeated calls give the same parser, so its clients share the one expression it remembers.
    HRESULT GetParser(IExpressionParser** parser) override { return parser_.CopyTo(parser); }

    HRESULT Load(IStream* stream) override;
    HRESULT Save(IStream* stream, BOOL clear_dirty) override;
    HRESULT GetSizeMax(uint64_t*) override { return E_NOTIMPL; }

private:
    std::u16string expression_;
    bool simple_ = true;
    ComPtr<IExpressionParser> parser_;
};

}  // namespace oxar::suite

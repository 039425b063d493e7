#pragma once

#include "framework/unknown.h"
#include "oxar/suite/property_support.h"

namespace oxar::suite {

/// `Base` with IPropertySupport, in return for two functions.
template <class Base>
class PropertyTarget : public Implements<Base, IPropertySupport> {
public:
    using PropertyTarget::Implements::Implements;

    HRESULT Applies(IUnknown* property, VARIANT_BOOL* applies) final {
        OXAR_CLEAR_OUT(applies);
        if (!property) return E_INVALIDARG;
        return Guarded([&] { return CopyOut(CurrentLike(property) != nullptr, applies); });
    }

    HRESULT CanApply(IUnknown* property, VARIANT_BOOL* can_apply) final { return Applies(property, can_apply); }

    HRESULT GetCurrent(IUnknown* property, IUnknown** current) final {
        OXAR_CLEAR_OUT(current);
        if (!property) return E_INVALIDARG;
        return Guarded([&] { return CurrentLike(property).CopyTo(current); });
    }

    HRESULT Apply(IUnknown* property, IUnknown** previous) final {
        if (previous) *previous = nullptr;
        return Guarded([&] {
            const ComPtr<IUnknown> former = property ? CurrentLike(property) : nullptr;
            if (!former) return E_INVALIDARG;
            OXAR_RETURN_IF_FAILED(Take(property));
            return previous ? former.CopyTo(previous) : S_OK;
        });
    }

protected:
    /// The present value as a new object of the property's kind; null when that kind does not apply.
    virtual ComPtr<IUnknown> CurrentLike(IUnknown* property) = 0;
    /// Called only with a property that applies.
    virtual HRESULT Take(IUnknown* property) = 0;
};

/// A new object of a server's class, by its identity.
template <class Class, class Value>
ComPtr<IUnknown> MakeValue(Value value) {
    return Make<Class>(nullptr, std::move(value))->AsUnknown();
}

}  // namespace oxar::suite

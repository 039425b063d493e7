/// Pointing to an object without keeping it alive, and without outliving it.
#pragma once

#include <memory>

#include "oxar/com/com_ptr.h"

namespace oxar {

/// Answered by objects that others hold uncounted. Private to one server.
struct ILifetime : IUnknown {
    OXAR_INTERFACE_ID("5E0B7C1A-93D4-4F68-A2C7-6B1D84E9F305");

    /// The token expires when the object is destroyed.
    virtual HRESULT GetLifetimeToken(std::weak_ptr<void>* token) = 0;  // 3
};

/// The body of `ILifetime`.
class Lifetime : public ILifetime {
public:
    HRESULT GetLifetimeToken(std::weak_ptr<void>* token) override {
        *token = token_;
        return S_OK;
    }

protected:
    /// For a destructor to call before the members go, since their going may call back.
    void EndLifetime() { token_.reset(); }

private:
    std::shared_ptr<void> token_ = std::make_shared<bool>();
};

/// An uncounted pointer that turns null when its object is destroyed. An object without `ILifetime` is trusted to
/// outlive it.
template <class Interface>
class WeakPtr {
public:
    WeakPtr() = default;
    WeakPtr(Interface* object) : object_(object) {
        const auto lifetime = As<ILifetime>(object);
        watched_ = lifetime && SUCCEEDED(lifetime->GetLifetimeToken(&token_));
    }

    Interface* Get() const { return watched_ && token_.expired() ? nullptr : object_; }

private:
    Interface* object_ = nullptr;
    std::weak_ptr<void> token_;
    bool watched_ = false;
};

}  // namespace oxar

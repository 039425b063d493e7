#pragma once

#include "oxar/com/persistence.h"

namespace oxar::suite {

/// An object held by value: what is put in is cloned, and so is what is handed out or copied along with the holder.
template <class Interface>
class Owned {
public:
    Owned() = default;
    Owned(const Owned& other) : object_(CloneOf(other.object_)) {}
    Owned(Owned&&) noexcept = default;
    ~Owned() = default;

    Owned& operator=(Owned other) noexcept {
        object_ = std::move(other.object_);
        return *this;
    }

    /// Takes an object that nobody else holds.
    static Owned Adopt(ComPtr<Interface> object) {
        Owned owner;
        owner.object_ = std::move(object);
        return owner;
    }

    /// Null empties the holder; an object that cannot be cloned is refused.
    HRESULT Set(Interface* object) {
        auto copy = CloneOf(object);
        if (object && !copy) return E_INVALIDARG;
        object_ = std::move(copy);
        return S_OK;
    }

    HRESULT CopyTo(Interface** out) const { return CloneOf(object_).CopyTo(out); }

    /// The held object itself.
    Interface* Get() const { return object_; }
    Interface* operator->() const { return object_; }
    explicit operator bool() const { return object_ != nullptr; }

private:
    ComPtr<Interface> object_;
};

}  // namespace oxar::suite

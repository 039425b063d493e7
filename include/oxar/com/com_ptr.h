/// The owner of an interface reference, and the questions that can be put to any object.
#pragma once

#include <type_traits>
#include <utility>

#include "oxar/com/unknown.h"

namespace oxar {

/// Holds one counted reference, or null. Converts to a plain pointer, so it can be passed as an argument.
template <class T>
class ComPtr {
public:
    ComPtr() = default;
    ComPtr(T* object) : object_(object) {
        if (object_) object_->AddRef();
    }
    ComPtr(const ComPtr& other) : ComPtr(other.object_) {}
    ComPtr(ComPtr&& other) noexcept : object_(other.Detach()) {}
    template <class U>
    requires std::is_convertible_v<U*, T*> ComPtr(const ComPtr<U>& other) : ComPtr(other.Get()) {}
    ~ComPtr() { Reset(); }

    /// The old object is released only after the new one is in place, since its destructor may call back.
    ComPtr& operator=(ComPtr other) noexcept {
        std::swap(object_, other.object_);
        return *this;
    }

    /// Takes over a reference that the caller owned.
    static ComPtr Adopt(T* object) {
        ComPtr owner;
        owner.object_ = object;
        return owner;
    }

    T* Get() const { return object_; }
    T* operator->() const { return object_; }
    T& operator*() const { return *object_; }
    operator T*() const { return object_; }

    void Reset() {
        if (T* object = Detach()) object->Release();
    }

    /// Hands the reference to the caller.
    [[nodiscard]] T* Detach() { return std::exchange(object_, nullptr); }

    /// Empties the pointer and gives its address, for use as an out argument.
    T** Put() {
        Reset();
        return &object_;
    }
    void** PutVoid() { return reinterpret_cast<void**>(Put()); }

    /// Another interface of the object; null when it has none or this pointer is null.
    template <class U>
    ComPtr<U> As() const;

    /// Hands out a new reference (or null) through an out argument.
    template <class U>
    HRESULT CopyTo(U** out) const {
        if (!out) return E_POINTER;
        *out = ComPtr(*this).Detach();
        return S_OK;
    }

private:
    T* object_ = nullptr;
};

/// Another interface of `object`; null when it has none or `object` is null.
template <class U, class T>
ComPtr<U> As(T* object) {
    void* face = nullptr;
    if (!object || FAILED(object->QueryInterface(U::kIid, &face))) return nullptr;
    return ComPtr<U>::Adopt(static_cast<U*>(face));
}

template <class U, class T>
ComPtr<U> As(const ComPtr<T>& object) {
    return As<U>(object.Get());
}

template <class T>
template <class U>
ComPtr<U> ComPtr<T>::As() const {
    return oxar::As<U>(object_);
}

template <class U, class Pointer>
bool Supports(const Pointer& object) {
    return As<U>(object) != nullptr;
}

/// Whether two pointers lead to one object, through whichever interfaces. Two nulls are the same.
template <class A, class B>
bool SameObject(const A& a, const B& b) {
    return As<IUnknown>(a).Get() == As<IUnknown>(b).Get();
}

/// Builds an object whose count starts at 1.
template <class T, class... Args>
ComPtr<T> Make(Args&&... args) {
    return ComPtr<T>::Adopt(new T(std::forward<Args>(args)...));
}

}  // namespace oxar

/// Both ends of a getter: `CopyOut` implements one, `Get` calls one.
#pragma once

#include <new>

#include "oxar/com/automation.h"

namespace oxar {

/// The body of a plain getter: E_POINTER for a null out argument, else the value, as a new reference, string or
/// variant that the caller owns.
template <class T>
requires(!std::is_pointer_v<T> && !std::is_same_v<T, VARIANT>) HRESULT
    CopyOut(const std::type_identity_t<T>& value, T* out) {
    static_assert(std::is_trivially_copyable_v<T>);
    if (!out) return E_POINTER;
    *out = value;
    return S_OK;
}

template <class Interface>
requires std::is_class_v<Interface> HRESULT CopyOut(std::type_identity_t<Interface>* object, Interface** out) {
    return ComPtr<Interface>(object).CopyTo(out);
}

inline HRESULT CopyOut(std::u16string_view text, BSTR* out) {
    if (!out) return E_POINTER;
    *out = SysAllocStringLen(text.data(), static_cast<UINT>(text.size()));
    return *out ? S_OK : E_OUTOFMEMORY;
}

inline HRESULT CopyOut(const BString& text, BSTR* out) {
    return CopyOut(text.View(), out);
}

inline HRESULT CopyOut(const WCHAR* text, BSTR* out) {
    return CopyOut(text ? std::u16string_view(text) : std::u16string_view(), out);
}

inline HRESULT CopyOut(const VARIANT& value, VARIANT* out) {
    OXAR_CLEAR_OUT(out);
    return VariantCopy(out, &value);
}

/// Keeps `true` from going out as 1: the true of a switch is VARIANT_TRUE.
template <class Bool>
requires std::is_same_v<Bool, bool> HRESULT CopyOut(Bool value, VARIANT_BOOL* out) {
    return CopyOut(ToVariantBool(value), out);
}

/// The body of a plain setter. A copy that cannot be allocated leaves the member as it was.
template <class Member, class Value>
HRESULT Store(Member& member, Value&& value) {
    try {
        member = std::forward<Value>(value);
        return S_OK;
    } catch (const std::bad_alloc&) {
        return E_OUTOFMEMORY;
    }
}

template <class Text>
requires std::is_base_of_v<std::u16string, Text> HRESULT Store(Text& member, BSTR value) {
    try {
        member.assign(View(value));
        return S_OK;
    } catch (const std::bad_alloc&) {
        return E_OUTOFMEMORY;
    }
}

namespace detail {

// clang-format off
template <class Out> struct Holder;
template <class T> struct Holder<T*> { using Type = T; };
template <class T> struct Holder<T**> { using Type = ComPtr<T>; };
template <> struct Holder<BSTR*> { using Type = BString; };
template <> struct Holder<VARIANT*> { using Type = Variant; };
// clang-format on

/// The type that owns what a method hands out through its last parameter.
template <class... Parameters>
using HolderOfLast = typename Holder<typename decltype((std::type_identity<Parameters>{}, ...))::type>::Type;

}  // namespace detail

/// Calls a method whose last argument is its result and returns that result in its owner: a value, `ComPtr`,
/// `BString` or `Variant`. A null object or a failure gives zero, null or empty, so calls can be chained where
/// the reason does not matter: `Get(Get(display, &IDisplay::GetTransformation), &IDisplayTransformation::GetScale)`.
template <class Pointer, class Interface, class... Parameters, class... Args>
detail::HolderOfLast<Parameters...> Get(const Pointer& object, HRESULT (Interface::*getter)(Parameters...),
                                        Args&&... args) {
    detail::HolderOfLast<Parameters...> value{};
    Interface* const face = object;
    if (!face) return value;
    HRESULT result = S_OK;
    if constexpr (requires { value.Put(); }) {
        result = (face->*getter)(std::forward<Args>(args)..., value.Put());
    } else {
        result = (face->*getter)(std::forward<Args>(args)..., &value);
    }
    if (FAILED(result)) value = decltype(value){};
    return value;
}

/// The next item of an enumerator, or null at its end: `while (const auto layer = NextItem(layers))`.
template <class Pointer>
auto NextItem(const Pointer& enumerator) {
    return Get(enumerator, &std::remove_reference_t<decltype(*enumerator)>::Next);
}

}  // namespace oxar

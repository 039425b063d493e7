#pragma once

#include "oxar/com/com_ptr.h"

namespace oxar::suite::data {

/// A private face that leads from an interface pointer back to our own class, which names it in `kPrivateIid`.
template <class Class>
struct IImplementation : IUnknown {
    static constexpr const IID& kIid = Class::kPrivateIid;
};

/// Null when the object is null or of another class.
template <class Class, class Pointer>
ComPtr<Class> ImplementationOf(const Pointer& object) {
    return static_cast<Class*>(As<IImplementation<Class>>(object).Get());
}

}  // namespace oxar::suite::data

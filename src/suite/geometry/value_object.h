/// The base of the classes here, which are too many and too small to be cloned through a stream.
#pragma once

#include <stdexcept>

#include "framework/kx_clone.h"
#include "oxar/com/errors.h"

namespace oxar::suite {

/// Runs `body`; what a library throws becomes a failure with error text.
template <class Body>
HRESULT Attempt(const Body& body) noexcept {
    return Guarded([&]() -> HRESULT {
        try {
            return body();
        } catch (const std::runtime_error& error) {
            return ReportError(E_FAIL, error.what());
        } catch (const std::length_error& error) {
            return ReportError(E_INVALIDARG, error.what());
        }
    });
}

/// Clones and compares by the hooks below.
class ValueObject : public KXClone {
public:
    using KXClone::KXClone;

    HRESULT Clone(IClone** copy) final;
    HRESULT Assign(IClone* source) final;
    HRESULT IsEqual(IClone* other, VARIANT_BOOL* equal) final;
    HRESULT GetSizeMax(uint64_t*) final { return E_NOTIMPL; }

protected:
    /// A new, blank object of the same class.
    virtual ComPtr<IClone> MakeBlank() const = 0;
    /// False for an object of another class.
    virtual bool CopyFrom(IClone* source) = 0;
    virtual bool Equals(IClone* other) const = 0;
};

}  // namespace oxar::suite

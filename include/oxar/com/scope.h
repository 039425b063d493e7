/// Guards that put state back on every way out, and the barrier that keeps exceptions inside a method.
#pragma once

#include <cfenv>
#include <new>
#include <type_traits>
#include <utility>

#include "oxar/com/types.h"

namespace oxar {

/// Gives a variable another value until the end of the scope.
template <class T>
class [[nodiscard]] ScopedValue {
public:
    ScopedValue(T& variable, std::type_identity_t<T> value)
        : variable_(variable), former_(std::exchange(variable, std::move(value))) {}
    ScopedValue(const ScopedValue&) = delete;
    ScopedValue& operator=(const ScopedValue&) = delete;
    ~ScopedValue() { variable_ = std::move(former_); }

private:
    T& variable_;
    T former_;
};

/// Runs an action, which must not throw, at the end of the scope.
template <class Action>
class [[nodiscard]] ScopeExit {
public:
    explicit ScopeExit(Action action) : action_(std::move(action)) {}
    ScopeExit(const ScopeExit&) = delete;
    ScopeExit& operator=(const ScopeExit&) = delete;
    ~ScopeExit() {
        if (armed_) action_();
    }

    void Dismiss() { armed_ = false; }

private:
    Action action_;
    bool armed_ = true;
};

/// Foreign code that threw may have left rounding modes or traps changed.
inline void ResetFloatingPoint() {
    std::fesetenv(FE_DFL_ENV);
}

/// Runs `body` and turns what it throws into a result code.
template <class Body>
HRESULT Guarded(Body&& body) noexcept {
    try {
        return body();
    } catch (const std::bad_alloc&) {
        return E_OUTOFMEMORY;
    } catch (...) {
        ResetFloatingPoint();
        return E_FAIL;
    }
}

}  // namespace oxar

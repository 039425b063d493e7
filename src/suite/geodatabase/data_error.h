/// Inside this folder a failure is thrown; each interface method turns it into a code and error text.
#pragma once

#include <string>

#include "oxar/com/errors.h"
#include "oxar/com/properties.h"
#include "oxar/com/scope.h"
#include "oxar/com/text.h"

namespace oxar::suite::data {

struct DataError {
    HRESULT code;
    /// Empty when the thread's error information has been set already.
    std::string text;
};

[[noreturn]] inline void Fail(std::string text, HRESULT code = E_FAIL) {
    throw DataError{code, std::move(text)};
}

/// Passes on the failure of another object.
inline void Check(HRESULT result) {
    if (FAILED(result)) throw DataError{result, {}};
}

inline HRESULT Report(const DataError& error) {
    return error.text.empty() ? error.code : ReportError(error.code, error.text);
}

/// The body of an interface method. It may return a result, or nothing for S_OK.
template <class Body>
HRESULT Reported(Body&& body) noexcept {
    return Guarded([&]() -> HRESULT {
        try {
            if constexpr (std::is_void_v<decltype(body())>) {
                body();
                return S_OK;
            } else {
                return body();
            }
        } catch (const DataError& error) {
            return Report(error);
        }
    });
}

/// The body of a method that hands out what `make` returns.
template <class Out, class Maker>
HRESULT HandOut(Out* out, Maker&& make) noexcept {
    OXAR_CLEAR_OUT(out);
    return Reported([&] { return CopyOut(make(), out); });
}

/// A name as error texts show it.
inline std::string Quoted(std::string_view name) {
    return '"' + std::string(name) + '"';
}

inline std::string Utf8(BSTR text) {
    return ToUtf8(View(text));
}

inline BString ToBString(std::string_view text) {
    return BString(ToUtf16(text));
}

}  // namespace oxar::suite::data

/// Turning numbers into text for labels and fields.
#pragma once

#include "oxar/com/unknown.h"

namespace oxar {

/// Any way of writing a number.
struct INumberFormat : IUnknown {
    OXAR_INTERFACE_ID("7E4F470D-8E54-11D2-AAD8-000000000000");

    virtual HRESULT ValueToString(double value, BSTR* text) = 0;  // 3
};

/// What the digit count of a numeric format counts.
enum class NumberRounding : int32_t { Decimals = 0, SignificantDigits = 1 };

/// Right-aligned numbers are padded with leading spaces to the field width, which starts as 0.
enum class NumberAlignment : int32_t { Right = 0, Left = 1 };

/// The settings of plain decimal notation. Trailing zeros are never written.
struct INumericFormat : IUnknown {
    OXAR_INTERFACE_ID("7E4F4710-8E54-11D2-AAD8-000000000000");

    virtual HRESULT SetRounding(NumberRounding rounding) = 0;      // 3
    virtual HRESULT GetRounding(NumberRounding* rounding) = 0;     // 4
    virtual HRESULT SetDigits(int32_t digits) = 0;                 // 5
    virtual HRESULT GetDigits(int32_t* digits) = 0;                // 6
    virtual HRESULT SetAlignment(NumberAlignment alignment) = 0;   // 7
    virtual HRESULT GetAlignment(NumberAlignment* alignment) = 0;  // 8
    virtual HRESULT SetFieldWidth(int32_t characters) = 0;         // 9
    virtual HRESULT GetFieldWidth(int32_t* characters) = 0;        // 10
    virtual HRESULT SetGroupThousands(VARIANT_BOOL grouped) = 0;   // 11
    virtual HRESULT GetGroupThousands(VARIANT_BOOL* grouped) = 0;  // 12
};

inline constexpr CLSID CLSID_NumericFormat = ParseGuid("7E4F4719-8E54-11D2-AAD8-000000000000");

}  // namespace oxar

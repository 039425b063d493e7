/*
 * Holds the 128-bit identifier with equality and ordering, and turns its text form into a constant
 * during compilation, so no parsing is left for run time.
 */
#pragma once

#include <compare>
#include <string_view>

#include "oxar/com/types.h"

struct GUID {
    uint32_t Data1;
    uint16_t Data2;
    uint16_t Data3;
    uint8_t Data4[8];

    friend constexpr bool operator==(const GUID&, const GUID&) = default;
    // Compares the fields as numbers in declaration order, Data1 first, which lets a GUID key an
    // ordered map.
    friend constexpr std::strong_ordering operator<=>(const GUID&, const GUID&) = default;
};

using IID = GUID;
using CLSID = GUID;
using CATID = GUID;
using REFGUID = const GUID&;
using REFIID = const IID&;
using REFCLSID = const CLSID&;

inline constexpr GUID GUID_NULL{};

namespace oxar {

/// Reads "XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX" while compiling; any other text does not compile.
consteval GUID ParseGuid(std::string_view text) {
    // Reaching a throw ends constant evaluation, so the compiler rejects the call.
    if (text.size() != 36) throw "a GUID has 36 characters";
    size_t position = 0;
    const auto take = [&](int digits) {
        if (text[position] == '-') ++position;
        uint32_t value = 0;
        for (; digits > 0; --digits) {
            const char c = text[position++];
            // Setting bit 0x20 folds upper case to lower: 'A' (0x41) becomes 'a' (0x61).
            const char letter = static_cast<char>(c | 0x20);
            if (!(c >= '0' && c <= '9') && !(letter >= 'a' && letter <= 'f')) throw "not a hexadecimal digit";
            value = value * 16 + static_cast<uint32_t>(c <= '9' ? c - '0' : letter - 'a' + 10);
        }
        return value;
    };
    // Braces evaluate left to right, which the shared position relies on.
    GUID guid{take(8), static_cast<uint16_t>(take(4)), static_cast<uint16_t>(take(4)), {}};
    for (uint8_t& byte : guid.Data4) byte = static_cast<uint8_t>(take(2));
    return guid;
}

}  // namespace oxar

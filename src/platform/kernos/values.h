/// Comparing variants, and identifiers as values.
#pragma once

#include "oxar/com/automation.h"
#include "platform/kernos/string.h"

namespace oxar {

/// Numbers are equal by value whatever their types, texts by their characters, objects by identity and arrays by
/// their elements. Empty and null equal each other and nothing else.
bool operator==(const Variant& a, const Variant& b);

/// A GUID that is all zeros until it is given a value.
struct Guid : GUID {
    Guid() : GUID{} {}
    Guid(const GUID& value) : GUID(value) {}
    /// The value of an identifier object (`IUID`); all zeros for null.
    explicit Guid(IUnknown* identifier);

    static Guid Generate();

    /// In braces and upper case.
    String ToString() const;
};

}  // namespace oxar

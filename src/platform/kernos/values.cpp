/*
 * Compares variants by what they hold, and makes GUIDs and their text. The comparison goes from
 * loose to strict: emptiness, whole numbers, numbers of any kind, and then only values of exactly
 * the same type. Arrays of variants lead back into it for each pair of elements, so nested arrays
 * are compared in depth.
 */
#include "platform/kernos/values.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "oxar/suite/basics.h"

namespace oxar {
namespace {

bool IsInteger(VARTYPE type) {
    return type == VT_UI1 || type == VT_I2 || type == VT_I4 || type == VT_UI4 || type == VT_I8 || type == VT_BOOL;
}

bool IsNumber(VARTYPE type) {
    return IsInteger(type) || type == VT_R4 || type == VT_R8 || type == VT_DATE;
}

template <class Element, class Equal>
bool EqualElements(const SAFEARRAY& a, const SAFEARRAY& b, Equal equal) {
    const auto* first = static_cast<const Element*>(a.pvData);
    // Only the first range has an end here, so the caller must have found the counts equal.
    return std::equal(first, first + a.rgsabound[0].cElements, static_cast<const Element*>(b.pvData), equal);
}

bool EqualArrays(VARTYPE element_type, const SAFEARRAY& a, const SAFEARRAY& b) {
    if (a.cDims != 1 || b.cDims != 1 || a.rgsabound[0].cElements != b.rgsabound[0].cElements) return false;
    switch (element_type) {
        case VT_BSTR: return EqualElements<BSTR>(a, b, [](BSTR x, BSTR y) { return View(x) == View(y); });
        case VT_UNKNOWN:
        case VT_DISPATCH: return EqualElements<IUnknown*>(a, b, SameObject<IUnknown*, IUnknown*>);
        case VT_VARIANT:
            // Elements may differ in type: a VT_I2 of 1 equals a VT_I4 of 1.
            return EqualElements<VARIANT>(a, b,
                                          [](const VARIANT& x, const VARIANT& y) { return Variant(x) == Variant(y); });
        // Compares bytes, so 0.0 and -0.0 differ in an array of reals, though they are equal as
        // single values.
        default: return std::memcmp(a.pvData, b.pvData, size_t{a.cbElements} * a.rgsabound[0].cElements) == 0;
    }
}

}  // namespace

bool operator==(const Variant& a, const Variant& b) {
    if (!a.HasValue() || !b.HasValue()) return a.HasValue() == b.HasValue();
    // Whole numbers stay out of `double`, which cannot tell 2^53 from 2^53 + 1.
    if (IsInteger(a.vt) && IsInteger(b.vt)) return a.ChangedTo(VT_I8).llVal == b.ChangedTo(VT_I8).llVal;
    if (IsNumber(a.vt) && IsNumber(b.vt)) {
        const double x = a.ToDouble();
        const double y = b.ToDouble();
        // Lets a NaN equal a NaN, which `==` alone denies.
        return x == y || (std::isnan(x) && std::isnan(y));
    }
    if (a.vt != b.vt) return false;
    if (a.vt == VT_BSTR) return View(a.bstrVal) == View(b.bstrVal);
    if (a.vt == VT_UNKNOWN || a.vt == VT_DISPATCH) return SameObject(a.punkVal, b.punkVal);
    if (a.vt == VT_ERROR) return a.scode == b.scode;
    const bool two_arrays = (a.vt & (VT_ARRAY | VT_BYREF)) == VT_ARRAY && a.parray && b.parray;
    // Null arrays and values held by reference are equal only when their pointers are.
    return two_arrays ? EqualArrays(a.vt & ~VT_ARRAY, *a.parray, *b.parray) : a.byref == b.byref;
}

// Starts as all zeros, and stays so when the identifier offers no `IUID` or that yields no value.
Guid::Guid(IUnknown* identifier) : GUID{} {
    Variant text;
    const auto uid = As<IUID>(identifier);
    if (uid && SUCCEEDED(uid->GetValue(text.Put()))) CLSIDFromString(text.ToText().c_str(), this);
}

Guid Guid::Generate() {
    Guid fresh;
    CoCreateGuid(&fresh);
    return fresh;
}

String Guid::ToString() const {
    // 32 digits, 4 hyphens, 2 braces and the terminator.
    constexpr int kCapacity = 39;
    WCHAR text[kCapacity] = {};
    StringFromGUID2(*this, text, kCapacity);
    return text;
}

}  // namespace oxar

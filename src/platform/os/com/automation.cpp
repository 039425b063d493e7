/*
 * Implements texts, variants and one-dimensional arrays on the C heap, with ownership tracked by
 * type tags. A variant's `vt` tells what it owns, and an array's feature flags tell the same of
 * its elements. Copying and clearing recurse through both: a variant may own an array whose
 * elements are variants. Anything that points elsewhere by VT_BYREF is neither duplicated nor
 * freed. An array under a lock refuses to be destroyed, and that refusal reaches whoever clears or
 * overwrites the variant that holds it.
 */
#include "oxar/com/automation.h"

#include <cstdlib>
#include <cstring>
#include <span>

using namespace oxar;

namespace {

// A BSTR points behind this header, whose last four bytes hold its length in bytes.
struct TextHeader {
    // Brings the header to 8 bytes, so that the length lies directly before the characters.
    uint32_t padding;
    uint32_t byte_count;
};

// Steps back one whole header from the characters. The text must be non-null and come from
// SysAllocStringLen, as the callers check or assume.
TextHeader* HeaderOf(BSTR text) {
    return reinterpret_cast<TextHeader*>(text) - 1;
}

// What an array's elements own.
constexpr WORD kHoldsTexts = 0x100;
constexpr WORD kHoldsObjects = 0x200;
constexpr WORD kHoldsVariants = 0x800;
constexpr auto kArrayIsLocked = static_cast<HRESULT>(0x8002000D);

/// 0 for a type that no array can hold.
ULONG ElementSize(VARTYPE type) {
    switch (type) {
        case VT_UI1: return 1;
        case VT_I2:
        case VT_BOOL: return 2;
        case VT_I4:
        case VT_UI4:
        case VT_R4:
        case VT_ERROR: return 4;
        case VT_I8:
        case VT_R8:
        case VT_DATE: return 8;
        case VT_BSTR:
        case VT_UNKNOWN:
        case VT_DISPATCH: return sizeof(void*);
        case VT_VARIANT: return sizeof(VARIANT);
        default: return 0;
    }
}

// VT_EMPTY and VT_NULL count only without flags: VT_ARRAY | VT_EMPTY leaves an element size of 0
// and is refused.
bool IsValidType(VARTYPE type) {
    return type == VT_EMPTY || type == VT_NULL || ElementSize(type & ~(VT_ARRAY | VT_BYREF)) != 0;
}

// An array by reference has both bits set and fails this test, so it stays with its owner.
bool OwnsArray(VARTYPE type) {
    return (type & (VT_ARRAY | VT_BYREF)) == VT_ARRAY;
}

/// The elements, when the array is of the given kind.
template <class T>
std::span<T> Elements(const SAFEARRAY& array, WORD kind) {
    // Without the kind's flag the span is empty, so callers can loop over every kind without
    // asking first.
    return {static_cast<T*>(array.pvData), (array.fFeatures & kind) != 0 ? array.rgsabound[0].cElements : 0};
}

/// The header and the zeroed elements lie in one block.
SAFEARRAY* AllocateArray(WORD features, ULONG element_size, SAFEARRAYBOUND bound) {
    // The product is taken in size_t, not in 32 bits. One free of the header therefore releases
    // the elements too.
    auto* array = static_cast<SAFEARRAY*>(std::calloc(1, sizeof(SAFEARRAY) + size_t{element_size} * bound.cElements));
    if (array) *array = {1, features, element_size, 0, array + 1, {bound}};
    return array;
}

BSTR CopyText(BSTR text) {
    return text ? SysAllocStringLen(text, SysStringLen(text)) : nullptr;
}

// The copy starts with no locks, even when the source is locked.
SAFEARRAY* CopyArray(const SAFEARRAY& source) {
    SAFEARRAY* copy = AllocateArray(source.fFeatures, source.cbElements, source.rgsabound[0]);
    if (!copy) return nullptr;
    // Copies plain values and borrowed pointers alike; the loops below then give the copy its own
    // texts, references and variants.
    std::memcpy(copy->pvData, source.pvData, size_t{source.cbElements} * source.rgsabound[0].cElements);
    for (BSTR& text : Elements<BSTR>(*copy, kHoldsTexts)) text = CopyText(text);
    for (IUnknown* object : Elements<IUnknown*>(*copy, kHoldsObjects)) {
        if (object) object->AddRef();
    }
    for (VARIANT& value : Elements<VARIANT>(*copy, kHoldsVariants)) value = Variant(value).Detach();
    return copy;
}

}  // namespace

BSTR SysAllocStringLen(const WCHAR* text, UINT length) {
    const size_t byte_count = size_t{length} * sizeof(WCHAR);
    // The header stores the length in 32 bits, so 0x80000000 characters, which need 2^32 bytes,
    // are refused.
    if (byte_count > UINT32_MAX) return nullptr;
    auto* header = static_cast<TextHeader*>(std::malloc(sizeof(TextHeader) + byte_count + sizeof(WCHAR)));
    if (!header) return nullptr;
    header->byte_count = static_cast<uint32_t>(byte_count);
    const auto characters = reinterpret_cast<BSTR>(header + 1);
    // Null text gives a zeroed buffer of the wanted length for the caller to fill. The terminator
    // that follows is not part of the stored length.
    text ? std::memcpy(characters, text, byte_count) : std::memset(characters, 0, byte_count);
    characters[length] = 0;
    return characters;
}

BSTR SysAllocString(const WCHAR* text) {
    return text ? SysAllocStringLen(text, static_cast<UINT>(std::u16string_view(text).size())) : nullptr;
}

// Reads the stored length instead of looking for a terminator, so embedded nulls count: 6 bytes
// are 3 characters.
UINT SysStringLen(BSTR text) {
    return text ? HeaderOf(text)->byte_count / sizeof(WCHAR) : 0;
}

void SysFreeString(BSTR text) {
    if (text) std::free(HeaderOf(text));
}

void VariantInit(VARIANT* value) {
    value->vt = VT_EMPTY;
}

HRESULT VariantClear(VARIANT* value) {
    if (!value) return E_INVALIDARG;
    if (!IsValidType(value->vt)) return DISP_E_BADVARTYPE;
    // Comes before the variant is emptied, so that a locked array leaves the variant as it was.
    if (OwnsArray(value->vt)) OXAR_RETURN_IF_FAILED(SafeArrayDestroy(value->parray));
    // Empties the variant before letting go of its value, so code that runs during Release already
    // finds it VT_EMPTY.
    const VARIANT old = std::exchange(*value, VARIANT{});
    if (old.vt == VT_BSTR) SysFreeString(old.bstrVal);
    if ((old.vt == VT_UNKNOWN || old.vt == VT_DISPATCH) && old.punkVal) old.punkVal->Release();
    return S_OK;
}

HRESULT VariantCopy(VARIANT* target, const VARIANT* source) {
    if (!target || !source) return E_INVALIDARG;
    if (!IsValidType(source->vt)) return DISP_E_BADVARTYPE;
    // The duplicate is complete before the target is cleared. A failed allocation thus leaves the
    // target alone, and source and target may be the same variant.
    VARIANT copy = *source;
    if (copy.vt == VT_BSTR && copy.bstrVal) {
        copy.bstrVal = CopyText(copy.bstrVal);
        if (!copy.bstrVal) return E_OUTOFMEMORY;
    } else if (OwnsArray(copy.vt) && copy.parray) {
        copy.parray = CopyArray(*copy.parray);
        if (!copy.parray) return E_OUTOFMEMORY;
    } else if ((copy.vt == VT_UNKNOWN || copy.vt == VT_DISPATCH) && copy.punkVal) {
        copy.punkVal->AddRef();
    }
    // The target must already hold a valid variant, since its old value is released here.
    const HRESULT cleared = VariantClear(target);
    if (FAILED(cleared)) {
        // The target kept its value, so the duplicate has no owner and must be released.
        VariantClear(&copy);
        return cleared;
    }
    *target = copy;
    return S_OK;
}

SAFEARRAY* SafeArrayCreateVector(VARTYPE type, LONG lower_bound, ULONG count) {
    if (ElementSize(type) == 0) return nullptr;
    WORD features = 0;
    if (type == VT_BSTR) features = kHoldsTexts;
    if (type == VT_UNKNOWN || type == VT_DISPATCH) features = kHoldsObjects;
    if (type == VT_VARIANT) features = kHoldsVariants;
    return AllocateArray(features, ElementSize(type), {count, lower_bound});
}

HRESULT SafeArrayDestroy(SAFEARRAY* array) {
    if (!array) return S_OK;
    // Checked before any element is released, so a refused array stays whole.
    if (array->cLocks > 0) return kArrayIsLocked;
    for (BSTR text : Elements<BSTR>(*array, kHoldsTexts)) SysFreeString(text);
    for (IUnknown* object : Elements<IUnknown*>(*array, kHoldsObjects)) {
        if (object) object->Release();
    }
    for (VARIANT& value : Elements<VARIANT>(*array, kHoldsVariants)) VariantClear(&value);
    std::free(array);
    return S_OK;
}

HRESULT SafeArrayGetLBound(SAFEARRAY* array, UINT dimension, LONG* bound) {
    if (!array || !bound) return E_INVALIDARG;
    if (dimension != 1) return DISP_E_BADINDEX;
    *bound = array->rgsabound[0].lLbound;
    return S_OK;
}

HRESULT SafeArrayGetUBound(SAFEARRAY* array, UINT dimension, LONG* bound) {
    // Also checks the arguments. From a lower bound of 1, five elements end at 5; an empty array
    // ends one below its lower bound.
    OXAR_RETURN_IF_FAILED(SafeArrayGetLBound(array, dimension, bound));
    *bound = static_cast<LONG>(int64_t{*bound} + array->rgsabound[0].cElements - 1);
    return S_OK;
}

HRESULT SafeArrayAccessData(SAFEARRAY* array, void** data) {
    if (!array || !data) return E_INVALIDARG;
    // Each access needs its own SafeArrayUnaccessData before the array can be destroyed.
    ++array->cLocks;
    *data = array->pvData;
    return S_OK;
}

HRESULT SafeArrayUnaccessData(SAFEARRAY* array) {
    if (!array) return E_INVALIDARG;
    if (array->cLocks == 0) return E_UNEXPECTED;
    --array->cLocks;
    return S_OK;
}

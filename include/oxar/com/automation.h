/// The automation types BSTR, VARIANT and SAFEARRAY, their functions and their owners.
#pragma once

#include <new>
#include <string>
#include <string_view>

#include "oxar/com/com_ptr.h"

using VARTYPE = uint16_t;

inline constexpr VARTYPE VT_EMPTY = 0;
inline constexpr VARTYPE VT_NULL = 1;
inline constexpr VARTYPE VT_I2 = 2;
inline constexpr VARTYPE VT_I4 = 3;
inline constexpr VARTYPE VT_R4 = 4;
inline constexpr VARTYPE VT_R8 = 5;
inline constexpr VARTYPE VT_DATE = 7;
inline constexpr VARTYPE VT_BSTR = 8;
inline constexpr VARTYPE VT_DISPATCH = 9;
inline constexpr VARTYPE VT_ERROR = 10;
inline constexpr VARTYPE VT_BOOL = 11;
inline constexpr VARTYPE VT_VARIANT = 12;
inline constexpr VARTYPE VT_UNKNOWN = 13;
inline constexpr VARTYPE VT_UI1 = 17;
inline constexpr VARTYPE VT_UI4 = 19;
inline constexpr VARTYPE VT_I8 = 20;
inline constexpr VARTYPE VT_ARRAY = 0x2000;
inline constexpr VARTYPE VT_BYREF = 0x4000;

struct SAFEARRAYBOUND {
    ULONG cElements;
    LONG lLbound;
};

struct SAFEARRAY {
    WORD cDims;
    WORD fFeatures;
    ULONG cbElements;
    ULONG cLocks;
    void* pvData;
    SAFEARRAYBOUND rgsabound[1];
};

struct VARIANT {
    VARTYPE vt;
    WORD wReserved[3];
    union {
        void* record[2];
        BYTE bVal;
        int16_t iVal;
        LONG lVal;
        ULONG ulVal;
        int64_t llVal;
        float fltVal;
        double dblVal;
        DATE date;
        VARIANT_BOOL boolVal;
        HRESULT scode;
        BSTR bstrVal;
        IUnknown* punkVal;
        SAFEARRAY* parray;
        void* byref;
    };
};
static_assert(sizeof(VARIANT) == 24);

extern "C" {

BSTR SysAllocString(const WCHAR* text);
BSTR SysAllocStringLen(const WCHAR* text, UINT length);
UINT SysStringLen(BSTR text);
void SysFreeString(BSTR text);

void VariantInit(VARIANT* value);
HRESULT VariantClear(VARIANT* value);
HRESULT VariantCopy(VARIANT* target, const VARIANT* source);
HRESULT VariantChangeType(VARIANT* target, const VARIANT* source, WORD flags, VARTYPE type);

SAFEARRAY* SafeArrayCreateVector(VARTYPE type, LONG lower_bound, ULONG count);
HRESULT SafeArrayDestroy(SAFEARRAY* array);
HRESULT SafeArrayGetLBound(SAFEARRAY* array, UINT dimension, LONG* bound);
HRESULT SafeArrayGetUBound(SAFEARRAY* array, UINT dimension, LONG* bound);
HRESULT SafeArrayAccessData(SAFEARRAY* array, void** data);
HRESULT SafeArrayUnaccessData(SAFEARRAY* array);

}  // extern "C"

namespace oxar {

/// The characters of a BSTR; a null one is empty.
inline std::u16string_view View(BSTR text) {
    return text ? std::u16string_view(text, SysStringLen(text)) : std::u16string_view();
}

/// Owns a BSTR, and converts to one, so it can be passed as an argument: `layer->SetName(BString(u"Roads"))`.
class BString {
public:
    BString() = default;
    explicit BString(std::u16string_view text) : text_(SysAllocStringLen(text.data(), static_cast<UINT>(text.size()))) {
        if (!text_) throw std::bad_alloc();
    }
    /// Copies a terminated text; null stays null.
    explicit BString(const WCHAR* text) : text_(SysAllocString(text)) {}
    BString(const BString& other) : text_(other.text_ ? BString(other.View()).Detach() : nullptr) {}
    BString(BString&& other) noexcept : text_(other.Detach()) {}
    ~BString() { SysFreeString(text_); }

    BString& operator=(BString other) noexcept {
        std::swap(text_, other.text_);
        return *this;
    }

    BSTR Get() const { return text_; }
    operator BSTR() const { return text_; }
    std::u16string_view View() const { return oxar::View(text_); }
    std::u16string Text() const { return std::u16string(View()); }
    int32_t GetLength() const { return static_cast<int32_t>(View().size()); }
    bool IsEmpty() const { return View().empty(); }

    [[nodiscard]] BSTR Detach() { return std::exchange(text_, nullptr); }

    /// Frees the text and gives its address, for use as an out argument.
    BSTR* Put() {
        SysFreeString(Detach());
        return &text_;
    }

    // Texts compare by their characters, never by address.
    friend bool operator==(const BString& a, const BString& b) { return a.View() == b.View(); }
    friend bool operator==(const BString& a, std::u16string_view b) { return a.View() == b; }
    friend bool operator==(const BString& a, const WCHAR* b) { return b ? a.View() == b : !a.text_; }

private:
    BSTR text_ = nullptr;
};

/// Owns a VARIANT's contents. It can be passed wherever a VARIANT is taken by value or by reference.
class Variant : public VARIANT {
public:
    Variant() : VARIANT{} {}
    explicit Variant(bool value) : Variant(Typed(VT_BOOL)) { boolVal = ToVariantBool(value); }
    explicit Variant(int16_t value) : Variant(Typed(VT_I2)) { iVal = value; }
    explicit Variant(int32_t value) : Variant(Typed(VT_I4)) { lVal = value; }
    explicit Variant(int64_t value) : Variant(Typed(VT_I8)) { llVal = value; }
    explicit Variant(double value) : Variant(Typed(VT_R8)) { dblVal = value; }
    explicit Variant(std::u16string_view text) : Variant(Typed(VT_BSTR)) { bstrVal = BString(text).Detach(); }
    explicit Variant(const WCHAR* text) : Variant(Typed(VT_BSTR)) { bstrVal = SysAllocString(text); }
    explicit Variant(const BString& text) : Variant(text.View()) {}
    explicit Variant(IUnknown* object) : Variant(Typed(VT_UNKNOWN)) { punkVal = ComPtr<IUnknown>(object).Detach(); }
    explicit Variant(const VARIANT& other) : Variant() { VariantCopy(this, &other); }
    Variant(const Variant& other) : Variant() { VariantCopy(this, &other); }
    Variant(Variant&& other) noexcept : VARIANT(other.Detach()) {}
    ~Variant() { VariantClear(this); }

    Variant& operator=(Variant other) noexcept {
        std::swap<VARIANT>(*this, other);
        return *this;
    }

    /// A zero value of the given type; `Typed(VT_NULL)` is the null of a table.
    static Variant Typed(VARTYPE type) {
        Variant value;
        value.vt = type;
        return value;
    }

    /// Stands for an optional argument that is left out.
    static Variant Missing() {
        Variant value = Typed(VT_ERROR);
        value.scode = DISP_E_PARAMNOTFOUND;
        return value;
    }

    [[nodiscard]] VARIANT Detach() { return std::exchange<VARIANT>(*this, VARIANT{}); }

    /// Clears the value and gives its address, for use as an out argument.
    VARIANT* Put() {
        VariantClear(this);
        return this;
    }

    bool HasValue() const { return vt != VT_EMPTY && vt != VT_NULL; }

    /// The value in another type; empty when it cannot be converted.
    Variant ChangedTo(VARTYPE type) const {
        Variant changed;
        return SUCCEEDED(VariantChangeType(&changed, this, 0, type)) ? std::move(changed) : Variant();
    }

    // These answer 0, an empty text or null for a value that cannot be converted.
    int32_t ToInt32() const { return ChangedTo(VT_I4).lVal; }
    double ToDouble() const { return ChangedTo(VT_R8).dblVal; }
    std::u16string ToText() const { return std::u16string(View(ChangedTo(VT_BSTR).bstrVal)); }
    template <class Interface>
    ComPtr<Interface> ToObject() const {
        return vt == VT_UNKNOWN || vt == VT_DISPATCH ? As<Interface>(punkVal) : nullptr;
    }
};

}  // namespace oxar

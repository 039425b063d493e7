/// Error information: the description that a failing call leaves on its thread, beside its result code.
#pragma once

#include <string>
#include <string_view>

#include "oxar/com/automation.h"
#include "oxar/com/text.h"

struct IErrorInfo : IUnknown {
    OXAR_INTERFACE_ID("1CF2B120-547D-101B-8E65-08002B2BD119");

    virtual HRESULT GetGUID(GUID* interface_id) = 0;        // 3
    virtual HRESULT GetSource(BSTR* source) = 0;            // 4
    virtual HRESULT GetDescription(BSTR* description) = 0;  // 5
    OXAR_UNUSED_SLOTS(6, 7);
};

/// The face through which new error information is filled in.
struct ICreateErrorInfo : IUnknown {
    OXAR_INTERFACE_ID("22F03340-547D-101B-8E65-08002B2BD119");

    virtual HRESULT SetGUID(REFGUID interface_id) = 0;             // 3
    virtual HRESULT SetSource(const WCHAR* source) = 0;            // 4
    virtual HRESULT SetDescription(const WCHAR* description) = 0;  // 5
    OXAR_UNUSED_SLOTS(6, 7);
};

extern "C" {

HRESULT CreateErrorInfo(ICreateErrorInfo** error);
/// Replaces the thread's error information; null clears it.
HRESULT SetErrorInfo(ULONG reserved, IErrorInfo* error);
/// Takes the error information off the thread; S_FALSE when there is none.
HRESULT GetErrorInfo(ULONG reserved, IErrorInfo** error);

}  // extern "C"

namespace oxar {

/// Error information that stands for several errors.
struct IErrorCollection : IUnknown {
    OXAR_INTERFACE_ID("66353C17-DF5D-11D3-9FA0-00C04F6BDF0C");

    virtual HRESULT GetErrorCount(int32_t* count) = 0;                          // 3
    virtual HRESULT GetErrorDescription(int32_t index, BSTR* description) = 0;  // 4
};

/// Leaves a description on the thread and answers `code`: `return ReportError(E_FAIL, u"no field " + name);`
inline HRESULT ReportError(HRESULT code, std::u16string_view description) {
    ComPtr<ICreateErrorInfo> error;
    if (SUCCEEDED(CreateErrorInfo(error.Put()))) error->SetDescription(BString(description));
    SetErrorInfo(0, error.As<IErrorInfo>());
    return code;
}

/// The same for a description in UTF-8, as most libraries give them.
inline HRESULT ReportError(HRESULT code, std::string_view description) {
    return ReportError(code, ToUtf16(description));
}

/// Takes the error information off the thread and gives its description; empty when there is none.
inline std::u16string ErrorText() {
    ComPtr<IErrorInfo> error;
    BString description;
    if (GetErrorInfo(0, error.Put()) == S_OK) error->GetDescription(description.Put());
    return description.Text();
}

}  // namespace oxar

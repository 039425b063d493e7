/*
 * Holds the latest error object of each thread. A caller fills an object through ICreateErrorInfo
 * and passes its IErrorInfo side to SetErrorInfo; GetErrorInfo on the same thread then takes it
 * out.
 */
#include "oxar/com/errors.h"
#include "oxar/com/interface_list.h"
#include "oxar/com/properties.h"

using namespace oxar;

namespace {

class ErrorInfo final : public CountedObject<IErrorInfo, ICreateErrorInfo> {
public:
    HRESULT GetGUID(GUID* interface_id) override { return CopyOut(interface_id_, interface_id); }
    HRESULT GetSource(BSTR* source) override { return CopyOut(source_, source); }
    HRESULT GetDescription(BSTR* description) override { return CopyOut(description_, description); }

    HRESULT SetGUID(REFGUID interface_id) override { return Store(interface_id_, interface_id); }
    HRESULT SetSource(const WCHAR* source) override { return Store(source_, BString(source).Get()); }
    HRESULT SetDescription(const WCHAR* description) override {
        return Store(description_, BString(description).Get());
    }

private:
    GUID interface_id_{};
    std::u16string source_;
    std::u16string description_;
};

// Being per thread, an error set on one thread cannot be fetched or replaced from another.
thread_local ComPtr<IErrorInfo> thread_error;

}  // namespace

HRESULT CreateErrorInfo(ICreateErrorInfo** error) {
    return Make<ErrorInfo>().CopyTo(error);
}

HRESULT SetErrorInfo(ULONG /*reserved*/, IErrorInfo* error) {
    // Replaces an error that nobody fetched; null just clears it.
    thread_error = error;
    return S_OK;
}

// Detach passes the thread's reference to the caller and empties the slot, so a second call gives
// null and S_FALSE.
HRESULT GetErrorInfo(ULONG /*reserved*/, IErrorInfo** error) {
    if (!error) return E_INVALIDARG;
    *error = thread_error.Detach();
    return *error ? S_OK : S_FALSE;
}

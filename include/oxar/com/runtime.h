/// The COM runtime: creating objects, naming classes, and passing objects between threads.
#pragma once

#include "oxar/com/com_ptr.h"

struct IStream;

inline constexpr DWORD CLSCTX_INPROC_SERVER = 1;
inline constexpr DWORD CLSCTX_ALL = 23;
inline constexpr DWORD COINIT_APARTMENTTHREADED = 2;
inline constexpr DWORD REGCLS_MULTIPLEUSE = 1;

extern "C" {

HRESULT CoInitializeEx(void* reserved, DWORD model);
void CoUninitialize();

HRESULT CoCreateInstance(REFCLSID id, IUnknown* outer, DWORD context, REFIID iid, void** object);
HRESULT OleRun(IUnknown* object);

/// While it is registered, the factory answers for the class in this process, ahead of any server.
HRESULT CoRegisterClassObject(REFCLSID id, IUnknown* factory, DWORD context, DWORD flags, DWORD* cookie);
HRESULT CoRevokeClassObject(DWORD cookie);

HRESULT CoCreateGuid(GUID* guid);
HRESULT CLSIDFromString(const WCHAR* text, CLSID* id);
HRESULT CLSIDFromProgID(const WCHAR* prog_id, CLSID* id);
HRESULT ProgIDFromCLSID(REFCLSID id, WCHAR** prog_id);
int StringFromGUID2(REFGUID guid, WCHAR* text, int capacity);

void* CoTaskMemAlloc(size_t size);
void CoTaskMemFree(void* memory);

HRESULT CoMarshalInterThreadInterfaceInStream(REFIID iid, IUnknown* object, IStream** stream);
HRESULT CoUnmarshalInterface(IStream* stream, REFIID iid, void** object);

}  // extern "C"

namespace oxar {

/// Frees what the runtime hands out; for `std::unique_ptr`.
struct TaskMemoryDeleter {
    void operator()(void* memory) const { CoTaskMemFree(memory); }
};

/// Creates and runs an object. A failure leaves `object` null.
template <class Interface>
HRESULT Create(REFCLSID id, ComPtr<Interface>& object) {
    HRESULT result = CoCreateInstance(id, nullptr, CLSCTX_ALL, Interface::kIid, object.PutVoid());
    if (SUCCEEDED(result)) result = OleRun(object);
    if (FAILED(result)) object.Reset();
    return result;
}

/// A new object of the class; null when it cannot be made or lacks the interface.
template <class Interface>
ComPtr<Interface> Create(REFCLSID id) {
    ComPtr<Interface> object;
    Create(id, object);
    return object;
}

inline constexpr size_t kMaxClassCategories = 5;

/// What a server tells about one of its classes, so that the runtime can find it without a registration.
/// Its ProgIDs are "library.name" and "library.name.1". The pointers live as long as the server is loaded.
struct ClassDescription {
    const CLSID* id = nullptr;
    const WCHAR* library = nullptr;
    const WCHAR* name = nullptr;
    const CATID* categories[kMaxClassCategories] = {};
};

// The exports of a server.
using DllGetClassObjectFunction = HRESULT(REFCLSID id, REFIID iid, void** factory);
using DllCanUnloadNowFunction = HRESULT();
/// "oxarDescribeClass": S_FALSE when `index` is past the last class.
using DescribeClassFunction = HRESULT(uint32_t index, ClassDescription* description);

}  // namespace oxar

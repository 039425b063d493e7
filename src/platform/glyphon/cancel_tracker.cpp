/*
 * Shares one cancel tracker between threads and lets objects cross apartments as raw pointers. The
 * holder guards its single reference with a mutex, for setting and reading alike. The marshaller
 * keeps nothing of its own: its methods pass their arguments to a system marshaller made for that
 * one call, which within the process hands over the pointer itself instead of a proxy.
 */
#include "platform/glyphon/cancel_tracker.h"

namespace oxar {
namespace {

/// The system's free-threaded marshaller keeps no state, so each call can have a new one.
template <class Method, class... Arguments>
HRESULT CallSystemMarshaller(Method method, const Arguments&... arguments) {
    ComPtr<IUnknown> created;
    OXAR_RETURN_IF_FAILED(CoCreateFreeThreadedMarshaler(nullptr, created.Put()));
    // With no outer object the call above yields a plain `IUnknown`, so `IMarshal` has to be asked
    // for before the member can be called.
    const auto marshaller = created.As<IMarshal>();
    return marshaller ? (marshaller.Get()->*method)(arguments...) : E_NOINTERFACE;
}

}  // namespace

HRESULT CancelTrackerSupport::putref_CancelTracker(ICancelTracker* tracker) {
    // Declared before the lock, so that the old tracker is released after it.
    ComPtr<ICancelTracker> exchanged(tracker);
    const std::lock_guard lock(mutex_);
    // After the swap `exchanged` holds the old tracker, whose release may run foreign code; under
    // this non-recursive mutex, code that came back here would deadlock.
    std::swap(tracker_, exchanged);
    return S_OK;
}

HRESULT CancelTrackerSupport::get_CancelTracker(ICancelTracker** tracker) {
    // The lock spans the copy, so no setter can release the tracker before the caller has its
    // reference.
    const std::lock_guard lock(mutex_);
    return tracker_.CopyTo(tracker);
}

namespace Qor {

HRESULT QorFTMarshaller::GetUnmarshalClass(REFIID iid, void* object, DWORD context, void* reserved, DWORD flags,
                                           CLSID* id) {
    return CallSystemMarshaller(&IMarshal::GetUnmarshalClass, iid, object, context, reserved, flags, id);
}

HRESULT QorFTMarshaller::GetMarshalSizeMax(REFIID iid, void* object, DWORD context, void* reserved, DWORD flags,
                                           DWORD* size) {
    return CallSystemMarshaller(&IMarshal::GetMarshalSizeMax, iid, object, context, reserved, flags, size);
}

HRESULT QorFTMarshaller::MarshalInterface(IStream* stream, REFIID iid, void* object, DWORD context, void* reserved,
                                          DWORD flags) {
    return CallSystemMarshaller(&IMarshal::MarshalInterface, stream, iid, object, context, reserved, flags);
}

HRESULT QorFTMarshaller::UnmarshalInterface(IStream* stream, REFIID iid, void** object) {
    return CallSystemMarshaller(&IMarshal::UnmarshalInterface, stream, iid, object);
}

HRESULT QorFTMarshaller::ReleaseMarshalData(IStream* stream) {
    return CallSystemMarshaller(&IMarshal::ReleaseMarshalData, stream);
}

HRESULT QorFTMarshaller::DisconnectObject(DWORD reserved) {
    return CallSystemMarshaller(&IMarshal::DisconnectObject, reserved);
}

}  // namespace Qor
}  // namespace oxar

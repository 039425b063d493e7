/// The parts that let other threads watch a cancel tracker. Each class stands in an interface list in the place of
/// the interface whose bodies it brings.
#pragma once

#include <mutex>

#include "oxar/com/ole.h"
#include "oxar/suite/cancel.h"

namespace oxar {

/// Marks an `ICancelTracker` that any thread may call without a proxy.
struct ICancelTrackerFTM : IUnknown {
    OXAR_INTERFACE_ID("6D365DC7-E48F-4ABE-A4C9-FA29EAE2FA34");
};

/// Holds a free-threaded tracker, and hands it out.
class CancelTrackerSupport : public ICancelTrackerSupport {
public:
    HRESULT putref_CancelTracker(ICancelTracker* tracker) override;
    HRESULT get_CancelTracker(ICancelTracker** tracker) override;

private:
    std::mutex mutex_;
    ComPtr<ICancelTracker> tracker_;
};

namespace Qor {

/// Passes its object to other threads as it is.
class QorFTMarshaller : public IMarshal {
public:
    HRESULT GetUnmarshalClass(REFIID iid, void* object, DWORD context, void* reserved, DWORD flags, CLSID* id) override;
    HRESULT GetMarshalSizeMax(REFIID iid, void* object, DWORD context, void* reserved, DWORD flags,
                              DWORD* size) override;
    HRESULT MarshalInterface(IStream* stream, REFIID iid, void* object, DWORD context, void* reserved,
                             DWORD flags) override;
    HRESULT UnmarshalInterface(IStream* stream, REFIID iid, void** object) override;
    HRESULT ReleaseMarshalData(IStream* stream) override;
    HRESULT DisconnectObject(DWORD reserved) override;
};

}  // namespace Qor

}  // namespace oxar

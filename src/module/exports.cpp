/// Where every outside call enters the component.
#include "framework/module.h"
#include "framework/registration.h"
#include "module/carto_classes.h"
#include "platform/kernos/settings.h"
#include "platform/os/modules.h"
#include "resources/texts.h"

namespace oxar::carto {
namespace {

constexpr GUID kTypeLibrary = ParseGuid("45AC68FF-DEFF-4884-B3A9-7D882EDCAEF1");

const ObjectMap kObjectMap(u"oxarCarto", BuildObjectMap());

/// The library's attachment to the process. A static object does on every system what an entry point does on one.
class ProcessAttachment {
public:
    ProcessAttachment() {
        GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT, this,
                           &ModuleHandle);
        DisableThreadLibraryCalls(ModuleHandle);
        localized_.reset(OXARLocale::LoadLocalizedRes(ModuleHandle));
        ResourceModule = localized_ ? localized_.get() : ModuleHandle;
        SetLocalizedTexts(localized_.get());
    }

private:
    UniqueHandle<HMODULE, FreeLibrary> localized_;
};

const ProcessAttachment kAttachment;

}  // namespace

extern "C" {

OXAR_EXPORT HRESULT DllGetClassObject(REFCLSID id, REFIID iid, void** factory) {
    return kObjectMap.GetObjectMapClassObject(id, iid, factory);
}

OXAR_EXPORT HRESULT DllCanUnloadNow() {
    return kObjectMap.CanUnloadModule();
}

// The suite's installer registers the component, through the two exports further down; the system's tool must not.
OXAR_EXPORT HRESULT DllRegisterServer() {
    return S_OK;
}

OXAR_EXPORT HRESULT DllUnregisterServer() {
    return S_OK;
}

OXAR_EXPORT HRESULT oxarDllRegisterServer() {
    return Guarded([] { return RegisterObjectMap(kObjectMap, kTypeLibrary); });
}

OXAR_EXPORT HRESULT oxarDllUnregisterServer() {
    return Guarded([] { return UnregisterObjectMap(kObjectMap); });
}

OXAR_EXPORT HRESULT oxarDescribeClass(uint32_t index, ClassDescription* description) {
    return kObjectMap.DescribeClass(index, description);
}

}  // extern "C"

}  // namespace oxar::carto

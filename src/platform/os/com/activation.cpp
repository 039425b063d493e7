// Creating objects. A class is looked for among the factories registered in this process, the runtime's own
// classes, the neighbouring servers and the registry, in that order.

#include <atomic>
#include <cstring>
#include <map>
#include <mutex>

#include "oxar/com/ole.h"
#include "platform/os/com/servers.h"
#include "platform/os/kernel/posix.h"
#include "platform/os/modules.h"

using namespace oxar;
using namespace oxar::os;

namespace {

constexpr auto kServerNotFound = static_cast<HRESULT>(0x800401F8);

struct Factories {
    struct Registered {
        CLSID id;
        ComPtr<IClassFactory> factory;
    };

    std::mutex mutex;
    std::map<DWORD, Registered> registered;  ///< By cookie.
    DWORD last_cookie = 0;
    /// The servers' factories. They are kept for good, as their servers are.
    std::map<CLSID, ComPtr<IClassFactory>> served;
};

std::atomic<size_t> registered_count = 0;

/// Objects are made by the million and on many threads, so each thread remembers factories without any lock.
class RecentFactories {
public:
    IClassFactory*& For(REFCLSID id) {
        Slot& slot = slots_[(id.Data1 * kSpread) >> (32 - kSlotBits)];
        if (std::memcmp(&slot.id, &id, sizeof id) != 0) slot = {id, nullptr};
        return slot.factory;
    }

private:
    static constexpr uint32_t kSpread = 0x9E3779B1;
    static constexpr int kSlotBits = 10;

    struct Slot {
        CLSID id;
        IClassFactory* factory;
    };
    Slot slots_[1 << kSlotBits];
};

thread_local RecentFactories recent_factories;

ComPtr<IClassFactory> RegisteredFactory(REFCLSID id) {
    auto& factories = Lasting<Factories>();
    const std::lock_guard lock(factories.mutex);
    for (auto entry = factories.registered.rbegin(); entry != factories.registered.rend(); ++entry) {
        if (entry->second.id == id) return entry->second.factory;
    }
    return nullptr;
}

HRESULT AskServer(REFCLSID id, ComPtr<IClassFactory>& factory) {
    if (const auto* served = FindServedClass([&](const ServedClass& c) { return *c.description.id == id; })) {
        return served->get_class_object(id, IClassFactory::kIid, factory.PutVoid());
    }
    const std::u16string file = RegisteredText(ClassKey(id) + u"\\InprocServer32");
    if (file.empty()) return REGDB_E_CLASSNOTREG;
    auto* get =
        reinterpret_cast<DllGetClassObjectFunction*>(GetProcAddress(LoadLibraryW(file.c_str()), "DllGetClassObject"));
    return get ? get(id, IClassFactory::kIid, factory.PutVoid()) : kServerNotFound;
}

HRESULT FindServersFactory(REFCLSID id, IClassFactory*& factory) {
    auto& factories = Lasting<Factories>();
    std::unique_lock lock(factories.mutex);
    if (!factories.served.contains(id)) {
        lock.unlock();
        ComPtr<IClassFactory> found;
        OXAR_RETURN_IF_FAILED(AskServer(id, found));
        lock.lock();
        factories.served.try_emplace(id, found);
    }
    factory = factories.served[id];
    return S_OK;
}

ComPtr<IUnknown> CreateOwnClass(REFCLSID id) {
    if (id == CLSID_StdFont) return CreateFont();
    if (id == CLSID_StdPicture) return CreatePicture();
    if (id == CLSID_StdComponentCategoriesMgr) return CreateCategoryManager();
    return nullptr;
}

// Apartments are not enforced: a thread needs no preparation, and only its calls are counted.
thread_local int initializations = 0;

}  // namespace

HRESULT CoInitializeEx(void* /*reserved*/, DWORD /*model*/) {
    return initializations++ == 0 ? S_OK : S_FALSE;
}

void CoUninitialize() {
    if (initializations > 0) --initializations;
}

HRESULT CoCreateInstance(REFCLSID id, IUnknown* outer, DWORD /*context*/, REFIID iid, void** object) {
    OXAR_CLEAR_OUT(object);
    if (registered_count > 0) {
        if (const auto factory = RegisteredFactory(id)) return factory->CreateInstance(outer, iid, object);
    }
    IClassFactory* factory = recent_factories.For(id);
    if (!factory) {
        if (const auto own = CreateOwnClass(id))
            return outer ? CLASS_E_NOAGGREGATION : own->QueryInterface(iid, object);
        OXAR_RETURN_IF_FAILED(FindServersFactory(id, factory));
        recent_factories.For(id) = factory;
    }
    return factory->CreateInstance(outer, iid, object);
}

HRESULT OleRun(IUnknown* object) {
    // An object in the caller's process runs from the start.
    return object ? S_OK : E_INVALIDARG;
}

HRESULT CoRegisterClassObject(REFCLSID id, IUnknown* factory, DWORD /*context*/, DWORD /*flags*/, DWORD* cookie) {
    const auto class_factory = As<IClassFactory>(factory);
    if (!class_factory || !cookie) return E_INVALIDARG;
    auto& factories = Lasting<Factories>();
    const std::lock_guard lock(factories.mutex);
    *cookie = ++factories.last_cookie;
    factories.registered[*cookie] = {id, class_factory};
    ++registered_count;
    return S_OK;
}

HRESULT CoRevokeClassObject(DWORD cookie) {
    auto& factories = Lasting<Factories>();
    std::unique_lock lock(factories.mutex);
    const auto revoked = factories.registered.extract(cookie);
    lock.unlock();
    if (!revoked) return E_INVALIDARG;
    --registered_count;
    return S_OK;
}

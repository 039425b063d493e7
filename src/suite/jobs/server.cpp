/// A map server inside the process. A service is a name for a directory of caches.
#include "oxar/suite/server.h"

#include <map>
#include <mutex>

#include "framework/unknown.h"
#include "oxar/com/errors.h"
#include "oxar/suite/geometry.h"
#include "platform/quire/cache_utils.h"
#include "suite/jobs/classes.h"
#include "suite/jobs/packed_object.h"

namespace oxar::suite {
namespace {

// Bytes travel as two hexadecimal digits each.
constexpr std::u16string_view kDigits = u"0123456789ABCDEF";

// The high digit comes first: byte 63 gives 63 / 16 = 3 and 63 % 16 = 15, so "3F".
String ToDigits(std::span<const BYTE> bytes) {
    String text;
    for (const BYTE byte : bytes) text += {kDigits[byte / kDigits.size()], kDigits[byte % kDigits.size()]};
    return text;
}

// The reverse of ToDigits: "3F" gives 3 * 16 + 15 = 63. An odd length or a character outside
// kDigits, lower-case letters included, is refused before a byte is written. Bytes are appended,
// so the caller passes an empty vector.
HRESULT FromDigits(std::u16string_view text, PackedObject& bytes) {
    if (text.size() % 2 != 0 || text.find_first_not_of(kDigits) != text.npos) return E_INVALIDARG;
    for (size_t i = 0; i < text.size(); i += 2) {
        bytes.push_back(static_cast<BYTE>(kDigits.find(text[i]) * kDigits.size() + kDigits.find(text[i + 1])));
    }
    return S_OK;
}

class BytesToText final : public Implements<Unknown, IBytesToText> {
public:
    OXAR_CLASS(BytesToText, CLSID_BytesToText);
    using Implements::Implements;

    // Takes a one-dimensional array of single bytes only. RebuildObject can read the text back
    // when the bytes are those of a saved object.
    HRESULT Encode(SAFEARRAY* bytes, BSTR* text) override {
        OXAR_CLEAR_OUT(text);
        if (!bytes || bytes->cDims != 1 || bytes->cbElements != sizeof(BYTE)) return E_INVALIDARG;
        const std::span data(static_cast<const BYTE*>(bytes->pvData), bytes->rgsabound[0].cElements);
        return Guarded([&] { return CopyOut(ToDigits(data), text); });
    }
};

class ServiceMapInfo final : public Implements<Unknown, IServiceMapInfo> {
public:
    OXAR_CLASS_NAME(ServiceMapInfo);
    explicit ServiceMapInfo(IEnvelope* extent) : extent_(extent) {}

    HRESULT GetExtent(IEnvelope** extent) override { return extent_.CopyTo(extent); }

private:
    const ComPtr<IEnvelope> extent_;
};

class MapService final : public Implements<Unknown, IServiceCacheSettings, IMapService> {
public:
    OXAR_CLASS_NAME(MapService);
    explicit MapService(const String& cache_directory) : cache_directory_(cache_directory) {}

    HRESULT GetCacheDirectory(BSTR* directory) override { return CopyOut(cache_directory_, directory); }

    // An empty name means that the service's directory is itself the cache; the name "roads" means
    // its subfolder roads. Names that would lead out of the directory are refused before a path is
    // built. The configuration is read at each call, since the service keeps nothing but its
    // directory.
    HRESULT GetMapInfo(BSTR cache_name, IServiceMapInfo** info) override {
        OXAR_CLEAR_OUT(info);
        const std::u16string_view name = View(cache_name);
        if (!CacheUtils::StaysInFolder(name)) return E_INVALIDARG;
        const String path =
            (name.empty() ? cache_directory_ : cache_directory_ / name) / CacheUtils::kConfigurationFile;
        CacheDescription cache;
        OXAR_RETURN_IF_FAILED(CacheUtils::ReadCacheConfiguration(path, cache));
        const auto extent = Get(cache.dataset, &ICacheDatasetInfo::GetExtent);
        if (!extent) return ReportError(E_FAIL, path + u" gives no extent");
        return Make<ServiceMapInfo>(extent).CopyTo(info);
    }

private:
    const FileSystemPath cache_directory_;
};

/// A server knows some of the suite's classes under the names of other libraries.
HRESULT FindClass(BSTR prog_id, CLSID& id) {
    constexpr std::pair<std::u16string_view, CLSID> kAliases[] = {
        {u"oxarCarto.CacheStorageInfo", CLSID_CacheStorageInfo},
        {u"oxarCarto.TileImageInfo", CLSID_TileImageInfo},
        {u"oxarGeometry.Envelope", CLSID_Envelope},
    };
    for (const auto& [alias, aliased] : kAliases) {
        // Aliases are tried first and without regard to case; other names are looked up among the
        // registered classes.
        if (EqualNoCase(View(prog_id), alias)) return Store(id, aliased);
    }
    return CLSIDFromProgID(prog_id, &id);
}

// The context makes its own service from the directory as it was at creation, so stopping or
// replacing the named service later does not touch it. Once released, it refuses to hand out or
// make objects, but those already handed out live on through their references.
class ServerContext final : public Implements<Unknown, IServerContext> {
public:
    OXAR_CLASS_NAME(ServerContext);
    explicit ServerContext(const String& cache_directory) : service_(Make<MapService>(cache_directory)) {}

    HRESULT GetServerObject(IUnknown** server_object) override {
        OXAR_CLEAR_OUT(server_object);
        return released_ ? E_UNEXPECTED : service_.As<IUnknown>().CopyTo(server_object);
    }

    HRESULT CreateObject(BSTR prog_id, IUnknown** object) override {
        OXAR_CLEAR_OUT(object);
        if (released_) return E_UNEXPECTED;
        CLSID id{};
        ComPtr<IUnknown> made;
        OXAR_RETURN_IF_FAILED(FindClass(prog_id, id));
        OXAR_RETURN_IF_FAILED(Create(id, made));
        return made.CopyTo(object);
    }

    // Undoes the digits first and then the saving. No folder is given, so relative paths in the
    // object are not resolved.
    HRESULT RebuildObject(BSTR text, IUnknown** object) override {
        OXAR_CLEAR_OUT(object);
        if (released_) return E_UNEXPECTED;
        return Guarded([&] {
            PackedObject packed;
            ComPtr<IUnknown> rebuilt;
            OXAR_RETURN_IF_FAILED(FromDigits(View(text), packed));
            OXAR_RETURN_IF_FAILED(Unpack(packed, rebuilt));
            return rebuilt.CopyTo(object);
        });
    }

    // Only sets the flag; service_ stays until the context itself is destroyed, and a second
    // release changes nothing.
    HRESULT ReleaseContext() override { return Store(released_, true); }

private:
    const ComPtr<IMapService> service_;
    std::atomic<bool> released_ = false;
};

// The flag decides only whether new contexts may be made.
struct Service {
    String cache_directory;
    bool running = true;
};

// Guards the table below, which all connections in the process share. Hold it for each access, as
// WithService and AddService do.
std::mutex services_mutex;
// Names are compared exactly, case included. The transparent comparison lets find take a string
// view without building a string.
std::map<std::u16string, Service, std::less<>> services;

// One object plays the connection, the manager and the administrator, and both getters return it.
// They alone look at connected_, and answer E_PENDING until Connect has succeeded.
class ServerConnection final : public Implements<Unknown, IServerConnection, IServerObjectManager, IServerObjectAdmin> {
public:
    OXAR_CLASS(ServerConnection, CLSID_ServerConnection);
    using Implements::Implements;

    // A failed call also ends an earlier connection, because connected_ takes the latest answer.
    HRESULT Connect(BSTR host) override {
        connected_ = EqualNoCase(View(host), kLocalHost);
        return connected_ ? S_OK : ReportError(E_FAIL, u"there is no map server on " + String(View(host)));
    }

    HRESULT GetObjectManager(IServerObjectManager** manager) override {
        OXAR_CLEAR_OUT(manager);
        return connected_ ? CopyOut(this, manager) : E_PENDING;
    }

    HRESULT GetObjectAdmin(IServerObjectAdmin** admin) override {
        OXAR_CLEAR_OUT(admin);
        return connected_ ? CopyOut(this, admin) : E_PENDING;
    }

    HRESULT CreateServerContext(BSTR name, BSTR type, IServerContext** context) override {
        OXAR_CLEAR_OUT(context);
        return WithService(name, type, [&](const Service& service) {
            if (!service.running) return ReportError(E_FAIL, u"the service " + String(View(name)) + u" is stopped");
            return Make<ServerContext>(service.cache_directory).CopyTo(context);
        });
    }

    HRESULT StartService(BSTR name, BSTR type) override {
        return WithService(name, type, [](Service& service) { return Store(service.running, true); });
    }

    HRESULT StopService(BSTR name, BSTR type) override {
        return WithService(name, type, [](Service& service) { return Store(service.running, false); });
    }

    // Adding a name that exists replaces its entry, which then runs with the new directory even if
    // it was stopped before.
    HRESULT AddService(BSTR name, BSTR type, BSTR cache_directory) override {
        if (View(name).empty() || View(type) != kMapServiceType || View(cache_directory).empty()) return E_INVALIDARG;
        const std::scoped_lock lock(services_mutex);
        return Guarded([&] { return Store(services[String(View(name))], Service{View(cache_directory)}); });
    }

private:
    // The lock is held while `use` runs, so the entry cannot be replaced under it. `use` must
    // therefore not call back into methods that take the same mutex, which is not recursive. A
    // wrong type gets the same error as an unknown name.
    template <class Use>
    static HRESULT WithService(BSTR name, BSTR type, const Use& use) {
        const std::scoped_lock lock(services_mutex);
        return Guarded([&] {
            const auto found = services.find(View(name));
            if (found != services.end() && View(type) == kMapServiceType) return use(found->second);
            return ReportError(E_INVALIDARG, u"there is no service " + String(View(name)));
        });
    }

    bool connected_ = false;
};

}  // namespace

ObjectMapEntries ServerClasses() {
    return {Entry<BytesToText>(), Entry<ServerConnection>()};
}

}  // namespace oxar::suite

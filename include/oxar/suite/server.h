/// The map server, as the cache jobs see it. Ours runs in the caller's process, and a service is a folder of caches.
#pragma once

#include "oxar/com/automation.h"
#include "oxar/com/unknown.h"

namespace oxar {

struct IEnvelope;

/// The one host that our server answers for.
inline constexpr const WCHAR* kLocalHost = u"localhost";
/// The one type of service.
inline constexpr const WCHAR* kMapServiceType = u"MapServer";

/// A stay in a service, during which objects can be made there.
struct IServerContext : IUnknown {
    OXAR_INTERFACE_ID("A87FDD99-6112-410C-B75E-FEFFF5EACE35");

    /// It answers IServiceCacheSettings and IMapService.
    virtual HRESULT GetServerObject(IUnknown** server_object) = 0;      // 3
    virtual HRESULT CreateObject(BSTR prog_id, IUnknown** object) = 0;  // 4
    /// `text` is a saved object, as IBytesToText gives it.
    virtual HRESULT RebuildObject(BSTR text, IUnknown** object) = 0;  // 5
    OXAR_UNUSED_SLOTS(6, 10);
    /// Ends the stay: the other methods then fail. It may be called again.
    virtual HRESULT ReleaseContext() = 0;  // 11
};

/// Lets clients into services.
struct IServerObjectManager : IUnknown {
    OXAR_INTERFACE_ID("C4A2C8B4-DA5F-4A97-B87F-1F977201E56A");

    /// Fails for a service that is unknown or stopped.
    virtual HRESULT CreateServerContext(BSTR service, BSTR type, IServerContext** context) = 0;  // 3
};

/// Manages the services, which all connections of the process share.
struct IServerObjectAdmin : IUnknown {
    OXAR_INTERFACE_ID("112FCF61-563B-4D6E-A9AD-15DC77E7E8F9");

    virtual HRESULT StartService(BSTR service, BSTR type) = 0;  // 3
    virtual HRESULT StopService(BSTR service, BSTR type) = 0;   // 4
    /// Adds a running service, in place of any other of that name.
    virtual HRESULT AddService(BSTR service, BSTR type, BSTR cache_directory) = 0;  // 5
};

/// The way to a server.
struct IServerConnection : IUnknown {
    OXAR_INTERFACE_ID("E3105184-0AAD-4706-9269-DCB5FF52036D");

    virtual HRESULT Connect(BSTR host) = 0;                                // 3
    virtual HRESULT GetObjectManager(IServerObjectManager** manager) = 0;  // 4
    virtual HRESULT GetObjectAdmin(IServerObjectAdmin** admin) = 0;        // 5
};

/// Where a service keeps its caches.
struct IServiceCacheSettings : IUnknown {
    OXAR_INTERFACE_ID("ED28C857-2CA2-47CC-8CAD-5C90BC2FC012");

    /// A cache lies in the subfolder of its name; the cache without a name lies in the directory itself.
    virtual HRESULT GetCacheDirectory(BSTR* directory) = 0;  // 3
};

/// What a service knows about one of its maps.
struct IServiceMapInfo : IUnknown {
    OXAR_INTERFACE_ID("F7643644-8BED-42BD-B4E1-B6D03F9055ED");

    virtual HRESULT GetExtent(IEnvelope** extent) = 0;  // 3
};

/// The maps of a service, which are named as their caches are.
struct IMapService : IUnknown {
    OXAR_INTERFACE_ID("12353E37-AB79-48F7-9CB1-56EC9D7EB800");

    virtual HRESULT GetMapInfo(BSTR cache_name, IServiceMapInfo** info) = 0;  // 3
};

/// Turns bytes into a text that can be sent to a server.
struct IBytesToText : IUnknown {
    OXAR_INTERFACE_ID("A9A5DE92-E3C9-4940-B0F4-6D93CDF2602B");

    /// `bytes` is a vector of VT_UI1.
    virtual HRESULT Encode(SAFEARRAY* bytes, BSTR* text) = 0;  // 3
};

inline constexpr CLSID CLSID_ServerConnection = ParseGuid("CD57B642-1B4A-4E02-A1D0-FFDBCF0E5A41");
inline constexpr CLSID CLSID_BytesToText = ParseGuid("DCB0F748-2D17-40B5-90C2-7D0B39660405");

}  // namespace oxar

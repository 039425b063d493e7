#pragma once

#include "oxar/com/com_ptr.h"
#include "oxar/suite/server.h"
#include "platform/kernos/files.h"

namespace oxar::carto {

/// Names a map service. Without both names, work is done locally.
struct ServiceAddress {
    String host;
    String service;

    bool IsComplete() const { return !host.empty() && !service.empty(); }
};

/// A stay in a map service, which ends with this object.
class ServerSession {
public:
    ServerSession() = default;
    ServerSession(const ServerSession&) = delete;
    ServerSession& operator=(const ServerSession&) = delete;
    ~ServerSession() { Close(); }

    HRESULT Open(const ServiceAddress& address);
    void Close();
    /// Null unless the session is open.
    IServerContext* Context() const { return context_; }

    // The rest needs an open session.

    HRESULT GetCachePath(const String& cache_name, String& path) const;
    /// A new envelope.
    HRESULT GetCacheExtent(const String& cache_name, ComPtr<IEnvelope>& extent) const;
    /// Makes the service read its caches' descriptions again.
    HRESULT RestartService() const;

    template <class Interface>
    HRESULT CreateObject(const WCHAR* prog_id, ComPtr<Interface>& object) const {
        ComPtr<IUnknown> made;
        OXAR_RETURN_IF_FAILED(context_->CreateObject(BString(prog_id), made.Put()));
        object = made.As<Interface>();
        return object ? S_OK : E_FAIL;
    }

    /// Copies an object that can be saved into the context.
    HRESULT SendObject(IUnknown* object, ComPtr<IUnknown>& copy) const;

private:
    BString service_;
    ComPtr<IServerConnection> connection_;
    ComPtr<IServerContext> context_;
};

/// The folder of a cache in a directory of caches. The cache without a name is the directory itself.
inline String CacheFolderIn(const String& directory, const String& cache_name) {
    return cache_name.empty() ? directory : FileSystemPath(directory) / cache_name;
}

}  // namespace oxar::carto

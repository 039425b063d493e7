/*
 * Holds a connection to a server and a context in one of its map services, and sends requests
 * through them. Open comes first, since the other requests use the connection, context and service
 * name that it stores. Objects travel to the service as text, from which the context builds a
 * copy.
 */
#include "tilecache/server_session.h"

#include "oxar/suite/basics.h"
#include "oxar/suite/geometry_helpers.h"
#include "oxar/suite/object_stream.h"

namespace oxar::carto {
namespace {

// Asks the context's server object for the interface that the caller wants. A missing interface
// becomes E_FAIL, so success means that `face` is set.
template <class Interface>
HRESULT GetServerObject(IServerContext* context, ComPtr<Interface>& face) {
    ComPtr<IUnknown> server_object;
    OXAR_RETURN_IF_FAILED(context->GetServerObject(server_object.Put()));
    face = server_object.As<Interface>();
    return face ? S_OK : E_FAIL;
}

// `blob` and `whole` are two interfaces of one object: the stream saves into the first, and the
// second then exports the same content as bytes for the encoder. The export must therefore follow
// SaveObject.
HRESULT SaveAsText(IUnknown* object, BString& text) {
    const auto blob = Create<IMemoryBlobStream2>(CLSID_MemoryBlobStream);
    const auto whole = blob.As<IBlobVariant>();
    const auto stream = Create<IObjectStream>(CLSID_ObjectStream);
    const auto converter = Create<IBytesToText>(CLSID_BytesToText);
    if (!whole || !stream || !converter) return E_FAIL;

    Variant bytes;
    OXAR_RETURN_IF_FAILED(stream->SetStream(blob));
    OXAR_RETURN_IF_FAILED(stream->SaveObject(object));
    OXAR_RETURN_IF_FAILED(whole->ExportBytes(bytes.Put()));
    return converter->Encode(bytes.parray, text.Put());
}

}  // namespace

// An earlier session is closed first, so an object can be opened again for another service. A
// failure halfway may leave the connection stored until the next Open or Close.
HRESULT ServerSession::Open(const ServiceAddress& address) {
    Close();
    service_ = BString(address.service);
    ComPtr<IServerObjectManager> manager;
    OXAR_RETURN_IF_FAILED(Create(CLSID_ServerConnection, connection_));
    OXAR_RETURN_IF_FAILED(connection_->Connect(BString(address.host)));
    OXAR_RETURN_IF_FAILED(connection_->GetObjectManager(manager.Put()));
    if (!manager) return E_FAIL;
    OXAR_RETURN_IF_FAILED(manager->CreateServerContext(service_, BString(kMapServiceType), context_.Put()));
    return context_ ? S_OK : E_FAIL;
}

void ServerSession::Close() {
    // The context is released while the connection is still held. Resetting the pointers lets
    // Close run again without a second release, as happens when the destructor follows an explicit
    // Close.
    if (context_) context_->ReleaseContext();
    context_.Reset();
    connection_.Reset();
}

HRESULT ServerSession::GetCachePath(const String& cache_name, String& path) const {
    ComPtr<IServiceCacheSettings> settings;
    BString directory;
    OXAR_RETURN_IF_FAILED(GetServerObject(context_, settings));
    OXAR_RETURN_IF_FAILED(settings->GetCacheDirectory(directory.Put()));
    return Store(path, CacheFolderIn(directory, cache_name));
}

HRESULT ServerSession::GetCacheExtent(const String& cache_name, ComPtr<IEnvelope>& extent) const {
    ComPtr<IMapService> service;
    ComPtr<IServiceMapInfo> info;
    OXAR_RETURN_IF_FAILED(GetServerObject(context_, service));
    OXAR_RETURN_IF_FAILED(service->GetMapInfo(BString(cache_name), info.Put()));
    const auto remote = Get(info, &IServiceMapInfo::GetExtent);
    // Only the bounds are taken from the service's extent. The envelope built from them is a
    // separate object, so callers can keep it after the session ends.
    extent = remote ? MakeEnvelope(BoundsOf(remote)) : nullptr;
    return extent ? S_OK : E_FAIL;
}

HRESULT ServerSession::RestartService() const {
    ComPtr<IServerObjectAdmin> admin;
    OXAR_RETURN_IF_FAILED(connection_->GetObjectAdmin(admin.Put()));
    if (!admin) return E_FAIL;
    // The start is tried only after a successful stop, and its result is what the caller gets.
    OXAR_RETURN_IF_FAILED(admin->StopService(service_, BString(kMapServiceType)));
    return admin->StartService(service_, BString(kMapServiceType));
}

// The object must support saving. The copy is rebuilt from the text, so later changes to the
// original do not reach it.
HRESULT ServerSession::SendObject(IUnknown* object, ComPtr<IUnknown>& copy) const {
    BString text;
    OXAR_RETURN_IF_FAILED(SaveAsText(object, text));
    return context_->RebuildObject(text, copy.Put());
}

}  // namespace oxar::carto

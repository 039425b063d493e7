/// Objects belong to one thread, so they travel to a worker as the bytes that they save.
#pragma once

#include <vector>

#include "platform/kernos/streams.h"

namespace oxar::suite {

using PackedObject = std::vector<BYTE>;

inline HRESULT Pack(IUnknown* object, PackedObject& packed) {
    ComPtr<IMemoryStream> stream;
    const BYTE* bytes = nullptr;
    uint32_t size = 0;
    OXAR_RETURN_IF_FAILED(CreateMemoryStream({}, stream.Put()));
    OXAR_RETURN_IF_FAILED(SaveObject(object, stream, FALSE));
    OXAR_RETURN_IF_FAILED(stream->GetBytes(&bytes, &size));
    packed.assign(bytes, bytes + size);
    return S_OK;
}

/// Relative paths in the object are resolved against `folder`, unless that is empty.
template <class Interface>
HRESULT Unpack(const PackedObject& packed, ComPtr<Interface>& object, std::u16string_view folder = {}) {
    ComPtr<IMemoryStream> bytes;
    ComPtr<IObjectStream> document;
    OXAR_RETURN_IF_FAILED(CreateMemoryStream(packed, bytes.Put()));
    OXAR_RETURN_IF_FAILED(CreateDocumentStream(bytes, kNewestDocumentVersion, folder, document.Put()));
    OXAR_RETURN_IF_FAILED(document->LoadObject(Interface::kIid, object.PutVoid()));
    return object ? S_OK : E_FAIL;
}

}  // namespace oxar::suite

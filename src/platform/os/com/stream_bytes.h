/// Whole reads and writes, for the runtime's own persistable objects.
#pragma once

#include "oxar/com/persistence.h"

namespace oxar::os {

inline HRESULT ReadExactly(IStream* stream, void* bytes, size_t count) {
    if (!stream) return E_POINTER;
    ULONG read = 0;
    OXAR_RETURN_IF_FAILED(stream->Read(bytes, static_cast<ULONG>(count), &read));
    // A stream may report success with fewer bytes at its end; as a failure, this keeps callers
    // from using a half-filled structure.
    return read == count ? S_OK : STG_E_READFAULT;
}

inline HRESULT WriteExactly(IStream* stream, const void* bytes, size_t count) {
    if (!stream) return E_POINTER;
    ULONG written = 0;
    OXAR_RETURN_IF_FAILED(stream->Write(bytes, static_cast<ULONG>(count), &written));
    // A partial write is likewise turned into an error.
    return written == count ? S_OK : STG_E_WRITEFAULT;
}

}  // namespace oxar::os

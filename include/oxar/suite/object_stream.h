/// The stream of a document: what saves a map to bytes, and brings it back.
#pragma once

#include "oxar/com/persistence.h"

namespace oxar {

/// Lies on another stream, passes reads and writes on to it, and tells the objects about their document.
struct IObjectStream : IStream {
    OXAR_INTERFACE_ID("18A45BA7-1266-11D1-86AD-0000F8751720");

    virtual HRESULT SetStream(IStream* bytes) = 0;  // 14
    /// Writes the object, or null, with everything that it holds.
    virtual HRESULT SaveObject(IUnknown* object) = 0;           // 15
    virtual HRESULT LoadObject(REFIID iid, void** object) = 0;  // 16
    /// The version that is written for; at first the newest.
    virtual HRESULT GetDocumentVersion(int32_t* version) = 0;  // 17
    virtual HRESULT SetDocumentVersion(int32_t version) = 0;   // 18
    /// The folder against which relative paths are resolved; at first empty, for none.
    virtual HRESULT GetDocumentFolder(BSTR* folder) = 0;  // 19
    virtual HRESULT SetDocumentFolder(BSTR folder) = 0;   // 20
};

inline constexpr CLSID CLSID_ObjectStream = ParseGuid("043731D0-A7CF-11D1-8BD1-080009EE4E41");

}  // namespace oxar

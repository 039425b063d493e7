/*
 * Declares a stream object that forwards byte calls to another stream and keeps the version and
 * folder of the document beside it.
 */
#pragma once

#include "oxar/suite/object_stream.h"
#include "platform/kernos/string.h"

namespace oxar {

/// The bodies of `IObjectStream`; stands in a class's interface list in its place.
class DocumentStream : public IObjectStream {
public:
    HRESULT Read(void* bytes, ULONG count, ULONG* read) override;
    HRESULT Write(const void* bytes, ULONG count, ULONG* written) override;
    HRESULT Seek(int64_t offset, DWORD origin, uint64_t* position) override;
    HRESULT SetSize(uint64_t size) override;
    HRESULT Stat(STATSTG* status, DWORD flags) override;

    HRESULT SetStream(IStream* bytes) override;
    HRESULT SaveObject(IUnknown* object) override;
    HRESULT LoadObject(REFIID iid, void** object) override;
    HRESULT GetDocumentVersion(int32_t* version) override;
    HRESULT SetDocumentVersion(int32_t version) override;
    HRESULT GetDocumentFolder(BSTR* folder) override;
    HRESULT SetDocumentFolder(BSTR folder) override;

private:
    // Null until `SetStream`; the byte calls fail until then.
    ComPtr<IStream> bytes_;
    // Stays between `kOldestDocumentVersion` and `kNewestDocumentVersion`, as the setter refuses
    // the rest.
    int32_t version_ = kNewestDocumentVersion;
    String folder_;
};

}  // namespace oxar

/*
 * Wraps a byte stream together with a document version and folder, for objects to be saved to and
 * loaded from. Byte calls go straight to the wrapped stream, and answer `E_UNEXPECTED` while there
 * is none. `CreateDocumentStream` builds the wrapper through the same setters that callers use, so
 * their checks hold there too.
 */
#include "platform/kernos/document_stream.h"

#include "oxar/com/interface_list.h"
#include "oxar/com/properties.h"
#include "oxar/com/scope.h"
#include "platform/kernos/streams.h"

namespace oxar {

HRESULT CreateDocumentStream(IStream* bytes, int32_t document_version, std::u16string_view folder,
                             IObjectStream** stream) {
    OXAR_CLEAR_OUT(stream);
    if (!bytes) return E_POINTER;
    // A setter that fails returns early with `*stream` still null, and the half-built object goes
    // with its pointer.
    const auto document = Make<CountedObject<DocumentStream, Inherited<IStream>>>();
    OXAR_RETURN_IF_FAILED(document->SetStream(bytes));
    OXAR_RETURN_IF_FAILED(document->SetDocumentVersion(document_version));
    OXAR_RETURN_IF_FAILED(document->SetDocumentFolder(BString(folder)));
    return document.CopyTo(stream);
}

HRESULT DocumentStream::Read(void* bytes, ULONG count, ULONG* read) {
    return bytes_ ? bytes_->Read(bytes, count, read) : E_UNEXPECTED;
}

HRESULT DocumentStream::Write(const void* bytes, ULONG count, ULONG* written) {
    return bytes_ ? bytes_->Write(bytes, count, written) : E_UNEXPECTED;
}

HRESULT DocumentStream::Seek(int64_t offset, DWORD origin, uint64_t* position) {
    return bytes_ ? bytes_->Seek(offset, origin, position) : E_UNEXPECTED;
}

HRESULT DocumentStream::SetSize(uint64_t size) {
    return bytes_ ? bytes_->SetSize(size) : E_UNEXPECTED;
}

HRESULT DocumentStream::Stat(STATSTG* status, DWORD flags) {
    return bytes_ ? bytes_->Stat(status, flags) : E_UNEXPECTED;
}

// Wrapping itself would make each byte call forward to itself without end.
HRESULT DocumentStream::SetStream(IStream* bytes) {
    return bytes == this ? E_INVALIDARG : Store(bytes_, bytes);
}

// Passes `this` and not `bytes_`, so the object's code is handed the stream that knows version and
// folder; `oxar::` is needed because the member hides the free function.
HRESULT DocumentStream::SaveObject(IUnknown* object) {
    return Guarded([&] { return oxar::SaveObject(object, this, FALSE); });
}

HRESULT DocumentStream::LoadObject(REFIID iid, void** object) {
    return Guarded([&] { return oxar::LoadObject(object, iid, this); });
}

HRESULT DocumentStream::GetDocumentVersion(int32_t* version) {
    return CopyOut(version_, version);
}

// Both bounds are allowed; a refused version leaves the old one in place.
HRESULT DocumentStream::SetDocumentVersion(int32_t version) {
    return version < kOldestDocumentVersion || version > kNewestDocumentVersion ? E_INVALIDARG
                                                                                : Store(version_, version);
}

HRESULT DocumentStream::GetDocumentFolder(BSTR* folder) {
    return CopyOut(folder_, folder);
}

HRESULT DocumentStream::SetDocumentFolder(BSTR folder) {
    return Store(folder_, folder);
}

}  // namespace oxar

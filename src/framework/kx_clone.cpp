/*
 * Copies and compares objects through their saved form. Cloning and assigning write the source to
 * a memory stream, rewind it and load from it, whereas comparing saves both objects and matches
 * the bytes. What an object does not save is therefore neither copied nor compared.
 */
#include "framework/kx_clone.h"

#include <algorithm>

#include "platform/kernos/streams.h"

namespace oxar {
namespace {

/// The object's saved form, in a stream that stands at its start.
HRESULT SaveToMemory(IUnknown* object, BOOL clear_dirty, ComPtr<IMemoryStream>& stream) {
    OXAR_RETURN_IF_FAILED(CreateMemoryStream({}, stream.Put()));
    OXAR_RETURN_IF_FAILED(SaveObject(object, stream, clear_dirty));
    // Saving leaves the position behind the last byte, where a load would find nothing to read.
    return stream->Seek(0, STREAM_SEEK_SET, nullptr);
}

HRESULT Duplicate(IUnknown* source, BOOL clear_dirty, REFIID iid, void** copy) {
    ComPtr<IMemoryStream> stream;
    OXAR_RETURN_IF_FAILED(SaveToMemory(source, clear_dirty, stream));
    OXAR_RETURN_IF_FAILED(LoadObject(copy, iid, stream));
    // A load that succeeds without yielding an object counts as failure, so S_OK promises a
    // non-null copy.
    return *copy ? S_OK : E_FAIL;
}

// The span borrows the stream's memory, so the stream must outlive it and stay unwritten
// meanwhile.
std::span<const BYTE> BytesOf(IMemoryStream* stream) {
    const BYTE* bytes = nullptr;
    uint32_t size = 0;
    stream->GetBytes(&bytes, &size);
    return {bytes, size};
}

}  // namespace

HRESULT KXClone::DuplicateViaStream(IClone** copy) {
    if (!copy) return E_INVALIDARG;
    *copy = nullptr;
    const auto self = As<IPersistStream>(this);
    return self ? Duplicate(self, FALSE, IClone::kIid, reinterpret_cast<void**>(copy)) : E_FAIL;
}

HRESULT KXClone::CopyFromViaStream(IClone* source) {
    if (!source) return E_INVALIDARG;
    ComPtr<IMemoryStream> stream;
    OXAR_RETURN_IF_FAILED(SaveToMemory(source, FALSE, stream));
    return LoadObjectInto(this, stream);
}

// A null `other` or a failed save makes the objects unequal and is not reported as an error; the
// method still returns S_OK.
HRESULT KXClone::CompareViaStreams(IClone* other, VARIANT_BOOL* equal) {
    if (!equal) return E_INVALIDARG;
    ComPtr<IMemoryStream> ours;
    ComPtr<IMemoryStream> theirs;
    *equal = ToVariantBool(other && SUCCEEDED(SaveToMemory(AsUnknown(), FALSE, ours)) &&
                           SUCCEEDED(SaveToMemory(other, FALSE, theirs)) &&
                           std::ranges::equal(BytesOf(ours), BytesOf(theirs)));
    return S_OK;
}

HRESULT KXClone::CompareIdentity(IClone* other, VARIANT_BOOL* identical) {
    if (!identical) return E_INVALIDARG;
    *identical = ToVariantBool(SameObject(this, other));
    return *identical ? S_OK : S_FALSE;
}

HRESULT CloneViaMemoryStream(IUnknown* source, IUnknown** copy) {
    // Checked up front, so an object that offers neither persistence interface is refused before a
    // stream is created.
    if (!copy || !(Supports<IPersistStream>(source) || Supports<IPersistAlternative>(source))) return E_INVALIDARG;
    *copy = nullptr;
    return Duplicate(source, TRUE, IUnknown::kIid, reinterpret_cast<void**>(copy));
}

}  // namespace oxar

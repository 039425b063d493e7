/// The streams that clients create by class identifier.
#include "oxar/suite/basics.h"
#include "platform/kernos/document_stream.h"
#include "platform/kernos/files.h"
#include "platform/os/byte_stream.h"
#include "suite/basics/classes.h"

namespace oxar::suite {
namespace {

// A byte stream in memory whose whole content can also be set or fetched at once, as a buffer, a
// file or a variant.
class MemoryBlobStream final : public Implements<Unknown, ByteStream<IMemoryBlobStream2>, Inherited<IMemoryBlobStream>,
                                                 Inherited<IStream>, IBlobVariant> {
public:
    OXAR_CLASS(MemoryBlobStream, CLSID_MemoryBlobStream);
    using Implements::Implements;

    HRESULT GetSize(uint32_t* size) override { return CopyOut(static_cast<uint32_t>(Bytes().size()), size); }

    HRESULT LoadBytes(const BYTE* bytes, uint32_t size) override {
        // Null is accepted together with a size of zero, which empties the stream.
        if (!bytes && size > 0) return E_POINTER;
        return Guarded([&] {
            SetBytes({bytes, bytes + size});
            return S_OK;
        });
    }

    // Hands out a pointer to the stream's bytes, not a copy. The caller must not free it, nor use
    // it after the content has changed or the stream is gone.
    HRESULT GetBytes(const BYTE** bytes, uint32_t* size) override {
        if (!bytes) return E_POINTER;
        *bytes = Bytes().data();
        return GetSize(size);
    }

    HRESULT LoadFromFile(const WCHAR* path) override {
        return Guarded([&] {
            // Read into a local first, so a file that cannot be read leaves the present content in
            // place.
            std::vector<BYTE> bytes;
            OXAR_RETURN_IF_FAILED(File::ReadAll(path, bytes));
            SetBytes(std::move(bytes));
            return S_OK;
        });
    }

    HRESULT SaveToFile(const WCHAR* path) override { return File::ReplaceAll(path, Bytes()); }

    HRESULT ExportBytes(VARIANT* bytes) override {
        OXAR_CLEAR_OUT(bytes);
        SAFEARRAY* array = SafeArrayCreateVector(VT_UI1, 0, static_cast<ULONG>(Bytes().size()));
        if (!array) return E_OUTOFMEMORY;
        std::ranges::copy(Bytes(), static_cast<BYTE*>(array->pvData));
        // The type is set only once the array exists, so on failure the variant stays empty. On
        // success the caller owns the array and releases it with VariantClear.
        bytes->vt = VT_ARRAY | VT_UI1;
        bytes->parray = array;
        return S_OK;
    }
};

// Adds only the class identifier; its behaviour comes from DocumentStream.
class ObjectStream final : public Implements<Unknown, DocumentStream, Inherited<IStream>> {
public:
    OXAR_CLASS(ObjectStream, CLSID_ObjectStream);
    using Implements::Implements;
};

}  // namespace

ObjectMapEntries StreamClasses() {
    return {Entry<MemoryBlobStream>(), Entry<ObjectStream>()};
}

}  // namespace oxar::suite

/// Streams, and objects that can be saved to them, copied and compared.
#pragma once

#include "oxar/com/com_ptr.h"

inline constexpr DWORD STREAM_SEEK_SET = 0;
inline constexpr DWORD STREAM_SEEK_CUR = 1;
inline constexpr DWORD STREAM_SEEK_END = 2;
inline constexpr DWORD STATFLAG_NONAME = 1;

struct STATSTG {
    WCHAR* pwcsName;
    DWORD type;
    uint64_t cbSize;
    FILETIME mtime, ctime, atime;
    DWORD grfMode;
    DWORD grfLocksSupported;
    CLSID clsid;
    DWORD grfStateBits;
    DWORD reserved;
};

/// A seekable sequence of bytes. The out counts and positions may be null.
struct IStream : IUnknown {
    OXAR_INTERFACE_ID("0000000C-0000-0000-C000-000000000046");

    virtual HRESULT Read(void* bytes, ULONG count, ULONG* read) = 0;             // 3
    virtual HRESULT Write(const void* bytes, ULONG count, ULONG* written) = 0;   // 4
    virtual HRESULT Seek(int64_t offset, DWORD origin, uint64_t* position) = 0;  // 5
    virtual HRESULT SetSize(uint64_t size) = 0;                                  // 6
    OXAR_UNUSED_SLOTS(7, 11);
    virtual HRESULT Stat(STATSTG* status, DWORD flags) = 0;  // 12
    OXAR_UNUSED_SLOTS(13, 13);
};

struct IPersist : IUnknown {
    OXAR_INTERFACE_ID("0000010C-0000-0000-C000-000000000046");

    virtual HRESULT GetClassID(CLSID* id) = 0;  // 3
};

/// An object that writes its state to a stream and reads it back.
struct IPersistStream : IPersist {
    OXAR_INTERFACE_ID("00000109-0000-0000-C000-000000000046");

    virtual HRESULT IsDirty() = 0;                                // 4
    virtual HRESULT Load(IStream* stream) = 0;                    // 5
    virtual HRESULT Save(IStream* stream, BOOL clear_dirty) = 0;  // 6
    virtual HRESULT GetSizeMax(uint64_t* size) = 0;               // 7
};

namespace oxar {

/// The suite's second way of persisting. The component only asks whether an object has it.
struct IPersistAlternative : IUnknown {
    OXAR_INTERFACE_ID("67A4D651-69E0-11D2-8500-0000F875B9C6");
};

/// Documents are written for one of six versions, so that older programs can read them.
inline constexpr int32_t kOldestDocumentVersion = 0;
inline constexpr int32_t kNewestDocumentVersion = 5;

/// Tells whether a document of a given version can hold the object, and what to store instead when not.
struct IDocumentVersionSupport : IUnknown {
    OXAR_INTERFACE_ID("C9E7A782-3DDC-411F-8A66-908C579F123D");

    virtual HRESULT IsSupportedAtVersion(int32_t document_version, VARIANT_BOOL* supported) = 0;   // 3
    virtual HRESULT GetSubstituteForVersion(int32_t document_version, IUnknown** substitute) = 0;  // 4
};

/// Copying and comparing.
struct IClone : IUnknown {
    OXAR_INTERFACE_ID("9BFF8AEB-E415-11D0-943C-080009EEBECB");

    virtual HRESULT Clone(IClone** copy) = 0;                                 // 3
    virtual HRESULT Assign(IClone* source) = 0;                               // 4
    virtual HRESULT IsEqual(IClone* other, VARIANT_BOOL* equal) = 0;          // 5
    virtual HRESULT IsIdentical(IClone* other, VARIANT_BOOL* identical) = 0;  // 6
};

/// A copy of the object under the same interface; null when the object is null or cannot be cloned.
template <class Interface>
ComPtr<Interface> CloneOf(Interface* object) {
    ComPtr<IClone> copy;
    const auto original = As<IClone>(object);
    if (!original || FAILED(original->Clone(copy.Put()))) return nullptr;
    return copy.As<Interface>();
}

template <class Interface>
ComPtr<Interface> CloneOf(const ComPtr<Interface>& object) {
    return CloneOf(object.Get());
}

/// Whether `a` calls itself equal to `b`; false when either is null or cannot be compared.
template <class A, class B>
bool EqualObjects(const A& a, const B& b) {
    const auto first = As<IClone>(a);
    const auto second = As<IClone>(b);
    VARIANT_BOOL equal = VARIANT_FALSE;
    return first && second && SUCCEEDED(first->IsEqual(second, &equal)) && equal;
}

}  // namespace oxar

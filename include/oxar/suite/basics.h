/// The suite's general-purpose objects: identifiers, collections and byte streams.
#pragma once

#include "oxar/com/automation.h"
#include "oxar/com/persistence.h"
#include "oxar/com/runtime.h"

namespace oxar {

/// A class or interface identifier as an object.
struct IUID : IUnknown {
    OXAR_INTERFACE_ID("1714D59B-FB22-11D1-94A2-080009EEBECB");

    OXAR_UNUSED_SLOTS(3, 6);
    virtual HRESULT GetValue(VARIANT* text) = 0;  // 7
    /// Takes the identifier's text in braces, or a ProgID.
    virtual HRESULT SetValue(VARIANT text) = 0;  // 8
};

/// The sixteen bytes of an identifier object.
struct IRawIdentifier : IUnknown {
    OXAR_INTERFACE_ID("3B916CDD-E139-11D2-9F38-00C04F6BC61A");

    virtual HRESULT SetGuid(REFGUID guid) = 0;  // 3
    virtual HRESULT GetGuid(GUID* guid) = 0;    // 4
};

inline constexpr CLSID CLSID_UID = ParseGuid("78FF7FA1-FB2F-11D1-94A2-080009EEBECB");

/// An identifier object that holds `guid`; null when none can be made.
inline ComPtr<IUID> MakeUid(REFGUID guid) {
    const auto raw = Create<IRawIdentifier>(CLSID_UID);
    return raw && SUCCEEDED(raw->SetGuid(guid)) ? raw.As<IUID>() : nullptr;
}

/// Distinct objects in the order of adding. Objects may be removed while the set is being walked.
struct ISet : IUnknown {
    OXAR_INTERFACE_ID("33848E02-983B-11D1-8463-0000F875B9C6");

    virtual HRESULT Add(IUnknown* object) = 0;     // 3
    virtual HRESULT Remove(IUnknown* object) = 0;  // 4
    OXAR_UNUSED_SLOTS(5, 5);
    virtual HRESULT Contains(IUnknown* object, VARIANT_BOOL* found) = 0;  // 6
    virtual HRESULT Next(IUnknown** object) = 0;                          // 7
    virtual HRESULT Reset() = 0;                                          // 8
    virtual HRESULT GetCount(int32_t* count) = 0;                         // 9
};

inline constexpr CLSID CLSID_ObjectSet = ParseGuid("33848E03-983B-11D1-8463-0000F875B9C6");

/// A list of objects; it may hold nulls.
struct IObjectArray : IUnknown {
    OXAR_INTERFACE_ID("AAFB54D9-AAF8-11D2-87F3-0000F8751720");

    virtual HRESULT GetCount(int32_t* count) = 0;                   // 3
    virtual HRESULT GetItem(int32_t index, IUnknown** object) = 0;  // 4
    virtual HRESULT Add(IUnknown* object) = 0;                      // 5
    virtual HRESULT Insert(int32_t index, IUnknown* object) = 0;    // 6
    virtual HRESULT Remove(int32_t index) = 0;                      // 7
};

inline constexpr CLSID CLSID_ObjectArray = ParseGuid("8F2B6061-AB00-11D2-87F4-0000F8751720");

/// A list of values.
struct IVariantList : IUnknown {
    OXAR_INTERFACE_ID("3A10189D-0377-4DDF-8C05-A2672AF6A403");

    virtual HRESULT GetCount(int32_t* count) = 0;                // 3
    virtual HRESULT GetItem(int32_t index, VARIANT* value) = 0;  // 4
    OXAR_UNUSED_SLOTS(5, 7);
    virtual HRESULT Add(VARIANT value) = 0;  // 8
};

inline constexpr CLSID CLSID_VariantList = ParseGuid("762F0474-ECA2-475B-99F4-26678D79436E");

/// Named values in the order of setting. Names are compared without regard to case. A clone shares the objects
/// among the values.
struct IPropertySet : IUnknown {
    OXAR_INTERFACE_ID("F0BA6ABC-8E9F-11D0-B4AB-0000F8037368");

    virtual HRESULT GetCount(int32_t* count) = 0;  // 3
    /// E_INVALIDARG when there is no such property.
    virtual HRESULT GetProperty(BSTR name, VARIANT* value) = 0;      // 4
    virtual HRESULT SetProperty(BSTR name, VARIANT value) = 0;       // 5
    virtual HRESULT GetPropertyName(int32_t index, BSTR* name) = 0;  // 6
};

inline constexpr CLSID CLSID_PropertySet = ParseGuid("588E5A11-D09B-11D1-AA7C-00C04FA33A15");

/// A stream over bytes in memory, which can also be reached as a whole.
struct IMemoryBlobStream : IStream {
    OXAR_INTERFACE_ID("BC92995F-E736-11D0-9A93-080009EC734B");

    virtual HRESULT GetSize(uint32_t* size) = 0;  // 14
    /// Replaces the contents and rewinds.
    virtual HRESULT LoadBytes(const BYTE* bytes, uint32_t size) = 0;  // 15
    /// The bytes stay the stream's, and are valid until it changes.
    virtual HRESULT GetBytes(const BYTE** bytes, uint32_t* size) = 0;  // 16
    virtual HRESULT LoadFromFile(const WCHAR* path) = 0;               // 17
    /// A reader of the file sees its old contents or the new ones, never a part.
    virtual HRESULT SaveToFile(const WCHAR* path) = 0;  // 18
};

struct IMemoryBlobStream2 : IMemoryBlobStream {
    OXAR_INTERFACE_ID("5CE09F2C-9C93-4A3B-83AD-E12FB6A67AD4");
};

/// The bytes of a blob stream as an array of VT_UI1.
struct IBlobVariant : IUnknown {
    OXAR_INTERFACE_ID("68F0AB65-E2B7-40D8-AA3B-3B7764607DD3");

    virtual HRESULT ExportBytes(VARIANT* bytes) = 0;  // 3
};

inline constexpr CLSID CLSID_MemoryBlobStream = ParseGuid("BC929960-E736-11D0-9A93-080009EC734B");

}  // namespace oxar

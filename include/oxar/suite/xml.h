/// Writing objects as XML and reading them back.
#pragma once

#include "oxar/com/unknown.h"

namespace oxar {

/// One XML element: a type name and an ordered list of keyed values and nested objects.
struct IXMLData : IUnknown {
    OXAR_INTERFACE_ID("A8089CB4-38C5-4A58-9128-0E2C23120EF3");

    virtual HRESULT GetTypeName(BSTR* name) = 0;  // 3
    virtual HRESULT SetTypeName(BSTR name) = 0;   // 4
    virtual HRESULT GetNamespace(BSTR* uri) = 0;  // 5
    virtual HRESULT SetNamespace(BSTR uri) = 0;   // 6
    /// S_FALSE and index -1 when the key is absent.
    virtual HRESULT Find(BSTR key, int32_t* index) = 0;            // 7
    virtual HRESULT ReadString(int32_t index, BSTR* value) = 0;    // 8
    virtual HRESULT ReadShort(int32_t index, int16_t* value) = 0;  // 9
    virtual HRESULT ReadDouble(int32_t index, double* value) = 0;  // 10
    /// `type_name` counts when the element names no type of its own. A wrapped object comes unwrapped.
    virtual HRESULT ReadObject(int32_t index, BSTR uri, BSTR type_name, IUnknown** object) = 0;  // 11
    virtual HRESULT WriteString(BSTR key, BSTR value) = 0;                                       // 12
    virtual HRESULT WriteShort(BSTR key, int16_t value) = 0;                                     // 13
    virtual HRESULT WriteDouble(BSTR key, double value) = 0;                                     // 14
    /// The object must be null or answer IXMLSerialize.
    virtual HRESULT WriteObject(BSTR key, IUnknown* object) = 0;  // 15
    virtual HRESULT SaveToText(BSTR* xml) = 0;                    // 16
    virtual HRESULT LoadFromText(BSTR xml) = 0;                   // 17
};

/// An object with an XML form.
struct IXMLSerialize : IUnknown {
    OXAR_INTERFACE_ID("C8545045-6615-48E3-AF27-52A0E5FC35E2");

    virtual HRESULT WriteXml(IXMLData* data) = 0;  // 3
    virtual HRESULT ReadXml(IXMLData* data) = 0;   // 4
};

/// Tells which XML namespace an object is written in.
struct IXMLVersionSupport : IUnknown {
    OXAR_INTERFACE_ID("4B8340C9-361A-4EE9-BDB1-88000FEB30C8");

    virtual HRESULT GetXmlNamespace(BSTR* uri) = 0;  // 3
};

/// Gives an XML form to an object that has only a stream form, or to no object at all.
struct IXMLObjectWrapper : IUnknown {
    OXAR_INTERFACE_ID("9C953C96-DCDC-4BC5-A0DA-0C1BA95257AE");

    virtual HRESULT GetWrapped(IUnknown** object) = 0;  // 3
    virtual HRESULT SetWrapped(IUnknown* object) = 0;   // 4
};

inline constexpr CLSID CLSID_XMLData = ParseGuid("A887771D-6068-4225-AD25-22ED01B561BA");
inline constexpr CLSID CLSID_XMLObjectWrapper = ParseGuid("869A6541-64E6-455A-8736-51185E5D3C88");

}  // namespace oxar

/// How the fields of a table are presented.
#pragma once

#include "oxar/com/unknown.h"

namespace oxar {

struct INumberFormat;

/// The presentation of one field. It also answers IPersistStream and IClone.
struct IFieldInfo : IUnknown {
    OXAR_INTERFACE_ID("A2BAAE2C-969B-11D2-AE77-080009EC732A");

    virtual HRESULT GetAlias(BSTR* alias) = 0;  // 3
    virtual HRESULT SetAlias(BSTR alias) = 0;   // 4
    /// The format itself, not a copy; null for a field that holds no numbers.
    virtual HRESULT GetNumberFormat(INumberFormat** format) = 0;  // 5
    virtual HRESULT SetNumberFormat(INumberFormat* format) = 0;   // 6
};

/// Field information by field name, in the order of adding. Names are compared without regard to case.
struct IFieldInfoSet : IUnknown {
    OXAR_INTERFACE_ID("D8D8C2C1-C003-452C-A66C-AA9B333D3489");

    virtual HRESULT GetCount(int32_t* count) = 0;                   // 3
    virtual HRESULT GetInfo(int32_t index, IFieldInfo** info) = 0;  // 4
    virtual HRESULT GetName(int32_t index, BSTR* name) = 0;         // 5
    /// E_INVALIDARG for a name that the set has already.
    virtual HRESULT Add(BSTR name, IFieldInfo* info) = 0;  // 6
    virtual HRESULT RemoveAll() = 0;                       // 7
    /// Null and S_FALSE when the set has no such name.
    virtual HRESULT Find(BSTR name, IFieldInfo** info) = 0;  // 8
    /// S_FALSE when the set has no such name.
    virtual HRESULT Remove(BSTR name) = 0;  // 9
};

inline constexpr CLSID CLSID_FieldInfo = ParseGuid("A2BAAE2D-969B-11D2-AE77-080009EC732A");
inline constexpr CLSID CLSID_FieldInfoSet = ParseGuid("3E3D4EEA-2027-4994-ABDD-F56C082D55FD");

}  // namespace oxar

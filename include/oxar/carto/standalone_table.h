#pragma once

#include "oxar/com/unknown.h"

namespace oxar {

struct ITable;

inline constexpr CLSID CLSID_StandaloneTable = ParseGuid("EE7C5047-E3DB-11D3-A096-00C04F6BC626");

/// A table without geometry that a map shows beside its layers.
struct IStandaloneTable : IUnknown {
    OXAR_INTERFACE_ID("FFC6B179-E3EC-11D3-A096-00C04F6BC626");

    virtual HRESULT GetName(BSTR* name) = 0;  // 3
    virtual HRESULT SetName(BSTR name) = 0;   // 4
    /// The base table; null while none is bound.
    virtual HRESULT GetTable(ITable** table) = 0;      // 5
    virtual HRESULT SetTable(ITable* table) = 0;       // 6
    virtual HRESULT IsValid(VARIANT_BOOL* valid) = 0;  // 7
    virtual HRESULT GetDisplayField(BSTR* field) = 0;  // 8
    virtual HRESULT SetDisplayField(BSTR field) = 0;   // 9
};

}  // namespace oxar

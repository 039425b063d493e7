/// `IUnknown`, and what every interface declaration needs.
#pragma once

#include "oxar/com/guid.h"
#include "oxar/com/types.h"
#include "oxar/com/unused_slots.h"

/// Gives the enclosing interface its identifier, `kIid`.
#define OXAR_INTERFACE_ID(text) static constexpr IID kIid = ::oxar::ParseGuid(text)

struct IUnknown {
    OXAR_INTERFACE_ID("00000000-0000-0000-C000-000000000046");

    virtual HRESULT QueryInterface(REFIID iid, void** object) = 0;  // 0
    virtual ULONG AddRef() = 0;                                     // 1
    virtual ULONG Release() = 0;                                    // 2
};

/// Creates the objects of one class.
struct IClassFactory : IUnknown {
    OXAR_INTERFACE_ID("00000001-0000-0000-C000-000000000046");

    virtual HRESULT CreateInstance(IUnknown* outer, REFIID iid, void** object) = 0;  // 3
    virtual HRESULT LockServer(BOOL lock) = 0;                                       // 4
};

/// Says which of an object's interfaces leave error information on the thread.
struct ISupportErrorInfo : IUnknown {
    OXAR_INTERFACE_ID("DF0B3D60-548F-101B-8E65-08002B2BD119");

    virtual HRESULT InterfaceSupportsErrorInfo(REFIID iid) = 0;  // 3
};

namespace oxar {

/// Tells the class of an object.
struct IClassID : IUnknown {
    OXAR_INTERFACE_ID("9F9650F1-5F49-4041-BA0F-D10BAFF1D7BC");

    virtual HRESULT GetClassID(CLSID* id) = 0;     // 3
    virtual HRESULT GetProgID(BSTR* prog_id) = 0;  // 4
};

}  // namespace oxar

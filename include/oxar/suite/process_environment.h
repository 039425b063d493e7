// What the process around the component offers when it is a map server.
#pragma once

#include "oxar/suite/basics.h"

namespace oxar {

/// Finds the extensions of the process.
struct IProcessEnvironment : IUnknown {
    OXAR_INTERFACE_ID("3551EB0B-AE83-40A3-A048-02AB9FFBEE0D");

    /// Null when the process has no such extension.
    virtual HRESULT FindExtension(IUID* id, IUnknown** extension) = 0;  // 3
};

/// Takes messages for the server's operator.
struct IMessageReporter : IUnknown {
    OXAR_INTERFACE_ID("6B0F7E52-3C1D-4B8E-9A47-D25C81E0F3A6");

    virtual HRESULT Report(int32_t level, int32_t code, BSTR message) = 0;  // 3
};

/// The extension that a server process has. It is found by this interface's identifier.
struct IServerExtension : IUnknown {
    OXAR_INTERFACE_ID("32D4C328-E473-4615-922C-63C108F55E60");

    virtual HRESULT GetReporter(IMessageReporter** reporter) = 0;  // 3
    virtual HRESULT GetProperties(IPropertySet** properties) = 0;  // 4
};

inline constexpr CLSID CLSID_ProcessEnvironment = ParseGuid("8A626D49-5F5E-47D9-9463-0B802E9C4167");

}  // namespace oxar

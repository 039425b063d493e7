/// Re-pointing a map's data to another version of its database.
#pragma once

#include "oxar/com/unknown.h"

namespace oxar {

struct IBasicMap;
struct ISet;

inline constexpr CLSID CLSID_ChangeDatabaseVersion = ParseGuid("0038A3AF-0FCB-487A-B3EE-65C0E80D13F0");

/// Moves layers and standalone tables from one workspace to another, and tells the map's listeners.
struct IChangeDatabaseVersion : IUnknown {
    OXAR_INTERFACE_ID("B4B4BD38-36CA-47BE-921E-B72AF9761AE9");

    /// Whatever shows a dataset of `old_workspace` gets the one of that name in `new_workspace`; a feature layer or
    /// table for which there is none is left without data. E_UNEXPECTED for a missing argument.
    virtual HRESULT Execute(IUnknown* old_workspace, IUnknown* new_workspace, IBasicMap* map,
                            ISet** changed_layers) = 0;  // 3
};

}  // namespace oxar

// Moving data objects from one version of a database to another. Each workspace counts as one version.
#pragma once

#include "oxar/com/unknown.h"

namespace oxar {

struct IWorkspace;

/// Marks a workspace as a version of a database.
struct IVersion : IUnknown {
    OXAR_INTERFACE_ID("1A945841-B381-11D1-9CE6-0000F8780619");
};

/// Reads pairs of an old object and its replacement, in the order they were added.
struct IPairList : IUnknown {
    OXAR_INTERFACE_ID("F7F1308A-8F93-40EF-932C-F3F359C221EE");

    /// S_FALSE at the end. Either object may be null.
    virtual HRESULT Next(IUnknown** old_object, IUnknown** new_object) = 0;  // 3
    virtual HRESULT Reset() = 0;                                             // 4
};

/// Collects such pairs.
struct IPairListEdit : IUnknown {
    OXAR_INTERFACE_ID("E1E2702E-8B9E-4322-A332-CAAE8770D657");

    virtual HRESULT Add(IUnknown* old_object, IUnknown* new_object) = 0;  // 3
    virtual HRESULT Clear() = 0;                                          // 4
};

/// A table that moves itself to another version, as a joined table does.
struct IVersionChange : IUnknown {
    OXAR_INTERFACE_ID("C27587AB-AB36-4203-B9BD-D7906CF27B7C");

    /// S_OK when the object changed, S_FALSE when nothing of it lies in the old version.
    virtual HRESULT ChangeVersion(IVersion* old_version, IWorkspace* new_workspace, IPairListEdit* changes) = 0;  // 3
};

/// A name that moves itself to another version.
struct INameVersionChange : IUnknown {
    OXAR_INTERFACE_ID("14AEEE58-CC64-4605-9155-9D4ED00A3321");

    virtual HRESULT ChangeVersion(IVersion* old_version, IWorkspace* new_workspace) = 0;  // 3
};

inline constexpr CLSID CLSID_PairList = ParseGuid("74975793-50C8-4420-B2ED-928232B16449");

}  // namespace oxar

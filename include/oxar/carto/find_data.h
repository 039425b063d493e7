/// The record of one feature that a search has found. Its callers give the objects and texts their meaning.
#pragma once

#include "oxar/com/unknown.h"

namespace oxar {

struct IFeature;

inline constexpr CLSID CLSID_FeatureFindData = ParseGuid("FB8FF070-5CA5-11D3-9F6C-00C04F6BC886");

/// The feature and its two companion objects.
struct IFeatureFindData : IUnknown {
    OXAR_INTERFACE_ID("9305B83A-5D4D-11D2-A07B-0000F8775BF9");

    virtual HRESULT GetFeature(IFeature** feature) = 0;  // 3
    virtual HRESULT GetObject1(IUnknown** object) = 0;   // 4
    virtual HRESULT GetObject2(IUnknown** object) = 0;   // 5
    /// Also takes the feature's id.
    virtual HRESULT SetFeature(IFeature* feature) = 0;  // 6
    virtual HRESULT SetObject1(IUnknown* object) = 0;   // 7
    virtual HRESULT SetObject2(IUnknown* object) = 0;   // 8
};

/// The feature and its first companion.
struct IFeatureFindData2 : IUnknown {
    OXAR_INTERFACE_ID("35467434-9D21-4DF8-833E-9AF2E66241BA");

    virtual HRESULT GetFeature(IFeature** feature) = 0;  // 3
    virtual HRESULT GetObject1(IUnknown** object) = 0;   // 4
    virtual HRESULT SetFeature(IFeature* feature) = 0;   // 5
    virtual HRESULT SetObject1(IUnknown* object) = 0;    // 6
};

/// The second companion, which belongs to the desktop application.
struct IQVFeatureFindData : IUnknown {
    OXAR_INTERFACE_ID("E992BC10-0DF2-4BEC-B3D5-A9D8967A5FC8");

    virtual HRESULT GetObject2(IUnknown** object) = 0;  // 3
    virtual HRESULT SetObject2(IUnknown* object) = 0;   // 4
};

/// The texts that describe what was found.
struct IFindObj : IUnknown {
    OXAR_INTERFACE_ID("FA4D443A-DE20-4C9F-A576-7F466A85C961");

    virtual HRESULT SetText1(BSTR text) = 0;   // 3
    virtual HRESULT GetText1(BSTR* text) = 0;  // 4
    virtual HRESULT SetText2(BSTR text) = 0;   // 5
    virtual HRESULT GetText2(BSTR* text) = 0;  // 6
    virtual HRESULT SetText3(BSTR text) = 0;   // 7
    virtual HRESULT GetText3(BSTR* text) = 0;  // 8
};

/// Adds the feature's id.
struct IFindObject : IFindObj {
    OXAR_INTERFACE_ID("66C47E6A-EB84-42E6-AEB9-686108F49C1C");

    /// -1 has the feature asked each time.
    virtual HRESULT SetObjectId(int32_t id) = 0;  // 9
    /// E_POINTER while no feature is held.
    virtual HRESULT GetObjectId(int32_t* id) = 0;  // 10
};

}  // namespace oxar

#pragma once

#include "oxar/com/unknown.h"

namespace oxar {

struct IDisplay;
struct IEnvelope;
struct IFeatureClass;
struct IMap;

inline constexpr CLSID CLSID_AOIBookmark = ParseGuid("BBB1AE73-41E3-11D2-AE1E-080009EC732A");
inline constexpr CLSID CLSID_FeatureBookmark = ParseGuid("EC65B35B-4342-11D2-AE22-080009EC732A");

/// A named place in a map.
struct ISpatialBookmark : IUnknown {
    OXAR_INTERFACE_ID("EE53528B-41C9-11D1-880A-080009EC732A");

    virtual HRESULT GetKindText(BSTR* text) = 0;  // 3
    virtual HRESULT GetName(BSTR* name) = 0;      // 4
    virtual HRESULT SetName(BSTR name) = 0;       // 5
    virtual HRESULT ZoomTo(IMap* map) = 0;        // 6
};

/// A bookmark on an area of interest. It shares the envelope it is given.
struct IAOIBookmark : ISpatialBookmark {
    OXAR_INTERFACE_ID("EE53528D-41C9-11D1-880A-080009EC732A");

    virtual HRESULT GetAreaOfInterest(IEnvelope** area) = 0;  // 7
    virtual HRESULT SetAreaOfInterest(IEnvelope* area) = 0;   // 8
};

/// A bookmark on one feature.
struct IFeatureBookmark : ISpatialBookmark {
    OXAR_INTERFACE_ID("3036D35F-EDE5-11D0-87FE-080009EC732A");

    virtual HRESULT GetFeatureId(int32_t* id) = 0;                       // 7
    virtual HRESULT SetFeatureId(int32_t id) = 0;                        // 8
    virtual HRESULT GetFeatureClass(IFeatureClass** feature_class) = 0;  // 9
    virtual HRESULT SetFeatureClass(IFeatureClass* feature_class) = 0;   // 10
    OXAR_UNUSED_SLOTS(11, 12);
    /// Not supported: E_NOTIMPL, or E_POINTER without a map.
    virtual HRESULT ShowOnMap(IMap* map) = 0;  // 13
};

/// A bookmark that shows itself on the map, with the selected features.
struct IDrawableBookmark : IUnknown {
    OXAR_INTERFACE_ID("EE53528C-41C9-11D1-880A-080009EC732A");

    OXAR_UNUSED_SLOTS(3, 15);
    virtual HRESULT Draw(IDisplay* display) = 0;  // 16
};

/// Walks a snapshot of a map's bookmarks.
struct IEnumSpatialBookmark : IUnknown {
    OXAR_INTERFACE_ID("EE535290-41C9-11D1-880A-080009EC732A");

    virtual HRESULT Next(ISpatialBookmark** bookmark) = 0;  // 3
    virtual HRESULT Reset() = 0;                            // 4
};

/// A map's bookmarks. Every change raises `MapEventId::BookmarksChanged`.
struct IMapBookmarks : IUnknown {
    OXAR_INTERFACE_ID("EE53528F-41C9-11D1-880A-080009EC732A");

    virtual HRESULT GetBookmarks(IEnumSpatialBookmark** bookmarks) = 0;  // 3
    virtual HRESULT AddBookmark(ISpatialBookmark* bookmark) = 0;         // 4
    virtual HRESULT RemoveBookmark(ISpatialBookmark* bookmark) = 0;      // 5
    virtual HRESULT RemoveAllBookmarks() = 0;                            // 6
};

/// The order of a map's bookmarks.
struct IMapBookmarks2 : IUnknown {
    OXAR_INTERFACE_ID("DEC80B31-B4BA-48B2-84E1-9B80119F405E");

    virtual HRESULT MoveBookmark(ISpatialBookmark* bookmark, int32_t index) = 0;  // 3
    /// By name, ignoring case; equal names keep their order.
    virtual HRESULT SortBookmarks(VARIANT_BOOL ascending) = 0;  // 4
};

}  // namespace oxar

// Page layouts, and the index that steps a map through a series of pages.
#pragma once

#include "oxar/com/unknown.h"

namespace oxar {

struct IDisplay;
struct IEnumElement;
struct IGeometry;
struct IMap;
struct IPage;
struct ISymbol;
struct ITrackCancel;

/// A view that shows a page with elements on it.
struct IPageLayout : IUnknown {
    OXAR_INTERFACE_ID("DD94D76A-836D-11D0-87EC-080009EC732A");

    virtual HRESULT GetPage(IPage** page) = 0;  // 3
};

/// Finds the elements of a page layout by the interface they answer.
struct IElementSearch : IUnknown {
    OXAR_INTERFACE_ID("B81253FA-CCD4-47C8-A244-38262370CA1B");

    virtual HRESULT FindElements(const IID& kind, VARIANT_BOOL recursive, IEnumElement** elements) = 0;  // 3
};

/// What a map asks its page index to take from the current page.
enum class PageAspect : int32_t { Extent = 3, Rotation = 5 };

/// A series of named areas, one of which is the current page of a map.
struct IPageIndex : IUnknown {
    OXAR_INTERFACE_ID("2AD48A71-803F-4023-856A-7675339FAB8B");

    OXAR_UNUSED_SLOTS(3, 4);
    /// The object that stands for the current page; null when there is no page.
    virtual HRESULT GetCurrentPage(IUnknown** page) = 0;  // 5
    OXAR_UNUSED_SLOTS(6, 36);
    virtual HRESULT GetCurrentPageName(BSTR* name) = 0;  // 37
    OXAR_UNUSED_SLOTS(38, 41);
    virtual HRESULT GetCurrentPageShape(IGeometry** shape) = 0;  // 42
    virtual HRESULT ApplyToMap(PageAspect aspect) = 0;           // 43
    virtual HRESULT RefreshMap() = 0;                            // 44
    OXAR_UNUSED_SLOTS(45, 53);
    /// Draws the shape of the current page with the page symbol, when there is one.
    virtual HRESULT Draw(IDisplay* display, ITrackCancel* tracker) = 0;  // 54
    OXAR_UNUSED_SLOTS(55, 56);
    /// The map's notice that its contents changed; the index redraws the map only when asked to.
    virtual HRESULT MapChanged(VARIANT_BOOL refresh) = 0;                       // 57
    virtual HRESULT AddPage(BSTR name, IGeometry* shape, double rotation) = 0;  // 58
    /// Turns to a page, counted from 0, and tells the map.
    virtual HRESULT SetCurrentPage(int32_t index) = 0;   // 59
    virtual HRESULT SetPageSymbol(ISymbol* symbol) = 0;  // 60
};

/// The map that a page index drives.
struct IPageIndexMap : IUnknown {
    OXAR_INTERFACE_ID("B87D2D75-47B7-4411-9FED-5959BDDA76AC");

    virtual HRESULT SetMap(IMap* map) = 0;   // 3
    virtual HRESULT GetMap(IMap** map) = 0;  // 4
};

inline constexpr CLSID CLSID_PageIndex = ParseGuid("5627602F-A9AA-4EE6-9245-D903B1324C4B");

}  // namespace oxar

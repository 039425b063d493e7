/// A series of map pages.
#pragma once

#include <vector>

#include "framework/unknown.h"
#include "oxar/carto/map.h"
#include "oxar/suite/geometry.h"
#include "oxar/suite/page_layout.h"
#include "oxar/suite/symbols.h"
#include "platform/kernos/string.h"

namespace oxar::suite {

/// Holds its map, which in turn knows it without a reference. A page's shape also stands for the page.
class PageIndex final : public Implements<Unknown, IPageIndex, IPageIndexMap> {
public:
    OXAR_CLASS(PageIndex, CLSID_PageIndex);
    using Implements::Implements;

    // The map holds no reference to this object, so it must be told to forget it before the object
    // goes away.
    void FinalRelease() override { SetMap(nullptr); }

    // IPageIndex
    HRESULT GetCurrentPage(IUnknown** page) override { return Current().shape.CopyTo(page); }
    HRESULT GetCurrentPageName(BSTR* name) override { return CopyOut(Current().name, name); }
    // The caller gets a copy and can change it freely, whereas GetCurrentPage hands out the page's
    // own shape.
    HRESULT GetCurrentPageShape(IGeometry** shape) override { return CloneOf(Current().shape).CopyTo(shape); }
    HRESULT ApplyToMap(PageAspect aspect) override;
    HRESULT RefreshMap() override;
    HRESULT Draw(IDisplay* display, ITrackCancel* tracker) override;
    HRESULT MapChanged(VARIANT_BOOL refresh) override;
    HRESULT AddPage(BSTR name, IGeometry* shape, double rotation) override;
    HRESULT SetCurrentPage(int32_t index) override;
    // The symbol is cloned, so later changes to the caller's symbol do not reach the drawn pages.
    HRESULT SetPageSymbol(ISymbol* symbol) override { return Store(symbol_, CloneOf(symbol)); }

    // IPageIndexMap
    HRESULT SetMap(IMap* map) override;
    HRESULT GetMap(IMap** map) override { return map_.CopyTo(map); }

private:
    struct MapPage {
        String name;
        ComPtr<IGeometry> shape;
        double rotation = 0;
    };

    // Returns a copy, with a null shape when there are no pages. AddPage refuses empty shapes, so
    // callers test the shape to learn whether there is a page.
    MapPage Current() const { return pages_.empty() ? MapPage{} : pages_[current_]; }
    HRESULT TellMap();

    std::vector<MapPage> pages_;
    // Always a valid index once there is a page: pages are only ever added, and SetCurrentPage
    // checks the range.
    size_t current_ = 0;
    ComPtr<IMap> map_;
    ComPtr<ISymbol> symbol_;
};

}  // namespace oxar::suite

/*
 * Keeps a list of pages, each with a name, a shape and a rotation, and shows the current one in a
 * map. Changing the map or the current page only notifies the map; its extent and rotation change
 * when ApplyToMap is called for each.
 */
#include "suite/output/page_index.h"

#include "oxar/carto/active_view.h"
#include "oxar/carto/view_options.h"
#include "oxar/suite/display.h"
#include "oxar/suite/geometry_helpers.h"

namespace oxar::suite {

HRESULT PageIndex::SetMap(IMap* map) {
    if (const auto former = map_.As<IPageIndexClient>()) {
        // The former map is cleared only if it still points here, as it may have been given
        // another index since.
        if (Get(former, &IPageIndexClient::GetPageIndex).Get() == this) former->PutPageIndex(nullptr);
    }
    map_ = map;
    return TellMap();
}

HRESULT PageIndex::AddPage(BSTR name, IGeometry* shape, double rotation) {
    if (IsEmptyGeometry(shape)) return E_INVALIDARG;
    // The shape is cloned because MapChanged later projects it in place, which must not alter the
    // caller's geometry.
    pages_.push_back({View(name), CloneOf(shape), rotation});
    return S_OK;
}

HRESULT PageIndex::SetCurrentPage(int32_t index) {
    if (index < 0 || index >= std::ssize(pages_)) return E_INVALIDARG;
    current_ = static_cast<size_t>(index);
    return TellMap();
}

HRESULT PageIndex::TellMap() {
    const auto client = map_.As<IPageIndexClient>();
    return client ? client->OnPageChanged(this) : S_OK;
}

HRESULT PageIndex::ApplyToMap(PageAspect aspect) {
    const auto view = map_.As<IActiveView>();
    const MapPage page = Current();
    // With no map or no pages there is nothing to apply, which is not an error.
    if (!view || !page.shape) return S_FALSE;
    if (aspect == PageAspect::Extent) return view->SetExtent(Get(page.shape, &IGeometry::GetEnvelope));
    if (aspect != PageAspect::Rotation) return E_INVALIDARG;
    return Get(Get(view, &IActiveView::GetScreenDisplay), &IDisplay::GetTransformation)->SetRotation(page.rotation);
}

HRESULT PageIndex::RefreshMap() {
    const auto view = map_.As<IActiveView>();
    return view ? view->RefreshAll() : S_FALSE;
}

HRESULT PageIndex::MapChanged(VARIANT_BOOL refresh) {
    // The map may have a new spatial reference.
    const auto display = Get(map_.As<IActiveView>(), &IActiveView::GetScreenDisplay);
    const auto reference =
        Get(Get(display, &IDisplay::GetTransformation), &IDisplayTransformation::GetSpatialReference);
    // A failure stops the loop, so earlier pages are then already in the new reference and later
    // ones are not.
    for (const MapPage& page : pages_) OXAR_RETURN_IF_FAILED(page.shape->Project(reference));
    return refresh ? RefreshMap() : S_OK;
}

HRESULT PageIndex::Draw(IDisplay* display, ITrackCancel*) {
    const MapPage page = Current();
    return symbol_ && page.shape ? symbol_->Draw(display, page.shape) : S_OK;
}

}  // namespace oxar::suite

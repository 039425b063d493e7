// What a host tells the view: that its data was replaced, the shape it shows, the mouse, and that it prints.

#include "map/map.h"
#include "mapview/map_overlay.h"
#include "mapview/view_geometry.h"
#include "oxar/suite/time.h"
#include "platform/os/windows.h"
#include "platform/quire/map_queries.h"

namespace oxar::carto {

namespace {

constexpr int32_t kLeftButton = 1;

}  // namespace

HRESULT Map::FireMapAdminEvent(IUnknown* former, IUnknown* current) {
    EmptyMapCache();
    map_cache_.layer_set_dirty = true;
    FireEvent(this, &IMapEvents::OnVersionChanged, former, current);
    return S_OK;
}

HRESULT Map::FireMapAdminEvent2(IUnknown* former, IUnknown* current) {
    EmptyMapCache();
    map_cache_.layer_set_dirty = true;
    FireEvent(this, &IMapEvents::OnFeatureClassChanged, former, current);
    return S_OK;
}

HRESULT Map::FireActiveGraphicsLayerChanged(IUnknown* former, IUnknown* current) {
    FireEvent(this, &IMapEvents2::OnClassChanged, former, current);
    return S_OK;
}

HRESULT Map::SetDisplayAreaShape(IGeometry* shape) {
    SetFrameShape(
        Transformation(),
        shape ? ComPtr(shape) : RotateByDisplayRotation(Transformation(), Get(this, &IActiveView::GetExtent)));
    return S_OK;
}

HRESULT Map::ClearDisplayAreaShape() {
    SetFrameShape(Transformation(), nullptr);
    return S_OK;
}

HRESULT Map::GetViewAdminObject(IUnknown** object) {
    return display_.view_admin_object.CopyTo(object);
}

HRESULT Map::SetViewAdminObject(IUnknown* object) {
    return Store(display_.view_admin_object, object);
}

HRESULT Map::NotePrintDate() {
    if (const auto dates = display_.view_admin_object.As<IDocumentDates>()) dates->SetPrintDate(GetCurrentDate());
    return S_OK;
}

HRESULT Map::NoteExportDate() {
    if (const auto dates = display_.view_admin_object.As<IDocumentDates>()) dates->SetExportDate(GetCurrentDate());
    return S_OK;
}

HRESULT Map::OnViewMouseDown(int32_t button, int32_t, int32_t x, int32_t y, VARIANT_BOOL* handled) {
    if (!handled) return S_OK;
    *handled = VARIANT_FALSE;
    if (button == kLeftButton && IsOverCredits(x, y)) InvalidateViewWindow(OverlayMouseState::Pressed);
    return S_OK;
}

HRESULT Map::OnViewMouseMove(int32_t, int32_t, int32_t x, int32_t y) {
    if (overlays_.list.empty() || overlays_.list[kCreditsOverlay]->MouseState() == OverlayMouseState::Pressed)
        return S_OK;
    InvalidateViewWindow(IsOverCredits(x, y) ? OverlayMouseState::Hot : OverlayMouseState::Normal);
    return S_OK;
}

HRESULT Map::OnViewMouseUp(int32_t button, int32_t, int32_t, int32_t, VARIANT_BOOL* handled) {
    OXAR_CLEAR_OUT(handled);
    if (button == kLeftButton) InvalidateViewWindow(OverlayMouseState::Normal);
    return S_OK;
}

bool Map::IsOverCredits(int32_t x, int32_t y) {
    return Get(this, &IMapOverlay::HitTestOverlay, kCreditsOverlay, x, y);
}

void Map::InvalidateViewWindow(OverlayMouseState state) {
    if (overlays_.list.empty() || overlays_.list[kCreditsOverlay]->MouseState() == state) return;
    overlays_.list[kCreditsOverlay]->SetMouseState(state);

    if (const auto frames = dynamic_.display.As<IDynamicFrames>(); frames && dynamic_.on) {
        frames->DrawFrame();
    } else if (const OLE_HANDLE window = Get(display_.screen, &IScreenDisplay::GetWindow)) {
        const RECT credits = Get(this, &IScreenDisplayOverlaysCallback::GetOverlayRect, kCreditsOverlay);
        InvalidateRect(FromOleHandle<HWND>(window), &credits, FALSE);
    }
}

}  // namespace oxar::carto

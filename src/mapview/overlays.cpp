/// The map's list of overlays, as hosts and the screen display see it.
#include "map/map.h"
#include "mapview/map_overlay.h"

namespace oxar::carto {
namespace {

/// Null outside the list.
MapOverlay* EntryAt(const OverlayState& overlays, int32_t index) {
    return index >= 0 && index < std::ssize(overlays.list) ? overlays.list[index].Get() : nullptr;
}

}  // namespace

// Defined here, where MapOverlay is a complete type, because destroying the list releases its
// entries.
OverlayState::OverlayState() = default;
OverlayState::~OverlayState() = default;

HRESULT Map::GetOverlay(int32_t index, IElement** element) {
    OXAR_CLEAR_OUT(element);
    const MapOverlay* entry = EntryAt(overlays_, index);
    return entry ? CopyOut(entry->Element(), element) : E_INVALIDARG;
}

// Grows the list with blank entries up to the index: setting 5 in a list of three adds 3, 4 and 5.
// An entry that exists is kept and gets the new element.
HRESULT Map::SetOverlay(int32_t index, IElement* element) {
    if (index < 0) return E_INVALIDARG;
    return Guarded([&] {
        while (!EntryAt(overlays_, index)) overlays_.list.push_back(Make<MapOverlay>());
        overlays_.list[index]->SetElement(element, AsMap(), index);
        return S_OK;
    });
}

HRESULT Map::GetOverlayVisible(int32_t index, VARIANT_BOOL* visible) {
    OXAR_CLEAR_OUT(visible);
    const MapOverlay* entry = EntryAt(overlays_, index);
    return entry ? CopyOut(entry->IsVisible(), visible) : E_INVALIDARG;
}

HRESULT Map::SetOverlayVisible(int32_t index, VARIANT_BOOL visible) {
    MapOverlay* entry = EntryAt(overlays_, index);
    if (!entry) return E_INVALIDARG;
    entry->SetVisible(visible);
    return S_OK;
}

HRESULT Map::HitTestOverlay(int32_t index, int32_t x, int32_t y, VARIANT_BOOL* hit) {
    OXAR_CLEAR_OUT(hit);
    const MapOverlay* entry = EntryAt(overlays_, index);
    if (!entry) return E_INVALIDARG;
    const RECT& rect = entry->DeviceRect();
    // All four edges count as inside, unlike PtInRect, which leaves out the right and bottom ones.
    // A hidden overlay is not hit.
    return CopyOut(entry->IsVisible() && rect.left <= x && x <= rect.right && rect.top <= y && y <= rect.bottom, hit);
}

HRESULT Map::GetOverlayRect(int32_t index, RECT* rect) {
    OXAR_CLEAR_OUT(rect);
    const MapOverlay* entry = EntryAt(overlays_, index);
    if (!entry) return E_INVALIDARG;
    // A hidden overlay succeeds with the cleared rectangle.
    return entry->IsVisible() ? CopyOut(entry->DeviceRect(), rect) : S_OK;
}

HRESULT Map::GetOverlayBitmap(int32_t index, OLE_HANDLE* bitmap) {
    const MapOverlay* entry = EntryAt(overlays_, index);
    // An unknown index gives a handle of 0 here, not E_INVALIDARG as in the methods above.
    return CopyOut(entry ? ToOleHandle(entry->ChooseBitmap(OverlayMouseState::Normal)) : 0, bitmap);
}

// Draws through a plain display of its own, made on first use and kept. Each path answers S_OK, so
// a failure here does not reach the caller.
HRESULT Map::DrawScreenOverlays(int32_t index, OLE_HANDLE dc) {
    // Drawing an element may lead back here. The nested call returns at once and leaves the flag
    // to the outer one.
    if (overlays_.drawing_on_screen) return S_OK;
    const ScopedValue drawing(overlays_.drawing_on_screen, true);
    if (!overlays_.display) overlays_.display = Create<IDisplay>(CLSID_PlainDisplay);
    const auto display = overlays_.display;
    if (!display) return S_OK;

    display->SetTransformation(Transformation());
    if (FAILED(display->StartDrawing(dc, kNoCache))) return S_OK;
    // Set up only after StartDrawing succeeded, so the two calls stay paired.
    const ScopeExit finish([&] { display->FinishDrawing(); });
    // An element that throws costs the window its overlays, but not its map.
    Guarded([&] {
        DrawOverlays(display, index);
        return S_OK;
    });
    return S_OK;
}

void Map::DrawOverlays(IDisplay* display, int32_t index) {
    // Of screen displays only the map's own gets overlays. Other kinds of display pass.
    if (Supports<IScreenDisplay>(display) && !SameObject(display, display_.screen)) return;
    // The entry is looked up afresh in each round, so the loop ends properly if the list changes
    // meanwhile. A negative index draws all visible entries.
    for (int32_t at = 0; MapOverlay* entry = EntryAt(overlays_, at); ++at) {
        if ((index < 0 || at == index) && entry->IsVisible()) entry->DrawCredits(display);
    }
}

}  // namespace oxar::carto

// The plain properties of the view.

#include <bit>

#include "map/map.h"
#include "platform/kernos/settings.h"

namespace oxar::carto {

namespace {

constexpr const WCHAR* kSettingsKey = u"Software\\OXAR\\Pentar\\Settings\\";
constexpr const WCHAR* kScrollBarsValue = u"ShowScrollBarsDataView";

// Accepts exactly one bit, no higher than Foreground. A value of 0 has no bit set and a
// combination has several, so both are refused.
bool IsSinglePhase(ViewPhase phase) {
    return HasPhase(ViewPhase::All, phase) && phase <= ViewPhase::Foreground &&
           std::has_single_bit(static_cast<uint32_t>(phase));
}

// The position of the lowest set bit, so 8 gives index 3. A phase of 0 would give 32, which is why
// the phase has to be tested before.
int FlagIndex(ViewPhase phase) {
    return std::countr_zero(static_cast<uint32_t>(phase));
}

}  // namespace

HRESULT Map::GetScreenDisplay(IScreenDisplay** display) {
    return display_.screen.CopyTo(display);
}

HRESULT Map::GetGraphicsContainer(IGraphicsContainer** container) {
    return CopyOut(this, container);
}

HRESULT Map::GetMap(IMap** map) {
    return CopyOut(this, map);
}

HRESULT Map::SetMap(IMap*) {
    return E_NOTIMPL;
}

// The view holds one map, itself, so the point plays no part.
HRESULT Map::GetMapAtPoint(IPoint*, IMap** map) {
    return GetMap(map);
}

HRESULT Map::GetWorksOnMap(VARIANT_BOOL* on_map) {
    return CopyOut(true, on_map);
}

HRESULT Map::SetWorksOnMap(VARIANT_BOOL) {
    return E_NOTIMPL;
}

HRESULT Map::GetShowScrollBars(VARIANT_BOOL* show) {
    OXAR_CLEAR_OUT(show);
    // The setting is read again on each call and renews the member, so a change made elsewhere is
    // picked up. Any value but 0 means shown.
    display_.show_scroll_bars = ToVariantBool(GetRegInt(kSettingsKey, kScrollBarsValue, 1) != 0);
    return CopyOut(display_.show_scroll_bars, show);
}

// The member and the setting are written before the screen is looked at, so the choice is kept
// even when E_FAIL reports that there is no display yet.
HRESULT Map::SetShowScrollBars(VARIANT_BOOL show) {
    display_.show_scroll_bars = show;
    WriteRegInt(kSettingsKey, kScrollBarsValue, show ? 1 : 0);
    return display_.screen ? display_.screen->SetShowScrollBars(show) : E_FAIL;
}

HRESULT Map::GetShowPageAids(VARIANT_BOOL* show) {
    return CopyOut(false, show);
}

HRESULT Map::SetShowPageAids(VARIANT_BOOL) {
    return E_NOTIMPL;
}

HRESULT Map::GetShowGraphicSelection(VARIANT_BOOL* show) {
    return CopyOut(display_.show_graphic_selection, show);
}

HRESULT Map::SetShowGraphicSelection(VARIANT_BOOL show) {
    return Store(display_.show_graphic_selection, show);
}

HRESULT Map::GetViewMode(int32_t* mode) {
    return CopyOut(0, mode);
}

HRESULT Map::SetViewMode(int32_t) {
    return E_NOTIMPL;
}

HRESULT Map::GetUsesPageUnits(VARIANT_BOOL* uses) {
    return CopyOut(false, uses);
}

HRESULT Map::GetLayerCaching(VARIANT_BOOL* on) {
    return CopyOut(caches_.layer_caching, on);
}

HRESULT Map::SetLayerCaching(VARIANT_BOOL on) {
    return Store(caches_.layer_caching, on);
}

HRESULT Map::GetPerLayerNotices(VARIANT_BOOL* on) {
    return CopyOut(display_.per_layer_notices, on);
}

HRESULT Map::SetPerLayerNotices(VARIANT_BOOL on) {
    return Store(display_.per_layer_notices, on);
}

HRESULT Map::GetHostViewSwitch(VARIANT_BOOL* on) {
    return CopyOut(display_.host_view_switch, on);
}

HRESULT Map::SetHostViewSwitch(VARIANT_BOOL on) {
    return Store(display_.host_view_switch, on);
}

HRESULT Map::GetPhaseFlag(ViewPhase phase, VARIANT_BOOL* flag) {
    // A combination of phases has no flag of its own and reads as false; SetPhaseFlag likewise
    // ignores it and still returns S_OK.
    return CopyOut(IsSinglePhase(phase) ? display_.phase_flags[FlagIndex(phase)] : VARIANT_FALSE, flag);
}

HRESULT Map::SetPhaseFlag(ViewPhase phase, VARIANT_BOOL flag) {
    return IsSinglePhase(phase) ? Store(display_.phase_flags[FlagIndex(phase)], flag) : S_OK;
}

// Indexes without the test that the two methods above make, so the caller must pass a single
// phase.
bool Map::HasPhaseFlag(ViewPhase phase) const {
    return display_.phase_flags[FlagIndex(phase)];
}

}  // namespace oxar::carto

// The map as a tile cache sees it: drawn from tiles, or drawn many times to make them.

#include "map/map.h"

namespace oxar::carto {

// True means the layer needs no drawing of its own. Without a drawer, or with kIgnoreCachedMap, it
// is false. With kTryCachedMapFirst the cache draws now, and only an exact S_OK counts, so S_FALSE
// sends the layer back to normal drawing. Under any other mode the layer counts as drawn without
// the drawer being asked.
bool Map::IsDrawnByCachedMap(ILayer* layer, const DrawPass& pass) const {
    const auto drawer = draw_.cached_map_drawer;
    if (!drawer || draw_.base_map_drawing_switch == kIgnoreCachedMap) return false;
    return draw_.base_map_drawing_switch != kTryCachedMapFirst ||
           drawer->DrawFromCache(layer, pass.display, pass.tracker) == S_OK;
}

HRESULT Map::GetCachedMapDrawer(IMapCooker** drawer) {
    return draw_.cached_map_drawer.CopyTo(drawer);
}

HRESULT Map::SetCachedMapDrawer(IMapCooker* drawer) {
    return Store(draw_.cached_map_drawer, drawer);
}

HRESULT Map::SetBandSize(BandSize size) {
    return Store(output_.band_size, size);
}

HRESULT Map::GetBandSize(BandSize* size) {
    return CopyOut(output_.band_size, size);
}

HRESULT Map::GetLayerFailureSwitch(VARIANT_BOOL* on) {
    return CopyOut(draw_.layer_failure_switch, on);
}

HRESULT Map::SetLayerFailureSwitch(VARIANT_BOOL on) {
    return Store(draw_.layer_failure_switch, on);
}

HRESULT Map::GetBaseMapDrawingSwitch(int16_t* mode) {
    return CopyOut(draw_.base_map_drawing_switch, mode);
}

// The mode is stored unchecked; IsDrawnByCachedMap gives meaning to two named values and treats
// the rest alike.
HRESULT Map::SetBaseMapDrawingSwitch(int16_t mode) {
    return Store(draw_.base_map_drawing_switch, mode);
}

}  // namespace oxar::carto

// How much of the map an output must draw as pixels: everything up to the topmost thing that blends with what is below.

#include <algorithm>

#include "map/map.h"
#include "oxar/suite/layer_options.h"

namespace oxar::carto {

namespace {

bool NeedsRasterOutput(ILayer* layer) {
    if (const auto admin = As<IDisplayAdmin2>(layer)) return Get(admin, &IDisplayAdmin2::GetNeedsRasterOutput);
    return Get(As<IDisplayAdmin>(layer), &IDisplayAdmin::GetUsesFilter);
}

bool ShowsRasterOutput(ILayer* top_level) {
    if (!Get(top_level, &ILayer::GetVisible)) return false;
    LayerList tree;
    FindMatchingLayers(top_level, ILayer::kIid, true, false, tree);
    return std::any_of(tree.begin(), tree.end(), NeedsRasterOutput);
}

bool IsSeeThroughGraphics(ILayer* layer) {
    return Get(As<ILayerDrawKind>(layer), &ILayerDrawKind::GetDrawKind) == LayerDrawKind::Graphics &&
           Get(As<ILayerEffects>(layer), &ILayerEffects::GetTransparency) > 0;
}

}  // namespace

HRESULT Map::SetPresetRasterPhase(ViewPhase phase) {
    return Store(output_.preset_raster_phase, phase);
}

HRESULT Map::GetRasterPhase(ViewPhase* phase) {
    return CopyOut(CollectVisibleLayers().phase, phase);
}

HRESULT Map::SetPresetRasterLayer(int32_t index) {
    return Store(output_.preset_raster_layer, index);
}

HRESULT Map::GetRasterLayer(int32_t* index) {
    return CopyOut(CollectVisibleLayers().layer, index);
}

HRESULT Map::GetUsesFilter(VARIANT_BOOL* uses) {
    const auto uses_filter = [](ILayer* layer) {
        return Get(layer, &ILayer::GetVisible) && Get(As<IDisplayAdmin>(layer), &IDisplayAdmin::GetUsesFilter);
    };
    return CopyOut(std::any_of(layers_.begin(), layers_.end(), uses_filter), uses);
}

RasterBoundary Map::CollectVisibleLayers() {
    RasterBoundary needed;
    if (GraphicsPhaseNeedsRaster() || HasProviderLayerInView()) {
        needed.phase = ViewPhase::Graphics;
    } else if (const auto topmost = std::find_if(layers_.begin(), layers_.end(), ShowsRasterOutput);
               topmost != layers_.end()) {
        needed = {ViewPhase::Geography, static_cast<int32_t>(topmost - layers_.begin())};
    }
    return MergeBoundaries(needed, {output_.preset_raster_phase, output_.preset_raster_layer});
}

bool Map::GraphicsPhaseNeedsRaster() const {
    const LayerList graphics = CollectMatchingLayers(IAlwaysHasGraphics::kIid, true);
    return std::any_of(graphics.begin(), graphics.end(), IsSeeThroughGraphics);
}

}  // namespace oxar::carto

// Showing a cache on a display.
#include <algorithm>
#include <cmath>

#include "oxar/suite/geometry_helpers.h"
#include "oxar/suite/layer_options.h"
#include "oxar/suite/transformation.h"
#include "tilecache/map_cooker.h"
#include "tilecache/server_extension.h"

namespace oxar::carto {
namespace {

// Halves go up on both sides of zero: 2.5 gives 3 and -2.5 gives -2. Rounding away from zero would
// shift tiles left of the frame's corner differently from those right of it.
LONG NearestPixel(double pixels) {
    return static_cast<LONG>(std::floor(pixels + 0.5));
}

}  // namespace

// Works on a copy of the bounds and writes it back at the end, so a failed snap leaves the
// caller's extent as it was. The level that was chosen is not reported.
HRESULT MapCooker::SnapExtent(IDisplay* display, IEnvelope* extent) {
    if (!display || !extent) return E_INVALIDARG;
    if (layout_.levels.empty() || extent_.IsEmpty()) return E_PENDING;
    const RECT frame = Get(Get(display, &IDisplay::GetTransformation), &IDisplayTransformation::GetDeviceFrame);
    WKSEnvelope bounds = BoundsOf(extent);
    int32_t level = 0;
    OXAR_RETURN_IF_FAILED(SnapToLevel(frame, bounds, level));
    return extent->PutWKSCoords(&bounds);
}

HRESULT MapCooker::DrawFromCache(ILayer* layer, IDisplay* display, ITrackCancel* tracker) {
    if (!display) return E_INVALIDARG;
    if (writing_ || layout_.levels.empty() || extent_.IsEmpty()) return E_PENDING;
    return Guarded([&] {
        current_layer_cache_ = FindLayerCacheName(layer);
        // Without a cache for this layer nothing is drawn, and S_FALSE tells the caller so.
        if (current_layer_cache_.empty()) return S_FALSE;
        OXAR_RETURN_IF_FAILED(VerifyLayout());
        OXAR_RETURN_IF_FAILED(SetUpLevelFrame(display));
        const bool as_raster =
            draws_as_raster_ || FindServerExtension(Create<IProcessEnvironment>(CLSID_ProcessEnvironment));
        return as_raster ? DrawRasterDataset(layer, display, tracker) : DrawTiles(layer, display, tracker);
    });
}

/// Tiles are copied pixel for pixel, so the picture is that of the snapped extent.
HRESULT MapCooker::DrawTiles(ILayer* layer, IDisplay* display, ITrackCancel* tracker) {
    const auto transformation = Get(display, &IDisplay::GetTransformation);
    const RECT frame = Get(transformation, &IDisplayTransformation::GetDeviceFrame);
    WKSEnvelope shown = BoundsOf(Get(transformation, &IDisplayTransformation::GetVisibleBounds));
    int32_t level = 0;
    OXAR_RETURN_IF_FAILED(SnapToLevel(frame, shown, level));
    const HDC dc = FromOleHandle<HDC>(Get(display, &IDisplay::GetDeviceContext));
    if (!dc) return E_FAIL;
    OXAR_RETURN_IF_FAILED(PrepareBitmaps(false));

    const TileGrid grid = layout_.Grid(level);
    // Tiles outside the tiling extent are not asked for, however far the display reaches beyond
    // it.
    const TileRange tiles = grid.RangeOf(shown).Intersection(grid.RangeOf(TilingExtent()));
    for (int32_t row = tiles.first_row; row <= tiles.last_row; ++row) {
        for (int32_t column = tiles.first_column; column <= tiles.last_column; ++column) {
            const WKSEnvelope bounds = grid.BoundsOf({column, row, column, row});
            // At a resolution of 10, a tile that starts 2560 map units right of the shown edge
            // begins 256 pixels right of the frame. Map Y grows upwards and device Y downwards, so
            // the top is measured from `YMax`.
            const LONG left = frame.left + NearestPixel((bounds.XMin - shown.XMin) / grid.resolution);
            const LONG top = frame.top + NearestPixel((shown.YMax - bounds.YMax) / grid.resolution);
            const RECT target{std::max(left, frame.left), std::max(top, frame.top),
                              std::min(left + grid.tile_width, frame.right),
                              std::min(top + grid.tile_height, frame.bottom)};
            // Clipping to the frame can leave nothing of a tile at the edge; such a tile is passed
            // over before it is read.
            if (target.left >= target.right || target.top >= target.bottom) continue;
            // A tile that cannot be read leaves a gap showing what was drawn before, and the loop
            // goes on.
            if (ReadExplodedTile(layer, {level, row, column}, tracker) != S_OK) continue;
            // The mask has to come first: AND blackens the pixels that the tile will fill, and OR
            // then puts the colours there. The source offset skips what was clipped: with `left`
            // at -40 and the frame at 0, copying starts at pixel column 40 of the tile.
            mask_bitmap_.BitBlt(dc, target, target.left - left, target.top - top, SRCAND);
            tile_bitmap_.BitBlt(dc, target, target.left - left, target.top - top, SRCPAINT);
        }
    }
    return S_OK;
}

HRESULT MapCooker::DrawRasterDataset(ILayer* layer, IDisplay* display, ITrackCancel* tracker) {
    const auto effects = As<ILayerEffects>(layer);
    if (!effects) return S_FALSE;
    // The renderer is kept for later calls, but it gets a new raster dataset on each draw.
    if (!raster_drawer_) OXAR_RETURN_IF_FAILED(Create(CLSID_RasterRenderer, raster_drawer_));
    const auto raster = CreateCacheRasterDataset();
    OXAR_RETURN_IF_FAILED(raster_drawer_->SetRaster(raster));
    OXAR_RETURN_IF_FAILED(raster_drawer_->Update());
    if (const auto transparency = raster_drawer_.As<IRasterTransparency>())
        transparency->SetTransparency(Get(effects, &ILayerEffects::GetTransparency));
    if (const auto smoothing = raster_drawer_.As<IRasterSmoothing>()) smoothing->SetSmoothing(VARIANT_TRUE);
    return raster_drawer_->Draw(raster, LayerPhase::Geography, display, tracker);
}

}  // namespace oxar::carto

// While the user pans or zooms, the blender shows the basemap layers alone and the full draw is left out.

#include "map/layer_tree.h"
#include "map/map.h"
#include "mapview/draw_log.h"
#include "mapview/draw_scopes.h"
#include "mapview/layer_traits.h"
#include "oxar/suite/symbols.h"

namespace oxar::carto {

namespace {

constexpr int32_t kNoBackgroundColor = -1;

}  // namespace

void Map::CollectBaseMapLayers(double scale) {
    const auto blender = display_.blender;
    if (scale == draw_.last_scale_seen && blender->NeedsCollection(0) != S_OK) return;

    blender->StartCollection();
    CollectGroupBaseMapLayers(LayerList(layers_), scale);
    blender->EndCollection();
    if (const auto control = display_.screen.As<IQuickDrawControl>()) {
        control->SetHasBasemapLayers(ToVariantBool(Get(blender, &IBaseMapBlender::GetLayerCount) > 0));
    }
}

void Map::CollectGroupBaseMapLayers(const LayerList& layers, double scale) {
    for (auto next = layers.rbegin(); next != layers.rend(); ++next) {
        ILayer* const layer = *next;
        if (!IsLayerShownAtScale(layer, scale) || !SupportsPhase(layer, LayerPhase::Geography)) continue;

        const auto basemap = As<IBasemapLayer>(layer);
        if (!basemap) {
            CollectGroupBaseMapLayers(MembersOf(layer), scale);
            continue;
        }
        VARIANT_BOOL blended = VARIANT_TRUE;
        basemap->GetBlended(&blended);
        if (!blended) continue;
        display_.blender->AddLayer(layer);
        if (const auto binding = As<IBasemapBinding>(layer)) {
            binding->SetBlendClip(IsClipLayer(layer) ? nullptr : clip_.geometry.Get());
        }
    }
}

bool Map::QuickDrawBaseMapLayers(OLE_HANDLE dc, ITrackCancel* tracker) {
    IScreenDisplay* const screen = display_.screen;
    if (!Get(As<IQuickDraw>(screen), &IQuickDraw::GetQuickDrawing)) return false;

    const PerformanceScope timing("Map::QuickDrawBaseMapLayers", "QuickDrawBaseMapLayers");
    const auto blender = display_.blender;
    const auto quick_blender = blender.As<IBlenderQuickDraw>();
    if (quick_blender) quick_blender->SetQuickDrawing(VARIANT_TRUE);
    const double scale = draw_.last_scale_seen = MapScale();
    const int32_t hint = GetBlendHint();
    VARIANT_BOOL go = VARIANT_TRUE;

    if (blender->Prepare(screen, dc, hint, scale, reference_.current, &go) != S_FALSE) {
        PresentKeptImage();
        return true;
    }

    const auto blend_onto = [&](OLE_HANDLE target) {
        blender->DrawLayers(screen, target, hint, scale, tracker, VARIANT_TRUE, reference_.current, &go);
    };
    if (IsMemoryDeviceContext(dc)) {
        blend_onto(dc);
    } else {
        bool drew_into_composite = false;
        {
            const FullDrawScope full_draw(screen);
            const OLE_HANDLE composite_dc = CompositeDeviceContext(screen);
            const DrawingScope drawing(screen, composite_dc);
            blend_onto(composite_dc);
            FireAfterDraw(screen, ViewPhase::Foreground);
            drew_into_composite = Get(screen, &IDisplay::GetDeviceContext) == composite_dc;
        }
        if (drew_into_composite) PresentCompositeCache(dc);
        if (quick_blender) quick_blender->SetTargetDeviceContext(dc);
    }
    if (quick_blender) quick_blender->SetQuickDrawing(VARIANT_FALSE);
    return true;
}

void Map::PresentKeptImage() {
    IScreenDisplay* const screen = display_.screen;
    const auto blender = display_.blender;
    if (const auto control = As<IQuickDrawControl>(screen)) control->BeforeKeptImage();
    {
        const FullDrawScope full_draw(screen);
        FireForegroundNotice(CompositeDeviceContext(screen));
    }
    blender->PresentImage(screen, CompositeDeviceContext(screen));
}

int32_t Map::GetBlendHint() const {
    const auto fill = Get(frame_.background.As<ISymbolBackground>(), &ISymbolBackground::GetFillSymbol);
    if (const auto color = Get(fill, &IFillSymbol::GetColor)) return static_cast<int32_t>(Get(color, &IColor::GetRgb));
    const auto screen = display_.screen.As<IScreenDisplay2>();
    return screen ? static_cast<int32_t>(Get(screen, &IScreenDisplay2::GetBackgroundColor)) : kNoBackgroundColor;
}

}  // namespace oxar::carto

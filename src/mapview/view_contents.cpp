// Emptying the view, asking what is at a point of it, and choosing the layer that takes new graphics.

#include "map/data_sources.h"
#include "map/layer_tree.h"
#include "map/map.h"
#include "oxar/suite/geometry_helpers.h"
#include "oxar/suite/layer_options.h"
#include "oxar/suite/point_handlers.h"
#include "platform/kernos/activation.h"
#include "resources/texts.h"

namespace oxar::carto {

namespace {

constexpr double kTipTolerancesPerWidth = 200;
constexpr int16_t kClipShapeKindAfterClearing = 1;

/// The best offer so far.
struct Candidate {
    static constexpr int32_t kWorstPriority = 100;

    ComPtr<IUnknown> offer;
    int32_t priority = kWorstPriority;

    void Consider(const ComPtr<IUnknown>& other, int32_t other_priority) {
        if (other && other_priority < priority) *this = {other, other_priority};
    }
};

}  // namespace

HRESULT Map::ClearView() {
    document_.description.clear();
    extents_.full_override.Reset();
    reference_.current.Reset();
    clip_.shape_settings = {};
    clip_.shape_settings.kind = kClipShapeKindAfterClearing;

    ClearLayers();
    RemoveAllStandaloneTables();
    ClearMapSurrounds();
    RemoveAllBookmarks();
    extents_.history->Reset();
    output_.preset_raster_phase = ViewPhase::None;
    output_.preset_raster_layer = 0;

    FireEvent(this, &IActiveViewEvents::OnContentsCleared);
    return S_OK;
}

HRESULT Map::ClearLayersAndNotify() {
    ClearLayers();
    NotifyBlender();
    return S_OK;
}

HRESULT Map::BeforeContentsChange() {
    return S_OK;
}

HRESULT Map::NotifyContentsChanged() {
    return FireMapEvent(MapEventId::ContentsChanged, Variant());
}

HRESULT Map::AfterContentsChange() {
    return S_OK;
}

HRESULT Map::GetTipText(double x, double y, BSTR* text) {
    OXAR_CLEAR_OUT(text);
    const auto transformation = Transformation();
    if (!transformation) return E_FAIL;

    WKSPoint on_map{x, y};
    POINT on_device{};
    transformation->TransformPoints(&on_map, &on_device, 1, TransformOption::MapToDevice);
    if (IsOverCredits(on_device.x, on_device.y)) return CopyOut(LoadText(TextId::ShowCreditsTip), text);

    const double tolerance =
        BoundsOf(Get(transformation, &IDisplayTransformation::GetFittedBounds)).Width() / kTipTolerancesPerWidth;
    const double scale = MapScale();
    for (const auto& layer : LayerList(layers_)) {
        if (!IsLayerShownAtScale(layer, scale) || !Get(layer, &ILayer::GetShowTips)) continue;
        const auto tips = layer.As<ILayerTip>();
        *text = (tips ? Get(tips, &ILayerTip::GetTipOnDisplay, display_.screen, x, y, tolerance)
                      : Get(layer, &ILayer::GetTipText, x, y, tolerance))
                    .Detach();
        if (*text) break;
    }
    return S_OK;
}

HRESULT Map::PickHandlerAtPoint(double x, double y, IUnknown** handler) {
    OXAR_CLEAR_OUT(handler);
    const auto elements =
        Get(this, &IGraphicsContainer::LocateElements, MakePoint({x, y}, reference_.current), GetTwoPointDistance());

    Candidate for_elements;
    Candidate for_map;
    CategoryMgr handlers(CATID_PointHandlers);
    const auto ask = [&](IPointHandler* next) {
        const int32_t priority = Get(next, &IPointHandler::GetPriority);
        if (elements) elements->Reset();  // an earlier handler may have walked them
        if (const auto offer = elements ? Get(next, &IPointHandler::OfferFor, elements) : nullptr) {
            for_elements.Consider(offer, priority);
        } else {
            for_map.Consider(Get(next, &IPointHandler::OfferFor, AsUnknown()), priority);
        }
        return S_OK;
    };
    // Handlers are add-ins: one that throws offers nothing, and the others are still asked.
    while (const auto next = handlers.CreateNext<IPointHandler>()) Guarded([&] { return ask(next); });
    return (for_elements.offer ? for_elements : for_map).offer.CopyTo(handler);
}

HRESULT Map::GetBasicGraphicsLayer(IGraphicsLayer** layer) {
    return graphics_.basic.CopyTo(layer);
}

HRESULT Map::QueryActiveGraphicsLayer(ILayer** layer) {
    return As<ILayer>(GetActiveGraphicsLayer()).CopyTo(layer);
}

HRESULT Map::SetActiveGraphicsLayer(ILayer* layer) {
    if (!layer) return E_POINTER;
    const auto next = As<IGraphicsLayer>(layer);
    if (next && !CanHoldGraphics(layer)) return E_FAIL;

    const auto former = graphics_.active;
    const auto former_selection = former.As<IGraphicsContainerSelect>();
    const auto selected = Get(former_selection, &IGraphicsContainerSelect::GetSelectedElements);
    if (former_selection) former_selection->UnselectAllElements();

    graphics_.active = next;
    if (const auto selection = next.As<IGraphicsContainerSelect>(); selection && selected) {
        selection->UnselectAllElements();
        selection->SelectElements(selected);
    }
    FireEvent(this, &IMapEvents2::OnActiveGraphicsLayerChanged, former, next);
    return S_OK;
}

}  // namespace oxar::carto

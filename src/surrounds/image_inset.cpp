/*
 * Draws a close-up of a raster layer with its control points, or of the map when no image layer is
 * set. Draw settles the extent and the frame first, and then either builds layers over copies of
 * the raster and its renderer or has the map view output itself. Those layers live for one draw,
 * so the image layer keeps its own extent and renderer.
 */
#include "surrounds/image_inset.h"

#include "oxar/com/scope.h"
#include "oxar/suite/geodatabase.h"
#include "oxar/suite/labeling.h"
#include "oxar/suite/layer_options.h"
#include "oxar/suite/raster.h"
#include "oxar/suite/renderers.h"
#include "oxar/suite/workspaces.h"

namespace oxar::carto {
namespace {

constexpr const WCHAR* kControlPointWorkspace = u"MemWS";
constexpr const WCHAR* kControlPointClass = u"georef_cps";

/// A copy of the layer's raster that is limited to `area`; null when the layer has no such raster.
ComPtr<IRaster> CutRaster(IRasterLayer* layer, IEnvelope* area) {
    // The extent is set on a clone, so the layer's own raster is not cut. The clone comes from a
    // different property than the raster that holds the resampling method, which is why that
    // method is carried over by hand.
    const auto original = Get(layer, &IRasterLayer::GetRaster).As<IRasterResampling>();
    const auto copy = CloneOf(Get(As<IRasterLayer2>(layer), &IRasterLayer2::GetRasterObject));
    const auto resampling = copy.As<IRasterResampling>();
    const auto properties = copy.As<IRasterProperties>();
    if (!original || !resampling || !properties) return nullptr;

    resampling->SetResampling(Get(original, &IRasterResampling::GetResampling));
    properties->SetExtent(area);
    return copy.As<IRaster>();
}

ComPtr<IRasterRenderer> CopyRenderer(IRasterLayer* layer) {
    const auto renderer = Get(layer, &IRasterLayer::GetRenderer);
    if (!renderer) return nullptr;
    // Runs before the copy is made, so that the copy starts from the updated state.
    renderer->Update();
    ComPtr<IUnknown> copy;
    CloneViaMemoryStream(renderer, copy.Put());
    return copy.As<IRasterRenderer>();
}

void CopyEffects(ILayer* source, ILayer* target) {
    const auto from = As<ILayerEffects>(source);
    const auto to = As<ILayerEffects>(target);
    if (!from || !to) return;
    to->SetEffectsEnabled(VARIANT_TRUE);
    to->SetBrightness(Get(from, &ILayerEffects::GetBrightness));
    to->SetContrast(Get(from, &ILayerEffects::GetContrast));
    to->SetTransparency(Get(from, &ILayerEffects::GetTransparency));
}

/// Outside a map there is no label pass, so the layer's labels are placed here, on their own.
void PlaceLabels(ILabelledLayer* layer, IDisplay* display, ITrackCancel* tracker) {
    const auto classes = Get(layer, &ILabelledLayer::GetLabelClasses);
    const auto engine = Create<ILabelEngine>(CLSID_LabelEngine);
    if (!classes || !engine) return;
    std::vector<ComPtr<ILabelClass>> members;
    // The loop asks for no count and ends at the first index for which GetItem returns something
    // other than S_OK.
    for (int32_t index = 0;; ++index) {
        ComPtr<ILabelClass> member;
        if (classes->GetItem(index, member.Put(), nullptr, nullptr) != S_OK) break;
        members.push_back(std::move(member));
    }
    // The classes know their layer only while labels are placed. They were gathered beforehand so
    // that the same list can clear the link again on each way out, an exception included.
    for (ILabelClass* member : members) member->SetLayer(layer);
    const ScopeExit release([&] {
        for (ILabelClass* member : members) member->SetLayer(nullptr);
    });
    engine->PlaceLabels(display, classes, /*barriers=*/nullptr, /*engine_settings=*/nullptr, tracker);
}

}  // namespace

HRESULT ImageInset::PutLive(VARIANT_BOOL live) {
    live_ = live;
    // Switching in either direction resets the scale to 1.
    inset_scale_ = 1;
    if (!live) NoteCenter();
    FireSurroundChanged();
    return S_OK;
}

/// An extent that shows any of the limit extent is left alone.
void ImageInset::ApplyLimit() {
    // With a limit from 0 to 10 along both axes, an extent from 20 to 30 is replaced and one from
    // 5 to 30 stays. The replacement is a copy, so later widening of the inset extent does not
    // alter the limit.
    if (BoundsOf(inset_extent_).Intersects(BoundsOf(limit_extent_))) return;
    if (auto limit = CloneOf(limit_extent_)) inset_extent_ = std::move(limit);
}

void ImageInset::TakeMapExtent() {
    // Without a view or an extent the earlier inset extent stays.
    if (auto extent = Get(MapView(), &IActiveView::GetExtent)) inset_extent_ = std::move(extent);
}

HRESULT ImageInset::Draw(IDisplay* display, ITrackCancel* tracker, IEnvelope* bounds) {
    if (!display || !bounds) return E_INVALIDARG;
    const auto view = MapView();
    if (!view) return E_FAIL;

    return Guarded([&] {
        FireBeforeDraw(display);
        // In a window, a live inset takes the map's extent before the display is told what to
        // show; in the other order the window would lag one draw behind. On a page both steps are
        // left out.
        if (!IsPage(display)) {
            if (IsLive()) TakeMapExtent();
            if (const auto own = Get(display, &IDisplay::GetTransformation)) own->SetVisibleBounds(inset_extent_);
        }
        // Must come before the drawing: DrawImage widens the extent to this frame, and DrawMap
        // outputs into it.
        TakeFrame(display, bounds);

        // Lives until the lambda returns, so the sinks of the after-draw event still meet the
        // inset's reference scale, and a failed image draw restores the earlier one too.
        const ReferenceScaleScope reference_scale(BoundMap(), reference_scale_);
        if (image_layer_) {
            OXAR_RETURN_IF_FAILED(DrawImage(display, tracker));
            OXAR_RETURN_IF_FAILED(DrawControlPoints(display, tracker));
        } else {
            DrawMap(display, tracker);
        }
        FireAfterDraw(display);
        // This is the centre of the map view's extent, which can differ from the centre of the
        // inset extent.
        view_center_ = Get(Get(view, &IActiveView::GetExtent).As<IArea>(), &IArea::GetCentroid);
        return S_OK;
    });
}

HRESULT ImageInset::DrawImage(IDisplay* display, ITrackCancel* tracker) {
    // Fitting comes first, so that the raster is cut to the widened extent and fills the frame.
    FitExtentToFrame();
    const auto image = image_layer_.As<IRasterLayer>();
    const auto raster = CutRaster(image, inset_extent_);
    const auto renderer = CopyRenderer(image);
    const auto layer = Create<IRasterLayer>(CLSID_RasterLayer);
    if (!raster || !renderer || !layer) return E_FAIL;

    layer->SetRaster(raster);
    layer->SetRenderer(renderer);
    CopyEffects(image, layer);
    layer->Draw(LayerPhase::Geography, display, tracker);
    return S_OK;
}

HRESULT ImageInset::DrawControlPoints(IDisplay* display, ITrackCancel* tracker) const {
    const auto factory = Create<IWorkspaceFactory>(CLSID_MemoryWorkspaceFactory);
    const auto workspace =
        Get(factory, &IWorkspaceFactory::Open, BString(kControlPointWorkspace), OLE_HANDLE{}).As<IFeatureWorkspace>();
    if (!workspace) return E_FAIL;

    // There are no control points until the user has set the first.
    const auto points = Get(workspace, &IFeatureWorkspace::OpenFeatureClass, BString(kControlPointClass));
    if (!points) return S_OK;

    const auto layer = Create<ILabelledLayer>(CLSID_FeatureLayer);
    const auto renderer = Create<ISimpleRenderer>(CLSID_SimpleRenderer);
    if (!layer || !renderer) return E_FAIL;
    layer->SetFeatureClass(points);
    renderer->SetSymbol(control_point_symbol_);
    layer->SetRenderer(renderer.As<IFeatureRenderer>());
    layer->SetShowLabels(VARIANT_TRUE);
    // Symbols go first and annotation after them, so that the later pass lands on top.
    layer->Draw(LayerPhase::Geography, display, tracker);
    layer->Draw(LayerPhase::Annotation, display, tracker);
    if (Get(layer, &ILabelledLayer::GetShowLabels)) PlaceLabels(layer, display, tracker);
    return S_OK;
}

}  // namespace oxar::carto

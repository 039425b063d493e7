/*
 * Blends the collected layers into a bitmap of its own and paints that bitmap on the device
 * contexts it is given, so that a later draw can reuse the picture. Collecting fills the layer
 * list, Prepare tells whether the kept picture still fits, DrawLayers blends anew, and
 * PresentImage paints what is kept. They meet in one flag, image_is_whole_: a change of the layers
 * clears it, and only a draw that ran uncancelled and was asked to keep its image sets it.
 */
#include "suite/display/blender.h"

#include "oxar/suite/cancel.h"
#include "oxar/suite/time.h"
#include "suite/display/canvas.h"

namespace oxar::suite {
namespace {

bool GoesOn(ITrackCancel* tracker) {
    // Without a tracker nothing can cancel, so the drawing goes on.
    return !tracker || Get(tracker, &ITrackCancel::CheckContinue);
}

}  // namespace

HRESULT BaseMapBlender::StartCollection() {
    layers_.clear();
    collected_ = false;
    return ForgetImage();
}

HRESULT BaseMapBlender::AddLayer(ILayer* layer) {
    if (!layer) return E_INVALIDARG;
    layers_.emplace_back(layer);
    return ForgetImage();
}

HRESULT BaseMapBlender::ForgetImage() {
    image_is_whole_ = false;
    return S_OK;
}

HRESULT BaseMapBlender::Prepare(IDisplay* display, OLE_HANDLE dc, int32_t background, double, ISpatialReference*,
                                VARIANT_BOOL* go) {
    OXAR_RETURN_IF_FAILED(CopyOut(true, go));
    // The target counts too: once AfterFullDraw has set it to 0, a real device context gets
    // S_FALSE until SetTargetDeviceContext names it again.
    const bool current = image_is_whole_ && dc == target_ && background == image_background_ &&
                         image_view_.ShowsSameAs(ViewportOf(display));
    return current ? S_OK : S_FALSE;
}

HRESULT BaseMapBlender::DrawLayers(IDisplay* display, OLE_HANDLE dc, int32_t background, double, ITrackCancel* tracker,
                                   VARIANT_BOOL keep_image, ISpatialReference* reference, VARIANT_BOOL* go) {
    OXAR_CLEAR_OUT(go);
    if (!display) return E_INVALIDARG;
    last_result_ = Guarded([&] { return Blend(display, background, tracker, reference); });
    OXAR_RETURN_IF_FAILED(last_result_);
    image_.PaintOn(dc, image_view_.Frame(), image_view_.Frame());
    *go = ToVariantBool(GoesOn(tracker));
    // A cancelled draw is still painted above, but not kept, since layers may be missing from it.
    image_is_whole_ = *go && keep_image;
    return S_OK;
}

HRESULT BaseMapBlender::Blend(IDisplay* display, int32_t background, ITrackCancel* tracker,
                              ISpatialReference* reference) {
    // Cleared before any step can fail, so that PresentImage refuses a half-made picture.
    image_is_whole_ = false;
    image_view_ = ViewportOf(display);
    image_background_ = background;
    const OLE_HANDLE dc = image_.Open(image_view_.Frame());
    if (!dc) return E_OUTOFMEMORY;
    // A negative background stands for no colour: the bitmap is cleared, not filled.
    background < 0 ? image_.Clear() : image_.Fill(static_cast<OLE_COLOR>(background));

    ComPtr<IDisplay> offscreen;
    OXAR_RETURN_IF_FAILED(Create(CLSID_PlainDisplay, offscreen));
    OXAR_RETURN_IF_FAILED(offscreen->SetTransformation(Get(display, &IDisplay::GetTransformation)));
    // The layers are handed only the offscreen display, so the time has to be carried over to it.
    offscreen.As<IDisplayTime>()->SetTimeValue(Get(As<IDisplayTime>(display), &IDisplayTime::GetTimeValue));
    OXAR_RETURN_IF_FAILED(offscreen->StartDrawing(dc, kNoCache));
    // A copy, since a layer may make the map start a new collection. One that fails is left out of the picture.
    for (const auto& layer : std::vector(layers_)) {
        if (!GoesOn(tracker)) break;
        layer->SetSpatialReference(reference);
        layer->Draw(LayerPhase::Geography, offscreen, tracker);
    }
    return offscreen->FinishDrawing();
}

HRESULT BaseMapBlender::PresentImage(IDisplay*, OLE_HANDLE dc) {
    if (!image_is_whole_) return E_UNEXPECTED;
    const WKSEnvelope& frame = image_view_.Frame();
    image_.PaintOn(dc, frame, frame);
    // In a quick draw the map leaves it to the blender to bring the picture to the window.
    if (quick_ && target_ != dc) image_.PaintOn(target_, frame, frame);
    return S_OK;
}

}  // namespace oxar::suite

/// The base map blender.
#pragma once

#include <vector>

#include "framework/unknown.h"
#include "oxar/suite/blender.h"
#include "oxar/suite/layers.h"
#include "suite/display/screen_caches.h"

namespace oxar::suite {

/// Serves quick draws only. A full draw paints the basemap layers with all the others, so the blender keeps out of it.
class BaseMapBlender final : public Implements<Unknown, IBaseMapBlender, IBlenderQuickDraw> {
public:
    OXAR_CLASS(BaseMapBlender, CLSID_BaseMapBlender);
    using Implements::Implements;

    // IBaseMapBlender
    HRESULT NeedsCollection(int32_t force) override { return force || !collected_ ? S_OK : S_FALSE; }
    HRESULT StartCollection() override;
    HRESULT AddLayer(ILayer* layer) override;
    // From here on NeedsCollection answers S_FALSE, unless it is forced, until StartCollection
    // clears the flag.
    HRESULT EndCollection() override { return Store(collected_, true); }
    HRESULT GetLayerCount(int32_t* count) override { return CopyOut(static_cast<int32_t>(layers_.size()), count); }
    HRESULT Prepare(IDisplay* display, OLE_HANDLE dc, int32_t background, double scale, ISpatialReference* reference,
                    VARIANT_BOOL* go) override;
    HRESULT DrawLayers(IDisplay* display, OLE_HANDLE dc, int32_t background, double scale, ITrackCancel* tracker,
                       VARIANT_BOOL keep_image, ISpatialReference* reference, VARIANT_BOOL* go) override;
    HRESULT PresentImage(IDisplay* display, OLE_HANDLE dc) override;
    // The next Prepare then answers S_FALSE, so a picture from before the full draw is not taken
    // for a current one.
    HRESULT BeforeFullDraw(IDisplay*) override { return ForgetImage(); }
    // Draws nothing and leaves `go` true, so that the caller carries on.
    HRESULT DrawFromState(IDisplay*, OLE_HANDLE, int32_t, double, ITrackCancel*, ISpatialReference*,
                          VARIANT_BOOL* go) override {
        return CopyOut(true, go);
    }
    // Clears the result of the last blend; a failure can be read through GetLastResult only until
    // then.
    HRESULT AfterGeography(VARIANT_BOOL) override { return Store(last_result_, S_OK); }
    HRESULT AfterFullDraw(IDisplay*) override { return Store(target_, OLE_HANDLE{0}); }
    // Attaching and detaching both start an empty collection, so neither layers nor a picture pass
    // from one display to the next.
    HRESULT Attach(IScreenDisplay* display) override { return display ? StartCollection() : E_INVALIDARG; }
    HRESULT Detach() override { return StartCollection(); }
    HRESULT GetLastResult() override { return last_result_; }

    // IBlenderQuickDraw
    HRESULT SetQuickDrawing(VARIANT_BOOL quick) override { return Store(quick_, quick != VARIANT_FALSE); }
    HRESULT SetTargetDeviceContext(OLE_HANDLE dc) override { return Store(target_, dc); }

private:
    HRESULT ForgetImage();
    HRESULT Blend(IDisplay* display, int32_t background, ITrackCancel* tracker, ISpatialReference* reference);

    // In the order they were added, which is the order they are drawn in: later ones lie on top.
    std::vector<ComPtr<ILayer>> layers_;
    bool collected_ = false;
    bool quick_ = false;
    HRESULT last_result_ = S_OK;

    ScreenBitmap image_;
    // While this is true, the view and background below describe what the bitmap holds; Prepare
    // compares against them.
    bool image_is_whole_ = false;
    Viewport image_view_;
    int32_t image_background_ = 0;
    // Where a quick draw finally shows the picture; 0 when there is no target.
    OLE_HANDLE target_ = 0;
};

}  // namespace oxar::suite

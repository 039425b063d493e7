// Drawing the map onto a printer, an export device or a bitmap, with a display made for the one call.

#include "framework/device.h"
#include "map/map.h"
#include "mapview/draw_log.h"
#include "mapview/tracker_scopes.h"
#include "mapview/view_geometry.h"
#include "oxar/suite/geometry_helpers.h"
#include "oxar/suite/time.h"
#include "platform/os/windows.h"

namespace oxar::carto {

namespace {

/// Whether the device is a bitmap no larger than the screen, for which bands would save no memory.
bool IsScreenSizedBitmap(HDC dc, int64_t width, int64_t height) {
    // A bitmap can be selected into a memory device context but not into that of a printer, a
    // window or a metafile, so a failing SelectObject tells them apart. The former bitmap goes
    // back at once, since the probe must not be deleted while it is selected.
    const UniqueBitmap probe(CreateBitmap(1, 1, 1, 1, nullptr));
    const HGDIOBJ previous = SelectObject(dc, probe.get());
    if (!previous) return false;
    SelectObject(dc, previous);

    const HWND desktop = GetDesktopWindow();
    const HDC screen = GetDC(desktop);
    const ScopeExit release([&] { ReleaseDC(desktop, screen); });
    return width <= GetDeviceCaps(screen, HORZRES) && height <= GetDeviceCaps(screen, VERTRES);
}

void CopyDisplayTime(IDisplay* from, IDisplay* to) {
    const auto source = As<IDisplayTime>(from);
    const auto target = As<IDisplayTime>(to);
    if (!source || !target) return;
    const auto value = Get(source, &IDisplayTime::GetTimeValue);
    const auto reference = Get(source, &IDisplayTime::GetTimeReference);
    target->SetTimeReference(reference);
    target->SetTimeValue(value);
}

}  // namespace

HRESULT Map::Output(OLE_HANDLE dc, int32_t dpi, const RECT* pixel_bounds, IEnvelope* visible_bounds,
                    ITrackCancel* tracker) {
    return OutputMapToDC(ViewPhase::All, nullptr, dc, dpi, pixel_bounds, visible_bounds, tracker);
}

HRESULT Map::OutputMapToDC(ViewPhase phases, IUnknown* layer, OLE_HANDLE dc, int32_t dpi, const RECT* pixel_bounds,
                           IEnvelope* visible_bounds, ITrackCancel* tracker) {
    if (!dc || !pixel_bounds) return E_INVALIDARG;
    if (!display_.screen) return E_FAIL;
    // Refuses a call that arrives while the map is already drawing or putting out, for instance
    // from a notice handler. The frame, band and extent below are members of the map, and a nested
    // output would replace them under the running one.
    if (draw_.guard != DrawGuard::Idle) return E_PENDING;

    return Guarded([&] {
        // Both values are put back on leaving the lambda, by whichever path. Until then
        // GetOutputFrame answers with the caller's pixel bounds.
        const ScopedValue guard(draw_.guard, DrawGuard::Output);
        const ScopedValue frame(output_.frame, *pixel_bounds);
        const HDC device = FromOleHandle<HDC>(dc);

        ComPtr<ITrackCancel> used_tracker = tracker;
        // Without a tracker from the caller, an enhanced metafile gets one of its own kind, and
        // other devices share the map's own.
        if (!used_tracker) {
            used_tracker = GetObjectType(device) == OBJ_ENHMETADC ? Create<ITrackCancel>(CLSID_MetafileCancelTracker)
                                                                  : display_.own_tracker;
        }
        ResetTracker(used_tracker);
        const ScopeExit clear_progress([&] {
            if (const auto progress = used_tracker.As<ITrackerProgress>()) progress->SetProgressMessage(BString(u""));
        });

        BuildMapOverlayTexts(false);
        SyncDisplayTransformation();
        PushGeographicTransformations();
        ApplyClipOption();

        ComPtr<IDisplay> display;
        OXAR_RETURN_IF_FAILED(Create(CLSID_PlainDisplay, display));
        // A resolution of 0 stands for the device's own horizontal one.
        SetUpOutputDisplay(display, dpi != 0 ? dpi : GetDeviceDpiX(device), visible_bounds);
        return RunOutput({phases, As<ILayer>(layer), display, dc, used_tracker});
    });
}

// During an output this is the frame being drawn, which DrawBands replaces by the reduced one
// while bands run. An empty frame means that there is no output, and the frame shape of the view
// is converted to device units instead.
HRESULT Map::GetOutputFrame(RECT* frame) {
    if (!IsRectEmpty(&output_.frame)) return CopyOut(output_.frame, frame);
    const auto transformation = Transformation();
    if (!transformation) return E_FAIL;
    const auto shape = Get(transformation.As<ITransformationFrame>(), &ITransformationFrame::GetFrameShape);
    return CopyOut(GeometryToDeviceRect(shape, transformation), frame);
}

// DrawBands sets this rectangle before it draws a band, in pixels of the reduced frame, and
// restores the former value afterwards.
HRESULT Map::GetBandRectangle(RECT* band) {
    return CopyOut(output_.band, band);
}

// Bounds the height of the bands, not the choice to use them: NeedsBands compares the frame with
// output_.band_size.
HRESULT Map::SetOutputBandSize(int32_t kilobytes) {
    return Store(output_.band_kilobytes, kilobytes);
}

HRESULT Map::GetOutputBandSize(int32_t* kilobytes) {
    return CopyOut(output_.band_kilobytes, kilobytes);
}

void Map::SetUpOutputDisplay(IDisplay* display, int32_t dpi, IEnvelope* visible_bounds) const {
    const auto on_screen = Transformation();
    // The output display starts from the screen's transformation. It is then read back from the
    // display, so that the changes below go to the display's own one and the screen keeps its
    // view.
    display->SetTransformation(on_screen);
    CopyDisplayTime(display_.screen, display);

    const auto transformation = Get(display, &IDisplay::GetTransformation);
    if (const auto frame = transformation.As<ITransformationFrame>(); frame && output_.transformation_switch) {
        frame->SetFrameInches(nullptr);
    }
    display->SetSettings(Get(display_.screen, &IDisplay::GetSettings));

    ComPtr<IEnvelope> bounds = visible_bounds;
    if (!bounds) {
        // Without bounds from the caller the output shows what the screen shows. They are read
        // from the screen's transformation, which still has its own device frame.
        bounds = Get(on_screen, IsDisplayManaged() ? &IDisplayTransformation::GetFittedBounds
                                                   : &IDisplayTransformation::GetOutputBounds);
    }
    transformation->SetVisibleBounds(bounds);
    transformation->SetDeviceFrame(&output_.frame);
    transformation->SetResolution(dpi);
}

HRESULT Map::RunOutput(const OutputRequest& request) {
    // Whoever asks the map for its extent meanwhile gets that of the output.
    const auto transformation = Get(request.display, &IDisplay::GetTransformation);
    const ScopedValue extent(extents_.visible, Get(transformation, &IDisplayTransformation::GetFittedBounds));
    SnapOutputBounds(CurrentViewState().extent, extents_.visible);

    const bool banded = NeedsBands(request.phases, request.dc);
    const DrawNoticeScope notices(LayersWantingDrawNotices(), request.phases, request.display, request.tracker);
    const HRESULT drawn = Guarded([&] { return DrawOutput(request, banded); });
    // Failures are folded here: the caller gets E_FAIL if the map stops on layer failures, else
    // S_OK. A more exact code, such as the E_OUTOFMEMORY of DrawBands, does not get past this
    // line.
    return FAILED(drawn) && StopsOnLayerFailure() ? E_FAIL : S_OK;
}

void Map::SnapOutputBounds(IEnvelope* reference, IEnvelope* output) const {
    if (!reference || !output) return;
    const WKSEnvelope snapped = SnapToReference(BoundsOf(output), BoundsOf(reference), HalfPointInMapUnits());
    output->PutWKSCoords(&snapped);
}

// Bands are used if all phases are wanted, the frame exceeds the band size in at least one
// direction, some visible content must be drawn as pixels, and the target is no screen-sized
// bitmap. With a band size of 2000 by 2000, a frame of 3000 by 500 passes the size test. The
// differences are taken in 64 bits because those of two LONGs can overflow.
bool Map::NeedsBands(ViewPhase phases, OLE_HANDLE dc) {
    const int64_t width = int64_t{output_.frame.right} - output_.frame.left;
    const int64_t height = int64_t{output_.frame.bottom} - output_.frame.top;
    return phases == ViewPhase::All && (width > output_.band_size.width || height > output_.band_size.height) &&
           CollectVisibleLayers().phase != ViewPhase::None &&
           !IsScreenSizedBitmap(FromOleHandle<HDC>(dc), width, height);
}

HRESULT Map::DrawOutput(const OutputRequest& request, bool banded) {
    ComPtr<IMapFrameWriter> writer;
    if (WantsMapComments(request.display)) {
        // The writer is made once and kept for later outputs. If it cannot be made, the map is
        // still drawn, without the comments.
        if (!output_.frame_writer) Create(CLSID_MapFrameWriter, output_.frame_writer);
        writer = output_.frame_writer;
    }
    if (writer) writer->BeginMap(request.display, request.dc, this);
    // Declared ahead of the drawing so that the comment is closed on the early return for bands
    // and when drawing throws. It encloses the bands and the direct part together.
    const ScopeExit end_map([&] {
        if (writer) writer->EndMap(request.dc);
    });

    if (banded) return DrawToBands(request);
    DrawPhases(request, OutputPart::Whole);
    return S_OK;
}

// Runs once for a whole output. A banded one comes here for each band with the Image part and then
// once more with the Direct part, so whatever is not guarded by a phase test below happens on all
// those passes.
void Map::DrawPhases(const OutputRequest& request, OutputPart part) {
    BuildMapOverlayTexts(false);
    const RasterBoundary boundary = part == OutputPart::Whole ? RasterBoundary() : CollectVisibleLayers();
    // A phase must be asked for by the caller and also belong to this part. Geography can belong
    // to both parts, which then share out its layers.
    const auto selected = [&](ViewPhase phase) {
        return HasPhase(request.phases, phase) && PartDrawsPhase(part, phase, boundary);
    };
    IDisplay* const display = request.display;
    const double scale = Get(Get(display, &IDisplay::GetTransformation), &IDisplayTransformation::GetScale);
    DrawPass pass{display, request.dc, request.tracker, scale};
    if (part == OutputPart::Direct) pass.CheckContinue();  // the bands may have been cancelled

    display->SetClipGeometry(frame_.admin_geometry);
    FireAfterDraw(display, ViewPhase::BeforeDrawing);
    const DrawingScope drawing(display, request.dc);

    if (selected(ViewPhase::Background)) {
        const GdiCommentScope comment(WantsGdiComments(display), display, static_cast<ILayer*>(nullptr),
                                      ViewPhase::Background);
        DrawBackground(display);
    }
    // The background is already drawn at this point. If the cached map has served the pass, the
    // remaining phases are skipped.
    const bool tries_cache = draw_.base_map_drawing_switch == kTryCachedMapFirst && !draw_.layer_failure_switch;
    if (tries_cache && IsDrawnByCachedMap(nullptr, pass)) return;

    if (selected(ViewPhase::Geography)) {
        // A requested layer outside this part's range gives an empty range. If the bands have
        // layers 4 to 2 and layer 1 is requested, they draw no geography, and the direct part,
        // with layers 1 to 0, draws it.
        LayerRange layers = LayersOfPart(part, boundary, LayerCount());
        if (request.layer) {
            layers = layers.Only(FindTopLevelLayerIndex(request.layer));
        } else {
            caches_.full_redraw = true;
        }
        const auto log = LogDrawStep(kGeographyStep);
        DrawGeography(pass, layers);
    }
    if (selected(ViewPhase::Graphics)) {
        const auto log = LogDrawStep(kAnnotationStep);
        // A cancelled pass has go cleared. The phases from here on test it themselves, since
        // DrawGeography returns nothing that would tell.
        if (pass.go) DrawAnnotationPhase(pass);
    }
    if (selected(ViewPhase::GeoSelection) && output_.draws_selections) {
        const auto log = LogDrawStep(kSelectionStep);
        if (pass.go) DrawSelectionPhase(pass);
    }
    if (selected(ViewPhase::GraphicSelection)) {
        const auto log = LogDrawStep(kGraphicSelectionStep);
        if (pass.go) OutputGraphicSelection(pass);
    }
    if (selected(ViewPhase::Foreground)) {
        const auto log = LogDrawStep(kForegroundStep);
        // The flag holds back a single notice and is cleared by that. Because go is tested first,
        // a cancelled pass leaves it set for a later one.
        if (pass.go && !std::exchange(output_.skip_next_foreground_notice, false))
            FireAfterDraw(display, ViewPhase::Foreground);
    }
}

// The clip border is drawn regardless of the selection. The selection itself needs
// draw_next_graphic_selection, which is used up by one drawing and stays set while no selection is
// watched.
void Map::OutputGraphicSelection(const DrawPass& pass) {
    DrawClipBorder(pass.display);
    const auto selection = selection_.watched;
    if (selection && std::exchange(output_.draw_next_graphic_selection, false))
        selection->Draw(pass.display, pass.tracker);
}

// Made on first use and owned by the map; callers borrow the pointer. After a failed creation it
// is null, and the next call tries again.
IOutputOptions* Map::OutputOptions() {
    if (!output_.options) Create(CLSID_OutputOptions, output_.options);
    return output_.options;
}

// Answers false inside the bands, because ImageCommentScope switches the layer comments off in
// these same options until the bands are done.
bool Map::WantsGdiComments(IDisplay* display) {
    return !Supports<IScreenDisplay>(display) &&
           Get(OutputOptions(), &IOutputOptions::GetLayerComments) == VARIANT_TRUE;
}

bool Map::WantsMapComments(IDisplay* display) {
    return !Supports<IScreenDisplay>(display) &&
           Get(As<IOutputOptions2>(OutputOptions()), &IOutputOptions2::GetMapComments) == VARIANT_TRUE;
}

}  // namespace oxar::carto

// What a device cannot draw as vectors is drawn into a bitmap, a band at a time so that the memory stays bounded.

#include "map/map.h"
#include "mapview/draw_scopes.h"
#include "mapview/view_geometry.h"
#include "platform/kernos/messages.h"
#include "platform/vitra/kx_bitmap.h"
#include "platform/vitra/painting.h"
#include "resources/texts.h"

namespace oxar::carto {

namespace {

constexpr int kDrawingBitsPerPixel = 32;
constexpr WORD kDeviceBitsPerPixel = 24;  // opaque, as every device takes them
constexpr COLORREF kBandBackground = RGB(255, 255, 255);

/// Wraps all bands in one comment, and keeps the layers from writing theirs into the bands.
class [[nodiscard]] ImageCommentScope : Bracket {
public:
    ImageCommentScope(IOutputOptions* options, OLE_HANDLE dc)
        : options_(options), dc_(dc), comments_(Get(options, &IOutputOptions::GetLayerComments)) {
        if (!comments_) return;
        GdiCommentHelper::BeginLayer(dc_, u"Image");
        options_->SetLayerComments(VARIANT_FALSE);
    }
    ~ImageCommentScope() {
        if (!comments_) return;
        options_->SetLayerComments(comments_);
        GdiCommentHelper::EndLayer(dc_);
    }

private:
    IOutputOptions* options_;
    OLE_HANDLE dc_;
    VARIANT_BOOL comments_;
};

/// Stretches the drawn rows of a band onto their place on the device.
bool CopyBandToDevice(HBITMAP bitmap, const BandLayout& bands, int32_t band, HDC device) {
    const SIZE size = bands.BitmapSize();
    const size_t row_bytes = (static_cast<size_t>(size.cx) * kDeviceBitsPerPixel + 31) / 32 * sizeof(DWORD);
    std::vector<BYTE> pixels(row_bytes * size.cy);
    BITMAPINFO format = TopDownDib(size.cx, size.cy, kDeviceBitsPerPixel);
    GdiFlush();
    if (!GetDIBits(device, bitmap, 0, size.cy, pixels.data(), &format, DIB_RGB_COLORS)) return false;

    const RECT place = bands.DeviceRect(band);
    const int32_t rows = bands.RowsToCopy(band);
    format = TopDownDib(size.cx, rows, kDeviceBitsPerPixel);
    // A reduced row or column can reach past the frame by part of itself, and the caller's device may go on there.
    const int saved = SaveDC(device);
    const ScopeExit restore([&] { RestoreDC(device, saved); });
    const RECT frame = bands.Frame();
    IntersectClipRect(device, frame.left, frame.top, frame.right, frame.bottom);
    StretchDIBits(device, place.left, place.top, place.right - place.left, rows * bands.Reduction(), 0, 0, size.cx,
                  rows, pixels.data(), &format, DIB_RGB_COLORS, SRCCOPY);
    return true;
}

HRESULT ReportNoBandMemory(IDisplay* display) {
    const HWND window = FromOleHandle<HWND>(Get(As<IScreenDisplay>(display), &IScreenDisplay::GetWindow));
    KxMessageBox(window, LoadText(TextId::OutputBandOutOfMemory), LoadText(TextId::OutputProblemCaption));
    return E_OUTOFMEMORY;
}

}  // namespace

HRESULT Map::DrawToBands(const OutputRequest& request) {
    // The bands change the display's transformation; a second display keeps a copy of it as it was.
    ComPtr<IDisplay> keeper;
    OXAR_RETURN_IF_FAILED(Create(CLSID_PlainDisplay, keeper));
    keeper->SetTransformation(Get(request.display, &IDisplay::GetTransformation));
    const auto unbanded = Get(keeper, &IDisplay::GetTransformation);

    const HRESULT banded = DrawBands(request, unbanded);
    DrawPhases(request, OutputPart::Direct);
    return banded;
}

HRESULT Map::DrawBands(const OutputRequest& request, IDisplayTransformation* unbanded) {
    IDisplay* const display = request.display;
    const auto transformation = Get(display, &IDisplay::GetTransformation);
    const RECT frame = Get(unbanded, &IDisplayTransformation::GetDeviceFrame);
    const BandLayout bands(frame, Get(As<IBandReduction>(unbanded), &IBandReduction::GetBandReduction),
                           output_.band_kilobytes);
    if (bands.Count() == 0) return S_OK;

    const ImageCommentScope comment(OutputOptions(), request.dc);
    const ScopeExit unband([&] { display->SetTransformation(unbanded); });
    const ScopedValue reduced_frame(output_.frame, bands.ReducedFrame());
    const ScopedValue current_band(output_.band, RECT{});

    // What is drawn along the frame, such as the background, must follow the whole output and not each band.
    if (!Get(transformation.As<ITransformationFrame>(), &ITransformationFrame::GetUseFrameShape)) {
        SetFrameShape(transformation, DeviceRectToGeometry(frame, unbanded));
    }
    const SIZE size = bands.BitmapSize();
    const RECT band_frame{0, 0, size.cx, size.cy};
    transformation->SetResolution(Get(unbanded, &IDisplayTransformation::GetResolution) / bands.Reduction());
    transformation->SetDeviceFrame(&band_frame);

    KxBitmap bitmap;
    bitmap.Create(size.cx, size.cy, kDrawingBitsPerPixel);
    for (int32_t band = 0; band < bands.Count(); ++band) {
        output_.band = bands.PlaceInReducedFrame(band);
        transformation->SetVisibleBounds(DeviceRectToVisibleBounds(bands.DeviceRect(band), unbanded));
        {
            const HDC band_dc = bitmap.CreateDCW();
            if (!band_dc) return ReportNoBandMemory(display);
            const ScopeExit release([&] { bitmap.ReleaseDC(); });
            FillSolidRect(band_dc, band_frame, kBandBackground);
            DrawPhases({request.phases, request.layer, display, ToOleHandle(band_dc), request.tracker},
                       OutputPart::Image);
        }
        if (IsCancelled(request.tracker)) break;
        if (!CopyBandToDevice(bitmap.GetHandle(), bands, band, FromOleHandle<HDC>(request.dc)))
            return ReportNoBandMemory(display);
    }
    return S_OK;
}

}  // namespace oxar::carto

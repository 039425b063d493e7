/*
 * Draws a raster layer by reading its raster in blocks and painting them with cairo.
 * RasterLayer::Draw wraps the raster in an AdjustedRaster, which supplies the display's reference
 * and the layer's brightness and contrast, and passes it to the renderer. RasterRenderer::Draw
 * lays a grid of about one pixel per device unit over the drawn area, asks the wrapper for each
 * visible block and gives it to PaintBlock. The layer also hands its raster to the renderer
 * whenever either is replaced, so the two stay in step.
 */
#include "suite/layers/raster_layer.h"

#include <array>
#include <cmath>
#include <filesystem>

#include "oxar/com/errors.h"
#include "oxar/suite/cancel.h"
#include "oxar/suite/geometry_helpers.h"
#include "suite/display/canvas.h"
#include "suite/layers/raster.h"

namespace oxar::suite {
namespace {

constexpr int16_t kStreamVersion = 1;

/// The side of the pieces in which a raster is read, which bounds the memory used and the time between cancel checks.
constexpr int32_t kBlockSize = 1024;

// Applies `change` to the three low bytes and keeps the alpha byte. The result of `change` must
// not exceed 0xFF, or it would spill into the next channel.
template <class Change>
uint32_t WithChannels(uint32_t pixel, const Change& change) {
    uint32_t changed = pixel & 0xFF000000;
    for (const int shift : {0, 8, 16}) changed |= change((pixel >> shift) & 0xFF) << shift;
    return changed;
}

/// Paints pixels that are not premultiplied onto the map area that they were read for.
void PaintBlock(Canvas& canvas, const WKSEnvelope& area, int32_t width, int32_t height, std::span<uint32_t> pixels,
                bool smooth) {
    for (uint32_t& pixel : pixels) {
        const uint32_t alpha = pixel >> 24;
        // Cairo's ARGB32 expects colours already multiplied by alpha. A value of 200 at alpha 128
        // becomes (25600 + 127) / 255 = 100; at alpha 255 nothing would change, so opaque pixels
        // are passed over.
        if (alpha != 0xFF) pixel = WithChannels(pixel, [&](uint32_t value) { return (value * alpha + 127) / 255; });
    }
    // Three corners are enough to fix the matrix, and they keep any rotation of the view: a step
    // of one pixel right or down becomes a vector in device units.
    const WKSPoint origin = canvas.View().ToDevice(WKSPoint{area.XMin, area.YMax});
    const WKSPoint right = canvas.View().ToDevice(WKSPoint{area.XMax, area.YMax});
    const WKSPoint down = canvas.View().ToDevice(WKSPoint{area.XMin, area.YMin});
    const cairo_matrix_t placement = {(right.X - origin.X) / width,
                                      (right.Y - origin.Y) / width,
                                      (down.X - origin.X) / height,
                                      (down.Y - origin.Y) / height,
                                      origin.X,
                                      origin.Y};

    cairo_t* cairo = canvas.Cairo();
    // The surface uses the memory of `pixels` without copying it, so it has to be finished before
    // the caller fills the buffer again.
    cairo_surface_t* image =
        cairo_image_surface_create_for_data(reinterpret_cast<unsigned char*>(pixels.data()), CAIRO_FORMAT_ARGB32, width,
                                            height, width * static_cast<int>(sizeof(uint32_t)));
    cairo_save(cairo);
    cairo_transform(cairo, &placement);
    // Set after the transform, because cairo ties a source to the matrix in force at that moment;
    // the image then lies in pixel coordinates like the rectangle below.
    cairo_set_source_surface(cairo, image, 0, 0);
    cairo_pattern_set_filter(cairo_get_source(cairo), smooth ? CAIRO_FILTER_BILINEAR : CAIRO_FILTER_NEAREST);
    // Padded edges and a hard outline leave no seam between blocks.
    cairo_pattern_set_extend(cairo_get_source(cairo), CAIRO_EXTEND_PAD);
    cairo_set_antialias(cairo, CAIRO_ANTIALIAS_NONE);
    cairo_rectangle(cairo, 0, 0, width, height);
    cairo_fill(cairo);
    cairo_restore(cairo);
    // Finishing ends cairo's use of the borrowed pixels even if something still holds a reference
    // to the surface.
    cairo_surface_finish(image);
    cairo_surface_destroy(image);
}

/// A raster as a layer shows it: in the layer's reference, with its brightness and contrast.
class AdjustedRaster final : public Implements<Unknown, IRaster> {
public:
    // Works out the result for all 256 channel values once, so that a pixel costs three lookups.
    // Contrast spreads values around the middle, then brightness shifts them, both in percent.
    // With contrast 50 and brightness 10, 100 becomes 86.25 + 25.5, rounded to 112, and 200
    // becomes 261.75, clamped to 255.
    AdjustedRaster(IRaster* raster, ISpatialReference* reference, const LayerEffects& effects)
        : raster_(raster),
          reference_(reference),
          adjusts_(effects.enabled && (effects.brightness || effects.contrast)) {
        constexpr double kMiddle = 127.5;
        for (size_t value = 0; value < shades_.size(); ++value) {
            const double shade = (static_cast<double>(value) - kMiddle) * (1 + effects.contrast / 100.0) + kMiddle;
            shades_[value] = std::lround(std::clamp(shade + 255 * effects.brightness / 100.0, 0.0, 255.0));
        }
    }

    HRESULT ReadPixels(IEnvelope* area, int32_t width, int32_t height, uint32_t* pixels) override {
        // Just the numbers of the area are used: they are taken to be in reference_ already,
        // whatever reference the area carries.
        OXAR_RETURN_IF_FAILED(raster_->ReadPixels(MakeEnvelope(BoundsOf(area), reference_), width, height, pixels));
        if (!adjusts_) return S_OK;
        for (uint32_t& pixel : std::span(pixels, static_cast<size_t>(width) * height)) {
            pixel = WithChannels(pixel, [&](uint32_t value) { return shades_[value]; });
        }
        return S_OK;
    }

private:
    ComPtr<IRaster> raster_;
    ComPtr<ISpatialReference> reference_;
    bool adjusts_;
    std::array<uint32_t, 256> shades_{};
};

}  // namespace

HRESULT RasterRenderer::Draw(IRaster* raster, LayerPhase phase, IDisplay* display, ITrackCancel* tracker) {
    // A raster passed in goes before the one set on the renderer; this is how the layer's adjusted
    // raster gets used.
    const ComPtr<IRaster> source = raster ? raster : raster_.Get();
    if (!source || !display) return E_POINTER;
    if (phase != LayerPhase::Geography) return S_OK;
    Canvas canvas(display);
    if (!canvas) return E_UNEXPECTED;
    // This is the renderer's own transparency. The layer's scope is still open around it when
    // RasterLayer::Draw is the caller.
    const SeeThroughScope see_through(canvas, LayerEffects{.transparency = transparency_}.Opacity());

    // One raster pixel to a device unit, on a grid that is upright on the map.
    const auto reference =
        Get(Get(display, &IDisplay::GetTransformation), &IDisplayTransformation::GetSpatialReference);
    // The grid starts at the corner of all that is drawn, the hidden margin too, so a piece of a picture reads the
    // same blocks as the whole.
    const WKSEnvelope all = canvas.View().ToMap(canvas.Area());
    const double cell = canvas.View().MapPerDevice();
    // The small allowance absorbs rounding: 1024.0000001 cells make 1024 columns and not 1025,
    // while 1024.5 still make 1025.
    const auto cells = [&](double length) { return static_cast<int32_t>(std::ceil(length / cell - 1e-6)); };
    const int32_t columns = cells(all.Width());
    const int32_t rows = cells(all.Height());

    std::vector<uint32_t> pixels;
    for (int32_t top = 0; top < rows; top += kBlockSize) {
        // A cancelled draw reads no further blocks and still returns S_OK, with the finished
        // blocks left on the canvas.
        for (int32_t left = 0; left < columns && !IsCancelled(tracker); left += kBlockSize) {
            // Blocks at the right and lower edges are smaller: 2500 columns are read as 1024, 1024
            // and 452.
            const int32_t width = std::min(kBlockSize, columns - left);
            const int32_t height = std::min(kBlockSize, rows - top);
            // Rows count down from YMax. With YMax 500, a cell of 2 and 100 rows, the first block
            // spans 300 to 500.
            const WKSEnvelope block{all.XMin + left * cell, all.YMax - (top + height) * cell,
                                    all.XMin + (left + width) * cell, all.YMax - top * cell};
            if (!canvas.IsVisible(block)) continue;
            pixels.resize(static_cast<size_t>(width) * height);
            OXAR_RETURN_IF_FAILED(source->ReadPixels(MakeEnvelope(block, reference), width, height, pixels.data()));
            PaintBlock(canvas, block, width, height, pixels, smooth_);
        }
    }
    return S_OK;
}

HRESULT RasterLayer::GetValid(VARIANT_BOOL* valid) {
    // Valid means that the raster can give its extent. For a Raster this opens the file if it is
    // not open yet.
    return CopyOut(Get(this, &IGeoDataset::GetExtent) != nullptr, valid);
}

HRESULT RasterLayer::GetSupportedDrawPhases(int32_t* phases) {
    return CopyOut(static_cast<int32_t>(LayerPhase::Geography), phases);
}

HRESULT RasterLayer::GetSpatialReference(ISpatialReference** reference) {
    return Get(raster_.As<IRasterProperties>(), &IRasterProperties::GetSpatialReference).CopyTo(reference);
}

HRESULT RasterLayer::GetExtent(IEnvelope** extent) {
    return Get(raster_.As<IRasterProperties>(), &IRasterProperties::GetExtent).CopyTo(extent);
}

HRESULT RasterLayer::GetArrangeKey(double* key) {
    // Feature layers go by their geometry type; a raster would hide any of them.
    return CopyOut(static_cast<double>(GeometryType::Mixed) + 1, key);
}

HRESULT RasterLayer::Draw(LayerPhase phase, IDisplay* display, ITrackCancel* tracker) {
    if (!display) return E_POINTER;
    if (phase != LayerPhase::Geography) return S_OK;
    if (!raster_) return ReportError(E_FAIL, u"the layer has no raster");
    Canvas canvas(display);
    if (!canvas) return E_UNEXPECTED;
    const SeeThroughScope see_through(canvas, settings_.effects.Opacity());
    // The wrapper lives for this one draw, so changed effects or another display reference apply
    // at the next one.
    return renderer_->Draw(Make<AdjustedRaster>(raster_, ReferenceFor(display), settings_.effects), phase, display,
                           tracker);
}

HRESULT RasterLayer::SetRaster(IRaster* raster) {
    raster_ = raster;
    return renderer_->SetRaster(raster);
}

// Null is refused because the other methods call renderer_ without testing it.
HRESULT RasterLayer::SetRenderer(IRasterRenderer* renderer) {
    if (!renderer) return E_POINTER;
    renderer_ = renderer;
    return renderer_->SetRaster(raster_);
}

HRESULT RasterLayer::OpenFile(BSTR path) {
    const auto raster = Make<Raster>();
    // Opened before it replaces anything, so a failure leaves the layer's raster and name as they
    // were.
    OXAR_RETURN_IF_FAILED(raster->Open(View(path)));
    // A name that is already set is kept; otherwise "dem.tif" gives "dem".
    if (settings_.name.empty()) settings_.name = ToUtf16(std::filesystem::path(ToUtf8(View(path))).stem().string());
    return SetRaster(raster);
}

HRESULT RasterLayer::SaveContents(IStream* stream) {
    // LoadContents reads in this same order, so a change to one needs a change to the other.
    return StreamWriter(stream).Write(kStreamVersion, raster_, renderer_).Result();
}

HRESULT RasterLayer::LoadContents(IStream* stream) {
    StreamReader in(stream);
    in.ReadVersion(kStreamVersion);
    const auto renderer = in.Read(raster_).Get<ComPtr<IRasterRenderer>>();
    // The renderer is saved without its raster. SetRenderer passes on the one just read, which is
    // why the raster comes first in the stream.
    return in.Ok() ? SetRenderer(renderer) : in.Result();
}

}  // namespace oxar::suite

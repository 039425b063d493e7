/*
 * Draws a page through a device context onto a cairo surface and writes the result to a file only
 * on saving. StartPage makes the surface and the context, the caller draws, FinishPage closes the
 * context and reports drawing errors, and Save encodes what is there. PDF and SVG output streams
 * into a string, while PNG and JPEG are cropped from an image in memory. A PDF repeats the first
 * two steps on one surface for each further page.
 */
#include "suite/output/output_document.h"

#include <cairo-pdf.h>
#include <cairo-svg.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <system_error>
#include <thread>
#include <vector>

#include "oxar/com/errors.h"
#include "oxar/suite/units.h"
#include "platform/kernos/files.h"
#include "platform/os/gdi.h"
#include "platform/os/large_pages.h"
#include "suite/display/parallel_painter.h"
#include "suite/display/svg_text.h"
#include "suite/output/image_codec.h"
#include "suite/output/png_file.h"

namespace oxar::suite {
namespace {

HRESULT ToResult(cairo_status_t status) {
    if (status == CAIRO_STATUS_SUCCESS) return S_OK;
    if (status == CAIRO_STATUS_INVALID_SIZE) return ReportError(E_INVALIDARG, u"The picture is too large.");
    return ReportError(status == CAIRO_STATUS_NO_MEMORY ? E_OUTOFMEMORY : E_FAIL,
                       std::string("The output cannot be drawn: ") + cairo_status_to_string(status));
}

// Cairo calls this from C code, through which no exception may pass. A failure becomes a cairo
// status instead, which stays on the surface until ToResult reads it.
cairo_status_t Append(void* text, const unsigned char* bytes, unsigned int count) {
    const HRESULT result = Guarded([&] {
        static_cast<std::string*>(text)->append(reinterpret_cast<const char*>(bytes), count);
        return S_OK;
    });
    return SUCCEEDED(result) ? CAIRO_STATUS_SUCCESS : CAIRO_STATUS_NO_MEMORY;
}

/// Marks an image whose memory was prepared opaque white beforehand, which frees it.
const cairo_user_data_key_t kPreparedWhite{};
constexpr uint8_t kWhiteBytes = 0xFF;

/// Pictures from this size up are painted on several threads.
constexpr size_t kPaintSlice = size_t{16} << 20;
constexpr unsigned kMostPainters = 8;

/// Paints a new picture opaque white. In a large one the kernel's clearing of each page at its first touch costs more
/// than the painting, so the picture is painted in slices on several threads, which clear their pages side by side.
void PaintWhite(cairo_t* cairo, cairo_surface_t* surface) {
    // A surface that is no image counts as size 0, which gives no painters and leads to the plain
    // cairo path below.
    const size_t size = cairo_surface_get_type(surface) == CAIRO_SURFACE_TYPE_IMAGE
                            ? size_t(cairo_image_surface_get_stride(surface)) * cairo_image_surface_get_height(surface)
                            : 0;
    // Below 32 MiB this gives fewer than two painters. The number of processors may be reported as
    // 0 when it is unknown, which also ends in the plain path.
    const unsigned painters =
        std::min<size_t>({size / kPaintSlice, kMostPainters, std::thread::hardware_concurrency()});
    if (painters < 2 || cairo_image_surface_get_format(surface) != CAIRO_FORMAT_ARGB32) {
        cairo_save(cairo);
        cairo_set_source_rgb(cairo, 1, 1, 1);
        cairo_paint(cairo);
        cairo_restore(cairo);
        return;
    }
    // Cairo must finish its pending drawing before the memory is written directly, and must be
    // told afterwards that the pixels have changed.
    cairo_surface_flush(surface);
    unsigned char* const data = cairo_image_surface_get_data(surface);
    // The share is rounded up to a whole number of slices. For 100 MiB and 6 painters, a sixth is
    // 16.7 MiB and becomes 32 MiB, so four threads paint 32, 32, 32 and 4 MiB.
    const size_t share = (size / painters + kPaintSlice - 1) / kPaintSlice * kPaintSlice;
    std::vector<std::jthread> threads;
    for (size_t start = 0; start < size; start += share) {
        // Every byte of opaque white is 255, whatever its channel.
        const auto paint = [=] { std::memset(data + start, 0xFF, std::min(share, size - start)); };
        try {
            threads.emplace_back(paint);
        } catch (const std::system_error&) {
            // When no further thread can be started, this one paints the slice itself, so no part
            // stays unpainted.
            paint();
        }
    }
    // Destroying a jthread joins it, so all slices are painted before cairo may use the surface
    // again.
    threads.clear();
    cairo_surface_mark_dirty(surface);
}

}  // namespace

cairo_surface_t* OutputDocument::CreateSurface() {
    // The image holds the device from its origin on, so that blits find the pixels where they are drawn, and a hidden
    // margin around that, which the device context keeps; it is cropped in the end.
    if (!IsVector(format_)) {
        margin_ = HiddenMargin::Around(pixels_.right, pixels_.bottom);
        const int width = margin_.HeldWidth(pixels_.right);
        const int height = margin_.HeldHeight(pixels_.bottom);
        const int stride = cairo_format_stride_for_width(CAIRO_FORMAT_ARGB32, width);
        cairo_surface_t* image = nullptr;
        // A block taken here is white already. Attached under the key, it is freed together with
        // the surface, and the key also tells StartPage to skip the painting.
        if (void* const block = TakePreparedBlock(size_t(stride) * height, kWhiteBytes)) {
            image = cairo_image_surface_create_for_data(static_cast<unsigned char*>(block), CAIRO_FORMAT_ARGB32, width,
                                                        height, stride);
            if (cairo_surface_set_user_data(image, &kPreparedWhite, block, std::free) != CAIRO_STATUS_SUCCESS)
                std::free(block);
        } else {
            image = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height);
            PreferLargePages(cairo_image_surface_get_data(image),
                             size_t(cairo_image_surface_get_stride(image)) * cairo_image_surface_get_height(image));
        }
        // Nothing reads the picture before it is saved.
        AllowParallelPainting(image);
        return image;
    }

    // Vector surfaces are measured in points. At 96 dots per inch a pixel is 72 / 96 = 0.75
    // points, so 800 pixels become a page 600 points wide.
    const double points_per_pixel = kPointsPerInch / dots_per_inch_;
    const double width = (pixels_.right - pixels_.left) * points_per_pixel;
    const double height = (pixels_.bottom - pixels_.top) * points_per_pixel;
    cairo_surface_t* surface = nullptr;
    if (format_ == DocumentFormat::Svg) {
        surface = cairo_svg_surface_create_for_stream(Append, &written_, width, height);
        cairo_svg_surface_set_document_unit(surface, CAIRO_SVG_UNIT_PT);
        AcceptSvgText(surface);
    } else if (surface_) {
        // A further PDF page goes on the same surface. The extra reference keeps it alive when
        // StartPage replaces its own handle with the returned one. The size must be set before
        // anything is drawn on the new page.
        surface = cairo_surface_reference(surface_.get());
        cairo_pdf_surface_set_size(surface, width, height);
    } else {
        surface = cairo_pdf_surface_create_for_stream(Append, &written_, width, height);
    }
    // Moves the pixel at the left and top bounds to the corner of the page, since a vector page
    // holds only the bounds and not the device from its origin on.
    cairo_surface_set_device_offset(surface, -pixels_.left * points_per_pixel, -pixels_.top * points_per_pixel);
    return surface;
}

HRESULT OutputDocument::StartPage(const RECT& pixels, double dots_per_inch, DeviceKind kind, OLE_HANDLE* dc) {
    // Only one page can be open at a time; FinishPage must come before the next one.
    if (dc_) return E_UNEXPECTED;
    const int width = pixels.right - pixels.left;
    const int height = pixels.bottom - pixels.top;
    if (width < 1 || height < 1) return ReportError(E_INVALIDARG, u"The output has no size.");
    if (pixels.left < 0 || pixels.top < 0) return ReportError(E_INVALIDARG, u"The pixel bounds must not be negative.");
    pixels_ = pixels;

    // A device context knows whole dots per inch only, and the map is drawn with the same.
    dots_per_inch_ = std::max(1.0, std::floor(dots_per_inch));
    // CreateSurface reads the bounds and the resolution and sets margin_ for images, so it runs
    // after the first two are stored and before HideMargin.
    surface_ = UniqueSurface(CreateSurface());
    OXAR_RETURN_IF_FAILED(ToResult(cairo_surface_status(surface_.get())));
    DeviceDescription device{kind, width, height, static_cast<int>(dots_per_inch_)};
    if (format_ == DocumentFormat::Svg) device.on_text = WriteSvgText;
    dc_.reset(CreateSurfaceDC(surface_.get(), std::move(device)));
    if (!IsVector(format_) && dc_ && !HideMargin(dc_.get(), margin_)) {
        // Without its context the page does not count as open, so HasOpenPage stays false after
        // this failure.
        dc_.reset();
        return ReportError(E_FAIL, u"The picture cannot be drawn.");
    }
    // This also catches a device context that could not be created, because dc_ is null then.
    cairo_t* const cairo = CairoContext(dc_.get());
    if (!cairo) return E_OUTOFMEMORY;

    if (!cairo_surface_get_user_data(surface_.get(), &kPreparedWhite)) PaintWhite(cairo, surface_.get());
    return CopyOut(ToOleHandle(dc_.get()), dc);
}

HRESULT OutputDocument::FinishPage() {
    cairo_t* const cairo = CairoContext(dc_.get());
    if (!cairo) return E_UNEXPECTED;
    // Only a PDF needs its page emitted here, so that the next one starts empty.
    if (format_ == DocumentFormat::Pdf) cairo_show_page(cairo);
    // After an error a context ignores all drawing: the page would be short of something.
    const cairo_status_t status = cairo_status(cairo);
    // The status had to be read first, since the cairo context belongs to the device context that
    // ends here.
    dc_.reset();
    return ToResult(status);
}

HRESULT OutputDocument::Save(const String& path) {
    // There must be a page, and it must be finished. After a PNG has been encoded the surface is
    // gone, so a second Save ends here too.
    if (!surface_ || dc_) return E_UNEXPECTED;
    if (!IsVector(format_)) return SaveImage(path);

    // Finishing makes cairo send the rest of the document through Append. Only then is written_
    // complete, and only then can the SVG text be resolved in it.
    cairo_surface_finish(surface_.get());
    OXAR_RETURN_IF_FAILED(ToResult(cairo_surface_status(surface_.get())));
    if (format_ == DocumentFormat::Svg) written_ = ResolveSvgText(surface_.get(), written_);
    return File::ReplaceAll(path, {reinterpret_cast<const BYTE*>(written_.data()), written_.size()});
}

HRESULT OutputDocument::SaveImage(const String& path) {
    cairo_surface_t* const surface = surface_.get();
    cairo_surface_flush(surface);
    auto* const memory = reinterpret_cast<uint32_t*>(cairo_image_surface_get_data(surface));
    const int row_length = cairo_image_surface_get_stride(surface) / int{sizeof(uint32_t)};
    // Skips the margin and whatever lies above and left of the bounds. With top 10, left 5, a
    // margin of 2 rows and 3 columns and rows of 1000 pixels, the first pixel is 12 * 1000 + 8 =
    // 12008. The product is taken in ptrdiff_t, as a large picture could overflow an int.
    const ImagePixels image{
        memory + ptrdiff_t{pixels_.top + margin_.rows} * row_length + pixels_.left + margin_.columns,
        pixels_.right - pixels_.left, pixels_.bottom - pixels_.top, row_length, PixelAlpha::Ignored};
    const ImageEncoding encoding{.format = format_ == DocumentFormat::Png ? ImageFormat::Png24 : ImageFormat::Jpeg,
                                 .dots_per_inch = dots_per_inch_};
    if (format_ == DocumentFormat::Png) {
        PngWriter writer;
        const auto file = writer.WriteLarge(image, encoding);
        // Frees the picture before the file is written. From here on image points at released
        // memory and must not be used.
        surface_.reset();
        if (file.size() > std::numeric_limits<int32_t>::max())
            return ReportError(E_FAIL, u"The image is too large for its format.");
        return File::ReplaceAll(path, {file.data(), file.size()});
    }
    const auto codec = Make<ImageCodec>();
    const uint8_t* bytes = nullptr;
    uint32_t size = 0;
    // The bytes are not copied, so codec has to stay alive until the file is written.
    OXAR_RETURN_IF_FAILED(codec->Encode(&image, &encoding, &bytes, &size));
    return File::ReplaceAll(path, {bytes, size});
}

}  // namespace oxar::suite

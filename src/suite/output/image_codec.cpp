/*
 * Converts between pixels and PNG or JPEG files held in memory. Encode checks the request and
 * passes it to the writer for its format; Decode tells the format from the data itself and keeps
 * the pixels in the codec.
 */
#include "suite/output/image_codec.h"

#include <limits>

#include "oxar/com/errors.h"

namespace oxar::suite {

HRESULT ImageCodec::Encode(const ImagePixels* image, const ImageEncoding* encoding, const uint8_t** bytes,
                           uint32_t* size) {
    OXAR_CLEAR_OUT(bytes);
    OXAR_CLEAR_OUT(size);
    if (!image || !encoding || !image->pixels) return E_POINTER;
    // Rows may be longer than the picture is wide, but not shorter.
    if (image->width < 1 || image->height < 1 || image->row_length < image->width) return E_INVALIDARG;
    // Relies on the order of the enumerators; those before Jpeg go to the PNG writer.
    if (encoding->format < ImageFormat::Png8 || encoding->format > ImageFormat::Jpeg) return E_INVALIDARG;

    return Guarded([&] {
        const auto file =
            encoding->format == ImageFormat::Jpeg ? jpeg_.Write(*image, *encoding) : png_.Write(*image, *encoding);
        // An empty result counts as a failure too. The limit is 2147483647 bytes, although the
        // size is returned unsigned.
        if (file.empty() || file.size() > std::numeric_limits<int32_t>::max()) {
            return ReportError(E_FAIL, u"The image is too large for its format.");
        }
        *bytes = file.data();
        *size = static_cast<uint32_t>(file.size());
        return S_OK;
    });
}

HRESULT ImageCodec::Decode(const uint8_t* bytes, uint32_t size, ImagePixels* image, ImageFormat* format) {
    OXAR_CLEAR_OUT(image);
    if (!bytes && size != 0) return E_POINTER;
    return Guarded([&] {
        const std::span file(bytes, size);
        // Whatever is not recognised as PNG is tried as JPEG.
        if (!(IsPng(file) ? ReadPng(file, decoded_) : ReadJpeg(file, decoded_))) {
            return ReportError(E_FAIL, u"The data is not a readable PNG or JPEG image.");
        }
        *image = {decoded_.pixels.data(), decoded_.width, decoded_.height, decoded_.width, PixelAlpha::Straight};
        // The caller may pass null if the format is of no interest.
        if (format) *format = decoded_.format;
        return S_OK;
    });
}

}  // namespace oxar::suite

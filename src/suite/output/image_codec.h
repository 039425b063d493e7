/// The image codec.
#pragma once

#include "framework/unknown.h"
#include "suite/output/jpeg_file.h"
#include "suite/output/png_file.h"

namespace oxar::suite {

class ImageCodec final : public Implements<Unknown, IImageCodec> {
public:
    OXAR_CLASS(ImageCodec, CLSID_ImageCodec);
    using Implements::Implements;

    HRESULT Encode(const ImagePixels* image, const ImageEncoding* encoding, const uint8_t** bytes,
                   uint32_t* size) override;
    HRESULT Decode(const uint8_t* bytes, uint32_t size, ImagePixels* image, ImageFormat* format) override;

private:
    PngWriter png_;
    // The bytes this writer returns lie in its own buffer, so they last only while this object
    // lives and until it writes the next JPEG. A caller must copy or save them before that.
    JpegWriter jpeg_;
    DecodedImage decoded_;
};

}  // namespace oxar::suite

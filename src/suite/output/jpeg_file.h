/// JPEG files, through libjpeg-turbo.
#pragma once

#include <memory>
#include <span>
#include <vector>

#include "suite/output/pixels.h"

namespace oxar::suite {

struct DestroyJpegHandle {
    void operator()(void* handle) const;
};

class JpegWriter {
public:
    /// The file's bytes, valid until the next call; none for an image that is too large for the format.
    std::span<const uint8_t> Write(const ImagePixels& image, const ImageEncoding& encoding);

private:
    ImagePixels Flattened(const ImagePixels& image, OLE_COLOR background);

    std::unique_ptr<void, DestroyJpegHandle> compressor_;
    std::vector<uint32_t> flattened_;
    std::vector<uint8_t> file_;
};

/// False when the file is no JPEG, damaged or too large.
bool ReadJpeg(std::span<const uint8_t> file, DecodedImage& image);

}  // namespace oxar::suite

/*
 * Turns rows of 32-bit pixels into a JPEG file in memory and back, through the TurboJPEG calls.
 * Writing first blends any transparency into a background colour, then compresses into a buffer
 * that the writer keeps, and last patches the resolution into the finished header. Reading checks
 * the declared size against the file's length before it allocates any pixels.
 */
#include "suite/output/jpeg_file.h"

#include <turbojpeg.h>

#include <cmath>
#include <new>

namespace oxar::suite {
namespace {

/// From this quality on, colour is kept at full resolution, for the sake of thin coloured lines.
constexpr int32_t kFullColorQuality = 90;
constexpr int32_t kLongestSide = 65500;

/// Fills in the density of the JFIF segment that heads the file; the library has no call for it.
void NoteResolution(std::span<uint8_t> file, double dots_per_inch) {
    // The JFIF segment comes right after the two-byte start marker: marker 2, length 2, name 5 and
    // version 2 bytes put the unit at 2 + 11 = 13. Both densities follow, high byte first, so 300
    // is written as 1, 44.
    constexpr size_t kUnitsOffset = 13;
    constexpr uint8_t kPerInch = 1;
    const auto density = static_cast<uint16_t>(std::lround(std::clamp(dots_per_inch, 1.0, 65535.0)));
    const auto high = static_cast<uint8_t>(density >> 8);
    const auto low = static_cast<uint8_t>(density);
    const uint8_t fields[] = {kPerInch, high, low, high, low};
    std::copy(std::begin(fields), std::end(fields), &file[kUnitsOffset]);
}

}  // namespace

void DestroyJpegHandle::operator()(void* handle) const {
    tjDestroy(handle);
}

// An image without alpha is passed through and still points at the caller's pixels. Otherwise the
// result points into flattened_, without gaps between rows, and lasts until the next call.
ImagePixels JpegWriter::Flattened(const ImagePixels& image, OLE_COLOR background) {
    if (image.alpha == PixelAlpha::Ignored) return image;
    flattened_.resize(static_cast<size_t>(image.width) * static_cast<size_t>(image.height));
    auto out = flattened_.begin();
    for (int32_t y = 0; y < image.height; ++y) {
        for (const uint32_t pixel : Row(image, y))
            *out++ = Flatten(Straighten(pixel, image.alpha), SwapRedAndBlue(background));
    }
    return {flattened_.data(), image.width, image.height, image.width, PixelAlpha::Ignored};
}

std::span<const uint8_t> JpegWriter::Write(const ImagePixels& image, const ImageEncoding& encoding) {
    if (image.width > kLongestSide || image.height > kLongestSide) return {};
    if (!compressor_) compressor_.reset(tjInitCompress());
    if (!compressor_) throw std::bad_alloc();

    const ImagePixels solid = Flattened(image, encoding.background);
    const int quality = std::clamp(encoding.jpeg_quality, 1, 100);
    const int sampling = quality >= kFullColorQuality ? TJSAMP_444 : TJSAMP_420;
    // This is the worst case for the size and sampling, so the library never needs to grow the
    // buffer, which TJFLAG_NOREALLOC forbids because a vector owns it. The call then lowers size
    // to the bytes really used.
    unsigned long size = tjBufSize(solid.width, solid.height, sampling);
    file_.resize(size);
    uint8_t* bytes = file_.data();
    if (tjCompress2(compressor_.get(), reinterpret_cast<const uint8_t*>(solid.pixels), solid.width,
                    solid.row_length * tjPixelSize[TJPF_BGRX], solid.height, TJPF_BGRX, &bytes, &size, sampling,
                    quality, TJFLAG_NOREALLOC) != 0) {
        return {};
    }
    if (encoding.dots_per_inch > 0) NoteResolution(file_, encoding.dots_per_inch);
    return {file_.data(), size};
}

bool ReadJpeg(std::span<const uint8_t> file, DecodedImage& image) {
    const std::unique_ptr<void, DestroyJpegHandle> reader(tjInitDecompress());
    int width = 0;
    int height = 0;
    int sampling = 0;
    int color_space = 0;
    if (!reader ||
        tjDecompressHeader3(reader.get(), file.data(), file.size(), &width, &height, &sampling, &color_space) != 0) {
        return false;
    }
    // Each block of 8 by 8 pixels takes at least a bit, so a short file cannot hold a huge image.
    constexpr uint64_t kMostPixelsPerByte = 64 * 8;
    const uint64_t count = static_cast<uint64_t>(width) * static_cast<uint64_t>(height);
    // A file of 1,000 bytes may declare at most 512,000 pixels. The test must precede the resize,
    // which would otherwise allocate whatever the header claims.
    if (count == 0 || count > kMaxDecodedPixels || count > file.size() * kMostPixelsPerByte) return false;

    image.pixels.resize(count);
    image.width = width;
    image.height = height;
    image.format = ImageFormat::Jpeg;
    // Warnings count as failures, so a truncated file is refused. By then the image already has
    // its new size and perhaps some rows, so only the return value tells whether it is usable.
    return tjDecompress2(reader.get(), file.data(), file.size(), reinterpret_cast<uint8_t*>(image.pixels.data()), width,
                         0, height, TJPF_BGRA, TJFLAG_STOPONWARNING | TJFLAG_LIMITSCANS) == 0;
}

}  // namespace oxar::suite

/*
 * Turns a drawn bitmap into an encoded image and hands the bytes to a sink. Write checks the sizes
 * and looks for an image of one colour, whose bytes it can take from a cache; anything else goes
 * through Encode, which first takes the background out unless the format is JPEG. The cache is
 * keyed by pixel alone, so it holds only for one size, resolution and background, and the setters
 * empty it when one of these changes.
 */
#include "platform/egress/image_io.h"

#include <algorithm>
#include <cstring>

#include "oxar/com/runtime.h"
#include "platform/egress/pixel_runs.h"
#include "platform/kernos/string.h"

namespace oxar {
namespace {

constexpr uint32_t kOpaque = 0xFF000000;
// Once this many colours are held, further ones are still written but encoded each time.
constexpr size_t kMostSolidImages = 256;

/// How an image begins: how many rows from the top are the same as the first, and whether that is all one colour.
struct Opening {
    size_t rows = 1;
    bool uniform = false;
};

Opening OpeningOf(std::span<const uint32_t> pixels, size_t width, size_t row_length) {
    const uint32_t* first_row = pixels.data();
    // Comparing the row with itself one pixel further on tests every pixel against its neighbour.
    // A width of 1 compares nothing and counts as uniform.
    Opening opening{.uniform = std::memcmp(first_row, first_row + 1, (width - 1) * sizeof *first_row) == 0};
    for (size_t start = row_length; start < pixels.size(); start += row_length, ++opening.rows) {
        if (std::memcmp(first_row, &pixels[start], width * sizeof *first_row) != 0) break;
    }
    return opening;
}

/// What was drawn on a partly covered pixel, with straight alpha.
uint32_t WithoutBackground(uint32_t pixel, uint32_t background) {
    const auto alpha = static_cast<int32_t>(pixel >> 24);
    uint32_t lifted = pixel & kOpaque;
    for (const int shift : {0, 8, 16}) {
        const auto mixed = static_cast<int32_t>(pixel >> shift & 0xFF);
        const auto behind = static_cast<int32_t>(background >> shift & 0xFF);
        // Solves the blend for the drawn colour; half of alpha is added for rounding. With alpha
        // 51, a mixed 120 over a background of 100 gives (30600 - 20400 + 25) / 51 = 200. Alpha is
        // not 0 here, because Lift handles that case itself.
        const int32_t drawn = (mixed * 255 - behind * (255 - alpha) + alpha / 2) / alpha;
        lifted |= static_cast<uint32_t>(std::clamp(drawn, 0, 255)) << shift;
    }
    return lifted;
}

// An untouched pixel becomes fully transparent. Without partial alpha, a partly covered pixel
// keeps its blended colour and becomes opaque.
uint32_t Lift(uint32_t pixel, uint32_t background, bool keeps_partial_alpha) {
    if (pixel == background) return 0;
    const uint32_t alpha = pixel & kOpaque;
    return alpha == kOpaque || alpha == 0 || !keeps_partial_alpha ? pixel | kOpaque
                                                                  : WithoutBackground(pixel, background);
}

}  // namespace

std::optional<ImageFormat> TileFormatOf(std::u16string_view word) {
    constexpr std::pair<std::u16string_view, ImageFormat> kFormats[] = {
        {u"PNG", ImageFormat::Png32},   {u"PNG8", ImageFormat::Png8}, {u"PNG24", ImageFormat::Png24},
        {u"PNG32", ImageFormat::Png32}, {u"JPEG", ImageFormat::Jpeg}, {kMixedTileFormat, ImageFormat::Png32}};
    for (const auto& [name, format] : kFormats) {
        if (EqualNoCase(name, word)) return format;
    }
    return std::nullopt;
}

void ImageIO::SetImageDimensions(int32_t width, int32_t height, double dots_per_inch) {
    if (width != width_ || height != height_ || dots_per_inch != encoding_.dots_per_inch) solid_images_.clear();
    width_ = width;
    height_ = height;
    encoding_.dots_per_inch = dots_per_inch;
}

void ImageIO::SetBackground(OLE_COLOR color) {
    if (std::exchange(encoding_.background, color) != color) solid_images_.clear();
}

HRESULT ImageIO::Write(std::span<const uint32_t> pixels, size_t row_length, ImageIODataAccess& sink, bool known_solid) {
    last_solid_.reset();
    if (width_ <= 0 || height_ <= 0 || row_length < static_cast<size_t>(width_)) return E_INVALIDARG;
    // The last row needs no padding behind it: 256 by 256 pixels in rows of 1024 take 255 * 1024 +
    // 256 = 261376. Rows without gaps must match the size exactly, as a surplus there means wrong
    // dimensions.
    const size_t extent = (static_cast<size_t>(height_) - 1) * row_length + static_cast<size_t>(width_);
    if (pixels.size() < extent || (row_length == static_cast<size_t>(width_) && pixels.size() != extent))
        return E_INVALIDARG;
    pixels = pixels.first(extent);
    std::span<const BYTE> bytes;
    const auto height = static_cast<size_t>(height_);
    const Opening opening =
        known_solid ? Opening{height, true} : OpeningOf(pixels, static_cast<size_t>(width_), row_length);
    const bool solid = opening.uniform && opening.rows == height;
    if (solid) last_solid_ = pixels[0];
    // The key is the raw pixel, fourth byte included, since the same colour with another coverage
    // is encoded differently.
    if (const auto known = solid_images_.find(pixels[0]); solid && known != solid_images_.end()) {
        bytes = known->second;
    } else {
        OXAR_RETURN_IF_FAILED(Encode(pixels, row_length, opening.rows, bytes));
        if (solid && solid_images_.size() < kMostSolidImages)
            solid_images_[pixels[0]].assign(bytes.begin(), bytes.end());
    }
    return sink.Write(bytes.data(), static_cast<uint32_t>(bytes.size())) ? S_OK : E_FAIL;
}

HRESULT ImageIO::Encode(std::span<const uint32_t> pixels, size_t row_length, size_t repeated_rows,
                        std::span<const BYTE>& bytes) {
    if (!codec_) OXAR_RETURN_IF_FAILED(Create(CLSID_ImageCodec, codec_));
    ImagePixels image{pixels.data(), width_, height_, static_cast<int32_t>(row_length), PixelAlpha::Ignored};
    // JPEG has no transparency, so it gets the drawn pixels as they are, with the background left
    // in.
    if (encoding_.format != ImageFormat::Jpeg) {
        const uint32_t background = BackgroundPixel(encoding_.background);
        const bool keeps_partial_alpha = encoding_.format != ImageFormat::Png24;
        const auto width = static_cast<size_t>(width_);
        lifted_.resize(width * static_cast<size_t>(height_));
        const auto lift = [&](uint32_t pixel) { return std::optional(Lift(pixel, background, keeps_partial_alpha)); };
        PixelRun<uint32_t> run{pixels[0], *lift(pixels[0])};
        for (size_t start = 0, row = 0; start < pixels.size(); start += row_length, row += width) {
            uint32_t* const to = &lifted_[row];
            // Rows known to repeat the first are not read again.
            if (row != 0 && row < repeated_rows * width) {
                std::memcpy(to, lifted_.data(), width * sizeof *to);
                continue;
            }
            TurnPixels(&pixels[start], width, to, run, lift);
        }
        image.pixels = lifted_.data();
        image.row_length = width_;
        image.alpha = PixelAlpha::Straight;
    }
    const BYTE* encoded = nullptr;
    uint32_t size = 0;
    OXAR_RETURN_IF_FAILED(codec_->Encode(&image, &encoding_, &encoded, &size));
    // Only a view of the codec's result, which is why Write copies the bytes it wants to keep.
    bytes = {encoded, size};
    return S_OK;
}

}  // namespace oxar

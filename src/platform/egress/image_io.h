/// Encoding the bitmaps of tiles.
#pragma once

#include <map>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

#include "oxar/com/com_ptr.h"
#include "oxar/suite/image_codec.h"

namespace oxar {

/// Where an image writer puts its bytes.
class ImageIODataAccess {
public:
    ImageIODataAccess() = default;
    ImageIODataAccess(const ImageIODataAccess&) = delete;
    ImageIODataAccess& operator=(const ImageIODataAccess&) = delete;
    virtual ~ImageIODataAccess() = default;

    virtual bool Write(const void* /*bytes*/, uint32_t /*count*/) { return false; }
    virtual bool Read(void* /*bytes*/, uint32_t /*count*/) { return false; }
    virtual bool Flush() { return false; }
    virtual bool GetSize(uint32_t* size) {
        *size = 0;
        return false;
    }
    virtual bool Reposition(uint32_t /*offset*/) { return false; }
};

inline constexpr std::u16string_view kMixedTileFormat = u"MIXED";

/// The format that a cache's word stands for, in any case; "MIXED" gives that of the tiles that show background.
std::optional<ImageFormat> TileFormatOf(std::u16string_view word);

/// The pixel 0x00RRGGBB of a colour 0x00BBGGRR.
constexpr uint32_t BackgroundPixel(OLE_COLOR color) {
    return (color & 0xFF) << 16 | (color & 0xFF00) | (color >> 16 & 0xFF);
}

/// Writes bitmaps that were filled with `BackgroundPixel` and then drawn on. Drawing blends the fourth byte like the
/// others, so it tells how much of a pixel was covered; with it the background is taken out again, and a PNG is
/// transparent, with smooth edges. A pixel whose colour changed while its fourth byte stayed 0 counts as covered.
/// A PNG tile of few colours gets a palette that gives the same pixels; others are deflated fast.
class ImageIO {
public:
    explicit ImageIO(ImageFormat format = ImageFormat::Png32, int32_t jpeg_quality = 75)
        : encoding_{.format = format, .jpeg_quality = jpeg_quality, .exact_palette = true, .fast_deflate = true} {}

    /// A resolution of 0 is not noted in the file.
    void SetImageDimensions(int32_t width, int32_t height, double dots_per_inch);
    void SetBackground(OLE_COLOR color);
    HRESULT Write(std::span<const uint32_t> pixels, ImageIODataAccess& sink) { return Write(pixels, width_, sink); }
    /// The image is a part of a larger bitmap, with `row_length` pixels from one row to the next, so that a tile goes
    /// straight from the block it was drawn in.
    HRESULT Write(std::span<const uint32_t> pixels, size_t row_length, ImageIODataAccess& sink) {
        return Write(pixels, row_length, sink, false);
    }
    /// The same for an image that the caller knows to be all one colour, whose pixels are then not compared.
    HRESULT WriteSolid(std::span<const uint32_t> pixels, size_t row_length, ImageIODataAccess& sink) {
        return Write(pixels, row_length, sink, true);
    }
    /// The one colour of every pixel of the image that was written last, if it had one.
    std::optional<uint32_t> LastSolidPixel() const { return last_solid_; }

private:
    HRESULT Write(std::span<const uint32_t> pixels, size_t row_length, ImageIODataAccess& sink, bool known_solid);
    /// The first `repeated_rows` rows are known to be alike.
    HRESULT Encode(std::span<const uint32_t> pixels, size_t row_length, size_t repeated_rows,
                   std::span<const BYTE>& bytes);

    ImageEncoding encoding_;
    int32_t width_ = 0;
    int32_t height_ = 0;
    ComPtr<IImageCodec> codec_;
    std::vector<uint32_t> lifted_;
    /// Most tiles of a map are all sea or all land; each such colour is encoded once.
    std::map<uint32_t, std::vector<BYTE>> solid_images_;
    std::optional<uint32_t> last_solid_;
};

}  // namespace oxar

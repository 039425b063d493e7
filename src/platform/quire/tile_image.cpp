// Work on the pixels of encoded tiles.
#include "platform/quire/tile_image.h"

#include <algorithm>

#include "oxar/com/errors.h"
#include "oxar/suite/geometry_helpers.h"
#include "platform/egress/image_io.h"
#include "platform/quire/cache_utils.h"

namespace oxar {
namespace {

constexpr uint32_t kFullAlpha = 0xFF;
/// Tiles that are changed and encoded again should lose little each time.
constexpr int32_t kEditingQuality = 90;

// A null tile and one whose bytes cannot be had both give an empty span, so callers see no error
// here.
std::span<const BYTE> BytesOf(IMemoryBlobStream* tile) {
    const BYTE* bytes = nullptr;
    uint32_t size = 0;
    return tile && SUCCEEDED(tile->GetBytes(&bytes, &size)) ? std::span(bytes, size) : std::span<const BYTE>();
}

HRESULT Load(IMemoryBlobStream* tile, std::span<const BYTE> bytes) {
    return tile ? tile->LoadBytes(bytes.data(), static_cast<uint32_t>(bytes.size())) : E_INVALIDARG;
}

bool IsOpaque(const TileImage& image) {
    // An image without pixels counts as opaque.
    return std::all_of(image.pixels.begin(), image.pixels.end(),
                       [](uint32_t pixel) { return AlphaOf(pixel) == kFullAlpha; });
}

HRESULT Encode(const TileImage& image, std::u16string_view format, int32_t quality, IMemoryBlobStream* tile) {
    const auto chosen =
        EqualNoCase(format, kMixedTileFormat) && IsOpaque(image) ? ImageFormat::Jpeg : TileFormatOf(format);
    if (!chosen) return ReportError(E_INVALIDARG, String::Format(u"unknown tile format \"%s\"", format));
    ComPtr<IImageCodec> codec;
    OXAR_RETURN_IF_FAILED(Create(CLSID_ImageCodec, codec));
    // Straight alpha means that colours are not multiplied by their alpha. LayOver keeps to this
    // by dividing its sums by the total weight.
    const ImagePixels pixels{image.pixels.data(), image.width, image.height, image.width, PixelAlpha::Straight};
    const ImageEncoding encoding{*chosen, quality};
    const BYTE* bytes = nullptr;
    uint32_t size = 0;
    OXAR_RETURN_IF_FAILED(codec->Encode(&pixels, &encoding, &bytes, &size));
    return Load(tile, {bytes, size});
}

// Callers pair the pixels of two images by position, so tiles of different sizes are refused.
HRESULT DecodeAlike(IMemoryBlobStream* tile, const TileImage& model, TileImage& image) {
    OXAR_RETURN_IF_FAILED(image.Decode(tile));
    return image.width == model.width && image.height == model.height
               ? S_OK
               : ReportError(E_FAIL, u"the tiles differ in size");
}

using Ring = std::vector<WKSPoint>;

// Holes are not marked: they become rings like the others, and ClipTile's counting of crossings
// leaves them out.
std::vector<Ring> RingsOf(IGeometry* area) {
    if (Supports<IEnvelope>(area)) return {VerticesOf(MakeRectangle(BoundsOf(area)))};
    const auto parts = As<IGeometryCollection>(area);
    std::vector<Ring> rings;
    for (int32_t i = 0; i < Get(parts, &IGeometryCollection::GetGeometryCount); ++i) {
        rings.push_back(VerticesOf(Get(parts, &IGeometryCollection::GetGeometry, i)));
    }
    return rings;
}

/// Where a level line crosses the rings, from left to right.
std::vector<double> CrossingsAt(double y, const std::vector<Ring>& rings) {
    std::vector<double> crossings;
    for (const Ring& ring : rings) {
        for (size_t i = 0; i < ring.size(); ++i) {
            const WKSPoint from = ring[i];
            // The last point is joined to the first. In a ring that already repeats its first
            // point, this adds an edge without length, which crosses nothing.
            const WKSPoint to = ring[(i + 1) % ring.size()];
            // A point exactly on the line counts as not above it. So a line through a corner
            // between a rising and a further rising edge is counted once, and a level edge is
            // skipped, which keeps the division from meeting zero. The edge from (0, 0) to (8, 4)
            // crosses y = 1 at 0 + 1 / 4 * 8 = 2.
            if ((from.Y > y) != (to.Y > y))
                crossings.push_back(from.X + (y - from.Y) / (to.Y - from.Y) * (to.X - from.X));
        }
    }
    // Edges come in ring order, but ClipTile passes over the crossings once from left to right and
    // needs them sorted.
    std::sort(crossings.begin(), crossings.end());
    return crossings;
}

}  // namespace

HRESULT TileImage::Decode(IMemoryBlobStream* tile) {
    ComPtr<IImageCodec> codec;
    OXAR_RETURN_IF_FAILED(Create(CLSID_ImageCodec, codec));
    const auto bytes = BytesOf(tile);
    ImagePixels decoded;
    OXAR_RETURN_IF_FAILED(codec->Decode(bytes.data(), static_cast<uint32_t>(bytes.size()), &decoded, nullptr));
    width = decoded.width;
    height = decoded.height;
    // The pixels are copied, so the image does not depend on the codec, which is released on
    // return. The count is worked out in 64 bits.
    pixels.assign(decoded.pixels, decoded.pixels + int64_t{width} * height);
    return S_OK;
}

// Each colour is weighted by its share of the result: the upper by its alpha, the lower by its
// alpha times what the upper lets through. Upper alpha 128 over an opaque pixel gives shares of
// 32640 and 32385, in total 65025, so alpha 255; a channel of 200 over 100 becomes 150. The total
// never exceeds 255 * 255, so the sums fit in 32 bits.
uint32_t LayOver(uint32_t upper, uint32_t lower) {
    const uint32_t upper_share = AlphaOf(upper) * kFullAlpha;
    const uint32_t lower_share = AlphaOf(lower) * (kFullAlpha - AlphaOf(upper));
    const uint32_t total = upper_share + lower_share;
    // Two fully transparent pixels have no weight to divide by.
    if (total == 0) return 0;
    uint32_t blended = (total + kFullAlpha / 2) / kFullAlpha << 24;
    for (const int shift : {0, 8, 16}) {
        blended |= ((upper >> shift & 0xFF) * upper_share + (lower >> shift & 0xFF) * lower_share + total / 2) / total
                   << shift;
    }
    return blended;
}

void CacheUtils::ResetStream(IMemoryBlobStream* tile) {
    Load(tile, {});
}

// Four bytes tell the kind of picture only; whether the tile is whole is IsWholeTile's question.
bool CacheUtils::IsPngTile(IMemoryBlobStream* tile) {
    constexpr std::array<BYTE, 4> kSignature = {0x89, 'P', 'N', 'G'};
    const auto bytes = BytesOf(tile);
    return bytes.size() >= kSignature.size() && std::equal(kSignature.begin(), kSignature.end(), bytes.begin());
}

// Works row by row: the crossings of the area's rings with the line through the pixel centres
// decide which pixels of the source are kept. The tile's shape only serves to place the pixels on
// the map, by its bounds.
HRESULT CacheUtils::ClipTile(IMemoryBlobStream* source, IMemoryBlobStream* outside, IMemoryBlobStream* result,
                             IGeometry* tile_shape, IGeometry* area, std::u16string_view format) {
    const WKSEnvelope box = BoundsOf(tile_shape);
    if (box.IsEmpty() || !area) return E_INVALIDARG;
    TileImage image;
    OXAR_RETURN_IF_FAILED(image.Decode(source));
    // The pixels start at zero, which is transparent, and stay so wherever the source is not
    // copied.
    TileImage clipped{image.width, image.height, std::vector<uint32_t>(image.pixels.size())};
    // Decoded straight into the result, so that these pixels remain where the source does not
    // replace them.
    if (outside) OXAR_RETURN_IF_FAILED(DecodeAlike(outside, image, clipped));

    const std::vector<Ring> rings = RingsOf(area);
    size_t at = 0;
    for (int32_t row = 0; row < image.height; ++row) {
        // Row 0 is at the top, so Y falls from YMax. The half moves from the pixel's edge to its
        // centre.
        const auto crossings = CrossingsAt(box.YMax - (row + 0.5) * box.Height() / image.height, rings);
        size_t crossed = 0;
        for (int32_t column = 0; column < image.width; ++column, ++at) {
            const double x = box.XMin + (column + 0.5) * box.Width() / image.width;
            while (crossed < crossings.size() && crossings[crossed] <= x) ++crossed;
            // An odd number of crossings at or left of the centre means inside. With crossings at
            // 10 and 20, x = 15 has passed one and is kept, while x = 25 has passed two and is
            // not. As x only grows along a row, `crossed` never has to go back.
            if (crossed % 2 == 1) clipped.pixels[at] = image.pixels[at];
        }
    }
    return Encode(clipped, format, kEditingQuality, result);
}

HRESULT CacheUtils::MergeTile(IMemoryBlobStream* lower, IMemoryBlobStream* upper, IMemoryBlobStream* result,
                              std::u16string_view format) {
    const auto upper_bytes = BytesOf(upper);
    const auto lower_bytes = BytesOf(lower);
    // Laying a half-transparent tile over itself would make it denser, so equal tiles are passed
    // on as they are. Two empty streams are equal too and succeed with an empty result. Neither
    // this way out nor the one for an opaque tile looks at `format`.
    if (std::equal(upper_bytes.begin(), upper_bytes.end(), lower_bytes.begin(), lower_bytes.end()))
        return Load(result, upper_bytes);
    TileImage image;
    OXAR_RETURN_IF_FAILED(image.Decode(upper));
    if (IsOpaque(image)) return Load(result, upper_bytes);

    TileImage below;
    OXAR_RETURN_IF_FAILED(DecodeAlike(lower, image, below));
    // Upper pixels come first, as LayOver expects. Writing into the input works because each
    // result depends only on the two pixels at its own position.
    std::transform(image.pixels.begin(), image.pixels.end(), below.pixels.begin(), image.pixels.begin(), LayOver);
    return Encode(image, format, kEditingQuality, result);
}

HRESULT CacheUtils::RecompressTile(IMemoryBlobStream* source, IMemoryBlobStream* result, int32_t quality) {
    TileImage image;
    OXAR_RETURN_IF_FAILED(image.Decode(source));
    // A source that is already JPEG is decoded and encoded again as well, at the caller's quality
    // instead of kEditingQuality.
    return Encode(image, u"JPEG", quality, result);
}

}  // namespace oxar

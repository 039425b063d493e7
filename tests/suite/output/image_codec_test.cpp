/*
 * Encodes small blocks of pixels, then decodes them again or hands the files to GDAL and a Python
 * script, and compares the colours. Pixels are 32-bit values with alpha in the top byte, then red,
 * green and blue; background colours are OLE_COLOR, with red in the lowest byte. Encode, TryDecode
 * and Decode wrap the one codec that each test creates. The tests go from the treatment of alpha
 * through palettes and backgrounds to files that have to be refused.
 */
#include "oxar/suite/image_codec.h"

#include "oxar/com/errors.h"
#include "support/files.h"
#include "support/testing.h"

namespace oxar::test {
namespace {

using Pixels = std::vector<uint32_t>;

class ImageCodecTest : public testing::Test {
protected:
    std::string Encode(const ImagePixels& image, const ImageEncoding& encoding) {
        const uint8_t* bytes = nullptr;
        uint32_t size = 0;
        EXPECT_OK(codec_->Encode(&image, &encoding, &bytes, &size));
        // Copied at once, so a test can hold several encoded files side by side without caring
        // about the codec's buffer.
        return {bytes, bytes + size};
    }

    HRESULT TryDecode(const std::string& file, ImagePixels* image, ImageFormat* format = nullptr) {
        return codec_->Decode(reinterpret_cast<const uint8_t*>(file.data()), static_cast<uint32_t>(file.size()), image,
                              format);
    }

    Pixels Decode(const std::string& file, ImageFormat expected_format) {
        ImagePixels image;
        ImageFormat format{};
        EXPECT_OK(TryDecode(file, &image, &format));
        EXPECT_EQ(format, expected_format);
        // Decoded rows follow each other without gaps, so width times height covers them all.
        return {image.pixels, image.pixels + image.width * image.height};
    }

    ComPtr<IImageCodec> codec_ = Create<IImageCodec>(CLSID_ImageCodec);
};

// The largest difference in one channel, alpha included. The bytes are made int before the
// subtraction, as an unsigned difference would wrap around.
int LargestDifference(uint32_t a, uint32_t b) {
    int largest = 0;
    for (const int shift : {0, 8, 16, 24}) {
        largest =
            std::max(largest, std::abs(static_cast<int>((a >> shift) & 0xFF) - static_cast<int>((b >> shift) & 0xFF)));
    }
    return largest;
}

TEST_F(ImageCodecTest, KeepsAsMuchAlphaAsEachFormatCan) {
    // Two rows of two within rows of three: orange, half-transparent red; invisible, white.
    const Pixels block = {0xFFFF8000, 0x80800000, 0xDEADBEEF, 0x00123456, 0xFFFFFFFF, 0xDEADBEEF};
    // Decoded pixels have straight alpha: premultiplied 0x80800000 divides back to 0x80FF0000.
    // Png24 has no partial alpha, so the same pixel is laid on white: red 0x80 + 0x7F = 0xFF,
    // green and blue 0x7F.
    const struct {
        ImageFormat format;
        PixelAlpha alpha;
        Pixels expected;
    } cases[] = {
        {ImageFormat::Png32, PixelAlpha::Premultiplied, {0xFFFF8000, 0x80FF0000, 0, 0xFFFFFFFF}},
        {ImageFormat::Png32, PixelAlpha::Straight, {0xFFFF8000, 0x80800000, 0, 0xFFFFFFFF}},
        {ImageFormat::Png8, PixelAlpha::Premultiplied, {0xFFFF8000, 0x80FF0000, 0, 0xFFFFFFFF}},
        {ImageFormat::Png24, PixelAlpha::Premultiplied, {0xFFFF8000, 0xFFFF7F7F, 0, 0xFFFFFFFF}},
        {ImageFormat::Png24, PixelAlpha::Ignored, {0xFFFF8000, 0xFF800000, 0xFF123456, 0xFFFFFFFF}},
    };
    for (const auto& test : cases) {
        Pixels pixels = Decode(Encode({block.data(), 2, 2, 3, test.alpha}, {test.format}), test.format);
        // The colour under zero alpha cannot be seen and does not count here.
        for (uint32_t& pixel : pixels) pixel = pixel >> 24 ? pixel : 0;
        EXPECT_EQ(pixels, test.expected) << "case " << &test - cases;
    }
}

// Rows long enough to be turned in groups, with a tail or without, and invisible pixels anywhere.
TEST_F(ImageCodecTest, WritesEveryPixelOfLongRowsWithFullAlpha) {
    const Pixels pattern = {0xFFFF8000, 0x00123456, 0x80800000, 0xFF000001, 0x01000000, 0xFFFFFFFF,
                            0x7F102030, 0x00FFFFFF, 0xFF0000FF, 0x00ABCDEF, 0x40FFFFFF, 0x00000001,
                            0xFF00FF00, 0x02030405, 0x00FF0000, 0xFEDCBA98};
    // 16 divides evenly into groups of 4, 8 or 16, and 11 leaves a tail with each of them.
    for (const int32_t width : {11, 16}) {
        const Pixels row(pattern.begin(), pattern.begin() + width);
        Pixels block;
        for (int y = 0; y < 3; ++y) block.insert(block.end(), row.begin(), row.end());
        for (const PixelAlpha alpha : {PixelAlpha::Straight, PixelAlpha::Ignored}) {
            Pixels expected;
            // Visible pixels have to come back bit for bit, even with an alpha of 1. Invisible
            // ones have to be exactly 0, so their hidden colour must not reach the result; with
            // alpha ignored they turn solid instead.
            for (const uint32_t pixel : block)
                expected.push_back(alpha == PixelAlpha::Ignored ? pixel | 0xFF000000 : pixel >> 24 ? pixel : 0);
            const auto image = ImagePixels{block.data(), width, 3, width, alpha};
            EXPECT_EQ(Decode(Encode(image, {ImageFormat::Png32}), ImageFormat::Png32), expected) << width;
        }
    }
}

TEST_F(ImageCodecTest, GdalReadsWhatItWrites) {
    const Pixels block(64, 0xFF3060C0);
    const TempFolder folder;
    for (const ImageFormat format : {ImageFormat::Png24, ImageFormat::Png32, ImageFormat::Jpeg}) {
        WriteBytes(folder / "image",
                   Encode({block.data(), 8, 8, 8}, {.format = format, .jpeg_quality = 100, .dots_per_inch = 300}));
        // Prints one value a band for the last pixel of the 8 x 8 block. The alpha band of Png32
        // comes fourth and is left unread.
        std::istringstream bands(
            RunCommand("gdallocationinfo -valonly '" + (folder / "image").string() + "' 7 7").output);
        for (const int expected : {0x30, 0x60, 0xC0}) {
            // Not a possible sample, so output that ends early cannot pass.
            int value = -1;
            bands >> value;
            EXPECT_NEAR(value, expected, format == ImageFormat::Jpeg ? 2 : 0);
        }
    }
}

TEST_F(ImageCodecTest, APaletteKeepsPlainAreasExactAndTheRestClose) {
    Pixels block(128 * 128, 0xFFAAD3DF);
    // The first 32 rows hold 4096 different colours, 64 reds by 64 greens, far more than the 256
    // entries of a palette. The rest is one plain colour, which has to survive exactly despite
    // this crowd.
    for (uint32_t i = 0; i < 64 * 64; ++i) block[i] = 0xFF000080 | (i % 64 * 4) << 16 | (i / 64 * 4) << 8;
    // One invisible pixel within the plain area; it needs an entry of its own and has to come back
    // as 0.
    block[5000] = 0;
    const Pixels pixels =
        Decode(Encode({block.data(), 128, 128, 128, PixelAlpha::Straight}, {ImageFormat::Png8}), ImageFormat::Png8);
    ASSERT_EQ(pixels.size(), block.size());
    for (size_t i = 0; i < block.size(); ++i)
        ASSERT_LE(LargestDifference(pixels[i], block[i]), i < 64 * 64 ? 32 : 0) << i;
}

// Each image is written in true colour and, where it allows, with an exact palette; an independent reader must see
// the same pixels in both files, invisible ones included.
TEST_F(ImageCodecTest, AnExactPaletteGivesTheSamePixelsAsTrueColour) {
    // A part of a wider bitmap: invisible, half-covered, solid, and the background itself.
    Pixels edges(6 * 40);
    for (uint32_t i = 0; i < edges.size(); ++i) {
        // Seven steps of coverage from 0 to 252. With two colours, the invisible pixels and the
        // white one set below, there are at most 14 different values, so a palette can hold them.
        const uint32_t coverage = i % 7 * 42;
        edges[i] = i % 5 == 0 ? 0 : coverage << 24 | (i % 3 == 0 ? 0x505050 : 0xD9E6C3) * coverage / 255 % 0x1000000;
    }
    // A visible pixel in the colour of the white background, which therefore cannot also stand for
    // the invisible pixels.
    edges[7] = 0xFFFFFFFF;
    Pixels many(16 * 16 + 1);
    // 256 greys and, for i = 256, 0xFF010100: one colour more than a palette holds. Without that
    // last pixel the rest fits exactly.
    for (uint32_t i = 0; i < many.size(); ++i) many[i] = 0xFF000000 | i * 0x10101;
    const Pixels first_256(many.begin(), many.end() - 1);
    // The expected types are PNG colour types, first of the file in true colour, then of the one
    // that asked for a palette: 2 is RGB, 6 is RGB with alpha, 3 is a palette. With 257 colours
    // the second file stays in true colour.
    const struct {
        const Pixels& pixels;
        int32_t width;
        int32_t row_length;
        PixelAlpha alpha;
        ImageFormat format;
        OLE_COLOR background;
        const char* types;
    } cases[] = {
        {edges, 30, 40, PixelAlpha::Premultiplied, ImageFormat::Png32, 0xFFFFFF, "6 3\n"},
        {edges, 30, 40, PixelAlpha::Straight, ImageFormat::Png32, 0xFFFFFF, "6 3\n"},
        {edges, 40, 40, PixelAlpha::Ignored, ImageFormat::Png32, 0xFFFFFF, "6 3\n"},
        // The key colour of invisible pixels is the background unless a visible pixel has it.
        {edges, 30, 40, PixelAlpha::Premultiplied, ImageFormat::Png24, 0x0000FF, "2 3\n"},
        {edges, 30, 40, PixelAlpha::Premultiplied, ImageFormat::Png24, 0xFFFFFF, "2 3\n"},
        {edges, 40, 40, PixelAlpha::Ignored, ImageFormat::Png24, 0xFFFFFF, "2 3\n"},
        {first_256, 16, 16, PixelAlpha::Straight, ImageFormat::Png32, 0xFFFFFF, "6 3\n"},
        {many, 257, 257, PixelAlpha::Straight, ImageFormat::Png32, 0xFFFFFF, "6 6\n"},
        {many, 257, 257, PixelAlpha::Ignored, ImageFormat::Png24, 0xFFFFFF, "2 2\n"},
    };
    const TempFolder folder;
    for (const auto& test : cases) {
        // Found from the full row length, not the width: 240 pixels in rows of 40 are 6 rows, of
        // which 30 columns may be used.
        const int32_t height = static_cast<int32_t>(test.pixels.size()) / test.row_length;
        const ImagePixels image{test.pixels.data(), test.width, height, test.row_length, test.alpha};
        ImageEncoding encoding{.format = test.format, .background = test.background};
        WriteBytes(folder / "true.png", Encode(image, encoding));
        encoding.exact_palette = true;
        WriteBytes(folder / "palette.png", Encode(image, encoding));
        const auto compared =
            RunCommand("python3 '" + SourceFile("tests/suite/output/png_pixels.py").string() + "' '" +
                       (folder / "true.png").string() + "' '" + (folder / "palette.png").string() + "' 2>&1");
        EXPECT_EQ(compared.output, test.types + std::string("same\n")) << "case " << &test - cases;
    }
}

TEST_F(ImageCodecTest, JpegShowsTheBackgroundThroughInvisiblePixels) {
    const Pixels block(256, 0);
    const std::string file =
        Encode({block.data(), 16, 16, 16, PixelAlpha::Premultiplied}, {ImageFormat::Jpeg, 75, 0x0000FF});
    // The background 0x0000FF is red as an OLE_COLOR and 0xFFFF0000 as a pixel. The tolerance of 3
    // allows for JPEG rounding.
    EXPECT_LE(LargestDifference(Decode(file, ImageFormat::Jpeg).at(100), 0xFFFF0000), 3);
}

TEST_F(ImageCodecTest, RefusesDamagedFiles) {
    Pixels block(64 * 64);
    // The product wraps around and scatters the bits, so neighbouring pixels differ widely and
    // compress badly. Half of such a file has lost a large part of its pixels.
    for (uint32_t i = 0; i < block.size(); ++i) block[i] = i * 2654435761U;
    const std::string png = Encode({block.data(), 64, 64, 64}, {ImageFormat::Png24});
    const std::string jpeg = Encode({block.data(), 64, 64, 64}, {ImageFormat::Jpeg});
    for (const std::string& file :
         {std::string(), std::string("no image"), png.substr(0, png.size() / 2), jpeg.substr(0, jpeg.size() / 2)}) {
        ImagePixels image;
        EXPECT_RESULT(E_FAIL, TryDecode(file, &image));
        EXPECT_FALSE(ErrorText().empty());
        // A file that breaks off midway must not hand out the part already read.
        EXPECT_EQ(image.pixels, nullptr);
    }
}

}  // namespace
}  // namespace oxar::test

/// PNG files: written with libdeflate, a large picture with zlib on several threads; read with libpng.
#pragma once

#include <memory>
#include <span>
#include <string_view>
#include <vector>

#include "suite/output/pixels.h"

struct libdeflate_compressor;

namespace oxar::suite {

/// Leaves the rows unfiltered: on the plain areas of a map that is both faster and smaller.
class PngWriter {
public:
    /// The file's bytes, valid until the next call.
    std::span<const uint8_t> Write(const ImagePixels& image, const ImageEncoding& encoding);

    /// A `Png24` file of a picture that may be large: its rows are built and deflated piece by piece on several
    /// threads, so that they need no second buffer as large as the picture.
    std::span<const uint8_t> WriteLarge(const ImagePixels& image, const ImageEncoding& encoding);

private:
    struct FreeCompressor {
        void operator()(libdeflate_compressor* compressor) const;
    };
    class RunDeflater;
    struct FreeRunDeflater {
        void operator()(RunDeflater* deflater) const;
    };

    void WritePaletteImage(const ImagePixels& image);
    /// False, having written nothing, when the image has more colours than a palette holds.
    bool WriteExactPalette(const ImagePixels& image, const ImageEncoding& encoding);
    /// Turns a colour with straight alpha into its sample in a true-colour file, the invisible into the key colour.
    struct TrueColorSample {
        uint32_t below = 0;
        uint32_t key = 0;
        uint32_t operator()(uint32_t color) const;
    };
    /// Adds the header of a true-colour file and the key colour of its invisible pixels, if any.
    TrueColorSample StartTrueColorImage(const ImagePixels& image, OLE_COLOR background);
    void WriteAlphaImage(const ImagePixels& image);

    /// The writer's own buffer for rows, of `size` bytes.
    uint8_t* OwnRows(size_t size);
    template <size_t kBytesPerPixel, class Convert>
    void FillRows(const ImagePixels& image, Convert convert);
    void AddHeader(const ImagePixels& image, uint8_t color_type);
    /// The header of a palette image, its palette and the opacities of its entries.
    void AddPaletteHeader(const ImagePixels& image, std::span<const uint32_t> colors);
    void AddResolution(double dots_per_inch);
    void AddRows(std::span<const uint8_t> rows, int level);
    /// Deflates rows whose repeats lie in runs, such as those of a palette image of a map, looking for runs alone.
    void AddRunRows(std::span<const uint8_t> rows);
    void AddChunk(std::string_view type, std::span<const uint8_t> data);
    /// Starts a chunk, whose data the caller then appends to the file; returns where its type begins.
    size_t StartChunk(std::string_view type);
    void EndChunk(size_t start);

    std::unique_ptr<libdeflate_compressor, FreeCompressor> compressor_;
    int compressor_level_ = 0;
    std::unique_ptr<RunDeflater, FreeRunDeflater> run_deflater_;
    std::vector<uint8_t> rows_;
    std::vector<uint8_t> file_;
};

bool IsPng(std::span<const uint8_t> file);

/// False when the file is damaged or too large.
bool ReadPng(std::span<const uint8_t> file, DecodedImage& image);

}  // namespace oxar::suite

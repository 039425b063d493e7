#include "suite/output/png_file.h"

#include <libdeflate.h>
#include <png.h>
#include <zlib.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <bit>
#include <cmath>
#include <cstring>
#include <exception>
#include <mutex>
#include <new>
#include <system_error>
#include <thread>
#include <unordered_set>
#include <vector>

#include "platform/egress/pixel_runs.h"
#include "platform/os/large_pages.h"
#include "suite/output/palette.h"

namespace oxar::suite {
namespace {

static_assert(std::endian::native == std::endian::little, "pixels are copied as bytes");

constexpr std::array<uint8_t, 8> kSignature = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
constexpr size_t kColorTypeOffset = 25;
constexpr size_t kFieldBytes = 4;  ///< A chunk's length, type and check take this many bytes each.
constexpr int kCompressionLevel = 3;
constexpr int kFastCompressionLevel = 1;
constexpr uint8_t kBitsPerSample = 8;
constexpr uint32_t kInvisible = 0x00FFFFFF;  ///< Every pixel above it shows.
constexpr double kMetersPerInch = 0.0254;
constexpr int kRawDeflate = -15;
constexpr int kMemoryLevel = 8;
/// A stream header saying "deflate, 32 KiB window, fastest", with its check bits.
constexpr std::array<uint8_t, 2> kStreamHeader = {0x78, 0x01};

void AppendNumber(std::vector<uint8_t>& bytes, uint32_t number) {
    for (const int shift : {24, 16, 8, 0}) bytes.push_back(static_cast<uint8_t>(number >> shift));
}

template <class Test>
bool AnyPixel(const ImagePixels& image, Test test) {
    for (int32_t y = 0; y < image.height; ++y) {
        const auto row = Row(image, y);
        if (std::any_of(row.begin(), row.end(), test)) return true;
    }
    return false;
}

/// A colour to stand for "invisible" that none of `count` visible colours has, as `used` tells: the background, or
/// the next free one below it.
template <class Used>
uint32_t KeyColor(uint32_t background, size_t count, const Used& used) {
    uint32_t color = background;
    for (size_t tries = count; tries > 0 && used(color); --tries) color = (color - 1) | kSolid;
    return color;
}

/// The key colour of an image whose visible pixels are shown over the background.
uint32_t FindUnusedColor(const ImagePixels& image, uint32_t background) {
    std::unordered_set<uint32_t> used;
    uint32_t previous = 0;
    for (int32_t y = 0; y < image.height; ++y) {
        for (const uint32_t pixel : Row(image, y)) {
            if (pixel != previous && Alpha(pixel) != 0)
                used.insert(Flatten(Straighten(pixel, image.alpha), background));
            previous = pixel;
        }
    }
    return KeyColor(background, used.size(), [&](uint32_t color) { return used.contains(color); });
}

/// The colours of an image in the order met, each with its entry, while a palette can hold them.
class ColorTable {
public:
    static constexpr size_t kMostColors = 256;

    /// The entry of a colour, which gets the next if it is new; -1 when it is new and the table is full.
    int Find(uint32_t color) {
        for (size_t slot = (color * kSpread) >> kShift;; slot = (slot + 1) % kSlots) {
            if (entries_[slot] == 0) {
                if (count_ == kMostColors) return -1;
                colors_[count_] = color;
                keys_[slot] = color;
                entries_[slot] = static_cast<uint16_t>(++count_);
                return static_cast<int>(count_ - 1);
            }
            if (keys_[slot] == color) return entries_[slot] - 1;
        }
    }

    std::span<const uint32_t> Colors() const { return {colors_.data(), count_}; }

private:
    /// A quarter full at most, so that a search rarely goes beyond its first slot.
    static constexpr size_t kSlots = 4 * kMostColors;
    static constexpr uint32_t kSpread = 0x9E3779B1;
    static constexpr int kShift = 32 - std::countr_zero(kSlots);

    std::array<uint32_t, kSlots> keys_{};
    std::array<uint16_t, kSlots> entries_{};  ///< One more than the entry; 0 for a free slot.
    std::array<uint32_t, kMostColors> colors_{};
    size_t count_ = 0;
};

template <size_t kBytesPerPixel>
size_t RowBytes(const ImagePixels& image) {
    return (1 + kBytesPerPixel * static_cast<size_t>(image.width)) * static_cast<size_t>(image.height);
}

}  // namespace

void PngWriter::FreeCompressor::operator()(libdeflate_compressor* compressor) const {
    libdeflate_free_compressor(compressor);
}

std::span<const uint8_t> PngWriter::Write(const ImagePixels& image, const ImageEncoding& encoding) {
    file_.assign(kSignature.begin(), kSignature.end());
    const bool exact_palette =
        encoding.format != ImageFormat::Png8 && encoding.exact_palette && WriteExactPalette(image, encoding);
    if (encoding.format == ImageFormat::Png8) {
        WritePaletteImage(image);
    } else if (!exact_palette) {
        if (encoding.format == ImageFormat::Png24) {
            FillRows<3>(image, StartTrueColorImage(image, encoding.background));
        } else {
            WriteAlphaImage(image);
        }
    }
    if (encoding.dots_per_inch > 0) AddResolution(encoding.dots_per_inch);
    if (exact_palette) {
        AddRunRows(rows_);
    } else {
        AddRows(rows_, encoding.fast_deflate ? kFastCompressionLevel : kCompressionLevel);
    }
    AddChunk("IEND", {});
    return file_;
}

void PngWriter::WritePaletteImage(const ImagePixels& image) {
    const Palette palette(image);
    AddPaletteHeader(image, palette.Colors());
    FillRows<1>(image, [&](uint32_t color) { return palette.IndexOf(color); });
}

/// Each pixel becomes its colour's entry. A true-colour file shows each visible pixel, with straight alpha or over the
/// background, and shows an invisible one as 0 or as its key colour; the palette holds exactly those colours.
bool PngWriter::WriteExactPalette(const ImagePixels& image, const ImageEncoding& encoding) {
    const bool keeps_alpha = encoding.format == ImageFormat::Png32;
    const uint32_t below = SwapRedAndBlue(encoding.background) | kSolid;
    const auto shown = [&](uint32_t pixel) {
        const uint32_t color = Straighten(pixel, image.alpha);
        return keeps_alpha || Alpha(color) == 0 ? color : Flatten(color, below);
    };
    ColorTable table;
    uint8_t* out = OwnRows(RowBytes<1>(image));
    const uint32_t first = Row(image, 0).front();
    PixelRun<uint8_t> run{first, static_cast<uint8_t>(table.Find(shown(first)))};
    // Nothing when the palette is full.
    const auto entry_of = [&](uint32_t pixel) -> std::optional<uint8_t> {
        const int entry = table.Find(shown(pixel));
        if (entry < 0) return std::nullopt;
        return static_cast<uint8_t>(entry);
    };
    const auto width = static_cast<size_t>(image.width);
    for (int32_t y = 0; y < image.height; ++y) {
        *out++ = PNG_FILTER_VALUE_NONE;
        if (!TurnPixels(Row(image, y).data(), width, out, run, entry_of)) return false;
        out += width;
    }

    std::vector<uint32_t> colors(table.Colors().begin(), table.Colors().end());
    // Without alpha, the invisible pixels take the colour that the key of a true-colour file would have.
    if (!keeps_alpha) {
        const bool has_invisible = std::ranges::find(colors, 0U) != colors.end();
        const uint32_t key =
            KeyColor(below, colors.size() - (has_invisible ? 1 : 0),
                     [&](uint32_t color) { return std::ranges::find(colors, color) != colors.end(); }) &
            ~kSolid;
        std::ranges::replace(colors, 0U, key);
    }
    AddPaletteHeader(image, colors);
    return true;
}

PngWriter::TrueColorSample PngWriter::StartTrueColorImage(const ImagePixels& image, OLE_COLOR background) {
    const uint32_t below = SwapRedAndBlue(background) | kSolid;
    AddHeader(image, PNG_COLOR_TYPE_RGB);
    uint32_t key = below;
    if (image.alpha != PixelAlpha::Ignored && AnyPixel(image, [](uint32_t pixel) { return Alpha(pixel) == 0; })) {
        key = FindUnusedColor(image, below);
        AddChunk("tRNS", std::array<uint8_t, 6>{0, Red(key), 0, Green(key), 0, Blue(key)});
    }
    return {below, key};
}

uint32_t PngWriter::TrueColorSample::operator()(uint32_t color) const {
    return SwapRedAndBlue(Alpha(color) == 0 ? key : Flatten(color, below));
}

void PngWriter::WriteAlphaImage(const ImagePixels& image) {
    AddHeader(image, PNG_COLOR_TYPE_RGB_ALPHA);
    if (image.alpha == PixelAlpha::Premultiplied) return FillRows<4>(image, SwapRedAndBlue);
    // With nothing to divide, each pixel is turned without a branch, a group at a time, which the compiler does at
    // once.
    constexpr size_t kGroup = 8;
    const uint32_t opacity = image.alpha == PixelAlpha::Ignored ? kSolid : 0;
    const auto turn = [opacity](const uint32_t* pixels, size_t count, uint8_t* out) {
        std::array<uint32_t, kGroup> samples{};
        for (size_t at = 0; at < count; ++at) {
            const uint32_t pixel = pixels[at] | opacity;
            const uint32_t visible = pixel > kInvisible ? ~0U : 0U;
            samples[at] = SwapRedAndBlue(pixel) & visible;
        }
        std::memcpy(out, samples.data(), count * sizeof samples[0]);
    };
    uint8_t* out = OwnRows(RowBytes<4>(image));
    for (int32_t y = 0; y < image.height; ++y) {
        *out++ = PNG_FILTER_VALUE_NONE;
        const auto row = Row(image, y);
        size_t x = 0;
        for (; x + kGroup <= row.size(); x += kGroup) turn(row.data() + x, kGroup, out + x * sizeof(uint32_t));
        turn(row.data() + x, row.size() - x, out + x * sizeof(uint32_t));
        out += row.size() * sizeof(uint32_t);
    }
}

uint8_t* PngWriter::OwnRows(size_t size) {
    rows_.reserve(size);
    PreferLargePages(rows_.data(), size);
    rows_.resize(size);
    return rows_.data();
}

namespace {

/// Builds the rows from `first` to `end` at `rows`, where row `first` goes.
template <size_t kBytesPerPixel, class Convert>
void BuildRows(const ImagePixels& image, const Convert& convert, uint8_t* rows, int32_t first, int32_t end) {
    uint32_t previous = Row(image, first).front();
    uint32_t sample = convert(Straighten(previous, image.alpha));
    for (int32_t y = first; y < end; ++y) {
        uint8_t* const filter = rows;
        uint8_t* out = rows + 1;
        for (const uint32_t pixel : Row(image, y)) {
            if (pixel != previous) {
                previous = pixel;
                sample = convert(Straighten(pixel, image.alpha));
            }
            std::memcpy(out, &sample, kBytesPerPixel);
            out += kBytesPerPixel;
        }
        *filter = PNG_FILTER_VALUE_NONE;
        rows = out;
    }
}

}  // namespace

/// `convert` turns a colour with straight alpha into the bytes of a sample, once for each run of equal pixels.
template <size_t kBytesPerPixel, class Convert>
void PngWriter::FillRows(const ImagePixels& image, Convert convert) {
    BuildRows<kBytesPerPixel>(image, convert, OwnRows(RowBytes<kBytesPerPixel>(image)), 0, image.height);
}

void PngWriter::AddHeader(const ImagePixels& image, uint8_t color_type) {
    std::vector<uint8_t> header;
    AppendNumber(header, static_cast<uint32_t>(image.width));
    AppendNumber(header, static_cast<uint32_t>(image.height));
    header.insert(header.end(),
                  {kBitsPerSample, color_type, PNG_COMPRESSION_TYPE_BASE, PNG_FILTER_TYPE_BASE, PNG_INTERLACE_NONE});
    AddChunk("IHDR", header);
}

void PngWriter::AddPaletteHeader(const ImagePixels& image, std::span<const uint32_t> colors) {
    std::vector<uint8_t> samples;
    std::vector<uint8_t> alphas;
    for (const uint32_t color : colors) {
        samples.insert(samples.end(), {Red(color), Green(color), Blue(color)});
        alphas.push_back(Alpha(color));
    }
    // Entries past the last that shows through are opaque.
    while (!alphas.empty() && alphas.back() == 255) alphas.pop_back();
    AddHeader(image, PNG_COLOR_TYPE_PALETTE);
    AddChunk("PLTE", samples);
    if (!alphas.empty()) AddChunk("tRNS", alphas);
}

void PngWriter::AddResolution(double dots_per_inch) {
    const auto dots_per_meter = static_cast<uint32_t>(std::llround(dots_per_inch / kMetersPerInch));
    std::vector<uint8_t> resolution;
    AppendNumber(resolution, dots_per_meter);
    AppendNumber(resolution, dots_per_meter);
    resolution.push_back(PNG_RESOLUTION_METER);
    AddChunk("pHYs", resolution);
}

void PngWriter::AddRows(std::span<const uint8_t> rows, int level) {
    if (level != compressor_level_) {
        compressor_.reset(libdeflate_alloc_compressor(level));
        compressor_level_ = compressor_ ? level : 0;
    }
    if (!compressor_) throw std::bad_alloc();
    // Left uninitialised, since a map fills only a small part of it.
    const size_t room = libdeflate_zlib_compress_bound(compressor_.get(), rows.size());
    const auto compressed = std::make_unique_for_overwrite<uint8_t[]>(room);
    const size_t size = libdeflate_zlib_compress(compressor_.get(), rows.data(), rows.size(), compressed.get(), room);
    AddChunk("IDAT", {compressed.get(), size});
}

namespace {

/// A raw deflate stream, and the room that it deflates into.
class RawDeflateStream {
public:
    RawDeflateStream(int level, int strategy, int memory_level = kMemoryLevel) {
        if (deflateInit2(&stream_, level, Z_DEFLATED, kRawDeflate, memory_level, strategy) != Z_OK)
            throw std::bad_alloc();
    }
    RawDeflateStream(const RawDeflateStream&) = delete;
    RawDeflateStream& operator=(const RawDeflateStream&) = delete;
    ~RawDeflateStream() { deflateEnd(&stream_); }

protected:
    void Reset() {
        if (deflateReset(&stream_) != Z_OK) throw std::bad_alloc();
    }

    /// Room for `size` bytes of output, keeping the first `kept`. Left uninitialised: output touches only what it
    /// fills.
    void Reserve(size_t size, size_t kept = 0) {
        if (size <= room_size_) return;
        auto room = std::make_unique_for_overwrite<uint8_t[]>(size);
        std::copy_n(room_.get(), kept, room.get());
        room_ = std::move(room);
        room_size_ = size;
    }

    z_stream stream_{};
    std::unique_ptr<uint8_t[]> room_;
    size_t room_size_ = 0;
};

}  // namespace

/// Raw deflate that looks for repeats of the byte before and nothing else. On the rows of a map's palette image,
/// whose plain areas are runs along the rows, that is faster than a search for matches at any distance, and smaller.
class PngWriter::RunDeflater : RawDeflateStream {
public:
    RunDeflater() : RawDeflateStream(Z_BEST_SPEED, Z_RLE) {}

    std::span<const uint8_t> Deflate(std::span<const uint8_t> rows) {
        Reset();
        Reserve(deflateBound(&stream_, static_cast<uLong>(rows.size())));
        stream_.next_in = const_cast<Bytef*>(rows.data());
        stream_.avail_in = static_cast<uInt>(rows.size());
        stream_.next_out = room_.get();
        stream_.avail_out = static_cast<uInt>(room_size_);
        // The bound leaves room for all of it.
        if (deflate(&stream_, Z_FINISH) != Z_STREAM_END) throw std::bad_alloc();
        return {room_.get(), room_size_ - stream_.avail_out};
    }
};

void PngWriter::FreeRunDeflater::operator()(RunDeflater* deflater) const {
    delete deflater;
}

void PngWriter::AddRunRows(std::span<const uint8_t> rows) {
    if (!run_deflater_) run_deflater_.reset(new RunDeflater());
    const auto deflated = run_deflater_->Deflate(rows);
    // The stream's check is summed apart, faster than zlib does.
    const size_t start = StartChunk("IDAT");
    file_.insert(file_.end(), kStreamHeader.begin(), kStreamHeader.end());
    file_.insert(file_.end(), deflated.begin(), deflated.end());
    AppendNumber(file_, libdeflate_adler32(1, rows.data(), rows.size()));
    EndChunk(start);
}

namespace {

/// Pictures whose rows take at least this many bytes are deflated on several threads, in pieces of whole rows of about
/// this many bytes: small enough that the rows of a picture of a few million pixels keep every thread busy, and large
/// enough that each piece's start, which has only the window before it, costs next to nothing.
constexpr size_t kCompressOnThreadsFrom = size_t{4} << 20;
constexpr size_t kPieceBytes = size_t{1} << 20;
/// The picture is drawn by the time its rows are deflated, so they may take every processor: on fifteen, the rows of a
/// picture of 8192 pixels square deflate in two thirds of the time that eight threads take.
constexpr unsigned kMostCompressors = 16;
constexpr int kPieceLevel = 1;
/// A hash table of a sixteenth of zlib's usual size stays in the first cache: a third faster on a map's rows, and 3 %
/// larger.
constexpr int kPieceMemoryLevel = 4;
/// What deflate can refer back to: each piece starts with the end of the one before it as its dictionary.
constexpr size_t kWindowBytes = size_t{32} << 10;

struct DeflatedPiece {
    std::vector<uint8_t> bytes;
    uint32_t adler = 0;
    size_t length = 0;  ///< Of the rows that it holds.
};

/// Deflates pieces of one stream on their own. Each piece knows the window before it, so it loses no match, and all
/// but the last end with a sync flush on a byte boundary, so that the pieces can be laid end to end.
class PieceCompressor : RawDeflateStream {
public:
    PieceCompressor() : RawDeflateStream(kPieceLevel, Z_DEFAULT_STRATEGY, kPieceMemoryLevel) {}

    void Compress(std::span<const uint8_t> window, std::span<const uint8_t> piece, bool last, DeflatedPiece& out) {
        Reset();
        if (!window.empty() && deflateSetDictionary(&stream_, window.data(), static_cast<uInt>(window.size())) != Z_OK)
            throw std::bad_alloc();
        // A sync flush adds an empty stored block to what the bound allows for.
        constexpr size_t kFlushBytes = 16;
        Reserve(deflateBound(&stream_, static_cast<uLong>(piece.size())) + kFlushBytes);
        stream_.next_in = const_cast<Bytef*>(piece.data());
        stream_.avail_in = static_cast<uInt>(piece.size());
        size_t produced = 0;
        for (;;) {
            stream_.next_out = room_.get() + produced;
            stream_.avail_out = static_cast<uInt>(room_size_ - produced);
            const int result = deflate(&stream_, last ? Z_FINISH : Z_SYNC_FLUSH);
            produced = room_size_ - stream_.avail_out;
            if (result == Z_STREAM_END || (!last && result == Z_OK && stream_.avail_out > 0)) break;
            if (result != Z_OK && result != Z_BUF_ERROR) throw std::bad_alloc();
            Reserve(2 * room_size_, produced);
        }
        out.bytes.assign(room_.get(), room_.get() + produced);
        out.adler = libdeflate_adler32(1, piece.data(), piece.size());
        out.length = piece.size();
    }
};

/// Builds the rows of `image` piece by piece on `compressors` threads, each piece with the rows before it that its
/// window needs, and deflates each as soon as it is built, while it is still in the cache.
template <class Convert>
std::vector<DeflatedPiece> DeflatePieces(const ImagePixels& image, const Convert& convert, size_t compressors) {
    const size_t row_bytes = 1 + 3 * static_cast<size_t>(image.width);
    const auto rows_per_piece = static_cast<int32_t>(std::max<size_t>(1, kPieceBytes / row_bytes));
    const auto rows_of_window = static_cast<int32_t>((kWindowBytes + row_bytes - 1) / row_bytes);
    const size_t count = (static_cast<size_t>(image.height) + rows_per_piece - 1) / rows_per_piece;
    std::vector<DeflatedPiece> pieces(count);
    std::atomic<size_t> next{0};
    std::mutex failing;
    std::exception_ptr failure;
    const auto compress = [&] {
        try {
            PieceCompressor compressor;
            std::vector<uint8_t> rows;
            for (size_t index = next++; index < count; index = next++) {
                const auto first = static_cast<int32_t>(index) * rows_per_piece;
                const int32_t end = std::min(image.height, first + rows_per_piece);
                const int32_t from = std::max(0, first - rows_of_window);
                rows.resize(static_cast<size_t>(end - from) * row_bytes);
                BuildRows<3>(image, convert, rows.data(), from, end);
                const std::span<const uint8_t> built(rows);
                const size_t before = static_cast<size_t>(first - from) * row_bytes;
                const size_t window = std::min(before, kWindowBytes);
                compressor.Compress(built.subspan(before - window, window), built.subspan(before), index + 1 == count,
                                    pieces[index]);
            }
        } catch (...) {
            next = count;
            const std::lock_guard lock(failing);
            if (!failure) failure = std::current_exception();
        }
    };
    {
        std::vector<std::jthread> others;
        for (size_t helper = 1; helper < std::min(compressors, count); ++helper) {
            try {
                others.emplace_back(compress);
            } catch (const std::system_error&) {
                break;
            }
        }
        compress();
    }
    if (failure) std::rethrow_exception(failure);
    return pieces;
}

}  // namespace

std::span<const uint8_t> PngWriter::WriteLarge(const ImagePixels& image, const ImageEncoding& encoding) {
    const size_t compressors = std::min<size_t>(kMostCompressors, std::thread::hardware_concurrency());
    if (RowBytes<3>(image) < kCompressOnThreadsFrom || compressors < 2)
        return Write(
            image,
            {.format = ImageFormat::Png24, .background = encoding.background, .dots_per_inch = encoding.dots_per_inch});
    file_.assign(kSignature.begin(), kSignature.end());
    const TrueColorSample sample = StartTrueColorImage(image, encoding.background);
    if (encoding.dots_per_inch > 0) AddResolution(encoding.dots_per_inch);

    const std::vector<DeflatedPiece> pieces = DeflatePieces(image, sample, compressors);
    // The chunk's length, type and check, and the stream's header and Adler-32.
    size_t total = kStreamHeader.size() + kFieldBytes * 4;
    for (const DeflatedPiece& piece : pieces) total += piece.bytes.size();
    file_.reserve(file_.size() + total);
    const size_t start = StartChunk("IDAT");
    file_.insert(file_.end(), kStreamHeader.begin(), kStreamHeader.end());
    uint32_t adler = 1;
    for (const DeflatedPiece& piece : pieces) {
        file_.insert(file_.end(), piece.bytes.begin(), piece.bytes.end());
        adler = static_cast<uint32_t>(adler32_combine(adler, piece.adler, static_cast<z_off_t>(piece.length)));
    }
    AppendNumber(file_, adler);
    EndChunk(start);
    AddChunk("IEND", {});
    return file_;
}

void PngWriter::AddChunk(std::string_view type, std::span<const uint8_t> data) {
    const size_t start = StartChunk(type);
    file_.insert(file_.end(), data.begin(), data.end());
    EndChunk(start);
}

size_t PngWriter::StartChunk(std::string_view type) {
    AppendNumber(file_, 0);
    const size_t start = file_.size();
    file_.insert(file_.end(), type.begin(), type.end());
    return start;
}

void PngWriter::EndChunk(size_t start) {
    const auto length = static_cast<uint32_t>(file_.size() - start - kFieldBytes);
    uint8_t* field = &file_[start - kFieldBytes];
    for (const int shift : {24, 16, 8, 0}) *field++ = static_cast<uint8_t>(length >> shift);
    AppendNumber(file_, libdeflate_crc32(0, &file_[start], file_.size() - start));
}

bool IsPng(std::span<const uint8_t> file) {
    return file.size() > kColorTypeOffset && std::equal(kSignature.begin(), kSignature.end(), file.begin());
}

bool ReadPng(std::span<const uint8_t> file, DecodedImage& image) {
    png_image png{};
    png.version = PNG_IMAGE_VERSION;
    const std::unique_ptr<png_image, decltype(&png_image_free)> reading(&png, png_image_free);
    if (!png_image_begin_read_from_memory(&png, file.data(), file.size())) return false;

    // Deflate expands at most about a thousandfold, so a short file cannot hold a huge image.
    constexpr uint64_t kMostPixelsPerByte = 1032 * 8;
    const uint64_t count = uint64_t{png.width} * png.height;
    if (count > kMaxDecodedPixels || count > file.size() * kMostPixelsPerByte) return false;

    const uint8_t color_type = file[kColorTypeOffset];
    image.format = color_type == PNG_COLOR_TYPE_PALETTE ? ImageFormat::Png8
                   : color_type & PNG_COLOR_MASK_ALPHA  ? ImageFormat::Png32
                                                        : ImageFormat::Png24;
    image.width = static_cast<int32_t>(png.width);
    image.height = static_cast<int32_t>(png.height);
    image.pixels.resize(count);
    png.format = PNG_FORMAT_BGRA;
    return png_image_finish_read(&png, nullptr, image.pixels.data(), 0, nullptr) != 0;
}

}  // namespace oxar::suite

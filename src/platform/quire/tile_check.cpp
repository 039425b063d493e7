// Whether the bytes of a tile are whole, without decoding its pixels.
#include <array>

#include "oxar/com/errors.h"
#include "platform/quire/cache_utils.h"

namespace oxar::CacheUtils {
namespace {

constexpr std::array<BYTE, 8> kPngSignature = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
constexpr size_t kChunkFraming = 12;  // length, type and checksum

/// The checksum of PNG chunks.
uint32_t Crc32(std::span<const BYTE> bytes) {
    static const auto table = [] {
        std::array<uint32_t, 256> entries{};
        for (uint32_t n = 0; n < entries.size(); ++n) {
            uint32_t c = n;
            for (int bit = 0; bit < 8; ++bit) c = c & 1 ? 0xEDB88320U ^ (c >> 1) : c >> 1;
            entries[n] = c;
        }
        return entries;
    }();
    uint32_t c = 0xFFFFFFFFU;
    for (const BYTE byte : bytes) c = table[(c ^ byte) & 0xFF] ^ (c >> 8);
    return c ^ 0xFFFFFFFFU;
}

uint32_t BigEndian32(std::span<const BYTE> bytes) {
    return uint32_t{bytes[0]} << 24 | uint32_t{bytes[1]} << 16 | uint32_t{bytes[2]} << 8 | bytes[3];
}

bool HasType(std::span<const BYTE> chunk, std::string_view type) {
    return std::equal(type.begin(), type.end(), chunk.begin() + 4);
}

/// Every chunk's checksum holds, the first is the header and the file ends with the last.
bool IsWholePng(std::span<const BYTE> bytes) {
    bytes = bytes.subspan(kPngSignature.size());
    for (bool first = true; bytes.size() >= kChunkFraming; first = false) {
        const uint64_t length = BigEndian32(bytes);
        if (length > bytes.size() - kChunkFraming) return false;
        const auto chunk = bytes.first(static_cast<size_t>(length) + kChunkFraming);
        if (Crc32(chunk.subspan(4, chunk.size() - 8)) != BigEndian32(chunk.last(4))) return false;
        if (first != HasType(chunk, "IHDR")) return false;
        if (HasType(chunk, "IEND")) return chunk.size() == bytes.size();
        bytes = bytes.subspan(chunk.size());
    }
    return false;
}

/// The markers lead from the start of image to its end, which ends the file. JPEG has no checksums, so a change
/// inside the compressed data goes unseen.
bool IsWholeJpeg(std::span<const BYTE> bytes) {
    constexpr BYTE kMarker = 0xFF;
    constexpr BYTE kStartOfImage = 0xD8;
    constexpr BYTE kEndOfImage = 0xD9;
    constexpr BYTE kStartOfScan = 0xDA;
    const auto is_restart = [](BYTE code) { return code >= 0xD0 && code <= 0xD7; };
    if (bytes.size() < 4 || bytes[0] != kMarker || bytes[1] != kStartOfImage) return false;
    size_t at = 2;
    while (at + 4 <= bytes.size()) {
        if (bytes[at] != kMarker) return false;
        const BYTE code = bytes[at + 1];
        if (code == kEndOfImage) return at + 2 == bytes.size();
        if (code == kMarker) {
            ++at;  // fill bytes
            continue;
        }
        const size_t length = size_t{bytes[at + 2]} << 8 | bytes[at + 3];
        if (length < 2 || at + 2 + length > bytes.size()) return false;
        at += 2 + length;
        if (code != kStartOfScan) continue;
        // The compressed data runs to the next marker that is neither a stuffed byte nor a restart.
        while (at + 1 < bytes.size() && !(bytes[at] == kMarker && bytes[at + 1] != 0 && !is_restart(bytes[at + 1]))) {
            ++at;
        }
    }
    return at + 2 == bytes.size() && bytes[at] == kMarker && bytes[at + 1] == kEndOfImage;
}

/// Damage may change a byte or two of a signature, or cut the file short within it: the bytes are still those of that
/// kind of picture, which is then damaged.
bool LooksLike(std::span<const BYTE> bytes, std::span<const BYTE> signature, size_t least_alike) {
    if (bytes.size() < signature.size())
        return !bytes.empty() && std::ranges::equal(bytes, signature.first(bytes.size()));
    size_t alike = 0;
    for (size_t at = 0; at < signature.size(); ++at) alike += bytes[at] == signature[at];
    return alike >= least_alike;
}

bool LooksLikePng(std::span<const BYTE> bytes) {
    return LooksLike(bytes, kPngSignature, kPngSignature.size() - 2);
}

/// The start of image and the marker that must follow it.
bool LooksLikeJpeg(std::span<const BYTE> bytes) {
    constexpr std::array<BYTE, 3> kJpegSignature = {0xFF, 0xD8, 0xFF};
    return LooksLike(bytes, kJpegSignature, kJpegSignature.size() - 1);
}

}  // namespace

bool IsWholeTile(std::span<const BYTE> bytes) {
    if (LooksLikePng(bytes)) {
        return bytes.size() >= kPngSignature.size() &&
               std::ranges::equal(bytes.first(kPngSignature.size()), kPngSignature) && IsWholePng(bytes);
    }
    return !LooksLikeJpeg(bytes) || IsWholeJpeg(bytes);
}

bool IsWholeTileFile(const String& path) {
    std::vector<BYTE> bytes;
    return SUCCEEDED(File::ReadAll(path, bytes)) && IsWholeTile(bytes);
}

HRESULT LoadWholeTile(const String& path, IMemoryBlobStream* tile) {
    OXAR_RETURN_IF_FAILED(tile->LoadFromFile(path.c_str()));
    return CheckLoadedTile(path, tile);
}

HRESULT CheckLoadedTile(const String& path, IMemoryBlobStream* tile) {
    const BYTE* bytes = nullptr;
    uint32_t size = 0;
    OXAR_RETURN_IF_FAILED(tile->GetBytes(&bytes, &size));
    return IsWholeTile({bytes, size}) ? S_OK : ReportError(E_FAIL, path + u" is damaged");
}

}  // namespace oxar::CacheUtils

/*
 * Wraps a map's stream in a header and a trailing checksum, and takes it out again after testing
 * both. The writer and the reader share the offsets that follow from the constants, so a change to
 * the header must reach both. Bytes without the leading mark pass through whole, with the number
 * of layers unknown.
 */
#include "host/map_file.h"

#include <algorithm>
#include <climits>

#include "host/failure.h"
#include "platform/os/checksum.h"

namespace oxar::host {
namespace {

constexpr std::string_view kMagic = "\x89OXM\r\n\x1a\n";
constexpr uint32_t kForm = 1;
// 24 bytes: the form is at offset 8, the layers at 12 and the length at 16, so a stream of 100
// bytes makes a file of 128.
constexpr size_t kHeaderSize = kMagic.size() + 4 + 4 + 8;
constexpr size_t kChecksumSize = 4;

template <class Number>
void Append(std::string& bytes, Number number) {
    for (size_t i = 0; i < sizeof(Number); ++i) bytes.push_back(static_cast<char>((number >> (8 * i)) & 0xFF));
}

template <class Number>
Number ReadAt(std::string_view bytes, size_t offset) {
    Number number = 0;
    for (size_t i = 0; i < sizeof(Number); ++i) {
        // Goes through unsigned char, since a plain char may be signed and a byte such as 0x89
        // would then set all the higher bits.
        number |= static_cast<Number>(static_cast<unsigned char>(bytes[offset + i])) << (8 * i);
    }
    return number;
}

uint32_t Checksum(std::string_view bytes) {
    uint32_t crc = 0;
    // The length is passed as an int, so larger input goes in pieces, each continuing the checksum
    // so far.
    for (size_t at = 0; at < bytes.size(); at += INT_MAX) {
        const size_t count = std::min<size_t>(bytes.size() - at, INT_MAX);
        crc = RtlComputeCrc32(crc, reinterpret_cast<const BYTE*>(bytes.data() + at), static_cast<int>(count));
    }
    return crc;
}

}  // namespace

std::string FrameMapStream(std::string_view stream, uint32_t layers) {
    std::string file(kMagic);
    file.reserve(kHeaderSize + stream.size() + kChecksumSize);
    Append(file, kForm);
    Append(file, layers);
    Append(file, static_cast<uint64_t>(stream.size()));
    file.append(stream);
    Append(file, Checksum(file));
    return file;
}

MapFileContents UnframeMapFile(std::string_view file, const std::string& path) {
    if (!file.starts_with(kMagic)) return {file, std::nullopt};
    const auto damaged = [&](const std::string& how) { return Failure(path + " is damaged: " + how); };
    // Must come before the reads and subtractions below, which would otherwise run past the end or
    // wrap around.
    if (file.size() < kHeaderSize + kChecksumSize) throw damaged("it is cut short");
    const uint64_t length = ReadAt<uint64_t>(file, kMagic.size() + 8);
    if (length != file.size() - kHeaderSize - kChecksumSize) {
        throw damaged(length > file.size() - kHeaderSize - kChecksumSize ? "it is cut short"
                                                                         : "its length does not match its contents");
    }
    const std::string_view framed = file.substr(0, file.size() - kChecksumSize);
    if (ReadAt<uint32_t>(file, framed.size()) != Checksum(framed)) throw damaged("its checksum does not match");
    // Looked at after the checksum, so a damaged form number is told as damage.
    if (ReadAt<uint32_t>(file, kMagic.size()) != kForm) throw Failure(path + " is saved in a newer form");
    return {file.substr(kHeaderSize, length), ReadAt<uint32_t>(file, kMagic.size() + 4)};
}

}  // namespace oxar::host

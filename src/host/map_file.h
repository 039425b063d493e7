/// The file of a saved map: the map's own stream in a frame that tells a damaged or incomplete file.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace oxar::host {

/// The frame, all numbers little-endian: 8 bytes "\x89OXM\r\n\x1a\n", a 32-bit form (1), the 32-bit number of
/// layers saved (group members included), the 64-bit length of the stream, the stream, and the CRC-32 of all
/// that comes before it.
std::string FrameMapStream(std::string_view stream, uint32_t layers);

struct MapFileContents {
    std::string_view stream;
    /// Unknown for a file from before the frame, which holds the stream alone.
    std::optional<uint32_t> layers;
};

/// The stream in a file's bytes; a `Failure` that names `path` when the frame shows damage.
MapFileContents UnframeMapFile(std::string_view file, const std::string& path);

}  // namespace oxar::host

/// Shapes as well-known binary.
#pragma once

#include "suite/geometry/shape.h"

namespace oxar::suite {

/// Reads into `shape`, reusing its memory; false for bytes that are malformed or hold curves. Heights and measures
/// are dropped, and of a mixed collection the members of the highest kind are kept.
bool ReadWkb(std::span<const uint8_t> bytes, Shape& shape);

/// A point, multipoint, multi-line-string or multipolygon in two dimensions.
std::vector<uint8_t> WriteWkb(const Shape& shape);

}  // namespace oxar::suite

#pragma once

#include <bit>
#include <cstdint>

namespace oxar {

/// The quiet NaN that stands for a value that is not set.
inline constexpr double NanValue = std::bit_cast<double>(uint64_t{0x7FF8000000000001});

}  // namespace oxar

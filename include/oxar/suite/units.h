#pragma once

#include <cstdint>

namespace oxar {

/// Units of length. The numbers are stored in documents.
enum oxarUnits : int32_t {
    oxarUnknownUnits = 0,
    oxarInches = 1,
    oxarPoints = 2,
    oxarFeet = 3,
    oxarYards = 4,
    oxarMiles = 5,
    oxarNauticalMiles = 6,
    oxarMillimeters = 7,
    oxarCentimeters = 8,
    oxarMeters = 9,
    oxarKilometers = 10,
    oxarDecimalDegrees = 11,
    oxarDecimeters = 12,
};

inline constexpr double kPointsPerInch = 72.0;

}  // namespace oxar

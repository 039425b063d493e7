/*
 * Finds a spatial reference's unit code by comparing the metres in its linear unit with those of
 * each candidate unit.
 */
#include "platform/lamina/units.h"

#include <cmath>

#include "oxar/com/properties.h"
#include "oxar/suite/spatial_reference.h"
#include "platform/kernos/units.h"

namespace oxar {

oxarUnits LookupUnitCode(ISpatialReference* reference) {
    if (Supports<IGeographicSystem>(reference)) return oxarDecimalDegrees;
    const auto unit = Get(As<IProjectedSystem>(reference), &IProjectedSystem::GetLinearUnit);
    const double meters = Get(unit, &ILinearUnit::GetMetersPerUnit);

    // Wide enough to take the surveyors' feet and yards for the international ones.
    constexpr double kTolerance = 1e-4;
    for (const oxarUnits units : {oxarMeters, oxarFeet, oxarKilometers, oxarYards, oxarMiles, oxarNauticalMiles,
                                  oxarInches, oxarDecimeters, oxarCentimeters, oxarMillimeters}) {
        // Dividing makes the tolerance relative to the unit: a survey foot of 0.3048006 m is off
        // by only 2e-6.
        if (std::abs(meters / ConvertUnits(1, units, oxarMeters) - 1) < kTolerance) return units;
    }
    // A length of 0 metres ends here, since |0 - 1| exceeds the tolerance.
    return oxarUnknownUnits;
}

}  // namespace oxar

/// Lengths, their units, and distances.
#pragma once

#include "oxar/suite/units.h"
#include "platform/kernos/string.h"

namespace oxar {

/// A degree counts as its length on the equator. Unknown units on either side leave the value as it is.
double ConvertUnits(double value, oxarUnits from, oxarUnits to);

/// The English name of the units: "mile", "miles", "Miles".
String AsString(oxarUnits units, bool capitalized, bool plural);

/// The straight distance between two points given in `map_units`.
double Distance(double x1, double y1, double x2, double y2, oxarUnits map_units, oxarUnits distance_units);

/// The shortest distance on a spheroid between two points given in degrees. The azimuths of the way there and of the
/// way back are in degrees from north, and may be null. An axis of 0 stands for the earth's.
double GeodesicDistance(double longitude1, double latitude1, double longitude2, double latitude2,
                        oxarUnits distance_units, double* azimuth, double* back_azimuth, double semi_major_axis,
                        double eccentricity_squared);

}  // namespace oxar

/// The part of the earth that a projection can show. Everything here is in degrees.
#pragma once

#include <numbers>
#include <string_view>

#include "suite/geometry/shape.h"

namespace oxar::suite {

inline constexpr double kFullTurn = 360, kHalfTurn = 180, kPoleLatitude = 90;
inline constexpr double kRadiansPerDegree = std::numbers::pi / kHalfTurn;

/// The default is the horizon of longitude and latitude themselves.
struct Horizon {
    WKSPoint center;
    /// The map ends this far east and west of the centre; 0 when it goes round without a seam.
    double half_width = kHalfTurn;
    double south = -kPoleLatitude, north = kPoleLatitude;
    /// The map ends at this angle from the centre; 0 when it is not limited so.
    double radius = 0;
    /// Meridians and parallels are straight lines that cross at right angles.
    bool rectangular = true;

    bool HasSeam() const { return half_width > 0; }
    /// The longitude, moved by whole turns to lie nearest the centre.
    double Nearest(double longitude) const;
    bool Shows(WKSPoint point) const;
};

/// The horizon of a projection in PROJ's notation.
Horizon HorizonOf(std::string_view projection);

/// Cuts off what lies beyond the horizon, splits what crosses the seam, and moves each piece by whole turns to its
/// side of the map.
void CutToHorizon(Shape& shape, const Horizon& horizon);

/// Undoes the jumps of a whole turn that an inverse projection leaves in a path, and closes a ring that goes round
/// a pole along that pole.
void JoinAcrossSeam(Shape& shape);

}  // namespace oxar::suite

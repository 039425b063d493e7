#include "platform/kernos/units.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace oxar {
namespace {

constexpr double kEarthAxis = 6378137.0;
constexpr double kEarthEccentricitySquared = 0.0066943799901413165;
constexpr double kRadiansPerDegree = std::numbers::pi / 180;

struct UnitsInfo {
    /// In 360ths of a millimetre, which makes every fixed unit a whole number and keeps round results round.
    double ticks;
    const WCHAR* singular;
    const WCHAR* plural;
};

constexpr double kTicksPerMeter = 360000;
constexpr double kTicksPerInch = 9144;

// In the order of `oxarUnits`.
constexpr UnitsInfo kUnits[] = {
    {0, u"unknown unit", u"unknown units"},
    {kTicksPerInch, u"inch", u"inches"},
    {kTicksPerInch / kPointsPerInch, u"point", u"points"},
    {kTicksPerInch * 12, u"foot", u"feet"},
    {kTicksPerInch * 36, u"yard", u"yards"},
    {kTicksPerInch * 63360, u"mile", u"miles"},
    {kTicksPerMeter * 1852, u"nautical mile", u"nautical miles"},
    {kTicksPerMeter / 1000, u"millimeter", u"millimeters"},
    {kTicksPerMeter / 100, u"centimeter", u"centimeters"},
    {kTicksPerMeter, u"meter", u"meters"},
    {kTicksPerMeter * 1000, u"kilometer", u"kilometers"},
    {kTicksPerMeter * (kEarthAxis * kRadiansPerDegree), u"decimal degree", u"decimal degrees"},
    {kTicksPerMeter / 10, u"decimeter", u"decimeters"},
};

const UnitsInfo& InfoOf(oxarUnits units) {
    return kUnits[units >= 0 && units < std::ssize(kUnits) ? units : oxarUnknownUnits];
}

/// A geodesic as an arc on the auxiliary sphere, on which latitudes are reduced ones (Bessel's method, with
/// Vincenty's series).
class Geodesic {
public:
    Geodesic(double latitude1, double latitude2, double flattening)
        : flattening_(flattening), start_(Reduce(latitude1)), end_(Reduce(latitude2)) {}

    /// Finds the arc whose ends differ by `longitude` (0 to pi) on the spheroid. That difference grows with the one
    /// on the sphere, so halving finds it even for nearly opposite points, where iterating the series would not.
    void Solve(double longitude) {
        constexpr int kHalvings = 60;
        double low = longitude;
        double high = std::min(longitude / (1 - flattening_), std::numbers::pi);
        for (int i = 0; i < kHalvings; ++i) {
            const double middle = (low + high) / 2;
            SetSphereLongitude(middle);
            (middle - LongitudeLoss() < longitude ? low : high) = middle;
        }
        // Between points of opposite latitudes the arc can close to half a circle, which leaves its direction free.
        constexpr double kHalfCircleTolerance = 1e-11;
        if (std::numbers::pi - arc_ < kHalfCircleTolerance) SetHalfCircle(std::numbers::pi - longitude);
    }

    /// In semi-major axes.
    double Length() const {
        const double polar = 1 - flattening_;
        const double u2 = CosSquaredHeading() * (1 - polar * polar) / (polar * polar);
        const double a = 1 + u2 / 16384 * (4096 + u2 * (-768 + u2 * (320 - 175 * u2)));
        const double b = u2 / 1024 * (256 + u2 * (-128 + u2 * (74 - 47 * u2)));
        const double m = CosDoubleMidArc();
        const double sin_arc = std::sin(arc_);
        const double third = b / 6 * m * (4 * sin_arc * sin_arc - 3) * (4 * m * m - 3);
        return polar * a * (arc_ - b * sin_arc * (m + b / 4 * (std::cos(arc_) * (2 * m * m - 1) - third)));
    }

    double azimuth = 0;
    double back_azimuth = 0;

private:
    struct Latitude {
        double sin, cos;
    };

    Latitude Reduce(double latitude) const {
        const double reduced = std::atan2((1 - flattening_) * std::sin(latitude), std::cos(latitude));
        return {std::sin(reduced), std::cos(reduced)};
    }

    void SetSphereLongitude(double longitude) {
        const double sin = std::sin(longitude);
        const double cos = std::cos(longitude);
        const double east = end_.cos * sin;
        const double north = start_.cos * end_.sin - start_.sin * end_.cos * cos;
        arc_ = std::atan2(std::hypot(east, north), start_.sin * end_.sin + start_.cos * end_.cos * cos);
        azimuth = std::atan2(east, north);
        back_azimuth = std::atan2(-start_.cos * sin, end_.cos * start_.sin - end_.sin * start_.cos * cos);
    }

    void SetHalfCircle(double longitude_loss) {
        constexpr int kHalvings = 60;
        arc_ = std::numbers::pi;
        double low = 0;
        double high = std::numbers::pi / 2;
        for (int i = 0; i < kHalvings; ++i) {
            azimuth = (low + high) / 2;
            (LongitudeLoss() < longitude_loss ? low : high) = azimuth;
        }
        back_azimuth = -azimuth;
    }

    /// Of the heading at which the geodesic crosses the equator.
    double SinHeading() const { return start_.cos * std::sin(azimuth); }
    double CosSquaredHeading() const { return 1 - SinHeading() * SinHeading(); }

    /// Of twice the arc from the equator to the middle of the way.
    double CosDoubleMidArc() const {
        return std::cos(2 * std::atan2(start_.sin, start_.cos * std::cos(azimuth)) + arc_);
    }

    /// By how much the longitude on the spheroid falls short of that on the sphere.
    double LongitudeLoss() const {
        const double c = flattening_ / 16 * CosSquaredHeading() * (4 + flattening_ * (4 - 3 * CosSquaredHeading()));
        const double m = CosDoubleMidArc();
        return (1 - c) * flattening_ * SinHeading() *
               (arc_ + c * std::sin(arc_) * (m + c * std::cos(arc_) * (2 * m * m - 1)));
    }

    double flattening_;
    Latitude start_, end_;
    double arc_ = 0;
};

}  // namespace

double ConvertUnits(double value, oxarUnits from, oxarUnits to) {
    const double from_ticks = InfoOf(from).ticks;
    const double to_ticks = InfoOf(to).ticks;
    return from == to || from_ticks == 0 || to_ticks == 0 ? value : value * from_ticks / to_ticks;
}

String AsString(oxarUnits units, bool capitalized, bool plural) {
    String name = plural ? InfoOf(units).plural : InfoOf(units).singular;
    for (size_t i = 0; capitalized && i < name.size(); ++i) {
        if (i == 0 || name[i - 1] == u' ') name[i] = static_cast<WCHAR>(name[i] - u'a' + u'A');
    }
    return name;
}

double Distance(double x1, double y1, double x2, double y2, oxarUnits map_units, oxarUnits distance_units) {
    return ConvertUnits(std::hypot(x2 - x1, y2 - y1), map_units, distance_units);
}

double GeodesicDistance(double longitude1, double latitude1, double longitude2, double latitude2,
                        oxarUnits distance_units, double* azimuth, double* back_azimuth, double semi_major_axis,
                        double eccentricity_squared) {
    if (semi_major_axis <= 0) {
        semi_major_axis = kEarthAxis;
        eccentricity_squared = kEarthEccentricitySquared;
    }
    // The way west mirrors the way east.
    const double eastwards = std::remainder(longitude2 - longitude1, 360);
    Geodesic geodesic(latitude1 * kRadiansPerDegree, latitude2 * kRadiansPerDegree,
                      1 - std::sqrt(1 - eccentricity_squared));
    geodesic.Solve(std::abs(eastwards) * kRadiansPerDegree);

    const auto from_north = [&](double radians) {
        return std::fmod((eastwards < 0 ? -radians : radians) / kRadiansPerDegree + 360, 360);
    };
    if (azimuth) *azimuth = from_north(geodesic.azimuth);
    if (back_azimuth) *back_azimuth = from_north(geodesic.back_azimuth);
    return ConvertUnits(geodesic.Length() * semi_major_axis, oxarMeters, distance_units);
}

}  // namespace oxar

/// Points and rectangles as plain values.
#pragma once

#include <limits>

namespace oxar {

struct WKSPoint {
    double X = 0, Y = 0;
    friend bool operator==(const WKSPoint&, const WKSPoint&) = default;
};

struct WKSPointZ {
    double X = 0, Y = 0, Z = 0;
};

/// An upright rectangle. The empty one, which holds no point at all, has not-a-number corners.
struct WKSEnvelope {
    double XMin = 0, YMin = 0, XMax = 0, YMax = 0;

    static constexpr WKSEnvelope Empty() {
        constexpr double kNan = std::numeric_limits<double>::quiet_NaN();
        return {kNan, kNan, kNan, kNan};
    }

    constexpr bool IsEmpty() const { return !(XMin <= XMax && YMin <= YMax); }
    constexpr double Width() const { return XMax - XMin; }
    constexpr double Height() const { return YMax - YMin; }
    constexpr WKSPoint Center() const { return {(XMin + XMax) / 2, (YMin + YMax) / 2}; }

    /// Touching counts.
    constexpr bool Intersects(const WKSEnvelope& other) const {
        return XMin <= other.XMax && other.XMin <= XMax && YMin <= other.YMax && other.YMin <= YMax;
    }
    constexpr bool Contains(const WKSEnvelope& other) const {
        return XMin <= other.XMin && other.XMax <= XMax && YMin <= other.YMin && other.YMax <= YMax;
    }
    constexpr bool Contains(WKSPoint point) const { return Contains(WKSEnvelope{point.X, point.Y, point.X, point.Y}); }

    /// Takes two opposite corners, in any order.
    constexpr void PutCoords(double x1, double y1, double x2, double y2) {
        *this = {Least(x1, x2), Least(y1, y2), Most(x1, x2), Most(y1, y2)};
    }

    constexpr void Union(const WKSEnvelope& other) {
        if (other.IsEmpty()) return;
        *this = IsEmpty() ? other
                          : WKSEnvelope{Least(XMin, other.XMin), Least(YMin, other.YMin), Most(XMax, other.XMax),
                                        Most(YMax, other.YMax)};
    }
    constexpr void Union(WKSPoint point) { Union(WKSEnvelope{point.X, point.Y, point.X, point.Y}); }

    constexpr void Intersect(const WKSEnvelope& other) {
        *this = Intersects(other) ? WKSEnvelope{Most(XMin, other.XMin), Most(YMin, other.YMin), Least(XMax, other.XMax),
                                                Least(YMax, other.YMax)}
                                  : Empty();
    }

    /// Moves each side outwards by a distance or, `as_ratio`, multiplies width and height about the centre.
    constexpr void Expand(double dx, double dy, bool as_ratio = false) {
        if (as_ratio) {
            dx = Width() * (dx - 1) / 2;
            dy = Height() * (dy - 1) / 2;
        }
        *this = {XMin - dx, YMin - dy, XMax + dx, YMax + dy};
    }

    constexpr void Move(double dx, double dy) { *this = {XMin + dx, YMin + dy, XMax + dx, YMax + dy}; }

    /// Moves the rectangle into `limit` by the shortest way, and cuts off what still does not fit.
    constexpr void Constrain(const WKSEnvelope& limit) {
        if (limit.IsEmpty()) return;
        Move(Most(limit.XMin - XMin, 0), Most(limit.YMin - YMin, 0));
        Move(Least(limit.XMax - XMax, 0), Least(limit.YMax - YMax, 0));
        Intersect(limit);
    }

    friend bool operator==(const WKSEnvelope&, const WKSEnvelope&) = default;

private:
    static constexpr double Least(double a, double b) { return b < a ? b : a; }
    static constexpr double Most(double a, double b) { return a < b ? b : a; }
};

/// Longitudes and latitudes that pass the earth's limits by no more than this many degrees lie on them: data cut at
/// 180 degrees often passes them by a few units of the last digit.
inline constexpr double kGeographicRounding = 1e-9;

}  // namespace oxar

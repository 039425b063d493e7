#include "suite/geometry/horizon.h"

#include <geodesic.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstddef>
#include <string>

#include "suite/geometry/per_thread.h"
#include "suite/geometry/topology.h"

namespace oxar::suite {
namespace {

/// Data that overshoots an edge by this little is rounded, not cut.
constexpr double kOvershoot = 1e-6;
/// A point exactly on a seam that is not at 180 degrees could come out on either side.
constexpr double kSeamClearance = 1e-9;
/// Longitudes further than this from the centre are taken for nonsense.
constexpr int kMostTurns = 2;

/// Where the Mercator world becomes a square.
constexpr double kMercatorLatitude = 85.0511287798066;
constexpr double kTransverseHalfWidth = 70;
constexpr double kConicFarLatitude = 60;
constexpr double kUtmZoneWidth = 6;
constexpr double kEarthRadius = 6378137;
constexpr double kClearOfLimb = 0.5;

constexpr std::pair<std::string_view, double> kAzimuthalRadii[] = {{"aeqd", 170},
                                                                   {"laea", 170},
                                                                   {"gnom", 60},
                                                                   {"ortho", kPoleLatitude - kClearOfLimb},
                                                                   {"stere", kPoleLatitude - kClearOfLimb},
                                                                   {"sterea", kPoleLatitude - kClearOfLimb}};

/// Reads "+proj=NAME +key=value" text.
class ProjectionText {
public:
    explicit ProjectionText(std::string_view text) : text_(" " + std::string(text) + " ") {}

    template <class... Names>
    bool IsOneOf(Names... methods) const {
        return ((text_.find(" +proj=" + std::string(methods) + " ") != std::string::npos) || ...);
    }

    double Number(const std::string& key, double otherwise = 0) const {
        const std::string lead = " +" + key + "=";
        const size_t at = text_.find(lead);
        if (at != std::string::npos) std::from_chars(&text_[at + lead.size()], &text_.back(), otherwise);
        return otherwise;
    }

private:
    std::string text_;
};

double AzimuthalRadius(const ProjectionText& text) {
    if (text.IsOneOf("geos", "nsper")) {
        return std::acos(kEarthRadius / (kEarthRadius + text.Number("h"))) / kRadiansPerDegree - kClearOfLimb;
    }
    for (const auto& [method, radius] : kAzimuthalRadii) {
        if (text.IsOneOf(method)) return radius;
    }
    return 0;
}

void Shift(Shape& shape, double longitude) {
    shape.Transform([&](WKSPoint point) { return WKSPoint{point.X + longitude, point.Y}; });
}

void AppendKeepingRoles(const Shape& piece, Shape& shape) {
    for (size_t i = 0; i < piece.PartCount(); ++i) shape.AddPart(piece.Part(i), piece.Role(i));
}

/// The places within `radius`, less than a right angle, of `center`.
Shape CapOutline(WKSPoint center, double radius) {
    constexpr int kSteps = 360;
    geod_geodesic sphere;
    geod_init(&sphere, 1 / kRadiansPerDegree, 0);
    // Starting towards the nearer pole puts the ends of the outline on the seam if the cap holds that pole.
    const double first_azimuth = center.Y >= 0 ? 0 : kHalfTurn;
    std::vector<WKSPoint> ring(kSteps + 1);
    for (size_t step = 0; step < ring.size(); ++step) {
        const double azimuth = first_azimuth + kFullTurn * static_cast<double>(step) / kSteps;
        geod_direct(&sphere, center.Y, 0, azimuth, radius, &ring[step].Y, &ring[step].X, nullptr);
    }
    if (std::abs(center.Y) + radius > kPoleLatitude) {
        const double edge = std::copysign(kHalfTurn, ring[1].X);
        const double pole = center.Y >= 0 ? kPoleLatitude : -kPoleLatitude;
        ring.front().X = edge;
        ring.back().X = -edge;
        ring.insert(ring.end(), {{-edge, pole}, {edge, pole}});
    }
    return Shape::FromPoints(GeometryType::Polygon, ring);
}

WKSPoint Antipode(WKSPoint point) {
    return {point.X + kHalfTurn, -point.Y};
}

/// What a round horizon shows, or what it hides when that is the smaller cap, repeated to the east and west.
const Shape& RepeatedCap(const Horizon& horizon) {
    struct LastCap {
        std::pair<WKSPoint, double> key;
        Shape caps;
    };
    LastCap& last = PerThread<LastCap>();
    const std::pair key{horizon.center, horizon.radius};
    if (last.key == key) return last.caps;

    const bool hidden = horizon.radius > kPoleLatitude;
    const WKSPoint center = hidden ? Antipode(horizon.center) : horizon.center;
    const Shape cap = CapOutline(center, hidden ? kHalfTurn - horizon.radius : horizon.radius);
    Shape caps(GeometryType::Polygon);
    for (int turn = -kMostTurns; turn <= kMostTurns; ++turn) {
        Shape copy = cap;
        Shift(copy, turn * kFullTurn);
        caps = UnionOf(caps, copy);
    }
    Shift(caps, center.X);
    last = {key, std::move(caps)};
    return last.caps;
}

void CutToCap(Shape& shape, const Horizon& horizon) {
    const auto shown = [&](WKSPoint point) { return horizon.Shows(point); };
    const auto points = shape.Points();
    const bool wider_than_hemisphere = horizon.radius > kPoleLatitude;
    WKSPoint antipode = Antipode(horizon.center);
    antipode.X += kFullTurn * std::round((shape.Bounds().Center().X - antipode.X) / kFullTurn);
    const bool may_surround_hidden_cap = wider_than_hemisphere && shape.Bounds().Contains(antipode);
    if (!may_surround_hidden_cap && std::all_of(points.begin(), points.end(), shown)) return;

    const Shape& caps = RepeatedCap(horizon);
    shape = wider_than_hemisphere ? DifferenceOf(shape, caps) : IntersectionOf(shape, caps);
}

void SplitAtSeam(Shape& shape, const WKSEnvelope& window) {
    Shape pieces(shape.Type());
    for (int turn = -kMostTurns; turn <= kMostTurns; ++turn) {
        WKSEnvelope copy = window;
        copy.Move(turn * kFullTurn, 0);
        if (shape.Bounds().XMax < copy.XMin + kOvershoot || shape.Bounds().XMin > copy.XMax - kOvershoot) continue;
        Shape piece = Clipped(shape, copy);
        Shift(piece, -turn * kFullTurn);
        if (shape.Bounds().Width() > kFullTurn + kOvershoot && !pieces.IsEmpty()) {
            pieces = UnionOf(pieces, piece);
        } else {
            AppendKeepingRoles(piece, pieces);
        }
    }
    shape = std::move(pieces);
}

void CutToWindow(Shape& shape, const Horizon& horizon) {
    const double reach = horizon.HasSeam() ? horizon.half_width : kMostTurns * kFullTurn;
    const WKSEnvelope window{horizon.center.X - reach, horizon.south, horizon.center.X + reach, horizon.north};
    WKSEnvelope inner = window, outer = window;
    inner.Expand(horizon.center.X == 0 ? 0 : -kSeamClearance, 0);
    outer.Expand(kOvershoot, kOvershoot);
    if (inner.Contains(shape.Bounds())) return;

    const double middle = shape.Bounds().Center().X;
    if (const double shift = horizon.Nearest(middle) - middle; std::abs(shift) <= kMostTurns * kFullTurn)
        Shift(shape, shift);
    if (!outer.Contains(shape.Bounds())) {
        if (horizon.HasSeam()) {
            SplitAtSeam(shape, window);
        } else {
            shape = Clipped(shape, window);
        }
    }
    shape.Transform([&](WKSPoint point) {
        return WKSPoint{std::clamp(point.X, inner.XMin, inner.XMax), std::clamp(point.Y, inner.YMin, inner.YMax)};
    });
}

void CutPoints(Shape& shape, const Horizon& horizon) {
    shape.Transform([&](WKSPoint point) {
        return horizon.Shows(point)
                   ? WKSPoint{horizon.Nearest(point.X), std::clamp(point.Y, horizon.south, horizon.north)}
                   : WKSPoint{HUGE_VAL, HUGE_VAL};
    });
    shape.DropUnusablePoints();
}

double NearestTo(double target, double longitude) {
    const double offset = longitude - target;
    return std::abs(offset) <= kHalfTurn + kOvershoot ? longitude
                                                      : longitude - kFullTurn * std::round(offset / kFullTurn);
}

/// Which turn of the meridian `longitude` a longitude lies beyond.
double TurnPast(double longitude, double x) {
    return std::floor((x - longitude) / kFullTurn);
}

/// How often a path, with its longitudes joined across the seam, crosses the meridian `longitude` and its turns.
double CrossingsOf(std::span<const WKSPoint> path, double longitude) {
    double crossings = 0;
    for (size_t k = 1; k < path.size(); ++k)
        crossings += std::abs(TurnPast(longitude, path[k].X) - TurnPast(longitude, path[k - 1].X));
    return crossings;
}

/// The holes that follow the shell at `index`, when every ring has a role; else none.
std::span<const std::vector<WKSPoint>> HolesAfter(const Shape& shape, std::span<const std::vector<WKSPoint>> parts,
                                                  size_t index) {
    if (shape.Role(index) != RingRole::Shell) return {};
    size_t end = index + 1;
    while (end < parts.size() && shape.Role(end) == RingRole::Hole) ++end;
    return parts.subspan(index + 1, end - index - 1);
}

/// A ring about a pole has come back from the projection as a path once round the earth. It is closed along the pole
/// from where it crosses a meridian that it crosses only once and that none of its holes reach over, the seam if it
/// can be. Closed from anywhere else, the edges to the pole would cross the ring wherever it turns back over their
/// meridian nearer the pole. With no such meridian it is closed from its ends.
void CloseAboutPole(std::vector<WKSPoint>& ring, std::span<const std::vector<WKSPoint>> holes, double pole) {
    constexpr int kMeridiansTried = 16;
    const double east = ring.back().X > ring.front().X ? 1 : -1;
    // The path ends one turn on from where it began.
    if (std::abs(ring.back().X - ring.front().X - east * kFullTurn) > kOvershoot || ring.back().Y != ring.front().Y)
        ring.push_back({ring.front().X + east * kFullTurn, ring.front().Y});
    const auto can_close_at = [&](double longitude) {
        return CrossingsOf(ring, longitude) == 1 && std::ranges::all_of(holes, [&](const std::vector<WKSPoint>& hole) {
                   const WKSEnvelope bounds = BoundsOfPoints(hole);
                   return TurnPast(longitude, bounds.XMin) == TurnPast(longitude, bounds.XMax);
               });
    };
    for (int tried = 0; tried < kMeridiansTried; ++tried) {
        const double longitude = kHalfTurn + kFullTurn * tried / kMeridiansTried;
        if (!can_close_at(longitude)) continue;
        size_t after = 1;
        while (TurnPast(longitude, ring[after].X) == TurnPast(longitude, ring[after - 1].X)) ++after;
        const WKSPoint a = ring[after - 1], b = ring[after];
        const double meridian = longitude + kFullTurn * std::max(TurnPast(longitude, a.X), TurnPast(longitude, b.X));
        const WKSPoint crossing{meridian, std::lerp(a.Y, b.Y, (meridian - a.X) / (b.X - a.X))};
        // From the crossing once round to it again: the vertices before it come one turn on.
        std::vector<WKSPoint> closed{crossing};
        closed.insert(closed.end(), ring.begin() + static_cast<ptrdiff_t>(after), ring.end());
        for (size_t k = 1; k < after; ++k) closed.push_back({ring[k].X + east * kFullTurn, ring[k].Y});
        const double end = meridian + east * kFullTurn;
        closed.insert(closed.end(), {{end, crossing.Y}, {end, pole}, {meridian, pole}});
        ring = std::move(closed);
        return;
    }
    ring.insert(ring.end(), {{ring.back().X, pole}, {ring.front().X, pole}});
}

}  // namespace

double Horizon::Nearest(double longitude) const {
    return NearestTo(center.X, longitude);
}

bool Horizon::Shows(WKSPoint point) const {
    if (!(point.Y >= south - kOvershoot && point.Y <= north + kOvershoot)) return false;
    if (HasSeam()) return std::abs(Nearest(point.X) - center.X) <= half_width + kOvershoot;
    if (radius == 0) return true;
    const double from = center.Y * kRadiansPerDegree, to = point.Y * kRadiansPerDegree;
    const double cosine = std::sin(from) * std::sin(to) +
                          std::cos(from) * std::cos(to) * std::cos((point.X - center.X) * kRadiansPerDegree);
    return cosine >= std::cos(radius * kRadiansPerDegree);
}

Horizon HorizonOf(std::string_view projection) {
    const ProjectionText text(projection);
    Horizon horizon;
    horizon.center = {text.Number("lon_0", text.Number("lonc")), text.Number("lat_0")};
    horizon.rectangular = text.IsOneOf("merc", "webmerc", "eqc", "cea", "mill");

    if (text.IsOneOf("merc", "webmerc")) {
        horizon.south = -kMercatorLatitude;
        horizon.north = kMercatorLatitude;
    } else if (text.IsOneOf("utm", "tmerc", "etmerc", "cass")) {
        if (text.IsOneOf("utm")) horizon.center.X = (text.Number("zone") - 0.5) * kUtmZoneWidth - kHalfTurn;
        horizon.half_width = kTransverseHalfWidth;
    } else if (text.IsOneOf("lcc")) {
        const bool northern = text.Number("lat_1") + text.Number("lat_2") >= 0;
        (northern ? horizon.south : horizon.north) = northern ? -kConicFarLatitude : kConicFarLatitude;
    } else if (text.IsOneOf("omerc", "somerc")) {
        horizon.half_width = 0;
    } else if (const double radius = AzimuthalRadius(text); radius > 0) {
        horizon.half_width = 0;
        if (horizon.center.Y == kPoleLatitude) {
            horizon.south = kPoleLatitude - radius;
        } else if (horizon.center.Y == -kPoleLatitude) {
            horizon.north = radius - kPoleLatitude;
        } else {
            horizon.radius = radius;
        }
    }
    return horizon;
}

void CutToHorizon(Shape& shape, const Horizon& horizon) {
    if (shape.IsEmpty()) return;
    if (shape.Kind() == ShapeKind::Points) return CutPoints(shape, horizon);
    CutToWindow(shape, horizon);
    if (horizon.radius > 0) CutToCap(shape, horizon);
}

void JoinAcrossSeam(Shape& shape) {
    if (shape.PartCount() == 0 || shape.Bounds().Width() <= kHalfTurn) return;
    Shape joined(shape.Type());
    double shell_middle = 0;
    std::vector<std::vector<WKSPoint>> parts(shape.PartCount());
    for (size_t i = 0; i < shape.PartCount(); ++i) {
        std::vector<WKSPoint>& part = parts[i];
        part.assign(shape.Part(i).begin(), shape.Part(i).end());
        for (size_t k = 1; k < part.size(); ++k) part[k].X = NearestTo(part[k - 1].X, part[k].X);
    }
    for (size_t i = 0; i < parts.size(); ++i) {
        std::vector<WKSPoint>& part = parts[i];
        if (shape.Kind() == ShapeKind::Areas && std::abs(part.back().X - part.front().X) > kHalfTurn) {
            const double pole = std::copysign(kPoleLatitude, BoundsOfPoints(part).Center().Y);
            CloseAboutPole(part, HolesAfter(shape, parts, i), pole);
        }
        // A hole must end up in the same turn as its shell.
        const bool leads = i == 0 || shape.Role(i) == RingRole::Shell;
        const double middle = BoundsOfPoints(part).Center().X;
        const double shift = NearestTo(leads ? 0 : shell_middle, middle) - middle;
        if (leads) shell_middle = middle + shift;
        for (WKSPoint& point : part) point.X += shift;
        joined.AddPart(part, shape.Role(i));
    }
    shape = std::move(joined);
}

}  // namespace oxar::suite

/*
 * Measures shapes directly from their vertices and sorts a polygon's rings into shells with holes.
 * GroupRings uses the stored roles when they are complete, and otherwise works out the nesting
 * from areas and containment. AreaOf and CentroidOf build on those groups, adding shells and
 * subtracting holes, so ring direction does not affect them. The ring loops start from the last
 * vertex, so a ring may repeat its first vertex at the end or leave it out.
 */
#include "suite/geometry/measures.h"

#include <algorithm>
#include <cmath>
#include <optional>
#include <stdexcept>

namespace oxar::suite {
namespace {

constexpr double kMostDensifiedVertices = 100e6;

using Ring = std::span<const WKSPoint>;

/// Empty when the point lies on the ring itself.
std::optional<bool> Surrounds(Ring ring, WKSPoint point) {
    // Casts a ray from the point towards larger X and flips the answer at each edge it crosses. In
    // the square (0,0), (4,0), (4,4), (0,4), the point (1,1) has side = 12 for the rising edge at
    // X = 4, which flips, and side = 4 for the falling edge at X = 0, which does not. The ring
    // must not be empty.
    bool inside = false;
    WKSPoint a = ring.back();
    for (const WKSPoint& b : ring) {
        // Both ends count here, so that a point on a horizontal edge or on a vertex is noticed.
        // The crossing test below counts only one end, so a vertex shared by two edges does not
        // flip the answer twice.
        if (std::min(a.Y, b.Y) <= point.Y && point.Y <= std::max(a.Y, b.Y)) {
            const double side = (b.X - a.X) * (point.Y - a.Y) - (point.X - a.X) * (b.Y - a.Y);
            if (side == 0 && std::min(a.X, b.X) <= point.X && point.X <= std::max(a.X, b.X)) return std::nullopt;
            if ((a.Y > point.Y) != (b.Y > point.Y) && (side > 0) == (b.Y > a.Y)) inside = !inside;
        }
        a = b;
    }
    return inside;
}

/// For rings that do not cross, the first place where they do not touch decides.
bool Surrounds(Ring outer, Ring inner) {
    WKSPoint previous = inner.back();
    for (const WKSPoint& vertex : inner) {
        if (const auto inside = Surrounds(outer, vertex)) return *inside;
    }
    // With each inner vertex on the outer ring, the middles of the edges decide, as for a hole
    // whose corners all touch its shell.
    for (const WKSPoint& vertex : inner) {
        const WKSPoint middle{(previous.X + vertex.X) / 2, (previous.Y + vertex.Y) / 2};
        if (const auto inside = Surrounds(outer, middle)) return *inside;
        previous = vertex;
    }
    // Rings that coincide touch everywhere and count as nested.
    return true;
}

bool HasEnoughVertices(Ring ring) {
    // A closed ring repeats its first vertex, so a triangle has four vertices there and three when
    // left open.
    return ring.size() >= (ring.front() == ring.back() ? 4U : 3U);
}

// The first ring has to be a shell, because GroupRings adds each hole to the group that the last
// shell opened.
bool RolesAreKnown(const Shape& polygon) {
    for (size_t i = 0; i < polygon.PartCount(); ++i) {
        if (polygon.Role(i) == RingRole::Unknown || !HasEnoughVertices(polygon.Part(i))) return false;
    }
    return polygon.PartCount() > 0 && polygon.Role(0) == RingRole::Shell;
}

std::vector<RingGroup> GroupByNesting(const Shape& polygon) {
    struct Nested {
        size_t part;
        double area;
        WKSEnvelope bounds;
        std::optional<size_t> shell_of_group;
    };
    std::vector<Nested> rings;
    for (size_t i = 0; i < polygon.PartCount(); ++i) {
        const Ring ring = polygon.Part(i);
        const double area = std::abs(SignedArea(ring));
        // An area that is not a number would also break the ordering that the sort relies on.
        if (HasEnoughVertices(ring) && std::isfinite(area)) rings.push_back({i, area, BoundsOfPoints(ring), {}});
    }
    // With larger rings first, whatever contains a ring stands before it. Equal areas keep the
    // order of their parts.
    std::stable_sort(rings.begin(), rings.end(), [](const Nested& a, const Nested& b) { return a.area > b.area; });

    std::vector<RingGroup> groups;
    for (auto ring = rings.begin(); ring != rings.end(); ++ring) {
        // Searching backwards from the ring meets the smallest container first, which is its
        // direct parent.
        const auto parent = std::find_if(std::make_reverse_iterator(ring), rings.rend(), [&](const Nested& larger) {
            return larger.bounds.Contains(ring->bounds) &&
                   Surrounds(polygon.Part(larger.part), polygon.Part(ring->part));
        });
        // Only shells carry a group number, so a ring in a shell becomes its hole, and a ring in a
        // hole or in nothing opens a group. Nested areas of 100, 36 and 4 give a shell, its hole
        // and a second shell.
        if (parent != rings.rend() && parent->shell_of_group) {
            groups[*parent->shell_of_group].push_back(ring->part);
        } else {
            ring->shell_of_group = groups.size();
            groups.push_back({ring->part});
        }
    }
    // Puts the groups back in the part order of their shells; holes stay sorted by falling area.
    std::sort(groups.begin(), groups.end());
    return groups;
}

/// An area and its first moments.
struct Moments {
    double area = 0, x = 0, y = 0;
};

/// Taken about a nearby origin, so that large coordinates lose no digits.
Moments MomentsOf(Ring ring, WKSPoint origin) {
    Moments sum;
    WKSPoint a{ring.back().X - origin.X, ring.back().Y - origin.Y};
    for (const WKSPoint& vertex : ring) {
        const WKSPoint b{vertex.X - origin.X, vertex.Y - origin.Y};
        // Twice the signed area of the triangle from the origin to this edge. Its centroid is (a +
        // b) / 3, hence the division by 2 for the area and by 6 for the moments.
        const double cross = a.X * b.Y - b.X * a.Y;
        sum = {sum.area + cross, sum.x + (a.X + b.X) * cross, sum.y + (a.Y + b.Y) * cross};
        a = b;
    }
    return {sum.area / 2, sum.x / 6, sum.y / 6};
}

Moments MomentsOf(const Shape& shape) {
    Moments sum;
    for (const RingGroup& group : GroupRings(shape)) {
        for (const size_t part : group) {
            const Moments ring = MomentsOf(shape.Part(part), shape.Bounds().Center());
            // Makes shells positive and holes negative whichever way they run: a shell of -10 and
            // a hole of +3 give 10 - 3 = 7.
            const double sign = (ring.area > 0) == (part == group.front()) ? 1 : -1;
            sum = {sum.area + sign * ring.area, sum.x + sign * ring.x, sum.y + sign * ring.y};
        }
    }
    return sum;
}

double SquaredLength(WKSPoint a, WKSPoint b) {
    return (b.X - a.X) * (b.X - a.X) + (b.Y - a.Y) * (b.Y - a.Y);
}

}  // namespace

std::vector<RingGroup> GroupRings(const Shape& polygon) {
    if (polygon.Kind() != ShapeKind::Areas) return {};
    if (!RolesAreKnown(polygon)) return GroupByNesting(polygon);
    std::vector<RingGroup> groups;
    for (size_t i = 0; i < polygon.PartCount(); ++i) {
        if (polygon.Role(i) == RingRole::Shell) groups.emplace_back();
        groups.back().push_back(i);
    }
    return groups;
}

bool Encloses(const Shape& polygon, WKSPoint point) {
    bool inside = false;
    for (size_t i = 0; i < polygon.PartCount(); ++i) {
        if (polygon.Part(i).empty()) continue;
        const std::optional<bool> surrounds = Surrounds(polygon.Part(i), point);
        if (!surrounds) return true;
        // Parity handles holes and islands without grouping: a point in a shell and its hole flips
        // twice and is outside.
        inside ^= *surrounds;
    }
    return inside;
}

double SignedArea(std::span<const WKSPoint> ring) {
    return ring.empty() ? 0 : MomentsOf(ring, ring.front()).area;
}

double AreaOf(const Shape& shape) {
    return MomentsOf(shape).area;
}

WKSPoint CentroidOf(const Shape& shape) {
    const WKSPoint center = shape.Bounds().Center();
    const Moments moments = MomentsOf(shape);
    if (moments.area <= 0) return center;
    // The moments were taken about the centre of the bounds, so it is added back.
    return {center.X + moments.x / moments.area, center.Y + moments.y / moments.area};
}

double LongestSegment(const Shape& shape) {
    double longest = 0;
    for (size_t i = 0; i < shape.PartCount(); ++i) {
        const auto part = shape.Part(i);
        for (size_t k = 1; k < part.size(); ++k) longest = std::max(longest, SquaredLength(part[k - 1], part[k]));
    }
    return std::sqrt(longest);
}

Shape Densified(const Shape& shape, double max_segment_length) {
    if (shape.PartCount() == 0) return shape;
    Shape result(shape.Type());
    std::vector<WKSPoint> dense;
    const auto add_segment = [&](WKSPoint a, WKSPoint b) {
        // A length of 10 with a limit of 4 gives 3 pieces, so two vertices are put in before b. A
        // segment of no length gives 0 pieces and still keeps b.
        const double pieces = std::ceil(std::sqrt(SquaredLength(a, b)) / max_segment_length);
        // Checked before anything is added, which also keeps the count within the range of the int
        // below.
        if (pieces + static_cast<double>(result.Points().size() + dense.size()) > kMostDensifiedVertices) {
            throw std::length_error("The segment length is too small for the shape");
        }
        for (int piece = 1; piece < pieces; ++piece) {
            dense.push_back({a.X + (b.X - a.X) * piece / pieces, a.Y + (b.Y - a.Y) * piece / pieces});
        }
        dense.push_back(b);
    };
    for (size_t i = 0; i < shape.PartCount(); ++i) {
        const auto part = shape.Part(i);
        dense.assign(1, part.front());
        for (size_t k = 1; k < part.size(); ++k) add_segment(part[k - 1], part[k]);
        // A ring left open gets its closing segment here, so rings come out closed.
        if (shape.Kind() == ShapeKind::Areas && part.back() != part.front()) add_segment(part.back(), part.front());
        result.AddPart(dense, shape.Role(i));
    }
    return result;
}

}  // namespace oxar::suite

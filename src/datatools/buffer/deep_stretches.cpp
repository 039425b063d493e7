/// Before a group of rings is united, the stretches of each ring's outline that lie deep within another member's own
/// shape are thinned: they lie well inside that member's ring, and so add nothing to the union but work.
#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>
#include <optional>

#include "datatools/buffer/buffer_run.h"
#include "datatools/buffer/parallel.h"

namespace oxar::carto {
namespace {

using Ring = std::vector<WKSPoint>;

struct Segment {
    WKSPoint a, b;
};

double SquaredDistance(WKSPoint p, WKSPoint q) {
    const double dx = p.X - q.X, dy = p.Y - q.Y;
    return dx * dx + dy * dy;
}

double Cross(WKSPoint o, WKSPoint a, WKSPoint b) {
    return (a.X - o.X) * (b.Y - o.Y) - (a.Y - o.Y) * (b.X - o.X);
}

double SquaredDistanceToSegment(WKSPoint p, const Segment& s) {
    const double dx = s.b.X - s.a.X, dy = s.b.Y - s.a.Y, length = dx * dx + dy * dy;
    if (length == 0) return SquaredDistance(p, s.a);
    const double t = std::clamp(((p.X - s.a.X) * dx + (p.Y - s.a.Y) * dy) / length, 0.0, 1.0);
    return SquaredDistance(p, {s.a.X + t * dx, s.a.Y + t * dy});
}

double SquaredDistanceBetween(const Segment& s, const Segment& t) {
    const double d1 = Cross(s.a, s.b, t.a), d2 = Cross(s.a, s.b, t.b);
    const double d3 = Cross(t.a, t.b, s.a), d4 = Cross(t.a, t.b, s.b);
    if (((d1 > 0 && d2 < 0) || (d1 < 0 && d2 > 0)) && ((d3 > 0 && d4 < 0) || (d3 < 0 && d4 > 0))) return 0;
    return std::min({SquaredDistanceToSegment(t.a, s), SquaredDistanceToSegment(t.b, s),
                     SquaredDistanceToSegment(s.a, t), SquaredDistanceToSegment(s.b, t)});
}

WKSEnvelope BoundsOfSegment(const Segment& s) {
    return {std::min(s.a.X, s.b.X), std::min(s.a.Y, s.b.Y), std::max(s.a.X, s.b.X), std::max(s.a.Y, s.b.Y)};
}

/// The rings of a polygon, each closed.
std::vector<Ring> RingsOf(IGeometry* polygon) {
    std::vector<Ring> rings;
    const auto parts = As<IPartCollection>(polygon);
    const int32_t count = Get(parts, &IPartCollection::GetPartCount);
    for (int32_t i = 0; i < count; ++i) {
        Ring ring = VerticesOf(Get(parts, &IPartCollection::GetPart, i));
        if (ring.size() > 1 && ring.front() != ring.back()) ring.push_back(ring.front());
        rings.push_back(std::move(ring));
    }
    return rings;
}

/// Segments in rows of equal height, for telling which side of a polygon's outline a point lies on.
class RowIndex {
public:
    RowIndex(const std::vector<Ring>& rings, const WKSEnvelope& bounds) : bounds_(bounds) {
        size_t count = 0;
        for (const Ring& ring : rings) count += ring.size();
        rows_ = std::clamp<size_t>(count / 8, 1, 8192);
        height_ = bounds.Height() > 0 ? bounds.Height() / static_cast<double>(rows_) : 1;
        starts_.assign(rows_ + 1, 0);
        const auto each = [&](const auto& visit) {
            for (const Ring& ring : rings) {
                for (size_t k = 1; k < ring.size(); ++k) {
                    const Segment s{ring[k - 1], ring[k]};
                    if (s.a.Y == s.b.Y) continue;  // Never crossed by a row's line in the test below.
                    const size_t first = Row(std::min(s.a.Y, s.b.Y)), last = Row(std::max(s.a.Y, s.b.Y));
                    for (size_t row = first; row <= last; ++row) visit(row, s);
                }
            }
        };
        each([&](size_t row, const Segment&) { ++starts_[row + 1]; });
        for (size_t row = 0; row < rows_; ++row) starts_[row + 1] += starts_[row];
        segments_.resize(starts_.back());
        std::vector<size_t> filled(starts_.begin(), starts_.end() - 1);
        each([&](size_t row, const Segment& s) { segments_[filled[row]++] = s; });
    }

    /// By the crossings of a line from the point towards growing x. A point within rounding of the outline may be
    /// told either way.
    bool Encloses(WKSPoint p) const {
        if (!(p.Y >= bounds_.YMin && p.Y <= bounds_.YMax && p.X >= bounds_.XMin && p.X <= bounds_.XMax)) return false;
        const size_t row = Row(p.Y);
        bool inside = false;
        for (size_t k = starts_[row]; k < starts_[row + 1]; ++k) {
            const Segment& s = segments_[k];
            if ((s.a.Y > p.Y) == (s.b.Y > p.Y)) continue;
            const double x = s.a.X + (p.Y - s.a.Y) * (s.b.X - s.a.X) / (s.b.Y - s.a.Y);
            if (x > p.X) inside = !inside;
        }
        return inside;
    }

private:
    size_t Row(double y) const {
        const double row = std::floor((y - bounds_.YMin) / height_);
        return static_cast<size_t>(std::clamp(row, 0.0, static_cast<double>(rows_ - 1)));
    }

    WKSEnvelope bounds_;
    size_t rows_ = 1;
    double height_ = 1;
    std::vector<size_t> starts_;
    std::vector<Segment> segments_;
};

/// Segments in square cells, for finding those near a place.
class CellIndex {
public:
    CellIndex(const std::vector<Ring>& rings, const WKSEnvelope& bounds, double least_cell) : bounds_(bounds) {
        constexpr double kMostCells = 1 << 20;
        size_ = std::max(least_cell, std::sqrt(bounds.Width() * bounds.Height() / kMostCells));
        columns_ = static_cast<size_t>(bounds.Width() / size_) + 1;
        rows_ = static_cast<size_t>(bounds.Height() / size_) + 1;
        starts_.assign(columns_ * rows_ + 1, 0);
        const auto each = [&](const auto& visit) {
            for (const Ring& ring : rings) {
                for (size_t k = 1; k < ring.size(); ++k) {
                    const Segment s{ring[k - 1], ring[k]};
                    ForEachCell(BoundsOfSegment(s), [&](size_t cell) { visit(cell, s); });
                }
            }
        };
        each([&](size_t cell, const Segment&) { ++starts_[cell + 1]; });
        for (size_t cell = 0; cell + 1 < starts_.size(); ++cell) starts_[cell + 1] += starts_[cell];
        segments_.resize(starts_.back());
        std::vector<size_t> filled(starts_.begin(), starts_.end() - 1);
        each([&](size_t cell, const Segment& s) { segments_[filled[cell]++] = s; });
    }

    /// Each segment whose bounds meet `box`, some more than once.
    template <class Visit>
    void Near(const WKSEnvelope& box, const Visit& visit) const {
        if (!box.Intersects(bounds_)) return;
        ForEachCell(box, [&](size_t cell) {
            for (size_t k = starts_[cell]; k < starts_[cell + 1]; ++k) visit(segments_[k]);
        });
    }

private:
    size_t Column(double x) const {
        return static_cast<size_t>(std::clamp(std::floor((x - bounds_.XMin) / size_), 0.0, double(columns_ - 1)));
    }
    size_t RowOf(double y) const {
        return static_cast<size_t>(std::clamp(std::floor((y - bounds_.YMin) / size_), 0.0, double(rows_ - 1)));
    }

    template <class Visit>
    void ForEachCell(const WKSEnvelope& box, const Visit& visit) const {
        for (size_t row = RowOf(box.YMin); row <= RowOf(box.YMax); ++row) {
            for (size_t column = Column(box.XMin); column <= Column(box.XMax); ++column) visit(row * columns_ + column);
        }
    }

    WKSEnvelope bounds_;
    double size_ = 1;
    size_t columns_ = 1, rows_ = 1;
    std::vector<size_t> starts_;
    std::vector<Segment> segments_;
};

/// The edge of the world of a geographic system, where rings are cut: an edge along it is no outline that a union
/// could move, and nothing reaches beyond it.
class WorldEdge {
public:
    explicit WorldEdge(const WKSEnvelope& world) : world_(world) {}

    bool Within(WKSPoint p) const {
        return world_.IsEmpty() || (p.X > world_.XMin && p.X < world_.XMax && p.Y > world_.YMin && p.Y < world_.YMax);
    }
    bool Along(const Segment& s) const {
        if (world_.IsEmpty()) return false;
        const auto both = [&](double a, double b, double line) { return a == line && b == line; };
        return both(s.a.X, s.b.X, world_.XMin) || both(s.a.X, s.b.X, world_.XMax) || both(s.a.Y, s.b.Y, world_.YMin) ||
               both(s.a.Y, s.b.Y, world_.YMax);
    }

private:
    WKSEnvelope world_;
};

/// A member's own polygon B, which its ring R surrounds. `reach` is half the least distance between B and R's outline
/// (apart from the world's edge), found by measuring; a point within B is then farther than twice `reach` from R's
/// outline, so that anything within `reach` of it lies inside R. Zero when that cannot be shown.
class Core {
public:
    Core(IGeometry* shape, IGeometry* ring, const WorldEdge& edge) {
        if (!IsPolygon(shape) || !IsPolygon(ring)) return;
        bounds_ = BoundsOf(shape);
        const WKSEnvelope around = BoundsOf(ring);
        if (bounds_.IsEmpty() || !around.Contains(bounds_)) return;
        // The ring's bounds reach beyond the shape's by about the buffer's distance, which bounds the search.
        double search = std::numeric_limits<double>::infinity();
        const auto side = [&](double inner, double outer, WKSPoint on_side) {
            if (edge.Within(on_side)) search = std::min(search, std::abs(outer - inner));
        };
        const WKSPoint middle = bounds_.Center();
        side(bounds_.XMin, around.XMin, {around.XMin, middle.Y});
        side(bounds_.XMax, around.XMax, {around.XMax, middle.Y});
        side(bounds_.YMin, around.YMin, {middle.X, around.YMin});
        side(bounds_.YMax, around.YMax, {middle.X, around.YMax});
        if (!(search > 0) || !std::isfinite(search)) return;

        const std::vector<Ring> own = RingsOf(shape), outline = RingsOf(ring);
        rows_.emplace(own, bounds_);
        WKSEnvelope near = bounds_;
        near.Expand(search, search);
        const CellIndex cells(own, near, search);
        // A short segment is measured by its first vertex: along a run of them the outline stays within the run's
        // length of that vertex. A long one is measured on its own.
        const double step = search / 8;
        double least = search;
        const auto nearest = [&](const Segment& s, double within) {
            WKSEnvelope box = BoundsOfSegment(s);
            const WKSEnvelope bounds = box;
            box.Expand(within, within);
            double best = within * within;
            cells.Near(box, [&](const Segment& t) {
                // Most segments nearby are farther than the best so far by their bounds alone.
                const WKSEnvelope other = BoundsOfSegment(t);
                const double dx = std::max({0.0, other.XMin - bounds.XMax, bounds.XMin - other.XMax});
                const double dy = std::max({0.0, other.YMin - bounds.YMax, bounds.YMin - other.YMax});
                if (dx * dx + dy * dy < best) {
                    best = std::min(best, s.a == s.b ? SquaredDistanceToSegment(s.a, t) : SquaredDistanceBetween(s, t));
                }
            });
            return std::sqrt(best);
        };
        const auto length = [&](const std::vector<WKSPoint>& part, size_t k) {
            return std::sqrt(SquaredDistance(part[k], part[k + 1]));
        };
        for (const Ring& part : outline) {
            // A ring of R within B would leave a part of B outside R.
            const auto inner = std::ranges::find_if(part, [&](WKSPoint p) { return edge.Within(p); });
            if (inner != part.end() && rows_->Encloses(*inner)) return;
            for (size_t k = 0; k + 1 < part.size() && least > 0;) {
                if (edge.Along({part[k], part[k + 1]})) {
                    ++k;
                    continue;
                }
                if (length(part, k) > step) {
                    least = std::min(least, nearest({part[k], part[k + 1]}, least));
                    ++k;
                    continue;
                }
                double run = 0;
                size_t end = k;
                while (end + 1 < part.size() && !edge.Along({part[end], part[end + 1]}) &&
                       run + length(part, end) <= step) {
                    run += length(part, end);
                    ++end;
                }
                least = std::min(least, nearest({part[k], part[k]}, least + run) - run);
                k = end;
            }
        }
        if (!(least > 0)) return;
        // Each part of B then lies wholly inside R or wholly outside it.
        const RowIndex around_rows(outline, around);
        for (const Ring& part : own) {
            const auto inner = std::ranges::find_if(part, [&](WKSPoint p) { return edge.Within(p); });
            if (inner != part.end() && !around_rows.Encloses(*inner)) return;
        }
        reach_ = least / 2;
    }

    double Reach() const { return reach_; }
    const WKSEnvelope& Bounds() const { return bounds_; }
    bool Encloses(WKSPoint p) const { return rows_->Encloses(p); }

private:
    WKSEnvelope bounds_ = WKSEnvelope::Empty();
    std::optional<RowIndex> rows_;
    double reach_ = 0;
};

double SignedArea(const Ring& ring) {
    double twice = 0;
    for (size_t k = 1; k < ring.size(); ++k) twice += Cross(ring.front(), ring[k - 1], ring[k]);
    return twice / 2;
}

/// The ring with each run of vertices that lie within the reach of a vertex deep inside one of `cores` replaced by
/// the chord to the last of them. Each dropped vertex and each chord lies within that reach, and so inside that core's
/// ring. A vertex on the world's edge is kept.
Ring Thinned(const Ring& ring, std::span<const Core* const> cores, const WorldEdge& edge) {
    if (ring.size() < 5) return ring;
    const size_t count = ring.size() - 1;
    const Core* last_found = nullptr;
    const auto deep_in = [&](WKSPoint p) -> const Core* {
        if (!edge.Within(p)) return nullptr;
        if (last_found && last_found->Bounds().Contains(p) && last_found->Encloses(p)) return last_found;
        for (const Core* core : cores) {
            if (core != last_found && core->Bounds().Contains(p) && core->Encloses(p)) return last_found = core;
        }
        return nullptr;
    };
    Ring kept{ring.front()};
    for (size_t i = 0; i < count;) {
        size_t next = i + 1;
        if (const Core* core = deep_in(ring[i])) {
            const double reach = core->Reach() * core->Reach();
            size_t j = i + 1;
            while (j < count && SquaredDistance(ring[i], ring[j]) < reach && edge.Within(ring[j])) ++j;
            // ring[j - 1] is the farthest that may close the chord.
            if (j - 1 > i + 1) next = j - 1;
        }
        kept.push_back(ring[next]);
        i = next;
    }
    if (kept.size() < 4 || (SignedArea(kept) > 0) != (SignedArea(ring) > 0)) return ring;
    return kept;
}

}  // namespace

ShapeList ThinnedRings(const ShapeList& rings, const ShapeList& shapes, std::span<const size_t> members,
                       const WKSEnvelope& world) {
    const WorldEdge edge(world);
    std::vector<std::optional<Core>> cores(members.size());
    ShapeList thinned(members.size());
    // Both steps share the members out among threads.
    ForEachNumber(
        members.size(),
        [&](size_t k) {
            const size_t member = members[k];
            if (member < shapes.size()) cores[k].emplace(shapes[member], rings[member], edge);
        },
        [] { return S_OK; }, 1);
    ForEachNumber(
        members.size(),
        [&](size_t k) {
            IGeometry* const ring = rings[members[k]];
            thinned[k] = ring;
            if (!IsPolygon(ring)) return;
            const WKSEnvelope bounds = BoundsOf(ring);
            std::vector<const Core*> near;
            for (size_t other = 0; other < members.size(); ++other) {
                if (other != k && cores[other] && cores[other]->Reach() > 0 &&
                    cores[other]->Bounds().Intersects(bounds))
                    near.push_back(&*cores[other]);
            }
            if (near.empty()) return;
            std::vector<Ring> parts = RingsOf(ring);
            size_t before = 0, after = 0;
            for (Ring& part : parts) {
                before += part.size();
                part = Thinned(part, near, edge);
                after += part.size();
            }
            if (after == before) return;
            const auto shape = Create<IGeometry>(CLSID_Polygon);
            const auto vertices = shape.As<IPointCollection>();
            if (!vertices) return;
            for (const Ring& part : parts) {
                if (FAILED(vertices->AddWKSPart(static_cast<int32_t>(part.size()), part.data()))) return;
            }
            shape->SetSpatialReference(Get(ring, &IGeometry::GetSpatialReference));
            // A chord may cross another stretch of the same ring; the repair changes it only inside the other rings.
            ForceSimplify(shape);
            thinned[k] = shape;
        },
        [] { return S_OK; }, 1);
    return thinned;
}

}  // namespace oxar::carto

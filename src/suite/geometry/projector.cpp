/*
 * Carries shapes, boxes and points from one spatial reference to another by way of degrees. The
 * constructor leaves route_ empty when coordinates can stay as they are; otherwise a Route holds
 * both projections and the optional datum shift. Shapes are converted vertex by vertex after long
 * segments are split, while boxes are sampled, since their corners alone do not give the extremes
 * of a curved image. Both end in ProjectDegrees, which shifts the datum, cuts to the target's
 * horizon and projects.
 */
#include "suite/geometry/projector.h"

#include <algorithm>
#include <cmath>

#include "oxar/com/errors.h"
#include "suite/geometry/geographic_transformation.h"
#include "suite/geometry/geos.h"
#include "suite/geometry/measures.h"
#include "suite/geometry/projection.h"
#include "suite/geometry/spatial_reference.h"
#include "suite/geometry/topology.h"

namespace oxar::suite {
namespace {

// Longer segments are split, so that they bend with the projection.
constexpr double kLongestDegrees = 2;
constexpr double kLongestMeters = 50'000;
// Bounds the vertices that one very long segment can add.
constexpr double kMostPiecesOfSegment = 256;
constexpr double kOutlinePieces = 64;

void SplitLongSegments(Shape& shape, double limit) {
    // No segment can be longer than the width and height of the bounds together, so small shapes
    // skip the measuring.
    if (shape.IsEmpty() || shape.Bounds().Width() + shape.Bounds().Height() <= limit) return;
    const double longest = LongestSegment(shape);
    // With a limit of 2 and a longest segment of 1000, the pieces are about 3.9 long instead,
    // which makes 256 of them. An infinite length is left alone, as it cannot be split evenly.
    if (longest > limit && std::isfinite(longest))
        shape = Densified(shape, std::max(limit, longest / kMostPiecesOfSegment));
}

}  // namespace

/// Coordinates go to degrees, over to the other datum, and into the target. In degrees they are cut to its horizon.
class Projector::Route {
public:
    // shifter_ is made from shift_, so shift_ has to stay declared before it.
    Route(const SystemPtr& from, const SystemPtr& to, std::optional<DatumShift> shift)
        : source_(from), target_(to), shift_(std::move(shift)), shifter_(shift_ ? shift_->Operation() : nullptr) {}

    HRESULT Check() const {
        if (!source_.IsComputable() || !target_.IsComputable())
            return ReportError(E_FAIL, u"the projection of a coordinate system is not supported");
        // A shift without an operation would turn each point infinite in RunOperation, so it is
        // reported here.
        if (shift_ && !shifter_)
            return ReportError(E_FAIL, u"no transformation leads from one coordinate system's datum to the other's");
        return S_OK;
    }

    void Project(Shape& shape) const {
        // Asked while the shape is still in source coordinates, since its ring may be inside out
        // once in degrees.
        const bool holds_center = HoldsSourceCenter(shape);
        // The limit is in metres and the shape in the source's unit: with feet of 0.3048 m it
        // becomes about 164,042.
        if (source_.IsProjected()) SplitLongSegments(shape, kLongestMeters / source_.System().unit);
        shape.EditPoints([this](std::span<WKSPoint> points) { source_.ToDegrees(points); });
        shape.DropUnusablePoints();
        // Only an inverse projection leaves jumps of a whole turn; degrees from a geographic
        // source keep the longitudes they came with.
        if (source_.IsProjected()) JoinAcrossSeam(shape);
        if (holds_center) TurnOutward(shape);
        ProjectDegrees(shape);
    }

    WKSEnvelope Project(const WKSEnvelope& box) const {
        // From a geographic source the step to degrees is only a scaling, so two corners carry the
        // whole box.
        if (!source_.IsProjected()) {
            const WKSPoint low = source_.ToDegrees(WKSPoint{box.XMin, box.YMin});
            const WKSPoint high = source_.ToDegrees(WKSPoint{box.XMax, box.YMax});
            return ProjectDegreeBox({low.X, low.Y, high.X, high.Y});
        }
        const Projection::Coverage coverage = source_.CoverageOf(box);
        // The box of degrees around a turned rectangle is larger than the rectangle, so it is the second choice.
        return StaysInOnePiece(coverage) ? ProjectSamples(coverage.samples) : ProjectDegreeBox(coverage.bounds);
    }

private:
    const Horizon& TargetHorizon() const { return target_.System().horizon; }
    const Horizon& SourceHorizon() const { return source_.System().horizon; }

    /// A round projection shows the far side of the earth about its rim. An area there that holds the centre comes
    /// back to degrees as the ring about what the area leaves out, which then has to be turned inside out.
    bool HoldsSourceCenter(const Shape& shape) const {
        if (!source_.IsProjected() || SourceHorizon().radius <= 0 || shape.Kind() != ShapeKind::Areas) return false;
        return Encloses(shape, source_.FromDegrees(SourceHorizon().center));
    }

    void TurnOutward(Shape& shape) const {
        const WKSPoint center = SourceHorizon().center;
        WKSPoint nearest = center;
        // Picks the copy of the centre nearest to the shape: for a centre at 10 and a shape about
        // 350, round(340 / 360) is 1 and the copy lies at 370.
        if (!shape.IsEmpty()) nearest.X += kFullTurn * std::round((shape.Bounds().Center().X - center.X) / kFullTurn);
        // The ring already holds the centre, so it came back the right way round.
        if (!shape.IsEmpty() && Encloses(shape, nearest)) return;
        // What is left out lies about the antipode, which the seam of this earth may cut, so its turns go too.
        Shape earth =
            Shape::FromRectangle({nearest.X - kHalfTurn, -kPoleLatitude, nearest.X + kHalfTurn, kPoleLatitude});
        // Taking away the copies one turn to either side removes the parts that reach over the
        // edges of this earth. An empty shape leaves the whole earth.
        for (const double turn : {-kFullTurn, 0.0, kFullTurn}) {
            Shape left_out = shape;
            left_out.Transform([&](WKSPoint point) { return WKSPoint{point.X + turn, point.Y}; });
            if (!left_out.IsEmpty()) earth = DifferenceOf(earth, left_out);
        }
        shape = std::move(earth);
    }

    void ShiftDatum(std::span<WKSPoint> points) const {
        // One shift serves both directions: when it does not start from the source's datum, it is
        // run backwards.
        const bool forward = shift_->from->datum == source_.System().datum;
        const std::vector<WKSPoint> before(points.begin(), points.end());
        // The operation works in the units of the shift's own two systems, so degrees are scaled
        // to the one it enters and back from the one it leaves.
        ScalePoints(points, kRadiansPerDegree / (forward ? shift_->from : shift_->to)->unit);
        RunOperation(shifter_.get(), forward ? PJ_FWD : PJ_INV, points);
        ScalePoints(points, (forward ? shift_->to : shift_->from)->unit / kRadiansPerDegree);
        // A vertex that is shifted over the date line must stay with its neighbours.
        for (size_t i = 0; i < points.size(); ++i) {
            // A vertex moved from 179.9999 to -179.9999 differs by almost a whole turn, so 360 is
            // added and it ends at 180.0001.
            points[i].X += kFullTurn * std::round((before[i].X - points[i].X) / kFullTurn);
        }
    }

    void ProjectDegrees(Shape& shape) const {
        if (shift_) {
            shape.EditPoints([this](std::span<WKSPoint> points) { ShiftDatum(points); });
            shape.DropUnusablePoints();
        }
        // Between two geographic systems there is no map edge to cut at, so longitudes past 180
        // are kept.
        if (source_.IsProjected() || target_.IsProjected()) {
            // A round horizon is curved in degrees, so long segments are split before the cut as
            // well as after it.
            if (TargetHorizon().radius > 0) SplitLongSegments(shape, kLongestDegrees);
            CutToHorizon(shape, TargetHorizon());
            // Where meridians and parallels stay straight and at right angles, this finer split is
            // left out.
            if (!TargetHorizon().rectangular) SplitLongSegments(shape, kLongestDegrees);
        }
        shape.EditPoints([this](std::span<WKSPoint> points) { target_.FromDegrees(points); });
        shape.DropUnusablePoints();
    }

    bool StaysInOnePiece(const Projection::Coverage& coverage) const {
        // Samples cannot stand for a rectangle that is partly off the map, so the box of degrees
        // is used.
        if (coverage.overhangs) return false;
        WKSEnvelope bounds = WKSEnvelope::Empty();
        for (const WKSPoint& place : coverage.samples) {
            if (!TargetHorizon().Shows(place)) return false;
            bounds.Union(WKSPoint{TargetHorizon().Nearest(place.X), place.Y});
        }
        // Places at 179 and -179 on a map with its seam at 180 lie 358 apart, which shows that the
        // seam cuts them. A pole inside gives the coverage a full turn and is refused as well.
        return !TargetHorizon().HasSeam() || (bounds.Width() < kHalfTurn && coverage.bounds.Width() < kFullTurn);
    }

    WKSEnvelope ProjectSamples(std::span<const WKSPoint> places) const {
        // As separate points, places beyond the horizon drop out without affecting the others.
        Shape samples = Shape::FromPoints(GeometryType::Multipoint, places);
        ProjectDegrees(samples);
        return samples.Bounds();
    }

    WKSEnvelope ProjectDegreeBox(WKSEnvelope box) const {
        // A box of a whole turn or more covers each longitude, so it is laid about the target's
        // centre, where its sides meet the seam.
        if (box.Width() >= kFullTurn) {
            box.XMin = TargetHorizon().center.X - kHalfTurn;
            box.XMax = TargetHorizon().center.X + kHalfTurn;
        }
        box.Intersect({box.XMin, -kPoleLatitude, box.XMax, kPoleLatitude});
        if (box.IsEmpty()) return box;

        // The outline finds the horizon, and the grid any extremes that lie within.
        WKSEnvelope bounds = ProjectSamples(GridOver(box));
        // A box without width or height has no outline to follow; the grid alone covers it.
        if (box.Width() > 0 && box.Height() > 0) {
            // The longer side gets 64 pieces: a box of 360 by 180 is split every 5.625 degrees.
            Shape outline = Densified(Shape::FromRectangle(box), std::max(box.Width(), box.Height()) / kOutlinePieces);
            ProjectDegrees(outline);
            bounds.Union(outline.Bounds());
        }
        return bounds;
    }

    Projection source_, target_;
    std::optional<DatumShift> shift_;
    ProjPtr shifter_;
};

// The route holds PROJ objects of the calling thread, so the projector is for use on that thread.
Projector::Projector(ISpatialReference* from, ISpatialReference* to, IGeographicTransformation* transformation) {
    if (from == to) return;
    const SystemPtr source = SystemOf(from), target = SystemOf(to);
    // An unknown system gives nothing to convert by, so coordinates pass through unchanged, as
    // they do between equivalent systems.
    if (source->kind == SystemKind::Unknown || target->kind == SystemKind::Unknown || AreEquivalent(*source, *target))
        return;
    const DatumShift* wanted = ShiftOf(transformation);
    // The caller's transformation counts only if it links these two datums; otherwise the
    // preferred shift takes its place.
    auto shift = wanted && wanted->Links(source->datum, target->datum) ? *wanted : PreferredShift(source, target);
    if (!shift && source->projection == target->projection && source->unit == target->unit) return;
    route_ = std::make_shared<Route>(source, target, std::move(shift));
}

HRESULT Projector::CheckRoute() const {
    return route_ ? route_->Check() : S_OK;
}

void Projector::Project(Shape& shape) const {
    if (!route_ || shape.IsEmpty()) return;
    try {
        route_->Project(shape);
    } catch (const GeosError&) {
        // When GEOS fails the shape is left empty but keeps its type, so no half-converted
        // coordinates remain.
        shape.Reset(shape.Type());
    }
}

WKSEnvelope Projector::Project(const WKSEnvelope& box) const {
    if (!route_ || box.IsEmpty()) return box;
    try {
        return route_->Project(box);
    } catch (const GeosError&) {
        return WKSEnvelope::Empty();
    }
}

WKSPoint Projector::Project(WKSPoint point) const {
    if (!route_) return point;
    // A single point takes the same path as a shape, including the cut to the horizon. Its bounds
    // have no size, so their centre is the point itself.
    Shape shape = Shape::FromPoint(point);
    Project(shape);
    return shape.Bounds().Center();
}

}  // namespace oxar::suite

/// The relations and distance of `ShapeObject`.
#include "suite/geometry/geos.h"
#include "suite/geometry/shape_object.h"
#include "suite/geometry/topology.h"

namespace oxar::suite {

/// A shape in GEOS's form. The indexes that make repeated tests quick are built by the first test.
struct ShapeObject::Prepared {
    // Builds the GEOS geometry first and then its index, which refers to that geometry; `geometry`
    // is declared before `indexed` so that it is also destroyed after it.
    explicit Prepared(const Shape& shape)
        : geometry(ToGeos(shape)), indexed(GEOSPrepare_r(GeosContext(), geometry.get())) {
        if (!indexed) throw GeosError();
        // Other threads may read it as the argument of their tests.
        KnowBounds(geometry.get());
    }

    bool Holds(Relation relation, const Prepared& other) {
        // Contains and Within use the covers tests, which count the boundary: a point on a
        // polygon's edge is covered by it, though a strict contains test would say no.
        const auto test = relation == Relation::Touches    ? GEOSPreparedTouches_r
                          : relation == Relation::Contains ? GEOSPreparedCovers_r
                          : relation == Relation::Within   ? GEOSPreparedCoveredBy_r
                                                           : GEOSPreparedDisjoint_r;
        // A test may still be building indexes, so tests on one form take turns. The argument's
        // mutex is not taken, so two shapes tested against each other at once cannot deadlock.
        const std::lock_guard lock(mutex);
        return GeosAnswer(test(GeosContext(), indexed.get(), other.geometry.get()));
    }

    GeosPtr geometry;
    PreparedGeosPtr indexed;
    std::mutex mutex;
};

std::shared_ptr<ShapeObject::Prepared> ShapeObject::Prepare() {
    const std::lock_guard lock(prepared_mutex_);
    if (!prepared_) prepared_ = std::make_shared<Prepared>(shape_);
    // The shared pointer keeps the form alive for a test that is running when `SetPrepared` drops
    // it.
    return prepared_;
}

std::shared_ptr<ShapeObject::Prepared> ShapeObject::PreparedArgument(ShapeObject& other, const Operand& operand) {
    const std::lock_guard lock(other.prepared_mutex_);
    // A kept form holds coordinates in the argument's own reference, so it is of no use once the
    // operand was projected. A form built here is not kept.
    return other.prepared_ && !operand.WasProjected() ? other.prepared_ : std::make_shared<Prepared>(*operand);
}

HRESULT ShapeObject::SetPrepared(VARIANT_BOOL prepared) {
    return Attempt([&] {
        // Only moves the cost: a test prepares the shape by itself, and after a release the next
        // test builds the form again.
        if (prepared) {
            Prepare();
        } else {
            const std::lock_guard lock(prepared_mutex_);
            prepared_.reset();
        }
        return S_OK;
    });
}

bool ShapeObject::Holds(Relation relation, ShapeObject& other) {
    const Operand operand(other, reference_);
    const WKSEnvelope &own = shape_.Bounds(), &theirs = operand->Bounds();
    // Boxes apart, such as x from 0 to 10 and from 20 to 30, settle all four relations without
    // GEOS: disjoint holds, the others do not.
    if (!own.Intersects(theirs)) return relation == Relation::Disjoint;
    // An envelope fills its own bounds, so comparing boxes is exact here and in the mirrored case
    // below.
    if (relation == Relation::Contains && type_ == GeometryType::Envelope) return own.Contains(theirs);
    if (relation == Relation::Within && other.type_ == GeometryType::Envelope) return theirs.Contains(own);
    try {
        return Prepare()->Holds(relation, *PreparedArgument(other, operand));
    } catch (const GeosError&) {
        // GEOS can refuse invalid shapes, so the test runs once more on repaired copies. Neither
        // shape is changed, and a second error leaves through `Attempt`.
        return Prepared(Repaired(shape_)).Holds(relation, Prepared(Repaired(*operand)));
    }
}

HRESULT ShapeObject::Test(Relation relation, IGeometry* other, VARIANT_BOOL* holds) {
    OXAR_CLEAR_OUT(holds);
    if (!other) return E_POINTER;
    ShapeObject* that = From(other);
    if (!that) return E_INVALIDARG;
    return Attempt([&] { return CopyOut(Holds(relation, *that), holds); });
}

HRESULT ShapeObject::GetDistance(IGeometry* other, double* distance) {
    OXAR_CLEAR_OUT(distance);
    if (!other) return E_POINTER;
    ShapeObject* that = From(other);
    if (!that) return E_INVALIDARG;
    return Attempt([&] {
        const Operand operand(*that, reference_);
        if (shape_.IsEmpty() || operand->IsEmpty()) return ReportError(E_INVALIDARG, "An empty shape has no distance");
        // Each call gives its lock back before the next begins, so measuring a shape against
        // itself does not block. The distance is in the units of this shape's reference.
        const auto first = Prepare(), second = PreparedArgument(*that, operand);
        if (!GEOSDistance_r(GeosContext(), first->geometry.get(), second->geometry.get(), distance)) throw GeosError();
        return S_OK;
    });
}

}  // namespace oxar::suite

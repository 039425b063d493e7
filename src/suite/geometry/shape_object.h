/// What points, multipoints, envelopes, polylines and polygons share.
#pragma once

#include <memory>
#include <mutex>

#include "oxar/suite/geometry_operators.h"
#include "suite/geometry/projector.h"
#include "suite/geometry/shape.h"
#include "suite/geometry/value_object.h"

namespace oxar::suite {

class ShapeObject;

/// How these classes know each other.
struct IShapeObject : IUnknown {
    OXAR_INTERFACE_ID("8DA84982-4D28-47A8-AB70-F602F56A14A6");

    virtual HRESULT GetShapeObject(ShapeObject** object) = 0;  // 3
};

class ShapeObject
    : public Implements<ValueObject, IShapeObject, IGeometry, ITransform2D, IDatumProjection, IRelationalOperator,
                        IShapeDistance, IPreparableShape, IHeightAware, IMeasureAware, IVertexHeights> {
public:
    ShapeObject(IUnknown* outer, GeometryType type);

    /// The object behind an interface, without a reference; null for any other class.
    static ShapeObject* From(IUnknown* object);

    const Shape& Coordinates() const { return shape_; }
    ISpatialReference* Reference() const { return reference_; }
    /// For a new object; `shape` must be of its type.
    void Initialize(Shape shape, ISpatialReference* reference, bool known_simple);

    HRESULT GetShapeObject(ShapeObject** object) final;

    HRESULT GetGeometryType(GeometryType* type) override { return CopyOut(type_, type); }
    HRESULT GetShapeKind(ShapeKind* kind) override { return CopyOut(KindOf(type_), kind); }
    HRESULT GetSpatialReference(ISpatialReference** reference) override { return reference_.CopyTo(reference); }
    HRESULT SetSpatialReference(ISpatialReference* reference) override { return Store(reference_, reference); }
    HRESULT IsEmpty(VARIANT_BOOL* empty) override { return CopyOut(shape_.IsEmpty(), empty); }
    HRESULT SetEmpty() override;
    HRESULT QueryEnvelope(IEnvelope* envelope) override;
    HRESULT GetEnvelope(IEnvelope** envelope) override;
    HRESULT Project(ISpatialReference* reference) override { return ProjectTo(reference, nullptr); }
    HRESULT SnapToSpatialReference() override;

    HRESULT Move(double dx, double dy) final;
    HRESULT Scale(IPoint* origin, double sx, double sy) final;
    HRESULT Rotate(IPoint* origin, double radians) final;
    HRESULT ProjectWithTransformation(ISpatialReference* reference, TransformDirection direction,
                                      IGeographicTransformation* transformation, VARIANT_BOOL densify,
                                      const double* max_segment_length, const double* max_deviation) final;

    HRESULT Touches(IGeometry* other, VARIANT_BOOL* touches) final { return Test(Relation::Touches, other, touches); }
    HRESULT Contains(IGeometry* other, VARIANT_BOOL* contains) final {
        return Test(Relation::Contains, other, contains);
    }
    HRESULT Within(IGeometry* other, VARIANT_BOOL* within) final { return Test(Relation::Within, other, within); }
    HRESULT Disjoint(IGeometry* other, VARIANT_BOOL* disjoint) final {
        return Test(Relation::Disjoint, other, disjoint);
    }
    HRESULT GetDistance(IGeometry* other, double* distance) final;
    HRESULT SetPrepared(VARIANT_BOOL prepared) final;
    /// Made valid, or known to be so, since its last change.
    bool IsKnownSimple() const { return traits_.known_simple; }

    HRESULT GetHeightAware(VARIANT_BOOL* aware) final { return CopyOut(traits_.height_aware, aware); }
    HRESULT SetHeightAware(VARIANT_BOOL aware) final { return Store(traits_.height_aware, aware != 0); }
    HRESULT GetMeasureAware(VARIANT_BOOL* aware) final { return CopyOut(traits_.measure_aware, aware); }
    HRESULT SetMeasureAware(VARIANT_BOOL aware) final { return Store(traits_.measure_aware, aware != 0); }
    HRESULT GetConstantHeight(double* height) final { return CopyOut(traits_.height, height); }
    HRESULT SetConstantHeight(double height) final { return Store(traits_.height, height); }

    HRESULT Load(IStream* stream) final;
    HRESULT Save(IStream* stream, BOOL clear_dirty) final;

protected:
    /// The coordinates of an argument, projected into this shape's reference when they must be.
    class Operand {
    public:
        Operand(const ShapeObject& other, ISpatialReference* reference);
        const Shape& operator*() const { return projected_ ? *projected_ : original_; }
        const Shape* operator->() const { return &**this; }
        bool WasProjected() const { return projected_ != nullptr; }

    private:
        const Shape& original_;
        std::unique_ptr<Shape> projected_;
    };

    /// Every change of the coordinates goes through here.
    template <class Edit>
    HRESULT Change(const Edit& edit) {
        return Attempt([&] {
            prepared_.reset();
            traits_.known_simple = false;
            edit(shape_);
            AfterChange(shape_);
            return S_OK;
        });
    }

    /// Lets a class restore its form.
    virtual void AfterChange(Shape&) {}
    virtual void ProjectCoordinates(const Projector& projector, Shape& shape) const { projector.Project(shape); }

    GeometryType Type() const { return type_; }
    void MarkSimple(bool known) { traits_.known_simple = known; }

private:
    enum class Relation { Touches, Contains, Within, Disjoint };
    struct Prepared;
    struct Traits {
        bool known_simple = false, height_aware = false, measure_aware = false;
        double height = 0;
    };

    ComPtr<IClone> MakeBlank() const final;
    bool CopyFrom(IClone* source) final;
    bool Equals(IClone* other) const final;

    HRESULT ProjectTo(ISpatialReference* reference, IGeographicTransformation* transformation);
    HRESULT Test(Relation relation, IGeometry* other, VARIANT_BOOL* holds);
    bool Holds(Relation relation, ShapeObject& other);
    std::shared_ptr<Prepared> Prepare();
    /// The GEOS form of an argument: the one it keeps, when it has one that can be used.
    static std::shared_ptr<Prepared> PreparedArgument(ShapeObject& other, const Operand& operand);

    const GeometryType type_;
    Shape shape_;
    ComPtr<ISpatialReference> reference_;
    Traits traits_;
    /// Tile jobs on several threads may test against one area.
    std::mutex prepared_mutex_;
    std::shared_ptr<Prepared> prepared_;
};

/// Adds an interface that extends IGeometry, and so has that interface's methods over again.
template <class Base, class Face>
class WithGeometryFace : public Implements<Base, Face> {
public:
    using Implements<Base, Face>::Implements;

    HRESULT GetGeometryType(GeometryType* type) final { return Base::GetGeometryType(type); }
    HRESULT GetShapeKind(ShapeKind* kind) final { return Base::GetShapeKind(kind); }
    HRESULT GetSpatialReference(ISpatialReference** reference) final { return Base::GetSpatialReference(reference); }
    HRESULT SetSpatialReference(ISpatialReference* reference) final { return Base::SetSpatialReference(reference); }
    HRESULT IsEmpty(VARIANT_BOOL* empty) final { return Base::IsEmpty(empty); }
    HRESULT SetEmpty() final { return Base::SetEmpty(); }
    HRESULT QueryEnvelope(IEnvelope* envelope) final { return Base::QueryEnvelope(envelope); }
    HRESULT GetEnvelope(IEnvelope** envelope) final { return Base::GetEnvelope(envelope); }
    HRESULT Project(ISpatialReference* reference) final { return Base::Project(reference); }
    HRESULT SnapToSpatialReference() final { return Base::SnapToSpatialReference(); }
};

/// A new object of the class for `type`; null when there is none.
ComPtr<ShapeObject> NewShapeObject(GeometryType type);
/// Gives `point` a position and a reference.
HRESULT FillPoint(IPoint* point, WKSPoint position, ISpatialReference* reference);

}  // namespace oxar::suite

/*
 * Implements the behaviour that the geometry classes share: coordinates, spatial reference and
 * traits, with projection, movement, storage, copying and comparison. Most edits pass a function
 * to Change, which applies it to the shape, while Initialize and CopyFrom set the fields
 * themselves and then call AfterChange. The reference is held beside the coordinates, so code that
 * changes one must keep the other true to it. An envelope is stored as a polygon, and only the
 * type field tells the two apart.
 */
#include "suite/geometry/shape_object.h"

#include <cmath>

#include "oxar/suite/geometry_helpers.h"
#include "platform/kernos/streams.h"
#include "suite/geometry/envelope.h"
#include "suite/geometry/measures.h"

namespace oxar::suite {
namespace {

constexpr int16_t kStreamVersion = 1;

// Loose points are one list without a count before it; lines and areas start with the number of
// parts. Roles are not written, so they are unknown after loading.
void WriteShape(StreamWriter& out, const Shape& shape) {
    const auto write_points = [&](std::span<const WKSPoint> points) {
        out.Write(std::vector<WKSPoint>(points.begin(), points.end()));
    };
    if (shape.Kind() == ShapeKind::Points) return write_points(shape.Points());
    out.Write(static_cast<int32_t>(shape.PartCount()));
    for (size_t i = 0; i < shape.PartCount(); ++i) write_points(shape.Part(i));
}

Shape ReadShape(StreamReader& in, GeometryType type) {
    Shape shape(type == GeometryType::Envelope ? GeometryType::Polygon : type);
    // Point kinds have no stored count and take exactly one pass. A failed read ends the loop,
    // whatever count was read.
    for (int32_t left = shape.Kind() == ShapeKind::Points ? 1 : in.ReadCount(); left > 0 && in.Ok(); --left) {
        const auto points = in.Get<std::vector<WKSPoint>>();
        if (left > 1) {
            shape.AddPart(points);
        } else {
            // The last ring may have been saved before it was closed, and must come back as it was.
            shape.AddPart(std::span(points).first(std::min<size_t>(points.size(), 1)));
            // AddPoint never closes a ring, whereas AddPart would append the first vertex again.
            // The single vertex passed to AddPart above cannot trigger that.
            for (size_t i = 1; i < points.size(); ++i) shape.AddPoint(points[i]);
        }
    }
    // A multipoint may hold many points, but a point holds one or none.
    if (type == GeometryType::Point && shape.Points().size() > 1) in.Check(E_FAIL);
    return shape;
}

}  // namespace

// `type_` keeps the difference that the shape loses, since an envelope's shape is a polygon.
ShapeObject::ShapeObject(IUnknown* outer, GeometryType type)
    : Implements(outer), type_(type), shape_(type == GeometryType::Envelope ? GeometryType::Polygon : type) {}

// Null for an object that does not offer IShapeObject, such as another implementation of the
// geometry interfaces.
ShapeObject* ShapeObject::From(IUnknown* object) {
    ShapeObject* found = nullptr;
    if (const auto face = As<IShapeObject>(object)) face->GetShapeObject(&found);
    return found;
}

// Adds no reference, so the pointer is good only while the caller keeps the object alive by other
// means.
HRESULT ShapeObject::GetShapeObject(ShapeObject** object) {
    *object = this;
    return S_OK;
}

void ShapeObject::Initialize(Shape shape, ISpatialReference* reference, bool known_simple) {
    shape_ = std::move(shape);
    reference_ = reference;
    traits_.known_simple = known_simple;
    AfterChange(shape_);
}

ShapeObject::Operand::Operand(const ShapeObject& other, ISpatialReference* reference) : original_(other.shape_) {
    const Projector projector(other.reference_, reference);
    // A projected copy is made only when the systems differ; the other object's own coordinates
    // are never changed.
    if (projector.IsIdentity()) return;
    projected_ = std::make_unique<Shape>(original_);
    other.ProjectCoordinates(projector, *projected_);
}

HRESULT ShapeObject::SetEmpty() {
    return Change([](Shape& shape) { shape.Reset(shape.Type()); });
}

HRESULT ShapeObject::QueryEnvelope(IEnvelope* envelope) {
    if (!envelope) return E_POINTER;
    // A copy, so the values stay fixed while the envelope takes them in.
    const WKSEnvelope bounds = shape_.Bounds();
    OXAR_RETURN_IF_FAILED(envelope->PutWKSCoords(&bounds));
    return envelope->SetSpatialReference(reference_);
}

HRESULT ShapeObject::GetEnvelope(IEnvelope** envelope) {
    OXAR_CLEAR_OUT(envelope);
    return Guarded([&] {
        const ComPtr<IEnvelope> made = Make<Envelope>();
        OXAR_RETURN_IF_FAILED(QueryEnvelope(made));
        return made.CopyTo(envelope);
    });
}

HRESULT ShapeObject::ProjectTo(ISpatialReference* reference, IGeographicTransformation* transformation) {
    // A missing target leaves both the coordinates and the present reference as they are.
    if (!reference) return S_OK;
    return Attempt([&] {
        const Projector projector(reference_, reference, transformation);
        // With an identity, only the reference is replaced. This is also how a shape without a
        // reference gets its first one, with its coordinates unchanged.
        if (!projector.IsIdentity()) {
            // If the change fails, the return comes before the reference is replaced, so the shape
            // keeps its old one.
            OXAR_RETURN_IF_FAILED(Change([&](Shape& shape) { ProjectCoordinates(projector, shape); }));
        }
        // Without a route the shape is now empty, so a caller that goes on uses no coordinates of the wrong system.
        reference_ = reference;
        // A failure here comes after the new reference has been set, so it does not mean that the
        // object is unchanged.
        return projector.CheckRoute();
    });
}

// A transformation knows its two ends, so the direction follows from the references.
HRESULT ShapeObject::ProjectWithTransformation(ISpatialReference* reference, TransformDirection,
                                               IGeographicTransformation* transformation, VARIANT_BOOL densify,
                                               const double* max_segment_length, const double*) {
    // Extra vertices must be added before projecting, because only vertices are carried over and
    // long edges would otherwise stay straight. The length is therefore in units of the present
    // system.
    if (densify && max_segment_length && *max_segment_length > 0) {
        OXAR_RETURN_IF_FAILED(Change([&](Shape& shape) { shape = Densified(shape, *max_segment_length); }));
    }
    return ProjectTo(reference, transformation);
}

HRESULT ShapeObject::SnapToSpatialReference() {
    const double step =
        Get(reference_.As<IReferenceResolution>(), &IReferenceResolution::GetXYResolution, VARIANT_FALSE);
    // Without a positive resolution there is no grid to snap to, and that counts as success.
    if (step <= 0) return S_OK;
    // Dividing by the whole number of steps keeps round coordinates exact.
    const double steps_per_unit = std::round(1 / step);
    // With a step of 0.001 there are 1000 steps to the unit, so 1.23456 becomes 1234.56, then
    // 1235, then 1.235. A step above 2 rounds to zero steps, and values then pass unchanged
    // instead of being divided by zero.
    const auto snap = [&](double value) {
        return steps_per_unit > 0 ? std::round(value * steps_per_unit) / steps_per_unit : value;
    };
    return Change([&](Shape& shape) {
        shape.Transform([&](WKSPoint point) { return WKSPoint{snap(point.X), snap(point.Y)}; });
    });
}

HRESULT ShapeObject::Move(double dx, double dy) {
    // One offset that is not finite would spoil all the vertices, so it is refused before anything
    // changes.
    if (!IsFinite({dx, dy})) return E_INVALIDARG;
    return Change([&](Shape& shape) {
        shape.Transform([&](WKSPoint point) { return WKSPoint{point.X + dx, point.Y + dy}; });
    });
}

HRESULT ShapeObject::Scale(IPoint* origin, double sx, double sy) {
    if (!origin) return E_POINTER;
    const WKSPoint fixed = CoordsOf(origin);
    if (!IsFinite(fixed) || !IsFinite({sx, sy})) return E_INVALIDARG;
    // The origin stays put: about X = 10 with a factor of 0.5, 14 becomes 12. A negative factor
    // mirrors, and zero flattens the shape onto the origin's axis.
    const auto scale = [&](WKSPoint point) {
        return WKSPoint{fixed.X + (point.X - fixed.X) * sx, fixed.Y + (point.Y - fixed.Y) * sy};
    };
    return Change([&](Shape& shape) { shape.Transform(scale); });
}

HRESULT ShapeObject::Rotate(IPoint* origin, double radians) {
    if (!origin) return E_POINTER;
    const WKSPoint fixed = CoordsOf(origin);
    if (!IsFinite(fixed) || !std::isfinite(radians)) return E_INVALIDARG;
    const double sine = std::sin(radians), cosine = std::cos(radians);
    // Positive angles turn counter-clockwise with Y upwards: about the origin 0, 0, a quarter turn
    // takes 1, 0 to 0, 1.
    const auto turn = [&](WKSPoint point) {
        const double x = point.X - fixed.X, y = point.Y - fixed.Y;
        return WKSPoint{fixed.X + x * cosine - y * sine, fixed.Y + x * sine + y * cosine};
    };
    return Change([&](Shape& shape) { shape.Transform(turn); });
}

// Reads into locals in the order in which Save writes, and touches the object only after all reads
// have succeeded, so a broken stream leaves it as it was.
HRESULT ShapeObject::Load(IStream* stream) {
    return Attempt([&] {
        StreamReader in(stream);
        in.ReadVersion(kStreamVersion);
        Shape loaded = ReadShape(in, type_);
        ComPtr<ISpatialReference> reference;
        // `known_simple` is not in the stream, so it starts from its default.
        Traits traits;
        OXAR_RETURN_IF_FAILED(
            in.ReadOrSkip(reference).Read(traits.height_aware, traits.measure_aware, traits.height).Result());
        // This leaves a shape of finite vertices alone, so a last ring that was saved open stays
        // open.
        loaded.DropUnusablePoints();
        reference_ = reference;
        traits_ = traits;
        return Change([&](Shape& shape) { shape = std::move(loaded); });
    });
}

// Any change to the fields or their order must be matched in Load and needs another stream
// version, or older streams are misread.
HRESULT ShapeObject::Save(IStream* stream, BOOL clear_dirty) {
    return Attempt([&] {
        StreamWriter out(stream, clear_dirty);
        out.WriteVersion({kStreamVersion});
        WriteShape(out, shape_);
        return out.Write(reference_, traits_.height_aware, traits_.measure_aware, traits_.height).Result();
    });
}

ComPtr<IClone> ShapeObject::MakeBlank() const {
    // The blank must have the same type, as CopyFrom refuses another.
    return NewShapeObject(type_);
}

bool ShapeObject::CopyFrom(IClone* source) {
    const ShapeObject* other = From(source);
    if (!other || other->type_ != type_) return false;
    prepared_.reset();
    shape_ = other->shape_;
    // Both objects now share one reference object, so a change made to it through either shows in
    // both.
    reference_ = other->reference_;
    traits_ = other->traits_;
    AfterChange(shape_);
    return true;
}

// Coordinates must match exactly, with no tolerance. Ring roles, heights and the other traits do
// not count. Equal pointers, including two missing references, settle the last test without
// comparing the references themselves.
bool ShapeObject::Equals(IClone* other) const {
    const ShapeObject* that = From(other);
    return that && that->type_ == type_ && that->shape_ == shape_ &&
           (that->Reference() == Reference() || EqualObjects(reference_, that->reference_));
}

// Sets the coordinates first; if that fails, the point keeps its old reference.
HRESULT FillPoint(IPoint* point, WKSPoint position, ISpatialReference* reference) {
    if (!point) return E_POINTER;
    OXAR_RETURN_IF_FAILED(point->PutCoords(position.X, position.Y));
    return point->SetSpatialReference(reference);
}

}  // namespace oxar::suite

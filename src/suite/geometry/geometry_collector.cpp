/*
 * Keeps an ordered list of shapes and answers geometry calls by walking it: bounds and kind are
 * worked out anew on each call, while projecting and snapping are passed on to the members. Shapes
 * are cloned when added and again when handed out by GetGeometry, so editing either copy leaves
 * the list alone. An added collector is broken up into its shapes, which keeps the list flat. Load
 * and CopyFrom fill a separate list and swap it in last.
 */
#include "suite/geometry/geometry_collector.h"

#include <algorithm>

#include "platform/kernos/streams.h"
#include "suite/geometry/envelope.h"

namespace oxar::suite {
namespace {

constexpr int16_t kStreamVersion = 1;

// A failed clone throws, so that it cannot put a null into members_, whose entries are
// dereferenced unchecked.
ComPtr<ShapeObject> CopyOf(ShapeObject* member) {
    const auto copy = CloneOf<IGeometry>(member);
    if (!copy) throw std::bad_alloc();
    return ShapeObject::From(copy);
}

}  // namespace

// COM passes an omitted optional argument as a VT_ERROR variant, so that counts the same as a null
// pointer.
bool IsMissing(const VARIANT* argument) {
    return !argument || argument->vt == VT_ERROR;
}

HRESULT AddEachMember(IGeometryCollection* source, IGeometryCollection* target) {
    // The count is read once, before anything is added, so adding a collector to itself ends: 3
    // members become 6.
    int32_t count = 0;
    OXAR_RETURN_IF_FAILED(source->GetGeometryCount(&count));
    for (int32_t i = 0; i < count; ++i) {
        ComPtr<IGeometry> member;
        OXAR_RETURN_IF_FAILED(source->GetGeometry(i, member.Put()));
        OXAR_RETURN_IF_FAILED(target->AddGeometry(member, nullptr, nullptr));
    }
    return S_OK;
}

GeometryCollector* GeometryCollector::From(IUnknown* object) {
    GeometryCollector* found = nullptr;
    // The reference held by `face` is gone after this statement, so the caller's own must keep the
    // object alive.
    if (const auto face = As<ICollectorObject>(object)) face->GetCollectorObject(&found);
    return found;
}

HRESULT GeometryCollector::GetCollectorObject(GeometryCollector** object) {
    *object = this;
    return S_OK;
}

ISpatialReference* GeometryCollector::CommonReference() const {
    // The condition groups as (reference_ || members_.empty()), so front() is reached only when
    // there is a member; an empty collector without a reference gives null.
    return reference_ || members_.empty() ? reference_.Get() : members_.front()->Reference();
}

WKSEnvelope GeometryCollector::Bounds() const {
    WKSEnvelope bounds = WKSEnvelope::Empty();
    for (const auto& member : members_) bounds.Union(member->Coordinates().Bounds());
    return bounds;
}

HRESULT GeometryCollector::GetShapeKind(ShapeKind* kind) {
    OXAR_CLEAR_OUT(kind);
    for (const auto& member : members_) *kind = std::max(*kind, member->Coordinates().Kind());
    return S_OK;
}

HRESULT GeometryCollector::SetSpatialReference(ISpatialReference* reference) {
    for (const auto& member : members_) member->SetSpatialReference(reference);
    return Store(reference_, reference);
}

// reference_ stays, so shapes added later without one still receive it.
HRESULT GeometryCollector::SetEmpty() {
    members_.clear();
    return S_OK;
}

HRESULT GeometryCollector::QueryEnvelope(IEnvelope* envelope) {
    if (!envelope) return E_POINTER;
    const WKSEnvelope bounds = Bounds();
    OXAR_RETURN_IF_FAILED(envelope->PutWKSCoords(&bounds));
    return envelope->SetSpatialReference(CommonReference());
}

HRESULT GeometryCollector::GetEnvelope(IEnvelope** envelope) {
    OXAR_CLEAR_OUT(envelope);
    return Guarded([&] {
        const ComPtr<IEnvelope> made = Make<Envelope>();
        OXAR_RETURN_IF_FAILED(QueryEnvelope(made));
        return made.CopyTo(envelope);
    });
}

HRESULT GeometryCollector::Project(ISpatialReference* reference) {
    if (!reference) return S_OK;
    for (const auto& member : members_) OXAR_RETURN_IF_FAILED(member->Project(reference));
    // Reached only when each member has been projected; a failure before this keeps the old
    // reference_.
    return Store(reference_, reference);
}

HRESULT GeometryCollector::SnapToSpatialReference() {
    for (const auto& member : members_) OXAR_RETURN_IF_FAILED(member->SnapToSpatialReference());
    return S_OK;
}

HRESULT GeometryCollector::GetGeometry(int32_t index, IGeometry** geometry) {
    OXAR_CLEAR_OUT(geometry);
    if (index < 0 || index >= std::ssize(members_)) return E_INVALIDARG;
    return Guarded([&] { return CopyOf(members_[static_cast<size_t>(index)]).CopyTo(geometry); });
}

HRESULT GeometryCollector::AddGeometry(IGeometry* geometry, const VARIANT* before, const VARIANT* after) {
    if (!geometry) return E_POINTER;
    if (!IsMissing(before) || !IsMissing(after)) return E_INVALIDARG;
    ShapeObject* shape = ShapeObject::From(geometry);
    // A collector has no ShapeObject behind it, so its members come back through this method one
    // at a time.
    if (!shape) return From(geometry) ? AddEachMember(From(geometry), this) : E_INVALIDARG;
    return Guarded([&] {
        members_.push_back(CopyOf(shape));
        // The test reads the caller's shape, but the reference is set on the copy, so the caller's
        // object is not changed.
        return shape->Reference() ? S_OK : members_.back()->SetSpatialReference(reference_);
    });
}

HRESULT GeometryCollector::AddGeometryCollection(IGeometryCollection* other) {
    if (!other) return E_POINTER;
    // A polygon goes in whole, or its holes would become areas.
    return AddGeometry(As<IGeometry>(other), nullptr, nullptr);
}

HRESULT GeometryCollector::Load(IStream* stream) {
    return Attempt([&] {
        StreamReader in(stream);
        in.ReadVersion(kStreamVersion);
        ComPtr<ISpatialReference> reference;
        in.ReadOrSkip(reference);
        std::vector<ComPtr<ShapeObject>> members;
        for (const auto& member : in.Get<std::vector<ComPtr<IShapeObject>>>()) {
            // A null entry fails the whole load, with the old members and reference still in
            // place.
            if (!member) return E_FAIL;
            members.emplace_back(ShapeObject::From(member));
        }
        OXAR_RETURN_IF_FAILED(in.Result());
        members_ = std::move(members);
        return Store(reference_, reference);
    });
}

HRESULT GeometryCollector::Save(IStream* stream, BOOL clear_dirty) {
    return Attempt([&] {
        StreamWriter out(stream, clear_dirty);
        out.WriteVersion({kStreamVersion});
        return out.Write(reference_, std::vector<ComPtr<IGeometry>>(members_.begin(), members_.end())).Result();
    });
}

bool GeometryCollector::CopyFrom(IClone* source) {
    const GeometryCollector* other = From(source);
    if (!other) return false;
    std::vector<ComPtr<ShapeObject>> members;
    // CopyOf may throw, so this collector is not touched until all copies exist. Members are
    // cloned, but the reference object is shared.
    for (const auto& member : other->members_) members.push_back(CopyOf(member));
    members_ = std::move(members);
    reference_ = other->reference_;
    return true;
}

bool GeometryCollector::Equals(IClone* other) const {
    const GeometryCollector* that = From(other);
    // Passing both ends makes lists of different lengths unequal, instead of reading past the
    // shorter one. Order counts.
    return that && std::equal(members_.begin(), members_.end(), that->members_.begin(), that->members_.end(),
                              [](const auto& a, const auto& b) { return EqualObjects(a, b); });
}

}  // namespace oxar::suite

#pragma once

#include "suite/geometry/shape_object.h"

namespace oxar::suite {

class GeometryCollector;

/// How the shapes know a collector.
struct ICollectorObject : IUnknown {
    OXAR_INTERFACE_ID("30449B10-3E2F-4168-BC42-44A897684A05");

    virtual HRESULT GetCollectorObject(GeometryCollector** object) = 0;  // 3
};

/// A list of shapes of any types, each with its own spatial reference.
class GeometryCollector final : public Implements<ValueObject, IGeometry, IGeometryCollection, IGeometrySource,
                                                  IGeometryCollector, ICollectorObject> {
public:
    OXAR_CLASS(GeometryCollector, CLSID_GeometryCollector);
    using Implements::Implements;

    /// The object behind an interface, without a reference; null for any other class.
    static GeometryCollector* From(IUnknown* object);

    const std::vector<ComPtr<ShapeObject>>& Members() const { return members_; }
    /// The collector's own reference, else its first member's.
    ISpatialReference* CommonReference() const;

    HRESULT GetCollectorObject(GeometryCollector** object) override;

    HRESULT GetGeometryType(GeometryType* type) override { return CopyOut(GeometryType::Mixed, type); }
    HRESULT GetShapeKind(ShapeKind* kind) override;
    HRESULT GetSpatialReference(ISpatialReference** reference) override { return reference_.CopyTo(reference); }
    HRESULT SetSpatialReference(ISpatialReference* reference) override;
    HRESULT IsEmpty(VARIANT_BOOL* empty) override { return CopyOut(Bounds().IsEmpty(), empty); }
    HRESULT SetEmpty() override;
    HRESULT QueryEnvelope(IEnvelope* envelope) override;
    HRESULT GetEnvelope(IEnvelope** envelope) override;
    HRESULT Project(ISpatialReference* reference) override;
    HRESULT SnapToSpatialReference() override;

    HRESULT GetGeometryCount(int32_t* count) override { return CopyOut(static_cast<int32_t>(members_.size()), count); }
    HRESULT GetGeometry(int32_t index, IGeometry** geometry) override;
    HRESULT AddGeometry(IGeometry* geometry, const VARIANT* before, const VARIANT* after) override;
    HRESULT AddGeometryCollection(IGeometryCollection* other) override;

    HRESULT Load(IStream* stream) override;
    HRESULT Save(IStream* stream, BOOL clear_dirty) override;

private:
    ComPtr<IClone> MakeBlank() const override { return Make<GeometryCollector>(); }
    bool CopyFrom(IClone* source) override;
    bool Equals(IClone* other) const override;
    WKSEnvelope Bounds() const;

    std::vector<ComPtr<ShapeObject>> members_;
    ComPtr<ISpatialReference> reference_;
};

/// Whether an optional argument was left out.
bool IsMissing(const VARIANT* argument);
HRESULT AddEachMember(IGeometryCollection* source, IGeometryCollection* target);

}  // namespace oxar::suite

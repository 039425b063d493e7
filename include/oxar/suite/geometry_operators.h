/// Relations, distance and topology. A second shape in another spatial reference is projected into the first's.
#pragma once

#include "oxar/suite/geometry.h"

namespace oxar {

/// How two shapes lie to each other. An empty shape is disjoint from everything and has no other relation.
struct IRelationalOperator : IUnknown {
    OXAR_INTERFACE_ID("1B07790E-38C5-11D0-92D2-00805F7C28B0");

    OXAR_UNUSED_SLOTS(3, 3);
    /// The shapes meet, but only at their boundaries.
    virtual HRESULT Touches(IGeometry* other, VARIANT_BOOL* touches) = 0;  // 4
    /// No part of `other` lies outside this shape.
    virtual HRESULT Contains(IGeometry* other, VARIANT_BOOL* contains) = 0;  // 5
    virtual HRESULT Within(IGeometry* other, VARIANT_BOOL* within) = 0;      // 6
    virtual HRESULT Disjoint(IGeometry* other, VARIANT_BOOL* disjoint) = 0;  // 7
};

/// The shortest distance between two shapes.
struct IShapeDistance : IUnknown {
    OXAR_INTERFACE_ID("1B07790F-38C5-11D0-92D2-00805F7C28B0");

    /// 0 when they meet; E_INVALIDARG when either is empty.
    virtual HRESULT GetDistance(IGeometry* other, double* distance) = 0;  // 3
};

/// Readies a shape for being the argument of many tests.
struct IPreparableShape : IUnknown {
    OXAR_INTERFACE_ID("8C6E62CE-74FD-11D3-9F49-00C04F6BDD7F");

    virtual HRESULT SetPrepared(VARIANT_BOOL prepared) = 0;  // 3
};

/// New shapes from old. Results have this shape's spatial reference and may be empty, but are never null.
struct ITopologicalOperator : IUnknown {
    OXAR_INTERFACE_ID("1B077911-38C5-11D0-92D2-00805F7C28B0");

    virtual HRESULT GetBoundary(IGeometry** boundary) = 0;  // 3
    /// A negative distance shrinks a polygon.
    virtual HRESULT Buffer(double distance, IGeometry** buffer) = 0;  // 4
    /// Cuts off, in place, what lies outside `envelope`.
    virtual HRESULT Clip(IEnvelope* envelope) = 0;  // 5
    /// Replaces this shape by the union of those members of a collector that are of its kind.
    virtual HRESULT ConstructUnion(IGeometrySource* source) = 0;               // 6
    virtual HRESULT Difference(IGeometry* other, IGeometry** difference) = 0;  // 7
    virtual HRESULT Union(IGeometry* other, IGeometry** united) = 0;           // 8
    /// The common part, of the lower kind of the two.
    virtual HRESULT Intersect(IGeometry* other, IGeometry** common) = 0;  // 9
};

/// Repairs shapes whose rings cross or overlap.
struct ITopologicalOperator2 : ITopologicalOperator {
    OXAR_INTERFACE_ID("805AEEB0-1D4C-11D4-9F75-00C04F6BDD7F");

    virtual HRESULT GetKnownSimple(VARIANT_BOOL* known) = 0;  // 10
    /// Makes the shape valid, unless it is known to be simple.
    virtual HRESULT Simplify() = 0;  // 11
    /// Makes the shape valid whatever is known of it, so that a feature class accepts it.
    virtual HRESULT SimplifyForStorage() = 0;  // 12
    OXAR_UNUSED_SLOTS(13, 21);
    virtual HRESULT SetKnownSimple(VARIANT_BOOL known) = 0;  // 22
};

}  // namespace oxar

/// A temporary spatial index over a feature class.
#pragma once

#include "oxar/com/automation.h"

namespace oxar {

struct IEnvelope;
struct IFeatureClass;
struct IFeatureCursor;
struct IGeometry;
struct ISpatialReference;
struct ITrackCancel;

inline constexpr CLSID CLSID_FeatureIndex = ParseGuid("59F60296-C1FB-11D2-9F23-00C04F6BC886");

/// The shape of a relational query is in another spatial reference than the index.
inline constexpr HRESULT kSpatialReferenceMismatch = static_cast<HRESULT>(0x80040215);

/// Builds the index. What is set takes effect at the next build.
struct IFeatureIndex : IUnknown {
    OXAR_INTERFACE_ID("59F60294-C1FB-11D2-9F23-00C04F6BC886");

    virtual HRESULT SetFeatureClass(IFeatureClass* feature_class) = 0;  // 3
    /// Indexes only these features of the class; null stands for all.
    virtual HRESULT SetFeatureCursor(IFeatureCursor* cursor) = 0;  // 4
    /// Both arguments may be null; `extent` enlarges the class's own. S_FALSE when cancelled or nothing has a shape.
    virtual HRESULT BuildIndex(ITrackCancel* tracker, IEnvelope* extent) = 0;  // 5
};

/// Also chooses the reference in which the shapes are indexed.
struct IFeatureIndex2 : IFeatureIndex {
    OXAR_INTERFACE_ID("BC2E4428-1311-42FB-B364-0AA46F03A1AC");

    virtual HRESULT GetOutputSpatialReference(BSTR field, ISpatialReference** reference) = 0;  // 6
    virtual HRESULT SetOutputSpatialReference(BSTR field, ISpatialReference* reference) = 0;   // 7
};

/// Questions to the index.
struct IIndexQuery : IUnknown {
    OXAR_INTERFACE_ID("59F60295-C1FB-11D2-9F23-00C04F6BC886");

    /// E_FAIL when every feature is farther away than the indexed extent is large.
    virtual HRESULT NearestFeature(IGeometry* shape, int32_t* id, double* distance) = 0;  // 3
    /// The features that the shape contains.
    virtual HRESULT QueryFeatures(IGeometry* shape, IFeatureCursor** cursor) = 0;  // 4
};

/// More questions. Lists of ids are VT_ARRAY | VT_I4.
struct IIndexQuery2 : IIndexQuery {
    OXAR_INTERFACE_ID("3DF5374B-2CEE-11D4-A6A5-0008C7D3AE8D");

    /// All features at the smallest distance.
    virtual HRESULT NearestFeatures(IGeometry* shape, VARIANT* ids, double* distance) = 0;  // 5
    /// The features that meet the shape; S_FALSE when there is none, and `ids` may then be VT_EMPTY.
    virtual HRESULT IntersectedFeatureIds(IGeometry* shape, VARIANT* ids) = 0;  // 6
    /// A feature that the shape contains; -1 when there is none or the query fails.
    virtual HRESULT FirstQueriedFeatureId(IGeometry* shape, int32_t* id) = 0;  // 7
};

}  // namespace oxar

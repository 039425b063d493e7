/*
 * Declares an index over one feature class that answers containment, contact and nearest queries.
 * The setters just store settings; BuildIndex turns them into a Build, and the queries read that
 * snapshot. Queries also add the shapes they fetch to its cache, so even they change the object's
 * state.
 */
#pragma once

#include <functional>
#include <optional>
#include <span>

#include "datatools/shape_cache.h"
#include "framework/unknown.h"
#include "oxar/carto/feature_index.h"
#include "oxar/suite/geodatabase.h"
#include "platform/strata/bin_index.h"

namespace oxar::carto {

/// The index file narrows the candidates by their envelopes; the exact tests run on cached or fetched shapes.
class FeatureIndex final
    : public Implements<Unknown, Inherited<IFeatureIndex>, IFeatureIndex2, Inherited<IIndexQuery>, IIndexQuery2> {
public:
    OXAR_CLASS(FeatureIndex, CLSID_FeatureIndex);
    using Implements::Implements;
    ~FeatureIndex() override;

    // IFeatureIndex2
    HRESULT SetFeatureClass(IFeatureClass* feature_class) override;
    // The next BuildIndex reads from this cursor instead of searching the feature class.
    HRESULT SetFeatureCursor(IFeatureCursor* cursor) override { return Store(cursor_, cursor); }
    HRESULT BuildIndex(ITrackCancel* tracker, IEnvelope* extent) override;
    HRESULT GetOutputSpatialReference(BSTR field, ISpatialReference** reference) override;
    HRESULT SetOutputSpatialReference(BSTR field, ISpatialReference* reference) override;

    // IIndexQuery2
    HRESULT NearestFeature(IGeometry* shape, int32_t* id, double* distance) override;
    HRESULT QueryFeatures(IGeometry* shape, IFeatureCursor** cursor) override;
    HRESULT NearestFeatures(IGeometry* shape, VARIANT* ids, double* distance) override;
    HRESULT IntersectedFeatureIds(IGeometry* shape, VARIANT* ids) override;
    HRESULT FirstQueriedFeatureId(IGeometry* shape, int32_t* id) override;

private:
    using Ids = std::vector<int32_t>;
    using Examiner = std::function<HRESULT(int32_t id, IGeometry* candidate)>;

    // Meets is any contact, tested as not disjoint; Contains means that the query shape contains
    // the feature.
    enum class Relation { Meets, Contains };

    /// What the last build left. Later settings do not reach it.
    struct Build {
        ComPtr<IFeatureClass> features;
        ComPtr<IQueryFilter> filter;
        // A query shape in another reference is refused, as nothing is projected at query time.
        ComPtr<ISpatialReference> reference;
        WKSEnvelope extent;
        // Features that had a shape, which can be fewer than the rows that were read.
        int32_t count = 0;
        ShapeCache cache;
        /// Missing when the build did not run to its end.
        std::optional<BinIndex> bins;
    };

    // All measured features that share the least distance, so `ids` holds more than one on a tie.
    struct Nearest {
        Ids ids;
        double distance;
    };

    HRESULT StartBuild(IEnvelope* extent);
    HRESULT ReadFeatures(ITrackCancel* tracker, std::vector<BinIndexEntry>& entries);
    HRESULT WriteIndexFile(std::span<const BinIndexEntry> entries);

    HRESULT CheckSearchable() const;
    Ids IdsMeeting(const WKSEnvelope& area) const;
    // Leaves `area` as wide as the stepwise search had to make it.
    Ids GrowUntilFound(WKSEnvelope& area) const;
    HRESULT FetchFeaturesByIds(const Ids& ids, ComPtr<IFeatureCursor>& cursor) const;
    HRESULT Examine(const Ids& candidates, const Examiner& examine);
    HRESULT QueryIndexIds(IGeometry* shape, Relation relation, std::optional<Ids>& ids);
    HRESULT FindNearest(IGeometry* shape, Nearest& nearest);

    ComPtr<IFeatureClass> feature_class_;
    ComPtr<IFeatureCursor> cursor_;
    String output_field_;
    ComPtr<ISpatialReference> output_reference_;
    /// Drawn once, and written again by every build.
    String path_;
    Build built_;
};

}  // namespace oxar::carto

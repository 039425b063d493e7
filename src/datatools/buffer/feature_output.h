#pragma once

#include "datatools/buffer/buffer_run.h"

namespace oxar::carto {

/// The feature class that takes a run's buffers, with the distances that each was made with.
class BufferFeatureOutput {
public:
    explicit BufferFeatureOutput(const BufferRun& run) : run_(run) {}

    /// Opens the class or else creates it, and adds the distance fields that it lacks.
    HRESULT Open(IName* name);
    /// Place by place. A failure ends the storing of its place, and the first one is the result.
    HRESULT StoreBuffers();

private:
    static constexpr int32_t kNoField = -1;

    HRESULT StoreRingFeatures(size_t place);
    HRESULT WriteShape(IGeometry* shape);
    HRESULT WriteDistances(size_t shape, size_t place);

    const BufferRun& run_;
    ComPtr<IFeatureBuffer> feature_;
    ComPtr<IFeatureCursor> cursor_;
    bool has_heights_ = false;
    int32_t distance_field_ = kNoField, from_field_ = kNoField, to_field_ = kNoField;
};

}  // namespace oxar::carto

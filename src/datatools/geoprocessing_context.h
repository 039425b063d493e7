#pragma once

#include "oxar/suite/basics.h"
#include "oxar/suite/cancel.h"
#include "oxar/suite/spatial_reference.h"

namespace oxar::carto {

/// What a geoprocessor carries from one operation to the next.
struct GeoprocessingContext {
    HRESULT AddInput(IUnknown* input) const { return inputs ? inputs->Add(input) : E_FAIL; }

    ComPtr<ITrackCancel> tracker;
    /// Null leaves each output with the reference of its input.
    ComPtr<ISpatialReference> output_reference;
    /// The inputs of every operation so far. The domain of a new output covers them all.
    ComPtr<IObjectArray> inputs = Create<IObjectArray>(CLSID_ObjectArray);
};

}  // namespace oxar::carto

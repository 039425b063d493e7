/// The shape field of a feature class that the geoprocessor is about to create.
#pragma once

#include "datatools/geoprocessing_context.h"
#include "oxar/suite/data_helpers.h"

namespace oxar::carto {

/// The first field of the geometry type; null when there is none.
ComPtr<IField> FindShapeField(IFields* fields);

/// Gives the shape field its reference, grid and domain, and takes away its heights and measures.
HRESULT PrepareShapeGeometryDef(const GeoprocessingContext& context, IFeatureClass* input, IFields* fields);

/// Lets a field that was copied from a class of points hold several at once. Other classes change nothing.
HRESULT PromotePointShapeField(IFeatureClass* input, IField* shape_field);

}  // namespace oxar::carto

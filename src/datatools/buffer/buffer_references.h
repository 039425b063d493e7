/// How a buffer run settles its spatial references.
#pragma once

#include "datatools/buffer/buffer_run.h"

namespace oxar::carto {

/// Before reading: gives the run its own copies of the references that it will change. Needs an input reference.
void PrepareSpatialReferences(BufferRun& run);

/// After reading: falls back to unknown coordinates when the references cannot be right for the input's extent.
void ReconcileSpatialReferences(BufferRun& run, const WKSEnvelope& extent);

/// Takes the shapes into the processing reference, which is first fitted to them if that was asked for.
void ProjectInputShapes(BufferRun& run);

/// Makes each domain hold the input's extent with `distance` around it.
void WidenDomains(const BufferReferences& references, const WKSEnvelope& extent, double distance);

/// Converts from the caller's distance units. `reference` may be null or unknown, and is then in the map units.
double DistanceInReferenceUnits(double distance, ISpatialReference* reference, const BufferReferences& units);

}  // namespace oxar::carto

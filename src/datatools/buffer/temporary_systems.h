/// Projected systems that are made to measure a buffer in. Each maker gives null when it cannot.
#pragma once

#include <vector>

#include "oxar/com/com_ptr.h"
#include "oxar/suite/geometry.h"

namespace oxar::carto {

/// A Mercator projection of a geographic reference.
ComPtr<ISpatialReference> CreateMercatorSystem(ISpatialReference* reference);

/// An oblique Mercator projection fitted to boxes in a projected reference.
ComPtr<ISpatialReference> CreateHotineTwoPointCenter(ISpatialReference* reference, std::vector<WKSEnvelope> boxes);

/// An azimuthal equidistant projection about the middle of a shape.
ComPtr<ISpatialReference> CreateAziEquiSystem(IGeometry* shape);

double MetersPerUnit(IProjectedSystem* system);
/// Empty for null.
WKSEnvelope DomainOf(ISpatialReference* reference);
void SetDomainOf(ISpatialReference* reference, const WKSEnvelope& domain);
WKSEnvelope ProjectedBounds(const WKSEnvelope& box, ISpatialReference* from, ISpatialReference* to);

}  // namespace oxar::carto

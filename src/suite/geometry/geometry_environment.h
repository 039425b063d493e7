#pragma once

#include "framework/unknown.h"
#include "oxar/suite/geometry.h"

namespace oxar::suite {

class GeometryEnvironment final : public Implements<Unknown, IGeometryEnvironment, IGeometrySettings> {
public:
    OXAR_CLASS(GeometryEnvironment, CLSID_GeometryEnvironment);
    using Implements::Implements;

    HRESULT GetDomainForExtent(IEnvelope* extent, double margin, IEnvelope** domain) override;
    HRESULT GetFineBuffers(VARIANT_BOOL* fine) override;
    HRESULT SetFineBuffers(VARIANT_BOOL fine) override;
};

/// The segments to a quarter circle that the calling thread's setting asks for.
int BufferQuadrantSegments();

}  // namespace oxar::suite

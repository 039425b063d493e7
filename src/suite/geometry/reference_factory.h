/*
 * Declares the COM factory that makes references and datum transformations, with the search for a
 * default transformation as a second interface on the same object.
 */
#pragma once

#include "framework/unknown.h"
#include "oxar/suite/spatial_reference.h"

namespace oxar::suite {

class SpatialReferenceFactory final
    : public Implements<Unknown, ISpatialReferenceFactory, IDefaultTransformationFinder> {
public:
    OXAR_CLASS(SpatialReferenceFactory, CLSID_SpatialReferenceFactory);
    using Implements::Implements;

    HRESULT CreateSpatialReference(int32_t code, ISpatialReference** reference) override;
    // Accepts the codes of adjustable methods too, whose result can then be fitted through the
    // setters of ProjectedSystem.
    HRESULT CreateProjectedSystem(int32_t code, IProjectedSystem** system) override;
    HRESULT CreateFromText(BSTR text, ISpatialReference** reference) override;
    HRESULT CreateGeographicTransformation(int32_t code, IGeographicTransformation** transformation) override;
    HRESULT GetSharedTransformations(IGeographicTransformationSet** set) override;

    // Returns S_FALSE and null when no transformation is preferred between the two.
    HRESULT FindTransformation(ISpatialReference* from, ISpatialReference* to,
                               IGeographicTransformation** transformation) override;
};

}  // namespace oxar::suite

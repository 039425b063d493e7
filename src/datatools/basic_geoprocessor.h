/*
 * Declares one COM object that offers a dissolve, a table combination and three overlays. Its
 * setters write into a single context, a private member of the object, so the cancel tracker and
 * the output reference belong to the object and are not arguments of the operations.
 */
#pragma once

#include "datatools/geoprocessing_context.h"
#include "framework/unknown.h"
#include "oxar/carto/geoprocessor.h"

namespace oxar::carto {

/// Its operations are in dissolve.cpp, combine.cpp and overlays.cpp.
class BasicGeoprocessor final : public Implements<Unknown, IBasicGeoprocessor> {
public:
    OXAR_CLASS(BasicGeoprocessor, CLSID_BasicGeoprocessor);
    using Implements::Implements;

    // What the store answers goes straight back to the caller, so a failure to take the tracker
    // shows here and not in a later operation.
    HRESULT SetCancelTracker(ITrackCancel* tracker) override { return Store(context_.tracker, tracker); }
    HRESULT GetOutputSpatialReference(ISpatialReference** reference) override {
        return context_.output_reference.CopyTo(reference);
    }
    HRESULT SetOutputSpatialReference(ISpatialReference* reference) override {
        return Store(context_.output_reference, reference);
    }

    // Both this flag and those of the overlays are VARIANT_BOOL, in which true is -1: compare with
    // VARIANT_FALSE, not with 1.
    HRESULT Dissolve(ITable* table, VARIANT_BOOL use_selection, BSTR field, BSTR summaries, IDatasetName* name,
                     ITable** result) override;
    HRESULT CombineTables(IObjectArray* layers, ITable* schema, IFeatureClassName* name,
                          IFeatureClass** result) override;
    HRESULT OverlayInputFields(ITable* input, VARIANT_BOOL use_input_selection, ITable* overlay,
                               VARIANT_BOOL use_overlay_selection, double tolerance, IFeatureClassName* name,
                               IFeatureClass** result) override;
    // The three overlays have the same parameters, so a call to the wrong one still compiles.
    HRESULT OverlayBothFieldsByShapeType(ITable* input, VARIANT_BOOL use_input_selection, ITable* overlay,
                                         VARIANT_BOOL use_overlay_selection, double tolerance, IFeatureClassName* name,
                                         IFeatureClass** result) override;
    HRESULT OverlayBothFields(ITable* input, VARIANT_BOOL use_input_selection, ITable* overlay,
                              VARIANT_BOOL use_overlay_selection, double tolerance, IFeatureClassName* name,
                              IFeatureClass** result) override;

private:
    GeoprocessingContext context_;
};

}  // namespace oxar::carto

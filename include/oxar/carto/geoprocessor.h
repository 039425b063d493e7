/// Dissolving, combining and overlaying features.
#pragma once

#include "oxar/com/unknown.h"

namespace oxar {

struct IDatasetName;
struct IFeatureClass;
struct IFeatureClassName;
struct IObjectArray;
struct ISpatialReference;
struct ITable;
struct ITrackCancel;

inline constexpr CLSID CLSID_BasicGeoprocessor = ParseGuid("4C1FD612-F3A3-11D3-9FDE-00C04F6BC78E");

/// Each operation creates the dataset that its `name` stands for, or appends to it when it exists. A cancelled one
/// answers E_ABORT and removes what it created.
struct IBasicGeoprocessor : IUnknown {
    OXAR_INTERFACE_ID("4C1FD611-F3A3-11D3-9FDE-00C04F6BC78E");

    virtual HRESULT SetCancelTracker(ITrackCancel* tracker) = 0;  // 3
    /// Without one, an output takes the reference of its input.
    virtual HRESULT GetOutputSpatialReference(ISpatialReference** reference) = 0;  // 4
    virtual HRESULT SetOutputSpatialReference(ISpatialReference* reference) = 0;   // 5
    /// Writes a row for each value of `field`. `summaries` lists its fields, as in "Dissolve.Shape,Sum.POP"; the
    /// statistics are Count, Average, Sum, Minimum (or First), Maximum (or Last), StdDev, Variance and Dissolve, which
    /// merges the shapes. For a feature class as output, the input must be a layer. `output` may be null.
    virtual HRESULT Dissolve(ITable* input, VARIANT_BOOL use_selection, BSTR field, BSTR summaries, IDatasetName* name,
                             ITable** output) = 0;  // 6
    /// Copies the features of the layers, one after the other, into the fields of `schema`. `output` may be null.
    virtual HRESULT CombineTables(IObjectArray* layers, ITable* schema, IFeatureClassName* name,
                                  IFeatureClass** output) = 0;  // 7
    /// Clips: what lies on the overlay of each input feature, with the input's fields.
    virtual HRESULT OverlayInputFields(ITable* input, VARIANT_BOOL use_input_selection, ITable* overlay,
                                       VARIANT_BOOL use_overlay_selection, double tolerance, IFeatureClassName* name,
                                       IFeatureClass** output) = 0;  // 8
    /// Intersects: the common part of each pair of features, with the fields of both.
    virtual HRESULT OverlayBothFieldsByShapeType(ITable* input, VARIANT_BOOL use_input_selection, ITable* overlay,
                                                 VARIANT_BOOL use_overlay_selection, double tolerance,
                                                 IFeatureClassName* name, IFeatureClass** output) = 0;  // 9
    /// Unites: the common parts, and what remains of the features of either side.
    virtual HRESULT OverlayBothFields(ITable* input, VARIANT_BOOL use_input_selection, ITable* overlay,
                                      VARIANT_BOOL use_overlay_selection, double tolerance, IFeatureClassName* name,
                                      IFeatureClass** output) = 0;  // 10
};

}  // namespace oxar

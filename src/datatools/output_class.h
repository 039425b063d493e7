/// Opening, creating, indexing and removing the geoprocessor's outputs.
#pragma once

#include <vector>

#include "datatools/geoprocessing_context.h"
#include "oxar/suite/data_helpers.h"
#include "platform/kernos/string.h"

namespace oxar::carto {

/// The dataset that an operation writes to.
struct ToolOutput {
    ComPtr<IUnknown> dataset;
    /// False for one that was there before.
    bool created = false;
    /// Of a created class: where each of the fields that it was made from lies in it, or -1.
    std::vector<int32_t> field_map;
    /// The names of those fields, before the workspace changed those that it does not take.
    std::vector<String> given_names;
};

/// Null when the name's dataset does not exist.
ComPtr<IUnknown> OpenExistingOutput(IDatasetName* name);
HRESULT OpenOutputWorkspace(IDatasetName* name, ComPtr<IWorkspace>& workspace);

/// Creates a class of `fields`, after preparing its shape field for the shapes of `input`.
HRESULT CreateFeatureClass(const GeoprocessingContext& context, IDatasetName* name, IWorkspace* workspace,
                           IFeatureClass* input, IFields* fields, ToolOutput& output);

/// Opens the named feature class, or creates it with the fields of `input` and then the `extra_fields` (or null) of
/// `second_input`. With `multipoints`, a class made for the points of `input` holds multipoints, which are to come too.
HRESULT CreateOutputClass(const GeoprocessingContext& context, IUnknown* input, IFields* extra_fields,
                          IUnknown* second_input, IFeatureClassName* name, ToolOutput& output,
                          bool multipoints = false);

HRESULT AddShapeFieldIndex(IFeatureClass* features);

/// Removes the output if the operation created it, and answers `failure`. No cursor may be open on it.
HRESULT DeleteFailedOutput(const ToolOutput& output, HRESULT failure);

}  // namespace oxar::carto

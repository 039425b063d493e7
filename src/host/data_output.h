/// The GeoPackage that a data tool writes.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "oxar/suite/geodatabase.h"
#include "oxar/suite/names.h"

namespace CLI {
class App;
}

namespace oxar::host {

struct DataOutput {
    std::string path;
    bool overwrite = false;
};

/// Adds -o and --overwrite.
void AddDataOutputOptions(CLI::App& command, DataOutput& output);

/// Has `write` create the dataset of the name that it is given, which is called after the file. That happens in a
/// staging file, which takes the output's place only when `write` has succeeded and let go of the dataset; so earlier
/// output outlives a failure. `kind` is CLSID_FeatureClassName or CLSID_TableName. An output that is the same file as
/// one that the `sources` read is refused.
void WriteDataOutput(const DataOutput& output, const std::vector<std::string>& sources, REFCLSID kind,
                     const std::function<HRESULT(IDatasetName*)>& write);

/// As `WriteDataOutput`, with a dataset for each of `parts`, "STEM_PART" after the file's stem "STEM" (the stem alone
/// for an empty part). `write` is given each name in turn, with its position among `parts`.
void WriteDataOutputs(const DataOutput& output, const std::vector<std::string>& sources, REFCLSID kind,
                      const std::vector<std::string>& parts,
                      const std::function<HRESULT(IDatasetName*, size_t)>& write);

/// The feature class that `write` has made under the name, to count what it holds.
ComPtr<IFeatureClass> WrittenFeatures(IDatasetName* name, const DataOutput& output);

}  // namespace oxar::host

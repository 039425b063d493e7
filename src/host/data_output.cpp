#include "host/data_output.h"

#include <CLI/CLI.hpp>
#include <filesystem>

#include "host/drafts.h"
#include "host/failure.h"
#include "host/interrupts.h"
#include "host/sources.h"
#include "host/values.h"
#include "oxar/suite/data_helpers.h"

namespace oxar::host {

namespace fs = std::filesystem;

void AddDataOutputOptions(CLI::App& command, DataOutput& output) {
    command.add_option("-o,--output", output.path, "The GeoPackage to write")->type_name("FILE")->required();
    command.add_flag("--overwrite", output.overwrite, "Replace the output if it exists");
}

void WriteDataOutput(const DataOutput& output, const std::vector<std::string>& sources, REFCLSID kind,
                     const std::function<HRESULT(IDatasetName*)>& write) {
    WriteDataOutputs(output, sources, kind, {""}, [&](IDatasetName* name, size_t) { return write(name); });
}

void WriteDataOutputs(const DataOutput& output, const std::vector<std::string>& sources, REFCLSID kind,
                      const std::vector<std::string>& parts,
                      const std::function<HRESULT(IDatasetName*, size_t)>& write) {
    if (ExtensionOf(output.path) != ".gpkg") throw UsageError("-o takes a .gpkg file, not '" + output.path + "'");
    const fs::path target = output.path;
    std::error_code error;
    // Links and other spellings of a path lead to the same file.
    for (const std::string& source : sources) {
        for (const std::string& input : DataFilesOf(source)) {
            if (fs::equivalent(target, input, error)) {
                throw Failure(output.path + " is also an input of the command, so it cannot be the output");
            }
        }
    }
    // A link counts as there even when what it leads to is not.
    if (!output.overwrite && fs::exists(fs::symlink_status(target, error))) {
        throw Failure(output.path + " exists already; --overwrite replaces it");
    }
    RequireWritable(output.path);

    // A folder of its own also takes whatever the store keeps beside the file. It is made anew, with an ending that
    // nobody can foresee, so that no folder that another made, nor a link, takes the output.
    const auto draft = Draft::Beside(target, Draft::Kind::Folder, error);
    if (!draft) throw Failure("cannot write " + output.path + ": " + error.message());
    const fs::path& staging = draft->Path();

    const fs::path staged = staging / target.filename();
    {
        const std::u16string path = ToUtf16(staged.string());
        ComPtr<IWorkspace> workspace;
        try {
            Check(CreateWorkspace(path, workspace), output.path);
            for (size_t position = 0; position < parts.size(); ++position) {
                const std::string& part = parts[position];
                const std::string name = target.stem().string() + (part.empty() ? "" : "_" + part);
                Check(write(MakeDatasetName(kind, path, ToUtf16(name)), position), output.path);
            }
        } catch (const Failure& failure) {
            throw Failure(TellOf(failure.what(), staged.string(), output.path));
        }
    }
    PlacingOutputs placing;
    if (WasInterrupted()) return;
    fs::rename(staged, target, error);
    if (error) throw Failure("cannot write " + output.path + ": " + error.message());
    placing.Placed();
}

ComPtr<IFeatureClass> WrittenFeatures(IDatasetName* name, const DataOutput& output) {
    ComPtr<IUnknown> dataset;
    Check(As<IName>(name)->Open(dataset.Put()), output.path);
    auto features = dataset.As<IFeatureClass>();
    if (!features) throw Failure(output.path + " holds no features");
    return features;
}

}  // namespace oxar::host

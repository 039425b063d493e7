#pragma once

#include <filesystem>
#include <string>

namespace oxar::test {

/// A fresh folder that is deleted with its contents.
class TempFolder {
public:
    TempFolder();
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;
    ~TempFolder();

    const std::filesystem::path& Path() const { return path_; }
    std::filesystem::path operator/(const std::filesystem::path& name) const { return path_ / name; }

private:
    std::filesystem::path path_;
};

/// A file of the repository, such as "data/countries.gpkg".
std::filesystem::path SourceFile(const std::filesystem::path& name);

/// A file of the build that this program belongs to, such as "bin/oxarmap".
std::filesystem::path BuiltFile(const std::filesystem::path& name);

std::string ReadBytes(const std::filesystem::path& file);
void WriteBytes(const std::filesystem::path& file, std::string_view bytes);

struct CommandResult {
    int exit_code = -1;
    std::string output;
};

/// Runs a shell command and gathers its standard output.
CommandResult RunCommand(const std::string& command);

}  // namespace oxar::test

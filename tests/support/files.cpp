/*
 * Gives tests temporary folders, paths into the source and build trees, whole-file reading and
 * writing, and the output and exit code of shell commands.
 */
#include "support/files.h"

#include <sys/wait.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>

namespace oxar::test {

namespace fs = std::filesystem;

TempFolder::TempFolder() {
    std::string name = fs::temp_directory_path() / "oxar-test-XXXXXX";
    // mkdtemp replaces the six X characters in place, so the name must be a writable string.
    if (!mkdtemp(name.data())) throw std::runtime_error("cannot make " + name);
    path_ = name;
}

TempFolder::~TempFolder() {
    // With an error code remove_all reports failure without throwing, as a destructor must not.
    std::error_code ignored;
    fs::remove_all(path_, ignored);
}

fs::path SourceFile(const fs::path& name) {
    return OXAR_SOURCE_DIR / name;
}

fs::path BuiltFile(const fs::path& name) {
    // Goes two levels up from the running program: from /build/bin/tests to /build.
    return fs::canonical("/proc/self/exe").parent_path().parent_path() / name;
}

std::string ReadBytes(const fs::path& file) {
    std::ostringstream bytes;
    bytes << std::ifstream(file, std::ios::binary).rdbuf();
    return bytes.str();
}

void WriteBytes(const fs::path& file, std::string_view bytes) {
    std::ofstream(file, std::ios::binary) << bytes;
}

CommandResult RunCommand(const std::string& command) {
    CommandResult result;
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe) return result;
    char buffer[4096];
    while (const size_t count = fread(buffer, 1, sizeof buffer, pipe)) result.output.append(buffer, count);
    const int status = pclose(pipe);
    // A command ended by a signal keeps the exit code of -1, as does one that could not be
    // started.
    if (WIFEXITED(status)) result.exit_code = WEXITSTATUS(status);
    return result;
}

}  // namespace oxar::test

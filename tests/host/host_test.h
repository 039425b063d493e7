#pragma once

#include <gmock/gmock.h>

#include "support/files.h"
#include "support/testing.h"

namespace oxar::test {

/// Runs the real program in an empty folder, in which "countries.gpkg" leads to the sample data.
class HostTest : public testing::Test {
protected:
    HostTest() { std::filesystem::copy_file(SourceFile("data/countries.gpkg"), folder_ / "countries.gpkg"); }

    /// A shell command in the folder; the output includes standard error.
    CommandResult Shell(const std::string& command) const {
        return RunCommand("cd '" + folder_.Path().string() + "' && { " + command + "; } 2>&1");
    }

    CommandResult Oxarmap(const std::string& arguments) const {
        return Shell("'" + BuiltFile("bin/oxarmap").string() + "' " + arguments);
    }

    /// The output of a run that must succeed.
    std::string Succeeds(const std::string& arguments) const {
        const CommandResult result = Oxarmap(arguments);
        EXPECT_EQ(result.exit_code, 0) << arguments << '\n' << result.output;
        return result.output;
    }

    /// The run must end with this code and one line that names the cause.
    void ExpectRefusal(const std::string& arguments, int exit_code, const std::string& cause) const {
        const CommandResult result = Oxarmap(arguments);
        EXPECT_EQ(result.exit_code, exit_code) << arguments << '\n' << result.output;
        EXPECT_THAT(result.output, testing::HasSubstr(cause)) << arguments;
        EXPECT_EQ(result.output.find('\n'), result.output.size() - 1) << result.output;
    }

    TempFolder folder_;
};

}  // namespace oxar::test

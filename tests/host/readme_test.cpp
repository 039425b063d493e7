#include "host/host_test.h"

namespace oxar::test {
namespace {

/// The block of commands that the README gives for the host, without its first line, which finds the program in a
/// build of the repository's top folder.
std::string ReadmeCommands() {
    const std::string readme = ReadBytes(SourceFile("README.md"));
    const std::string start = "```sh\nexport PATH=$PWD/build/release/bin:$PATH\n";
    const size_t begin = readme.find(start);
    if (begin == std::string::npos) return {};
    const size_t end = readme.find("```\n", begin + start.size());
    return readme.substr(begin + start.size(), end - begin - start.size());
}

// The README's commands run as a user types them in the repository's top folder, and its caches are what it says.
TEST_F(HostTest, TheReadmesCommandsWork) {
    const std::string commands = ReadmeCommands();
    ASSERT_THAT(commands, testing::HasSubstr("oxarmap cache build"));
    std::filesystem::create_directory(folder_ / "data");
    std::filesystem::rename(folder_ / "countries.gpkg", folder_ / "data/countries.gpkg");
    WriteBytes(folder_ / "readme.sh", "set -e\n" + commands);
    const CommandResult run = Shell("PATH='" + BuiltFile("bin").string() + "':$PATH bash readme.sh >/dev/null");
    ASSERT_EQ(run.exit_code, 0) << run.output;

    // Web maps read an exploded cache as {z}/{y}/{x}: levels 0 to 4 hold 1 + 4 + 16 + 64 + 256 tiles.
    EXPECT_EQ(
        Shell("find out/tiles/_alllayers -name '*.png' | grep -cE '/_alllayers/[0-4]/[0-9]+/[0-9]+\\.png$'").output,
        "341\n");
    EXPECT_EQ(Shell("find out/tiles -name '*.bundle' | wc -l").output, "0\n");
    for (const char* file : {"out/world.png", "out/world.pdf", "out/europe.png", "out/zones.gpkg", "out/both.gpkg"})
        EXPECT_TRUE(std::filesystem::is_regular_file(folder_ / file)) << file;
}

}  // namespace
}  // namespace oxar::test

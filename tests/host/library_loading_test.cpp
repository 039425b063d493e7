#include <filesystem>

#include "host/host_test.h"

namespace oxar::test {
namespace {

/// The loader binds the symbols of each library that one opening brings by searching all that the opening brings,
/// from the top; opened each after those that it needs, a library finds its symbols among a few, and the servers'
/// hundred libraries load in two thirds of the time.
TEST_F(HostTest, TheServersLibrariesLoadEachAfterThoseItNeeds) {
    const CommandResult run = Shell("LD_DEBUG=files LD_DEBUG_OUTPUT=loading '" + BuiltFile("bin/oxarmap").string() +
                                    "' draw countries.gpkg -o map.png");
    ASSERT_EQ(run.exit_code, 0) << run.output;
    const CommandResult order = Shell("python3 '" + SourceFile("tests/host/load_order.py").string() + "' '" +
                                      BuiltFile("lib/liboxarSuite.so").string() + "' loading.*");
    EXPECT_EQ(order.exit_code, 0) << order.output;
    EXPECT_EQ(order.output, "");
}

}  // namespace
}  // namespace oxar::test

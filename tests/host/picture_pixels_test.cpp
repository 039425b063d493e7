#include <algorithm>
#include <filesystem>

#include "host/host_test.h"

namespace oxar::test {
namespace {

/// The pictures and tiles that a command makes keep their pixels, however they come to be drawn and written. Each
/// digest is of the pixels as an independent reader of the files, tests/host/pixel_digest.py, decodes them.
class PicturePixels : public HostTest {
protected:
    /// The digest of the files' pixels, in turn.
    std::string DigestOf(const std::vector<std::string>& files) const {
        std::string command = "python3 '" + SourceFile("tests/host/pixel_digest.py").string() + "'";
        for (const std::string& file : files) command += " '" + file + "'";
        const CommandResult result = Shell(command);
        EXPECT_EQ(result.exit_code, 0) << result.output;
        return result.output;
    }
};

TEST_F(PicturePixels, ADrawingKeepsItsPixels) {
    const struct {
        std::string arguments;
        std::string digest;
    } cases[] = {
        // Large enough to be deflated in pieces.
        {"--size 2600x1700 --fill '#d9e6c3' --stroke '#505050'",
         "3844a5b45451fc2ead202d8ebe7e325656d10364219792173904ec647fedd1a8"},
        // Tens of pieces deflated on every thread, from memory prepared while the libraries load.
        {"--size 6144x4096 --crs EPSG:8857 --fill '#d9e6c3' --stroke '#505050'",
         "4fc77416ece1672b939bdce51e1a6c31ab26502fe26431aefac2076a676c3504"},
        // Turned, so that the edges of the largest shapes cross rows at every slope.
        {"--size 4000x3000 --crs EPSG:8857 --rotation 61 --fill '#d9e6c3' --stroke '#505050'",
         "fa152d84822f063166f5739d86db827ac7753abe8f1e625a02184216b3ffa7a4"},
        // Labels, surrounds and a highlight drawn over the shapes, on a turned map.
        {"--size 1800x1300 --crs EPSG:8857 --color-by map_color --label name --rotation 17 --title World --legend "
         "--scale-bar line --north-arrow --select=0,4000000,2000000,6000000",
         "7c668d9fb2511766306bc8c491236149414299067636eacae571f88c1face33e"},
    };
    for (const auto& [arguments, digest] : cases) {
        SCOPED_TRACE(arguments);
        std::filesystem::remove(folder_ / "map.png");
        Succeeds("draw countries.gpkg -o map.png " + arguments);
        EXPECT_EQ(DigestOf({"map.png"}), digest + "\n");
    }
}

TEST_F(PicturePixels, ACacheKeepsItsPixels) {
    Succeeds("cache build countries.gpkg -o tiles --levels 0-3 --fill '#d9e6c3' --stroke '#505050'");
    std::vector<std::string> tiles;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(folder_ / "tiles")) {
        if (entry.path().extension() == ".png")
            tiles.push_back(std::filesystem::relative(entry.path(), folder_.Path()).string());
    }
    std::ranges::sort(tiles);
    ASSERT_EQ(tiles.size(), 85U);
    EXPECT_EQ(DigestOf(tiles), "6cad24bbcb083f3b229d4e31c71c9e5b85382b49abae5adbced04f079b98bd3e\n");
}

}  // namespace
}  // namespace oxar::test

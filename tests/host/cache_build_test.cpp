#include <algorithm>

#include "host/host_test.h"

#include <regex>

namespace oxar::test {
namespace {

using testing::HasSubstr;
using testing::Not;

const std::string kBuild = "cache build countries.gpkg ";
const std::string kWorld = "-20037508.342789244 -20037508.342789244 20037508.342789244 20037508.342789244";

/// Saves "labelled.oxm", which names the countries.
const std::string kLabelledMap = "draw countries.gpkg -o labelled.png --label name --save labelled.oxm";

class CacheBuild : public HostTest {
protected:
    static std::string Program() { return "'" + BuiltFile("bin/oxarmap").string() + "' "; }

    /// The bytes of one band of a level of the cache "tiles", as GDAL's client for web maps puts it together.
    std::string BandOfLevel(int level, int band) const {
        WriteBytes(folder_ / "client.xml",
                   "<GDAL_WMS><Service name='TMS'><ServerUrl>file://" + (folder_ / "tiles").string() +
                       "/_alllayers/${z}/${y}/${x}.png</ServerUrl></Service><DataWindow>"
                       "<UpperLeftX>-20037508.34</UpperLeftX><UpperLeftY>20037508.34</UpperLeftY>"
                       "<LowerRightX>20037508.34</LowerRightX><LowerRightY>-20037508.34</LowerRightY><TileLevel>" +
                       std::to_string(level) +
                       "</TileLevel><TileCountX>1</TileCountX><TileCountY>1</TileCountY>"
                       "<YOrigin>top</YOrigin></DataWindow><BlockSizeX>256</BlockSizeX><BlockSizeY>256</BlockSizeY>"
                       "<BandsCount>4</BandsCount></GDAL_WMS>");
        const CommandResult read =
            Shell("gdal_translate -q -of EHdr -b " + std::to_string(band) + " client.xml band.bil");
        EXPECT_EQ(read.exit_code, 0) << read.output;
        return ReadBytes(folder_ / "band.bil");
    }

    /// A kill while the description is written leaves its draft, which is no part of the cache.
    void ExpectSameCache(const std::string& a, const std::string& b) const {
        EXPECT_EQ(Shell("diff -r -x 'conf.xml.*.part' " + a + ' ' + b).output, "");
    }
};

// Level 4 has four render blocks, so a seam between tiles or between blocks would show.
TEST_F(CacheBuild, TheTilesJoinIntoThePictureThatGdalRasterises) {
    constexpr size_t kSide = 4096;
    Succeeds(kBuild + "-o tiles --levels 4 --stroke none");
    const std::string ours = BandOfLevel(4, 4);
    Shell(
        "ogr2ogr -t_srs EPSG:3857 -clipsrc -180 -85.06 180 85.06 flat.gpkg countries.gpkg && "
        "gdal_rasterize -q -burn 255 -ot Byte -of EHdr -ts 4096 4096 -te " +
        kWorld + " flat.gpkg land.bil");
    const std::string theirs = ReadBytes(folder_ / "land.bil");
    ASSERT_EQ(ours.size(), kSide * kSide);
    ASSERT_EQ(theirs.size(), kSide * kSide);

    size_t land = 0;
    size_t wrong = 0;
    size_t on_tile_edges = 0;
    size_t thin_on_tile_edges = 0;
    for (size_t at = 0; at < ours.size(); ++at) {
        const bool is_land = theirs[at] != 0;
        const auto alpha = static_cast<uint8_t>(ours[at]);
        land += is_land;
        wrong += alpha == (is_land ? 0 : 255);
        const bool on_edge = (at % kSide + 1) % 256 < 2 || (at / kSide + 1) % 256 < 2;
        on_tile_edges += is_land && on_edge;
        thin_on_tile_edges += is_land && on_edge && alpha < 255;
    }
    EXPECT_GT(land, ours.size() / 4);
    EXPECT_LT(wrong, 100U);                             // a shift of one pixel makes it tens of thousands
    EXPECT_LT(thin_on_tile_edges, on_tile_edges / 20);  // coasts and borders cross there too
}

// Level 4 is drawn in four render blocks, and the labels of countries such as France or Algeria reach over their
// borders. A pixel may still differ a little where a country's outline is cut at a border.
TEST_F(CacheBuild, ALabelledLevelShowsEachLabelOnceWhereOneDrawingOfTheWholeLevelPutsIt) {
    constexpr size_t kSide = 4096;
    constexpr int kMostChange = 32;       // out of 255, in any colour
    constexpr size_t kMostChanged = 500;  // a label twice or moved makes thousands
    Succeeds(kLabelledMap);
    Succeeds("cache build labelled.oxm -o tiles --levels 4");
    std::string world = kWorld;
    std::replace(world.begin(), world.end(), ' ', ',');
    Succeeds("draw labelled.oxm -o whole.png --crs EPSG:3857 --size 4096x4096 --extent " + world);

    const std::string alpha = BandOfLevel(4, 4);
    ASSERT_EQ(alpha.size(), kSide * kSide);
    size_t changed = 0;
    int most_change = 0;
    for (int band = 1; band <= 3; ++band) {
        const std::string tiles = BandOfLevel(4, band);
        ASSERT_EQ(Shell("gdal_translate -q -of EHdr -b " + std::to_string(band) + " whole.png whole.bil").exit_code, 0);
        const std::string whole = ReadBytes(folder_ / "whole.bil");
        ASSERT_EQ(tiles.size(), kSide * kSide);
        ASSERT_EQ(whole.size(), kSide * kSide);
        for (size_t at = 0; at < whole.size(); ++at) {
            // The drawing lies on white, and the tiles are clear where nothing is drawn.
            const int opacity = static_cast<uint8_t>(alpha[at]);
            const int tile = (static_cast<uint8_t>(tiles[at]) * opacity + 255 * (255 - opacity) + 127) / 255;
            const int change = std::abs(tile - static_cast<uint8_t>(whole[at]));
            most_change = std::max(most_change, change);
            changed += band == 1 && change > 0;
        }
    }
    EXPECT_GT(std::count(alpha.begin(), alpha.end(), '\xff'), kSide * kSide / 4);  // the land
    EXPECT_LE(most_change, kMostChange);
    EXPECT_LE(changed, kMostChanged);
}

// At levels 0 to 2 a render block of 8 x 8 tiles would reach far past the world, where a raster of longitudes and
// latitudes has no place in web mercator. Each level's tiles must still be the pixels that GDAL's warping gives.
TEST_F(CacheBuild, ARasterOfLongitudesAndLatitudesGivesTheSamePicturesAsGdalAtTheCoarseLevels) {
    ASSERT_EQ(
        Shell("gdal_rasterize -q -burn 200 -ot Byte -ts 720 360 -te -180 -90 180 90 countries.gpkg land.tif").exit_code,
        0);
    Succeeds("cache build land.tif -o tiles --levels 0-3");
    for (int level = 0; level <= 3; ++level) {
        SCOPED_TRACE(level);
        const std::string side = std::to_string(256 << level);
        const std::string ours = BandOfLevel(level, 1);
        ASSERT_EQ(Shell("gdalwarp -q -overwrite -of EHdr -r near -t_srs EPSG:3857 -ts " + side + ' ' + side + " -te " +
                        kWorld + " land.tif warped.bil")
                      .exit_code,
                  0);
        const std::string theirs = ReadBytes(folder_ / "warped.bil");
        ASSERT_EQ(ours.size(), theirs.size());
        // The tiles smooth the raster's pixels where GDAL takes the nearest, so only land against sea counts.
        size_t swapped = 0;
        for (size_t at = 0; at < ours.size(); ++at)
            swapped += std::abs(static_cast<uint8_t>(ours[at]) - static_cast<uint8_t>(theirs[at])) > 150;
        EXPECT_LT(swapped, ours.size() / 200);  // streaks of wrong rows swap a quarter of level 0, a twentieth of 1
    }
}

// The cache's own extent decides where labels go, so a later build of a part of it draws the same tiles again.
TEST_F(CacheBuild, LabelledTilesAreTheSameWithOneJobOrEightAndWhenAPartIsBuiltAgain) {
    Succeeds(kLabelledMap);
    const std::string build = "cache build labelled.oxm --levels 4-5 -o ";
    Succeeds(build + "one --jobs 1");
    Succeeds(build + "eight --jobs 8");
    ExpectSameCache("one", "eight");

    ASSERT_EQ(Shell("cp -r one part && rm -r part/_alllayers/5").exit_code, 0);
    Succeeds(build + "part --jobs 3 --extent=-1500000,4000000,3500000,8000000");  // Europe
    const CommandResult compared = Shell(
        "cd part/_alllayers && n=0; for tile in $(find 5 -name '*.png'); do n=$((n + 1)); cmp -s $tile "
        "../../one/_alllayers/$tile || echo $tile; done; echo $n");
    EXPECT_EQ(compared.output, "20\n");  // five columns by four rows, each tile as before
}

// Tiles already there keep the labels placed within the former extent, which the wider one places elsewhere.
TEST_F(CacheBuild, ABuildThatWidensALabelledCacheSaysThatItsLabelsWantARebuild) {
    Succeeds(kLabelledMap);
    const std::string europe = " --levels 4 --extent=-1000000,4000000,3000000,8000000";
    for (const std::string source : {"labelled.oxm", "countries.gpkg"}) {
        SCOPED_TRACE(source);
        ASSERT_EQ(Shell("rm -rf grown").exit_code, 0);
        EXPECT_THAT(Succeeds("cache build " + source + " -o grown" + europe), Not(HasSubstr("--rebuild")));
        const std::string widened = Succeeds("cache build " + source + " -o grown --levels 4");
        if (source == "labelled.oxm") {
            EXPECT_THAT(widened, HasSubstr("labels of the tiles already present were placed within the former extent"));
            EXPECT_THAT(widened, HasSubstr("--rebuild"));
        } else {
            EXPECT_THAT(widened, Not(HasSubstr("--rebuild")));
        }
        // Over the same extent again, or a part of it, the labels agree.
        EXPECT_THAT(Succeeds("cache build " + source + " -o grown" + europe), Not(HasSubstr("--rebuild")));
    }
}

TEST_F(CacheBuild, KilledAtAnyMomentOrRacingAnotherItGivesTheSameFiles) {
    Succeeds(kLabelledMap);
    for (const std::string source :
         {"countries.gpkg --storage exploded --format mixed", "countries.gpkg --storage compact --packet 8",
          "labelled.oxm --storage exploded"}) {
        SCOPED_TRACE(source);
        const std::string build = Program() + "cache build " + source + " --levels 3-4 -o ";
        ASSERT_EQ(Shell("rm -rf calm killed raced; " + build + "calm").exit_code, 0);

        // Each run is killed as soon as it has made the cache grow by some more kilobytes. It runs at the lowest
        // priority, so that on a busy machine the watch still sees it grow; one that ends before the watch has seen
        // enough leaves a whole cache, and the runs are made again.
        bool cut_short = false;
        for (int attempt = 0; attempt < 3 && !cut_short; ++attempt) {
            Shell("rm -rf killed");
            for (const int kilobytes : {1, 20, 40, 60, 80, 100}) {
                Shell("size() { du -bs killed 2>/dev/null | cut -f1 | grep . || echo 0; }; goal=$(( $(size) + " +
                      std::to_string(kilobytes * 1000) + " )); nice -n 19 " + build +
                      "killed & while [ $(size) -lt $goal ] && grep -qv ') Z' /proc/$!/stat; do :; done; "
                      "kill -KILL $!; wait");
            }
            cut_short = Shell("diff -r calm killed >/dev/null").exit_code != 0;
        }
        EXPECT_TRUE(cut_short) << "no run was cut short";
        EXPECT_EQ(Shell(build + "killed").exit_code, 0);
        ExpectSameCache("calm", "killed");

        EXPECT_EQ(Shell(build + "raced & " + build + "raced && wait $!").exit_code, 0);
        ExpectSameCache("calm", "raced");
    }
}

TEST_F(CacheBuild, OnATerminalOneLineCountsTheTilesOfTheWholeBuildWithAnyNumberOfJobs) {
    if (Shell("command -v script").exit_code != 0) GTEST_SKIP() << "script, which gives a terminal, is missing";
    // Levels 0 to 4 of the world hold 1 + 4 + 16 + 64 + 256 tiles.
    const std::regex line(R"(([0-9,]+) of 341 tiles, [0-9.]+ %(, [0-9.,]+ tiles/s, [0-9:]+ left)?)");
    for (const std::string jobs : {"1", "4"}) {
        const std::string build = Program() + kBuild + "-o tiles" + jobs +
                                  " --levels 0-4 --extent -20037508.34,-20037508.34,20037508.34,20037508.34 --jobs " +
                                  jobs;
        const CommandResult run = Shell("script -qfec \"" + build + "\" /dev/null");
        EXPECT_EQ(run.exit_code, 0) << run.output;
        EXPECT_THAT(run.output, HasSubstr("tiles to visit: at most 341 at levels 0-4"));
        EXPECT_THAT(run.output, HasSubstr("tiles drawn: 341, damaged and redrawn: 0, already present: 0"));

        // Each update takes the place of the one before, between the lines that count the tiles.
        std::vector<std::string> shown;
        std::string rest = std::regex_replace(run.output, std::regex("\033\\[K|\n"), "");
        for (size_t end; (end = rest.find('\r')) != std::string::npos; rest.erase(0, end + 1)) {
            if (end > 0 && rest.compare(0, 5, "tiles") != 0) shown.push_back(rest.substr(0, end));
        }
        ASSERT_FALSE(shown.empty()) << run.output;
        int64_t before = 0;
        for (const std::string& update : shown) {
            std::smatch parts;
            ASSERT_TRUE(std::regex_match(update, parts, line)) << jobs << " jobs: " << update;
            const int64_t done = std::stoll(std::regex_replace(parts[1].str(), std::regex(","), ""));
            EXPECT_GE(done, before) << update;
            before = done;
        }
    }
}

TEST_F(CacheBuild, AFullDiskIsAnErrorThatSpoilsNothing) {
    for (const std::string storage : {"exploded", "compact"}) {
        const std::string build =
            kBuild + "--levels 2 --storage " + storage + (storage == "compact" ? " --packet 8" : "") + " -o " + storage;
        const CommandResult full = Shell("trap '' XFSZ; ulimit -f 16; " + Program() + build);
        EXPECT_EQ(full.exit_code, 1);
        EXPECT_THAT(full.output, HasSubstr("cannot write " + storage + "/_alllayers/2/"));
        Succeeds(build);
        Succeeds(build + "-roomy");
        ExpectSameCache(storage, storage + "-roomy");
    }
}

TEST_F(CacheBuild, ACacheGrowsByLevelsGivesItsTilesAndRefusesWhatDoesNotFit) {
    Succeeds(kBuild + "-o loose --levels 2 --format png8");
    Succeeds(kBuild + "-o packed --levels 0 --format png8 --storage compact");
    Succeeds(kBuild + "-o packed --levels 2");
    Succeeds("cache tile packed 2 1 3 -o tile.png");
    EXPECT_TRUE(ReadBytes(folder_ / "tile.png") == ReadBytes(folder_ / "loose/_alllayers/2/1/3.png"));

    ExpectRefusal("cache tile packed 1 0 0 -o tile.png", 1, "no tile at level 1");
    ExpectRefusal("cache tile nowhere 1 0 0 -o tile.png", 1, "nowhere");
    ExpectRefusal(kBuild + "-o packed --levels 1 --storage exploded", 1, "--storage");
    ExpectRefusal(kBuild + "-o packed --levels 1 --format jpeg", 1, "--format");
    ExpectRefusal(kBuild + "-o packed --levels 3-1", 2, "--levels");
    // Only bundles have a packet size: a new cache of tile files refuses one, and one that is there holds none.
    ExpectRefusal(kBuild + "-o packed --levels 1 --packet 16", 1, "packed holds a cache with another --packet");
    ExpectRefusal(kBuild + "-o loose --levels 3 --packet 8", 1, "loose holds an exploded cache, which has no --packet");
    for (const std::string storage : {"", " --storage exploded"})
        ExpectRefusal(kBuild + "-o new --levels 0 --packet 8" + storage, 2, "--packet goes with --storage compact");
    EXPECT_FALSE(std::filesystem::exists(folder_ / "new"));
    EXPECT_THAT(ReadBytes(folder_ / "loose/conf.xml"), HasSubstr("<LevelCount>3<"));
    // Within its index, which has 8 bytes for each tile that the bundle can hold, after a header of 32.
    std::filesystem::resize_file(folder_ / "packed/_alllayers/2/0_0.bundle", 300);
    ExpectRefusal("cache tile packed 2 3 3 -o tile.png", 1, "0_0.bundle is damaged");
    // The bundle's records cannot be found any more, so all its 16 tiles are drawn again.
    EXPECT_EQ(Succeeds(kBuild + "-o packed --levels 2"),
              "tiles to visit: at most 16 at level 2\ntiles drawn: 0, damaged and redrawn: 16, already present: 0\n");
    Succeeds("cache tile packed 2 3 3 -o tile.png");
    EXPECT_TRUE(ReadBytes(folder_ / "tile.png") == ReadBytes(folder_ / "loose/_alllayers/2/3/3.png"));

    // The host draws on web maps' grid only.
    const auto edit_description = [&](const std::string& from, const std::string& to) {
        ASSERT_EQ(Shell("sed -i 's|" + from + "|" + to + "|' packed/conf.xml").exit_code, 0);
    };
    edit_description("<TileWidth>256", "<TileWidth>512");
    ExpectRefusal(kBuild + "-o packed --levels 2", 1, "packed holds a cache with another tile size");
    edit_description("<TileWidth>512", "<TileWidth>256");
    edit_description("<OriginX>-20037508.342789244", "<OriginX>-20037000");
    ExpectRefusal(kBuild + "-o packed --levels 2", 1, "packed holds a cache with another tiling scheme");
    edit_description("<OriginX>-20037000", "<OriginX>-20037508.342789244");
    edit_description("<Level1Resolution>78271.51696402048", "<Level1Resolution>78000");
    ExpectRefusal(kBuild + "-o packed --levels 2", 1, "packed holds a cache with another tiling scheme");
    edit_description("<Level1Resolution>78000", "<Level1Resolution>78271.51696402048");

    // A deeper level takes the identifier after the largest, and there is none after the largest number.
    edit_description("<Level2Id>2<", "<Level2Id>2147483647<");
    ASSERT_EQ(Shell("mv packed/_alllayers/2 packed/_alllayers/2147483647").exit_code, 0);
    ExpectRefusal(kBuild + "-o packed --levels 3", 1, "packed: level 3:");
    EXPECT_THAT(ReadBytes(folder_ / "packed/conf.xml"), HasSubstr("<LevelCount>3<"));
}

// A cache is a folder, so a file of its name is what stands in the way.
TEST_F(CacheBuild, AFileWhereTheCacheGoesIsNamedAsAFile) {
    WriteBytes(folder_ / "notes.txt", "x\n");
    Succeeds(kBuild + "-o tiles --levels 0");
    for (const std::string& command :
         {kBuild + "-o notes.txt --levels 0", std::string("cache export tiles -o notes.txt")}) {
        ExpectRefusal(command, 1, "cannot write notes.txt: it is a file, not a folder");
    }
    EXPECT_EQ(ReadBytes(folder_ / "notes.txt"), "x\n");
}

// A cache's folder is made, but not the folders on the way to it: every output to a missing folder is refused alike.
TEST_F(CacheBuild, AMissingFolderOnTheWayToTheCacheIsRefusedAsEveryOutputRefusesIt) {
    Succeeds(kBuild + "-o tiles --levels 0");
    const std::pair<std::string, std::string> cases[] = {
        {kBuild + "-o nowhere/deeper/tiles --levels 0", "nowhere/deeper/tiles"},
        {"cache export tiles -o nowhere/deeper/tiles", "nowhere/deeper/tiles"},
        {"draw countries.gpkg --size 20x10 -o nowhere/deeper/map.png", "nowhere/deeper/map.png"},
        {"buffer countries.gpkg -o nowhere/deeper/zones.gpkg --distance 1", "nowhere/deeper/zones.gpkg"},
    };
    for (const auto& [command, output] : cases)
        ExpectRefusal(command, 1, "cannot write " + output + ": no such folder");
    EXPECT_FALSE(std::filesystem::exists(folder_ / "nowhere"));
}

TEST_F(CacheBuild, HelpSaysHowToStyleACacheAndWhereItsTilesLie) {
    const std::string help = Succeeds("cache build --help");
    EXPECT_THAT(help, HasSubstr("--save FILE.oxm"));
    EXPECT_THAT(help, HasSubstr("oxarmap cache build world.oxm"));
    EXPECT_THAT(help, HasSubstr("DIR/_alllayers/{z}/{y}/{x}.png"));
    EXPECT_THAT(help, HasSubstr("--rebuild"));
}

// Levels 0 to 3 of web maps hold 1 + 4 + 16 + 64 tiles.
TEST_F(CacheBuild, ABuildOverACacheRedrawsDamagedTilesAndSaysWhatItFoundAndDrew) {
    constexpr size_t kWhole = std::string::npos;
    const struct {
        std::string options;
        std::string tile_file;  ///< The file that is damaged: one tile's
        double flip_at;         ///< Where a byte is flipped, from 0 to 1 of the file
        size_t cut_to;          ///< The length the file is cut to, else kWhole
        std::string tile;       ///< Level, row and column of the damaged tile, when it is known
    } kCases[] = {
        {"--storage exploded", "_alllayers/3/2/3.png", 0.5, kWhole, "3 2 3"},
        {"--storage compact --packet 8", "_alllayers/3/0_0.bundle", 0.5, kWhole, ""},
        // A JPEG has no checksums, but a file whose first bytes are no longer those of a JPEG is not one; nor is one
        // cut short within its first bytes.
        {"--storage exploded --format jpeg", "_alllayers/3/2/3.jpg", 0, kWhole, "3 2 3"},
        {"--storage exploded --format mixed", "_alllayers/3/7/5.jpg", 0, kWhole, "3 7 5"},
        {"--storage exploded", "_alllayers/3/2/3.png", 1, 5, "3 2 3"},
    };
    for (const auto& [options, tile_file, flip_at, cut_to, tile] : kCases) {
        SCOPED_TRACE(options + " " + tile_file);
        const std::string build = kBuild + options + " --levels 0-3 -o ";
        // Levels 0 to 3 of the world hold 1 + 4 + 16 + 64 tiles.
        const std::string counted = "tiles to visit: at most 85 at levels 0-3\n";
        Shell("rm -rf calm damaged copy");
        EXPECT_EQ(Succeeds(build + "calm"), counted + "tiles drawn: 85, damaged and redrawn: 0, already present: 0\n");
        EXPECT_EQ(Succeeds(build + "calm --jobs 3"),
                  counted + "tiles drawn: 0, damaged and redrawn: 0, already present: 85\n");
        Shell("cp -r calm damaged");

        const std::string path = (folder_ / "damaged" / tile_file).string();
        std::string bytes = ReadBytes(path).substr(0, cut_to);
        if (cut_to == kWhole) bytes[static_cast<size_t>(flip_at * static_cast<double>(bytes.size()))] ^= 0x40;
        WriteBytes(path, bytes);
        // Readers refuse the tile; a build draws it again, whatever the number of jobs.
        EXPECT_EQ(Oxarmap("cache export damaged -o copy --levels 3").exit_code, 1);
        if (!tile.empty()) {
            ExpectRefusal("cache tile damaged " + tile + " -o tile" + (tile_file.ends_with(".jpg") ? ".jpg" : ".png"),
                          1, std::filesystem::path(tile_file).filename().string() + " is damaged");
        }
        EXPECT_EQ(Succeeds(build + "damaged --jobs 2"),
                  counted + "tiles drawn: 0, damaged and redrawn: 1, already present: 84\n");
        EXPECT_EQ(Succeeds(build + "damaged"),
                  counted + "tiles drawn: 0, damaged and redrawn: 0, already present: 85\n");

        // A rebuild draws every tile of the levels asked for, and the same ones.
        EXPECT_EQ(
            Succeeds(kBuild + "-o damaged --levels 2-3 --rebuild --jobs " + (tile_file.ends_with(".png") ? "1" : "2")),
            "tiles to visit: at most 80 at levels 2-3\ntiles drawn: 80, damaged and redrawn: 0, already present: 0\n");
        for (const std::string cache : {"calm", "damaged"}) {
            if (tile_file.ends_with(".bundle")) Succeeds("cache convert " + cache + " --to exploded");
        }
        ExpectSameCache("calm", "damaged");
    }
}

// Each level draws the tiles that hold the data, however small it is: a point, or a line without height, whose far
// edge less half a pixel would lie in the tile before. Tile (row, column) of level L holds x and y when
// column = floor((x + 20037508.34) / (40075016.69 / 2^L)) and row = floor((20037508.34 - y) / (40075016.69 / 2^L)).
TEST_F(CacheBuild, AnAreaNarrowerThanAPixelGetsTheTilesThatHoldItAtEveryLevel) {
    const struct {
        std::string rows;
        std::vector<std::string> tiles;
    } kCases[] = {
        {"0.5,0.5\n0.6,0.6\n", {"0/0/0.png", "1/0/1.png", "2/1/2.png", "3/3/4.png"}},
        {"10,-10\n", {"0/0/0.png", "1/1/1.png", "2/2/2.png", "3/4/4.png"}},
        {"-3000000,-5\n3000000,-5\n",
         {"0/0/0.png", "1/1/0.png", "1/1/1.png", "2/2/1.png", "2/2/2.png", "3/4/3.png", "3/4/4.png"}},
    };
    for (const std::string options : {"--storage exploded", "--storage compact", "--jobs 2"}) {
        for (const auto& [rows, tiles] : kCases) {
            SCOPED_TRACE(options + ": " + rows);
            WriteBytes(folder_ / "points.csv", "x,y\n" + rows);
            Shell("rm -rf tiny");
            EXPECT_THAT(Succeeds("cache build points.csv -o tiny --levels 0-3 " + options),
                        HasSubstr("tiles drawn: " + std::to_string(tiles.size()) + ", damaged"));
            if (options.ends_with("compact")) Succeeds("cache convert tiny --to exploded");
            std::string expected;
            for (const std::string& tile : tiles) expected += tile + '\n';
            EXPECT_EQ(Shell("cd tiny/_alllayers && find . -name '*.png' | cut -c3- | LC_ALL=C sort").output, expected);
        }
    }
}

// Longitudes and latitudes of a file that does not say what they are would land near (0, 0) as metres.
TEST_F(CacheBuild, SaysWhichDataHasNoCoordinateSystemAndBuildsOnWithItsCoordinatesAsMetres) {
    WriteBytes(folder_ / "places.csv", "x,y,name\n2.35,48.85,Paris\n-0.13,51.51,London\n");
    const struct {
        std::string sources;
        std::string warnings;
    } kCases[] = {
        {"places.csv", "places.csv has no coordinate system: its coordinates are taken as EPSG:3857 metres\n"},
        {"countries.gpkg ./places.csv --jobs 2",
         "./places.csv has no coordinate system: its coordinates are taken as EPSG:3857 metres\n"},
        {"countries.gpkg", ""},
    };
    for (const auto& [sources, warnings] : kCases) {
        SCOPED_TRACE(sources);
        Shell("rm -rf cache");
        EXPECT_THAT(Succeeds("cache build " + sources + " -o cache --levels 0-1 2>warnings.txt"),
                    HasSubstr("tiles drawn: "));
        EXPECT_EQ(ReadBytes(folder_ / "warnings.txt"), warnings);
    }
    EXPECT_EQ(Succeeds("draw places.csv -o places.png"), "");
}

// Web mercator's square world ends at 85.0511 degrees north and south, so its tiles hold nothing of data beyond, which
// a picture in the data's own coordinates still shows. The answer says where the data lies.
TEST_F(CacheBuild, SaysThatDataBeyondWebMercatorsLatitudesLiesWhereNoTileReaches) {
    WriteBytes(folder_ / "north.geojson", R"({"type": "FeatureCollection", "features": [
        {"type": "Feature", "properties": {}, "geometry": {"type": "Point", "coordinates": [10, 87]}},
        {"type": "Feature", "properties": {}, "geometry": {"type": "Point", "coordinates": [20, 87.5]}}]})");
    // Coordinates of the south polar system, which puts them at 86 and 88 degrees south.
    WriteBytes(folder_ / "south.csv", "lon,lat\n0,-86\n0,-88\n");
    ASSERT_EQ(Shell("ogr2ogr -oo X_POSSIBLE_NAMES=lon -oo Y_POSSIBLE_NAMES=lat -s_srs EPSG:4326 -t_srs EPSG:3031 "
                    "-nln polar polar.gpkg south.csv")
                  .exit_code,
              0);
    // Metres of no system, taken as web mercator's.
    WriteBytes(folder_ / "far.csv", "x,y\n0,25000000\n10,26000000\n");
    const std::string ending =
        ", beyond 85.0511 degrees north and south, where web mercator's square world ends, so no "
        "tile of the cache can hold it";
    const std::pair<std::string, std::string> kCases[] = {
        {"north.geojson", "north.geojson lies between latitudes 87°N and 87.5°N" + ending},
        {"polar.gpkg", "polar.gpkg lies between latitudes 88°S and 86°S" + ending},
        {"far.csv",
         "far.csv lies between y = 25,000,000 and 26,000,000 metres, beyond 20,037,508 metres north and south, "
         "where web mercator's square world ends, so no tile of the cache can hold it; it has no coordinate system, "
         "so its coordinates are taken as EPSG:3857 metres"},
    };
    for (const auto& [source, answer] : kCases) {
        ExpectRefusal("cache build " + source + " -o tiles --levels 0-2", 1, answer);
        EXPECT_FALSE(std::filesystem::exists(folder_ / "tiles")) << source;
    }
    Succeeds("draw north.geojson -o north.png");
    Succeeds("draw polar.gpkg -o polar.png");
}

// Before it draws a tile, a build says how many it visits at most: each tile of the area at each level, whether it is
// drawn or found in place. Level L of web mercator's world holds 4^L tiles, and a point lies in one tile at each level.
TEST_F(CacheBuild, SaysBeforeItStartsHowManyTilesItVisitsAtMost) {
    const std::string world = " --extent -20037508.34,-20037508.34,20037508.34,20037508.34";
    EXPECT_EQ(
        Succeeds(kBuild + "-o tiles --levels 0-4 --stroke none" + world + " 2>&1 > out.txt; cat out.txt"),
        "tiles to visit: at most 341 at levels 0-4\ntiles drawn: 341, damaged and redrawn: 0, already present: 0\n");
    WriteBytes(folder_ / "point.csv", "x,y\n1000,1000\n");
    EXPECT_THAT(Succeeds("cache build point.csv -o point --levels 0-30"),
                testing::StartsWith("tiles to visit: at most 31 at levels 0-30\ntiles drawn: 31,"));

    // Stopped once it has said how many it would visit, it says last that the same command goes on.
    int64_t all = 0;
    for (int level = 0; level <= 30; ++level) all += int64_t{1} << (2 * level);
    std::string grouped = std::to_string(all);
    for (auto at = static_cast<std::ptrdiff_t>(grouped.size()) - 3; at > 0; at -= 3) grouped.insert(at, ",");
    for (const std::string signal : {"TERM", "INT"}) {
        const CommandResult deep = Shell("rm -rf deep; " + Program() + kBuild + "-o deep --levels 0-30" + world +
                                         " > deep.txt & build=$!; for i in $(seq 100); do [ -s deep.txt ] && break; "
                                         "sleep 0.2; done; kill -" +
                                         signal + " $build; wait $build; cat deep.txt");
        EXPECT_EQ(deep.output,
                  "oxarmap: deep: the build was stopped; the same command goes on from where it stopped\n"
                  "tiles to visit: at most " +
                      grouped + " at levels 0-30\n")
            << signal;
    }
}

}  // namespace
}  // namespace oxar::test

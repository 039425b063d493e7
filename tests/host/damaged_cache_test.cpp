// Caches whose files were damaged: the commands that read them either give what an undamaged cache gives or fail with
// one line, and a build mends the tiles.
#include "host/damage.h"

namespace oxar::test {
namespace {

/// Level 2 has 16 tiles, which a packet of 8 keeps in one bundle.
const std::string kLevels = "--levels 0-2";
const std::string kTile = "2 1 2";
/// Damaged copies of each file; the first flip is in its first byte.
constexpr size_t kFlips = 24;
constexpr size_t kCuts = 6;

class DamagedCache : public HostTest {
protected:
    struct Storage {
        std::string options;
        std::string other;  ///< What it converts to
    };

    /// A command that reads the damaged cache: it must end, without a crash, and a failure is one line.
    CommandResult Run(const std::string& arguments, const std::string& trace) const {
        const CommandResult result = Shell("timeout 120 '" + BuiltFile("bin/oxarmap").string() + "' " + arguments);
        EXPECT_TRUE(result.exit_code == 0 || result.exit_code == 1)
            << trace << ": " << arguments << " ended with " << result.exit_code << '\n'
            << result.output;
        if (result.exit_code == 1) {
            EXPECT_EQ(std::count(result.output.begin(), result.output.end(), '\n'), 1)
                << trace << ": " << arguments << '\n'
                << result.output;
        }
        return result;
    }

    bool SameFiles(const std::string& a, const std::string& b, const std::string& exclude = "") const {
        return Shell("diff -r " + exclude + " " + a + " " + b + " >/dev/null").exit_code == 0;
    }

    /// What the undamaged cache "calm" gives: one tile, an export and a conversion.
    void ReadCalm(const Storage& storage) {
        Shell("rm -rf calm calm-export calm-converted");
        Succeeds("cache build countries.gpkg -o calm " + kLevels + " " + storage.options);
        Succeeds("cache tile calm " + kTile + " -o calm.png");
        Succeeds("cache export calm -o calm-export " + kLevels);
        Shell("cp -r calm calm-converted");
        Succeeds("cache convert calm-converted --to " + storage.other);
    }

    /// Runs every reader over "damaged"; where one succeeds, its result must be the calm one. A conversion that fails
    /// leaves the cache as it was, and one that fails over a tile's file names it and how to mend it.
    void ReadDamaged(const Storage& storage, const std::string& trace, bool description_damaged,
                     const std::string& tile_file = "") {
        // A damaged description may leave the tiles readable, but what is written from it may differ.
        const std::string tiles_only = description_damaged ? "-x conf.xml" : "";
        Shell("rm -rf out.png export converted");
        if (Run("cache tile damaged " + kTile + " -o out.png", trace).exit_code == 0) {
            EXPECT_TRUE(ReadBytes(folder_ / "out.png") == ReadBytes(folder_ / "calm.png")) << trace;
        }
        if (Run("cache export damaged -o export " + kLevels, trace).exit_code == 0) {
            EXPECT_TRUE(SameFiles("calm-export", "export", tiles_only)) << trace << ": export";
        }
        Shell("cp -r damaged converted");
        const CommandResult converted = Run("cache convert converted --to " + storage.other, trace);
        if (converted.exit_code == 0) {
            EXPECT_TRUE(SameFiles("calm-converted", "converted", tiles_only)) << trace << ": convert";
            return;
        }
        EXPECT_TRUE(SameFiles("damaged", "converted")) << trace << ": a conversion that failed\n" << converted.output;
        if (tile_file.empty()) return;
        EXPECT_THAT(converted.output, testing::HasSubstr(std::filesystem::path(tile_file).filename().string()))
            << trace;
        EXPECT_THAT(converted.output, testing::HasSubstr("a cache build from the cache's data draws it again"))
            << trace;
    }

    /// A build over the damaged cache redraws what is damaged, so that it reads as the calm one does.
    void Mend(const Storage& storage, const std::string& trace) {
        const CommandResult built =
            Run("cache build countries.gpkg -o damaged " + kLevels + " " + storage.options, trace);
        EXPECT_EQ(built.exit_code, 0) << trace << '\n' << built.output;
        Shell("rm -rf export");
        EXPECT_EQ(Run("cache export damaged -o export " + kLevels, trace).exit_code, 0) << trace;
        EXPECT_TRUE(SameFiles("calm-export", "export")) << trace << ": export after the build";
    }

    static inline const Storage kExploded{"--storage exploded", "compact"};
    static inline const Storage kCompact{"--storage compact --packet 8", "exploded"};
};

TEST_F(DamagedCache, ABundleOrATileFileIsRefusedByReadersAndDrawnAgainByABuild) {
    const struct {
        Storage storage;
        std::string file;
    } kCases[] = {
        {kCompact, "_alllayers/2/0_0.bundle"},
        {kExploded, "_alllayers/2/1/2.png"},
    };
    for (const auto& [storage, file] : kCases) {
        ReadCalm(storage);
        for (const Damage& damage : FlipsAndCuts(ReadBytes(folder_ / "calm" / file), kFlips, kCuts)) {
            const std::string trace = file + " with " + damage.what;
            Shell("rm -rf damaged && cp -r calm damaged");
            WriteBytes(folder_ / "damaged" / file, damage.bytes);
            // An empty tile file is a missing tile, which readers pass over.
            if (!damage.bytes.empty() || file.ends_with(".bundle")) ReadDamaged(storage, trace, false, file);
            Mend(storage, trace);
        }
    }
}

TEST_F(DamagedCache, NoBuildPassesOverADamagedBundleThatALaterReadFinds) {
    // A quarter of the world: the bundle of level 2 reaches beyond its grid of 4 x 4 tiles, which reaches beyond the
    // extent.
    const Storage storage{kCompact.options + " --extent 0,0,20000000,20000000", "exploded"};
    constexpr int32_t kGridSide = 4;
    const std::string file = "_alllayers/2/0_0.bundle";
    ReadCalm(storage);
    const std::string calm = ReadBytes(folder_ / "calm" / file);
    const BundleParts parts(calm);
    for (const auto& [damage, entry] : BundleFlips(calm)) {
        const std::string trace = file + " with " + damage.what;
        Shell("rm -rf damaged && cp -r calm damaged");
        WriteBytes(folder_ / "damaged" / file, damage.bytes);
        const CommandResult built =
            Run("cache build countries.gpkg -o damaged " + kLevels + " " + storage.options, trace);
        EXPECT_EQ(built.exit_code, 0) << trace << '\n' << built.output;
        // Every flip here spoils a tile or the way to one.
        EXPECT_THAT(built.output, testing::Not(testing::ContainsRegex("redrawn: 0, already present: [0-9]+\n")))
            << trace;

        Shell("rm -rf export converted && cp -r damaged converted");
        EXPECT_EQ(Run("cache export damaged -o export " + kLevels, trace).exit_code, 0) << trace;
        EXPECT_TRUE(SameFiles("calm-export", "export")) << trace << ": export after the build";
        EXPECT_EQ(Run("cache convert converted --to " + storage.other, trace).exit_code, 0) << trace;
        EXPECT_TRUE(SameFiles("calm-converted", "converted")) << trace << ": conversion after the build";
        if (!entry) continue;
        const auto row = static_cast<int32_t>(*entry) % parts.rows;
        const auto column = static_cast<int32_t>(*entry) / parts.rows;
        if (row >= kGridSide || column >= kGridSide) continue;
        // The tile reads as the calm one does, which is missing outside the extent.
        const std::string tile = "2 " + std::to_string(row) + " " + std::to_string(column);
        Shell("rm -f calm-tile.png tile.png");
        const CommandResult expected = Oxarmap("cache tile calm " + tile + " -o calm-tile.png");
        const CommandResult read = Run("cache tile damaged " + tile + " -o tile.png", trace);
        EXPECT_EQ(read.exit_code, expected.exit_code) << trace << ": tile " << tile << '\n' << read.output;
        EXPECT_THAT(read.output, testing::Not(testing::HasSubstr("is damaged"))) << trace;
        if (read.exit_code == 0) {
            EXPECT_TRUE(ReadBytes(folder_ / "tile.png") == ReadBytes(folder_ / "calm-tile.png")) << trace;
        }
    }
}

TEST_F(DamagedCache, ADamagedDescriptionNeverPassesForAnother) {
    for (const Storage& storage : {kExploded, kCompact}) {
        ReadCalm(storage);
        for (const Damage& damage : FlipsAndCuts(ReadBytes(folder_ / "calm/conf.xml"), kFlips, kCuts)) {
            const std::string trace = "conf.xml (" + storage.options + ") with " + damage.what;
            Shell("rm -rf damaged && cp -r calm damaged");
            WriteBytes(folder_ / "damaged/conf.xml", damage.bytes);
            ReadDamaged(storage, trace, true);
            // A build either refuses the description or builds the same tiles.
            if (Run("cache build countries.gpkg -o damaged " + kLevels, trace).exit_code == 0) {
                Shell("rm -rf export");
                EXPECT_EQ(Run("cache export damaged -o export " + kLevels, trace).exit_code, 0) << trace;
                EXPECT_TRUE(SameFiles("calm-export", "export", "-x conf.xml")) << trace << ": build";
            }
        }
    }
}

}  // namespace
}  // namespace oxar::test

#include <chrono>
#include <csignal>
#include <random>

#include "host/host_test.h"

namespace oxar::test {
namespace {

class CacheJobs : public HostTest {
protected:
    void Build(const std::string& options) const { Succeeds("cache build countries.gpkg " + options); }

    void ExpectSameFiles(const std::string& a, const std::string& b) const {
        const CommandResult difference = Shell("diff -r " + a + " " + b);
        EXPECT_EQ(difference.exit_code, 0) << difference.output;
    }

    /// How the tiles of a cache differ from those of `model`, with both in exploded storage so that the order in which
    /// bundles were written does not matter. The folders of a copy's records and journals hold no tiles. The caches
    /// stay as they are; the model's copy is kept.
    std::string TileDifferences(const std::string& model, const std::string& cache) const {
        for (const std::string& name : {model, cache}) {
            if (name == model && std::filesystem::exists(folder_ / (name + ".x"))) continue;
            Shell("rm -rf " + name + ".x && cp -r " + name + " " + name + ".x");
            const CommandResult converted = Oxarmap("cache convert " + name + ".x --to exploded");
            if (converted.exit_code != 0) return converted.output;
        }
        return Shell("diff -r -x '.merge-*' " + model + ".x " + cache + ".x").output;
    }

    std::string FilesIn(const std::string& cache) const {
        return Shell("cd " + cache + "/_alllayers && find * -type f | sort | tr '\\n' ' '").output;
    }
};

TEST_F(CacheJobs, AParallelBuildEqualsASerialOne) {
    for (const std::string storage : {"exploded", "compact --packet 8"}) {
        const std::string options = " --levels 3-4 --fill '#d9e6c3' --extent=-6e6,-3e6,6e6,9e6 --storage " + storage;
        Shell("rm -rf serial parallel");
        Build("-o serial" + options);
        Build("-o parallel --jobs 4" + options);
        ExpectSameFiles("serial", "parallel");
    }
}

TEST_F(CacheJobs, ConversionKeepsEveryByteOrDeletesNothing) {
    Build("-o tiles --levels 0-2 --format mixed");
    Shell("cp -r tiles original");
    for (const std::string packet : {"", " --packet 16"}) {
        Succeeds("cache convert tiles --to compact --jobs 3" + packet);
        EXPECT_EQ(FilesIn("tiles"), "0/0_0.bundle 1/0_0.bundle 2/0_0.bundle ");
        Succeeds("cache convert tiles --to compact");
        Succeeds("cache convert tiles --to exploded");
        ExpectSameFiles("tiles", "original");
    }

    Succeeds("cache convert tiles --to compact");
    Shell("truncate -s 20 tiles/_alllayers/[12]/0_0.bundle");
    ExpectRefusal("cache convert tiles --to exploded", 1, "1/0_0.bundle");
    // The tile of level 0, unpacked before the failure, is gone again.
    EXPECT_EQ(FilesIn("tiles"), "0/0_0.bundle 1/0_0.bundle 2/0_0.bundle ");
    Succeeds("cache tile tiles 0 0 0 -o world.png");
}

// A conversion in place that fails deletes only what it wrote: what was in the cache before stays, such as the copies
// in the other storage that a conversion cut short left, the attributes of tiles, and row folders that are links.
TEST_F(CacheJobs, AFailedConversionInPlaceDeletesOnlyWhatItWrote) {
    Build("-o bundles --levels 0-2 --storage compact --packet 8");
    Build("-o tiles --levels 0-2");
    Shell("cp bundles/_alllayers/1/0_0.bundle tiles/_alllayers/1/");
    Shell("truncate -s 20 tiles/_alllayers/2/1/1.png && cp -r tiles original");
    ExpectRefusal("cache convert tiles --to compact --packet 8", 1, "2/1/1.png");
    ExpectSameFiles("tiles", "original");

    Shell("mkdir -p elsewhere/3 && ln -s $PWD/elsewhere/3 bundles/_alllayers/2/3");
    Shell(
        "mkdir bundles/_alllayers/1/0 bundles/_alllayers/1/1 && cp tiles/_alllayers/1/0/0.png bundles/_alllayers/1/0/");
    Shell("echo noted > bundles/_alllayers/1/1/1.attributes && truncate -s 20 bundles/_alllayers/2/0_0.bundle");
    Shell("rm -rf original && cp -a bundles original");
    ExpectRefusal("cache convert bundles --to exploded", 1, "2/0_0.bundle");
    ExpectSameFiles("bundles", "original");
}

// Each tile is converted before the description changes, so what the source storage leaves after that is a copy.
TEST_F(CacheJobs, TheRerunOfAConversionCutShortWhileItDeletedItsSourceDeletesTheRest) {
    Build("-o tiles --levels 0-1 --storage compact --packet 8");
    Shell("cp -r tiles bundles");
    Succeeds("cache convert tiles --to exploded");
    const std::string exploded = FilesIn("tiles");
    Shell("cp bundles/_alllayers/1/0_0.bundle tiles/_alllayers/1/ && echo x > tiles/conf.xml.1-2.part");
    Succeeds("cache convert tiles --to exploded");
    EXPECT_EQ(FilesIn("tiles"), exploded);
    EXPECT_FALSE(std::filesystem::exists(folder_ / "tiles/conf.xml.1-2.part"));

    Succeeds("cache convert tiles --to compact --packet 8");
    Shell(
        "mkdir tiles/_alllayers/1/1 && echo x > tiles/_alllayers/1/1/1.png && echo x > "
        "tiles/_alllayers/1/1/1.attributes");
    Succeeds("cache convert tiles --to compact");
    EXPECT_EQ(FilesIn("tiles"), "0/0_0.bundle 1/0_0.bundle 1/1/1.attributes ");
}

// Whichever way the rerun converts, it deletes what killed writers left: drafts of tiles, of bundles and of other
// files, the lock beside a tile's draft, and in exploded storage the locks of bundles. What a writer holds is its own.
TEST_F(CacheJobs, AConversionDeletesTheDraftsOfWritersThatAreGone) {
    Build("-o tiles --levels 0-1");
    const std::string exploded = FilesIn("tiles");
    const std::string level = "tiles/_alllayers/1/";
    // A compression killed while it made a bundle, a decompression killed while it wrote a tile, a build killed while
    // it drew one.
    Shell(
        "cd " + level +
        " && echo x > 0_0.bundle.part && : > 0_0.bundle.lock && echo x > 1/1.png.1-2.part && echo x > 0/1.png.part && "
        ": > 0/1.png.lock");
    Succeeds("cache convert tiles --to exploded");
    EXPECT_EQ(FilesIn("tiles"), exploded);

    Shell("cd " + level +
          " && echo x > 0_0.bundle.part && echo x > 1/1.png.1-2.part && echo x > 0/1.png.part && : > "
          "0/1.png.lock");
    Succeeds("cache convert tiles --to compact --packet 8");
    EXPECT_EQ(FilesIn("tiles"), "0/0_0.bundle 1/0_0.bundle ");

    Shell("mkdir " + level + "1 && cd " + level + " && echo x > 1/1.png.1-2.part && echo x > 1/0.png.part");
    Succeeds("cache convert tiles --to compact");
    EXPECT_EQ(FilesIn("tiles"), "0/0_0.bundle 1/0_0.bundle ");
}

// A copy that has ended leaves tiles and the description, and nothing of its own.
TEST_F(CacheJobs, AFinishedCopyLeavesOnlyTilesAndTheDescriptionAndASecondLaysThemOverAgain) {
    for (const std::string storage : {"exploded", "compact --packet 8"}) {
        SCOPED_TRACE(storage);
        Shell("rm -rf source base exported imported once");
        Build("-o source --levels 0-3 --storage " + storage);
        Build("-o base --levels 0-3 --fill '#a0c0e0' --stroke '#3060a0' --storage " + storage);
        Shell("cp -r base imported");
        for (const std::string jobs : {"1", "2"}) {
            Succeeds("cache export source -o exported --jobs " + jobs);
            Succeeds("cache import source --into imported --levels 0-2 --jobs " + jobs);
        }
        const std::string tiles = storage == "exploded" ? "-name '*.png'" : "-name '*.bundle'";
        for (const std::string cache : {"exported", "imported"}) {
            EXPECT_EQ(Shell("find " + cache + " -mindepth 1 ! -type d ! -path " + cache + "/conf.xml ! " + tiles +
                            " -o -name '.*'")
                          .output,
                      "");
        }
        // The export laid its tiles over their own bytes, which they replace; the import blended their edges again.
        EXPECT_EQ(TileDifferences("source", "exported"), "");
        Shell("cp -r base once");
        Succeeds("cache import source --into once --levels 0-2");
        EXPECT_NE(TileDifferences("once", "imported"), "");
    }
}

TEST_F(CacheJobs, ExportThenImportGivesTheSameTiles) {
    Build("-o tiles --levels 0-3");
    Succeeds("cache export tiles -o copy --levels 1-3 --jobs 2");
    EXPECT_FALSE(std::filesystem::exists(folder_ / "copy/_alllayers/0"));

    // The target lacks the deeper levels, and covers less.
    Build("-o other --levels 0 --extent 0,0,9,9 --storage compact --packet 8");
    Succeeds("cache import copy --into other --jobs 2");
    Succeeds("cache import copy --into other");
    Succeeds("cache convert other --to exploded");
    ExpectSameFiles("tiles/_alllayers", "other/_alllayers");
}

// Each command is killed at random moments, several times over, and then run to its end. Blended edges show at once
// whether a tile was laid over another twice.
TEST_F(CacheJobs, KilledAtRandomMomentsAndRunAgainTheyGiveTheTilesOfARunThatWasNotStopped) {
    struct Command {
        std::string prepare;  ///< Makes the cache T that the command changes.
        std::string arguments;
    };
    const std::string program = "'" + BuiltFile("bin/oxarmap").string() + "' ";
    std::mt19937 random(14);
    for (const std::string storage : {"exploded", "compact --packet 8"}) {
        SCOPED_TRACE(storage);
        Shell("rm -rf *.cache*");
        Build("-o source.cache --levels 0-5 --storage " + storage);
        Build("-o base.cache --levels 0-4 --fill '#d9e6c3' --stroke '#3060a0' --storage " + storage);
        const std::string other = storage == "exploded" ? "compact" : "exploded";
        for (const Command& command :
             {Command{"cp -r base.cache T", "cache import source.cache --into T --levels 0-4 --jobs 2"},
              Command{":", "cache export source.cache -o T --jobs 2"},
              Command{"cp -r source.cache T", "cache convert T --to " + other + " --jobs 2"}}) {
            SCOPED_TRACE(command.arguments);
            const auto in = [](std::string text, const std::string& cache) {
                for (size_t at; (at = text.find(" T")) != text.npos;) text.replace(at + 1, 1, cache);
                return text;
            };
            Shell("rm -rf calm.cache* killed.cache*");
            Shell(in(command.prepare + " ", "calm.cache"));
            const auto start = std::chrono::steady_clock::now();
            Succeeds(in(command.arguments, "calm.cache"));
            const std::chrono::duration<double> calm = std::chrono::steady_clock::now() - start;

            Shell(in(command.prepare + " ", "killed.cache"));
            // A conversion keeps every tile all along.
            const bool converts = command.arguments.find("convert") != std::string::npos;
            const auto unfinished = [&] {
                return converts ? Shell("diff -r calm.cache killed.cache").exit_code != 0
                                : !TileDifferences("calm.cache", "killed.cache").empty();
            };
            // What a copy keeps while it has not ended, and the mark of one that ended and was killed before it had
            // cleared that away. A rerun of the latter only clears it away.
            const auto begun = [&] {
                return !Shell(
                            "find killed.cache -type f -path '*/.merge-records/*' -o -type f -path "
                            "'*/.merge-journal/*' -o -name .merge-ended")
                            .output.empty();
            };
            // Kills land anywhere up to past the end of a whole run, where a run may have done its work and be on its
            // way out. Until one has cut a run short, a run that was not is undone; after that, a run that ended, or
            // that was killed after it had ended, leaves the work done.
            int cut_short = 0;
            bool ended = false;
            for (int round = 0; cut_short < 4 && round < 12 && !ended; ++round) {
                const double moment = std::uniform_real_distribution(0.05 * calm.count(), 1.1 * calm.count())(random);
                const int code = Shell(program + in(command.arguments, "killed.cache") + " >/dev/null & sleep " +
                                       std::to_string(moment) + "; kill -KILL $! 2>/dev/null; wait $!")
                                     .exit_code;
                if (code == 128 + SIGKILL && (unfinished() || begun())) {
                    ++cut_short;
                } else if (cut_short == 0) {
                    Shell("rm -rf killed.cache; " + in(command.prepare + " ", "killed.cache"));
                } else {
                    ended = true;
                }
            }
            EXPECT_GT(cut_short, 0) << "no run was cut short";
            // The run that ends the work may name the source otherwise.
            std::string last_run = in(command.arguments, "killed.cache");
            if (const size_t at = last_run.find("source.cache"); at != last_run.npos) last_run.insert(at, "./");
            if (!ended) {
                Succeeds(last_run);
                EXPECT_EQ(Shell("find killed.cache -name '*.part' -o -name '.merge-*'").output, "");
            }
            EXPECT_EQ(TileDifferences("calm.cache", "killed.cache"), "");
        }
    }
}

// A copy is stopped at the moment at which it marks that it has ended, or clears away its records, having done its
// work. Stopped by a signal that asks it to stop, it says that it has done its work; killed, it leaves a target whose
// rerun lays no tile over another twice, and leaves nothing but tiles.
TEST_F(CacheJobs, ACopyStoppedOnceItsWorkIsDoneHasEnded) {
    // A program built with the address sanitizer wants its runtime first, before the library put there.
    const std::string preload = "ASAN_OPTIONS=${ASAN_OPTIONS:+$ASAN_OPTIONS:}verify_asan_link_order=0 LD_PRELOAD='" +
                                BuiltFile("lib/libsignal_after_rename.so").string() + "' ";
    const std::string program = "'" + BuiltFile("bin/oxarmap").string() + "' ";
    for (const std::string storage : {"exploded", "compact --packet 8"}) {
        SCOPED_TRACE(storage);
        Shell("rm -rf source base calm* stopped*");
        Build("-o source --levels 0-3 --storage " + storage);
        Build("-o base --levels 0-3 --fill '#a0c0e0' --stroke '#3060a0' --storage " + storage);
        Shell("cp -r base calm");
        Succeeds("cache import source --into calm --jobs 2");
        Succeeds("cache export source -o calm.exported --levels 1-3");
        for (const std::string moment : {"OXAR_TEST_OPENED=/.merge-ended.", "OXAR_TEST_RENAMED=/.merge-records"}) {
            for (const int signal : {SIGINT, SIGTERM, SIGHUP, SIGKILL}) {
                SCOPED_TRACE(moment + ", signal " + std::to_string(signal));
                for (const std::string command :
                     {"import source --into stopped --jobs 2", "export source -o stopped --levels 1-3"}) {
                    SCOPED_TRACE(command);
                    const bool imports = command.starts_with("import");
                    Shell("rm -rf stopped stopped.x" + std::string(imports ? " && cp -r base stopped" : ""));
                    const CommandResult stopped =
                        Shell(preload + moment + " OXAR_TEST_SIGNAL=" + std::to_string(signal) + " " + program +
                              "cache " + command);
                    if (signal == SIGKILL) {
                        EXPECT_EQ(stopped.exit_code, 128 + SIGKILL) << stopped.output;
                        Succeeds("cache " + command);
                    } else {
                        EXPECT_EQ(stopped.exit_code, 0) << stopped.output;
                        EXPECT_EQ(stopped.output, "");
                    }
                    EXPECT_EQ(TileDifferences(imports ? "calm" : "calm.exported", "stopped"), "");
                    EXPECT_EQ(Shell("find stopped -name '.merge-*' -o -name '*.part'").output, "");
                }
            }
        }
    }
}

// A second import over a compact target leaves so many gaps in its bundles that each is written again whole and
// replaces itself. A stop that ends the program while a bundle's new file is about to take its name takes that file
// with it, and one that ends it once the file has taken its name keeps the bundle: either way nothing but tiles is
// left, and after a rerun they are those of the two imports.
TEST_F(CacheJobs, AStopWhileABundleIsWrittenAgainLeavesNoDraftOfIt) {
    const std::string stop = "ASAN_OPTIONS=${ASAN_OPTIONS:+$ASAN_OPTIONS:}verify_asan_link_order=0 LD_PRELOAD='" +
                             BuiltFile("lib/libsignal_after_rename.so").string() + "' OXAR_TEST_ONCE=1 ";
    const std::string program = "'" + BuiltFile("bin/oxarmap").string() + "' ";
    const std::string bundle = "stopped/_alllayers/2/0_0.bundle";
    Build("-o source --levels 0-2 --storage compact --packet 8");
    Build("-o base --levels 0-2 --fill '#a0c0e0' --storage compact --packet 8");
    Shell("cp -r base calm");
    // Each import lays the source's tiles over the target's.
    Succeeds("cache import source --into calm");
    Succeeds("cache import source --into calm");
    // The first moment is where a writer that let go of the new file before it took its name opens it again; held
    // there, the writer goes no further and the program ends. At the second, the stop waits for the writer.
    for (const std::string moment :
         {"OXAR_TEST_HOLD=1 OXAR_TEST_OPENED=/2/0_0.bundle.part", "OXAR_TEST_RENAMED=/2/0_0.bundle.part"}) {
        for (const int signal : {SIGINT, SIGTERM}) {
            SCOPED_TRACE(moment + ", signal " + std::to_string(signal));
            Shell("rm -rf stopped && cp -r base stopped");
            Succeeds("cache import source --into stopped");
            const std::string gapped = Shell("stat -c %s " + bundle).output;
            const CommandResult stopped = Shell(stop + moment + " OXAR_TEST_SIGNAL=" + std::to_string(signal) + " " +
                                                program + "cache import source --into stopped");
            EXPECT_THAT((std::vector{0, 128 + signal}), testing::Contains(stopped.exit_code)) << stopped.output;
            EXPECT_EQ(Shell("find stopped -name '*.part' -o -name '*.lock'").output, "");
            // A stopped copy is finished by its rerun.
            if (stopped.exit_code != 0) Succeeds("cache import source --into stopped");
            EXPECT_LT(std::stoll(Shell("stat -c %s " + bundle).output), std::stoll(gapped)) << "written again";
            EXPECT_EQ(TileDifferences("calm", "stopped"), "");
        }
    }
}

// A conversion into exploded storage is stopped right after it deleted its source's last bundle, with no tile left to
// ask a stop at: the cache is wholly converted, and the conversion says so by its success.
TEST_F(CacheJobs, AConversionStoppedOnceItsWorkIsDoneHasEnded) {
    const std::string stop = "ASAN_OPTIONS=${ASAN_OPTIONS:+$ASAN_OPTIONS:}verify_asan_link_order=0 LD_PRELOAD='" +
                             BuiltFile("lib/libsignal_after_rename.so").string() +
                             "' OXAR_TEST_DELETED=.bundle OXAR_TEST_SIGNAL=";
    const std::string program = "'" + BuiltFile("bin/oxarmap").string() + "' ";
    Build("-o bundles --levels 0 --storage compact --packet 8");
    for (const int signal : {SIGINT, SIGTERM, SIGHUP}) {
        SCOPED_TRACE(signal);
        Shell("rm -rf stopped && cp -r bundles stopped");
        const CommandResult stopped =
            Shell(stop + std::to_string(signal) + " " + program + "cache convert stopped --to exploded");
        EXPECT_EQ(stopped.exit_code, 0) << stopped.output;
        EXPECT_EQ(stopped.output, "");
        EXPECT_EQ(FilesIn("stopped"), "0/0/0.png ");
        EXPECT_EQ(Shell("grep -c '<Storage>exploded<' stopped/conf.xml").output, "1\n");
    }
}

// A run that fails part way, here at a limit on the size of a file, has put some tiles into bundles already. Its rerun
// finds them there, and so ends in the bytes of a run that did not fail, as does the rerun of one that was killed.
TEST_F(CacheJobs, TheRerunOfACopyOrConversionThatFailedPartWayGivesTheBytesOfOneThatDidNot) {
    Build("-o source --levels 0-4 --storage compact --packet 8");
    Build("-o base --levels 0-4 --fill '#d9e6c3' --storage compact --packet 8");
    Build("-o loose --levels 0-4");
    const struct {
        std::string prepare;  ///< Makes the cache T that the command changes.
        std::string arguments;
    } kCases[] = {
        {":", "cache export source -o T"},
        {"cp -r base T", "cache import source --into T"},
        {"cp -r base T", "cache import loose --into T --jobs 2"},
        {"cp -r loose T", "cache convert T --to compact --packet 8"},
    };
    const std::string program = "'" + BuiltFile("bin/oxarmap").string() + "' ";
    for (const auto& [prepare, arguments] : kCases) {
        SCOPED_TRACE(arguments);
        const auto in = [](std::string text, const std::string& cache) {
            for (size_t at; (at = text.find(" T")) != text.npos;) text.replace(at + 1, 1, cache);
            return text + ' ';
        };
        Shell("rm -rf calm failed");
        Shell(in(prepare, "calm") + "&& " + in(prepare, "failed"));
        Succeeds(in(arguments, "calm"));
        const CommandResult failed = Shell("trap '' XFSZ; ulimit -f 100; " + program + in(arguments, "failed"));
        EXPECT_EQ(failed.exit_code, 1) << failed.output;
        Succeeds(in(arguments, "failed"));
        EXPECT_EQ(Shell("diff -r calm failed").output, "");
    }
}

// A copy that failed part way keeps the record of each block that it finished, twice over in one file. Damage to one
// leaves the other to be read. Damage to both leaves a record that may have said either: the rerun names it, with the
// remedy that ends in the tiles of one copy.
TEST_F(CacheJobs, ADamagedRecordNeverLetsARerunLayTheSourceOverItsTilesTwice) {
    Build("-o source --levels 0-4 --storage compact --packet 8");
    Build("-o base --levels 0-4 --fill '#a0c0e0' --stroke '#3060a0' --storage compact --packet 8");
    Shell("cp -r base calm && cp -r base failed");
    Succeeds("cache import source --into calm");
    const std::string program = "'" + BuiltFile("bin/oxarmap").string() + "' ";
    const CommandResult failed = Shell("trap '' XFSZ; ulimit -f 300; " + program + "cache import source --into failed");
    EXPECT_EQ(failed.exit_code, 1) << failed.output;
    std::string record = Shell("cd failed && find _alllayers/.merge-records -type f | sort | tail -1").output;
    ASSERT_NE(record, "");
    record.pop_back();
    const std::vector<std::vector<size_t>> kFlips = {{0}, {8}, {15}, {20}, {31}, {39}, {47}, {0, 40}, {20, 75}};
    for (const std::vector<size_t>& flips : kFlips) {
        SCOPED_TRACE(testing::PrintToString(flips));
        Shell("rm -rf damaged damaged.x && cp -r failed damaged");
        std::string bytes = ReadBytes(folder_ / "damaged" / record);
        ASSERT_EQ(bytes.size(), 80u);
        for (const size_t flip : flips) bytes[flip] ^= 0x04;
        WriteBytes(folder_ / "damaged" / record, bytes);
        const CommandResult rerun = Oxarmap("cache import source --into damaged");
        if (flips.size() > 1) {
            EXPECT_THAT(rerun.output,
                        testing::MatchesRegex("oxarmap: job [0-9]+: " + (folder_ / "damaged" / record).string() +
                                              " is damaged, and its tiles may have been copied already: "
                                              "to lay them over " +
                                              (folder_ / "damaged").string() +
                                              " once, put it back as it was before the copy and copy "
                                              "again\n"));
            EXPECT_EQ(rerun.exit_code, 1);
            Shell("rm -rf damaged && cp -r base damaged");
            Succeeds("cache import source --into damaged");
        } else {
            EXPECT_EQ(rerun.exit_code, 0) << rerun.output;
        }
        EXPECT_EQ(TileDifferences("calm", "damaged"), "");
        EXPECT_EQ(Shell("find damaged -name '.merge-*'").output, "");
    }
}

TEST_F(CacheJobs, AnAreaLimitsTheExport) {
    Build("-o tiles --levels 2");
    WriteBytes(folder_ / "area.geojson", R"({"type": "Polygon", "coordinates": [[[5,40], [15,40], [15,70], [5,40]]]})");
    Succeeds("cache export tiles -o part --area area.geojson");
    EXPECT_EQ(FilesIn("part"), "2/0/2.png 2/1/2.png ");
}

// A saved map lends the polygons that its layer shows, and says so when its clause meets none any more.
TEST_F(CacheJobs, AnAreaFromASavedMapIsWhatItsLayerShows) {
    Build("-o tiles --levels 2");
    const auto areas = [&](const char* near) {
        WriteBytes(folder_ / "areas.geojson", std::string(R"({"type": "FeatureCollection", "features": [
            {"type": "Feature", "properties": {"n": ")") +
                                                  near + R"("}, "geometry": {"type": "Polygon",
                "coordinates": [[[5,40], [15,40], [15,70], [5,40]]]}},
            {"type": "Feature", "properties": {"n": "far"}, "geometry": {"type": "Polygon",
                "coordinates": [[[-170,-80], [-160,-80], [-160,-70], [-170,-80]]]}}]})");
    };
    areas("near");
    Succeeds("draw areas.geojson -o a.png --where \"n = 'near'\" --save near.oxm");
    Succeeds("cache export tiles -o part --area near.oxm");
    EXPECT_EQ(FilesIn("part"), "2/0/2.png 2/1/2.png ");
    areas("moved");
    ExpectRefusal("cache export tiles -o other --area near.oxm", 1,
                  "--area: near.oxm: layer areas shows no feature: none with a shape meets n = 'near'");
}

// A copy that would find no tile to copy says which option left none, before the target is made or changed.
TEST_F(CacheJobs, ACopyOfNoTileNamesTheOptionAndLeavesTheTargetAlone) {
    Build("-o tiles --levels 2 --extent 0,0,5e6,5e6");
    Build("-o compact --levels 2 --extent 0,0,5e6,5e6 --storage compact --packet 8");
    Build("-o other --levels 2 --extent=-1e7,-1e7,-9e6,-9e6");
    Shell("cp -r other before");
    WriteBytes(folder_ / "far.geojson",
               R"({"type": "Polygon", "coordinates": [[[-170,-80], [-160,-80], [-160,-70], [-170,-80]]]})");
    const struct {
        std::string command;
        std::string cause;
    } kCases[] = {
        {"cache export tiles -o part --area far.geojson", "--area: far.geojson meets no tile of tiles"},
        {"cache export compact -o part --area far.geojson", "--area: far.geojson meets no tile of compact"},
        {"cache export tiles -o part --levels 0-1", "--levels: tiles holds no tile at levels 0-1"},
        {"cache import tiles --into other --area far.geojson", "--area: far.geojson meets no tile of tiles"},
        {"cache import compact --into other --levels 1", "--levels: compact holds no tile at levels 1"},
        {"cache export tiles -o other --levels 0", "--levels: tiles holds no tile at levels 0"},
    };
    for (const auto& [command, cause] : kCases) {
        SCOPED_TRACE(command);
        ExpectRefusal(command, 1, cause);
        EXPECT_FALSE(std::filesystem::exists(folder_ / "part"));
        EXPECT_EQ(Shell("diff -r before other").output, "");
    }
}

// The longitudes and latitudes of a file that does not say what they are would pick the tiles near (0, 0) as metres.
TEST_F(CacheJobs, AnAreaWithoutCoordinateSystemIsNamedAndTakenInTheCachesCoordinates) {
    Build("-o tiles --levels 2");
    WriteBytes(folder_ / "area.geojson", R"({"type": "Polygon", "coordinates": [[[5,40], [15,40], [15,70], [5,40]]]})");
    ASSERT_EQ(Shell("ogr2ogr unplaced.shp area.geojson && rm unplaced.prj").exit_code, 0);
    const std::string warning =
        "--area: unplaced.shp has no coordinate system: its coordinates are taken as those of EPSG:3857\n";
    const struct {
        std::string command;
        std::string warnings;
        std::string files;
    } kCases[] = {
        {"cache export tiles -o part --area unplaced.shp", warning, "2/1/2.png "},  // north of (0, 0)
        {"cache import tiles --into part --area unplaced.shp", warning, "2/1/2.png "},
        {"cache import tiles --into part --area area.geojson", "", "2/0/2.png 2/1/2.png "},
    };
    for (const auto& [command, warnings, files] : kCases) {
        SCOPED_TRACE(command);
        EXPECT_EQ(Succeeds(command + " 2>warnings.txt"), "");
        EXPECT_EQ(ReadBytes(folder_ / "warnings.txt"), warnings);
        EXPECT_EQ(FilesIn("part"), files);
    }
}

// Another tool may number its levels otherwise than by their places: the identifiers name the folders.
TEST_F(CacheJobs, LevelsKeepTheIdentifiersOfTheirDescription) {
    Build("-o tiles --levels 0-1");
    Shell(
        "cp tiles/_alllayers/1/0/0.png level1.png && cd tiles && mv _alllayers/0 _alllayers/5 && "
        "mv _alllayers/1 _alllayers/7 && sed -i -e 's/<Level0Id>0</<Level0Id>5</' -e 's/<Level1Id>1</<Level1Id>7</' "
        "conf.xml");
    Succeeds("cache tile tiles 1 0 0 -o t.png");
    EXPECT_TRUE(ReadBytes(folder_ / "t.png") == ReadBytes(folder_ / "level1.png"));

    Succeeds("cache export tiles -o copy --jobs 2");
    Succeeds("cache convert copy --to compact");
    EXPECT_EQ(FilesIn("copy"), "5/0_0.bundle 7/0_0.bundle ");
    Succeeds("cache convert copy --to exploded");
    ExpectSameFiles("tiles", "copy");
}

// Another tool may write a format in lower case, or PNG, which stands for PNG32.
TEST_F(CacheJobs, AFormatSpelledOtherwiseIsTheSameFormat) {
    Build("-o tiles --levels 0");
    for (const std::string spelling : {"png32", "PNG", "png"}) {
        SCOPED_TRACE(spelling);
        Shell("rm -rf spelled && cp -r tiles spelled && sed -i 's|<Format>PNG32<|<Format>" + spelling +
              "<|' spelled/conf.xml");
        Succeeds("cache import tiles --into spelled");
        Succeeds("cache import spelled --into tiles");
        Build("-o spelled --levels 0-1 --format png32");
        ExpectRefusal("cache build countries.gpkg -o spelled --levels 0 --format png24", 1,
                      "spelled holds a cache with another --format");
    }
}

TEST_F(CacheJobs, MistakesAreNamed) {
    Build("-o tiles --levels 0");
    Build("-o photos --levels 0 --format jpeg");
    ExpectRefusal("cache convert nowhere --to compact", 1, "nowhere holds no tile cache");
    ExpectRefusal("cache export tiles -o out --levels 0-4", 1, "--levels");
    ExpectRefusal("cache export tiles -o out --area missing.gpkg", 1, "missing.gpkg");
    ExpectRefusal("cache export tiles -o ./tiles", 2, "itself");
    // Nor does a cache go into a folder of its own, or take the tiles of a cache in one of its folders.
    ExpectRefusal("cache export tiles -o tiles/_alllayers/0", 2, "tiles/_alllayers/0 lies within tiles");
    Build("-o photos/_alllayers/0/inner --levels 0 --format jpeg");
    ExpectRefusal("cache import photos/_alllayers/0/inner --into photos", 2,
                  "photos/_alllayers/0/inner lies within photos");
    EXPECT_EQ(FilesIn("tiles"), "0/0/0.png ");
    ExpectRefusal("cache export tiles -o countries.gpkg/out", 1, "countries.gpkg/out");
    ExpectRefusal("cache import tiles --into photos", 1, "tile format");
    ExpectRefusal("cache import tiles --into out", 1, "out holds no tile cache");
    ExpectRefusal("cache build countries.gpkg -o out --levels 0 --jobs 0", 2, "--jobs");
    EXPECT_FALSE(std::filesystem::exists(folder_ / "out"));

    ExpectRefusal("cache convert tiles --to exploded --packet 16", 2, "--packet goes with --to compact");
    Succeeds("cache convert tiles --to compact");
    ExpectRefusal("cache convert tiles --to compact --packet 16", 1, "bundles of another --packet");
}

}  // namespace
}  // namespace oxar::test

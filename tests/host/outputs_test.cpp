#include <unistd.h>

#include <csignal>

#include <algorithm>

#include "host_test.h"

namespace oxar::test {
namespace {

/// Outputs that cannot be written, and commands that do not exist, are told for what they are.
class HostOutputs : public HostTest {
protected:
    ~HostOutputs() override {
        for (const std::string& undo : undo_) Shell(undo);
    }

    /// A folder in which nothing can be created: for anyone else by its permissions, and for the superuser, whom
    /// those do not stop, as an unchangeable folder or a read-only file system. False when neither is available.
    bool MakeReadOnlyFolder(const std::string& name) {
        return Shell("mkdir " + name).exit_code == 0 && (MakeReadOnly(name) || Mount(name, "ro"));
    }

    /// The same for a folder that is there, whose own files and folders stay as they are; but no file system is
    /// mounted over it.
    bool MakeReadOnly(const std::string& name) {
        if (Shell("chmod 555 " + name).exit_code != 0) return false;
        undo_.push_back("chmod 755 " + name);
        if (geteuid() != 0) return true;
        if (Shell("chattr +i " + name).exit_code != 0) return false;
        undo_.push_back("chattr -i " + name);
        return true;
    }

    /// A small file system of its own, mounted at `name`, when the superuser may mount one.
    bool Mount(const std::string& name, const std::string& options) {
        if (geteuid() != 0 ||
            Shell("mkdir -p " + name + " && mount -t tmpfs -o " + options + " tmpfs " + name).exit_code)
            return false;
        undo_.push_back("umount " + name);
        return true;
    }

    std::vector<std::string> undo_;
};

TEST_F(HostOutputs, NamesAnUnknownCommandAndListsTheCommands) {
    ExpectRefusal("frobnicate", 2, "'frobnicate' is no oxarmap command; there are draw, cache, table");
    ExpectRefusal("cache frobnicate tiles", 2, "'frobnicate' is no oxarmap cache command; there are build, tile");

    const CommandResult bare = Oxarmap("");
    EXPECT_EQ(bare.exit_code, 2);
    for (const char* command : {"draw", "cache", "table", "buffer", "dissolve", "combine", "overlay", "nearest"}) {
        EXPECT_THAT(bare.output, testing::ContainsRegex(std::string("\n  ") + command + " ")) << bare.output;
    }
    const CommandResult cache = Oxarmap("cache");
    EXPECT_EQ(cache.exit_code, 2);
    EXPECT_THAT(cache.output, testing::HasSubstr("convert"));
    EXPECT_THAT(cache.output, testing::HasSubstr("\nUsage: oxarmap cache [OPTIONS] SUBCOMMAND\n"));

    const CommandResult version = Oxarmap("--version");
    EXPECT_EQ(version.exit_code, 0);
    EXPECT_THAT(version.output, testing::MatchesRegex("oxarmap [0-9]+\\.[0-9]+\\.[0-9]+\n"));
}

// A source without features gives nothing to draw, buffer, dissolve, combine, overlay, search or take an area from, in
// whatever format it comes, and each command says so of the source in one line. Its table is empty, a true answer.
TEST_F(HostOutputs, SaysOfEverySourceWithoutFeaturesThatItHoldsNone) {
    const std::string none = " countries.gpkg -where '1 = 0' -nln empty";
    ASSERT_EQ(Shell("ogr2ogr -f 'ESRI Shapefile' empty.shp" + none + " && ogr2ogr empty.gpkg" + none +
                    " && ogr2ogr -f SQLite -dsco SPATIALITE=YES empty.sqlite" + none)
                  .exit_code,
              0);
    WriteBytes(folder_ / "empty.geojson", R"({"type": "FeatureCollection", "features": []})");
    WriteBytes(folder_ / "empty.csv", "lon,lat,name\n");
    Succeeds("cache build countries.gpkg -o world --levels 0");
    for (const std::string source : {"empty.shp", "empty.geojson", "empty.sqlite", "empty.gpkg", "empty.csv"}) {
        const std::string commands[] = {
            "draw " + source + " -o a.png",
            "draw countries.gpkg " + source + " -o a.png",
            "cache build " + source + " -o tiles --levels 0-1",
            "cache export world -o part --area " + source,
            "buffer " + source + " -o b.gpkg --distance 10",
            "dissolve " + source + " -o b.gpkg --by name",
            "combine " + source + " countries.gpkg -o b.gpkg",
            "overlay clip countries.gpkg " + source + " -o b.gpkg",
            "overlay union " + source + " countries.gpkg -o b.gpkg",
            "nearest " + source + " 0,0",
        };
        for (const std::string& command : commands) ExpectRefusal(command, 1, source + " holds no features");
        // Combined after a source with features, it only adds none of its own.
        Succeeds("combine countries.gpkg " + source + " -o c.gpkg --overwrite");
        EXPECT_EQ(Oxarmap("table c.gpkg").output, Oxarmap("table countries.gpkg").output) << source;
        const CommandResult table = Oxarmap("table " + source);
        EXPECT_EQ(table.exit_code, 0) << table.output;
        EXPECT_EQ(std::ranges::count(table.output, '\n'), 1) << source << ": the names of the fields\n" << table.output;
    }
    for (const char* output : {"a.png", "tiles", "part", "b.gpkg"})
        EXPECT_FALSE(std::filesystem::exists(folder_ / output));
    // A table without rows has nothing to dissolve either.
    WriteBytes(folder_ / "sales.csv", "region,sum\n");
    ExpectRefusal("dissolve sales.csv -o b.gpkg --by region", 1, "sales.csv holds no rows");
}

// Usage is told in one style, whichever part of the command line is wrong, and a mistyped option is answered with the
// nearest one that the command has.
TEST_F(HostOutputs, TellsEveryMistakeOfUsageInOneStyle) {
    const std::pair<std::string, std::string> kCases[] = {
        {"draw countries.gpkg -o a.png --colour-by name", "draw has no option --colour-by; did you mean --color-by?"},
        {"draw countries.gpkg -o a.png --colour-by=name", "draw has no option --colour-by; did you mean --color-by?"},
        {"draw countries.gpkg -o a.png --sise 20x10", "draw has no option --sise; did you mean --size?"},
        {"cache build countries.gpkg -o t --levels 0 --job 2", "cache build has no option --job; did you mean --jobs?"},
        {"buffer countries.gpkg -o b.gpkg --distanse 5", "buffer has no option --distanse; did you mean --distance?"},
        {"table countries.gpkg --frobnicate",
         "table has no option --frobnicate; 'oxarmap table --help' lists its options"},
        {"nearest countries.gpkg 1,2 3", "nearest takes no further argument, not '3'"},
        {"buffer countries.gpkg -o b.gpkg --distance -x", "--distance takes a number, not '-x'"},
        {"cache tile t 1 2 x -o a.png", "COLUMN takes a whole number, not 'x'"},
        {"cache build countries.gpkg -o t --levels 0 --jobs 1.5", "--jobs takes a whole number, not '1.5'"},
        {"cache build countries.gpkg -o t --levels 0 --jobs 0", "--jobs takes 1 to 256, not 0"},
        {"draw countries.gpkg -o a.png --rotation 400", "--rotation takes -360 to 360, not 400"},
        {"draw countries.gpkg -o a.png --dpi abc", "--dpi takes 10 to 4800, not 'abc'"},
        {"cache build countries.gpkg -o t --levels 0 --storage foo", "--storage takes exploded or compact, not 'foo'"},
        {"buffer countries.gpkg -o b.gpkg --distance", "--distance needs METRES"},
        {"draw countries.gpkg", "draw needs --output"},
        {"draw -o a.png", "draw needs SOURCE"},
        {"draw --version", "draw has no option --version; 'oxarmap --version' prints the version"},
        {"cache build --nosuch", "cache build has no option --nosuch; 'oxarmap cache build --help' lists its options"},
        {"draw -o a.png --sise 20x10", "draw has no option --sise; did you mean --size?"},
        {"draw countries.gpkg -o a.png --extent 3,3,1,1", "--extent: XMIN 3 lies above XMAX 1"},
        {"draw countries.gpkg -o a.png --extent 0,3,1,1", "--extent: YMIN 3 lies above YMAX 1"},
        {"draw countries.gpkg -o a.png --extent 0,1,0,2", "--extent: XMIN and XMAX are both 0"},
        {"draw countries.gpkg -o a.png --select 1,5,2,-5", "--select: YMIN 5 lies above YMAX -5"},
        {"cache build countries.gpkg -o t --levels 0 --extent 10,0,-10,5", "--extent: XMIN 10 lies above XMAX -10"},
        {"draw countries.gpkg -o a.png -o b.png", "--output is given 2 times, and takes one FILE"},
        {"draw countries.gpkg -o a.png --fill '#ffffff' --color-by name", "--fill cannot go with --color-by"},
        {"table countries.gpkg --join countries.gpkg", "--join needs --on"},
        {"--colour", "oxarmap has no option --colour; 'oxarmap --help' lists its options"},
    };
    for (const auto& [arguments, message] : kCases) {
        const CommandResult result = Oxarmap(arguments);
        EXPECT_EQ(result.exit_code, 2) << arguments;
        EXPECT_EQ(result.output, "oxarmap: " + message + '\n') << arguments;
    }
}

// Each library that the program itself links is searched for every symbol of the many libraries that the servers bring
// along, so the program links the platform and the C++ runtime alone, and opens the rest when it needs them.
TEST_F(HostOutputs, LoadsLibrariesOnlyWhenItNeedsThem) {
    const CommandResult loaded = Shell("LD_TRACE_LOADED_OBJECTS=1 '" + BuiltFile("bin/oxarmap").string() + "'");
    ASSERT_EQ(loaded.exit_code, 0) << loaded.output;
    EXPECT_THAT(loaded.output, testing::HasSubstr("liboxarPlatform.so"));
    for (const char* library : {"libproj", "libsqlite3", "libgdal", "libgeos", "libcairo", "libcurl"}) {
        EXPECT_THAT(loaded.output, testing::Not(testing::HasSubstr(library))) << loaded.output;
    }
    EXPECT_THAT(Succeeds("nearest countries.gpkg 2.35,48.85"), testing::EndsWith(" France 0.000 m\n"));

    // Text is shaped by Pango and the libraries beneath it, which a map without text never loads.
    const std::string program = "'" + BuiltFile("bin/oxarmap").string() + "'";
    const CommandResult plain = Shell("LD_DEBUG=files " + program + " draw countries.gpkg -o plain.png");
    ASSERT_EQ(plain.exit_code, 0) << plain.output;
    EXPECT_THAT(plain.output, testing::HasSubstr("libcairo.so"));
    EXPECT_THAT(plain.output, testing::Not(testing::HasSubstr("libpango")));
    const CommandResult labelled =
        Shell("LD_DEBUG=files " + program + " draw countries.gpkg -o named.png --label name");
    ASSERT_EQ(labelled.exit_code, 0) << labelled.output;
    EXPECT_THAT(labelled.output, testing::HasSubstr("libpangocairo"));
    EXPECT_NE(ReadBytes(folder_ / "plain.png"), ReadBytes(folder_ / "named.png"));
}

// A library of the same name in the folder where the program runs is someone else's, and is never loaded.
TEST_F(HostOutputs, LoadsNoLibraryFromTheWorkingFolder) {
    for (const char* library : {"libcairo.so.2", "libgdal.so.32", "libsqlite3.so.0", "liboxarSuite.so"})
        WriteBytes(folder_ / library, "not a library\n");
    EXPECT_THAT(Succeeds("nearest countries.gpkg 2.35,48.85"), testing::EndsWith(" France 0.000 m\n"));
    Succeeds("draw countries.gpkg -o plain.png");
    EXPECT_TRUE(std::filesystem::exists(folder_ / "plain.png"));
}

// Every output is checked before the work starts, and a picture is put in place only with its saved map.
TEST_F(HostOutputs, SaysThatPermissionIsDeniedAndWritesAllOutputsOrNone) {
    if (!MakeReadOnlyFolder("locked")) GTEST_SKIP() << "no folder can be made read-only here";
    ExpectRefusal("cache build countries.gpkg -o locked/tiles --levels 0", 1, "locked/tiles: permission denied");
    ExpectRefusal("draw countries.gpkg --size 20x10 -o map.png --save locked/map.oxm", 1,
                  "locked/map.oxm: permission denied");
    EXPECT_FALSE(std::filesystem::exists(folder_ / "map.png"));
    ExpectRefusal("draw countries.gpkg --size 20x10 -o locked/map.png", 1, "locked/map.png: permission denied");
    ExpectRefusal("draw countries.gpkg --size 20x10 -o nowhere/map.png --save map.oxm", 1,
                  "nowhere/map.png: no such folder");
    EXPECT_FALSE(std::filesystem::exists(folder_ / "map.oxm"));
    ExpectRefusal("dissolve countries.gpkg -o locked/regions.gpkg --by region", 1, "permission denied");

    // Copies and conversions too, into a new cache or one that is there.
    Succeeds("cache build countries.gpkg -o tiles --levels 0");
    ExpectRefusal("cache export tiles -o locked/copy", 1, "cannot write locked/copy: permission denied");
    Shell("cp -r tiles fixed");
    if (MakeReadOnly("fixed")) {
        ExpectRefusal("cache import tiles --into fixed", 1, "cannot write fixed: permission denied");
        ExpectRefusal("cache convert fixed --to compact", 1, "cannot write fixed: permission denied");
        EXPECT_EQ(Shell("diff -r tiles fixed").output, "");
    }

    WriteBytes(folder_ / "map.png", "earlier");
    Succeeds("draw countries.gpkg --size 400x300 -o map.png --save map.oxm --overview");
    EXPECT_EQ(ReadBytes(folder_ / "map.png").substr(1, 3), "PNG");
    EXPECT_EQ(Shell("ls -A | grep oxarmap").output, "");
}

TEST_F(HostOutputs, SaysThatTheDiskIsFull) {
    if (!Mount("small", "size=256k")) GTEST_SKIP() << "only the superuser can mount a small file system";
    for (const char* command :
         {"dissolve countries.gpkg -o small/out.gpkg --by name",
          "buffer countries.gpkg -o small/out.gpkg --distance 1000", "combine countries.gpkg -o small/out.gpkg"}) {
        ExpectRefusal(command, 1, "cannot write to small/out.gpkg: the disk is full");
        EXPECT_EQ(Shell("ls -A small").output, "") << command;
    }
    ExpectRefusal("draw countries.gpkg --size 4000x2000 --label name -o small/map.png", 1,
                  "cannot write small/map.png: the disk is full");
    EXPECT_EQ(Shell("ls -A small").output, "");
}

// A run holds each of its drafts by a lock beside it. Killed outright while it writes, it leaves both; the next run
// that writes beside them removes them, whatever it writes. A run that is still going keeps its draft while another
// writes beside it, and puts its output in place in the end. A stop removes a run's drafts with it.
TEST_F(HostOutputs, ARunRemovesTheDraftsOfKilledRunsAndKeepsThoseOfRunsThatGoOn) {
    const std::string preload = "ASAN_OPTIONS=${ASAN_OPTIONS:+$ASAN_OPTIONS:}verify_asan_link_order=0 LD_PRELOAD='" +
                                BuiltFile("lib/libsignal_after_rename.so").string() + "' ";
    const std::string program = "'" + BuiltFile("bin/oxarmap").string() + "' ";
    const std::string drafts = "find out -name '*.part*' -o -name '*.lock' | sort";
    const struct {
        std::string arguments;
        std::string opened;  ///< a file that the run opens while it writes its draft
        std::string output;
    } kCases[] = {
        // The picture's writer has written its own draft beside the draft of the picture, and is about to rename it.
        {"draw countries.gpkg --size 80x40 -o out/map.png", ".png.oxarmap-", "out/map.png"},
        // The GeoPackage is being written in the draft's folder.
        {"dissolve countries.gpkg -o out/d.gpkg --by map_color", ".gpkg.oxarmap-", "out/d.gpkg"},
    };
    for (const auto& [arguments, opened, output] : kCases) {
        SCOPED_TRACE(arguments);
        const std::string at = preload + "OXAR_TEST_ONCE=1 OXAR_TEST_OPENED=" + opened + " OXAR_TEST_SIGNAL=";
        Shell("rm -rf out && mkdir out");
        const CommandResult killed = Shell(at + std::to_string(SIGKILL) + " " + program + arguments);
        EXPECT_EQ(killed.exit_code, 128 + SIGKILL) << killed.output;
        const std::string left = Shell(drafts).output;
        EXPECT_THAT(left, testing::HasSubstr(".oxarmap-"));
        EXPECT_THAT(left, testing::HasSubstr(".part.lock\n"));
        Succeeds("draw countries.gpkg --size 20x10 -o out/other.png");
        EXPECT_EQ(Shell(drafts).output, "");
        EXPECT_FALSE(std::filesystem::exists(folder_ / output));

        // Stopped where it was killed, a run is still going: another beside it keeps its draft.
        Shell("rm -rf out && mkdir out");
        const CommandResult going =
            Shell(at + std::to_string(SIGSTOP) + " " + program + arguments +
                  " & p=$!; until ps -o stat= -p $p | grep -q T || ! kill -0 $p; do sleep 0.05; done; " + drafts +
                  " > before; " + program + "draw countries.gpkg --size 20x10 -o out/other.png; drew=$?; " + drafts +
                  " | diff before -; kept=$?; kill -CONT $p; wait $p; echo $drew $kept $?");
        EXPECT_THAT(going.output, testing::EndsWith("0 0 0\n"));
        EXPECT_EQ(Shell(drafts).output, "");
        EXPECT_TRUE(std::filesystem::exists(folder_ / output));

        for (const int signal : {SIGINT, SIGTERM}) {
            Shell("rm -rf out && mkdir out");
            const CommandResult stopped = Shell(at + std::to_string(signal) + " " + program + arguments);
            EXPECT_EQ(stopped.exit_code, 128 + signal) << stopped.output;
            EXPECT_EQ(Shell(drafts).output, "") << signal;
        }
    }
}

// A saved map and a copied tile are written whole beside their names, in drafts that a run killed outright leaves
// there, and that their writers hold until then. The next run that writes that file removes those that nobody holds,
// also when a process that may be a run has their number now, but not one of another file, nor anything else whose
// name is like a draft's.
TEST_F(HostOutputs, RemovesTheDraftsThatWritersOfItsOutputsLeft) {
    Succeeds("cache build countries.gpkg -o tiles --levels 0-1");
    const std::string processes =
        "sh -c : & dead=$!; wait $dead; ln -sf \"$(command -v sleep)\" oxarmap; ./oxarmap 60 >/dev/null 2>&1 & "
        "namesake=$!; sleep 0.2; ";
    // Beside FILE, drafts of it and the like, and the names beside it afterwards with the numbers replaced by words.
    const std::string plant =
        "plant() { touch $1.$dead-1.part $1.$namesake-1.part $1.$dead-1.partx $1.$dead.part $1.x$dead-1.part "
        "$1x.$dead-1.part && mkdir $1.$dead-2.part; }; "
        "names() { LC_ALL=C ls -A $1 | grep -v oxarmap | sed -E \"s/$dead/DEAD/; s/$namesake/NAMESAKE/\" | "
        "LC_ALL=C sort | tr '\\n' ' '; }; ";
    const std::string program = "'" + BuiltFile("bin/oxarmap").string() + "'";
    const CommandResult result =
        Shell("mkdir saved copied && " + processes + plant + "plant saved/map.oxm && plant copied/t.png && " + program +
              " draw countries.gpkg --size 20x10 -o saved/map.png --save saved/map.oxm && " + program +
              " cache tile tiles 1 0 1 -o copied/t.png && names saved && echo && names copied; kill $namesake");
    ASSERT_EQ(result.exit_code, 0) << result.output;
    const auto kept = [](const std::string& name) {
        return name + " " + name + ".DEAD-1.partx " + name + ".DEAD-2.part " + name + ".DEAD.part " + name +
               ".xDEAD-1.part " + name + "x.DEAD-1.part ";
    };
    EXPECT_EQ(result.output, kept("map.oxm") + "map.png \n" + kept("t.png"));
}

// The file's extension says what kind of picture it holds.
TEST_F(HostOutputs, WritesATileOnlyUnderTheNameOfItsFormat) {
    Succeeds("cache build countries.gpkg -o photos --levels 0 --format jpeg");
    ExpectRefusal("cache tile photos 0 0 0 -o tile.png", 2, "the tile is a JPEG picture");
    EXPECT_FALSE(std::filesystem::exists(folder_ / "tile.png"));
    Succeeds("cache tile photos 0 0 0 -o tile.jpg");
    EXPECT_EQ(ReadBytes(folder_ / "tile.jpg").substr(0, 3), "\xFF\xD8\xFF");

    Succeeds("cache build countries.gpkg -o clear --levels 0");
    ExpectRefusal("cache tile clear 0 0 0 -o tile.jpeg", 2, "the tile is a PNG picture");
    Succeeds("cache tile clear 0 0 0 -o tile.png");

    // Bytes of neither kind are no picture under any name.
    WriteBytes(folder_ / "clear/_alllayers/0/0/0.png", "not a picture");
    Shell("rm -f tile.png");
    ExpectRefusal("cache tile clear 0 0 0 -o tile.png", 1, "clear: the tile is neither a PNG nor a JPEG picture");
    EXPECT_FALSE(std::filesystem::exists(folder_ / "tile.png"));
}

// A build, a drawing, a data command or a copied tile is stopped right after its last output took its name: the output
// is whole and in place, so the command says so by its success, and is what a run that nobody stopped writes.
TEST_F(HostOutputs, ACommandStoppedOnceItsOutputIsInPlaceSucceeds) {
    const std::string preload = "ASAN_OPTIONS=${ASAN_OPTIONS:+$ASAN_OPTIONS:}verify_asan_link_order=0 LD_PRELOAD='" +
                                BuiltFile("lib/libsignal_after_rename.so").string() + "' ";
    const std::string program = "'" + BuiltFile("bin/oxarmap").string() + "' ";
    const struct {
        std::string arguments;  ///< OUT stands for the output
        std::string last;       ///< the name that the last output takes
    } kCases[] = {
        {"draw countries.gpkg --size 80x40 -o OUT.png", "stopped.png"},
        {"draw countries.gpkg --size 80x40 -o OUT.png --save OUT.oxm", "stopped.png"},
        {"cache build countries.gpkg -o OUT --levels 0", "/_alllayers/0/0/0.png"},
        {"combine countries.gpkg -o OUT.gpkg", "stopped.gpkg"},
        {"cache tile tiles 0 0 0 -o OUT.png", "stopped.png"},
    };
    const auto in = [](std::string text, const std::string& output) {
        for (size_t at; (at = text.find("OUT")) != text.npos;) text.replace(at, 3, output);
        return text;
    };
    Succeeds("cache build countries.gpkg -o tiles --levels 0");
    for (const auto& [arguments, last] : kCases) {
        Shell("rm -rf calm* stopped*");
        Succeeds(in(arguments, "calm"));
        for (const int signal : {SIGINT, SIGTERM}) {
            SCOPED_TRACE(arguments + ", signal " + std::to_string(signal));
            Shell("rm -rf stopped*");
            const CommandResult stopped =
                Shell(preload + "OXAR_TEST_RENAMED_TO=" + last + " OXAR_TEST_SIGNAL=" + std::to_string(signal) + " " +
                      program + in(arguments, "stopped") + " >/dev/null");
            EXPECT_EQ(stopped.exit_code, 0) << stopped.output;
            EXPECT_EQ(stopped.output, "");
            EXPECT_EQ(Shell("find . -name '*.part*' -o -name '*.lock'").output, "");
            // Each file as an independent reader finds it, under one name.
            const auto described = [&](const std::string& output) {
                return Shell("find " + output +
                             "* -type f | sort | while read -r f; do echo \"$f\"; case $f in "
                             "*.gpkg) ogrinfo -q -al -geom=SUMMARY \"$f\";; *) md5sum <\"$f\";; esac; done | sed "
                             "s/" +
                             output + "/OUT/g")
                    .output;
            };
            EXPECT_EQ(described("stopped"), described("calm"));
        }
    }
}

}  // namespace
}  // namespace oxar::test

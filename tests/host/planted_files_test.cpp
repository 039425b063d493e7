#include "host/host_test.h"

namespace oxar::test {
namespace {

/// Files that someone else put in a cache folder, or in a folder that others may write, under the names that a command
/// is about to use for its drafts and journals.
class PlantedFiles : public HostTest {
protected:
    static constexpr const char* kSecret = "not a tile\n";

    PlantedFiles() { WriteBytes(folder_ / "victim", kSecret); }

    /// A link to the victim's file at `name`, planted by a shell that then becomes the program, so that the process
    /// number in a draft's name, written as $$, is the program's own.
    CommandResult RunWithLink(const std::string& name, const std::string& arguments) const {
        return Shell("ln -s \"$PWD/victim\" " + name + " && exec '" + BuiltFile("bin/oxarmap").string() + "' " +
                     arguments);
    }

    void ExpectVictimUntouched(const std::string& context) const {
        EXPECT_TRUE(ReadBytes(folder_ / "victim") == kSecret) << context;
    }
};

// Each of them would have been written through, and the link given the name of what was written.
TEST_F(PlantedFiles, NoLinkAtTheNameOfADraftOrAJournalIsWrittenThrough) {
    Succeeds("cache build countries.gpkg -o bundles --levels 0-2 --storage compact");
    Succeeds("cache build countries.gpkg -o tiles --levels 0-2");
    struct Case {
        std::string setup;  ///< makes the cache that the link is planted in
        std::string link;
        std::string arguments;
        std::string published;  ///< what the command writes by way of the draft, when it has a name of its own
    };
    const Case cases[] = {
        {"cp -r bundles given && mkdir given/_alllayers/3", "given/_alllayers/3/0_0.bundle.part",
         "cache build countries.gpkg -o given --levels 3", "given/_alllayers/3/0_0.bundle"},
        {"cp -r bundles given && rm -r given/_alllayers/2 && mkdir given/_alllayers/2",
         "given/_alllayers/2/0_0.bundle.part", "cache import bundles --into given", "given/_alllayers/2/0_0.bundle"},
        {"cp -r bundles given && rm -r given/_alllayers/2 && mkdir -p given/_alllayers/.merge-journal/2",
         "given/_alllayers/.merge-journal/2/0_0", "cache import bundles --into given", ""},
        {"cp -r tiles given && rm given/_alllayers/2/1/1.png", "given/_alllayers/2/1/1.png.part",
         "cache build countries.gpkg -o given --levels 2 --jobs 2", "given/_alllayers/2/1/1.png"},
        {"cp -r tiles given", "'given/conf.xml.'$$-$$.part", "cache build countries.gpkg -o given --levels 3",
         "given/conf.xml"},
    };
    for (const Case& test : cases) {
        Shell("rm -rf given map.png && " + test.setup);
        const CommandResult result = RunWithLink(test.link, test.arguments);
        ExpectVictimUntouched(test.arguments + '\n' + result.output);
        if (!test.published.empty()) {
            EXPECT_FALSE(std::filesystem::is_symlink(folder_ / test.published)) << test.arguments;
        }
    }
}

// A cache that somebody passed on may hold a link in the place of a row's folder. A build writes tiles into it, a
// rebuild first deletes the tiles of its area, a conversion deletes each tile that it has packed or unpacks tiles over
// what is there, and an import lays tiles over it; none of them does so through a link, which would also delete any
// file elsewhere whose name begins with a number.
TEST_F(PlantedFiles, NoFileIsWrittenOrDeletedThroughALinkInACache) {
    Succeeds("cache build countries.gpkg -o bundles --levels 0-2 --storage compact");
    Succeeds("cache build countries.gpkg -o tiles --levels 0-2");
    Shell("mkdir elsewhere && cp tiles/_alllayers/1/0/* elsewhere && echo kept > elsewhere/1.txt");
    const std::string kept = Shell("cd elsewhere && md5sum *").output;
    const std::string link = "mkdir -p given/_alllayers/2 && ln -s \"$PWD/elsewhere\" given/_alllayers/2/1";
    const std::string exploded = "cp -r tiles given && rm -r given/_alllayers/2/1";
    struct Case {
        std::string setup;
        std::string arguments;
        bool refused;
    };
    const Case cases[] = {
        {exploded, "cache build countries.gpkg -o given --levels 2", true},
        {exploded, "cache build countries.gpkg -o given --levels 0-2 --rebuild", true},
        {exploded, "cache convert given --to compact", true},
        {"cp -r bundles given", "cache convert given --to exploded", true},
        {exploded + " && rm -r given/_alllayers/2", "cache import tiles --into given", true},
        // A compact cache's row folders are what a conversion left; the link goes as one.
        {"cp -r bundles given", "cache convert given --to compact", false},
    };
    for (const Case& test : cases) {
        Shell("rm -rf given && " + test.setup + " && " + link + " && find given | sort > before");
        if (test.refused) {
            // A build has said on standard output how many tiles it visits.
            ExpectRefusal(test.arguments + " 2>&1 >/dev/null", 1,
                          "given/_alllayers/2/1 is a link, through which no tile is written");
            // Refused before anything was deleted, at any level.
            EXPECT_EQ(Shell("find given | sort | comm -23 before -").output, "") << test.arguments;
        } else {
            Succeeds(test.arguments);
        }
        EXPECT_EQ(Shell("cd elsewhere && md5sum *").output, kept) << test.arguments;
    }
}

// A name from a file that somebody passed on goes into the one line of a failure; its line breaks and the codes that
// would steer the terminal show as escapes.
TEST_F(PlantedFiles, AFailureShowsTheControlCharactersOfANameFromAFileAsEscapes) {
    ASSERT_EQ(Shell("ogr2ogr two.gpkg countries.gpkg -nln plain && "
                    "ogr2ogr -update two.gpkg countries.gpkg -nln \"$(printf 'evil\\n\\033[2Jline\\177\\302\\233')\"")
                  .exit_code,
              0);
    ExpectRefusal("table two.gpkg", 1, "holds the tables plain and evil\\n\\x1B[2Jline\\x7F\\u009B: name one");
}

// The folder in which a data output is written before it is put in place is the command's own, so it cannot be one
// that another user made, whom it would let change the output, and which it would delete with what that user kept.
TEST_F(PlantedFiles, ADataOutputIsStagedInAFolderThatTheCommandMade) {
    const std::string oxarmap = "'" + BuiltFile("bin/oxarmap").string() + "'";
    // The folder that the program would make, had its name no ending that nobody can foresee.
    const std::string foreseen = "combined.gpkg.oxarmap-$$.part";
    const CommandResult result = Shell("mkdir " + foreseen + " && echo kept > " + foreseen + "/notes && exec " +
                                       oxarmap + " combine countries.gpkg -o combined.gpkg");
    EXPECT_EQ(result.exit_code, 0) << result.output;
    EXPECT_TRUE(std::filesystem::exists(folder_ / "combined.gpkg"));
    const CommandResult left = Shell("cat *oxarmap-*/notes");
    EXPECT_EQ(left.output, "kept\n");
    // The command's own folder goes.
    EXPECT_EQ(Shell("ls -A | grep -c 'oxarmap-'").output, "1\n");
}

}  // namespace
}  // namespace oxar::test

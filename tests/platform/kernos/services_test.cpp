/*
 * Tests the services beneath the library: collected errors, logging, registry settings, component
 * categories, paths and files. Error information, the logger's sink and the environment belong to
 * the thread or the process, so the tests that use them set them up first, and the logger test
 * puts the environment back. The file tests each work in a `TempFolder` of their own. Those on
 * drafts fill it with names that should go and near misses that should stay, call
 * `File::DeleteAbandonedDrafts`, and compare what is left.
 */
#include <atomic>
#include <set>
#include <thread>

#include "oxar/suite/cancel.h"
#include "platform/kernos/activation.h"
#include "platform/kernos/files.h"
#include "platform/kernos/messages.h"
#include "platform/kernos/settings.h"
#include "support/files.h"
#include "support/testing.h"

namespace oxar::test {
namespace {

TEST(Errors, EachFailedStepLeavesOneEntryUnderItsOwnPrefix) {
    // Plays one step of a longer task. `noise` is an error reported on the way, and only a step
    // that fails turns it into an entry; the helper lives just as long as the step.
    const auto step = [](const WCHAR* prefix, const WCHAR* noise, bool fails) {
        ErrorCollectionHelper helper(prefix);
        if (noise) ReportError(E_FAIL, noise);
        if (fails) helper.SetErrorInfo();
    };
    // An error from before the first step must not show up under the prefix of that step.
    ReportError(E_FAIL, u"left over");
    step(u"Roads: ", u"no such file", true);
    // This step got over its error, so the text must vanish and not slip into the entry for the
    // towns.
    step(u"Lakes: ", u"overcome", false);
    step(u"Towns: ", nullptr, true);

    ComPtr<IErrorInfo> error;
    ASSERT_OK(GetErrorInfo(0, error.Put()));
    const auto collection = error.As<IErrorCollection>();
    // Three steps ran, but only two of them failed.
    EXPECT_EQ(Get(collection, &IErrorCollection::GetErrorCount), 2);
    EXPECT_EQ(Get(collection, &IErrorCollection::GetErrorDescription, 0), u"Roads: no such file");
    // The whole description joins the entries with line breaks. A step that failed without
    // reporting anything gets a stock text, so its prefix still appears.
    EXPECT_EQ(Get(error, &IErrorInfo::GetDescription), u"Roads: no such file\nTowns: failed without telling why");
}

TEST(Logger, PassesOnOnlyTheLevelsAskedFor) {
    std::vector<int32_t> numbers;
    // The level is the highest one passed on, so 2 is kept and 3 is dropped.
    ServerLogger::SetSink(2, [&](const ServerLogger::Message& message) { numbers.push_back(message.number); });
    const ServerLogger logger;
    logger.LogMessage(2, u"Map.Draw", 20, 0.5, u"kept");
    logger.LogMessage(3, u"Map.Draw", 30, u"dropped");
    EXPECT_EQ(numbers, std::vector{20});

    // Without a sink, the environment names the highest level that goes to standard error.
    const char* const configured = std::getenv("OXAR_LOG_LEVEL");
    // Copied before `setenv`, which may invalidate the pointer that `getenv` returned.
    const std::string kept = configured ? configured : "";
    setenv("OXAR_LOG_LEVEL", "1", 1);
    // Removing the sink makes the logger read the variable, so the variable has to be set first.
    ServerLogger::SetSink(0, nullptr);
    testing::internal::CaptureStderr();
    logger.LogMessage(1, u"Map.Draw", 10, 0.25, u"drawn");
    logger.LogMessage(1, u"Map", 11, u"started");
    logger.LogMessage(2, u"Map", 12, u"dropped");
    // Only the call with a duration prints one, in seconds with three decimals: 0.25 becomes
    // 0.250.
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "[1] Map.Draw 10: drawn (0.250 s)\n[1] Map 11: started\n");
    // Tells a variable that was not set from one that was empty, so each goes back to its own
    // state.
    if (configured) {
        setenv("OXAR_LOG_LEVEL", kept.c_str(), 1);
    } else {
        unsetenv("OXAR_LOG_LEVEL");
    }
    // Makes the logger read the restored value, or level 1 would stay in force for later tests.
    ServerLogger::SetSink(0, nullptr);
}

TEST(Settings, ValuesOfAnotherTypeCountAsMissing) {
    const WCHAR* const path = u"Software\\OXAR\\SettingsTest";
    // A missing value gives the fallback. The check relies on a registry in which no earlier run
    // has written this value.
    EXPECT_EQ(GetRegInt(path, u"Zoom", 400), 400);
    ASSERT_TRUE(WriteRegInt(path, u"Zoom", -5));
    // The name is found whatever its case.
    EXPECT_EQ(GetRegInt(path, u"zoom", 400), -5);

    CRegKey key;
    ASSERT_EQ(key.Create(HKEY_CURRENT_USER, path), ERROR_SUCCESS);
    String text = u"kept";
    // A number is not turned into text. The call fails and leaves `text` as it was.
    EXPECT_NE(key.QueryValue(u"Zoom", text), ERROR_SUCCESS);
    EXPECT_EQ(text, u"kept");
    // Writing text over the number changes the value's type, so now the text is read and the
    // number falls back to 400.
    key.SetValue(u"Zoom", u"x");
    EXPECT_EQ(key.QueryValue(u"Zoom", text), ERROR_SUCCESS);
    EXPECT_EQ(text, u"x");
    EXPECT_EQ(GetRegInt(path, u"Zoom", 400), 400);
}

TEST(Categories, ClassesThatCannotServeArePassedOver) {
    constexpr CATID kCategory = ParseGuid("3E0B7C44-51A9-4E1D-A7B2-90C4D6F81E25");
    constexpr CLSID kAbsent = ParseGuid("00000001-51A9-4E1D-A7B2-90C4D6F81E25");
    // One identifier that no class has, one class that is no tracker, and one that serves.
    for (const CLSID& id : {kAbsent, CLSID_StdFont, CLSID_TrackCancel}) {
        Create<ICatRegister>(CLSID_StdComponentCategoriesMgr)->RegisterClassImplCategories(id, 1, &kCategory);
    }
    CategoryMgr category(kCategory);
    // The unusable classes are skipped within a single call, wherever the category lists them. The
    // second call then finds the list used up and returns nothing.
    EXPECT_TRUE(category.CreateNext<ITrackCancel>());
    EXPECT_FALSE(category.CreateNext<ITrackCancel>());
}

TEST(Paths, ParentsAndDrivesFollowEitherSystemsRules) {
    const std::tuple<const WCHAR*, const char*, const char*> cases[] = {
        {u"/cache/L03/", "/cache", ""},
        {u"/cache", "/", ""},
        {u"name", "", ""},
        {u"C:\\data", "C:\\", "C:"},
        {u"\\\\host\\share\\a\\b", "\\\\host\\share\\a", "\\\\host\\share"}};
    // A closing slash does not count as a level, and a bare name has no parent. The root of a
    // drive keeps its backslash, and for a network path the drive is host and share together.
    for (const auto& [path, parent, drive] : cases) {
        EXPECT_EQ(ToUtf8(FileSystemPath(path).GetParent()), parent);
        EXPECT_EQ(ToUtf8(FileSystemPath(path).GetDrive()), drive);
    }
    FileSystemPath moved(u"C:\\data");
    moved.SetDrive(u"E:");
    // Only the drive is exchanged, and joining adds a forward slash even to a path written with
    // backslashes.
    EXPECT_EQ(moved / u"roads", u"E:\\data/roads");
}

TEST(Files, AFileIsReplacedWholeOrNotAtAll) {
    const TempFolder scratch;
    const FileSystemPath folder((scratch / "a/b").u16string());
    const FileSystemPath path = folder / u"map";
    const std::vector<BYTE> first{1, 2, 3};
    // Replacing a file does not create its folder, and the error names both the file and the
    // cause.
    EXPECT_TRUE(FAILED(File::ReplaceAll(path, first)));
    EXPECT_EQ(ErrorText(), u"cannot write " + path + u": no such folder");
    File file(path);
    EXPECT_FALSE(file.Open(GENERIC_READ, 0, OPEN_EXISTING));
    EXPECT_EQ(file.GetStatus(), File::Status::NotFound);

    ASSERT_TRUE(File::CreateDirectoryW(folder));
    ASSERT_OK(File::ReplaceAll(path, first));
    EXPECT_FALSE(File::CreateDirectoryW(path / u"below"));
    // The open file shares reading but not deletion, so the replacement must fail while reading
    // still works.
    ASSERT_TRUE(file.Open(GENERIC_READ, FILE_SHARE_READ, OPEN_EXISTING));
    EXPECT_TRUE(FAILED(File::ReplaceAll(path, std::vector<BYTE>{9})));

    std::vector<BYTE> read;
    EXPECT_OK(File::ReadAll(path, read));
    EXPECT_EQ(read, first);
    // The failed replacement must leave no draft beside the file, so the folder holds one entry.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(scratch / "a/b"), {}), 1);
}

TEST(Files, AReaderNeverFindsTheFileInUseWhileAnotherThreadReplacesIt) {
    const TempFolder scratch;
    const FileSystemPath path = FileSystemPath(scratch.Path().u16string()) / u"conf.xml";
    const std::vector<BYTE> bytes(64, 7);
    ASSERT_OK(File::ReplaceAll(path, bytes));
    std::atomic<bool> writing = true;
    // The writer always puts back the same bytes, so the reader can take any difference for a file
    // caught half replaced.
    std::thread writer([&] {
        for (int round = 0; round < 3000; ++round) File::ReplaceAll(path, bytes);
        writing = false;
    });
    int failures = 0;
    while (writing) {
        std::vector<BYTE> read;
        if (FAILED(File::ReadAll(path, read)) || read != bytes) {
            // Reports the text of the first failure only, as thousands of rounds could fail alike;
            // the total is checked at the end. Only this thread touches `failures`, so it need not
            // be atomic.
            if (failures++ == 0) ADD_FAILURE() << ToUtf8(ErrorText());
        }
    }
    // Must come before the test ends, since the thread uses `path` and `writing` from this stack.
    writer.join();
    EXPECT_EQ(failures, 0);
}

TEST(Files, OnlyTheDraftsOfWritersThatAreGoneAreDeleted) {
    const TempFolder scratch;
    const FileSystemPath folder(scratch.Path().u16string());
    for (const char* name : {"1.png.123-456.part", "1.png.77-78.part", "1.png.part", "notes.part", "1.png"})
        WriteBytes(scratch / name, "bytes");
    File writer(folder / u"1.png.77-78.part");
    // Sharing deletion means that the open file does not by itself forbid being deleted. The draft
    // has to be recognised as still in use.
    ASSERT_TRUE(writer.Open(GENERIC_WRITE, FILE_SHARE_DELETE, OPEN_EXISTING));

    // Those of another file stay when only the drafts of one are asked for.
    File::DeleteAbandonedDrafts(folder, u"1.pn");
    EXPECT_TRUE(std::filesystem::exists(scratch / "1.png.123-456.part"));
    File::DeleteAbandonedDrafts(folder, u"1.png");
    EXPECT_FALSE(std::filesystem::exists(scratch / "1.png.123-456.part"));
    // Put back, so that the call without a name has an abandoned draft to find.
    WriteBytes(scratch / "1.png.123-456.part", "bytes");
    File::DeleteAbandonedDrafts(folder);
    std::set<std::string> left;
    for (const auto& entry : std::filesystem::directory_iterator(scratch.Path())) left.insert(entry.path().filename());
    // A draft that a tile's builder left is its own to take over.
    EXPECT_EQ(left, (std::set<std::string>{"1.png", "1.png.77-78.part", "1.png.part", "notes.part"}));

    writer.Close();
    // With its writer gone, the same draft is now deleted.
    File::DeleteAbandonedDrafts(folder);
    EXPECT_FALSE(std::filesystem::exists(scratch / "1.png.77-78.part"));
}

// A draft that its writer cannot hold open, here a folder, is held by its lock beside it. One whose lock a killed
// writer left goes with what the writer kept beside it, whatever file it is for; a lock left without its draft goes
// too. One whose lock is held stays, and so does a draft without a lock whose name is no program's writer.
TEST(Files, ADraftHeldByALockIsDeletedOnceNobodyHoldsTheLock) {
    const TempFolder scratch;
    const FileSystemPath folder(scratch.Path().u16string());
    for (const char* draft : {"a.gpkg.w-1-x.part", "b.gpkg.w-2-y.part"}) {
        std::filesystem::create_directory(scratch / draft);
        WriteBytes(scratch / draft / "b.gpkg", "bytes");
        WriteBytes(scratch / (std::string(draft) + ".aux"), "bytes");
    }
    // What a killed writer leaves: a lock that nobody holds.
    for (const char* lock : {"a.gpkg.w-1-x.part.lock", "gone.w-3-z.part.lock"}) WriteBytes(scratch / lock, "");
    for (const char* other : {"c.gpkg.w-4-v.part", "a.gpkg.w-1-xy.part", "a.gpkg.w-1-x.partial", "d.part.lock"})
        WriteBytes(scratch / other, "bytes");
    DraftLock held(folder / u"b.gpkg.w-2-y.part");
    // Holding the lock is what sets the draft of b apart from that of a. A second lock on the same
    // draft is refused, even within one process.
    ASSERT_TRUE(held.Hold());
    DraftLock taken(folder / u"b.gpkg.w-2-y.part");
    EXPECT_FALSE(taken.Hold());
    EXPECT_EQ(taken.GetStatus(), File::Status::Exists);

    // Asked for a file that has no drafts here: drafts with locks are cleared whatever file they
    // belong to.
    File::DeleteAbandonedDrafts(folder, u"other.png");
    std::set<std::string> left;
    for (const auto& entry : std::filesystem::directory_iterator(scratch.Path())) left.insert(entry.path().filename());
    // From the draft of a, its folder, its lock and the file beside it are gone, as is the lock
    // without a draft. Names that merely begin like the draft, such as the one ending in
    // "xy.part", must survive.
    EXPECT_EQ(left, (std::set<std::string>{"a.gpkg.w-1-x.partial", "a.gpkg.w-1-xy.part", "b.gpkg.w-2-y.part",
                                           "b.gpkg.w-2-y.part.aux", "b.gpkg.w-2-y.part.lock", "c.gpkg.w-4-v.part",
                                           "d.part.lock"}));
    EXPECT_TRUE(std::filesystem::exists(scratch / "b.gpkg.w-2-y.part" / "b.gpkg"));

    // Let go, the lock goes, and the draft is nobody's.
    held.Release();
    EXPECT_FALSE(std::filesystem::exists(scratch / "b.gpkg.w-2-y.part.lock"));
}

// A program makes a draft's lock before the draft and deletes it after, so a draft of its naming without the lock was
// left by a writer that ended in between; it goes with what its writer kept beside it, and a link goes as a link.
// Drafts of other names stay without a lock, and one whose lock is held stays.
TEST(Files, ADraftOfAProgramsWriterWithoutItsLockIsDeleted) {
    const TempFolder scratch;
    const FileSystemPath folder(scratch.Path().u16string());
    std::filesystem::create_directory(scratch / "a.gpkg.oxarmap-12-k3x9q0zb.part");
    WriteBytes(scratch / "a.gpkg.oxarmap-12-k3x9q0zb.part" / "a.gpkg", "bytes");
    WriteBytes(scratch / "a.gpkg.oxarmap-12-k3x9q0zb.part.aux", "bytes");
    WriteBytes(scratch / "map.png.oxarmap-7-00000000.part", "bytes");
    std::filesystem::create_directory(scratch / "elsewhere");
    WriteBytes(scratch / "elsewhere" / "kept.gpkg", "bytes");
    // The link has the name of an abandoned draft but leads to a folder that is none. Deleting
    // must remove the link without following it, so the file in "elsewhere" has to remain.
    std::filesystem::create_directory_symlink("elsewhere", scratch / "b.gpkg.oxarmap-12-linkedto.part");
    std::filesystem::create_directory(scratch / "held.gpkg.oxarmap-13-abcdefgh.part");
    DraftLock held(folder / u"held.gpkg.oxarmap-13-abcdefgh.part");
    ASSERT_TRUE(held.Hold());
    // Each "oxarmap" name misses the pattern in one point: seven characters at the end in place of
    // eight, a number with a leading zero, or capitals at the end. "Tool" is not a program's name
    // of this kind.
    for (const char* other : {"c.gpkg.w-4-v.part", "d.gpkg.oxarmap-12-abcdefg.part", "e.gpkg.oxarmap-012-abcdefgh.part",
                              "f.gpkg.Tool-12-abcdefgh.part", "g.gpkg.oxarmap-12-ABCDEFGH.part", "notes.part"})
        WriteBytes(scratch / other, "bytes");

    File::DeleteAbandonedDrafts(folder, u"other.png");
    std::set<std::string> left;
    for (const auto& entry : std::filesystem::directory_iterator(scratch.Path())) left.insert(entry.path().filename());
    EXPECT_EQ(left,
              (std::set<std::string>{"c.gpkg.w-4-v.part", "d.gpkg.oxarmap-12-abcdefg.part",
                                     "e.gpkg.oxarmap-012-abcdefgh.part", "elsewhere", "f.gpkg.Tool-12-abcdefgh.part",
                                     "g.gpkg.oxarmap-12-ABCDEFGH.part", "held.gpkg.oxarmap-13-abcdefgh.part",
                                     "held.gpkg.oxarmap-13-abcdefgh.part.lock", "notes.part"}));
    // Shows that the link's target kept its contents, which the list of names above cannot tell.
    EXPECT_TRUE(std::filesystem::exists(scratch / "elsewhere" / "kept.gpkg"));
}

}  // namespace
}  // namespace oxar::test

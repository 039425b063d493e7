// What only our own layer does: finding servers without a registration, the registry's file, and the hooks.

#include <malloc.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>

#include "oxar/com/ole.h"
#include "oxar/com/scope.h"
#include "oxar/suite/cancel.h"
#include "platform/kernos/files.h"
#include "platform/os/clock.h"
#include "platform/os/draft_names.h"
#include "platform/os/heap.h"
#include "platform/os/large_pages.h"
#include "platform/os/registry.h"
#include "platform/os/scratch_file.h"
#include "platform/os/windows.h"
#include "support/files.h"
#include "support/testing.h"

namespace oxar::test {
namespace {

// A handle opened with all three lets others read, write and delete the file while it is open.
constexpr DWORD kShareAll = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;

// The threads make no call that sets COM up before they create objects, so the lookup has to work
// on a bare thread and while three others do the same.
TEST(LinuxRuntime, ClassesOfBothServersAreFoundWithoutRegistrationFromAnyThread) {
    std::vector<std::thread> threads(4);
    for (std::thread& thread : threads) {
        thread = std::thread([] {
            // The first class comes again after the second, so a lookup that follows one for
            // another class is tried too.
            for (const CLSID& id : {CLSID_TrackCancel, CLSID_DisplayCancelTracker, CLSID_TrackCancel}) {
                EXPECT_EQ(Get(Create<IClassID>(id), &IClassID::GetClassID), id);
            }
        });
    }
    for (std::thread& thread : threads) thread.join();

    // The two names differ in case, and the second ends in a version; both have to lead to the
    // same class.
    for (const WCHAR* name : {u"oxarCarto.TrackCancel", u"OXARCARTO.trackcancel.1"}) {
        CLSID id{};
        EXPECT_OK(CLSIDFromProgID(name, &id));
        EXPECT_EQ(id, CLSID_TrackCancel);
    }
}

TEST(LinuxRuntime, ACategoryListsItsRegisteredClasses) {
    constexpr CATID kCategory = ParseGuid("7C1F5B52-0D0E-4B59-8E0B-6F3E2F1A9C01");
    const auto manager = Create<ICatRegister>(CLSID_StdComponentCategoriesMgr);
    // Each call enumerates anew. The result of Next is not looked at: the id starts as GUID_NULL,
    // and an empty enumeration shows as that value.
    const auto first_member = [&] {
        CLSID id{};
        Get(manager.As<ICatInformation>(), &ICatInformation::EnumClassesOfCategories, 1U, &kCategory, 0U, nullptr)
            ->Next(1, &id, nullptr);
        return id;
    };
    ASSERT_OK(manager->RegisterClassImplCategories(CLSID_StdFont, 1, &kCategory));
    EXPECT_EQ(first_member(), CLSID_StdFont);
    ASSERT_OK(manager->UnRegisterClassImplCategories(CLSID_StdFont, 1, &kCategory));
    EXPECT_EQ(first_member(), GUID_NULL);

    // A description that fills its array ends there, though the next category follows in memory.
    CATEGORYINFO infos[2] = {{kCategory, 0x409, {}}, {kCategory, 0x407, {}}};
    std::fill(std::begin(infos[0].szDescription), std::end(infos[0].szDescription), u'y');
    // The count is 1, so infos[1] is not registered. It is there to lie directly behind the full
    // array, where a reader that looks for a terminator would run into it.
    ASSERT_OK(manager->RegisterCategories(1, infos));
    // Reads the description back from the registry. The value's name is the locale 0x409 written
    // in hexadecimal without its prefix. The buffer of 200 characters starts as zeros, so a
    // description that fills its array still ends in a zero here.
    const auto description = [] {
        HKEY key = nullptr;
        RegOpenKeyExW(HKEY_CLASSES_ROOT, u"Component Categories\\{7C1F5B52-0D0E-4B59-8E0B-6F3E2F1A9C01}", 0, KEY_READ,
                      &key);
        const UniqueKey owner(key);
        WCHAR text[200] = {};
        DWORD size = sizeof text;
        const bool found = key && RegQueryValueExW(key, u"409", nullptr, nullptr, reinterpret_cast<BYTE*>(text),
                                                   &size) == ERROR_SUCCESS;
        return found ? std::u16string(text) : u"<none>";
    };
    EXPECT_EQ(description(), std::u16string(std::size(infos[0].szDescription), u'y'));
    ASSERT_OK(manager->UnRegisterCategories(1, &kCategory));
    EXPECT_EQ(description(), u"<none>");
}

TEST(LinuxRuntime, AMarshalledObjectIsCollectedOnceOrFreedWithItsStream) {
    const auto tracker = Create<ITrackCancel>(CLSID_TrackCancel);
    ComPtr<IStream> collected;
    ComPtr<IStream> abandoned;
    ASSERT_OK(CoMarshalInterThreadInterfaceInStream(ITrackCancel::kIid, tracker, collected.Put()));
    // This stream is released without ever being read, so the reference that it carries has to go
    // with it.
    ASSERT_OK(CoMarshalInterThreadInterfaceInStream(ITrackCancel::kIid, tracker, abandoned.Put()));
    std::thread([&] {
        ComPtr<ITrackCancel> arrived;
        // A failed ASSERT in here leaves the lambda and not the test, so the check after the join
        // still runs.
        ASSERT_OK(CoUnmarshalInterface(collected, ITrackCancel::kIid, arrived.PutVoid()));
        arrived->SetCancelled();
        // Back at the start the second attempt meets the same bytes as the first. It has to fail
        // because the object was already collected, not because the stream is at its end.
        collected->Seek(0, STREAM_SEEK_SET, nullptr);
        EXPECT_TRUE(FAILED(CoUnmarshalInterface(collected, ITrackCancel::kIid, arrived.PutVoid())));
    }).join();
    // The cancel was set through the pointer that arrived in the thread; seeing it here shows that
    // both lead to one object and not to a copy.
    EXPECT_TRUE(IsCancelled(tracker));
}

// Day 0 is 1899-12-30, and the fraction is the time of day. So 5.875 is five days later at 0.875 *
// 24 = 21 hours. Before day 0 the fraction still counts forwards: -1.25 is the day before,
// 1899-12-29, at 0.25 * 24 = 6 hours.
TEST(LinuxRuntime, DatesAreIsoTexts) {
    for (const auto& [text, days] :
         {std::pair{u"2000-01-01", 36526.0}, {u"1900-01-04 21:00:00", 5.875}, {u"1899-12-29 06:00:00", -1.25}}) {
        const Variant date = Variant(text).ChangedTo(VT_DATE);
        // The three numbers are exact in binary, so they can be compared without a tolerance.
        EXPECT_EQ(date.date, days);
        // The way back must give the same text, so midnight is written without a time, as in
        // 2000-01-01.
        EXPECT_EQ(ToUtf8(date.ToText()), ToUtf8(text));
    }
    // 2001 is no leap year. A day that does not exist gives an empty variant and does not roll
    // over to the first of March.
    EXPECT_FALSE(Variant(u"2001-02-29").ChangedTo(VT_DATE).HasValue());
}

TEST(LinuxRuntime, AClaimOnAFileDiesWithItsProcess) {
    const ScratchFile path;
    // The child writes a byte once it has opened the file, and the parent's read blocks until
    // then, so the parent does not try the file before it is claimed.
    int ready[2];
    ASSERT_EQ(pipe(ready), 0);
    const pid_t holder = fork();
    if (holder == 0) {
        // Open shares nothing by default, so while the child has this handle both another open and
        // a delete must fail.
        const OpenFile claim = path.Open(CREATE_NEW);
        // The child sleeps here with the file open until the signal ends it.
        if (write(ready[1], "!", 1) == 1) pause();
        _exit(1);
    }
    char signal = 0;
    EXPECT_EQ(read(ready[0], &signal, 1), 1);
    EXPECT_FALSE(path.Open(OPEN_ALWAYS));
    EXPECT_FALSE(DeleteFileW(path));

    // SIGKILL lets no destructor run, so the claim has to end with the process itself and not
    // through code that closes the handle.
    kill(holder, SIGKILL);
    // kill only sends the signal. The files of the child are certain to be closed once it has been
    // waited for, so the next open must come after this.
    waitpid(holder, nullptr, 0);
    // OPEN_EXISTING creates nothing, so this also shows that the file outlives its claim.
    EXPECT_TRUE(path.Open(OPEN_EXISTING));
    for (const int end : ready) close(end);
}

// Renaming through a handle needs DELETE access, which not every other layer asks for; and here a deleted name is free
// at once, even while the file is still open.
TEST(LinuxRuntime, AFileRenamedThroughItsHandleLeavesAnotherThatTookItsNameAlone) {
    const ScratchFile draft;
    const ScratchFile tile;
    // Open asks for reading and writing but not for DELETE, hence the refusal. The temporary
    // handle is closed at the end of this statement, before the error is read, so a close that
    // succeeds must leave the last error as it is.
    EXPECT_FALSE(RenameThrough(draft.Open(CREATE_NEW).get(), tile, true));
    EXPECT_EQ(LastError(), ERROR_ACCESS_DENIED);
    // The refused rename left the draft in its place, and CREATE_NEW below fails on a file that
    // exists.
    ASSERT_TRUE(DeleteFileW(draft));
    const OpenFile held =
        draft.Open(CREATE_NEW, GENERIC_READ | GENERIC_WRITE | DELETE, FILE_SHARE_READ | FILE_SHARE_DELETE);
    // FILE_SHARE_DELETE on the held handle permits this. The handle now holds a file without a
    // name, and WriteNew can make another under the old one.
    ASSERT_TRUE(DeleteFileW(draft));
    WriteNew(draft, "new");
    // A rename that went by the path the handle was opened with would move the newcomer. It must
    // notice that the held file no longer has that name and report it as not found.
    EXPECT_FALSE(RenameThrough(held.get(), tile, true));
    EXPECT_EQ(LastError(), ERROR_FILE_NOT_FOUND);
    // The three bytes of "new" are still at the draft's name, and nothing has appeared at the
    // tile's.
    EXPECT_EQ(SizeOf(draft), 3U);
    EXPECT_EQ(SizeOf(tile), INVALID_FILE_SIZE);
}

// A program that must end before its threads have closed their files takes with it what closing them would have taken,
// and the drafts that it writes alone; what others write, and a draft that has become its file, stay.
TEST(LinuxRuntime, AnEndBeforeFilesAreClosedDeletesTheLocksAndTheDraftsBeingWrittenAndNothingElse) {
    const TempFolder folder;
    const auto path = [&](const char* name) { return ToUtf16((folder / name).string()); };
    const auto there = [&](const char* name) { return std::filesystem::exists(folder / name); };
    const auto open = [&](const char* name, DWORD access, DWORD sharing, DWORD disposition, DWORD flags = 0) {
        return OpenFile(CreateFileW(path(name).c_str(), access, sharing, nullptr, disposition, flags, nullptr));
    };
    // Both files are made before the fork, so the child finds them and is not the one that made
    // them.
    WriteBytes(folder / "other.png.part", "another writer's");
    WriteBytes(folder / "read.png.part", "only read");
    const pid_t ending = fork();
    if (ending == 0) {
        // DELETE is part of this because two of the files below are renamed through their handles.
        constexpr DWORD kWrite = GENERIC_READ | GENERIC_WRITE | DELETE;
        // Each handle from here on is one case. This one would be deleted by its own close, so the
        // end has to do it instead.
        const OpenFile lock = open("0_0.block.lock", GENERIC_WRITE, 0, OPEN_ALWAYS, FILE_FLAG_DELETE_ON_CLOSE);
        const OpenFile claim = open("0.png.part", kWrite, FILE_SHARE_READ | FILE_SHARE_DELETE, OPEN_ALWAYS);
        const OpenFile own =
            open("conf.xml.7-8.part", GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_DELETE, CREATE_ALWAYS);
        // The name is a draft's and the child may write it, but it shares writing with others and
        // so is not the one writer: the file stays.
        const OpenFile shared = open("other.png.part", GENERIC_READ | GENERIC_WRITE, kShareAll, OPEN_EXISTING);
        // The child can only read this draft, so it is another's to delete.
        const OpenFile read = open("read.png.part", GENERIC_READ, FILE_SHARE_READ, OPEN_EXISTING);
        // Written by the child alone, but the name is not that of a draft or a lock.
        const OpenFile plain = open("1.png", GENERIC_WRITE, 0, CREATE_ALWAYS);
        const OpenFile published = open("2.png.part", kWrite, FILE_SHARE_READ | FILE_SHARE_DELETE, OPEN_ALWAYS);
        // The deletion on close belongs to the open file and not to the name that it was opened
        // with. After the rename below it is 4.lock that has to go.
        const OpenFile renamed = open("3.lock", kWrite, 0, OPEN_ALWAYS, FILE_FLAG_DELETE_ON_CLOSE);
        const bool opened = lock && claim && own && shared && read && plain && published && renamed;
        const bool moved = RenameThrough(published.get(), path("2.png").c_str(), true) &&
                           RenameThrough(renamed.get(), path("4.lock").c_str(), true);
        // All eight handles are still open here, as the constants live to the end of this block.
        DeleteDraftsAndLocksForEnd();
        // _exit runs no destructors, so what is gone afterwards was not removed by the handles'
        // own closing. A failed expectation in a child does not reach the parent's test, so the
        // exit status carries the result.
        _exit(opened && moved ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(waitpid(ending, &status, 0), ending);
    // Without this check a child whose opens or renames failed would make the two lists below
    // meaningless.
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    for (const char* gone : {"0_0.block.lock", "0.png.part", "conf.xml.7-8.part", "4.lock"})
        EXPECT_FALSE(there(gone)) << gone;
    for (const char* kept : {"other.png.part", "read.png.part", "1.png", "2.png"}) EXPECT_TRUE(there(kept)) << kept;
}

// A claim that its writer has moved to its place by its name, or deleted by its name, while it still held it is no
// longer the writer's: another writer that has made the claim anew and holds it keeps it when the first one's program
// ends before it closed its file. A claim that became its tile through its handle and was closed is nothing to the end.
TEST(LinuxRuntime, AnEndLeavesAClaimThatAnotherMadeAnewAfterItsWriterMovedOrDeletedItsOwn) {
    const TempFolder folder;
    const auto path = [&](const char* name) { return ToUtf16((folder / name).string()); };
    const auto open = [&](const char* name) {
        return OpenFile(CreateFileW(path(name).c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_DELETE, nullptr,
                                    OPEN_ALWAYS, 0, nullptr));
    };
    // The child reports through the first pipe that its files have left their names, and the
    // parent answers through the second that it has made them anew. This fixes the order in which
    // the two processes act.
    int moved[2];
    int made[2];
    ASSERT_EQ(pipe(moved), 0);
    ASSERT_EQ(pipe(made), 0);
    const pid_t ending = fork();
    if (ending == 0) {
        OpenFile published(CreateFileW(path("1.png.part").c_str(), GENERIC_WRITE | DELETE,
                                       FILE_SHARE_READ | FILE_SHARE_DELETE, nullptr, OPEN_ALWAYS, 0, nullptr));
        const bool renamed = published && RenameThrough(published.get(), path("1.png").c_str(), true);
        // This handle is closed before the end, unlike the two below, so nothing that was noted
        // for it may still count when the end comes.
        published.reset();
        const OpenFile bundle = open("0_0.bundle.part");
        const OpenFile tile = open("0.png.part");
        // The last two steps go by name while the child still holds both files. Its handles then
        // refer to a moved file and a deleted one, no longer to what may appear under the old
        // names.
        const bool done = renamed && bundle && tile &&
                          MoveFileExW(path("0_0.bundle.part").c_str(), path("0_0.bundle").c_str(), 0) &&
                          DeleteFileW(path("0.png.part").c_str());
        // A failed preparation is reported as 0, so the parent stops at its check of the step
        // instead of going on.
        char step = done ? 1 : 0;
        static_cast<void>(write(moved[1], &step, 1));
        // Blocks until the parent holds its own files under the two names; only then does the end
        // run into them.
        static_cast<void>(read(made[0], &step, 1));
        DeleteDraftsAndLocksForEnd();
        _exit(done ? 0 : 1);
    }
    char step = 0;
    ASSERT_EQ(read(moved[0], &step, 1), 1);
    ASSERT_EQ(step, 1);
    // OPEN_ALWAYS makes new files here, since the child has freed both names. They stay open while
    // the child ends, as another writer's would.
    const OpenFile bundle = open("0_0.bundle.part");
    const OpenFile tile = open("0.png.part");
    ASSERT_TRUE(bundle && tile);
    // Sent after both files are open, or the child could end before there was anything to spare.
    ASSERT_EQ(write(made[1], &step, 1), 1);
    int status = 0;
    ASSERT_EQ(waitpid(ending, &status, 0), ending);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    for (const int end : {moved[0], moved[1], made[0], made[1]}) close(end);
    // Besides the two new claims, the files that the child moved into place must remain: one moved
    // by name, one through its handle.
    for (const char* kept : {"0_0.bundle.part", "0.png.part", "0_0.bundle", "1.png"})
        EXPECT_TRUE(std::filesystem::exists(folder / kept)) << kept;
}

// Onto another file system a file is copied into a draft of the mover's own, which takes the file's name when it is
// whole. A mover killed in the middle, here for writing more than it may, leaves that draft, which is known as one and
// which the next cleanup of the folder removes.
TEST(LinuxRuntime, AMoveOntoAnotherFileSystemThatIsCutShortLeavesADraftThatTheCleanupRemoves) {
    const TempFolder source_folder;
    std::string target_template = "/dev/shm/oxar-move-XXXXXX";
    struct stat source_system {};
    struct stat target_system {};
    // Equal device numbers mean one file system, on which a move needs no copy and the test would
    // show nothing.
    if (!mkdtemp(target_template.data()) || stat(source_folder.Path().c_str(), &source_system) != 0 ||
        stat(target_template.c_str(), &target_system) != 0 || source_system.st_dev == target_system.st_dev) {
        rmdir(target_template.c_str());
        GTEST_SKIP() << "no second file system in /dev/shm";
    }
    const std::filesystem::path target_folder = target_template;
    // Removes the folder also when an ASSERT below returns early.
    const ScopeExit remove_target([&] { std::filesystem::remove_all(target_folder); });
    constexpr size_t kSize = 1 << 20;
    WriteBytes(source_folder / "0.png", std::string(kSize, 'x'));
    const std::u16string from = ToUtf16((source_folder / "0.png").string());
    const std::u16string to = ToUtf16((target_folder / "0.png").string());

    const pid_t mover = fork();
    if (mover == 0) {
        // The file has 1048576 bytes and the child may write 65536 to a file, so the copy is
        // stopped after a sixteenth. The limit is set after the fork and does not touch the
        // parent.
        constexpr rlim_t kMostBytes = 64 << 10;
        const rlimit most{kMostBytes, kMostBytes};
        setrlimit(RLIMIT_FSIZE, &most);
        // The default action of this signal ends the process. Were it ignored, as a child can
        // inherit it, the write would merely fail and the mover would live on to tidy up.
        signal(SIGXFSZ, SIG_DFL);
        MoveFileExW(from.c_str(), to.c_str(), MOVEFILE_COPY_ALLOWED);
        _exit(0);
    }
    int status = 0;
    ASSERT_EQ(waitpid(mover, &status, 0), mover);
    // Death by this very signal shows that the copy was cut short while writing. A move that was
    // refused or completed would reach _exit and leave a normal status.
    ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGXFSZ) << status;
    // The source may go only after the copy is whole, so here it must still have its full size.
    EXPECT_EQ(std::filesystem::file_size(source_folder / "0.png"), kSize);
    std::vector<std::string> left;
    for (const auto& entry : std::filesystem::directory_iterator(target_folder))
        left.push_back(entry.path().filename());
    ASSERT_EQ(left.size(), 1U);
    const auto draft = drafts::ParseDraftName<char>(left.front());
    ASSERT_TRUE(draft) << left.front();
    // The name of the draft tells both the file that it was to become and the process that wrote
    // it, which is the child.
    EXPECT_EQ(draft->of, "0.png");
    EXPECT_EQ(drafts::ThreadWriterProcess(draft->writer), static_cast<uint32_t>(mover)) << left.front();

    // The mover has been waited for, so the writer named in the draft no longer lives.
    File::DeleteAbandonedDrafts(ToUtf16(target_folder.string()));
    EXPECT_TRUE(std::filesystem::is_empty(target_folder));
}

TEST(LinuxRuntime, ProcessesThatWriteTheRegistryTogetherLoseNothing) {
    constexpr int kWriters = 3;
    constexpr int kValues = 15;
    // These characters all mean something in the registry's file.
    const auto name = [](int writer, int value) {
        // Each writer has a hundred numbers and uses 15 of them, so names do not meet: the last
        // value of the last writer is 2 * 100 + 14 = 214.
        return ToUtf16("[ü=%41:\n" + std::to_string(writer * 100 + value) + "]");
    };
    HKEY opened = nullptr;
    ASSERT_EQ(RegCreateKeyExW(HKEY_CURRENT_USER, u"Shared", 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &opened, nullptr),
              0);
    const UniqueKey key(opened);

    pid_t writers[kWriters];
    for (int writer = 0; writer < kWriters; ++writer) {
        // The parent gets the child's id and goes on to the next writer. The child gets 0, writes
        // its values through the inherited key and leaves by _exit, so it starts no writers
        // itself.
        if ((writers[writer] = fork()) != 0) continue;
        for (int value = 0; value < kValues; ++value) {
            const std::u16string text = name(writer, value);
            // The value is its own name, so a value that ended up under another name is noticed.
            // The size is in bytes with the terminator: 12 characters for number 214 give (12 + 1)
            // * 2 = 26.
            RegSetValueExW(opened, text.c_str(), 0, REG_SZ, reinterpret_cast<const BYTE*>(text.c_str()),
                           static_cast<DWORD>(text.size() + 1) * 2);
        }
        _exit(0);
    }
    for (int writer = 0; writer < kWriters; ++writer) {
        // Only this one writer is certain to be done. The later ones may still be writing while
        // its values are read.
        waitpid(writers[writer], nullptr, 0);
        for (int value = 0; value < kValues; ++value) {
            // The buffer starts empty for each value, so one that was lost reads as an empty text
            // and fails the comparison.
            WCHAR text[32] = {};
            DWORD size = sizeof text;
            RegQueryValueExW(opened, name(writer, value).c_str(), nullptr, nullptr, reinterpret_cast<BYTE*>(text),
                             &size);
            EXPECT_EQ(ToUtf8(text), ToUtf8(name(writer, value)));
        }
    }
}

TEST(LinuxRuntime, TheClockAndMessageBoxesCanBeReplaced) {
    // Waiting moves the time on without any real delay: it starts at 7, and an hour of 3600000
    // milliseconds later reads 3600007.
    struct FakeClock final : Clock {
        DWORD Ticks() override { return now; }
        void Wait(DWORD milliseconds) override { now += milliseconds; }
        DWORD now = 7;
    } clock;
    ReplaceClock(&clock);
    Sleep(3'600'000);
    EXPECT_EQ(GetTickCount(), 3'600'007U);
    // Gives back the clock that was in place. This has to happen before the test returns, since
    // the fake is a local object.
    EXPECT_EQ(ReplaceClock(nullptr), &clock);

    std::u16string shown;
    // The caption is put before the text, and its own last blank separates the two. The handler
    // writes to a local string, so the former one is put back before that string goes.
    const auto former =
        ReplaceMessageBoxHandler([&](auto text, auto caption, UINT) { shown.append(caption).append(text); });
    MessageBoxW(nullptr, u"text", u"caption ", MB_OK);
    ReplaceMessageBoxHandler(former);
    EXPECT_EQ(shown, u"caption text");
}

// A block of a few megabytes that a worker thread frees is neither a mapping of its own nor handed back at once.
TEST(LinuxRuntime, MemoryThatAThreadFreesStaysWithTheProcess) {
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "the address sanitizer brings an allocator of its own, which has no such settings";
#endif
    KeepFreedMemory();
    constexpr size_t kBlock = size_t{8} << 20;
    std::thread([&] {
        // hblkhd counts the bytes in blocks that have a mapping of their own. By default glibc
        // would give a block of 8 MiB one, and freeing it would return the memory at once.
        const size_t mapped = mallinfo2().hblkhd;
        auto* block = static_cast<char*>(std::malloc(kBlock));
        ASSERT_TRUE(block);
        std::memset(block, 1, kBlock);
        EXPECT_EQ(mallinfo2().hblkhd, mapped);
        // Read after the allocation, so the heap already includes the block; an equal size after
        // the free shows that nothing was trimmed.
        const size_t heap = mallinfo2().arena;
        std::free(block);
        EXPECT_EQ(mallinfo2().arena, heap);
        // The freed block has to be found among the free bytes that the allocator keeps.
        EXPECT_GE(mallinfo2().fordblks, kBlock);
    }).join();
}

// Stays zero and empty when no mapping holds the address.
struct MappingOf {
    uintptr_t start = 0, end = 0;
    std::string permissions, flags;
};

/// The kernel's description of the mapping that holds `address`.
MappingOf FindMapping(const void* address) {
    const auto wanted = reinterpret_cast<uintptr_t>(address);
    std::ifstream smaps("/proc/self/smaps");
    MappingOf mapping;
    bool inside = false;
    for (std::string line; std::getline(smaps, line);) {
        std::istringstream fields(line);
        uintptr_t from = 0, to = 0;
        char dash = 0;
        std::string permissions;
        // A mapping begins with a line such as "7f00-7f40 rw-p", its addresses in hexadecimal. The
        // lines of details must not pass for one: "Anonymous:" gives A as a number, but then n
        // stands where the dash should be, and the rest is no number.
        if (fields >> std::hex >> from >> dash >> to >> permissions && dash == '-') {
            // The next mapping begins here, so the flags taken so far belong to the right one and
            // the rest need not be read.
            if (inside) break;
            // The end is the first address behind the mapping.
            inside = from <= wanted && wanted < to;
            if (inside) mapping = {from, to, permissions, {}};
        } else if (inside && line.starts_with("VmFlags:")) {
            mapping.flags = line;
        }
    }
    return mapping;
}

// A worker's heap is writable as a whole and asks for large pages; the main thread's heap is not touched.
TEST(LinuxRuntime, AThreadHeapAsksForLargePages) {
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "the address sanitizer brings an allocator of its own, with no heaps of threads";
#endif
    // On 64-bit systems glibc by default places a thread's heap at a multiple of 64 MiB, its
    // greatest size.
    constexpr uintptr_t kThreadHeap = uintptr_t{64} << 20;
    std::thread([&] {
        PreferLargePagesForThreadHeap();
        void* const block = std::malloc(1);
        // Clearing the low 26 bits of an address in the heap gives its start: 0x7f1234567890
        // becomes 0x7f1234000000.
        const uintptr_t heap = reinterpret_cast<uintptr_t>(block) & ~(kThreadHeap - 1);
        const MappingOf mapping = FindMapping(block);
        std::free(block);
        // The part of a thread's heap that is not yet used normally has no access rights and so is
        // a mapping apart. One writable mapping over the whole range shows that this has changed.
        EXPECT_EQ(mapping.permissions, "rw-p");
        // hg is the kernel's mark for a mapping that was advised to use large pages. The blank
        // keeps the match at the start of a flag.
        EXPECT_NE(mapping.flags.find(" hg"), std::string::npos) << mapping.flags;
        // The kernel may join neighbouring mappings that are alike, so the mapping can be larger
        // than the heap but not smaller.
        EXPECT_LE(mapping.start, heap);
        EXPECT_GE(mapping.end, heap + kThreadHeap);
    }).join();

    // The same call on the main thread must do nothing, as its heap is not one of those aligned
    // blocks.
    PreferLargePagesForThreadHeap();
    void* const block = std::malloc(1);
    const MappingOf main_heap = FindMapping(block);
    std::free(block);
    EXPECT_EQ(main_heap.flags.find(" hg"), std::string::npos) << main_heap.flags;
}

}  // namespace
}  // namespace oxar::test

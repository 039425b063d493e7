/*
 * Checks how the Win32-style file calls answer: which disposition makes, opens or empties a file,
 * when two handles clash, and which error code a refusal leaves. Tests take their paths from
 * ScratchFile and open handles through its Open, held in OpenFile. How long a handle lives matters
 * throughout, since an open one can block deleting, replacing or reopening. LastError is read
 * straight after the call it belongs to, because a later call may replace the code.
 */
#include <atomic>
#include <thread>

#include "platform/os/scratch_file.h"
#include "support/testing.h"

namespace oxar::test {
namespace {

constexpr DWORD kShareAll = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;

TEST(Files, DispositionsDecideBetweenCreatingOpeningAndEmptying) {
    const ScratchFile path;
    EXPECT_FALSE(path.Open(OPEN_EXISTING));
    EXPECT_EQ(LastError(), ERROR_FILE_NOT_FOUND);
    DWORD count = 0;
    // The temporary handle closes at the end of this statement, so the next opens meet a file of 4
    // bytes that this test no longer holds.
    EXPECT_TRUE(WriteFile(path.Open(CREATE_NEW).get(), "tile", 4, &count, nullptr));
    EXPECT_FALSE(path.Open(CREATE_NEW));
    EXPECT_EQ(LastError(), ERROR_FILE_EXISTS);
    {
        const OpenFile file = path.Open(OPEN_ALWAYS, GENERIC_READ);
        // The open succeeds and still leaves a code: it is how a caller learns that OPEN_ALWAYS
        // found the file rather than made it.
        EXPECT_EQ(LastError(), ERROR_ALREADY_EXISTS);
        char bytes[8] = {};
        // Three back from the end of 4 bytes is position 1, so the read asks for 8 bytes and gets
        // the 3 of "ile".
        EXPECT_EQ(SetFilePointer(file.get(), -3, nullptr, FILE_END), 1U);
        EXPECT_TRUE(ReadFile(file.get(), bytes, sizeof bytes, &count, nullptr));
        EXPECT_EQ(std::string(bytes, count), "ile");
        EXPECT_FALSE(WriteFile(file.get(), "x", 1, &count, nullptr));

        // A refused attempt must not empty the file.
        EXPECT_FALSE(path.Open(CREATE_ALWAYS));
        EXPECT_EQ(GetFileSize(file.get(), nullptr), 4U);
    }
    // With the reader closed, the same disposition that was refused above goes through and cuts
    // the 4 bytes to none.
    EXPECT_EQ(GetFileSize(path.Open(CREATE_ALWAYS).get(), nullptr), 0U);
}

TEST(Files, AnOffsetPlacesAReadOrAWrite) {
    const ScratchFile path;
    const OpenFile file = path.Open(CREATE_NEW);
    DWORD count = 0;
    // Splits a 64-bit offset into the two 32-bit halves of OVERLAPPED: 2^32 + 2 becomes Offset 2
    // and OffsetHigh 1. Were the high half lost, "far" would land at 2, on top of "XYZ".
    const auto at = [](uint64_t offset) {
        return OVERLAPPED{.Offset = static_cast<DWORD>(offset), .OffsetHigh = static_cast<DWORD>(offset >> 32)};
    };
    ASSERT_TRUE(WriteFile(file.get(), "tile", 4, &count, nullptr));
    OVERLAPPED place = at(2);
    // The offset overrides the position 4 where the first write ended, so "tile" becomes "tiXYZ".
    ASSERT_TRUE(WriteFile(file.get(), "XYZ", 3, &count, &place));
    EXPECT_EQ(count, 3U);
    // Beyond 4 GiB, where the high half of the offset counts.
    constexpr uint64_t kFar = (uint64_t{1} << 32) + 2;
    place = at(kFar);
    ASSERT_TRUE(WriteFile(file.get(), "far", 3, &count, &place));
    int64_t size = 0;
    ASSERT_TRUE(GetFileSizeEx(file.get(), &size));
    EXPECT_EQ(size, static_cast<int64_t>(kFar + 3));

    char bytes[8] = {};
    place = at(1);
    ASSERT_TRUE(ReadFile(file.get(), bytes, 4, &count, &place));
    EXPECT_EQ(std::string(bytes, count), "iXYZ");
    place = at(kFar + 1);
    // Only two bytes lie between this offset and the end, so the count, not the size of the
    // buffer, tells how much of it is valid.
    ReadFile(file.get(), bytes, sizeof bytes, &count, &place);
    EXPECT_EQ(std::string(bytes, count), "ar");
    place = at(0);
    ASSERT_TRUE(ReadFile(file.get(), bytes, 2, &count, &place));
    EXPECT_EQ(std::string(bytes, count), "ti");
    // What lies between is empty.
    place = at(kFar - 2);
    ASSERT_TRUE(ReadFile(file.get(), bytes, 3, &count, &place));
    // The expected string needs its explicit length, since a C string would end at the first zero
    // byte.
    EXPECT_EQ(std::string(bytes, count), std::string("\0\0f", 3));
}

// An open passes only if each handle's access is covered by the other's sharing, so the check runs
// both ways. In the last two rows the writer shares reading: a reader that shares only reading is
// refused because it does not allow the writer already there, while one that shares both gets in.
TEST(Files, BothHandlesMustAllowWhatTheOtherDoes) {
    constexpr DWORD kBoth = FILE_SHARE_READ | FILE_SHARE_WRITE;
    const struct {
        DWORD first_access, first_sharing, second_access, second_sharing;
        bool opens;
    } cases[] = {
        {GENERIC_WRITE, 0, GENERIC_READ, kBoth, false},
        {GENERIC_READ, kBoth, GENERIC_READ, 0, false},
        {GENERIC_READ, FILE_SHARE_READ, GENERIC_READ, FILE_SHARE_READ, true},
        {GENERIC_READ, FILE_SHARE_READ, GENERIC_WRITE, kBoth, false},
        {GENERIC_WRITE, FILE_SHARE_READ, GENERIC_READ, FILE_SHARE_READ, false},
        {GENERIC_WRITE, FILE_SHARE_READ, GENERIC_READ, kBoth, true},
    };
    for (const auto& c : cases) {
        // The pointer difference is the row's index, so a failure names the case it came from.
        SCOPED_TRACE(&c - cases);
        const ScratchFile path;
        // Must stay open while the second handle is tried; a fresh path for each row keeps the
        // cases apart.
        const OpenFile first = path.Open(CREATE_NEW, c.first_access, c.first_sharing);
        const OpenFile second = path.Open(OPEN_EXISTING, c.second_access, c.second_sharing);
        EXPECT_EQ(LastError(), c.opens ? ERROR_SUCCESS : ERROR_SHARING_VIOLATION);
        EXPECT_EQ(second != nullptr, c.opens);
    }
}

TEST(Files, AHeldFileCanBeNeitherDeletedNorReplaced) {
    const ScratchFile held;
    const ScratchFile other;
    OpenFile file = held.Open(CREATE_NEW);
    other.Open(CREATE_NEW);
    EXPECT_FALSE(DeleteFileW(held));
    EXPECT_EQ(LastError(), ERROR_SHARING_VIOLATION);
    EXPECT_FALSE(MoveFileExW(other, held, MOVEFILE_REPLACE_EXISTING));

    file.reset();
    // The file is free now but still exists, so a move without the replace flag fails for that
    // reason alone.
    EXPECT_FALSE(MoveFileExW(other, held, 0));
    EXPECT_TRUE(MoveFileExW(other, held, MOVEFILE_REPLACE_EXISTING));
    EXPECT_EQ(GetFileAttributesW(other), INVALID_FILE_ATTRIBUTES);
    EXPECT_TRUE(DeleteFileW(held));
}

TEST(Files, AHandleWithDeleteAccessRenamesItsOwnFile) {
    const ScratchFile draft;
    const ScratchFile tile;
    const ScratchFile other;
    // DELETE among the access rights is what permits a rename through the handle.
    const OpenFile held =
        draft.Open(CREATE_NEW, GENERIC_READ | GENERIC_WRITE | DELETE, FILE_SHARE_READ | FILE_SHARE_DELETE);
    DWORD count = 0;
    ASSERT_TRUE(WriteFile(held.get(), "tile", 4, &count, nullptr));
    WriteNew(tile, "old");
    EXPECT_FALSE(RenameThrough(held.get(), tile, false));
    EXPECT_EQ(LastError(), ERROR_ALREADY_EXISTS);
    {
        // A reader that does not let the file go keeps it from being replaced.
        const OpenFile reader = tile.Open(OPEN_EXISTING, GENERIC_READ, FILE_SHARE_READ);
        EXPECT_FALSE(RenameThrough(held.get(), tile, true));
        EXPECT_EQ(LastError(), ERROR_ACCESS_DENIED);
    }
    EXPECT_TRUE(RenameThrough(held.get(), tile, true));
    EXPECT_EQ(SizeOf(draft), INVALID_FILE_SIZE);
    // Four bytes show that the draft's content now stands under this name, in place of the three
    // of "old".
    EXPECT_EQ(SizeOf(tile), 4U);
    // The handle goes on from its new name.
    EXPECT_TRUE(RenameThrough(held.get(), other, true));
    EXPECT_EQ(SizeOf(tile), INVALID_FILE_SIZE);
    EXPECT_EQ(SizeOf(other), 4U);
}

TEST(Files, AttributesTellSizeAndKindEvenOfAFileHeldWithoutSharing) {
    const ScratchFile path;
    WIN32_FILE_ATTRIBUTE_DATA data{};
    EXPECT_FALSE(GetFileAttributesExW(path, GetFileExInfoStandard, &data));
    EXPECT_EQ(LastError(), ERROR_FILE_NOT_FOUND);

    const OpenFile held = path.Open(CREATE_NEW);
    DWORD count = 0;
    ASSERT_TRUE(WriteFile(held.get(), "tile!", 5, &count, nullptr));
    // Asked by path while the handle is still open, so the answer has to come without a sharing
    // violation.
    ASSERT_TRUE(GetFileAttributesExW(path, GetFileExInfoStandard, &data));
    EXPECT_EQ(data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY, 0U);
    EXPECT_EQ(data.nFileSizeHigh, 0U);
    EXPECT_EQ(data.nFileSizeLow, 5U);
    // Making a file that is there fails the same way, whoever holds it.
    EXPECT_FALSE(path.Open(CREATE_NEW, GENERIC_READ, kShareAll));
    EXPECT_EQ(LastError(), ERROR_FILE_EXISTS);

    const ScratchFile folder;
    ASSERT_TRUE(CreateDirectoryW(folder, nullptr));
    ASSERT_TRUE(GetFileAttributesExW(folder, GetFileExInfoStandard, &data));
    EXPECT_NE(data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY, 0U);
    EXPECT_TRUE(RemoveDirectoryW(folder));
}

TEST(Files, ALockFileHasOneHolderAtATime) {
    const ScratchFile path;
    std::atomic<int> holders = 0;
    std::atomic<int> turns = 0;
    std::vector<std::thread> threads(4);
    for (std::thread& thread : threads) {
        thread = std::thread([&] {
            for (int attempt = 0; attempt < 300; ++attempt) {
                // Sharing nothing turns away a second open while the lock is held. The file
                // vanishes when its holder closes it, so the next holder makes it anew, which is
                // why the disposition is OPEN_ALWAYS.
                const OpenFile lock = path.Open(OPEN_ALWAYS, GENERIC_WRITE, 0, FILE_FLAG_DELETE_ON_CLOSE);
                // A refused thread just spends the attempt, so the 4 × 300 attempts promise no
                // fixed number of turns; the test asks only for more than none.
                if (!lock) continue;
                EXPECT_EQ(++holders, 1);
                ++turns;
                std::this_thread::yield();
                // Must come before the lock is closed at the end of the loop body, or the next
                // holder could enter and count 2.
                --holders;
            }
        });
    }
    for (std::thread& thread : threads) thread.join();
    EXPECT_GT(turns, 0);
    EXPECT_EQ(GetFileAttributesW(path), INVALID_FILE_ATTRIBUTES);
}

TEST(Files, FoldersAreMadeOneLevelAtATimeAndRemovedOnlyWhenEmpty) {
    const ScratchFile folder;
    const std::u16string inner = std::u16string(folder) + u"\\Größe";
    EXPECT_FALSE(CreateDirectoryW(inner.c_str(), nullptr));
    // A missing parent gives a different code from a missing file, which is ERROR_FILE_NOT_FOUND.
    EXPECT_EQ(LastError(), ERROR_PATH_NOT_FOUND);
    ASSERT_TRUE(CreateDirectoryW(folder, nullptr) && CreateDirectoryW(inner.c_str(), nullptr));
    EXPECT_TRUE(GetFileAttributesW(inner.c_str()) & FILE_ATTRIBUTE_DIRECTORY);
    EXPECT_FALSE(folder.Open(OPEN_EXISTING, GENERIC_READ));
    EXPECT_FALSE(RemoveDirectoryW(folder));
    EXPECT_EQ(LastError(), ERROR_DIR_NOT_EMPTY);
    // The operands run left to right: the inner folder has to go first, or the outer one is not
    // empty.
    EXPECT_TRUE(RemoveDirectoryW(inner.c_str()) && RemoveDirectoryW(folder));
}

}  // namespace
}  // namespace oxar::test

#include "platform/quire/cache_lock.h"

#include <gmock/gmock.h>

#include <filesystem>
#include <set>

#include "support/files.h"

namespace oxar::test {
namespace {

TEST(AbandonedCacheDrafts, GoWithTheLocksBesideThemWhileWhatAWriterHoldsStays) {
    const TempFolder scratch;
    const FileSystemPath folder(scratch.Path().u16string());
    for (const char* name : {"1.png.part", "2.jpg.part", "2.jpg.lock", "3.png.lock", "0_0.bundle.part",
                             "4.png.9-9.part", "notes.part", "5.png"}) {
        WriteBytes(scratch / name, "bytes");
    }
    TileClaim writer(folder / u"1.png");
    ASSERT_EQ(writer.Take(), S_OK);
    // A cooker of one tile holds its draft and the lock beside it.
    TileClaim cooker_claim(folder / u"6.png");
    ASSERT_EQ(cooker_claim.Take(), S_OK);
    CacheLock cooker_lock;
    ASSERT_EQ(cooker_lock.Acquire(folder / u"6.png.lock"), S_OK);

    DeleteAbandonedCacheDrafts(folder);
    std::set<std::string> left;
    for (const auto& entry : std::filesystem::directory_iterator(scratch.Path())) left.insert(entry.path().filename());
    // A lock alone keeps cookers off its tile.
    EXPECT_EQ(left,
              (std::set<std::string>{"1.png.part", "3.png.lock", "5.png", "6.png.lock", "6.png.part", "notes.part"}));
}

// A deleter removes a row folder once it is empty, also between another writer's making it and claiming a tile there.
TEST(TileClaim, TakesATileWhoseRowFolderIsGone) {
    const TempFolder scratch;
    const FileSystemPath tile = FileSystemPath(scratch.Path().u16string()) / u"7" / u"3.png";
    TileClaim claim(tile);
    ASSERT_EQ(claim.Take(), S_OK);
    ASSERT_TRUE(claim.Draft().Write("tile", 4));
    ASSERT_EQ(claim.Publish(tile), S_OK);
    EXPECT_EQ(ReadBytes(scratch / "7/3.png"), "tile");
}

}  // namespace
}  // namespace oxar::test

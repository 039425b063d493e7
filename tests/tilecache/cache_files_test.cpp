/*
 * Tests the files of a tile cache from the bundle down to single pixels. The bundle tests write
 * tiles through the COM table or through CacheUtils::TilesTable, then compare what readers get and
 * what bytes lie on disk, also after damage, a killed writer or a rewriting. Those that open their
 * own TilesTable on the fixture's bundle close the fixture's table first. The later tests follow
 * one tile through the byte sinks, the image writer and the clipping and merging functions, and
 * end with the cache's configuration file.
 */
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <atomic>
#include <chrono>
#include <csignal>
#include <functional>
#include <map>
#include <random>
#include <set>
#include <thread>

#include "platform/egress/image_io.h"
#include "tilecache/byte_sinks.h"
#include "tilecache/cooker_fixture.h"

namespace oxar::test {
namespace {

namespace fs = std::filesystem;

class Bundle : public testing::Test {
protected:
    // The bounds come as first and last column, then first and last row, so the bundle holds
    // columns 128 to 255 and rows 256 to 383. Each test starts with this empty bundle already on
    // disk and open in table_.
    Bundle() { EXPECT_OK(table_->Create(name_, nullptr, 128, 255, 256, 383)); }

    std::string Tile(int32_t row, int32_t column) const {
        return BytesIn(Get(table_, &ITilesTable::GetTile, row, column));
    }
    // Open takes the first row before the first column, the reverse of the order in Create, and
    // the file's name has them in Open's order too.
    HRESULT Reopen(VARIANT_BOOL read_only = VARIANT_FALSE) { return table_->Open(name_, 256, 128, read_only); }

    TempFolder folder_;
    BString name_{ToUtf16(folder_.Path().string())};
    fs::path file_ = folder_ / "256_128.bundle";
    ComPtr<ITilesTable> table_ = Create<ITilesTable>(CLSID_TilesTable);
};

TEST_F(Bundle, KeepsTilesWithinItsBoundsAndGoesWithTheLastOne) {
    ASSERT_OK(table_->PutTile(256, 129, BlobOf("first")));
    ASSERT_OK(table_->PutTile(383, 255, BlobOf("replaced")));
    ASSERT_OK(table_->PutTile(383, 255, BlobOf("last")));
    // Row 384 is one past the end. Without a check of the bounds its place, 128 rows down in
    // column 128, would be that of row 256 in column 129, where "first" lies.
    EXPECT_RESULT(E_FAIL, table_->PutTile(384, 128, BlobOf("would be the record of the first")));
    EXPECT_RESULT(E_FAIL, table_->DeleteTile(nullptr, 0, 384, 128));
    // These smaller bounds start at the same row and column and so lead to the same file name.
    // Create refuses a file that exists rather than replace it.
    EXPECT_RESULT(E_FAIL, table_->Create(name_, nullptr, 128, 129, 256, 257));
    // Bytes 8 to 23 of the header are four little-endian integers: first row 256, last row 383,
    // first column 128, last column 255. The length is given because the text contains zero bytes.
    EXPECT_EQ(ReadBytes(file_).substr(8, 16), std::string("\0\1\0\0\x7F\1\0\0\x80\0\0\0\xFF\0\0\0", 16));

    // A new object has nothing in memory, so the tiles found below must come from the file.
    table_ = Create<ITilesTable>(CLSID_TilesTable);
    ASSERT_OK(Reopen(VARIANT_TRUE));
    // Records are numbered down the columns in steps of 4: one row down is 1 * 4 = 4, and one
    // column across is 128 rows * 4 = 512.
    EXPECT_EQ(Get(table_, &ITilesTable::GetRecordId, 257, 128), 4);
    EXPECT_EQ(Get(table_, &ITilesTable::GetRecordId, 256, 129), 512);
    // The tile outside the bounds and the one that was never written both add nothing to the text,
    // and the tile written twice gives its second content.
    EXPECT_EQ(Tile(256, 129) + Tile(384, 128) + Tile(300, 200) + Tile(383, 255), "firstlast");
    EXPECT_RESULT(E_FAIL, table_->PutTile(256, 128, BlobOf("read-only")));
    // The table's placeholders change nothing, in memory or on disk.
    const std::string before = ReadBytes(file_);
    EXPECT_OK(table_->NoOperation1());
    EXPECT_OK(table_->NoOperation2());
    EXPECT_EQ(Get(table_, &ITilesTable::GetZeroCount), 0);
    EXPECT_EQ(Get(table_, &ITilesTable::ReportTrue, 384, 128, 0), VARIANT_TRUE);
    EXPECT_EQ(Tile(256, 129) + Tile(383, 255), "firstlast");
    EXPECT_TRUE(ReadBytes(file_) == before);

    ASSERT_OK(Reopen());
    EXPECT_OK(table_->DeleteTile(nullptr, 0, 256, 129));
    // A second deletion fails as long as the bundle still has a file, here because another tile
    // remains.
    EXPECT_RESULT(E_FAIL, table_->DeleteTile(nullptr, 0, 256, 129));
    EXPECT_OK(table_->DeleteTile(nullptr, 0, 383, 255));
    // Deleting the last tile removes the file as well. From then on a deletion succeeds with
    // nothing to do, while a tile can't be put until a bundle is created again.
    EXPECT_TRUE(fs::is_empty(folder_.Path()));
    EXPECT_OK(table_->DeleteTile(nullptr, 0, 383, 255));
    EXPECT_RESULT(E_FAIL, table_->PutTile(256, 128, BlobOf("no file")));
}

TEST_F(Bundle, AFailureIsAnsweredWithoutErrorInformation) {
    // The call under test runs first, as the argument, so GetErrorInfo picks up what that call
    // left on this thread. Picking it up also clears it, so one call's error can't be counted
    // against the next.
    const auto errors_after = [](HRESULT result) {
        ComPtr<IErrorInfo> error;
        GetErrorInfo(0, error.Put());
        return std::pair(result, error != nullptr);
    };
    const BString elsewhere(u"/no/such/folder");
    const std::pair failed_silently(E_FAIL, false);
    EXPECT_EQ(errors_after(table_->PutTile(384, 128, BlobOf("outside"))), failed_silently);
    ComPtr<IMemoryBlobStream> tile;
    EXPECT_EQ(errors_after(table_->GetTile(256, 128, tile.Put())), failed_silently);
    EXPECT_EQ(errors_after(table_->Create(name_, nullptr, 128, 255, 256, 383)), failed_silently);
    EXPECT_EQ(errors_after(table_->Create(elsewhere, nullptr, 128, 255, 256, 383)), failed_silently);
    EXPECT_EQ(errors_after(table_->Open(elsewhere, 256, 128, VARIANT_TRUE)), failed_silently);
    // From here on the file is too short to be a bundle, so both the opening and the deletion
    // after it have to fail.
    WriteBytes(file_, "damaged");
    EXPECT_EQ(errors_after(Reopen()), failed_silently);
    EXPECT_EQ(errors_after(table_->DeleteTile(nullptr, 0, 256, 128)), failed_silently);
}

TEST_F(Bundle, AHalfWrittenRecordIsCutOffAndDamageIsNeverTakenForATile) {
    ASSERT_OK(table_->PutTile(256, 128, BlobOf("a whole tile")));
    // The file is changed behind the table's back from here on, so the table must not have it
    // open.
    table_->Close();
    const std::string whole = ReadBytes(file_);
    WriteBytes(file_, whole + "half a reco");
    // Opening for writing is what cuts off the tail: the 11 bytes added above are gone once the
    // table is closed again.
    ASSERT_OK(Reopen());
    table_->Close();
    EXPECT_TRUE(ReadBytes(file_) == whole);

    // The index follows a header of 32 bytes with 8 bytes for each tile, and the entry of row 256,
    // column 128 is the first.
    constexpr size_t kIndex = 32;
    // The only record lies at the end of the file: 12 bytes of its own and the 12 bytes of "a
    // whole tile" make 24.
    const size_t record = whole.size() - 24;
    // Three files are cut short: to nothing, to 1000 bytes, which end within the index, and by the
    // last byte of the tile.
    std::vector<std::string> damaged = {"", whole.substr(0, 1000), whole.substr(0, whole.size() - 1)};
    for (const size_t at :
         {size_t{0}, size_t{9}, size_t{26}, kIndex, kIndex + 7, record, record + 7, record + 8, whole.size() - 1}) {
        // Flips one bit in a copy of the whole file. The places are three in the header, the first
        // and last byte of the tile's index entry, and four in its record, the last of them the
        // tile's final byte.
        damaged.emplace_back(whole)[at] ^= 0x40;
    }
    for (const std::string& bytes : damaged) {
        WriteBytes(file_, bytes);
        CacheUtils::TilesTable reader;
        const HRESULT opened = reader.Open(name_, 256, 128, true);
        // Damage may show on opening or only when the tile is read. Either will do, but one of
        // them must fail.
        EXPECT_RESULT(E_FAIL, FAILED(opened) ? opened : reader.QueryTile(256, 128, BlobOf("")));
        EXPECT_RESULT(E_FAIL, Reopen());
        // A writer that refuses a damaged bundle must also leave it as it is, unlike the
        // half-written tail above, which it cuts off.
        EXPECT_TRUE(ReadBytes(file_) == bytes);
    }
}

TEST_F(Bundle, AReaderFindsABundleThatIsBeingMadeAbsentOrEmptyButNeverInUse) {
    // The fixture would otherwise have the file open itself while the maker removes and creates
    // it.
    table_->Close();
    std::atomic<bool> making = true;
    std::thread maker([&] {
        for (int round = 0; round < 2000; ++round) {
            fs::remove(file_);
            // Destroyed at the end of each round, so the next round removes a bundle that its
            // maker has let go of.
            CacheUtils::TilesTable bundle;
            bundle.Create(name_, {128, 256, 255, 383});
        }
        making = false;
    });
    // A set, because the loop below may fail a great many times with the same few messages.
    std::set<std::u16string> failures;
    while (making) {
        CacheUtils::TilesTable reader;
        if (FAILED(reader.Open(name_, 256, 128, true))) failures.insert(ErrorText());
    }
    // Joined before anything is checked, so the thread has ended before the variables it refers to
    // go out of scope.
    maker.join();
    for (const std::u16string& failure : failures)
        EXPECT_EQ(failure.find(u"in use"), std::u16string::npos) << ToUtf8(failure);
}

TEST_F(Bundle, GapsAreTakenBackOnceTheyOutweighTheTiles) {
    table_->Close();
    WriteBytes(fs::path(file_) += ".part", "left by a rewriting that was killed");
    CacheUtils::TilesTable writer;
    ASSERT_OK(writer.Open(name_, 256, 128, false));
    // Opening for writing clears away the unfinished copy, which was never put in the bundle's
    // place.
    EXPECT_FALSE(fs::exists(fs::path(file_) += ".part"));
    ASSERT_OK(writer.InsertTile(300, 200, BlobOf("small")));
    ASSERT_OK(writer.InsertTile(256, 128, BlobOf(std::string(1000, 'a'))));
    ASSERT_OK(writer.Flush());
    // The measure for the sizes below: header and index, then 12 + 5 bytes for "small" and 12 +
    // 1000 for the large tile, 1029 bytes of records in all.
    const std::string without_gaps = ReadBytes(file_);

    CacheUtils::TilesTable reader;
    ASSERT_OK(reader.Open(name_, 256, 128, true));
    const auto tile_of = [](CacheUtils::TilesTable& bundle, int32_t row, int32_t column) {
        const auto blob = BlobOf("");
        return SUCCEEDED(bundle.QueryTile(row, column, blob)) ? BytesIn(blob) : "missing";
    };
    // The first gap is smaller than the tiles, and so is it with a tile more for a writer that comes later and
    // has to find what the tiles before it take; the second gap makes the gaps larger.
    ASSERT_OK(writer.InsertTile(256, 128, BlobOf(std::string(1000, 'b'))));
    ASSERT_OK(writer.Flush());
    // The replaced record stays behind as a gap of 1012 bytes, less than the 1029 bytes of the
    // tiles in use, so the new record is only added at the end.
    EXPECT_EQ(fs::file_size(file_), without_gaps.size() + 1012);
    writer.Close();
    // The writer that opens the bundle now knows of the gap only through the file. With "x" the
    // tiles take 1029 + 13 = 1042 bytes, still more than the gap's 1012.
    ASSERT_OK(writer.Open(name_, 256, 128, false));
    ASSERT_OK(writer.InsertTile(300, 201, BlobOf("x")));
    ASSERT_OK(writer.Flush());
    EXPECT_EQ(fs::file_size(file_), without_gaps.size() + 1012 + 13);
    ASSERT_OK(writer.InsertTile(256, 128, BlobOf(std::string(1000, 'c'))));
    ASSERT_OK(writer.Flush());
    // Two gaps, 2024 bytes, outweigh 1042 bytes of tiles, so the flush writes the bundle anew.
    // Only the 13 bytes of "x" remain on top of the first size.
    EXPECT_EQ(fs::file_size(file_), without_gaps.size() + 13);
    // A reader that had the bundle open reads on in the file that was replaced.
    EXPECT_EQ(tile_of(reader, 256, 128), std::string(1000, 'c'));
    EXPECT_FALSE(fs::exists(fs::path(file_) += ".part"));

    ASSERT_OK(writer.DeleteTile(256, 128));
    ASSERT_OK(writer.InsertTile(383, 255, BlobOf("after")));
    ASSERT_OK(writer.Flush());
    // The deletion leaves a gap of 1012 bytes against 13 + 17 + 17 = 47 bytes of tiles, so this
    // flush rewrites the bundle too. The large tile's record is gone, and "x" and "after" have
    // been added.
    EXPECT_EQ(fs::file_size(file_), without_gaps.size() - 1012 + 13 + 17);
    CacheUtils::TilesTable later_reader;
    ASSERT_OK(later_reader.Open(name_, 256, 128, true));
    EXPECT_EQ(tile_of(later_reader, 300, 200) + tile_of(later_reader, 383, 255) + tile_of(later_reader, 256, 128),
              "smallaftermissing");
    // After a rewriting the writer has to go on in the new file. The later reader, which opened
    // that one, sees the tile without a flush.
    ASSERT_OK(writer.InsertTile(256, 129, BlobOf("writes on")));
    EXPECT_EQ(tile_of(later_reader, 256, 129), "writes on");
}

/// Tiles in render blocks of 8 x 8, row by row in each, as a build writes them: the index entries of a block lie in
/// several pages of a bundle this large.
class HeldBundle : public Bundle {
protected:
    static constexpr int32_t kBlocks = 6;
    static constexpr TileRange kBounds{128, 256, 255, 383};

    static std::string TileBytes(size_t place) {
        // The length runs from 1 to 23 and the letter from a to z, so neighbours differ in both.
        // Place 25, for instance, gives three times "z". The bytes depend on the place alone,
        // which lets another writer produce them again.
        return std::string(1 + place % 23, static_cast<char>('a' + place % 26));
    }

    /// The tiles of each block in the order in which they are written.
    static std::vector<std::vector<std::pair<int32_t, int32_t>>> Blocks() {
        std::vector<std::vector<std::pair<int32_t, int32_t>>> blocks;
        // Blocks run from left to right and then down. Block 7 is in the second row and second
        // column of blocks, so its tiles start at row 256 + 8 = 264 and column 128 + 8 = 136.
        for (int32_t block = 0; block < kBlocks * kBlocks; ++block) {
            auto& tiles = blocks.emplace_back();
            for (int32_t row = 0; row < 8; ++row) {
                for (int32_t column = 0; column < 8; ++column)
                    tiles.emplace_back(256 + block / kBlocks * 8 + row, 128 + block % kBlocks * 8 + column);
            }
        }
        return blocks;
    }

    /// Writes the blocks' tiles that are missing, each block held or each tile on its own, and tells `after_block`
    /// how many blocks are written.
    static HRESULT WriteMissing(CacheUtils::TilesTable& bundle, bool holds,
                                const std::function<void(int)>& after_block = {}) {
        size_t place = 0;
        int written = 0;
        for (const auto& block : Blocks()) {
            if (holds) bundle.HoldWrites();
            for (const auto& [row, column] : block) {
                if (bundle.Exists(row, column)) {
                    // A tile that is already there still takes up its place. Otherwise the tiles
                    // after it would get other bytes than in a bundle written in one go, and the
                    // comparisons of whole files would fail.
                    ++place;
                    continue;
                }
                OXAR_RETURN_IF_FAILED(bundle.InsertTile(row, column, BlobOf(TileBytes(place++))));
            }
            OXAR_RETURN_IF_FAILED(bundle.WriteHeld());
            // Told only after WriteHeld has succeeded, so a block that was told of has left the
            // writer's memory.
            if (after_block) after_block(++written);
        }
        return bundle.MarkAsDone() ? S_OK : E_FAIL;
    }

    /// The bytes of a bundle that one writer wrote whole.
    static std::string WholeBundle(bool holds) {
        // Declared before the writer, so the writer is destroyed and lets go of its file before
        // the folder goes.
        TempFolder elsewhere;
        CacheUtils::TilesTable writer;
        EXPECT_OK(writer.Create(ToUtf16(elsewhere.Path().string()), kBounds));
        EXPECT_OK(WriteMissing(writer, holds));
        return ReadBytes(elsewhere / "256_128.bundle");
    }
};

TEST_F(HeldBundle, HeldTilesReachReadersTogetherInTheBytesOfTilesWrittenOneByOne) {
    table_->Close();
    CacheUtils::TilesTable writer;
    ASSERT_OK(writer.Open(name_, 256, 128, false));
    ASSERT_OK(writer.InsertTile(383, 255, BlobOf("before")));
    CacheUtils::TilesTable reader;
    ASSERT_OK(reader.Open(name_, 256, 128, true));
    const auto tile_of = [](CacheUtils::TilesTable& bundle, int32_t row, int32_t column) {
        const auto blob = BlobOf("");
        return SUCCEEDED(bundle.QueryTile(row, column, blob)) ? BytesIn(blob) : "missing";
    };

    writer.HoldWrites();
    const auto blocks = Blocks();
    for (size_t place = 0; place < blocks[0].size(); ++place) {
        const auto [row, column] = blocks[0][place];
        // Place 2 is row 256, column 130. It gets other bytes first and its own after the loop, so
        // a tile is replaced while both versions are still held.
        ASSERT_OK(writer.InsertTile(row, column, BlobOf(place == 2 ? "replaced" : TileBytes(place))));
    }
    ASSERT_OK(writer.InsertTile(256, 130, BlobOf(TileBytes(2))));
    ASSERT_OK(writer.DeleteTile(383, 255));
    // The writer finds what it holds, readers what was there before.
    EXPECT_EQ(tile_of(writer, 256, 130) + tile_of(writer, 263, 135) + tile_of(writer, 383, 255),
              TileBytes(2) + TileBytes(63) + "missing");
    EXPECT_EQ(tile_of(reader, 256, 130) + tile_of(reader, 263, 135) + tile_of(reader, 383, 255),
              "missingmissingbefore");
    ASSERT_OK(writer.WriteHeld());
    EXPECT_EQ(tile_of(reader, 256, 130) + tile_of(reader, 263, 135) + tile_of(reader, 383, 255),
              TileBytes(2) + TileBytes(63) + "missing");
    // Tiles that take much memory are written at once.
    const std::string large(40000, 'L');
    writer.HoldWrites();
    ASSERT_OK(writer.InsertTile(383, 254, BlobOf("small")));
    ASSERT_OK(writer.InsertTile(383, 255, BlobOf(large)));
    // The small tile was held when the large one came, and readers find both before WriteHeld is
    // called. The small one has to go out too, or the records would not keep their order.
    EXPECT_EQ(tile_of(reader, 383, 254) + tile_of(reader, 383, 255), "small" + large);
    ASSERT_OK(writer.WriteHeld());

    // The same steps follow in the same order without any hold, replacing and deleting included,
    // because the two files are compared byte by byte and not just tile by tile.
    TempFolder elsewhere;
    CacheUtils::TilesTable plain;
    ASSERT_OK(plain.Create(ToUtf16(elsewhere.Path().string()), kBounds));
    ASSERT_OK(plain.InsertTile(383, 255, BlobOf("before")));
    for (size_t place = 0; place < blocks[0].size(); ++place) {
        const auto [row, column] = blocks[0][place];
        ASSERT_OK(plain.InsertTile(row, column, BlobOf(place == 2 ? "replaced" : TileBytes(place))));
    }
    ASSERT_OK(plain.InsertTile(256, 130, BlobOf(TileBytes(2))));
    ASSERT_OK(plain.DeleteTile(383, 255));
    ASSERT_OK(plain.InsertTile(383, 254, BlobOf("small")));
    ASSERT_OK(plain.InsertTile(383, 255, BlobOf(large)));
    // The first block is there already in both bundles, so the other 35 are written, here one by
    // one and in the next line held.
    ASSERT_OK(WriteMissing(plain, false));
    ASSERT_OK(WriteMissing(writer, true));
    EXPECT_TRUE(ReadBytes(file_) == ReadBytes(elsewhere / "256_128.bundle"));
}

TEST_F(HeldBundle, AWriterKilledWhileItWritesHeldTilesLeavesWhatTheNextOneEndsAsThoughNoneHadBeenKilled) {
    table_->Close();
    const std::string calm = WholeBundle(false);
    // How long a writer takes over a block, to spread the kills over.
    const auto start = std::chrono::steady_clock::now();
    // Serves twice: it shows that held writing gives the same bytes when nobody interferes, and
    // its duration is the measure for the pauses before the kills.
    ASSERT_TRUE(WholeBundle(true) == calm);
    const double block_time =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count() / (kBlocks * kBlocks);

    // The fixed seed repeats the same choices in each run, though the moment of a kill still
    // depends on the machine.
    std::mt19937 random(15);
    for (int round = 0; round < 12; ++round) {
        // Create refuses an existing file, so what the last round left has to go first.
        fs::remove(file_);
        // The writer tells of each block it has written and stops two blocks after the one awaited, so the kill lands
        // within its writing however slowly either process runs.
        const int awaited = std::uniform_int_distribution(1, kBlocks * kBlocks - 3)(random);
        // At most 33 + 2 = 35 of the 36 blocks, so the child never gets to the end and never marks
        // the bundle as done.
        const int last = awaited + 2;
        std::array<int, 2> told_of{};
        ASSERT_EQ(pipe(told_of.data()), 0);
        const pid_t child = fork();
        if (child == 0) {
            // The child only writes to the pipe and the parent only reads from it, so each closes
            // the end it has no use for.
            close(told_of[0]);
            const auto after_block = [&](int written) {
                const char byte = 0;
                // One byte stands for one written block. After the last one the child waits in a
                // loop, since pause returns whenever a signal has been handled.
                if (write(told_of[1], &byte, 1) != 1) _exit(1);
                while (written == last) pause();
            };
            CacheUtils::TilesTable writer;
            // _exit ends the child without unwinding the stack or running exit handlers. A normal
            // end would run the test program's clean-up a second time, in the copy of the parent.
            _exit(SUCCEEDED(writer.Create(name_, kBounds)) && SUCCEEDED(WriteMissing(writer, true, after_block)) ? 0
                                                                                                                 : 1);
        }
        // While the parent kept this end open, read would never report the end of the pipe, and a
        // child that failed early would leave the loop below waiting forever.
        close(told_of[1]);
        ASSERT_GT(child, 0);
        int told = 0;
        for (char byte = 0; told < awaited && read(told_of[0], &byte, 1) == 1;) ++told;
        // Up to three block times, while the child has two blocks left to write, so the kill can
        // land in either block, between them or in the waiting after them.
        std::this_thread::sleep_for(
            std::chrono::duration<double>(std::uniform_real_distribution(0.0, 3 * block_time)(random)));
        kill(child, SIGKILL);
        int status = 0;
        // The child has to be gone, and its hold on the file with it, before the next writer opens
        // the bundle. The checks come after this, so a failing one leaves no child behind.
        waitpid(child, &status, 0);
        close(told_of[0]);
        ASSERT_EQ(told, awaited);
        // A child that failed and left by _exit would not have been killed while writing, and the
        // round would prove nothing.
        ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL);

        CacheUtils::TilesTable next;
        ASSERT_OK(next.Open(name_, 256, 128, false));
        // The blocks told of are whole, and none after the last was begun.
        const int32_t found = next.GetTileCount();
        // With 10 blocks awaited, for example, between 640 and 768 tiles are found. A number in
        // between means that the kill came within a block.
        EXPECT_GE(found, awaited * 64);
        EXPECT_LE(found, last * 64);
        ASSERT_OK(WriteMissing(next, true));
        // The next writer adds only what is missing, so equal bytes show that neither a torn
        // record nor a gap remains from the killed one.
        ASSERT_TRUE(ReadBytes(file_) == calm) << found << " tiles were found";
    }
}

TEST(BundleMend, ClearsNoEntryOfABundleThatItsWritersLeftWhole) {
    // Empty tiles, tiles too large to be held, tiles written one by one and held by render blocks, replaced tiles,
    // deleted tiles, a bundle that was written again without its gaps, and one that took over another's tiles.
    for (const int32_t packet : {8, 16, 128}) {
        SCOPED_TRACE(packet);
        const TempFolder folder;
        const String written = ToUtf16((folder / "written").string());
        const String taken = ToUtf16((folder / "taken").string());
        fs::create_directories(folder / "written");
        fs::create_directories(folder / "taken");
        // A square of packet by packet tiles from column 3 * packet and row 2 * packet. With 8 it
        // is a single render block, with 128 it is 256 of them.
        const TileRange bounds{3 * packet, 2 * packet, 4 * packet - 1, 3 * packet - 1};
        std::map<std::pair<int32_t, int32_t>, std::string> tiles;
        // Each seventh place is empty and each 97th has 40000 bytes, unless it is also a seventh;
        // the others have 1 to 300. The rounds use the letters a to m, n to z and A to M, so a
        // tile left over from an earlier round can't pass for a later one.
        const auto bytes_of = [](size_t place, char round) {
            if (place % 7 == 0) return std::string();
            return std::string(place % 97 == 0 ? 40000 : 1 + place % 300, static_cast<char>(round + place % 13));
        };
        CacheUtils::TilesTable writer;
        ASSERT_OK(writer.Create(written, bounds));
        for (const char round : {'a', 'n', 'A'}) {
            size_t place = 0;
            for (int32_t block_row = bounds.first_row; block_row <= bounds.last_row; block_row += 8) {
                for (int32_t block_column = bounds.first_column; block_column <= bounds.last_column;
                     block_column += 8) {
                    // The first and third round hold each block, and the second writes tile by
                    // tile over the first.
                    if (round != 'n') writer.HoldWrites();
                    for (int32_t row = block_row; row < block_row + 8; ++row) {
                        for (int32_t column = block_column; column < block_column + 8; ++column, ++place) {
                            // The third round deletes places 1, 6, 11 and so on, which the rounds
                            // before it filled. `tiles` follows each step and is what the bundles
                            // are compared with at the end.
                            if (round == 'A' && place % 5 == 1) {
                                ASSERT_OK(writer.DeleteTile(row, column));
                                tiles.erase({row, column});
                                continue;
                            }
                            ASSERT_OK(writer.InsertTile(row, column, BlobOf(bytes_of(place, round))));
                            tiles[{row, column}] = bytes_of(place, round);
                        }
                    }
                    ASSERT_OK(writer.WriteHeld());
                }
            }
            ASSERT_OK(writer.Flush());
            if (round == 'n') {
                // The third round starts with a writer that knows the bundle only from its file,
                // as a later run would.
                writer.Close();
                ASSERT_OK(writer.Open(written, bounds.first_row, bounds.first_column, false));
            }
        }
        // The third round's flush wrote the bundle again without the gaps of the first two.
        const auto records = [](const std::map<std::pair<int32_t, int32_t>, std::string>& kept) {
            uint64_t size = 0;
            // An empty tile still takes the 12 bytes of its record, which tells it from one that
            // is absent.
            for (const auto& [tile, bytes] : kept) size += 12 + bytes.size();
            return size;
        };
        const fs::path written_file =
            folder / "written" / ToUtf8(CacheUtils::GetBlocksFileName(bounds.first_row, bounds.first_column));
        EXPECT_EQ(fs::file_size(written_file), 32 + 8 * uint64_t(bounds.Columns() * bounds.Columns()) + records(tiles));
        CacheUtils::TilesTable taker;
        ASSERT_OK(taker.Create(taken, bounds));
        ASSERT_OK(taker.InsertTilesOf(writer));
        ASSERT_TRUE(writer.MarkAsDone());
        ASSERT_TRUE(taker.MarkAsDone());

        for (const String& bundle_folder : {written, taken}) {
            const fs::path file = fs::path(ToUtf8(bundle_folder)) / written_file.filename();
            const std::string before = ReadBytes(file);
            CacheUtils::TilesTable mender;
            // Starts as true, so the check below passes only if OpenToMend sets it to false.
            bool replaced = true;
            ASSERT_OK(mender.OpenToMend(bundle_folder, bounds, replaced));
            EXPECT_FALSE(replaced);
            EXPECT_EQ(mender.CountCleared(), 0);
            EXPECT_EQ(mender.GetTileCount(), static_cast<int32_t>(tiles.size()));
            int32_t differing = 0;
            for (int32_t row = bounds.first_row; row <= bounds.last_row; ++row) {
                for (int32_t column = bounds.first_column; column <= bounds.last_column; ++column) {
                    // The blob starts with other bytes, so reading an empty tile has to clear it
                    // and not merely succeed.
                    const auto blob = BlobOf("missing");
                    const HRESULT read = mender.QueryTile(row, column, blob);
                    const auto expected = tiles.find({row, column});
                    // E_PENDING is the answer for a tile that isn't there, and any other failure
                    // counts as a difference. The words can't be mistaken for a tile, since a tile
                    // repeats a single letter.
                    const std::string found = SUCCEEDED(read) ? BytesIn(blob) : read == E_PENDING ? "absent" : "failed";
                    if (found != (expected == tiles.end() ? "absent" : expected->second)) ++differing;
                }
            }
            // Differences are counted and checked once, because the largest bundle has 128 * 128 =
            // 16384 tiles.
            EXPECT_EQ(differing, 0);
            mender.Close();
            EXPECT_TRUE(ReadBytes(file) == before);
        }
    }
}

TEST(ByteSinks, AFileRewindsWhereAStreamMovesOn) {
    const TempFolder folder;
    WriteBytes(folder / "tile", "an older and longer tile");
    const auto blob = BlobOf("an older and longer tile");
    {
        carto::FileIODataAccess file;
        EXPECT_FALSE(file.Write("abc", 3));
        // Nothing to flush is no failure; all else is, also after a failed opening.
        EXPECT_FALSE(file.Open(ToUtf16((folder / "missing/tile").string())));
        uint32_t size = 1;
        char byte = 0;
        EXPECT_TRUE(file.Flush());
        // The four calls are joined by "or", so the check holds only if each one fails.
        EXPECT_FALSE(file.Write("abc", 3) || file.Read(&byte, 1) || file.GetSize(&size) || file.Reposition(0));
        ASSERT_TRUE(file.Open(ToUtf16((folder / "tile").string())));
        carto::StreamIODataAccess stream(blob);
        // Both sinks get the same calls. After "abc" the file goes back to its start whatever the
        // number, and "X" replaces the "a". The stream moves 2 on from 3 to 5, so "X" follows two
        // zero bytes.
        for (ImageIODataAccess* sink : std::array<ImageIODataAccess*, 2>{&file, &stream}) {
            EXPECT_TRUE(sink->Write("abc", 3) && sink->Reposition(2) && sink->Write("X", 1) && sink->Flush());
        }
        // Either sink reads what is there, and fails rather than hand back less than was asked for.
        std::string back(3, ' ');
        EXPECT_TRUE(file.Reposition(500) && file.Read(back.data(), 3));
        EXPECT_EQ(back, "Xbc");
        EXPECT_FALSE(file.Read(back.data(), 1));
        blob->Seek(1, STREAM_SEEK_SET, nullptr);
        // From position 1 the stream has 5 of its 6 bytes left. The first reading takes three, and
        // the next one asks for three when only two remain.
        EXPECT_TRUE(stream.Read(back.data(), 3));
        EXPECT_EQ(back, std::string("bc\0", 3));
        EXPECT_FALSE(stream.Read(back.data(), 3));
    }
    // The file sink has gone out of scope by now, so this reads what it left on disk. Nothing of
    // the longer old tile is left in either place.
    EXPECT_EQ(ReadBytes(folder / "tile"), "Xbc");
    EXPECT_EQ(BytesIn(blob), std::string("abc\0\0X", 6));
}

/// A PNG of 16 x 16 pixels that were drawn, with this coverage and colour, on black.
ComPtr<IMemoryBlobStream> SolidTile(uint32_t pixel) {
    const auto blob = BlobOf("");
    ImageIO writer;
    writer.SetImageDimensions(16, 16, 0);
    writer.SetBackground(0);
    carto::StreamIODataAccess sink(blob);
    EXPECT_OK(writer.Write(std::vector<uint32_t>(16 * 16, pixel), sink));
    return blob;
}

/// A tile written where it lies in a larger bitmap is the file of a packed copy of it: only its own pixels count.
TEST(TileEncoding, WritesAPartOfABitmapAsItsOwnImage) {
    constexpr size_t kWidth = 40;
    constexpr size_t kLeft = 3;
    constexpr size_t kTop = 2;
    const auto written = [](std::span<const uint32_t> pixels, size_t row_length, ImageFormat format) {
        ImageIO writer(format);
        writer.SetImageDimensions(16, 16, 0);
        writer.SetBackground(0);
        const auto blob = BlobOf("");
        carto::StreamIODataAccess sink(blob);
        EXPECT_OK(writer.Write(pixels, row_length, sink));
        return BytesIn(blob);
    };
    for (const ImageFormat format : {ImageFormat::Png32, ImageFormat::Png8, ImageFormat::Jpeg}) {
        SCOPED_TRACE(static_cast<int>(format));
        // Red within the part, blue around it: the part is solid although the bitmap is not.
        std::vector<uint32_t> bitmap(kWidth * 20, kBluePixel);
        for (size_t y = 0; y < 16; ++y) std::fill_n(&bitmap[(kTop + y) * kWidth + kLeft], 16, kRedPixel);
        // The part starts at 2 * 40 + 3 = 83 and runs to the end of the bitmap, so it also covers
        // blue pixels beside and below the tile, which the writer has to step over.
        const auto part = std::span<const uint32_t>(bitmap).subspan(kTop * kWidth + kLeft);
        EXPECT_EQ(written(part, kWidth, format), written(std::vector<uint32_t>(16 * 16, kRedPixel), 16, format));

        // One blue pixel in the last corner of the part.
        bitmap[(kTop + 15) * kWidth + kLeft + 15] = kBluePixel;
        std::vector<uint32_t> copy(16 * 16, kRedPixel);
        copy.back() = kBluePixel;
        EXPECT_EQ(written(part, kWidth, format), written(copy, 16, format));
    }

    // Rows shorter than the image, or a bitmap that ends within it, are refused.
    ImageIO writer;
    writer.SetImageDimensions(16, 16, 0);
    const auto blob = BlobOf("");
    carto::StreamIODataAccess sink(blob);
    // Sixteen rows at a distance of 40 need 15 * 40 + 16 = 616 pixels, as the last row needs only
    // its own 16. These are 615, one too few.
    const std::vector<uint32_t> pixels(15 * kWidth + 15, kRedPixel);
    EXPECT_RESULT(E_INVALIDARG, writer.Write(pixels, 15, sink));
    EXPECT_RESULT(E_INVALIDARG, writer.Write(pixels, kWidth, sink));
    // A packed image needs 16 * 16 = 256 pixels, so 255 are one too few again.
    EXPECT_RESULT(E_INVALIDARG, writer.Write(std::span(pixels).first(255), sink));
}

// The rows at the top that repeat the first, whether that is all one colour or not, are seen once and written as
// often as they stand there; the rows after them keep their own pixels.
TEST(TileEncoding, RowsThatRepeatTheFirstKeepEveryPixel) {
    constexpr size_t kWidth = 40;
    const auto opaque = [](uint32_t rgb) { return 0xFF000000 | rgb; };
    for (const size_t repeated : {1, 2, 9, 15, 16}) {
        for (const bool uniform : {true, false}) {
            SCOPED_TRACE(testing::Message() << repeated << " rows alike, uniform " << uniform);
            std::vector<uint32_t> bitmap(kWidth * 16, kBluePixel);
            for (size_t y = 0; y < 16; ++y) {
                for (size_t x = 0; x < 16; ++x) {
                    // Without one colour, red rises with the column, so the first row has 16
                    // different pixels.
                    const uint32_t first = uniform ? 0x2040A0 : static_cast<uint32_t>(0x100000 * x + 0x30);
                    // The rows after the repeated ones have no red, and their green rises with the
                    // row. They differ from the first row in each pixel, so a row repeated once
                    // too often is noticed.
                    bitmap[y * kWidth + x] = opaque(y < repeated ? first : static_cast<uint32_t>(0x1000 * y + x));
                }
            }
            ImageIO writer;
            writer.SetImageDimensions(16, 16, 0);
            writer.SetBackground(0);
            const auto blob = BlobOf("");
            carto::StreamIODataAccess sink(blob);
            ASSERT_OK(writer.Write(bitmap, kWidth, sink));
            // The writer reports a solid pixel only if all 16 rows are the one colour. With 15 of
            // them the last row already rules it out.
            EXPECT_EQ(writer.LastSolidPixel().has_value(), uniform && repeated == 16);

            TileImage image;
            ASSERT_OK(image.Decode(blob));
            ASSERT_EQ(image.width, 16);
            std::vector<size_t> wrong;
            for (size_t i = 0; i < 16 * 16; ++i) {
                // The decoded image is packed and the bitmap is not: pixel 17 is row 1, column 1,
                // which lies at 40 + 1 = 41 in the bitmap.
                if (image.pixels[i] != bitmap[i / 16 * kWidth + i % 16]) wrong.push_back(i);
            }
            // The message is built only when the check fails, so wrong[0] is not read while the
            // vector is empty.
            EXPECT_TRUE(wrong.empty()) << wrong.size() << " pixels differ, the first at " << wrong[0];
        }
    }
}

TEST(TileEditing, ClipsMergesAndRecompressesRealPixels) {
    using namespace CacheUtils;
    const auto red = SolidTile(kRedPixel);
    const auto blue = SolidTile(kBluePixel);
    const auto result = BlobOf("");
    // The tile covers 16 by 16 units with 16 by 16 pixels, so a pixel is one unit wide. Pixel rows
    // count down from y = 116.
    const auto shape = MakeRectangle({100, 100, 116, 116});
    const auto area =
        ShapeFromWkt("POLYGON ((90 108,90 120,112 120,112 108,90 108),(102 112,104 112,104 114,102 114,102 112))");

    ASSERT_OK(ClipTile(red, nullptr, result, shape, area, u"MIXED"));
    const std::string clipped = BytesIn(result);
    // Pixel 11, 7 covers x from 111 to 112 and y from 108 to 109, just inside the area's lower
    // right corner. The next pixel to the right and the next below are outside, and pixel 2, 2
    // lies in the hole.
    EXPECT_EQ(PixelOf(clipped, 11, 7), kRedPixel);
    for (const auto& [x, y] : {std::pair{12, 7}, {11, 8}, {2, 2}}) EXPECT_EQ(PixelOf(clipped, x, y), 0U);
    ASSERT_OK(ClipTile(red, blue, result, shape, area, u"PNG32"));
    // With a second tile given, the clipped pixels show that tile instead of staying empty.
    EXPECT_EQ(PixelOf(BytesIn(result), 2, 2), kBluePixel);

    ASSERT_OK(MergeTile(blue, SolidTile(0x80800000), result, u"PNG32"));
    // The upper tile's red is already multiplied by its coverage of 0x80 and is added as it is.
    // The blue below keeps 255 - 128 = 127 parts, which is 0x7F, and the coverage adds up to 0xFF.
    EXPECT_EQ(PixelOf(BytesIn(result)), 0xFF80007F);
    ASSERT_OK(MergeTile(blue, BlobOf(clipped), result, u"MIXED"));
    // Over the blue tile the clipped one leaves no pixel empty, and the mixed format then gives
    // something other than a PNG.
    EXPECT_FALSE(IsPngTile(result));
    ASSERT_OK(MergeTile(blue, red, result, u"PNG8"));
    // The red tile hides the blue one completely, and the result is the red tile's file byte for
    // byte.
    EXPECT_EQ(BytesIn(result), BytesIn(red));
    EXPECT_RESULT(E_FAIL, MergeTile(blue, BlobOf("no image"), result, u"PNG32"));

    ASSERT_OK(RecompressTile(blue, result, 50));
    EXPECT_FALSE(IsPngTile(result));
    // This compression loses detail, so only the upper four bits of each colour are compared: red
    // and green below 16, blue at least 240.
    EXPECT_EQ(PixelOf(BytesIn(result)) & 0xF0F0F0, 0xF0U);
}

TEST(CacheConfiguration, ComesBackAsItWasWrittenOrNotAtAll) {
    const TempFolder folder;
    const String path = ToUtf16((folder / "conf.xml").string());
    const CacheDescription written{MakeWebMercatorScheme(5), MakeTileImageInfo(u"JPEG"),
                                   MakeCacheStorageInfo(oxarMapCacheCompact, 16)};
    written.scheme->SetTileHeight(512);
    written.image->SetCompressionQuality(33);
    written.image->SetAntialiasing(VARIANT_TRUE);
    ASSERT_OK(CacheUtils::WriteCacheConfiguration(path, written));
    CacheDescription read;
    ASSERT_OK(CacheUtils::ReadCacheConfiguration(path, read));
    EXPECT_TRUE(EqualObjects(CloneOf(read.scheme), written.scheme));
    EXPECT_TRUE(EqualObjects(read.image, written.image));
    EXPECT_TRUE(EqualObjects(read.storage, written.storage));

    const std::string xml = ReadBytes(folder / "conf.xml");
    EXPECT_NE(xml.find("<Level4Id>4</Level4Id>"), std::string::npos);

    // A description without identifiers numbers its levels by their places; one with them keeps them.
    for (const auto& [from, to] :
         {std::pair<std::string, std::string>{"<Level4Id>4</Level4Id>", ""}, {"<Level4Id>4<", "<Level4Id>9<"}}) {
        // Each case changes a fresh copy of the text, and only at the first place found, so the
        // changes don't add up.
        WriteBytes(folder / "conf.xml", std::string(xml).replace(xml.find(from), from.size(), to));
        ASSERT_OK(CacheUtils::ReadCacheConfiguration(path, read));
        const auto levels = Get(read.scheme, &ITileCacheInfo::GetLevelInfos);
        // Item 4 is the fifth and last level. Without its identifier it gets 4 from its place, and
        // with the changed one it keeps 9.
        EXPECT_EQ(Get(Get(levels, &ILevelInfos::GetItem, 4), &ILevelInfo::GetLevelId), to.empty() ? 4 : 9);
    }
    // Each case spoils one thing: a number far too large, an unknown storage word, a size that is
    // no number, a negative resolution, a missing closing tag, or a level identifier set back to
    // 0. Reading has to fail for each of them.
    for (const auto& [from, to] : {std::pair<std::string, std::string>{">5<", ">2000000000<"},
                                   {">compact<", ">loose<"},
                                   {">512<", ">nan<"},
                                   {"Resolution>", "Resolution>-"},
                                   {"</Object>", ""},
                                   {"<Level1Id>1<", "<Level1Id>0<"}}) {
        WriteBytes(folder / "conf.xml", std::string(xml).replace(xml.find(from), from.size(), to));
        EXPECT_RESULT(E_FAIL, CacheUtils::ReadCacheConfiguration(path, read)) << to;
    }
}

}  // namespace
}  // namespace oxar::test

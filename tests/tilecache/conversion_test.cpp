/*
 * Runs the storage format convertor and its single job over a small cache on disk, and judges them
 * by the files that they leave. The fixture writes six tiles on three levels into a temporary
 * folder; the tests pack them into bundles, unpack them again, or run one job on a square of
 * tiles. The usual check takes the paths and contents of the files first and compares them at the
 * end. Other tests damage bundles, block a target or stop the work midway, and expect the source
 * to be still there.
 */
#include <gmock/gmock.h>

#include "oxar/com/errors.h"
#include "support/stopping_tracker.h"
#include "tilecache/stored_cache.h"

namespace oxar::test {
namespace {

using testing::ElementsAre;
using testing::HasSubstr;
namespace fs = std::filesystem;

class Conversion : public testing::Test {
protected:
    // The tiles lie on both sides of block borders: 15 and 16 are parted by bundles of 16 tiles
    // but not by those of 128, and 127 and 128 are parted by both.
    Conversion() {
        cache_.Describe().Put(
            {"0/0/0.png", "5/15/15.png", "5/15/16.png", "5/31/0.png", "8/127/128.png", "8/255/255.png"});
    }

    ComPtr<IMapCacheStorageFormatConvertor> Convertor(int32_t packet_size = 0) const {
        auto convertor = Create<IMapCacheStorageFormatConvertor>(CLSID_MapCacheStorageFormatConvertor);
        cache_.ServeTo(convertor);
        convertor->SetPacketSize(packet_size);
        return convertor;
    }

    // The last argument has the source files deleted after the conversion. Tests that must keep
    // them call the convertor directly with VARIANT_FALSE.
    HRESULT Compress(int32_t packet_size, ITrackCancel* tracker = nullptr) const {
        return Convertor(packet_size)->CompressTiles(3, nullptr, tracker, VARIANT_TRUE);
    }
    // The convertor is left at packet size 0 here, so unpacking has to work without being told how
    // large the bundles are.
    HRESULT Decompress() const { return Convertor()->DecompressTiles(3, nullptr, nullptr, VARIANT_TRUE); }

    // A job for a square of size by size tiles from the corner 0, 0 of a level. Source and target
    // are the same level folder, so bundles and tiles come to lie side by side there.
    ComPtr<IConvertCacheStorageFormatJob> Job(int32_t level, int32_t size) const {
        auto job = Create<IConvertCacheStorageFormatJob>(CLSID_ConvertCacheStorageFormatJob);
        job->SetColumnRange(0, size - 1);
        job->SetRowRange(0, size - 1);
        job->SetExplodedFolder(TextOf(cache_.File(std::to_string(level))));
        job->SetCompactFolder(TextOf(cache_.File(std::to_string(level))));
        return job;
    }

    TempFolder folder_;
    StoredCache cache_{folder_ / "world"};
};

TEST_F(Conversion, ThereAndBackGivesTheSameBytes) {
    const auto original = FilesUnder(cache_.Path());
    // A bundle is named after the first tile numbers of its block, each rounded down to a multiple
    // of the packet size. Tile 8/127/128 thus goes to 8/0_128 with 128, and to 8/112_128 with 16,
    // as 127 lies in 112 to 127.
    const std::pair<int32_t, StoredCache::Names> cases[] = {
        {128, {"0/0_0.bundle", "5/0_0.bundle", "8/0_128.bundle", "8/128_128.bundle"}},
        {16,
         {"0/0_0.bundle", "5/0_0.bundle", "5/0_16.bundle", "5/16_0.bundle", "8/112_128.bundle", "8/240_240.bundle"}},
    };
    for (const auto& [packet_size, bundles] : cases) {
        ASSERT_OK(Compress(packet_size));
        EXPECT_EQ(cache_.FileNames(), bundles);
        EXPECT_FALSE(fs::exists(cache_.File("5/15")));
        EXPECT_EQ(Get(cache_.Description().storage, &ICacheStorageInfo::GetPacketSize), packet_size);
        // The cache is compact by now, so packing it again is refused, and the unpacking that
        // follows must find it unharmed.
        EXPECT_RESULT(E_FAIL, Compress(64));
        ASSERT_OK(Decompress());
        EXPECT_EQ(FilesUnder(cache_.Path()), original);
    }
}

TEST_F(Conversion, DamagedBundlesAreAllReportedAndTheCacheIsLeftAsItWas) {
    ASSERT_OK(Compress(128));
    WriteBytes(cache_.File("0/0_0.bundle"), "no bundle");
    // A second kind of damage: this bundle begins as it should but lacks its last byte. Both must
    // be named in the one error text, so the first bad bundle may not end the search.
    fs::resize_file(cache_.File("5/0_0.bundle"), fs::file_size(cache_.File("5/0_0.bundle")) - 1);
    const auto before = FilesUnder(cache_.Path());

    EXPECT_TRUE(FAILED(Decompress()));
    EXPECT_THAT(ToUtf8(ErrorText()), testing::AllOf(HasSubstr("0/0_0.bundle"), HasSubstr("5/0_0.bundle")));
    // The tiles of level 8 were unpacked beside their bundles, and are gone again.
    EXPECT_EQ(FilesUnder(cache_.Path()), before);
}

TEST_F(Conversion, AFailedOrStoppedCompressionDeletesNothingAndCanBeRepeated) {
    const auto original = FilesUnder(cache_.Path());
    // Bundles finished before the stop may remain, hence a superset and not equality; what counts
    // is that no tile is missing.
    EXPECT_RESULT(E_ABORT, Compress(128, Make<StoppingTracker>(3)));
    EXPECT_THAT(FilesUnder(cache_.Path()), testing::IsSupersetOf(original));

    fs::remove(cache_.File("8/128_128.bundle"));
    // A folder in the place of the last bundle makes writing that one fail after others could be
    // written.
    fs::create_directories(cache_.File("8/128_128.bundle"));
    EXPECT_TRUE(FAILED(Compress(128)));
    EXPECT_THAT(FilesUnder(cache_.Path()), testing::IsSupersetOf(original));

    fs::remove(cache_.File("8/128_128.bundle"));
    // Leftover bundles of the two failed attempts must not stand in the way of the third, nor
    // change what comes out of it.
    ASSERT_OK(Compress(128));
    ASSERT_OK(Decompress());
    EXPECT_EQ(FilesUnder(cache_.Path()), original);
}

TEST_F(Conversion, WithoutAServerTheTargetLiesUnderTheCacheNameAndGetsNoDescription) {
    fs::rename(cache_.Path() / "_alllayers", cache_.Path() / "main_roads");
    const auto original = FilesUnder(cache_.Path());
    const auto convertor = Create<IMapCacheStorageFormatConvertor>(CLSID_MapCacheStorageFormatConvertor);
    convertor->SetExplodedFolder(TextOf(cache_.Path()));
    convertor->SetCompactFolder(TextOf(folder_ / "out"));
    convertor->SetCacheName(BString(u"packed"));
    convertor->SetArea(MakeEnvelope({500, 512, 513, 1024}));
    convertor->SetPacketSize(128);
    // The space in the layer's name becomes an underscore in its folder.
    ASSERT_OK(convertor->CompressTiles(0, BString(u"main roads"), nullptr, VARIANT_FALSE));

    EXPECT_EQ(FilesUnder(cache_.Path()), original);
    EXPECT_THAT(FilesUnder(folder_ / "out/packed"),
                ElementsAre(testing::Key("main_roads/0/0_0.bundle"), testing::Key("main_roads/5/0_0.bundle"),
                            testing::Key("main_roads/8/0_128.bundle")));
    const auto blocks = BlocksOf<IConvertCacheStorageFormatJob>(convertor);
    // At level 8 the area crosses a block border, at the levels above it does not: one block each
    // for levels 0 to 7 and two for level 8 make 10. One of the two holds no tiles and so has no
    // bundle in the list above.
    ASSERT_EQ(blocks.size(), 10U);
    EXPECT_THAT(std::vector(blocks.end() - 3, blocks.end()),
                ElementsAre("7:0-127,0-127", "8:0-127,0-127", "8:128-255,0-127"));
}

TEST_F(Conversion, AServedConversionTakesItsFoldersAndAreaFromTheService) {
    using C = IMapCacheStorageFormatConvertor;
    const auto convertor = Create<C>(CLSID_MapCacheStorageFormatConvertor);
    // A new convertor answers with empty strings; after the conversion below the same getters give
    // what the service supplied.
    for (const auto getter :
         {&C::GetExplodedFolder, &C::GetCompactFolder, &C::GetHost, &C::GetService, &C::GetCacheName})
        EXPECT_EQ(Get(convertor, getter), BString());
    EXPECT_EQ(Get(convertor, &C::GetArea), nullptr);
    EXPECT_EQ(Get(convertor, &C::GetPacketSize), 0);
    EXPECT_RESULT(E_INVALIDARG, convertor->SetArea(nullptr));

    cache_.ServeTo(convertor);
    convertor->SetPacketSize(128);
    ASSERT_OK(convertor->CompressTiles(0, nullptr, nullptr, VARIANT_FALSE));
    EXPECT_EQ(Get(convertor, &C::GetHost), BString(kLocalHost));
    EXPECT_EQ(Get(convertor, &C::GetService), TextOf(cache_.Path()));
    EXPECT_EQ(Get(convertor, &C::GetCacheName), BString(u"world"));
    EXPECT_EQ(Get(convertor, &C::GetExplodedFolder), TextOf(cache_.Path()));
    EXPECT_EQ(Get(convertor, &C::GetCompactFolder), TextOf(cache_.Path()));
    EXPECT_EQ(BoundsOf(Get(convertor, &C::GetArea)), kStoredExtent);
    EXPECT_EQ(Get(convertor, &C::GetPacketSize), 128);
    for (const auto getter :
         {&C::GetExplodedFolder, &C::GetCompactFolder, &C::GetHost, &C::GetService, &C::GetCacheName})
        EXPECT_RESULT(E_POINTER, (convertor.Get()->*getter)(nullptr));
}

TEST_F(Conversion, RefusesWhatItCannotDoBeforeTouchingAFile) {
    // Lists the whole temporary folder, not just the cache, so that a file written beside the
    // cache through the name "../other" would be found too.
    const auto original = FilesUnder(folder_.Path());
    EXPECT_RESULT(E_FAIL, Compress(0));
    const auto convertor = Convertor(16);
    EXPECT_RESULT(E_INVALIDARG, convertor->CompressTiles(1, BString(u"../other"), nullptr, VARIANT_TRUE));
    convertor->SetCacheName(TextOf(cache_.Path()));
    EXPECT_RESULT(E_INVALIDARG, convertor->CompressTiles(1, nullptr, nullptr, VARIANT_TRUE));
    EXPECT_EQ(FilesUnder(folder_.Path()), original);
}

TEST_F(Conversion, MixedTilesAreSoughtAsJpegFirstAndNamedByTheirKind) {
    // Two files for one tile; Put fills a file with its own name unless given other contents. The
    // next tile starts with the PNG signature, which matters when it is unpacked.
    cache_.Put({"1/0/0.jpg", "1/0/0.png"});
    cache_.Put({"1/1/1.png"}, "\x89PNG tile");
    const auto job = Job(1, 2);
    job->SetTileFormat(BString(u"mixed"));
    ASSERT_OK(job->Execute(nullptr));
    EXPECT_EQ(ResultOf(job), 2);

    job->SetDeletePass(VARIANT_TRUE);
    ASSERT_OK(job->Execute(nullptr));
    EXPECT_EQ(ResultOf(job), 4);
    // The PNG that lost to the JPEG was never packed, and the deleting pass therefore leaves it.
    EXPECT_THAT(FilesUnder(cache_.File("1")), ElementsAre(testing::Key("0/0.png"), testing::Key("0_0.bundle")));

    job->SetDeletePass(VARIANT_FALSE);
    job->SetDirection(CacheConversion::Decompress);
    ASSERT_OK(job->Execute(nullptr));
    // On unpacking, the contents decide the ending: bytes with the PNG signature become .png, and
    // the others .jpg.
    EXPECT_EQ(ReadBytes(cache_.File("1/0/0.jpg")), "1/0/0.jpg");
    EXPECT_EQ(ReadBytes(cache_.File("1/1/1.png")), "\x89PNG tile");
}

TEST_F(Conversion, AStoppedJobCountsAndKeepsTheTileInProgress) {
    const auto job = Job(5, 32);
    EXPECT_RESULT(E_ABORT, job->Execute(Make<StoppingTracker>(1)));
    EXPECT_EQ(ResultOf(job), 2);
    job->SetDirection(CacheConversion::Decompress);
    // Level 5 has three tiles, of which two were stored before the stop. That the same two can be
    // unpacked shows that the interrupted bundle was properly closed.
    EXPECT_OK(job->Execute(nullptr));
    EXPECT_EQ(ResultOf(job), 2);
}

TEST_F(Conversion, DeletingABundleTakesItsCompanionToo) {
    cache_.Put({"8/128_128.bundle", "8/128_128.bundlx"});
    const auto job = Job(8, 1);
    // Replaces the range set by the helper, so that the job covers exactly the block of bundle
    // 128_128.
    job->SetColumnRange(128, 255);
    job->SetRowRange(128, 255);
    job->SetDirection(CacheConversion::Decompress);
    // Together with the unpacking direction this deletes the compact files, as they are then the
    // source; the tiles stay.
    job->SetDeletePass(VARIANT_TRUE);
    EXPECT_OK(job->Execute(nullptr));
    EXPECT_THAT(FilesUnder(cache_.File("8")), ElementsAre(testing::Key("127/128.png"), testing::Key("255/255.png")));
}

}  // namespace
}  // namespace oxar::test

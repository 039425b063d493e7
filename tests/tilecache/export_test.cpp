#include <gmock/gmock.h>

#include <algorithm>
#include <fstream>
#include <thread>

#include "oxar/suite/image_codec.h"
#include "platform/kernos/settings.h"
#include "platform/quire/tile_image.h"
#include "support/data_fixtures.h"
#include "support/stopping_tracker.h"
#include "tilecache/stored_cache.h"

namespace oxar::test {
namespace {

using testing::ElementsAre;
namespace fs = std::filesystem;

constexpr uint32_t kRed = 0xFFFF0000;
constexpr uint32_t kBlue = 0xFF0000FF;
constexpr uint32_t kClear = 0;
constexpr uint32_t kHalfRed = 0x80FF0000;

/// A tile whose upper half has one colour and whose lower half another.
std::string EncodedTile(uint32_t upper, uint32_t lower, ImageFormat format = ImageFormat::Png32) {
    std::vector<uint32_t> pixels(256 * 128, upper);
    pixels.resize(256 * 256, lower);
    const ImagePixels image{pixels.data(), 256, 256, 256, PixelAlpha::Straight};
    const ImageEncoding encoding{format};
    const uint8_t* bytes = nullptr;
    uint32_t size = 0;
    const auto codec = Create<IImageCodec>(CLSID_ImageCodec);
    EXPECT_OK(codec->Encode(&image, &encoding, &bytes, &size));
    return {bytes, bytes + size};
}

/// The middles of the quarters, in reading order, as R, B or a dot for a transparent one.
std::string QuartersOf(const fs::path& file) {
    const auto bytes = Create<IMemoryBlobStream>(CLSID_MemoryBlobStream);
    TileImage image;
    if (FAILED(bytes->LoadFromFile(file.u16string().c_str())) || FAILED(image.Decode(bytes))) return "none";
    std::string quarters;
    for (const size_t at : {64 * 256 + 64, 64 * 256 + 192, 192 * 256 + 64, 192 * 256 + 192}) {
        const uint32_t strong = image.pixels[at] & 0x80808080;
        quarters += AlphaOf(strong) == 0 ? '.' : strong == 0x80800000 ? 'R' : strong == 0x80000080 ? 'B' : '?';
    }
    return quarters;
}

class Export : public testing::Test {
protected:
    Export() { server_.ServeTo(exporter_); }

    HRESULT ExportTiles(const std::vector<int32_t>& levels, IUnknown* area = nullptr, int32_t packet_size = 0) const {
        exporter_->SetFolder(TextOf(copy_.Path().parent_path()));
        return exporter_->ExportTiles(MakeLevelList(levels), area, 4, nullptr, StoredCache::Storage(packet_size));
    }

    static HRESULT Import(const StoredCache& from, const StoredCache& into, const std::vector<int32_t>& levels,
                          ITrackCancel* tracker = nullptr, int32_t jobs = 4) {
        const auto importer = Create<IMapCacheExporter>(CLSID_MapCacheExporter);
        into.ServeTo(importer);
        importer->SetFolder(TextOf(from.Path()));
        return importer->ImportTiles(MakeLevelList(levels), nullptr, jobs, tracker);
    }

    /// The export of a whole level, to be executed here.
    ComPtr<IMapCacheExporterJob> Job(int32_t level) const {
        auto job = Create<IMapCacheExporterJob>(CLSID_MapCacheExporterJob);
        job->SetLevel(level);
        job->SetColumnRange(0, 127);
        job->SetRowRange(0, 127);
        job->SetAreaEnvelope(MakeEnvelope(kStoredExtent));
        job->SetServerLevelPath(TextOf(server_.File(std::to_string(level))));
        job->SetFolderLevelPath(TextOf(copy_.File(std::to_string(level))));
        job->SetServerImageInfo(server_.Description().image);
        job->SetFolderImageInfo(copy_.Description().image);
        job->SetServerStorageInfo(server_.Description().storage);
        job->SetFolderStorageInfo(copy_.Description().storage);
        return job;
    }

    TempFolder folder_;
    StoredCache server_{folder_ / "server/world"};
    StoredCache copy_{folder_ / "out/world"};
    ComPtr<IMapCacheExporter> exporter_ = Create<IMapCacheExporter>(CLSID_MapCacheExporter);
};

TEST_F(Export, TilesSurviveAChainOfEveryStorageAndPacketSize) {
    server_.Describe().Put({"0/0/0.png"});
    for (int row = 0; row < 64; row += 3) {
        for (int column = 0; column < 64; column += 7) {
            server_.Put({"6/" + std::to_string(row) + "/" + std::to_string(column) + ".png"});
        }
    }
    ASSERT_OK(ExportTiles({0, 6, 7}, nullptr, 64));
    EXPECT_THAT(copy_.FileNames(), ElementsAre("0/0_0.bundle", "6/0_0.bundle"));

    // One job writes many bundles; then many jobs write one; then blocks and bundles are out of step.
    StoredCache from = copy_;
    for (const int32_t packet_size : {8, 128, 24, 16, 0}) {
        StoredCache into(folder_ / std::to_string(packet_size));
        ASSERT_OK(Import(from, into.Describe(packet_size), {0, 6}));
        from = into;
    }
    EXPECT_EQ(from.Files(), server_.Files());
}

TEST_F(Export, BlocksFollowThePacketSizesAndTheArea) {
    const auto blocks = [&](int32_t level, IUnknown* area, int32_t packet_size) {
        EXPECT_OK(ExportTiles({level}, area, packet_size));
        return BlocksOf<IMapCacheExporterJob>(exporter_);
    };
    server_.Describe();
    EXPECT_THAT(blocks(7, nullptr, 0), ElementsAre("7:0-127,0-127"));
    EXPECT_THAT(blocks(7, MakeEnvelope({0, 512, 1024, 1024}), 64), ElementsAre("7:0-63,0-63", "7:64-127,0-63"));

    server_.Describe(16);
    const auto corner = MakePolygon({{0, 1024}, {1000, 1024}, {0, 100}});
    EXPECT_THAT(blocks(5, corner, 64), ElementsAre("5:0-15,0-15", "5:16-31,0-15", "5:0-15,16-31"));
    // An envelope replaces the shape of the call before, and no area keeps the envelope.
    EXPECT_THAT(blocks(5, MakeEnvelope({600, 0, 700, 100}), 0), ElementsAre("5:16-31,16-31"));
    EXPECT_THAT(blocks(5, nullptr, 0), ElementsAre("5:16-31,16-31"));
}

TEST_F(Export, KeepsTheAddressAndFolderItWasGiven) {
    using X = IMapCacheExporter;
    const auto fresh = Create<X>(CLSID_MapCacheExporter);
    for (const auto getter : {&X::GetHost, &X::GetService, &X::GetCacheName, &X::GetFolder}) {
        EXPECT_EQ(Get(fresh, getter), BString());
        EXPECT_RESULT(E_POINTER, (fresh.Get()->*getter)(nullptr));
    }
    server_.Describe().Put({"0/0/0.png"});
    ASSERT_OK(ExportTiles({0}));
    EXPECT_EQ(Get(exporter_, &X::GetHost), BString(kLocalHost));
    EXPECT_EQ(Get(exporter_, &X::GetService), TextOf(server_.Path()));
    EXPECT_EQ(Get(exporter_, &X::GetCacheName), BString(u"world"));
    EXPECT_EQ(Get(exporter_, &X::GetFolder), TextOf(copy_.Path().parent_path()));
}

TEST_F(Export, AShapeIsProjectedAndLimitsTheTiles) {
    server_.Describe().Put({"2/0/0.png", "2/3/1.png", "2/3/3.png"});
    // 334 to 445 metres east and 111 to 223 north of the origin.
    ASSERT_OK(ExportTiles({2}, MakeRectangle({0.003, 0.001, 0.004, 0.002}, MakeSpatialReference(4326))));
    EXPECT_THAT(copy_.FileNames(), ElementsAre("2/3/1.png"));
}

TEST_F(Export, FailuresAreAnswered) {
    server_.Describe(16).Put({"1/0_0.bundle"});
    EXPECT_RESULT(E_INVALIDARG, Import(copy_, server_, {0}));
    EXPECT_RESULT(E_FAIL, ExportTiles({0}, MakePolygon({})));
    EXPECT_RESULT(E_INVALIDARG, ExportTiles({0, kStoredLevels}));
    EXPECT_TRUE(FAILED(ExportTiles({1}))) << "from a damaged bundle";
    EXPECT_RESULT(E_FAIL, exporter_->ExportTiles(MakeLevelList({0}), nullptr, 1, nullptr,
                                                 MakeCacheStorageInfo(oxarMapCacheCompact, 0)));
    EXPECT_RESULT(E_INVALIDARG, exporter_->ExportTiles(nullptr, nullptr, 1, nullptr, StoredCache::Storage(0)));
    exporter_->SetCacheName(BString(u"../server/world"));
    EXPECT_RESULT(E_INVALIDARG, ExportTiles({0}));
}

TEST_F(Export, OptionsDecideHowATileMeetsTheTargetAndTheArea) {
    server_.Describe().Put({"0/0/0.png"}, EncodedTile(kRed, kClear));
    const struct {
        bool has_target, replace, clip;
        const char* quarters;
    } cases[] = {
        {false, false, false, "RR.."}, {true, false, false, "RRBB"}, {true, true, false, "RR.."},
        {false, false, true, "R..."},  {true, false, true, "RBBB"},  {true, true, true, "RB.B"},
    };
    for (const auto& [has_target, replace, clip, quarters] : cases) {
        fs::remove_all(copy_.Path());
        copy_.Describe();
        if (has_target) copy_.Put({"0/0/0.png"}, EncodedTile(kBlue, kBlue));
        const auto job = Job(0);
        job->SetAreaGeometry(MakeRectangle({0, 0, 512, 1024}));
        if (replace) job.As<IMapCacheExporterJobImpl>()->SetReplaceTiles(VARIANT_TRUE);
        if (clip) job.As<IMapCacheExporterJobImpl>()->SetSkipTileAreaTest(VARIANT_FALSE);
        EXPECT_OK(job->Execute(nullptr));
        EXPECT_EQ(QuartersOf(copy_.File("0/0/0.png")), quarters) << has_target << replace << clip;
        EXPECT_EQ(ResultOf(job), has_target ? 0 : 1);
    }
}

TEST_F(Export, AWholeTileOfNoPngKindIsMergedOnlyInAPngCache) {
    // Bytes that no decoder reads show whether a tile was merged: a merge must decode it, a plain copy need not.
    const struct {
        const char16_t* format;
        const char* file;
        bool merged;
    } cases[] = {
        {u"JPEG", "0/0/0.jpg", false}, {u"MIXED", "0/0/0.jpg", false}, {u"PNG", "0/0/0.png", true},
        {u"png8", "0/0/0.png", true},  {u"Png24", "0/0/0.png", true},  {u"PNG32", "0/0/0.png", true},
    };
    for (const auto& [format, file, merged] : cases) {
        fs::remove_all(server_.Path());
        fs::remove_all(copy_.Path());
        server_.Describe(0, format).Put({file}, "new tile");
        copy_.Describe(0, format).Put({file}, "old tile");
        const auto job = Job(0);
        job->SetAreaGeometry(MakeRectangle({-10, -10, 2000, 2000}));
        job.As<IMapCacheExporterJobImpl>()->SetSkipTileAreaTest(VARIANT_FALSE);
        EXPECT_EQ(FAILED(job->Execute(nullptr)), merged) << ToUtf8(format);
        EXPECT_EQ(ReadBytes(copy_.File(file)), merged ? "old tile" : "new tile") << ToUtf8(format);
    }
}

TEST_F(Export, JpegTilesAreClippedOntoTheTargetAndRecompressed) {
    server_.Describe(0, u"JPEG").Put({"0/0/0.jpg"}, EncodedTile(kRed, kRed, ImageFormat::Jpeg));
    const auto exported = [&](VARIANT_BOOL recompress) {
        copy_.Describe(0, u"JPEG").Put({"0/0/0.jpg"}, EncodedTile(kBlue, kBlue, ImageFormat::Jpeg));
        const auto job = Job(0);
        const auto options = job.As<IMapCacheExporterJobImpl>();
        job->SetAreaGeometry(MakeRectangle({0, 0, 500, 1024}));
        options->SetSkipTileAreaTest(VARIANT_FALSE);
        options->SetRecompressJpeg(recompress);
        options->SetJpegQuality(20);
        EXPECT_OK(job->Execute(nullptr));
        EXPECT_EQ(QuartersOf(copy_.File("0/0/0.jpg")), "RBRB");
        return fs::file_size(copy_.File("0/0/0.jpg"));
    };
    EXPECT_LT(exported(VARIANT_TRUE), exported(VARIANT_FALSE));
}

TEST_F(Export, AMixedTileReplacesOneOfTheOtherKind) {
    server_.Describe(0, u"MIXED").Put({"1/0/0.jpg"}, EncodedTile(kRed, kRed, ImageFormat::Jpeg));
    server_.Put({"1/0/1.png"}, EncodedTile(kRed, kClear));
    copy_.Describe(0, u"MIXED").Put({"1/0/0.png"}, EncodedTile(kBlue, kClear));
    ASSERT_OK(ExportTiles({1}));
    EXPECT_EQ(copy_.Files(), server_.Files());
}

TEST_F(Export, AStopKeepsWhatWasWrittenAndMissingTilesShowInTheAnswer) {
    server_.Describe().Put({"1/0/0.png", "1/0/1.png", "1/1/1.png"});
    copy_.Describe(16);
    const auto job = Job(1);
    EXPECT_RESULT(E_ABORT, job->Execute(Make<StoppingTracker>(0)));
    EXPECT_EQ(ResultOf(job), 1);

    fs::remove_all(server_.File("1"));
    job->SetMode(oxarCacheImport);
    EXPECT_RESULT(S_FALSE, job->Execute(nullptr));
    // A job that runs on its own keeps no record of what it copied, nor the journal of what the target had.
    EXPECT_THAT(server_.AllFileNames(), ElementsAre("1/0/0.png"));
}

// A copy that was cut short is run again: laying its half transparent tiles over the target a second time would show.
TEST_F(Export, AJobRunAgainLaysItsTilesOverWhatTheTargetHadBeforeItBegan) {
    const std::string half_red = EncodedTile(kHalfRed, kClear);
    const std::string blue = EncodedTile(kBlue, kBlue);
    server_.Describe().Put({"0/0/0.png", "0/0/1.png"}, half_red);
    const auto tile = [&](const std::string& name) { return ReadBytes(copy_.File("0/0/" + name)); };
    const auto start = [&] {
        fs::remove_all(copy_.Path());
        copy_.Describe().Put({"0/0/0.png"}, blue);
    };
    start();
    ASSERT_OK(Job(0)->Execute(nullptr));
    const std::string once = tile("0.png");
    EXPECT_TRUE(once != blue);
    EXPECT_TRUE(tile("1.png") == half_red);

    // Stopped after its first tile, with the base of the second not yet kept, or kept in part.
    const auto journal = copy_.Path() / "_alllayers/.merge-journal/0/0_0";
    for (const bool cut_short : {false, true}) {
        start();
        EXPECT_RESULT(E_ABORT, Job(0)->Execute(Make<StoppingTracker>(0)));
        EXPECT_TRUE(tile("0.png") == once);
        if (cut_short) std::ofstream(journal, std::ios::app | std::ios::binary) << '\1';
        ASSERT_OK(Job(0)->Execute(nullptr));
        EXPECT_TRUE(tile("0.png") == once) << cut_short;
        EXPECT_TRUE(tile("1.png") == half_red) << cut_short;
        EXPECT_FALSE(fs::exists(journal));
    }

    // Another source starts the journal again.
    start();
    EXPECT_RESULT(E_ABORT, Job(0)->Execute(Make<StoppingTracker>(0)));
    const auto job = Job(0);
    job->SetServerLevelPath(TextOf(server_.File("0/")));
    ASSERT_OK(job->Execute(nullptr));
    EXPECT_TRUE(tile("0.png") != once);
}

// The journal of a copy that was stopped is damaged: its rerun gives the tiles of a copy that was not stopped, or fails
// and names the journal without touching the target.
TEST_F(Export, ADamagedJournalNeverLetsARerunLayTheSourceOverItsTilesTwice) {
    const fs::path journal = copy_.Path() / "_alllayers/.merge-journal/1/0_0";
    const std::string blue = EncodedTile(kBlue, kBlue);
    int32_t packet_size = 0;
    const auto start = [&] {
        fs::remove_all(copy_.Path());
        StoredCache base(folder_ / "base/world");
        fs::remove_all(base.Path());
        base.Describe().Put({"1/0/0.png", "1/0/1.png"}, blue);
        ASSERT_OK(Import(base, copy_.Describe(packet_size), {1}));
    };
    for (const auto& [opaque, packet] : {std::pair{false, 0}, {true, 0}, {false, 16}, {true, 16}}) {
        packet_size = packet;
        fs::remove_all(server_.Path());
        server_.Describe().Put({"1/0/0.png", "1/0/1.png", "1/0/2.png"},
                               opaque ? EncodedTile(kRed, kRed) : EncodedTile(kHalfRed, kClear));
        start();
        ASSERT_OK(Job(1)->Execute(nullptr));
        const auto calm = copy_.Files();

        // Stopped after two tiles, with the third not yet begun: the journal keeps the two blue tiles.
        start();
        EXPECT_RESULT(E_ABORT, Job(1)->Execute(Make<StoppingTracker>(1)));
        const std::string whole = ReadBytes(journal);
        const size_t size = whole.size();
        const size_t last = size - blue.size();  // where the second tile's bytes begin
        const struct {
            size_t at;  ///< The byte that is flipped, or from which the journal is cut off.
            bool cut;
        } cases[] = {
            {0, false},         {9, false},         {20, false},        {last - 24 - blue.size() / 2, false},
            {last - 24, false}, {last - 13, false}, {last - 4, false},  {last + 30, false},
            {size - 1, false},  {last + 30, true},  {last - 100, true},
        };
        for (const auto& [at, cut] : cases) {
            SCOPED_TRACE(testing::Message() << (opaque ? "opaque, " : "half clear, ") << "packet size " << packet_size
                                            << (cut ? ", cut at " : ", byte ") << at << " of " << size);
            start();
            EXPECT_RESULT(E_ABORT, Job(1)->Execute(Make<StoppingTracker>(1)));
            const auto stopped = copy_.Files();
            EXPECT_TRUE(stopped != calm);
            std::string damaged = whole;
            if (cut) damaged.resize(at);
            if (!cut) damaged[at] ^= 0x10;
            WriteBytes(journal, damaged);

            const HRESULT rerun = Job(1)->Execute(nullptr);
            if (opaque) {
                // Laying an opaque tile over itself changes nothing.
                EXPECT_OK(rerun);
                EXPECT_TRUE(copy_.Files() == calm);
                EXPECT_FALSE(fs::exists(journal));
            } else {
                EXPECT_TRUE(FAILED(rerun));
                ComPtr<IErrorInfo> error;
                GetErrorInfo(0, error.Put());
                const std::string text = error ? ToUtf8(Get(error, &IErrorInfo::GetDescription).View()) : "";
                EXPECT_THAT(text, testing::HasSubstr(journal.string() + " is damaged"));
                EXPECT_THAT(text, testing::Not(testing::HasSubstr("delete")));
                EXPECT_TRUE(copy_.Files() == stopped);
                EXPECT_TRUE(ReadBytes(journal) == damaged);
            }
        }
    }
}

/// The pixel in the middle of the upper half of a tile file, and of its lower half.
std::pair<uint32_t, uint32_t> HalvesOf(const fs::path& file) {
    const auto bytes = Create<IMemoryBlobStream>(CLSID_MemoryBlobStream);
    TileImage image;
    if (FAILED(bytes->LoadFromFile(file.u16string().c_str())) || FAILED(image.Decode(bytes))) return {};
    return {image.pixels[64 * 256 + 128], image.pixels[192 * 256 + 128]};
}

/// Whether each channel of `pixel` lies within 1 of the 0xAARRGGBB value that `expected` gives in floats.
bool IsNear(uint32_t pixel, std::array<double, 4> expected) {
    for (int channel = 0; channel < 4; ++channel) {
        if (std::abs(double(pixel >> (24 - 8 * channel) & 0xFF) - expected[channel]) > 1) return false;
    }
    return true;
}

// A copy that has ended leaves nothing but tiles; run a second time, it lays its tiles over the target again.
TEST_F(Export, AFinishedCopyLeavesOnlyTilesAndASecondLaysThemOverAgain) {
    const std::string half_red = EncodedTile(kHalfRed, kClear);
    const std::string blue = EncodedTile(kBlue, kBlue);
    StoredCache base(folder_ / "base/world");
    base.Describe().Put({"0/0/0.png", "1/0/0.png"}, blue);
    server_.Describe().Put({"0/0/0.png", "1/0/0.png", "1/1/1.png"}, half_red);
    // Half red laid over blue, once and twice: a = 128 / 255 of the red, the rest of what lay below.
    const double a = 128.0 / 255;
    const std::array<double, 4> once = {255, 255 * a, 0, 255 * (1 - a)};
    const std::array<double, 4> twice = {255, 255 * a + once[1] * (1 - a), 0, once[3] * (1 - a)};
    for (const int32_t packet_size : {0, 16}) {
        StoredCache into(folder_ / "target" / std::to_string(packet_size));
        for (const bool exporting : {true, false}) {
            SCOPED_TRACE(testing::Message() << packet_size << (exporting ? " export" : " import"));
            StoredCache& target = exporting ? copy_ : into;
            fs::remove_all(target.Path());
            ASSERT_OK(Import(base, target.Describe(packet_size), {0, 1}));
            const auto copy = [&] {
                return exporting ? ExportTiles({0, 1}, nullptr, packet_size) : Import(server_, target, {0, 1});
            };
            ASSERT_OK(copy());
            const auto first = target.Files();
            EXPECT_EQ(target.AllFileNames(), target.FileNames());
            EXPECT_FALSE(fs::exists(target.Path() / "_alllayers/.merge-records"));
            if (packet_size == 0) {
                EXPECT_TRUE(IsNear(HalvesOf(target.File("1/0/0.png")).first, once));
                EXPECT_EQ(HalvesOf(target.File("1/0/0.png")).second, kBlue);
                EXPECT_TRUE(ReadBytes(target.File("1/1/1.png")) == half_red);
            }
            ASSERT_OK(copy());
            EXPECT_TRUE(target.Files() != first);
            EXPECT_EQ(target.AllFileNames(), target.FileNames());
            if (packet_size == 0) {
                EXPECT_TRUE(IsNear(HalvesOf(target.File("1/0/0.png")).first, twice));
                EXPECT_EQ(HalvesOf(target.File("1/0/0.png")).second, kBlue);
                // A tile laid over one with the same bytes replaces it.
                EXPECT_TRUE(ReadBytes(target.File("1/1/1.png")) == half_red);
            }
        }
    }
}

// A copy cut short keeps the records of the blocks that it finished, and its rerun leaves those blocks as they are.
// A record that is damaged must not lead the rerun to lay the source over a block a second time.
TEST_F(Export, AStoppedCopyRunAgainGivesTheTilesOfOneThatWasNotWhateverByteOfARecordIsDamaged) {
    StoredCache base(folder_ / "base/world");
    base.Describe();
    server_.Describe();
    for (const int row : {0, 20, 40}) {
        for (const int column : {0, 20, 40}) {
            const std::string name = "6/" + std::to_string(row) + "/" + std::to_string(column) + ".png";
            base.Put({name}, EncodedTile(kBlue, kBlue));
        }
    }
    const auto fill = [&](const std::string& tile) {
        for (const std::string& name : base.FileNames()) server_.Put({name}, tile);
    };
    StoredCache calm(folder_ / "calm/world");
    StoredCache stopped(folder_ / "stopped/world");
    const auto start = [&](StoredCache& target) {
        fs::remove_all(target.Path());
        ASSERT_OK(Import(base, target.Describe(16), {6}));
    };
    const fs::path records = stopped.Path() / "_alllayers/.merge-records/6";
    // The copy is stopped once the first block is recorded. The runner asks the tracker also while it waits for a
    // job, so how many questions come before a block ends depends on how fast the block is copied.
    const auto stop_after_first_block = [&] {
        const auto tracker = Make<StoppingTracker>();
        tracker->on_question = [&tracker = *tracker, &records] {
            if (fs::exists(records / "0_0")) tracker.SetCancelled();
        };
        return Import(server_, stopped, {6}, tracker, 1);
    };
    // A record file holds its record twice. In each, byte 0 lies in the signature, the others in the three digests and
    // the record's check. Damage to one of them leaves the other to be read; damage to both leaves a record that may
    // have said either.
    const struct {
        std::vector<size_t> flips;
        size_t size;  ///< The size that the file is cut to.
        bool readable;
    } cases[] = {
        {{0}, 80, true},      {{8}, 80, true},   {{15}, 80, true},    {{16}, 80, true}, {{27}, 80, true},
        {{31}, 80, true},     {{39}, 80, true},  {{48}, 80, true},    {{}, 79, true},   {{0, 40}, 80, false},
        {{8, 71}, 80, false}, {{20}, 60, false}, {{}, 40 - 1, false}, {{}, 0, false},
    };
    for (const bool opaque : {false, true}) {
        fill(opaque ? EncodedTile(kRed, kRed) : EncodedTile(kHalfRed, kClear));
        start(calm);
        ASSERT_OK(Import(server_, calm, {6}));
        for (const auto& [flips, size, readable] : cases) {
            SCOPED_TRACE(testing::Message() << (opaque ? "opaque, " : "half clear, ") << "bytes "
                                            << testing::PrintToString(flips) << " of " << size);
            start(stopped);
            EXPECT_RESULT(E_ABORT, stop_after_first_block());
            ASSERT_TRUE(fs::exists(records / "0_0"));
            EXPECT_TRUE(stopped.Files() != calm.Files());
            std::string record = ReadBytes(records / "0_0");
            ASSERT_EQ(record.size(), 80u);
            for (const size_t flip : flips) record[flip] ^= 0x10;
            record.resize(size);
            WriteBytes(records / "0_0", record);

            const HRESULT rerun = Import(server_, stopped, {6});
            EXPECT_TRUE(stopped.Files() == calm.Files());
            if (readable || opaque) {
                // Copying an opaque tile again changes nothing.
                EXPECT_OK(rerun);
                EXPECT_EQ(stopped.AllFileNames(), stopped.FileNames());
            } else {
                EXPECT_TRUE(FAILED(rerun));
                ComPtr<IErrorInfo> error;
                GetErrorInfo(0, error.Put());
                const std::string text = error ? ToUtf8(Get(error, &IErrorInfo::GetDescription).View()) : "";
                EXPECT_THAT(text, testing::HasSubstr((records / "0_0").string() + " is damaged"));
                EXPECT_THAT(text, testing::Not(testing::HasSubstr("delete")));
                // The other blocks are done.
                EXPECT_THAT(stopped.AllFileNames(), testing::Contains(testing::HasSubstr(".merge-records/6/0_0")));
            }
        }
    }

    // Without damage, a rerun leaves the finished blocks as they are, and a block changed since is laid over again.
    fill(EncodedTile(kHalfRed, kClear));
    start(calm);
    ASSERT_OK(Import(server_, calm, {6}));
    start(stopped);
    EXPECT_RESULT(E_ABORT, stop_after_first_block());
    ASSERT_OK(Import(server_, stopped, {6}));
    EXPECT_TRUE(stopped.Files() == calm.Files());
    EXPECT_EQ(stopped.AllFileNames(), stopped.FileNames());
}

// A job that its caller executes, as a runner does, writes tiles or bundles and nothing of its own, whatever the
// target held and whichever storage the source has.
TEST_F(Export, AJobExecutedByItsCallerLeavesOnlyTilesInTheTarget) {
    server_.Describe().Put({"1/0/0.png", "1/0/1.png", "1/1/1.png"}, EncodedTile(kHalfRed, kClear));
    StoredCache bundles(folder_ / "bundles/world");
    ASSERT_OK(Import(server_, bundles.Describe(16), {1}));
    ASSERT_THAT(bundles.AllFileNames(), ElementsAre("1/0_0.bundle"));
    StoredCache two(folder_ / "two/world");
    two.Describe().Put({"1/0/0.png", "1/0/1.png"}, EncodedTile(kBlue, kBlue));
    const struct {
        const char* name;
        const StoredCache& source;
        bool tiles_there;
        int32_t packet_size;
    } cases[] = {
        {"a plain export", server_, false, 0},
        {"an export over two tiles", server_, true, 0},
        {"an export from bundles", bundles, false, 0},
        {"an export into bundles over two tiles", server_, true, 16},
    };
    for (const auto& [name, source, tiles_there, packet_size] : cases) {
        SCOPED_TRACE(name);
        fs::remove_all(copy_.Path());
        copy_.Describe(packet_size);
        if (tiles_there) {
            ASSERT_OK(Import(two, copy_, {1}));
        }
        const auto before = copy_.Files();
        const auto job = Job(1);
        job->SetServerLevelPath(TextOf(source.File("1")));
        job->SetServerStorageInfo(source.Description().storage);
        // A tile that a bundle lacks is told apart from one that is there.
        const HRESULT executed = job->Execute(nullptr);
        EXPECT_EQ(executed, &source == &bundles ? S_FALSE : S_OK);
        EXPECT_TRUE(copy_.Files() != before);
        if (!tiles_there && packet_size == 0) {
            EXPECT_EQ(copy_.Files(), server_.Files());
        }
        std::vector<std::string> entries;
        for (const auto& entry : fs::recursive_directory_iterator(copy_.Path() / "_alllayers"))
            entries.push_back(entry.path().lexically_relative(copy_.Path() / "_alllayers").string());
        std::ranges::sort(entries);
        const std::vector<std::string> tiles =
            packet_size > 0 ? std::vector<std::string>{"1", "1/0_0.bundle"}
                            : std::vector<std::string>{"1", "1/0", "1/0/0.png", "1/0/1.png", "1/1", "1/1/1.png"};
        EXPECT_EQ(entries, tiles);
    }
}

// Jobs that their caller executes side by side, each on its own block, as a runner does: each makes the folder of
// its journal as another, done, deletes the folders that it left empty.
TEST_F(Export, JobsExecutedSideBySideEachCopyTheirBlock) {
    const std::string red = EncodedTile(kRed, kRed);
    server_.Describe();
    copy_.Describe();
    constexpr int kJobs = 8;
    for (int job = 0; job < kJobs; ++job) {
        const int level = 2 + job % 2;
        server_.Put({std::to_string(level) + "/" + std::to_string(job / 2) + "/0.png"}, red);
    }
    std::vector<std::string> failures(kJobs);
    std::vector<std::thread> threads;
    for (int job = 0; job < kJobs; ++job) {
        threads.emplace_back([&, job] {
            CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
            const int level = 2 + job % 2;
            for (int round = 0; round < 300 && failures[job].empty(); ++round) {
                const auto one = Job(level);
                one->SetRowRange(job / 2, job / 2);
                one->SetColumnRange(0, 0);
                if (const HRESULT executed = one->Execute(nullptr); executed != S_OK)
                    failures[job] = ToUtf8(ErrorText()) + " in round " + std::to_string(round);
            }
            CoUninitialize();
        });
    }
    for (std::thread& thread : threads) thread.join();
    for (const std::string& failure : failures) EXPECT_EQ(failure, "");
    EXPECT_EQ(copy_.AllFileNames(), copy_.FileNames());
}

// A stop that comes once every block is copied finds the work done: the copy ends, as one that was not stopped.
TEST_F(Export, AStopAfterTheLastBlockEndsTheCopyAsOneThatWasNotStopped) {
    StoredCache base(folder_ / "base/world");
    base.Describe().Put({"1/0/0.png", "1/1/1.png"}, EncodedTile(kBlue, kBlue));
    server_.Describe().Put({"1/0/0.png", "1/0/1.png", "1/1/1.png"}, EncodedTile(kHalfRed, kClear));
    StoredCache calm(folder_ / "calm/world");
    StoredCache stopped(folder_ / "stopped/world");
    for (StoredCache* target : {&calm, &stopped}) ASSERT_OK(Import(base, target->Describe(16), {1}));
    ASSERT_OK(Import(server_, calm, {1}));

    // The one block's record is written after its last tile, when the job asks no more.
    const auto tracker = Make<StoppingTracker>();
    tracker->on_question = [&tracker = *tracker, record = stopped.File(".merge-records/1/0_0")] {
        if (fs::exists(record)) tracker.SetCancelled();
    };
    EXPECT_OK(Import(server_, stopped, {1}, tracker, 1));
    EXPECT_TRUE(stopped.Files() == calm.Files());
    EXPECT_EQ(stopped.AllFileNames(), stopped.FileNames());
    EXPECT_FALSE(fs::exists(stopped.File(".merge-records")));
}

TEST_F(Export, StatusClassesRecordBlocksSupertilesAndTiles) {
    const std::u16string status = (folder_ / "status.gpkg").u16string();
    CRegKey settings;
    settings.Create(HKEY_CURRENT_USER, u"SOFTWARE\\OXAR\\Pelorin\\Settings");
    settings.SetValue(u"ExportShapesWorkspace", status);
    exporter_ = Create<IMapCacheExporter>(CLSID_MapCacheExporter);
    server_.Describe().ServeTo(exporter_);
    server_.Put({"5/1/2.png", "5/20/20.png", "6/1/2.png"});
    EXPECT_OK(ExportTiles({5, 6}, MakePolygon({{0, 1024}, {1000, 1024}, {0, 100}})));
    settings.SetValue(u"ExportShapesWorkspace", String());
    exporter_.Reset();  // A connection does not see the classes that others have made since it was opened.

    const auto rows = [&](std::u16string_view name) {
        ComPtr<ITable> table;
        EXPECT_OK(OpenTable(status, name, table));
        return table ? Dump(table, u"TileLevel,TileRow,TileColumn,Status") : "";
    };
    EXPECT_EQ(rows(u"Blocks"), "5,0,0,; 6,0,0,");
    EXPECT_EQ(rows(u"Export_Supertile_5_0_0"), "5,0,0,Processed; 5,0,16,Processed; 5,16,0,Processed; 5,16,16,Skipped");
    EXPECT_EQ(rows(u"Export5_0_0"), "5,1,2,Processed");
    EXPECT_EQ(rows(u"Export6_0_0"), "6,1,2,Processed");
}

}  // namespace
}  // namespace oxar::test

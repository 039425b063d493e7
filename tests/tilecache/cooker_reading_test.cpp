/*
 * Tests reading tiles back, drawing maps from them and cooking them one at a time. Decoded or raw
 * pixels show what a tile holds, the red layer's draw counter shows whether something was rendered
 * or merely read, and the number of files under the temporary folder shows what was stored or left
 * behind. Reading with cooking on demand switched on can itself add tiles, so the order of
 * switches, reads and counts matters. SingleTile cooks through ITileCooker and keeps the bytes of
 * the latest call for comparison.
 */
#include <cmath>
#include <cstring>

#include <gmock/gmock.h>

#include "oxar/com/scope.h"
#include "oxar/suite/labeling.h"
#include "platform/os/clock.h"
#include "platform/os/gdi.h"
#include "tilecache/cooker_fixture.h"

namespace oxar::test {

namespace fs = std::filesystem;

TEST_P(CookerInEachStorage, AMissingTileIsCookedWithItsBlockOnDemand) {
    SAFEARRAY* bytes = nullptr;
    EXPECT_RESULT(E_FAIL, cooker_->GetTile(nullptr, 1, 0, 0, &bytes));
    cooker_->put_Format(BString(u"MIXED"));
    cooker_->put_CacheOnDemand(VARIANT_TRUE);
    // Cooking on demand must not stretch the scheme: levels 2 and -1 do not exist, and rows at
    // level 1 end at 15. These calls have to fail without writing a file.
    for (const auto& [level, row, column] : {std::array{2, 0, 0}, {-1, 0, 0}, {1, -1, 0}, {1, 0, -1}, {1, 16, 0}}) {
        EXPECT_RESULT(E_FAIL, cooker_->GetTile(nullptr, level, row, column, &bytes));
    }
    EXPECT_EQ(CountFiles(), 0);

    EXPECT_EQ(PixelOf(Tile(3, 8), 0, 0), kRedPixel);
    // The mask drops alpha and the lower four bits of each channel, so small shifts in colour
    // pass: 0xFF0000FF becomes 0x0000F0.
    EXPECT_EQ(PixelOf(Tile(15, 15)) & 0xF0F0F0, 0xF0U);
    EXPECT_EQ(PixelOf(Tile(1, 2, 0), 0, 0), kRedPixel);
    // Switched off first, because CountTiles reads all 256 tiles of level 1 and would cook the
    // missing ones. The two level 1 reads fell in different blocks of 8 x 8 tiles, hence 2 * 64 =
    // 128.
    cooker_->put_CacheOnDemand(VARIANT_FALSE);
    EXPECT_EQ(CountTiles(), 128);
    // One drawing for each block cooked, two at level 1 and one at level 0. The block around tile
    // 15, 15 counts too, although no red shows there.
    EXPECT_EQ(red_->draws, 3);
}

TEST_P(CookerInEachStorage, TilesThatArePutComeBackWithTheirAttributes) {
    cooker_->put_Format(BString(u"MIXED"));
    ASSERT_OK(Impl()->PutTileData(nullptr, 1, 9, 2, BlobOf("\x89PNG and more")));
    ASSERT_OK(Impl()->PutTileData(nullptr, 1, 9, 2, BlobOf("opaque")));
    const auto read = [&] {
        SAFEARRAY* bytes = nullptr;
        std::pair<double, oxarTileState> attributes;
        EXPECT_OK(cooker_.As<ITileReader>()->ReadTileBytesEx(nullptr, 1, 9, 2, &bytes, &attributes.first,
                                                             &attributes.second));
        EXPECT_EQ(TakeBytes(bytes), "opaque");
        return attributes;
    };
    // A tile stored without attributes reports NaN, which is unequal even to itself, so this needs
    // isnan and cannot be a comparison of pairs like the later one.
    EXPECT_TRUE(std::isnan(read().first));
    SAFEARRAY* plain = nullptr;
    EXPECT_OK(cooker_.As<ITileReader>()->ReadTileBytes(nullptr, 1, 9, 2, &plain));
    EXPECT_EQ(TakeBytes(plain), "opaque");
    ASSERT_OK(cooker_.As<ITileAttributeInfo>()->WriteTileAttributes(1, 9, 2, 4.5, oxarTileStateOutdated));
    EXPECT_EQ(read(), std::pair(4.5, oxarTileStateOutdated));
    ASSERT_OK(Update(oxarMapCacheDeleteOnly));
    EXPECT_EQ(CountFiles(), 0);

    SAFEARRAY* bytes = SafeArrayCreateVector(VT_UI1, 0, 3);
    // The array stays the caller's after PutTile. The guard also frees it when an ASSERT below
    // returns early.
    const ScopeExit free_bytes([&] { SafeArrayDestroy(bytes); });
    std::memcpy(bytes->pvData, "abc", 3);
    ASSERT_OK(cooker_->PutTile(nullptr, 1, 3, 4, bytes));
    EXPECT_RESULT(E_INVALIDARG, cooker_->PutTile(nullptr, 1, -1, 4, bytes));
    EXPECT_EQ(Tile(3, 4), "abc");
    EXPECT_EQ(ToUtf8(Get(cooker_, &IMapCooker::GetCacheDirectory, nullptr).View()), (cache_ / "_alllayers").string());
    ASSERT_OK(cooker_->Clear(nullptr));
    EXPECT_EQ(CountFiles(), 0);
    // Clear removes the files, yet the cache is still reported as present.
    EXPECT_TRUE(Get(cooker_, &IMapCooker::HasLayerCache, nullptr));
}

TEST_F(CookerTest, AReaderWaitsForABundlesWriterButNotForEver) {
    UseBundles(8);
    ASSERT_OK(Update());
    struct : Clock {
        DWORD Ticks() override { return now; }
        void Wait(DWORD milliseconds) override {
            // Time moves only through Wait. The test is for equality, so the reader's waits have
            // to add up to exactly 9000 for the lock to be released.
            if ((now += milliseconds) == 9000) writer.Release();
        }
        DWORD now = 0;
        CacheLock writer;
    } clock;
    Clock* const real = ReplaceClock(&clock);
    // Tile 9, 1 lies in the block that starts at row 8 and column 0, hence bundle 8_0. The checks
    // up to the last line use EXPECT, since an early return would leave the replaced clock
    // pointing at a local that is gone.
    EXPECT_OK(clock.writer.Acquire(Wide(InLevel1("8_0.bundle.lock"))));
    EXPECT_EQ(Tile(9, 1), "");
    EXPECT_EQ(clock.now, 7500U);
    // The first read gave up after 7500 ms. This one starts there and gets its tile once the
    // writer lets go, 1500 ms later.
    EXPECT_NE(Tile(9, 1), "");
    EXPECT_EQ(clock.now, 9000U);
    ReplaceClock(real);
}

TEST_P(CookerInEachStorage, DrawingFromTheCacheShowsTheTilesAndKeepsWhatIsBehindThem) {
    cooker_->put_Format(BString(u"MIXED"));
    cooker_->put_CacheOnDemand(VARIANT_TRUE);
    for (const int32_t draws : {4, 0}) {  // cooked on the way, then only read
        Sheet sheet(120, 120);
        // One metre to the pixel, as at level 1. The area spans rows and columns 6 to 13 and so
        // touches all four render blocks, which gives the four draws of the first pass.
        ShowArea(sheet, {104, 40, 224, 160}, nullptr);
        std::ranges::fill(sheet.Bitmap().GetPixels(), 0xFF00FF00);
        ASSERT_OK(cooker_->DrawFromCache(nullptr, sheet, nullptr));
        // ColorAt counts y from the bottom: 31, 88 is the metre at x = 135, y = 128, the last red
        // one before both edges. A step right or down meets background, where the green painted
        // beforehand must survive.
        EXPECT_EQ(sheet.ColorAt(31, 88), kRed);
        EXPECT_EQ(sheet.ColorAt(32, 88), kGreen);
        EXPECT_EQ(sheet.ColorAt(31, 87), kGreen);
        // This point and the next lie in tiles that are wholly red or blue, and are compared by
        // their upper bits only; the partly covered tile above is compared exactly.
        EXPECT_EQ(sheet.ColorAt(0, 119) & 0xF0F0F0, kRed & 0xF0F0F0);
        EXPECT_EQ(sheet.ColorAt(88, 23) & 0xF0F0F0, kBlue & 0xF0F0F0);
        EXPECT_EQ(std::exchange(red_->draws, 0), draws);
    }
    EXPECT_RESULT(S_FALSE, cooker_->DrawFromCache(red_, Sheet(), nullptr));
}

TEST_F(CookerTest, AMapDrawsThroughItsCacheAsItsSwitchesSay) {
    ASSERT_OK(Update());
    const auto cached = Face<ICachedMap>();
    cached->SetCachedMapDrawer(cooker_);
    const struct {
        int16_t mode;
        VARIANT_BOOL stop_on_failure;
        int32_t draws;
        OLE_COLOR color;
    } cases[] = {
        {0, VARIANT_FALSE, 0, kRed},
        {0, VARIANT_TRUE, 1, kRed},  // the layers are tried one by one, and have no caches of their own
        {-1, VARIANT_FALSE, 1, kRed},
        {1, VARIANT_FALSE, 0, kWhite},
    };
    for (const auto& [mode, stop_on_failure, draws, color] : cases) {
        cached->SetBaseMapDrawingSwitch(mode);
        cached->SetLayerFailureSwitch(stop_on_failure);
        red_->draws = 0;
        Sheet sheet(120, 120);
        const RECT frame{0, 0, 120, 120};
        EXPECT_OK(view_->Output(ToOleHandle(sheet.Bitmap().CreateDCW()), 96, &frame, MakeEnvelope({104, 40, 224, 160}),
                                nullptr));
        // The counter and the colour are needed together: red without a draw came from the tiles,
        // red with one came from the layer, and white without a draw means that neither was shown.
        EXPECT_EQ(red_->draws, draws) << mode;
        EXPECT_EQ(sheet.ColorAt(20, 100), color) << mode;
    }
    cached->SetCachedMapDrawer(nullptr);
}

TEST_P(CookerInEachStorage, AStoppedDrawingFromTheCacheCooksNothingAndStaysStopped) {
    cooker_->put_CacheOnDemand(VARIANT_TRUE);
    Sheet sheet(120, 120);
    ShowArea(sheet, {104, 40, 224, 160}, nullptr);
    // Cancelled before the call. The cache is still empty and cooking on demand is on, so without
    // the cancellation the missing blocks would be drawn.
    tracker_->SetCancelled();
    cooker_->DrawFromCache(nullptr, sheet, tracker_);
    EXPECT_EQ(red_->draws, 0);
    EXPECT_TRUE(IsCancelled(tracker_));
}

TEST_P(CookerInEachStorage, DrawnAsARasterTheCacheFitsAnyScale) {
    const auto layer =
        LayerOver(MakeFeatureClass(workspace_, u"park", kWebMercator, {}, {{BoxWkt(30, 60, 150, 180)}}), Fill(kGreen));
    ASSERT_OK(cooker_->WriteTilingScheme(nullptr, layer, Screen(), nullptr));
    Impl()->EnableRasterDrawing(VARIANT_TRUE);
    Sheet sheet(200, 200);
    ShowArea(sheet, {0, 0, 300, 300}, nullptr);
    ASSERT_OK(cooker_->DrawFromCache(layer, sheet, nullptr));
    // The sheet has 1.5 metres to the pixel, which matches neither level, so tiles must be
    // resampled. The park's 30, 60, 150, 180 divided by 1.5 give this box, with a pixel of
    // tolerance.
    EXPECT_TRUE(IsBox(sheet.Ink(), {20, 40, 100, 120}, 1));
    EXPECT_EQ(sheet.ColorAt(50, 50), kGreen);
}

class SingleTile : public CookerTest {
protected:
    // Passes either the map or a layer, never both. The bytes are replaced on each call, and are
    // empty when no array came back.
    HRESULT Cook(int32_t row, int32_t column, oxarMapCacheUpdateMode mode = oxarMapCacheFillMissingTiles,
                 ILayer* layer = nullptr) {
        SAFEARRAY* array = nullptr;
        const HRESULT result = cooker_.As<ITileCooker>()->CookTile(layer ? nullptr : map_.Get(), layer, Screen(), 1,
                                                                   row, column, mode, tracker_, &array);
        handed_out_ = TakeBytes(array);
        return result;
    }

    std::string handed_out_;
};

TEST_F(SingleTile, ANewTileGivesItsPixelsAndAnOldOneItsFile) {
    // Row -3 is cooked as row 0: the call for row 0 below finds the tile already stored, and there
    // is still just one file.
    ASSERT_OK(Cook(-3, 8));
    ASSERT_EQ(handed_out_.size(), 16U * 16 * 4);
    // Pixels 7 and 8 of the first row, as blue, green, red and alpha bytes: the last opaque red
    // one, then transparent white. The explicit length keeps the zero bytes in the string.
    EXPECT_EQ(handed_out_.substr(7 * 4, 8), std::string("\0\0\xFF\xFF\xFF\xFF\xFF\0", 8));
    EXPECT_RESULT(E_PENDING, Cook(0, 8));
    EXPECT_EQ(handed_out_, ReadBytes(InLevel1("0/8.png")));
    EXPECT_OK(Cook(0, 8, oxarMapCacheRebuildTiles));
    EXPECT_EQ(CountFiles(), 1);
    EXPECT_RESULT(S_FALSE, cooker_.As<ITileCooker>()->CookTile(map_, nullptr, Screen(), 2, 0, 0, {}, nullptr, nullptr));

    ASSERT_OK(Update(oxarMapCacheDeleteOnly));
    EXPECT_EQ(CountFiles(), 0) << "cooking a tile was taken for an interrupted build";
}

// A drawing that answers S_FALSE stores no tile, and hands out what it left on the background, not the last tile.
TEST_F(SingleTile, ADrawingThatDrewNothingHandsOutTheBackground) {
    // Fills the first tile with red, so that pixels left over from it would show up in the next
    // result.
    ASSERT_OK(Cook(0, 0, oxarMapCacheFillMissingTiles, red_));
    red_->before_drawing = [](IDisplay*, ITrackCancel*) { return S_FALSE; };
    EXPECT_RESULT(S_FALSE, Cook(0, 1, oxarMapCacheFillMissingTiles, red_));
    std::string background;
    for (int32_t i = 0; i < 16 * 16; ++i) background += std::string("\xFF\xFF\xFF\0", 4);
    EXPECT_TRUE(handed_out_ == background);
    EXPECT_EQ(Tile(0, 1, 1, red_), "");
}

TEST_F(SingleTile, ADamagedTileIsCookedAgainAsThoughItWereMissing) {
    ASSERT_OK(Cook(0, 8));
    const std::string whole = ReadBytes(InLevel1("0/8.png"));
    std::string damaged = whole;
    damaged[damaged.size() / 2] ^= 0x40;
    WriteBytes(InLevel1("0/8.png"), damaged);
    // Even in the mode that only fills gaps, a single flipped bit gets the tile redrawn. S_OK and
    // 1024 bytes of raw pixels, instead of E_PENDING and the file, show that it was.
    EXPECT_OK(Cook(0, 8));
    EXPECT_EQ(handed_out_.size(), 16U * 16 * 4);
    EXPECT_TRUE(ReadBytes(InLevel1("0/8.png")) == whole);
    EXPECT_EQ(CountFiles(), 1);
}

// Long edges that cross the tiles' sides at shallow angles, filled and outlined, show whether a tile drawn alone
// differs from the same tile drawn inside its render block along its left or right side.
TEST_F(SingleTile, IsTheSameAloneAsInItsRenderBlock) {
    const auto zigzag =
        MakeFeatureClass(workspace_, u"zigzag", kWebMercator, {},
                         {{"POLYGON ((0.3 3.7, 255.2 60.1, 2.1 62.9, 250.7 130.3, 5.2 250.3, 0.3 3.7))"}});
    map_->AddLayer(LayerOver(zigzag, MakeFillSymbol(kGreen, kBlue, 1.3).As<ISymbol>()));
    ASSERT_OK(Update(oxarMapCacheRebuildTiles));
    std::vector<std::string> in_blocks;
    for (int32_t i = 0; i < 16 * 16; ++i) in_blocks.push_back(Tile(i / 16, i % 16));

    std::vector<int32_t> differing;
    for (int32_t i = 0; i < 16 * 16; ++i) {
        // Rebuilding is essential: filling gaps would answer E_PENDING and leave the block's tile
        // in place, to be compared with itself. Each cook overwrites a tile, so the block's
        // versions were all copied beforehand.
        ASSERT_OK(Cook(i / 16, i % 16, oxarMapCacheRebuildTiles));
        if (Tile(i / 16, i % 16) != in_blocks[static_cast<size_t>(i)]) differing.push_back(i);
    }
    EXPECT_THAT(differing, testing::IsEmpty()) << "tiles as row * 16 + column";
}

// Thick lines that end just short of tiles and render blocks, and labels in one block, give the same tiles in render
// blocks, where a tile that no drawing reached is written without being looked at, as drawn alone. A tile that only
// the width of a stroke reaches is no background.
TEST_F(SingleTile, TilesThatNoDrawingReachedAreTheSameAsDrawnAlone) {
    constexpr double kTenPixels = 7.5;  // points, at 96 dots to the inch
    ASSERT_OK(map_->ClearLayers());
    // A stroke reaches 5 metres to either side of its line. The first road, at y = 51, lies 205
    // pixels below the top and covers pixel rows 200 to 209; row 13 starts at 208 and gets two of
    // them.
    const auto roads = MakeFeatureClass(workspace_, u"roads", kWebMercator, {},
                                        {{"LINESTRING (20 51, 100 51)"},       // row 12, reaching into row 13
                                         {"LINESTRING (150 131, 250 131)"},    // block row 0, reaching into row 1
                                         {"LINESTRING (125 180, 125 220)"}});  // block column 0, reaching into 1
    map_->AddLayer(LayerOver(roads, MakeLineSymbol(kGreen, kTenPixels).As<ISymbol>()));
    map_->AddLayer(
        LayerOver(MakeFeatureClass(workspace_, u"pond", kWebMercator, {}, {{BoxWkt(200, 20, 230, 60)}}), Fill(kBlue)));
    // Only its label shows.
    const auto named = LayerOver(
        MakeFeatureClass(workspace_, u"named", kWebMercator, {{u"name"}}, {{BoxWkt(20, 185, 80, 215), "Named"}}),
        MakeFillSymbol(std::nullopt).As<ISymbol>());
    const auto labels = Create<ILabelClass>(CLSID_LabelClass);
    labels->SetExpression(BString(u"name"));
    labels->SetSymbol(MakeTextSymbol(kBlack, 8, 1));
    const auto classes = Create<ILabelClassCollection>(CLSID_LabelClassCollection);
    classes->Add(labels);
    named->SetLabelClasses(classes);
    named->SetShowLabels(VARIANT_TRUE);
    map_->AddLayer(named);

    ASSERT_OK(Update(oxarMapCacheRebuildTiles));
    constexpr uint32_t kGreenPixel = 0xFF00FF00;
    EXPECT_EQ(PixelOf(Tile(13, 3), 8, 0), kGreenPixel);
    EXPECT_EQ(PixelOf(Tile(8, 10), 8, 0), kGreenPixel);
    EXPECT_EQ(PixelOf(Tile(3, 8), 0, 8), kGreenPixel);
    // Pixel row 2 is the first one below the stroke in this tile, so it must equal a tile that
    // nothing touches.
    EXPECT_EQ(PixelOf(Tile(13, 3), 8, 2), PixelOf(Tile(15, 0))) << "the background";

    std::vector<std::string> in_blocks;
    for (int32_t i = 0; i < 16 * 16; ++i) in_blocks.push_back(Tile(i / 16, i % 16));
    std::vector<int32_t> differing;
    for (int32_t i = 0; i < 16 * 16; ++i) {
        ASSERT_OK(Cook(i / 16, i % 16, oxarMapCacheRebuildTiles));
        if (Tile(i / 16, i % 16) != in_blocks[static_cast<size_t>(i)]) differing.push_back(i);
    }
    EXPECT_THAT(differing, testing::IsEmpty()) << "tiles as row * 16 + column";
}

// A layer may draw straight into the bits of the bitmap under the device context, which tells no bounds: the tiles
// that it drew in, here their lower halves, are no background.
TEST_F(SingleTile, ALayerThatWritesTheBitmapsBitsReachesEveryTile) {
    static constexpr uint32_t kGreyPixel = 0xFF808080;
    red_->before_drawing = [](IDisplay* display, ITrackCancel*) {
        const HDC dc = FromOleHandle<HDC>(Get(display, &IDisplay::GetDeviceContext));
        DIBSECTION section{};
        // GDI may batch its drawing, so it is flushed before the bits are touched directly.
        // GetObjectW fills a whole DIBSECTION only for a DIB section; for other bitmaps the size
        // differs and the drawing fails.
        GdiFlush();
        if (GetObjectW(GetCurrentObject(dc, OBJ_BITMAP), sizeof section, &section) != sizeof section) return E_FAIL;
        const BITMAP& bits = section.dsBm;
        // Visits rows 8 to 15, then jumps from 15 to 24, and so on, leaving the upper half of each
        // tile alone.
        for (LONG row = 8; row < bits.bmHeight; row += row % 16 == 15 ? 9 : 1) {
            auto* pixels = reinterpret_cast<uint32_t*>(static_cast<BYTE*>(bits.bmBits) + row * bits.bmWidthBytes);
            std::fill(pixels, pixels + bits.bmWidth, kGreyPixel);
        }
        return S_OK;
    };
    ASSERT_OK(Update(oxarMapCacheRebuildTiles));
    // Pixel row 12 is in the grey half. Tile 3, 3 is red there because the layer's own drawing
    // follows the hook and covers the grey.
    for (const auto& [row, column] : {std::pair{15, 0}, {8, 8}, {0, 15}, {3, 3}})
        EXPECT_EQ(PixelOf(Tile(row, column), 8, 12), row == 3 ? kRedPixel : kGreyPixel) << row << ", " << column;
}

TEST_F(SingleTile, KeepsOffOtherWritersButNotOffADeadOne) {
    fs::create_directories(InLevel1("0"));
    WriteBytes(InLevel1("0/0.png.lock"), "");
    EXPECT_RESULT(E_PENDING, Cook(0, 0));
    EXPECT_EQ(CountFiles(), 1);
    {
        TileClaim other_writer(Wide(InLevel1("0/1.png")));
        ASSERT_OK(other_writer.Take());
        // E_PENDING has two meanings: the tile is already stored, or, as here, another writer
        // holds it. The empty read shows that nothing was stored meanwhile.
        EXPECT_RESULT(E_PENDING, Cook(0, 1));
        EXPECT_EQ(Tile(0, 1), "");
    }
    // An empty file at the tile's path does not count as a stored tile, so the cook goes ahead and
    // ends with a single file.
    WriteBytes(InLevel1("0/0.png"), "");
    EXPECT_OK(Cook(0, 0));
    EXPECT_EQ(CountFiles(), 1);
}

TEST_F(SingleTile, ALayerThatThrowsOrIsStoppedLeavesNothingAndNoFrameBehind) {
    OnNextDraw([]() -> HRESULT { throw E_INVALIDARG; });
    EXPECT_RESULT(E_INVALIDARG, Cook(0, 0, {}, red_));
    OnNextDraw([]() -> HRESULT { throw std::runtime_error("broken"); });
    EXPECT_RESULT(E_FAIL, Cook(0, 0, {}, red_));
    // The cancellation comes last because Cook passes the same tracker each time and nothing here
    // resets it.
    OnNextDraw([&] { return tracker_->SetCancelled(); });
    EXPECT_RESULT(E_ABORT, Cook(0, 0, {}, red_));
    EXPECT_EQ(CountFiles(), 0);

    cooker_->put_CacheOnDemand(VARIANT_TRUE);
    // GetTile is not given the cancelled tracker, so it can cook the whole block. Tile 7, 7 is at
    // the far corner from tile 0, 0, and would not come out red if drawing were still confined to
    // that tile.
    EXPECT_EQ(PixelOf(Tile(7, 7, 1, red_)), kRedPixel);
}

}  // namespace oxar::test

/*
 * Builds tile caches of a small map and checks them by single pixels, by the number of tiles and
 * files, and by how often the red layer was drawn. Most numbers follow from level 1: 16 x 16 tiles
 * of 16 pixels, one metre to the pixel, rows counted down from y = 256, drawn in render blocks of
 * 8 x 8 tiles, hence four blocks of 64. The tests named after CookerInEachStorage run once with
 * tiles as files and once with bundles; the others use one cooker setup. Several tests hook into
 * the drawing of the red layer, or hold a lock as another cooker would, to step in at a chosen
 * moment.
 */
#include <gmock/gmock.h>
#include <unistd.h>

#include <future>

#include "oxar/carto/map_admin.h"
#include "oxar/com/errors.h"
#include "oxar/com/scope.h"
#include "oxar/suite/elements.h"
#include "support/stopping_tracker.h"
#include "tilecache/cooker_fixture.h"
#include "tilecache/tile_pixels.h"

namespace oxar::test {

namespace fs = std::filesystem;
using testing::HasSubstr;

INSTANTIATE_TEST_SUITE_P(, CookerInEachStorage, testing::Values(oxarMapCacheExploded, oxarMapCacheCompact),
                         [](const auto& run) { return run.param == oxarMapCacheCompact ? "Compact" : "Exploded"; });

TEST_P(CookerInEachStorage, DrawsEachBlockOnceAndOnlyWhatIsMissing) {
    view_->SetExtent(MakeEnvelope({1, 2, 30, 40}));
    const WKSEnvelope shown = BoundsOf(Get(view_, &IActiveView::GetExtent));
    // The scheme has no levels -1 and 25; they are passed over without an error, and level 0, not
    // asked for, stays empty.
    ASSERT_OK(Update(oxarMapCacheFillMissingTiles, nullptr, {-1, 1, 25}));
    EXPECT_EQ(CountTiles(), 256);
    // A bundle takes in one whole render block here, so 256 tiles make 4 bundles.
    EXPECT_EQ(CountFiles(), GetParam() == oxarMapCacheCompact ? 4 : 256);
    // The red area ends at x = 136 and y = 128: in column 8, which begins at 128, pixel 7 is the
    // last red one, and row 7 is the last red row.
    EXPECT_EQ(PixelOf(Tile(7, 8), 7, 15), kRedPixel);
    EXPECT_EQ(PixelOf(Tile(7, 8), 8, 15), 0U);
    EXPECT_EQ(PixelOf(Tile(8, 8), 7, 0), 0U);
    EXPECT_EQ(PixelOf(Tile(12, 12), 0, 0), kBluePixel);
    EXPECT_EQ(Tile(0, 0, 0), "");
    EXPECT_TRUE(SameBounds(Get(view_, &IActiveView::GetExtent), shown));
    EXPECT_FALSE(Get(Face<ICachedMap>(), &ICachedMap::GetLayerFailureSwitch));

    // One drawing for each block, not for each tile. A second filling build finds nothing missing
    // and draws nothing; the small rebuild lies within a single block and adds one.
    EXPECT_EQ(red_->draws, 4);
    ASSERT_OK(Update());
    EXPECT_EQ(red_->draws, 4);
    ASSERT_OK(Update(oxarMapCacheRebuildTiles, MakeEnvelope({20, 200, 30, 210})));
    EXPECT_EQ(red_->draws, 5);
    EXPECT_EQ(CountTiles(), 256);
}

TEST_P(CookerInEachStorage, APolygonLimitsBuildingToBlocksAndDeletingToTiles) {
    const auto triangle = MakePolygon({{1, 250}, {240, 250}, {1, 11}});
    // The slanting side runs along y = x + 10, so the lower right block, with x above 128 and y
    // below 128, is not touched. The other three are built whole, including tiles outside the
    // triangle.
    ASSERT_OK(Update(oxarMapCacheRebuildTiles, triangle));
    EXPECT_EQ(CountTiles(), 3 * 64);
    EXPECT_EQ(Tile(8, 8), "");

    // Here the slanting side is y = x + 230. It leaves tiles 0,0 and 0,1 and 1,0 inside; tile 1,1
    // starts at x = 16, where the side is already at 246, above that tile's top of 240. Deleting
    // goes by tile, so 1,1 stays although its block was touched.
    ASSERT_OK(
        cooker_->DeleteCachedTiles(map_, nullptr, MakePolygon({{1, 255}, {25, 255}, {1, 231}}), nullptr, nullptr));
    EXPECT_EQ(CountTiles(), 3 * 64 - 3);
    EXPECT_NE(Tile(1, 1), "");
    ASSERT_OK(Update(oxarMapCacheDeleteOnly));
    EXPECT_EQ(CountFiles(), 0);
}

TEST_P(CookerInEachStorage, AStoppedOrFailedDrawingStoresNothingAndTheBuildResumes) {
    // The stop comes while the first block is being drawn; what was drawn so far must not be
    // stored as if it were complete.
    OnNextDraw([&] { return tracker_->SetCancelled(); });
    EXPECT_RESULT(E_ABORT, Update());
    EXPECT_EQ(CountTiles(), 0);
    // The tracker stays cancelled until it is cleared, and the next build would stop at once.
    tracker_->ClearCancelled();

    OnNextDraw([] { return E_OUTOFMEMORY; });
    EXPECT_RESULT(E_FAIL, Update());
    // The build ends at the block that failed. As files it leaves nothing, in compact storage one
    // bundle without tiles, and the next build must be able to carry on from either.
    EXPECT_EQ(CountFiles(), GetParam() == oxarMapCacheCompact ? 1 : 0);

    ASSERT_OK(Update());
    EXPECT_EQ(CountTiles(), 256);
    EXPECT_EQ(PixelOf(Tile(0, 0)), kRedPixel);
}

TEST_P(CookerInEachStorage, ALayerThatIsNotReadyLeavesNoBlankTiles) {
    // A layer that is still loading is no failure: the build succeeds, and the tile concerned is
    // left missing so that a later build can draw it. A stored blank tile would look finished.
    OnNextDraw([] { return E_PENDING; });
    ASSERT_OK(cooker_->UpdateCacheEx(nullptr, red_, Screen(), nullptr, MakeLevelList({1}), oxarMapCacheRebuildTiles,
                                     nullptr));
    EXPECT_EQ(Tile(0, 0, 1, red_), "");
    EXPECT_EQ(PixelOf(Tile(0, 1, 1, red_)), kRedPixel);
    // This tile is empty because the layer has nothing there; it is stored all the same, unlike
    // the one that was not ready.
    EXPECT_EQ(PixelOf(Tile(15, 15, 1, red_)), 0U);
    EXPECT_TRUE(fs::exists(cache_ / "red_land/1"));
}

TEST_P(CookerInEachStorage, AMaximumBelowOneBlockStillMakesProgress) {
    cooker_->put_MaxTileCount(10);
    // The limit of 10 is below the 64 tiles of a block, and a block is never split, so each call
    // completes one. Each call goes on where the last one stopped; although the mode is a rebuild,
    // tiles of earlier calls are not deleted.
    for (const int32_t expected : {64, 128, 192, 256}) {
        ASSERT_OK(Update(oxarMapCacheRebuildTiles));
        EXPECT_EQ(CountTiles(), expected);
    }
    // One more call finds the walk at its end, after which the position is back at its start.
    ASSERT_OK(Update(oxarMapCacheRebuildTiles));
    std::array<int32_t, 3> position{};
    cooker_->QueryTilePosition(&position[0], &position[1], &position[2]);
    EXPECT_THAT(position, testing::ElementsAre(-1, 0, 0));
}

TEST_P(CookerInEachStorage, LeavesWhatOthersHoldAndTakesOverWhatNobodyHolds) {
    const bool compact = GetParam() == oxarMapCacheCompact;
    fs::create_directories(InLevel1("0"));
    // Traces of a writer that died: a lock file that nobody holds, an unfinished part file and,
    // for single tiles, an empty tile file. None of them may keep the block from being drawn.
    for (const auto* left_behind :
         compact ? std::array{"0_0.bundle.lock", "0_0.bundle.part"} : std::array{"0_0.block.lock", "0/0.png"}) {
        WriteBytes(InLevel1(left_behind), "");
    }
    if (!compact) WriteBytes(InLevel1("0/0.png.part"), std::string(9000, 'x'));
    CacheLock other_cooker;
    // In contrast to the files above, this lock is really held, so block 8, 8 is left out and the
    // build still succeeds.
    ASSERT_OK(other_cooker.Acquire(Wide(InLevel1(compact ? "8_8.bundle.lock" : "8_8.block.lock"))));
    ASSERT_OK(Update());
    other_cooker.Release();
    EXPECT_EQ(CountTiles(), 3 * 64);
    // Both tiles lie wholly in the red area, so equal bytes show that the empty file was replaced
    // by a drawn tile.
    EXPECT_EQ(Tile(0, 0), Tile(0, 1));
    // No more files than tiles or bundles: the old lock and part files are gone.
    EXPECT_EQ(CountFiles(), compact ? 3 : 3 * 64);
}

// A build walks its area a second time only for what it met in another writer's hands. Here that writer lets go
// while the first walk goes on, and never draws.
TEST_P(CookerInEachStorage, DrawsWhatAnotherWriterLeftUndone) {
    const bool compact = GetParam() == oxarMapCacheCompact;
    fs::create_directories(InLevel1(""));
    CacheLock other_cooker;
    ASSERT_OK(other_cooker.Acquire(Wide(InLevel1(compact ? "8_0.bundle.lock" : "0_8.block.lock"))));
    int32_t drawings = 0;
    red_->before_drawing = [&](IDisplay*, ITrackCancel*) {
        if (++drawings == 2) other_cooker.Release();
        return S_OK;
    };
    ASSERT_OK(Update());
    EXPECT_EQ(CountTiles(), 4 * 64);
    // Three drawings are for the blocks that were free. A fourth can come only from the return to
    // the block that was held at first.
    EXPECT_GT(drawings, 3);
}

TEST_P(CookerInEachStorage, FormatsKeepTheBackgroundOutWhereTheyCan) {
    // What a format does with a tile that the layers cover wholly, and the colour that uncovered
    // ground shows when laid over nothing: 0 where it stays transparent, opaque white where the
    // format has no transparency. Mixed stores covered tiles as JPEG and still keeps the others
    // transparent.
    struct Case {
        const WCHAR* format;
        bool covered_is_png;
        uint32_t background;
    };
    for (const Case& c :
         {Case{u"PNG8", true, 0}, {u"png24", true, 0}, {u"JPEG", false, 0xFFFFFFFF}, {u"Mixed", false, 0}}) {
        SCOPED_TRACE(ToUtf8(c.format));
        // The builds below only fill gaps, so tiles of the former format would otherwise remain.
        ASSERT_OK(cooker_->ClearAll());
        ASSERT_OK(cooker_->put_Format(BString(c.format)));
        ASSERT_OK(Update());
        EXPECT_EQ(CacheUtils::IsPngTile(BlobOf(Tile(0, 0))), c.covered_is_png);
        // JPEG changes colours slightly, so the mask drops the low four bits of each colour byte;
        // the opacity is compared exactly.
        EXPECT_EQ(PixelOf(Tile(0, 0)) & 0xFFF0F0F0, 0xFFF00000);
        EXPECT_EQ(LayOver(PixelOf(Tile(0, 9)), 0), c.background);
        // This tile is red up to pixel 7 and bare from there on, so it shows how a partly covered
        // tile is treated.
        EXPECT_EQ(AlphaOf(PixelOf(Tile(0, 8), 15, 0)), AlphaOf(c.background));
        // Also sets the count back to zero, so that the next format is again expected to take 4
        // drawings.
        EXPECT_EQ(std::exchange(red_->draws, 0), 4);
        if (GetParam() == oxarMapCacheExploded) {
            EXPECT_TRUE(fs::exists(InLevel1(c.covered_is_png ? "0/0.png" : "0/0.jpg")));
            EXPECT_EQ(CountFiles(), 256);
        }
    }
    EXPECT_RESULT(E_INVALIDARG, cooker_->put_Format(BString(u"TIFF")));
}

TEST_F(CookerTest, AHalfCoveredPixelKeepsItsColourAndAMapsBackgroundIsOpaque) {
    // Shifts the grid by half a pixel. Pixel 8 of column 8 now spans x from 135.5 to 136.5, and
    // the red edge at 136 cuts it in half.
    scheme_->SetOrigin(MakePoint({-0.5, 256}));
    for (const VARIANT_BOOL antialiasing : {VARIANT_FALSE, VARIANT_TRUE}) {
        cooker_->put_Antialiasing(antialiasing);
        ASSERT_OK(Update(oxarMapCacheRebuildTiles));
        const uint32_t edge = PixelOf(Tile(0, 8), 8, 0);
        EXPECT_NEAR(AlphaOf(edge), 128, 3);
        // The opacity is about half, but the colour must be full red and not red mixed with black.
        // The mask allows for rounding in the two lowest bits.
        EXPECT_EQ(edge & 0xFCFCFC, 0xFC0000U);
        EXPECT_EQ(PixelOf(Tile(15, 15)), kBluePixel);
    }
    const auto background = Create<ISymbolBackground>(CLSID_SymbolBackground);
    background->SetFillSymbol(MakeFillSymbol(kGreen).As<IFillSymbol>());
    Face<IMapAdmin2>()->SetBackground(background);
    ASSERT_OK(Update(oxarMapCacheRebuildTiles));
    // Places that no layer covers: with a background set on the map they are opaque green, where
    // they were transparent before.
    EXPECT_EQ(PixelOf(Tile(15, 0), 0, 15), 0xFF00FF00);
    EXPECT_EQ(PixelOf(Tile(8, 0), 0, 0), 0xFF00FF00);
}

// A layer drawn alone leaves the map's background out of its tiles, whatever colour it has. Tiles of bare
// background are not filled again for the next block, so one that was bare in the last block of a build would keep
// the former colour, and show it.
TEST_F(CookerTest, ALayerAloneLeavesOutTheMapsBackgroundWhenThatChanges) {
    const auto blue = Get(map_, &IMap::GetLayer, 0);  // the last added is on top
    for (const OLE_COLOR color : {kGreen, kRed}) {
        SCOPED_TRACE(color);
        const auto background = Create<ISymbolBackground>(CLSID_SymbolBackground);
        background->SetFillSymbol(MakeFillSymbol(color).As<IFillSymbol>());
        Face<IMapAdmin2>()->SetBackground(background);
        ASSERT_OK(cooker_->UpdateCacheEx(map_, blue, Screen(), nullptr, MakeLevelList({1}), oxarMapCacheRebuildTiles,
                                         nullptr));
        // Looks at one pixel of each of the 256 tiles, since a single leftover tile would be the
        // mistake in question. The blue layer covers rows and columns 12 to 15.
        for (int32_t i = 0; i < 16 * 16; ++i) {
            const auto [row, column] = std::pair{i / 16, i % 16};
            EXPECT_EQ(PixelOf(Tile(row, column, 1, blue), 0, 15), row >= 12 && column >= 12 ? kBluePixel : 0U)
                << row << ", " << column;
        }
    }
}

TEST_F(CookerTest, TilesAreNorthUpHoweverTheViewIsTurned) {
    const auto transformation = Get(Screen(), &IDisplay::GetTransformation);
    // Turns only the view that is handed to the cooker. The tiles must come out as without the
    // turn, for the map as well as for a layer alone, and the view must have its 30 degrees again
    // afterwards.
    ASSERT_OK(transformation->SetRotation(30));
    for (ILayer* layer : std::initializer_list<ILayer*>{nullptr, red_}) {
        ASSERT_OK(cooker_->UpdateCacheEx(map_, layer, Screen(), nullptr, MakeLevelList({1}), {}, nullptr));
        EXPECT_EQ(PixelOf(Tile(7, 8, 1, layer), 7, 15), kRedPixel);
        EXPECT_EQ(PixelOf(Tile(0, 8, 1, layer), 7, 0), kRedPixel);
        EXPECT_EQ(PixelOf(Tile(7, 8, 1, layer), 8, 15), 0U);
    }
    EXPECT_EQ(Get(transformation, &IDisplayTransformation::GetRotation), 30);
}

// A render block of level 0 reaches past the extent; a layer's tiles are still those that it draws one by one.
TEST_F(CookerTest, ALayersTilesAtACoarseLevelAreThoseItCooksAlone) {
    ASSERT_OK(cooker_->UpdateCacheEx(nullptr, red_, Screen(), nullptr, MakeLevelList({0}), oxarMapCacheRebuildTiles,
                                     nullptr));
    int32_t red_tiles = 0;
    for (int32_t i = 0; i < 4 * 4; ++i) {
        const auto [row, column] = std::pair{i / 4, i % 4};
        SCOPED_TRACE(std::to_string(row) + ", " + std::to_string(column));
        const std::string in_block = Tile(row, column, 0, red_);
        ASSERT_NE(in_block, "");
        // A tile is 64 metres wide here. Column 2 starts at 128, still short of the red edge at
        // 136, so its first pixel is red although most of the tile is not.
        red_tiles += PixelOf(in_block, 0, 0) == kRedPixel;
        // Rebuilds the same tile on its own, over the one from the block; the bytes must not
        // differ.
        ASSERT_OK(cooker_.As<ITileCooker>()->CookTile(nullptr, red_, Screen(), 0, row, column, oxarMapCacheRebuildTiles,
                                                      nullptr, nullptr));
        EXPECT_EQ(Tile(row, column, 0, red_), in_block);
    }
    EXPECT_EQ(red_tiles, 6);  // rows 0 and 1, columns 0 to 2
}

// What a layer, or a map's layer, is given to draw on: the frame, the bounds and the resolution of one tile, or of a
// render block, also where the block reaches past the extent, and twice the size and resolution with antialiasing.
TEST_F(CookerTest, ALayerSeesTheFrameAndBoundsOfTheTileOrTheBlockThatItDraws) {
    struct Seen {
        RECT frame;
        WKSEnvelope bounds;
        double dpi;
    };
    std::vector<Seen> seen;
    red_->before_drawing = [&](IDisplay* display, ITrackCancel*) {
        const auto transformation = Get(display, &IDisplay::GetTransformation);
        seen.push_back({Get(transformation, &IDisplayTransformation::GetDeviceFrame),
                        BoundsOf(Get(transformation, &IDisplayTransformation::GetVisibleBounds)),
                        Get(transformation, &IDisplayTransformation::GetResolution)});
        return S_OK;
    };
    const auto expect_seen = [&](const RECT& frame, const WKSEnvelope& bounds, double dpi) {
        // One entry means that the layer was drawn exactly once for the request. The list is
        // emptied at the end so that the next request starts afresh.
        ASSERT_EQ(seen.size(), 1U);
        EXPECT_EQ(seen[0].frame, frame);
        EXPECT_NEAR(seen[0].bounds.XMin, bounds.XMin, 1e-9);
        EXPECT_NEAR(seen[0].bounds.YMin, bounds.YMin, 1e-9);
        EXPECT_NEAR(seen[0].bounds.XMax, bounds.XMax, 1e-9);
        EXPECT_NEAR(seen[0].bounds.YMax, bounds.YMax, 1e-9);
        EXPECT_EQ(seen[0].dpi, dpi);
        seen.clear();
    };
    // Sets a resolution of its own for the tiles, so that the checks below can tell whether the
    // layer is given that of the scheme.
    ASSERT_OK(scheme_->SetDpi(120));
    ASSERT_OK(cooker_->putref_TileCacheInfo(scheme_));
    // The map first: a layer's own cooking gives it a cache of its own, and the map then has no whole cache alone.
    for (const bool alone : {false, true}) {
        SCOPED_TRACE(alone ? "the layer alone" : "the map");
        ILayer* const layer = alone ? red_.Get() : nullptr;
        IMap* const map = alone ? nullptr : map_.Get();
        // Passes a small area to the cooker; what the layer sees is nevertheless the whole render
        // block around it.
        const auto build = [&](int32_t level, const WKSEnvelope& area) {
            ASSERT_OK(cooker_->UpdateCacheEx(map, layer, Screen(), MakeEnvelope(area), MakeLevelList({level}),
                                             oxarMapCacheRebuildTiles, nullptr));
        };
        // Tile 8 of row 1 at level 1, one metre to the pixel.
        ASSERT_OK(cooker_.As<ITileCooker>()->CookTile(map, layer, Screen(), 1, 1, 8, oxarMapCacheRebuildTiles, nullptr,
                                                      nullptr));
        // Column 8 starts at 8 x 16 = 128, and row 1 reaches from 256 - 16 = 240 down to 224.
        expect_seen({0, 0, 16, 16}, {128, 224, 144, 240}, 120);
        // The render block of 8 x 8 tiles that holds tile 9 of row 2.
        build(1, {150, 220, 151, 221});
        expect_seen({0, 0, 128, 128}, {128, 128, 256, 256}, 120);
        // Level 0 has 4 x 4 tiles of 64 metres; its one block reaches 4 tiles past the extent to the right and down.
        build(0, {10, 200, 11, 201});
        expect_seen({0, 0, 128, 128}, {0, -256, 512, 256}, 120);
        // With antialiasing the block is drawn at twice the size and resolution, over the same ground.
        ASSERT_OK(cooker_->put_Antialiasing(VARIANT_TRUE));
        build(1, {150, 220, 151, 221});
        expect_seen({0, 0, 256, 256}, {128, 128, 256, 256}, 240);
        ASSERT_OK(cooker_->put_Antialiasing(VARIANT_FALSE));
    }
}

TEST(TilePixels, EachByteIsAveragedApartAndRounded) {
    const std::array<uint32_t, 4> block = {0xFF00010A, 0xFF00010B, 0xFFFF000B, 0x00FF000B};
    uint32_t pixel = 0;
    // Reduces 2 x 2 pixels to one, each byte by itself. Opacity: 3 x 255 / 4 = 191.25, so BF. Red:
    // 2 x 255 / 4 = 127.5, rounded up to 80. Green: 2 / 4 = 0.5, rounded up to 1. Blue: (10 + 3 x
    // 11) / 4 = 10.75, so 0B. Averaging the whole number at once would carry from one byte into
    // the next.
    carto::AverageTile(block, 2, {&pixel, 1}, 1);
    EXPECT_EQ(pixel, 0xBF80010B);
}

/// Two rebuilds of neighbouring areas share the render block of columns 8 to 15. The second deletes its tiles there
/// while the first holds the block and has passed rows 0 to 3 of it: they must be drawn again afterwards.
TEST_F(CookerTest, ARebuildWaitsForTheWriterOfABlockThatItSharesBeforeDeletingThere) {
    // Fills the level first, so that the two rebuilds have tiles to delete.
    ASSERT_OK(Update());
    const auto neighbour = Create<IMapCooker2>(CLSID_MapCooker);
    ASSERT_OK(neighbour->Connect(map_, BString(Wide(cache_))));
    ASSERT_OK(neighbour->putref_TileCacheInfo(scheme_));
    ASSERT_OK(neighbour->put_Extent(MakeEnvelope(kExtent)));
    ASSERT_OK(neighbour->AddLayer(nullptr, nullptr));

    std::future<HRESULT> next_area;
    bool deleted = false;
    const auto tracker = Make<StoppingTracker>();
    tracker->on_question = [&] {
        // Tile 8 of row 4 exists from the first build, vanishes when the rebuild deletes, and
        // comes back when the rebuild writes it. Only its return shows that the first cooker is in
        // the middle of the shared block; its mere presence could be the old tile.
        const bool written = fs::exists(InLevel1("4/8.png"));
        deleted = deleted || !written;
        if (!deleted || !written || next_area.valid()) return;
        // Runs on a thread of its own, because this cooker is expected to wait for a block that
        // the calling thread holds. The areas meet at x = 192, the start of column 12, within the
        // block of columns 8 to 15.
        next_area = std::async(std::launch::async, [&] {
            return neighbour->UpdateCacheEx(map_, nullptr, Screen(), MakeEnvelope({192, 128, 256, 256}),
                                            MakeLevelList({1}), oxarMapCacheRebuildTiles, nullptr);
        });
        // Gives the second cooker time to reach the block. The wait has to be limited: the second
        // cooker cannot finish before the first goes on, which it does only when this function
        // returns.
        next_area.wait_for(std::chrono::seconds(1));
    };
    ASSERT_OK(cooker_->UpdateCacheEx(map_, nullptr, Screen(), MakeEnvelope({0, 128, 192, 256}), MakeLevelList({1}),
                                     oxarMapCacheRebuildTiles, tracker));
    // Makes sure that the moment was really met; otherwise the test would pass without any
    // overlap.
    ASSERT_TRUE(next_area.valid());
    ASSERT_OK(next_area.get());
    EXPECT_EQ(CountTiles(), 256);
}

// Nothing of a bundle whose records cannot be found can be read, so a filling build draws all its tiles again.
TEST_F(CookerTest, ADamagedBundleIsDrawnAgainByAFillingBuild) {
    UseBundles(8);
    fs::create_directories(InLevel1(""));
    WriteBytes(InLevel1("0_0.bundle"), "not a bundle");
    ASSERT_OK(Update());
    EXPECT_EQ(CountTiles(), 256);

    // A bundle that cannot be opened at all is a failure, at the end of the build.
    fs::remove(InLevel1("8_8.bundle"));
    fs::create_directories(InLevel1("8_8.bundle"));
    EXPECT_EQ(Update(), E_FAIL);
    EXPECT_THAT(ToUtf8(ErrorText()), HasSubstr("8_8.bundle"));
    // The three other bundles are intact despite the failure of the fourth.
    EXPECT_EQ(CountTiles(), 3 * 64);
}

/// An area that is not an envelope has its tiles drawn and written again, each time.
TEST_F(CookerTest, UpdatesOfAPolygonKeepTheirBundleWithinTwiceItsTiles) {
    UseBundles(16);
    const auto triangle = MakePolygon({{1, 250}, {240, 250}, {1, 11}});
    // The level fits into one bundle of 16 x 16 tiles, of which the triangle fills three blocks.
    ASSERT_OK(Update(oxarMapCacheFillMissingTiles, triangle));
    // The first build writes each tile once.
    const auto tiles_size = fs::file_size(InLevel1("0_0.bundle"));
    for (int updates = 0; updates < 4; ++updates) {
        ASSERT_OK(Update(oxarMapCacheFillMissingTiles, triangle));
        // Each update writes the same 192 tiles again. If the room of replaced tiles were never
        // won back, the file would hold five times the tiles after the last round.
        EXPECT_LE(fs::file_size(InLevel1("0_0.bundle")), 2 * tiles_size);
    }
    EXPECT_EQ(CountTiles(), 3 * 64);
}

TEST_F(CookerTest, APacketSizeThatBlocksDoNotDivideGivesWholeBundles) {
    // Bundles start at 0 and 12, so blocks of 8 tiles cross their border, and the last bundle
    // holds just 4 x 4 tiles. Each must still end up complete.
    UseBundles(12);
    ASSERT_OK(Update());
    EXPECT_EQ(CountTiles(), 256);
    EXPECT_EQ(CountFiles(), 4);
    EXPECT_TRUE(fs::exists(InLevel1("12_12.bundle")));
}

TEST_F(CookerTest, StagedBundlesJoinTheLiveOnesAndLeaveNothingBehind) {
    const TempFolder staging;
    const char* const former = getenv("TMPDIR");
    // Keeps a copy of the text, since setenv may invalidate the pointer that getenv returned.
    // Being declared after the staging folder, it is run before that folder is removed.
    const ScopeExit restore([kept = std::string(former ? former : "/tmp")] { setenv("TMPDIR", kept.c_str(), 1); });
    setenv("TMPDIR", staging.Path().c_str(), 1);
    UseBundles(16);
    Impl()->EnableLocalCaching(VARIANT_TRUE);

    ASSERT_OK(Update(oxarMapCacheFillMissingTiles, MakeRectangle({200, 10, 210, 20})));
    // During the drawing the staging folder must contain the cooker's own subfolder; this is the
    // one moment at which the test can see it.
    OnNextDraw([&] {
        EXPECT_THAT(fs::directory_iterator(staging.Path())->path().filename().string(),
                    testing::MatchesRegex("L[0-9A-F]+[{].{36}[}]"));
        return tracker_->SetCancelled();
    });
    EXPECT_RESULT(E_ABORT, Update());
    tracker_->ClearCancelled();
    ASSERT_OK(Update(oxarMapCacheFillMissingTiles, MakeRectangle({10, 200, 20, 210})));
    // 64 tiles from the first build and 64 from the last: the stopped build between them added
    // nothing and took nothing away.
    EXPECT_EQ(CountTiles(), 128);
    // A tile of the first build, which a later bundle must join and not replace.
    EXPECT_EQ(PixelOf(Tile(15, 15)), kBluePixel);
    EXPECT_TRUE(fs::is_empty(staging.Path()));
}

TEST_F(CookerTest, StatusClassesTellWhatBecameOfEachPiece) {
    const String status = Wide(folder_ / "status.gpkg");
    // The tables are named after the process and the kind of piece, and are opened anew for each
    // look, as rows are added all the time.
    const auto rows = [&](const WCHAR* unit) {
        ComPtr<ITable> table;
        EXPECT_OK(OpenTable(status, String::Format(u"SOC_%d_%s_L00", getpid(), unit), table));
        return Dump(table, u"TileLevel,TileRow,TileColumn,Status");
    };
    UseBundles(8);
    Impl()->PutStatusWorkspace(BString(status));
    // Leaves two tiles of row 0 at level 1: column 7 in bundle 0_0 and column 8 in bundle 0_8. The
    // second bundle is then held by another cooker, so each outcome appears once.
    cooker_->put_Extent(MakeEnvelope({112, 240, 144, 256}));
    fs::create_directories(InLevel1(""));
    CacheLock other_cooker;
    ASSERT_OK(other_cooker.Acquire(Wide(InLevel1("0_8.bundle.lock"))));
    ASSERT_OK(Update(oxarMapCacheRebuildTiles, MakeRectangle({113, 241, 143, 255})));
    // The bundle that stayed locked is recorded as failed, though the build as a whole succeeds.
    EXPECT_EQ(rows(u"bundles"), "0,0,0,Locked; 1,0,0,Locked; 1,0,0,Finished; 1,0,8,Failed");
    EXPECT_EQ(rows(u"supertiles"), "1,0,0,Locked; 1,0,0,Finished");
    EXPECT_EQ(rows(u"tiles"), "1,0,7,Cached");

    cooker_.As<IMapCooker3>()->putref_CacheStorageInfo(MakeCacheStorageInfo(oxarMapCacheExploded, 0));
    fs::create_directories(cache_ / "red_land/1");
    ASSERT_OK(other_cooker.Acquire(Wide(cache_ / "red_land/1/0_8.block.lock")));
    OnNextDraw([] { return E_PENDING; });
    ASSERT_OK(cooker_->UpdateCacheEx(nullptr, red_, Screen(), nullptr, MakeLevelList({1}), oxarMapCacheRebuildTiles,
                                     nullptr));
    EXPECT_THAT(rows(u"supertiles"), testing::EndsWith("1,0,0,Finished; 1,0,8,Skipped"));
    // The row of the first build is still there. The tile that was not ready is recorded as
    // pending, while its block counts as finished and the held block as skipped.
    EXPECT_EQ(rows(u"tiles"), "1,0,7,Cached; 1,0,7,Pending");
}

TEST_F(CookerTest, WhatCannotBeBuiltIsAnErrorAndLeavesNoFile) {
    fs::create_directories(InLevel1(""));
    // Takes the name that row 0 needs as a folder, so its tiles cannot be written.
    WriteBytes(InLevel1("0"), "a file in the place of a row's folder");
    EXPECT_RESULT(E_FAIL, Update());
    fs::remove(InLevel1("0"));
    fs::create_directories(cache_ / "conf.xml");
    EXPECT_TRUE(FAILED(cooker_->WriteTilingScheme(map_, nullptr, Screen(), nullptr)));

    for (const int32_t width : {0, 8192}) {  // no pixels, and more than a render bitmap can have
        scheme_->SetTileWidth(width);
        EXPECT_RESULT(E_FAIL, Update());
    }
    scheme_->SetTileWidth(16);
    // Packet size 0 cannot hold a tile, and 4 is smaller than the render block of 8.
    for (const int32_t packet_size : {0, 4}) {
        UseBundles(packet_size);
        EXPECT_RESULT(E_FAIL, Update());
        EXPECT_EQ(Tile(0, 0), "");
    }
    UseBundles(8);
    EXPECT_RESULT(E_INVALIDARG,
                  cooker_->UpdateCache(map_, nullptr, Screen(), nullptr, nullptr, oxarMapCacheRebuildTiles, nullptr));
    EXPECT_RESULT(E_FAIL, cooker_->putref_TileCacheInfo(MakeWebMercatorScheme(41)));
    scheme_->SetSpatialReference(MakeSpatialReference(kLongitudeLatitude));
    EXPECT_RESULT(E_INVALIDARG, Update());
    // Counts at the end for the whole series: none of the refused calls left a file behind.
    EXPECT_EQ(CountFiles(), 0);
}

TEST_F(CookerTest, NamesCannotLeadOutOfTheirFolder) {
    // Ways to leave a folder: the parent itself, both kinds of slash, a path from the root and a
    // drive letter. Each is tried as the layer's name and as the map's, since both become folder
    // names.
    for (const WCHAR* name : {u"..", u"../up", u"a\\..\\..\\up", u"/tmp/x", u"C:x"}) {
        red_->SetName(BString(name));
        EXPECT_RESULT(E_INVALIDARG, cooker_->DeleteCachedTiles(map_, red_, MakeEnvelope(kExtent), nullptr, nullptr));
        map_->SetName(BString(name));
        EXPECT_RESULT(E_INVALIDARG,
                      cooker_->WriteTilingSchemeToFolder(nullptr, nullptr, BString(Wide(cache_)), nullptr));
    }
    // Checks the folder above the cache, so that something created next to the cache is found as
    // well.
    EXPECT_TRUE(fs::is_empty(folder_.Path()));

    map_->SetName(BString(u"World"));
    EXPECT_RESULT(E_FAIL,
                  cooker_->WriteTilingSchemeToFolder(nullptr, nullptr, BString(Wide(cache_)), BString(u"green")));
    EXPECT_EQ(CountFiles(), 0);
    EXPECT_OK(cooker_->WriteTilingSchemeToFolder(nullptr, nullptr, BString(Wide(cache_)), BString(u"BLUE")));
    EXPECT_TRUE(fs::exists(cache_ / "World/conf.xml"));
}

TEST_P(CookerInEachStorage, AnotherCookerTakesOverTheCacheChangesItsLevelsAndDeletesIt) {
    ASSERT_OK(cooker_->WriteTilingScheme(map_, nullptr, Screen(), nullptr));
    // The new cooker gets no map. Its extent can come only from the description that the first one
    // wrote into the cache folder.
    cooker_ = Create<IMapCooker2>(CLSID_MapCooker);
    EXPECT_FALSE(Get(cooker_, &IMapCooker::HasCount));
    ASSERT_OK(cooker_->Connect(nullptr, BString(Wide(cache_))));
    EXPECT_TRUE(Get(cooker_, &IMapCooker::HasCount));
    EXPECT_TRUE(SameBounds(Get(cooker_, &IMapCooker::get_Extent), kExtent));
    EXPECT_EQ(PixelOf(Tile(3, 3, 0)), kBluePixel);

    scheme_->ClearLevels();
    scheme_->AddLevel(1000, 1);
    scheme_->AddLevel(500, 0.5);
    ASSERT_OK(cooker_->UpdateMapServerCacheScales(scheme_));
    EXPECT_EQ(PixelOf(Tile(15, 15, 0)), kBluePixel);
    EXPECT_EQ(CountTiles(), 0);

    // Delete may remove only what belongs to the cache; this foreign file must be the one that is
    // left.
    WriteBytes(cache_ / "_alllayers/notes.txt", "not ours");
    ASSERT_OK(cooker_->Delete());
    EXPECT_EQ(CountFiles(), 1);
    EXPECT_FALSE(Get(cooker_, &IMapCooker::HasCount));
}

TEST_P(CookerInEachStorage, LevelsKeepTheirOwnIdentifiersInTheirFoldersAndTheirDescription) {
    scheme_->ClearLevels();
    // The identifiers differ from the positions 0 and 1, so a mix-up of the two cannot go
    // unnoticed: position 1 must be stored in folder 7.
    EXPECT_OK(scheme_->AddLevelWithId(5, 4000, 4));
    EXPECT_OK(scheme_->AddLevelWithId(7, 1000, 1));
    // A repeated or negative identifier is refused and must not be added; the clone below still
    // has two levels.
    EXPECT_RESULT(E_INVALIDARG, scheme_->AddLevelWithId(7, 500, 0.5));
    EXPECT_RESULT(E_INVALIDARG, scheme_->AddLevelWithId(-1, 500, 0.5));
    const auto ids_of = [](ITileCacheInfo* scheme) {
        const auto levels = Get(scheme, &ITileCacheInfo::GetLevelInfos);
        std::vector<int32_t> ids;
        for (int32_t i = 0; i < Get(levels, &ILevelInfos::GetCount); ++i)
            ids.push_back(Get(Get(levels, &ILevelInfos::GetItem, i), &ILevelInfo::GetLevelId));
        return ids;
    };
    EXPECT_THAT(ids_of(CloneOf(scheme_)), testing::ElementsAre(5, 7));
    ASSERT_OK(cooker_->putref_TileCacheInfo(scheme_));
    ASSERT_OK(cooker_->WriteTilingScheme(map_, nullptr, Screen(), nullptr));
    ASSERT_OK(Update());
    EXPECT_TRUE(fs::exists(cache_ / "_alllayers/7"));
    EXPECT_FALSE(fs::exists(cache_ / "_alllayers/1"));

    cooker_ = Create<IMapCooker2>(CLSID_MapCooker);
    ASSERT_OK(cooker_->Connect(nullptr, BString(Wide(cache_))));
    EXPECT_THAT(ids_of(Get(cooker_, &IMapCooker::get_TileCacheInfo)), testing::ElementsAre(5, 7));
    EXPECT_EQ(PixelOf(Tile(0, 0)), kRedPixel);

    // A level added without an identifier takes the next free one; a level that keeps its resolution keeps its tiles.
    const auto scheme = CloneOf(scheme_);
    scheme->ClearLevels();
    scheme->AddLevelWithId(7, 1000, 1);
    scheme->AddLevel(500, 0.5);
    EXPECT_THAT(ids_of(scheme), testing::ElementsAre(7, 8));
    const auto full = CloneOf(scheme);
    ASSERT_OK(full->AddLevelWithId(INT32_MAX, 250, 0.25));
    EXPECT_RESULT(E_INVALIDARG, full->AddLevel(125, 0.125)) << "no identifier follows the largest";
    EXPECT_THAT(ids_of(full), testing::ElementsAre(7, 8, INT32_MAX));
    ASSERT_OK(cooker_->UpdateMapServerCacheScales(scheme));
    // The level with identifier 7 has moved from position 1 to position 0 and has kept its tiles.
    EXPECT_EQ(PixelOf(Tile(0, 0, 0)), kRedPixel);
    EXPECT_TRUE(fs::exists(cache_ / "_alllayers/7"));
}

TEST_F(CookerTest, TileRangesTruncateAndStopAtTileBorders) {
    using Range = std::array<int32_t, 4>;
    const auto stats = cooker_.As<ITileCacheStats>();
    const auto range_of = [&](IGeometry* area, HRESULT expected = S_OK, int32_t level = 1) {
        // Starts with -7, which is no valid answer, so that values the call did not write can be
        // recognised.
        Range range{-7, -7, -7, -7};
        EXPECT_RESULT(expected, stats->GetTileRange(level, area, &range[0], &range[1], &range[2], &range[3]));
        return range;
    };
    // The order is first column, first row, last column, last row. The right edge at 48 is exactly
    // the border of column 3 and the lower edge at 224 that of row 2; touching them does not
    // count.
    EXPECT_EQ(range_of(MakeEnvelope({0, 224, 48, 256})), (Range{0, 0, 2, 1}));
    // Columns: -0.25 / 16 is cut to 0 and 49 / 16 to 3. Rows are counted from the top: (256 - 200)
    // / 16 = 3.5 gives 3, and (256 - 100) / 16 = 9.75 gives 9.
    EXPECT_EQ(range_of(MakeRectangle({-0.25, 100, 49, 200})), (Range{0, 3, 3, 9}));
    EXPECT_EQ(range_of(nullptr), (Range{0, 0, 15, 15}));
    // An empty envelope succeeds but leaves the four results alone, so a caller must set them
    // beforehand.
    EXPECT_EQ(range_of(MakeEnvelope()), (Range{-7, -7, -7, -7}));
    range_of(nullptr, E_INVALIDARG, 2);
    range_of(nullptr, E_INVALIDARG, -1);
    cooker_->Exit();
    range_of(nullptr, E_FAIL);
}

TEST_F(CookerTest, ScalesAndExtentsSnapToLevels) {
    const auto reader = cooker_.As<ITileReader>();
    EXPECT_EQ(Get(reader, &ITileReader::Snap, 2100), 0);
    EXPECT_EQ(Get(reader, &ITileReader::Snap, 1900), 1);
    // The choice of a finer or coarser level overrides nearness: 3900 goes to level 1 and 1100 to
    // level 0.
    EXPECT_EQ(Get(reader, &ITileReader::Snap2, 3900, oxarResampleFinerLevel), 1);
    EXPECT_EQ(Get(reader, &ITileReader::Snap2, 1100, oxarResampleCoarserLevel), 0);

    const Sheet sheet(100, 50);
    const auto extent = MakeEnvelope({0, 0, 300, 100});
    ASSERT_OK(cooker_->SnapExtent(sheet, extent));
    // 300 metres on 100 pixels need 3 metres to the pixel. The next level that shows it all has 4,
    // which makes 400 x 200 metres around the same centre, 150, 50.
    EXPECT_TRUE(SameBounds(extent, {-50, -50, 350, 150}));
    EXPECT_RESULT(E_PENDING, Create<IMapCooker>(CLSID_MapCooker)->SnapExtent(sheet, extent));

    ASSERT_OK(cooker_->SetDefaultLODInfos(3));
    EXPECT_EQ(Get(reader, &ITileReader::GetResolution, 2), 4);
}

}  // namespace oxar::test

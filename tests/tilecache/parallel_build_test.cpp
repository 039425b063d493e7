/*
 * Builds tile caches in a temporary folder with several workers and holds them against a serial
 * build, or against the file names the area works out to. NewCache comes first, as it writes the
 * tiling scheme that a build needs; Planner then joins that cooker's path to the fixture's map,
 * and Run does the work. What a build wrote is read back from the files. One test puts a scripted
 * commander in place of the real one, to choose the results that the build sees.
 */
#include <gmock/gmock.h>

#include "oxar/com/errors.h"
#include "oxar/suite/display.h"
#include "support/extended_objects.h"
#include "support/map_fixture.h"
#include "support/stopping_tracker.h"
#include "support/value_checks.h"
#include "tilecache/stored_cache.h"

namespace oxar::test {
namespace {

using testing::ElementsAre;
namespace fs = std::filesystem;

/// Around Denmark, and across the borders of blocks from level 5 on.
constexpr WKSEnvelope kArea{-700'000, 6'000'000, 2'100'000, 10'500'000};

class ParallelBuild : public testing::Test {
protected:
    ParallelBuild() {
        map_->AddLayer(MakeFeatureLayer("countries", OpenCountries()));
        map_->SetSpatialReference(MakeSpatialReference(kWebMercatorCode));
    }

    // Leaves a cache with a description and no tiles. WriteTilingSchemeEx comes last because it
    // writes out what was set before it; a later change to the cooker needs another call to reach
    // the description.
    ComPtr<IMapCooker2> NewCache(const std::string& name, oxarMapCacheStorageFormat storage, int32_t packet_size,
                                 int32_t level_count = 8) const {
        auto cooker = Create<IMapCooker2>(CLSID_MapCooker);
        // No map yet: it comes with UpdateCache, the planner or a second Connect. An ASSERT would
        // not compile in a function that returns a value.
        EXPECT_OK(cooker->Connect(nullptr, TextOf(folder_ / name)));
        cooker->putref_TileCacheInfo(MakeWebMercatorScheme(level_count));
        cooker->put_Extent(MakeEnvelope(kArea));
        cooker.As<IMapCooker3>()->putref_CacheStorageInfo(MakeCacheStorageInfo(storage, packet_size));
        EXPECT_OK(cooker.As<IMapCooker3>()->WriteTilingSchemeEx());
        return cooker;
    }

    // The cooker must be connected already, since the path is read from it.
    ComPtr<IMultithreadedMapCooker> Planner(IMapCooker* cooker, const std::vector<int32_t>& levels,
                                            IGeometry* area = MakeEnvelope(kArea)) const {
        auto planner = Create<IMultithreadedMapCooker>(CLSID_MultithreadedMapCooker);
        planner->SetMap(map_);
        planner->SetSourceCooker(cooker);
        planner->SetCachePath(Get(cooker, &IMapCooker::get_Path));
        planner->SetArea(area);
        planner->SetLevels(MakeLevelList(levels));
        planner->SetWorkerCount(4);
        return planner;
    }

    TempFolder folder_;
    ComPtr<IMap> map_ = Create<IMap>(CLSID_Map);
};

TEST_F(ParallelBuild, GivesTheFilesOfASerialBuild) {
    const auto triangle = MakePolygon({{kArea.XMin, kArea.YMin}, {kArea.XMin, kArea.YMax}, {kArea.XMax, kArea.YMin}});
    const auto display = Get(map_.As<IActiveView>(), &IActiveView::GetScreenDisplay);
    // Blocks of 12 tiles share render blocks, which rebuilding workers meet while deleting.
    const std::tuple<oxarMapCacheStorageFormat, int32_t, ComPtr<IGeometry>> cases[] = {
        {oxarMapCacheCompact, 8, MakeEnvelope(kArea)},
        {oxarMapCacheExploded, 8, triangle},
        {oxarMapCacheExploded, 12, MakeEnvelope(kArea)}};
    for (const auto& [storage, packet_size, area] : cases) {
        // Files left by the case before, in another storage, would enter the comparison.
        fs::remove_all(folder_ / "serial");
        fs::remove_all(folder_ / "parallel");
        ASSERT_OK(
            NewCache("serial", storage, packet_size)
                ->UpdateCache(map_, nullptr, display, area, MakeLevelList({0, 7}), oxarMapCacheRebuildTiles, nullptr));
        const auto parallel = NewCache("parallel", storage, packet_size);
        ASSERT_OK(Planner(parallel, {0, 7}, area)->Run(nullptr));
        // A rebuild over a whole cache must give it again.
        ASSERT_OK(Planner(parallel, {7}, area)->Run(nullptr));
        // An absent folder gives an empty map, and two empty maps are equal, so a least count is
        // checked too. At level 7 the area covers columns 61 to 70 and rows 30 to 44, which touch
        // two by three blocks of 8.
        EXPECT_GT(FilesUnder(folder_ / "serial").size(), 6U);
        EXPECT_TRUE(FilesUnder(folder_ / "parallel") == FilesUnder(folder_ / "serial")) << storage;
    }
}

// A tile cooked when it is first read shows the labels where a build of the level puts them.
TEST_F(ParallelBuild, ALabelledTileCookedOnDemandIsTheTileThatABuildDraws) {
    const auto countries = Get(map_, &IMap::GetLayer, 0);
    countries.As<ILabelledLayer>()->SetShowLabels(VARIANT_TRUE);
    const auto display = Get(map_.As<IActiveView>(), &IActiveView::GetScreenDisplay);
    ASSERT_OK(NewCache("built", oxarMapCacheExploded, 0)
                  ->UpdateCache(map_, nullptr, display, MakeEnvelope(kArea), MakeLevelList({5}),
                                oxarMapCacheRebuildTiles, nullptr));
    const auto built = FilesUnder(folder_ / "built");
    // At level 5 the area covers rows 7 to 11 and columns 15 to 17. Without this check the loop
    // below could pass with nothing to compare.
    ASSERT_GT(built.size(), 10U);

    const auto cooker = NewCache("cooked", oxarMapCacheExploded, 0);
    // NewCache connected without a map, and cooking on demand needs one to draw.
    ASSERT_OK(cooker->Connect(map_, TextOf(folder_ / "cooked")));
    ASSERT_OK(cooker->put_CacheOnDemand(VARIANT_TRUE));
    for (const auto& [name, bytes] : built) {
        if (!name.ends_with(".png")) continue;
        SCOPED_TRACE(name);
        int32_t level = 0, row = 0, column = 0;
        // Names run level, row, column: "_alllayers/5/9/15.png" is row 9, column 15. A result of 3
        // means that all three numbers were read.
        ASSERT_EQ(std::sscanf(name.c_str(), "_alllayers/%d/%d/%d.png", &level, &row, &column), 3);
        SAFEARRAY* cooked = nullptr;
        ASSERT_OK(cooker->GetTile(nullptr, level, row, column, &cooked));
        // The caller owns the array, so its bytes are copied before it is destroyed. The length is
        // passed because image data can hold zero bytes, where a string made from the pointer
        // alone would end.
        const std::string cooked_bytes(static_cast<const char*>(cooked->pvData), cooked->rgsabound[0].cElements);
        SafeArrayDestroy(cooked);
        EXPECT_TRUE(cooked_bytes == bytes);
    }
}

TEST_F(ParallelBuild, StaysWithinTheSourceCookersExtentWhateverTheDescriptionSays) {
    const auto cooker = NewCache("tiles", oxarMapCacheExploded, 0);
    const auto area = MakeEnvelope({1'000'000, 7'600'000, 1'100'000, 7'700'000});
    // Set after NewCache wrote the description and not written again, so the two disagree.
    cooker->put_Extent(area);
    ASSERT_OK(Planner(cooker, {7}, area)->Run(nullptr));
    // A tile of level 7 is about 313,086 metres wide. The left side falls in column (20,037,508 +
    // 1,000,000) / 313,086 = 67.2 and the top in row (20,037,508 - 7,700,000) / 313,086 = 39.4;
    // the opposite sides give 67.5 and 39.7, so one tile holds the area.
    EXPECT_THAT(StoredCache(folder_ / "tiles").FileNames(), ElementsAre("7/39/67.png"));
}

TEST_F(ParallelBuild, BuildsEachKnownLevelOnceInOrderFromASavedMap) {
    const auto bytes = BytesOfObject(map_);
    WriteBytes(folder_ / "world.oxm", std::string(bytes.begin(), bytes.end()));
    const auto cooker = NewCache("tiles", oxarMapCacheExploded, 0);
    const auto planner = Create<IMultithreadedMapCooker>(CLSID_MultithreadedMapCooker);
    EXPECT_RESULT(E_FAIL, planner->Run(nullptr));
    planner->SetMSDPath(TextOf(folder_ / "world.oxm"));
    planner->SetSourceCooker(cooker);
    planner->SetCachePath(TextOf(folder_ / "tiles"));
    planner->SetArea(MakeEnvelope(kArea));
    // The cache has levels 0 to 7, so 8 and -1 drop out, the second 1 adds nothing, and 0 is built
    // before 1.
    planner->SetLevels(MakeLevelList({1, 8, 0, -1, 1}));

    const auto tracker = Make<StoppingTracker>();
    ASSERT_OK(planner->Run(tracker));
    EXPECT_THAT(tracker->messages,
                ElementsAre("Generating tiles for level 0 of 7", "Generating tiles for level 1 of 7"));
    // The area lies north of the equator and on both sides of x = 0, so at level 1 it meets both
    // columns of row 0.
    EXPECT_THAT(StoredCache(folder_ / "tiles").FileNames(), ElementsAre("0/0/0.png", "1/0/0.png", "1/0/1.png"));
}

TEST_F(ParallelBuild, EndsAtAFailureOrAStop) {
    const auto cooker = NewCache("tiles", oxarMapCacheCompact, 8);
    const StoredCache cache(folder_ / "tiles");
    EXPECT_RESULT(E_ABORT, Planner(cooker, {0, 1})->Run(Make<StoppingTracker>(0)));
    EXPECT_THAT(cache.FileNames(), ElementsAre());

    // A bundle that cannot be opened.
    std::filesystem::create_directories(cache.File("0/0_0.bundle"));
    const auto planner = Planner(cooker, {0, 1});
    planner->SetMode(oxarMapCacheFillMissingTiles);
    EXPECT_TRUE(FAILED(planner->Run(nullptr)));
    EXPECT_THAT(ToUtf8(ErrorText()), testing::HasSubstr("0/0_0.bundle"));
    // The directory in the bundle's place is not listed, as only regular files are. Level 1 left
    // nothing either.
    EXPECT_THAT(cache.FileNames(), ElementsAre());

    AddHalvingLevels(Get(cooker, &IMapCooker::get_TileCacheInfo), kMaxTileLevels, 1, 1);
    EXPECT_RESULT(E_FAIL, Planner(cooker, {1})->Run(nullptr));
}

/// A commander that takes every command of a level and answers with the results it is given, each a code and what
/// reading the code answers, or with a walk of the results that fails.
class ScriptedCommander final : public CountedObject<IMultithreadedCommander> {
public:
    struct Result final : CountedObject<ICommandResult> {
        Result(HRESULT code, HRESULT read) : code(code), read(read) {}
        // Writes the code even when the read fails, so the caller has to check the returned value
        // before using it.
        HRESULT GetCode(HRESULT* out) override {
            *out = code;
            return read;
        }
        HRESULT code;
        HRESULT read;
    };
    struct Results final : CountedObject<IEnumCommandResults> {
        HRESULT Next(ICommandResult** result) override {
            *result = nullptr;
            if (walk_fails) return E_OUTOFMEMORY;
            if (next == results.size()) return S_FALSE;
            const auto [code, read] = results[next++];
            return Make<Result>(code, read).CopyTo(result);
        }
        HRESULT Reset() override { return Store(next, size_t{0}); }
        std::vector<std::pair<HRESULT, HRESULT>> results;
        bool walk_fails = false;
        size_t next = 0;
    };

    HRESULT SetWorkerCount(int32_t) override { return S_OK; }
    HRESULT Stop() override { return Store(stops, stops + 1); }
    HRESULT SetFailureLimit(int32_t) override { return S_OK; }
    // Draws nothing: commands are fetched and dropped until there are no more. Each call hands out
    // the same enumerator, so a second walk would go on where the first ended unless Reset is
    // called.
    HRESULT Execute(IRasterCommands* commands, ITrackCancel*, IEnumCommandResults** results) override {
        for (ComPtr<IRasterCommand> command; commands->NextCommand(command.Put()) == S_OK;) {
        }
        return answers.CopyTo(results);
    }

    ComPtr<Results> answers = Make<Results>();
    int stops = 0;
};

// The first command that failed ends the build with its code, and the commander is left to go on; a result whose code
// cannot be read tells of no failure; a walk of the results that fails stops the commander.
TEST_F(ParallelBuild, EndsAtTheFirstCodeOfAFailedCommandOrAtAFailedWalkOfTheResults) {
    const auto cooker = NewCache("tiles", oxarMapCacheCompact, 8);
    // In the first case the E_FAIL cannot be read and is passed over, and the finished walk also
    // calls Stop once. In the second, E_ACCESSDENIED comes before E_FAIL and is the one returned,
    // with no Stop.
    const struct {
        std::vector<std::pair<HRESULT, HRESULT>> results;
        bool walk_fails;
        HRESULT run;
        int stops;
    } cases[] = {
        {{{S_OK, S_OK}, {E_FAIL, E_UNEXPECTED}, {S_OK, S_OK}}, false, S_OK, 1},
        {{{S_OK, S_OK}, {E_ACCESSDENIED, S_OK}, {E_FAIL, S_OK}}, false, E_ACCESSDENIED, 0},
        {{}, true, E_OUTOFMEMORY, 1},
    };
    for (const auto& each : cases) {
        const auto commander = Make<ScriptedCommander>();
        commander->answers->results = each.results;
        commander->answers->walk_fails = each.walk_fails;
        // Has to be in place before Run. The lambda refers to commander, which is declared earlier
        // and so outlives it.
        const ReplacedClass replaced(CLSID_MultithreadedCommander, [&] { return ComPtr<IUnknown>(commander); });
        EXPECT_RESULT(each.run, Planner(cooker, {0})->Run(nullptr));
        EXPECT_EQ(commander->stops, each.stops);
    }
}

TEST_F(ParallelBuild, FailsWhenAWorkerCannotOpenTheData) {
    {
        // The inner scope ends the workspace before its file is removed, while the layer stays in
        // the map.
        const ScratchWorkspace workspace(folder_ / "gone.gpkg");
        map_->AddLayer(MakeBoxLayer(workspace, "box"));
    }
    fs::remove(folder_ / "gone.gpkg");
    EXPECT_TRUE(FAILED(Planner(NewCache("tiles", oxarMapCacheExploded, 0), {0})->Run(nullptr)));
    EXPECT_THAT(ToUtf8(ErrorText()), testing::HasSubstr("box"));
}

/// Pixel offsets need more than 32 bits there.
TEST_F(ParallelBuild, FindsTheBlocksOfADeepLevel) {
    constexpr int32_t kLevel = 25;
    constexpr int32_t kFirst = 30'000'007;
    const double side = std::ldexp(2 * kWebMercatorReach, -kLevel);
    // The middle of column kFirst. The area ends in the middle of column kFirst + 9 and spans the
    // middles of rows kFirst and kFirst + 1, so rounding at a tile's edge cannot change the ten
    // columns and two rows.
    const double near = (kFirst + 0.5) * side - kWebMercatorReach;
    const auto area = MakeEnvelope({near, -near - side, near + 9 * side, -near});
    const auto cooker = NewCache("tiles", oxarMapCacheCompact, 8, kLevel + 1);
    cooker->put_Extent(area);
    // NewCache wrote the description with kArea, and this area lies outside it.
    ASSERT_OK(cooker.As<IMapCooker3>()->WriteTilingSchemeEx());
    ASSERT_OK(Planner(cooker, {kLevel}, area)->Run(nullptr));

    for (int32_t row = kFirst; row <= kFirst + 1; ++row) {
        for (int32_t column = kFirst; column <= kFirst + 9; ++column) {
            CacheUtils::TilesTable bundle;
            // Rounds down to the first tile of a block: 30,000,007 / 8 * 8 = 30,000,000. As kFirst
            // is the last of its block, the area meets three blocks across, from 30,000,000,
            // 30,000,008 and 30,000,016, and two down.
            ASSERT_OK(bundle.Open((folder_ / "tiles/_alllayers/25").u16string(), row / 8 * 8, column / 8 * 8, true));
            EXPECT_TRUE(bundle.Exists(row, column)) << row << ' ' << column;
        }
    }
}

}  // namespace
}  // namespace oxar::test

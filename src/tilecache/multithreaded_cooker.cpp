/*
 * Builds a tile cache level by level by giving a commander a stream of block commands. Run reads
 * the scheme into one grid for each level and a block size; BuildLevels then plans each requested
 * level and executes it. The commander gets this object as its source of commands, and NextCommand
 * turns the next block of the plan into a command with its own cut area and arguments. The plan is
 * shared state: PrepareLevel fills it before Execute and replaces it for the next level, so one
 * level's results are read to their end first.
 */
#include "tilecache/multithreaded_cooker.h"

#include <set>

#include "oxar/suite/geometry_helpers.h"
#include "oxar/suite/geometry_operators.h"
#include "resources/texts.h"
#include "tilecache/job_factory.h"

namespace oxar::carto {
namespace {

/// Each once and in increasing order, without those that the scheme lacks.
std::set<int32_t> LevelsToBuild(ILevelList* listed, int32_t level_count) {
    std::set<int32_t> levels;
    for (int32_t index = 0; index < Get(listed, &ILevelList::GetCount); ++index) {
        const int32_t level = Get(listed, &ILevelList::GetItem, index);
        // With five levels in the scheme, a list of 3, 7, 1, 3 gives 1 and 3. The range check also
        // keeps PrepareLevel's index into `grids_` within bounds.
        if (level >= 0 && level < level_count) levels.insert(level);
    }
    return levels;
}

Variant TextOrNull(const String& text) {
    return text.empty() ? Variant::Typed(VT_BSTR) : Variant(std::u16string_view(text));
}

// Changes `area` itself, so the caller passes a clone. An envelope is intersected directly; other
// shapes need the topological operator, and one without it fails.
HRESULT CutInPlace(IGeometry* area, const WKSEnvelope& bounds) {
    const auto cutter = MakeEnvelope(bounds);
    if (!cutter) return E_FAIL;
    if (const auto envelope = As<IEnvelope>(area)) return envelope->Intersect(cutter);
    const auto shape = As<ITopologicalOperator>(area);
    return shape ? shape->Clip(cutter) : E_FAIL;
}

// Reads results until Next hands out a null one, which marks the end, and returns the first code
// that is a failure. If the walk itself fails, the commander is stopped before that error is
// returned.
HRESULT FirstFailure(IEnumCommandResults* results, IMultithreadedCommander* commander) {
    if (!results) return E_FAIL;
    for (;;) {
        ComPtr<ICommandResult> result;
        if (const HRESULT walked = results->Next(result.Put()); FAILED(walked)) {
            commander->Stop();
            return walked;
        }
        if (!result) return S_OK;
        // A code that cannot be read tells of no failure.
        HRESULT code = S_OK;
        if (SUCCEEDED(result->GetCode(&code))) OXAR_RETURN_IF_FAILED(code);
    }
}

}  // namespace

HRESULT MultithreadedMapCooker::Run(ITrackCancel* tracker) {
    if (!source_cooker_ || !levels_ || !area_) return E_FAIL;
    return Guarded([&] {
        OXAR_RETURN_IF_FAILED(ReadTilingScheme(source_cooker_));
        return BuildLevels(tracker);
    });
}

HRESULT MultithreadedMapCooker::ReadTilingScheme(IMapCooker* cooker) {
    const auto scheme = Get(cooker, &IMapCooker::get_TileCacheInfo);
    const auto levels = Get(scheme, &ITileCacheInfo::GetLevelInfos);
    const int32_t level_count = Get(levels, &ILevelInfos::GetCount);
    const auto storage = Get(As<IMapCooker3>(cooker), &IMapCooker3::get_CacheStorageInfo);
    if (!levels || level_count > kMaxTileLevels || !storage || !Get(scheme, &ITileCacheInfo::GetOrigin)) return E_FAIL;

    OXAR_RETURN_IF_FAILED(storage->GetPacketSize(&block_size_));
    // PrepareLevel divides by the block size, so it must be at least 1 even when the storage gives
    // no usable packet size.
    if (block_size_ < 1) block_size_ = kDefaultBlockSize;
    grids_.clear();
    for (int32_t level = 0; level < level_count; ++level) {
        // Grids are appended in level order after the clear, so the index in `grids_` is the
        // level. PrepareLevel relies on this.
        OXAR_RETURN_IF_FAILED(CacheUtils::GetTileGrid(scheme, nullptr, level, grids_.emplace_back()));
    }
    return S_OK;
}

HRESULT MultithreadedMapCooker::BuildLevels(ITrackCancel* tracker) {
    ComPtr<IMultithreadedCommander> commander;
    OXAR_RETURN_IF_FAILED(Create(CLSID_MultithreadedCommander, commander));
    OXAR_RETURN_IF_FAILED(commander->SetWorkerCount(worker_count_));
    OXAR_RETURN_IF_FAILED(commander->SetFailureLimit(0));
    const auto progressor = Get(tracker, &ITrackCancel::GetProgressor).As<IStepProgressor>();

    const auto level_count = static_cast<int32_t>(grids_.size());
    for (const int32_t level : LevelsToBuild(levels_, level_count)) {
        if (progressor) {
            // Both numbers count from zero: with five levels, the message for level 2 gets 2 and
            // 4.
            progressor->SetMessage(BString(FormatText(TextId::GeneratingTilesForLevel, level, level_count - 1)));
        }
        ComPtr<IEnumCommandResults> results;
        OXAR_RETURN_IF_FAILED(PrepareLevel(level));
        OXAR_RETURN_IF_FAILED(commander->Execute(this, tracker, results.Put()));
        OXAR_RETURN_IF_FAILED(FirstFailure(results, commander));
        // This is checked after the last level too, so a cancelled run returns E_ABORT even if no
        // command failed.
        if (IsCancelled(tracker)) {
            commander->Stop();
            return E_ABORT;
        }
    }
    if (worker_count_ != 0) commander->Stop();
    return S_OK;
}

HRESULT MultithreadedMapCooker::PrepareLevel(int32_t level) {
    // The reset also puts `commands_made` back to zero, so the walk over blocks and the command
    // numbers start anew at each level.
    plan_ = {};
    plan_.grid = grids_[static_cast<size_t>(level)];
    const TileRange tiles = plan_.grid.RangeOf(BoundsOf(area_));
    // Integer division turns tile indexes into block indexes: with blocks of 128 tiles, columns
    // 100 to 300 become block columns 0 to 2.
    plan_.blocks = {tiles.first_column / block_size_, tiles.first_row / block_size_, tiles.last_column / block_size_,
                    tiles.last_row / block_size_};

    OXAR_RETURN_IF_FAILED(Create(CLSID_PropertySet, plan_.arguments));
    // These arguments are the same for every block of the level. NextCommand clones the set and
    // adds the geometry, which differs by block.
    const std::pair<const WCHAR*, Variant> arguments[] = {
        {build_command::kMap, Variant(map_.Get())},
        {build_command::kLevel, Variant(level)},
        {build_command::kMode, Variant(static_cast<int32_t>(mode_))},
        {build_command::kCachePath, TextOrNull(cache_path_)},
        {build_command::kMapPath, TextOrNull(map_path_)},
        {build_command::kExtent, Variant(Get(source_cooker_, &IMapCooker::get_Extent).Get())},
    };
    for (const auto& [name, value] : arguments) {
        OXAR_RETURN_IF_FAILED(plan_.arguments->SetProperty(BString(name), value));
    }
    return S_OK;
}

// Walks the blocks row by row and answers S_FALSE once all have been handed out. With block
// columns 2 to 4 and rows 5 to 6, the count 4 gives column 2 + 4 % 3 = 3 and row 5 + 4 / 3 = 6.
HRESULT MultithreadedMapCooker::NextCommand(IRasterCommand** command) {
    OXAR_CLEAR_OUT(command);
    const TileRange& blocks = plan_.blocks;
    if (plan_.commands_made >= blocks.Count()) return S_FALSE;
    const auto column = static_cast<int32_t>(blocks.first_column + plan_.commands_made % blocks.Columns());
    const auto row = static_cast<int32_t>(blocks.first_row + plan_.commands_made / blocks.Columns());
    const TileRange tiles = TileRange::BlockAt(row * block_size_, column * block_size_, {block_size_, block_size_});

    // Each command needs its own copies: the cut changes the area, and the shared arguments must
    // not receive one block's geometry.
    const auto area = CloneOf(area_);
    const auto arguments = CloneOf(plan_.arguments);
    const auto made = Create<IRasterCommand>(CLSID_RasterCommand);
    if (!area || !arguments || !made) return E_FAIL;
    OXAR_RETURN_IF_FAILED(CutInPlace(area, plan_.grid.BoundsOf(tiles)));
    OXAR_RETURN_IF_FAILED(arguments->SetProperty(BString(build_command::kGeometry), Variant(area.Get())));
    // Numbers start at 1. The count moves on only here, so a failure in an earlier step leaves it
    // at the same block, while a failing Initialize has already used it up.
    OXAR_RETURN_IF_FAILED(made->Initialize(BString(build_command::kName), ++plan_.commands_made, arguments));
    return made.CopyTo(command);
}

}  // namespace oxar::carto

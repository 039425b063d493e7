/*
 * Turns an area of a tiling scheme into jobs, one block at a time, for a threaded runner to pull.
 * RunJobs rewinds the walk and hands this object to the runner, whose NextJob calls move the walk
 * on until MakeJob accepts a block or the levels run out. The walk keeps only a level index and a
 * count of blocks done, and works out each position from them.
 */
#include "tilecache/job_factory.h"

#include "oxar/suite/geometry_helpers.h"

namespace oxar::carto {

int32_t BlockWalk::LevelCount() const {
    return levels_ ? Get(levels_, &ILevelList::GetCount)
                   : Get(Get(scheme_, &ITileCacheInfo::GetLevelInfos), &ILevelInfos::GetCount);
}

// With a list of levels 3 and 5, index 1 means level 5; without a list the index is the level.
int32_t BlockWalk::CurrentLevel() const {
    return levels_ ? Get(levels_, &ILevelList::GetItem, level_index_) : level_index_;
}

HRESULT BlockWalk::GetGrid(TileGrid& grid) const {
    if (!scheme_ || !area_ || block_.IsEmpty()) return E_FAIL;
    return CacheUtils::GetTileGrid(scheme_, area_, CurrentLevel(), grid);
}

HRESULT BlockWalk::Reset() {
    level_index_ = 0;
    blocks_done_ = 0;
    TileGrid grid;
    return GetGrid(grid);
}

HRESULT BlockWalk::Next(TileBlock& block) {
    for (; level_index_ < LevelCount(); ++level_index_, blocks_done_ = 0) {
        TileGrid grid;
        OXAR_RETURN_IF_FAILED(GetGrid(grid));
        const TileRange all = grid.RangeOf(BoundsOf(area_)).FromOrigin();
        if (all.IsEmpty()) continue;

        const TileRange blocks = all.WidenedToBlocks(block_);
        const int64_t blocks_across = (blocks.Columns() + block_.columns - 1) / block_.columns;
        // Blocks are numbered row by row. With 128-tile blocks over rows 0 to 383 and columns 128
        // to 511, three lie across: after 4 blocks the next is at row 128, column 256, and after 9
        // the row is 384, past the end, so the next level starts.
        const int64_t row = blocks.first_row + blocks_done_ / blocks_across * block_.rows;
        const int64_t column = blocks.first_column + blocks_done_ % blocks_across * block_.columns;
        if (row > blocks.last_row) continue;

        ++blocks_done_;
        block.level = CurrentLevel();
        block.tiles = TileRange::BlockAt(static_cast<int32_t>(row), static_cast<int32_t>(column), block_);
        block.bounds = grid.BoundsOf(block.tiles);
        const auto level = Get(Get(scheme_, &ITileCacheInfo::GetLevelInfos), &ILevelInfos::GetItem, block.level);
        // The folder is named by the level's own id, which need not equal its index in the scheme.
        block.folder_name = CacheUtils::GenerateLevelSubDirName(Get(level, &ILevelInfo::GetLevelId));
        return S_OK;
    }
    return S_FALSE;
}

HRESULT JobFactory::NextJob(IThreadedJob** job) {
    OXAR_CLEAR_OUT(job);
    ComPtr<IThreadedJob> made;
    const HRESULT result = Guarded([&] { return MakeNextJob(made); });
    if (FAILED(result)) return walk_failure_ = result;
    // The end of the walk leaves as E_FAIL but is not stored, which lets RunJobs tell it from a
    // step that failed with the same code.
    return result == S_OK ? made.CopyTo(job) : E_FAIL;
}

HRESULT JobFactory::MakeNextJob(ComPtr<IThreadedJob>& job) {
    for (TileBlock block;;) {
        if (const HRESULT found = walk_.Next(block); found != S_OK) return found;
        // A block passed over only moves the loop on, so S_FALSE from this method means the end of
        // the walk.
        if (const HRESULT made = MakeJob(block, job); made != S_FALSE) return made;
    }
}

HRESULT JobFactory::RunJobs(ITileCacheInfo* scheme, IGeometry* area, int32_t run_value, IUnknown* run_object) {
    ResetJobs();
    walk_failure_ = S_OK;
    const auto runner = Create<IThreadedJobRunner>(CLSID_ThreadedJobRunner);
    if (!runner) return E_FAIL;

    int32_t tile_count = 0;
    OXAR_RETURN_IF_FAILED(CacheUtils::EstimateCacheTileCount(scheme, area, nullptr, &tile_count));
    runner->SetTileCount(tile_count);
    runner->SetFailureLimit(kNoFailureLimit);
    OXAR_RETURN_IF_FAILED(runner->Run(this, run_value, run_object));
    return walk_failure_;
}

}  // namespace oxar::carto

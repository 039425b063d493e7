/// What the makers of cache jobs share: the walk over the blocks of an area, and the hand-over to a runner.
#pragma once

#include "framework/unknown.h"
#include "oxar/carto/cache_jobs.h"
#include "oxar/suite/geometry.h"
#include "platform/quire/cache_utils.h"

namespace oxar::carto {

/// The rows, and the columns, of a block when no packet size says otherwise.
inline constexpr int32_t kDefaultBlockSize = 128;

/// One block of one level.
struct TileBlock {
    int32_t level = 0;
    TileRange tiles;
    WKSEnvelope bounds;
    /// The name of the level's folder.
    String folder_name;

    String FolderIn(const String& cache_folder, const String& layer_name) const {
        return FileSystemPath(cache_folder) / CacheUtils::GetLayerFolderName(layer_name) / folder_name;
    }
};

/// The blocks under an area, level by level and row by row.
class BlockWalk {
public:
    BlockWalk() = default;
    /// Null `levels` takes all the levels of the scheme.
    BlockWalk(ITileCacheInfo* scheme, ILevelList* levels, IEnvelope* area, int32_t block_size)
        : scheme_(scheme), levels_(levels), area_(area), block_{block_size, block_size} {}

    /// Fails when the first level cannot be walked.
    HRESULT Reset();
    /// S_FALSE at the end.
    HRESULT Next(TileBlock& block);

private:
    int32_t LevelCount() const;
    int32_t CurrentLevel() const;
    HRESULT GetGrid(TileGrid& grid) const;

    ComPtr<ITileCacheInfo> scheme_;
    ComPtr<ILevelList> levels_;
    ComPtr<IEnvelope> area_;
    TileSpan block_;
    int32_t level_index_ = 0;
    int64_t blocks_done_ = 0;  ///< In the current level.
};

class JobFactory : public Implements<Unknown, IEnumThreadedJobs> {
public:
    using Implements::Implements;

    HRESULT NextJob(IThreadedJob** job) override;
    HRESULT ResetJobs() override { return walk_.Reset(); }

protected:
    /// S_FALSE passes the block over.
    virtual HRESULT MakeJob(const TileBlock& block, ComPtr<IThreadedJob>& job) = 0;

    /// Has a runner execute the jobs of the whole walk.
    HRESULT RunJobs(ITileCacheInfo* scheme, IGeometry* area, int32_t run_value, IUnknown* run_object);

    BlockWalk walk_;

private:
    HRESULT MakeNextJob(ComPtr<IThreadedJob>& job);

    /// A runner takes E_FAIL for the end of the jobs, so a step that fails with it must be remembered here.
    HRESULT walk_failure_ = S_OK;
};

}  // namespace oxar::carto

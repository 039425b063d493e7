// The walk over the levels of a cache, block by block, that cooks what is missing.
#include <algorithm>

#include "oxar/com/errors.h"
#include "oxar/suite/cancel.h"
#include "oxar/suite/geometry_helpers.h"
#include "oxar/suite/geometry_operators.h"
#include "resources/texts.h"
#include "tilecache/build_status.h"
#include "tilecache/map_cooker.h"

/// Passes on a failure, and also the S_FALSE with which a build stops at its maximum tile count.
#define OXAR_RETURN_UNLESS_OK(call) \
    if (const HRESULT result = (call); result != S_OK) return result

namespace oxar::carto {
namespace {

using Unit = BuildStatus::Unit;
using Event = BuildStatus::Event;

/// Where a walk over blocks resumes: at the block of `position` when that lies in the range, else at the start.
int32_t ResumeAt(int32_t position, int32_t first, int32_t last, int32_t step) {
    return position >= first && position <= last ? position / step * step : first;
}

/// Only limits that were given the wrong way round, or a lower limit alone, leave a level out.
bool IsLeftOut(ILayer* layer, double scale) {
    return scale > Get(layer, &ILayer::GetUpperScaleLimit) && scale < Get(layer, &ILayer::GetLowerScaleLimit);
}

}  // namespace

/// One pass. It never waits for a lock: what another cooker holds is left to that cooker.
class MapCooker::LevelBuild {
public:
    LevelBuild(MapCooker& cooker, const BuildRequest& request)
        : cooker_(cooker),
          layout_(cooker.layout_),
          position_(cooker.position_),
          request_(request),
          outline_(Supports<IEnvelope>(request.area) ? nullptr : As<IRelationalOperator>(request.area)),
          block_(cooker.RenderBlock()),
          stages_(cooker.local_staging_ && layout_.IsCompact() && !cooker.staging_path_.empty()),
          store_(stages_ ? cooker.staging_path_ : cooker.current_layer_cache_, layout_),
          status_(cooker.status_workspace_, cooker.description_.scheme, cooker.ExtentEnvelope(), position_.level,
                  layout_.IsCompact()),
          progress_(Get(request.subject.tracker, &ITrackCancel::GetProgressor).As<IStepProgressor>()),
          tile_progress_(Get(request.subject.tracker, &ITrackCancel::GetProgressor).As<ITileBuildProgress>()) {}

    HRESULT Run() {
        if (outline_) status_.RecordArea(request_.area, position_.level);
        for (; position_.level < layout_.LevelCount(); ++position_.level) {
            const int32_t level = position_.level;
            if (!request_.levels[level] || IsLeftOut(request_.subject.layer, layout_.levels[level].scale)) continue;
            if (const HRESULT walked = WalkLevel(level); walked != S_OK)
                return FAILED(walked) ? walked : FirstBundleFailureOr(walked);
        }
        SetCacheDrawing(request_.subject.map, false);
        position_ = kNoPosition;
        return FirstBundleFailureOr(S_OK);
    }

private:
    HRESULT WalkLevel(int32_t level) {
        const TileRange area = layout_.Grid(level).RangeOf(BoundsOf(request_.area)).FromOrigin();
        if (area.IsEmpty()) return S_OK;
        level_ = level;
        extent_ = cooker_.ExtentTiles(level);
        folder_ = store_.LevelFolder(level);
        File::CreateDirectoryW(folder_);
        const TileRange range =
            area.WidenedToBlocks(layout_.IsCompact() ? TileSpan{layout_.packet_size, layout_.packet_size} : block_);
        tiles_expected_ = range.Intersection(extent_).Count();
        tiles_passed_ = 0;

        const HRESULT walked = layout_.IsCompact() ? WalkBundles(range) : WalkBlocks(range);
        if (stages_) {
            RemoveDirectoryW(folder_.c_str());
            RemoveDirectoryW(cooker_.staging_path_.c_str());
        }
        return walked;
    }

    /// The build position follows the walk, so that the next build can resume where this one stops.
    HRESULT WalkBlocks(const TileRange& range) {
        int32_t& row = position_.row;
        int32_t& column = position_.column;
        for (row = ResumeAt(row, range.first_row, range.last_row, block_.rows); row <= range.last_row;
             row += block_.rows) {
            column = ResumeAt(column, range.first_column, range.last_column, block_.columns);
            for (; column <= range.last_column; column += block_.columns)
                OXAR_RETURN_UNLESS_OK(BuildBlock(row, column));
            column = 0;
        }
        row = 0;
        return S_OK;
    }

    HRESULT WalkBundles(const TileRange& range) {
        for (int32_t column = range.first_column; column <= range.last_column; column += layout_.packet_size) {
            for (int32_t row = range.first_row; row <= range.last_row; row += layout_.packet_size) {
                const TileRange bounds = layout_.BundleAt(row, column);
                if (OpenBundle(bounds)) OXAR_RETURN_UNLESS_OK(BuildBundle(bounds));
            }
        }
        return S_OK;
    }

    bool OpenBundle(const TileRange& bounds) {
        const bool exists =
            FileStat(folder_ / CacheUtils::GetBlocksFileName(bounds.first_row, bounds.first_column)).Exists();
        if (exists && CacheUtils::TilesTable::LockExists(folder_, bounds.first_column, bounds.first_row)) {
            status_.Record(Unit::Bundle, level_, bounds, Event::Skipped);
            cooker_.left_to_others_ = true;
            return false;
        }
        bundle_replaced_ = false;
        HRESULT opened = cooker_.bundle_.AcquireUpdateLock(folder_, bounds.first_column, bounds.first_row);
        if (SUCCEEDED(opened)) opened = cooker_.bundle_.OpenToMend(folder_, bounds, bundle_replaced_);
        if (FAILED(opened) && opened != E_PENDING && !bundle_failure_) bundle_failure_ = {opened, ErrorText()};
        if (FAILED(opened)) cooker_.RemoveTileLock(opened);
        if (opened == E_PENDING) cooker_.left_to_others_ = true;
        status_.Record(Unit::Bundle, level_, bounds, SUCCEEDED(opened) ? Event::Locked : Event::Failed);
        return SUCCEEDED(opened);
    }

    HRESULT BuildBundle(const TileRange& bounds) {
        const HRESULT built = BuildBlocksOf(bounds);
        if (built == E_ABORT && stages_) cooker_.bundle_.DeleteOnDisk();
        if (built != S_OK) return cooker_.RemoveTileLock(built);
        // Damaged entries of tiles that it did not draw: beyond the extent, outside the area, or left to another.
        if (const int32_t removed = cooker_.bundle_.CountCleared(); removed > 0 && tile_progress_)
            tile_progress_->TilesDone(0, 0, 0, removed);

        status_.Record(Unit::Bundle, level_, bounds, Event::Finished);
        OXAR_RETURN_IF_FAILED(cooker_.RemoveTileLock(cooker_.bundle_.MarkAsDone() ? S_OK : E_FAIL));
        return !stages_ || SUCCEEDED(cooker_.MoveBundleFromLocalStagingToActiveCachePath(level_, bounds)) ? S_OK
                                                                                                          : E_FAIL;
    }

    /// Column by column for an envelope, row by row for any other area.
    HRESULT BuildBlocksOf(const TileRange& bundle) {
        const int32_t blocks = layout_.packet_size / block_.columns;
        for (int32_t outer = 0; outer < blocks; ++outer) {
            for (int32_t inner = 0; inner < blocks; ++inner) {
                const int32_t row = bundle.first_row + (outline_ ? outer : inner) * block_.rows;
                const int32_t column = bundle.first_column + (outline_ ? inner : outer) * block_.columns;
                OXAR_RETURN_UNLESS_OK(BuildBlock(row, column));
            }
        }
        return S_OK;
    }

    HRESULT BuildBlock(int32_t row, int32_t column) {
        const TileRange block = TileRange::BlockAt(row, column, block_);
        const TileRange tiles = block.Intersection(extent_);
        ReportProgress(tiles);
        if (outline_) {
            const auto shape =
                MakeEnvelope(layout_.Grid(level_).BoundsOf(block), Get(request_.area, &IGeometry::GetSpatialReference));
            VARIANT_BOOL apart = VARIANT_FALSE;
            OXAR_RETURN_IF_FAILED(outline_->Disjoint(shape, &apart));
            if (apart) return S_OK;
        }

        const HRESULT locked = cooker_.AcquireSupertileLock(column, row, level_);
        if (locked == E_PENDING) {
            cooker_.left_to_others_ = true;
            status_.Record(Unit::Supertile, level_, block, Event::Skipped);
            ReportTiles(tiles, {});
        }
        if (FAILED(locked)) return locked == E_PENDING ? S_OK : locked;
        status_.Record(Unit::Supertile, level_, block, Event::Locked);
        const double bytes_before = cooker_.bytes_written_;
        Written written;
        // The block's tiles reach the bundle together, in few writes.
        cooker_.bundle_.HoldWrites();
        const HRESULT built = BuildTiles(tiles, written);
        const HRESULT stored = cooker_.bundle_.WriteHeld();
        OXAR_RETURN_IF_FAILED(FAILED(built) ? built : stored);
        ReportTiles(tiles, written);
        status_.Record(Unit::Supertile, level_, block, Event::Finished);
        // Single tiles share the lock of their block, so the next one most likely needs the same.
        if (!cooker_.draws_single_tiles_) cooker_.ReleaseSupertileLock();

        // Tiles that were found cooked count too, so a block without a new one must not stop a resumed build.
        const bool over_maximum = cooker_.max_tile_count_ > 0 && cooker_.tiles_cooked_ > cooker_.max_tile_count_;
        return over_maximum && cooker_.bytes_written_ > bytes_before ? S_FALSE : S_OK;
    }

    /// The tiles that a block's build wrote.
    struct Written {
        int32_t drawn = 0;
        int32_t redrawn = 0;
    };

    HRESULT BuildTiles(const TileRange& tiles, Written& written) {
        for (int32_t row = tiles.first_row; row <= tiles.last_row; ++row) {
            for (int32_t column = tiles.first_column; column <= tiles.last_column; ++column) {
                if (IsCancelled(request_.subject.tracker)) return E_ABORT;
                // The bundle was opened to mend, so what it holds is whole; a damaged tile has lost its entry then.
                if (!outline_ && cooker_.bundle_.Exists(row, column)) continue;
                const bool damaged = cooker_.bundle_.TakeCleared(row, column) || bundle_replaced_;
                OXAR_RETURN_IF_FAILED(BuildTile(row, column, damaged, written));
            }
        }
        return S_OK;
    }

    HRESULT BuildTile(int32_t row, int32_t column, bool replaces_damage, Written& counts) {
        uint32_t byte_count = 0;
        const HRESULT written = cooker_.WriteTile(request_.subject, {level_, row, column}, byte_count);
        if (written == S_OK) ++(replaces_damage || cooker_.replaces_damage_ ? counts.redrawn : counts.drawn);
        if (written == E_ABORT) return written;
        const TileRange tile{column, row, column, row};
        if (FAILED(written) && written != E_PENDING) {
            const std::u16string cause = ErrorText();
            status_.Record(Unit::Tile, level_, tile, Event::Failed);
            return cause.empty() ? written : ReportError(written, cause);
        }
        if (written == E_PENDING) cooker_.left_to_others_ = true;
        status_.Record(Unit::Tile, level_, tile, written == E_PENDING ? Event::Pending : Event::Cached);
        if (SUCCEEDED(written)) ++cooker_.tiles_cooked_;
        cooker_.bytes_written_ += byte_count;
        return S_OK;
    }

    void ReportTiles(const TileRange& tiles, const Written& written) const {
        if (!tile_progress_) return;
        const auto visited = cooker_.draws_single_tiles_ ? 0 : static_cast<int32_t>(tiles.Count());
        if (visited > 0 || written.drawn > 0 || written.redrawn > 0)
            tile_progress_->TilesDone(visited, written.drawn, written.redrawn, 0);
    }

    void ReportProgress(const TileRange& next) {
        if (!progress_ || tile_progress_ || next.IsEmpty() || cooker_.draws_single_tiles_) return;
        const auto as_count = [](int64_t tiles) { return static_cast<int32_t>(std::min<int64_t>(tiles, INT32_MAX)); };
        progress_->SetMessage(BString(FormatText(TextId::GeneratingTilesForLevel, level_, layout_.LevelCount() - 1)));
        progress_->SetExpectedCount(as_count(tiles_expected_));
        progress_->SetPosition(as_count(tiles_passed_));
        tiles_passed_ += next.Count();
    }

    HRESULT FirstBundleFailureOr(HRESULT result) const {
        return bundle_failure_ ? ReportError(bundle_failure_->first, bundle_failure_->second) : result;
    }

    MapCooker& cooker_;
    const TileLayout& layout_;
    TileAddress& position_;
    const BuildRequest& request_;
    const ComPtr<IRelationalOperator> outline_;  ///< Null when the area is an envelope.
    const TileSpan block_;
    const bool stages_;
    const TileStore store_;
    const BuildStatus status_;
    const ComPtr<IStepProgressor> progress_;
    const ComPtr<ITileBuildProgress> tile_progress_;  ///< When there is one, `progress_` is left alone.
    std::optional<std::pair<HRESULT, std::u16string>> bundle_failure_;

    // The level being walked.
    int32_t level_ = 0;
    TileRange extent_;
    FileSystemPath folder_;
    bool bundle_replaced_ = false;  ///< The open bundle was damaged, and all its tiles are drawn again.
    int64_t tiles_expected_ = 0;
    int64_t tiles_passed_ = 0;
};

HRESULT MapCooker::BuildLevel(const BuildRequest& request) {
    OXAR_RETURN_IF_FAILED(SetUpLevelFrame(request.display));
    PrepareMap(request.subject.map);
    ReadBackground(request.subject.map ? request.subject.map : map_.Get());
    if (position_.level < 0 || position_.level > layout_.LevelCount()) position_.level = 0;
    return RemoveTileLock(Guarded([&] { return LevelBuild(*this, request).Run(); }));
}

HRESULT MapCooker::BuildLevelAtRenderSize(const BuildRequest& request) {
    const ScopedValue single(draws_single_tiles_, true);
    return BuildLevel(request);
}

}  // namespace oxar::carto

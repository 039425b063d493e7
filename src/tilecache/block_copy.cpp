#include "tilecache/block_copy.h"

#include <algorithm>
#include <array>
#include <bit>

#include "oxar/com/errors.h"
#include "oxar/suite/geometry_helpers.h"
#include "oxar/suite/geometry_operators.h"
#include "platform/quire/tile_image.h"
#include "tilecache/level_tiles.h"
#include "tilecache/merge_bases.h"

namespace oxar::carto {
namespace {

using CacheUtils::IsPngTile;

/// The side of a supertile: the group of tiles that is tested against the area as one.
constexpr int32_t kSupertilePixels = 4096;

constexpr std::u16string_view kSkipped = u"Skipped";
constexpr std::u16string_view kProcessed = u"Processed";

/// How a tile lies to the area.
enum class Coverage { Untested, Outside, Partial, Whole };

/// Cuts a range along the borders of blocks, and visits the parts row by row until one fails.
template <class Visit>
HRESULT ForEachPart(const TileRange& range, TileSpan block, const Visit& visit) {
    if (range.IsEmpty()) return S_OK;
    for (int64_t row = range.first_row; row <= range.last_row; row += block.rows - row % block.rows) {
        for (int64_t column = range.first_column; column <= range.last_column;
             column += block.columns - column % block.columns) {
            const TileRange whole = TileRange::BlockAt(static_cast<int32_t>(row), static_cast<int32_t>(column), block);
            OXAR_RETURN_IF_FAILED(visit(whole.Intersection(range)));
        }
    }
    return S_OK;
}

bool IsCompact(const CacheLevel& level) {
    return Get(level.storage, &ICacheStorageInfo::GetStorageFormat) == oxarMapCacheCompact;
}

/// 0 in exploded storage, whatever its description says.
int32_t BundleSizeOf(const CacheLevel& level) {
    return IsCompact(level) ? Get(level.storage, &ICacheStorageInfo::GetPacketSize) : 0;
}

bool IsPngFormat(std::u16string_view format) {
    return std::ranges::any_of(std::array{u"PNG", u"PNG8", u"PNG24", u"PNG32"},
                               [&](const WCHAR* png) { return EqualNoCase(format, png); });
}

/// Whether two tiles show the same pixels; a pixel that shows nothing has no colour.
bool ShowsTheSame(IMemoryBlobStream* one, IMemoryBlobStream* other) {
    const BYTE* bytes = nullptr;
    const BYTE* other_bytes = nullptr;
    uint32_t size = 0;
    uint32_t other_size = 0;
    if (FAILED(one->GetBytes(&bytes, &size)) || FAILED(other->GetBytes(&other_bytes, &other_size))) return false;
    if (std::equal(bytes, bytes + size, other_bytes, other_bytes + other_size)) return true;
    TileImage image;
    TileImage other_image;
    if (FAILED(image.Decode(one)) || FAILED(other_image.Decode(other))) return false;
    const auto shown = [](uint32_t pixel) { return AlphaOf(pixel) == 0 ? 0 : pixel; };
    return image.width == other_image.width && image.height == other_image.height &&
           std::ranges::equal(image.pixels, other_image.pixels, {}, shown, shown);
}

ComPtr<IMemoryBlobStream> MakeTileStream() {
    return Create<IMemoryBlobStream>(CLSID_MemoryBlobStream);
}

class BlockCopy {
public:
    BlockCopy(const BlockCopyOrder& order, ITrackCancel* tracker, int32_t& new_tiles)
        : order_(order), tracker_(tracker), new_tiles_(new_tiles) {}

    HRESULT Run() {
        if (!source_tile_ || !target_tile_ || !clipped_ || !merged_ || !recompressed_) return E_FAIL;
        if (order_.area && !relation_) return E_FAIL;
        if (work_.IsEmpty()) return S_OK;

        // A block that an attempt of the same copy finished, and whose target tiles are still what it left, stays as
        // it is: laying the tiles over again would blend their edges twice. A journal says that a copy did not finish
        // the block, and then it leads.
        BlockRecord earlier;
        auto found = MergeBases::Found::None;
        const bool begun = MergeBases::IsBegun(order_.target.folder, order_.block);
        if (!begun) OXAR_RETURN_IF_FAILED(MergeBases::FindRecord(order_.target.folder, order_.block, earlier, found));
        BlockRecord now;
        bool changes = false;
        if (found == MergeBases::Found::Whole) {
            OXAR_RETURN_IF_FAILED(Check(Checking::Record, now, changes));
            if (now == earlier) return skipped_some_ ? S_FALSE : S_OK;
        }
        // A damaged record may have said that the block is done: it is copied again only where that changes no tile.
        if (found == MergeBases::Found::Damaged) {
            OXAR_RETURN_IF_FAILED(Check(Checking::Redo, now, changes));
            if (changes) {
                return ReportError(E_FAIL, MergeBases::RecordFile(order_.target.folder, order_.block) +
                                               u" is damaged, and its tiles may have been copied already" +
                                               OnlyRemedy());
            }
        }
        if (begun) OXAR_RETURN_IF_FAILED(OpenBases(true));
        skipped_some_ = false;

        const HRESULT copied = Walk(target_, Checking::No);
        const HRESULT finished = target_.Finish();
        OXAR_RETURN_IF_FAILED(copied);
        OXAR_RETURN_IF_FAILED(finished);
        if (bases_opened_) OXAR_RETURN_IF_FAILED(bases_.Finish(Record()));
        return skipped_some_ ? S_FALSE : S_OK;
    }

private:
    /// What a walk that does not write looks for: the record that the tiles make, or whether copying them again would
    /// change a tile that the target has.
    enum class Checking { No, Record, Redo };

    /// Reads what a copy would read, without writing; the walk that writes starts afresh after it.
    HRESULT Check(Checking checking, BlockRecord& record, bool& changes) {
        LevelTiles target(order_.target.folder, order_.format, BundleSizeOf(order_.target), LevelTiles::Access::Read);
        changes_ = false;
        const HRESULT checked = Walk(target, checking);
        target.Finish();
        OXAR_RETURN_IF_FAILED(checked);
        record = Record();
        changes = changes_;
        source_digest_ = {};
        target_digest_ = {};
        return S_OK;
    }

    BlockRecord Record() const { return {order_digest_, source_digest_.Value(), target_digest_.Value()}; }

    /// Once what the target had is lost, copying the tiles again may lay some over the target twice, and without the
    /// journal or the record nothing tells those apart.
    String OnlyRemedy() const {
        const String cache = FileSystemPath(order_.target.folder).GetParent().GetParent();
        return u": to lay them over " + cache + u" once, put it back as it was before the copy and copy again";
    }

    /// A damaged journal no longer says what the target had where this copy may have written already: the block is
    /// copied on only where laying the source over the target again changes no tile, which `check` lets it find out
    /// before the walk.
    HRESULT OpenBases(bool check) {
        OXAR_RETURN_IF_FAILED(bases_.Open(order_.target.folder, order_.block, order_.source.folder));
        bases_opened_ = true;
        if (const auto& unfinished = bases_.GetUnfinished(); unfinished) {
            bool same = false;
            OXAR_RETURN_IF_FAILED(TargetBeginsLike(*unfinished, same));
            if (!same) bases_.MarkDamaged();
        }
        if (bases_.IsDamaged()) {
            BlockRecord now;
            bool changes = true;
            if (check) OXAR_RETURN_IF_FAILED(Check(Checking::Redo, now, changes));
            if (changes) {
                return ReportError(E_FAIL, MergeBases::JournalFile(order_.target.folder, order_.block) +
                                               u" is damaged, and some of its tiles may have been copied already" +
                                               OnlyRemedy());
            }
        }
        return bases_.Resume();
    }

    HRESULT TargetBeginsLike(const MergeBases::Unfinished& base, bool& same) {
        LevelTiles target(order_.target.folder, order_.format, BundleSizeOf(order_.target), LevelTiles::Access::Read);
        TileRead read = TileRead::NoFile;
        const HRESULT result = target.Read(base.row, base.column, target_tile_, read);
        target.Finish();
        OXAR_RETURN_IF_FAILED(result);
        const BYTE* bytes = nullptr;
        uint32_t size = 0;
        if (read == TileRead::Done) OXAR_RETURN_IF_FAILED(target_tile_->GetBytes(&bytes, &size));
        same = read == TileRead::Done ? base.size == size && std::equal(base.start.begin(), base.start.end(), bytes)
                                      : !base.size;
        return S_OK;
    }

    /// Visits the tiles bundle by bundle of the target, so that each is opened and locked once.
    HRESULT Walk(LevelTiles& target, Checking checking) {
        walked_target_ = &target;
        checking_ = checking;
        const int32_t bundle_size = BundleSizeOf(order_.target);
        const auto copy_bundle = [&](const TileRange& bundle) {
            return ForEachPart(bundle, supertile_, [&](const TileRange& part) { return CopySupertilePart(part); });
        };
        return bundle_size > 0 ? ForEachPart(work_, {bundle_size, bundle_size}, copy_bundle) : copy_bundle(work_);
    }

    HRESULT CopySupertilePart(const TileRange& part) {
        const TileRange supertile = TileRange::BlockAt(part.first_row, part.first_column, supertile_);
        const auto shape = order_.area ? ShapeOf(supertile) : MakePolygon({}, order_.reference);
        VARIANT_BOOL outside = VARIANT_FALSE;
        if (order_.area) {
            OXAR_RETURN_IF_FAILED(relation_->Disjoint(shape, &outside));
            if (!outside) OXAR_RETURN_IF_FAILED(relation_->Touches(shape, &outside));
        }

        // A supertile that lies in several bundles is recorded with its first part.
        const TileRange own = supertile.Intersection(work_);
        if (checking_ == Checking::No && part.Contains(own.first_row, own.first_column)) {
            CacheUtils::InsertFeature(order_.supertile_status, shape, order_.level, supertile.first_row,
                                      supertile.first_column, outside ? kSkipped : kProcessed);
        }
        if (outside) return S_OK;
        return ForEachPart(part.Intersection(area_tiles_), {1, 1},
                           [&](const TileRange& tile) { return CopyTile(tile.first_row, tile.first_column); });
    }

    HRESULT CopyTile(int32_t row, int32_t column) {
        TileRead source = TileRead::NoFile;
        OXAR_RETURN_IF_FAILED(source_.Read(row, column, source_tile_, source));
        if (source == TileRead::NoFile) return S_OK;

        const auto shape = tests_tiles_ || order_.tile_status ? ShapeOf({column, row, column, row}) : nullptr;
        Coverage coverage = Coverage::Untested;
        if (tests_tiles_) OXAR_RETURN_IF_FAILED(TestCoverage(shape, coverage));
        if (coverage == Coverage::Outside) return S_OK;
        if (source != TileRead::Done) {
            if (checking_ == Checking::No)
                CacheUtils::InsertFeature(order_.tile_status, shape, order_.level, row, column, kSkipped);
            return Store(skipped_some_, true);
        }
        if (checking_ != Checking::No) return CheckTile(row, column, shape, coverage);
        OXAR_RETURN_IF_FAILED(source_digest_.AddTile(row, column, source_tile_));

        bool has_target = false;
        IMemoryBlobStream* tile = source_tile_;
        OXAR_RETURN_IF_FAILED(ReadBase(row, column, has_target));
        OXAR_RETURN_IF_FAILED(Compose(shape, coverage, has_target, tile));
        OXAR_RETURN_IF_FAILED(target_.Write(row, column, tile));
        OXAR_RETURN_IF_FAILED(target_digest_.AddTile(row, column, tile));
        if (!has_target) ++new_tiles_;
        CacheUtils::InsertFeature(order_.tile_status, shape, order_.level, row, column, kProcessed);

        VARIANT_BOOL go_on = VARIANT_TRUE;
        return tracker_ && SUCCEEDED(tracker_->CheckContinue(&go_on)) && !go_on ? E_ABORT : S_OK;
    }

    HRESULT CheckTile(int32_t row, int32_t column, IGeometry* shape, Coverage coverage) {
        TileRead target = TileRead::NoFile;
        OXAR_RETURN_IF_FAILED(walked_target_->Read(row, column, target_tile_, target));
        const bool has_target = target == TileRead::Done;
        if (checking_ == Checking::Record) {
            OXAR_RETURN_IF_FAILED(source_digest_.AddTile(row, column, source_tile_));
            return target_digest_.AddTile(row, column, has_target ? target_tile_.Get() : nullptr);
        }
        // A tile that the target lacks is only added, and one whose base is kept is laid over that.
        if (!has_target || changes_ || bases_.Holds(row, column)) return S_OK;
        IMemoryBlobStream* tile = source_tile_;
        OXAR_RETURN_IF_FAILED(Compose(shape, coverage, true, tile));
        changes_ = !ShowsTheSame(tile, target_tile_);
        return S_OK;
    }

    /// The tile that the target had before this copy began, as an earlier attempt may have kept it.
    HRESULT ReadBase(int32_t row, int32_t column, bool& has_target) {
        if (!bases_opened_) OXAR_RETURN_IF_FAILED(OpenBases(false));
        const HRESULT kept = bases_.Find(row, column, target_tile_, has_target);
        if (kept != S_FALSE) return kept;

        TileRead target = TileRead::NoFile;
        OXAR_RETURN_IF_FAILED(target_.Read(row, column, target_tile_, target));
        has_target = target == TileRead::Done;
        return bases_.Keep(row, column, has_target ? target_tile_.Get() : nullptr);
    }

    HRESULT TestCoverage(IGeometry* shape, Coverage& coverage) const {
        VARIANT_BOOL disjoint = VARIANT_FALSE;
        VARIANT_BOOL contained = VARIANT_FALSE;
        OXAR_RETURN_IF_FAILED(relation_->Disjoint(shape, &disjoint));
        if (disjoint) return Store(coverage, Coverage::Outside);
        OXAR_RETURN_IF_FAILED(relation_->Contains(shape, &contained));
        return Store(coverage, contained ? Coverage::Whole : Coverage::Partial);
    }

    /// Clips, merges and recompresses; `tile` moves on to the stream that holds each step's result.
    HRESULT Compose(IGeometry* shape, Coverage coverage, bool has_target, IMemoryBlobStream*& tile) const {
        const CopyOptions& options = order_.options;
        const bool neither_png = has_target && !IsPngTile(source_tile_) && !IsPngTile(target_tile_);
        bool merge = has_target && !options.replace_tiles;
        if (coverage == Coverage::Whole && neither_png && !IsPngFormat(order_.format)) merge = false;

        if (coverage == Coverage::Partial) {
            // A JPEG tile cannot be transparent outside the area, so the clip itself takes the target's pixels there.
            const bool both_jpeg = BothCachesAre(kJpegFormat) || (BothCachesAre(u"MIXED") && neither_png);
            const bool combine = has_target && (both_jpeg || options.replace_tiles);
            OXAR_RETURN_IF_FAILED(CacheUtils::ClipTile(tile, combine ? target_tile_.Get() : nullptr, clipped_, shape,
                                                       order_.area, order_.format));
            tile = clipped_;
            if (combine) merge = false;
        }
        if (merge) {
            OXAR_RETURN_IF_FAILED(CacheUtils::MergeTile(target_tile_, tile, merged_, order_.format));
            tile = merged_;
        }
        if (options.recompress_jpeg && EqualNoCase(order_.format, kJpegFormat)) {
            OXAR_RETURN_IF_FAILED(CacheUtils::RecompressTile(tile, recompressed_, options.jpeg_quality));
            tile = recompressed_;
        }
        return S_OK;
    }

    bool BothCachesAre(std::u16string_view format) const {
        return EqualNoCase(Get(order_.source.image, &ITileImageInfo::GetFormat).View(), format) &&
               EqualNoCase(Get(order_.target.image, &ITileImageInfo::GetFormat).View(), format);
    }

    ComPtr<IGeometry> ShapeOf(const TileRange& tiles) const {
        return MakeRectangle(order_.grid.BoundsOf(tiles), order_.reference);
    }

    const BlockCopyOrder& order_;
    ITrackCancel* const tracker_;
    int32_t& new_tiles_;
    bool skipped_some_ = false;

    const ComPtr<IRelationalOperator> relation_ = As<IRelationalOperator>(order_.area);
    const bool tests_tiles_ = order_.area && !order_.options.skip_area_test;
    const TileSpan supertile_{std::max(kSupertilePixels / order_.grid.tile_width, 1),
                              std::max(kSupertilePixels / order_.grid.tile_height, 1)};
    const TileRange area_tiles_ = order_.grid.RangeOfCorners(order_.area_bounds).FromOrigin();
    /// The block's share of the supertiles under the area.
    const TileRange work_ =
        area_tiles_.IsEmpty() ? TileRange() : area_tiles_.WidenedToBlocks(supertile_).Intersection(order_.block);

    /// What, besides the tiles, decides what a copy writes.
    uint64_t OrderDigest() const {
        Digest digest;
        const CopyOptions& options = order_.options;
        for (const VARIANT_BOOL option : {options.replace_tiles, options.skip_area_test, options.recompress_jpeg})
            digest.Add(option ? 1 : 0);
        digest.Add(options.recompress_jpeg ? static_cast<uint32_t>(options.jpeg_quality) : 0);
        for (const String& format : {order_.format, String(Get(order_.source.image, &ITileImageInfo::GetFormat).View()),
                                     String(Get(order_.target.image, &ITileImageInfo::GetFormat).View())}) {
            const String upper = format.ToUpper();
            digest.Add({reinterpret_cast<const BYTE*>(upper.data()), upper.size() * sizeof(char16_t)});
        }
        // An area's shape, and where the tiles lie, decide how tiles are clipped; its bounds only which tiles are
        // copied, and those are in the digest of the source.
        if (order_.area) {
            const std::vector<WKSPoint> points = VerticesOf(order_.area);
            digest.Add({reinterpret_cast<const BYTE*>(points.data()), points.size() * sizeof(WKSPoint)});
            const TileGrid& grid = order_.grid;
            for (const double value : {grid.origin.X, grid.origin.Y, grid.resolution})
                digest.Add(std::bit_cast<uint64_t>(value));
            digest.Add((uint64_t{static_cast<uint32_t>(grid.tile_width)} << 32) |
                       static_cast<uint32_t>(grid.tile_height));
        }
        return digest.Value();
    }

    Checking checking_ = Checking::No;
    bool changes_ = false;
    LevelTiles* walked_target_ = nullptr;
    const uint64_t order_digest_ = OrderDigest();
    Digest source_digest_;
    Digest target_digest_;
    MergeBases bases_;
    bool bases_opened_ = false;
    LevelTiles source_{order_.source.folder, order_.format, BundleSizeOf(order_.source), LevelTiles::Access::Read};
    LevelTiles target_{order_.target.folder, order_.format, BundleSizeOf(order_.target), LevelTiles::Access::Write};
    const ComPtr<IMemoryBlobStream> source_tile_ = MakeTileStream();
    const ComPtr<IMemoryBlobStream> target_tile_ = MakeTileStream();
    const ComPtr<IMemoryBlobStream> clipped_ = MakeTileStream();
    const ComPtr<IMemoryBlobStream> merged_ = MakeTileStream();
    const ComPtr<IMemoryBlobStream> recompressed_ = MakeTileStream();
};

}  // namespace

HRESULT CopyBlock(const BlockCopyOrder& order, ITrackCancel* tracker, int32_t& new_tiles) {
    for (const CacheLevel* level : {&order.source, &order.target}) {
        if (IsCompact(*level) && BundleSizeOf(*level) < 1) return E_FAIL;
    }
    File::CreateDirectoryW(order.target.folder);
    if (!IsCompact(order.target)) DeleteAbandonedDrafts(order.target.folder, order.block);
    return BlockCopy(order, tracker, new_tiles).Run();
}

}  // namespace oxar::carto

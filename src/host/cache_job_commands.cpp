/// oxarmap cache convert, export and import, and the parallel build
#include "host/cache_job_commands.h"

#include <CLI/CLI.hpp>
#include <algorithm>
#include <cctype>
#include <charconv>
#include <filesystem>
#include <iostream>
#include <limits>
#include <numeric>

#include "host/failure.h"
#include "host/interrupts.h"
#include "host/numbers.h"
#include "host/progress.h"
#include "host/sources.h"
#include "host/values.h"
#include "oxar/carto/cache_jobs.h"
#include "oxar/carto/map.h"
#include "oxar/com/errors.h"
#include "oxar/suite/geometry_operators.h"
#include "oxar/suite/server.h"
#include "oxar/suite/tiling_helpers.h"
#include "platform/quire/cache_utils.h"

namespace oxar::host {
namespace {

// Converts a tile cache's storage in place, copies tiles between two caches, and runs a cache
// build on several threads. Each command reads the descriptions of its caches into Cache values
// and refuses unfit options before it starts the tile work. The copies then pick levels and an
// area and hand both to an exporter that reaches its cache through an in-process service. Export
// becomes Import when its target already holds a cache. The threaded work reports its failures
// through CheckJobs, and the three commands call WorkIsDone only after that check has passed.
constexpr int32_t kMostJobs = 256;
// Used by Convert when the cache is exploded and no --packet was given, so the help text of
// --packet has to name the same number.
constexpr int32_t kDefaultPacketSize = 128;
/// Without bundles, a worker's share can be as small as what the cooker draws in one pass.
constexpr int32_t kExplodedShare = 8;

// One object of this type is shared by convert, export and import. Convert changes `source` in
// place and leaves `target`, `levels` and `area` unread, while the copies leave `storage` and
// `packet` unread.
struct JobOptions {
    std::string source;
    std::string target;
    std::string storage;
    std::string levels;
    std::string area;
    // Zero means that --packet was not given. The option's own range starts at 8, so a user cannot
    // enter a value that looks like the default.
    int32_t packet = 0;
    int32_t jobs = 1;
};

/// What a folder's description says.
struct Cache {
    ComPtr<ITileCacheInfo> scheme;
    ComPtr<ICacheStorageInfo> storage;
    BString format;
    WKSEnvelope extent;

    // The storage is read from the description, not from the tiles on disk. After a conversion
    // that was cut short the two can differ, which is why StateAfterStop looks at the files
    // instead.
    bool IsCompact() const { return Get(storage, &ICacheStorageInfo::GetStorageFormat) == oxarMapCacheCompact; }
    int32_t PacketSize() const { return Get(storage, &ICacheStorageInfo::GetPacketSize); }
    int32_t LevelCount() const { return Get(Get(scheme, &ITileCacheInfo::GetLevelInfos), &ILevelInfos::GetCount); }
};

// Takes what the cooker holds without judging it, so `scheme` is null for a folder without a
// cache. RequireCache turns that into a failure, while Export uses it to tell a new target from an
// existing one. The braces fill Cache in the order of its fields, so a new field must be placed
// with care.
Cache DescriptionOf(IMapCooker* cooker) {
    return {Get(cooker, &IMapCooker::get_TileCacheInfo),
            Get(As<IMapCooker3>(cooker), &IMapCooker3::get_CacheStorageInfo), Get(cooker, &IMapCooker::get_Format),
            BoundsOf(Get(cooker, &IMapCooker::get_Extent))};
}

/// A copy that was cut short knows its source by name when it runs again, so a folder is always named alike.
std::string OneNameOf(const std::string& folder) {
    std::error_code error;
    // weakly_canonical also accepts a path whose last parts do not exist yet, as the target of a
    // first export. Run in /maps, both "tiles" and "./tiles" become "/maps/tiles". When the path
    // cannot be resolved, the name is used as it was typed.
    const std::filesystem::path name = std::filesystem::weakly_canonical(std::filesystem::absolute(folder), error);
    return error ? folder : name.string();
}

/// The cooker has no scheme when the folder holds no cache.
ComPtr<IMapCooker> ConnectTo(const std::string& folder) {
    // A new cooker for each call, so every description is read afresh from the folder. Convert
    // relies on this when it looks again after a failure.
    auto cooker = Require<IMapCooker>(CLSID_MapCooker);
    Check(cooker->Connect(nullptr, BString(ToUtf16(folder))), folder);
    return cooker;
}

Cache RequireCache(const std::string& folder) {
    Cache cache = DescriptionOf(ConnectTo(folder));
    // The check belongs here because connecting to a folder without a cache is not itself a
    // failure.
    if (!cache.scheme) throw Failure(folder + " holds no tile cache");
    return cache;
}

/// Points an exporter or a convertor at a cache, through a service of the in-process server.
template <class Client>
ComPtr<Client> ClientFor(REFCLSID id, const std::string& folder) {
    const BString host(kLocalHost);
    const BString service(u"oxarmap");
    const auto connection = Require<IServerConnection>(CLSID_ServerConnection);
    ComPtr<IServerObjectAdmin> admin;
    Check(connection->Connect(host), folder);
    Check(connection->GetObjectAdmin(admin.Put()), folder);
    // The service has to be registered under its name before the client is given that name. The
    // name is the same for each folder; what differs is the folder that the service is added with.
    Check(admin->AddService(service, BString(kMapServiceType), BString(ToUtf16(folder))), folder);

    auto client = Require<Client>(id);
    client->SetHost(host);
    client->SetService(service);
    return client;
}

/// A full disk fails every job, so only the first failure is spelled out.
void CheckJobs(HRESULT result, const std::string& subject) {
    ComPtr<IErrorInfo> error;
    // GetErrorInfo takes the error object away from the thread. It therefore has to be replaced or
    // put back before Check runs, or the failure would lose its description.
    GetErrorInfo(0, error.Put());
    const auto failures = error.As<IErrorCollection>();
    // With five failed jobs the text is the first description followed by "(and 4 more)". A single
    // failure goes to the other branch and keeps its error object unchanged.
    if (const int32_t count = Get(failures, &IErrorCollection::GetErrorCount); count > 1) {
        const std::string first = ToUtf8(Get(failures, &IErrorCollection::GetErrorDescription, 0).View());
        ReportError(result, first + " (and " + Grouped(count - 1) + " more)");
    } else {
        SetErrorInfo(0, error);
    }
    // Runs for successes as well: the code above only prepares the error text, and this line alone
    // decides from `result` whether to throw.
    Check(result, subject);
}

// The message is set on the tracker's progressor before the tracker is handed on, so it is in
// place when the work starts.
ComPtr<ITrackCancel> TrackerSaying(const WCHAR* message) {
    auto tracker = MakeTracker();
    Get(tracker, &ITrackCancel::GetProgressor)->SetMessage(BString(message));
    return tracker;
}

/// Which storages the tiles in a cache's folder are in now, as files in the rows of a level or as its bundles.
struct Storages {
    bool exploded = false;
    bool compact = false;
};

// Looks at files alone and never throws for a folder that cannot be listed: the error codes end
// the loop concerned, and what was found up to then is returned. A missing folder thus reads as
// holding neither storage.
Storages StoragesOnDisk(const std::string& folder) {
    namespace fs = std::filesystem;
    Storages found;
    const auto is_tile = [](const fs::path& file) { return file.extension() == ".png" || file.extension() == ".jpg"; };
    std::error_code error;
    for (fs::directory_iterator level(fs::path(folder) / "_alllayers", error), end; !error && level != end;
         level.increment(error)) {
        std::error_code in_level;
        for (fs::directory_iterator entry(level->path(), in_level), last; !in_level && entry != last;
             entry.increment(in_level)) {
            std::error_code unknown;
            if (entry->path().extension() == ".bundle") {
                // A bundle lies directly in the level's folder, whereas exploded tiles lie one
                // folder deeper, in a folder for each row.
                found.compact = true;
            } else if (!found.exploded && entry->is_directory(unknown)) {
                std::error_code in_row;
                for (fs::directory_iterator tile(entry->path(), in_row), row_end; !in_row && tile != row_end;
                     tile.increment(in_row)) {
                    if (is_tile(tile->path())) found.exploded = true;
                }
            }
            // Nothing further can change the answer once both storages are found, so the remaining
            // levels are skipped.
            if (found.exploded && found.compact) return found;
        }
    }
    return found;
}

/// What a conversion that was stopped left, as the folder shows it.
std::string StateAfterStop(const std::string& folder, bool compress) {
    const Storages found = StoragesOnDisk(folder);
    // `former` is the storage converted from and `latter` the one converted to. When compressing,
    // a folder with both .png files and bundles is half converted, one with bundles alone is done,
    // and one with .png files alone is untouched.
    const bool former = compress ? found.exploded : found.compact;
    const bool latter = compress ? found.compact : found.exploded;
    const std::string before = compress ? "exploded" : "compact";
    const std::string after = compress ? "compact" : "exploded";
    if (former && latter) return folder + " is half converted: the same command finishes it";
    if (latter) return folder + " is converted: all its tiles are " + after;
    // Also the answer when no tiles are found at all, as in an empty cache.
    return folder + " is as it was: its tiles are " + before;
}

// Checks the options against the description, lets the convertor do the work, and on failure reads
// the description again to say which state the cache was left in. Tiles are rewritten in place, so
// each message has to tell the user whether running the command again is the way on.
void Convert(const JobOptions& options) {
    const Cache cache = RequireCache(options.source);
    const bool compress = options.storage == "compact";
    if (options.packet > 0 && !compress) throw UsageError("--packet goes with --to compact");
    // Bundles that exist have a fixed side, and this command does not cut them anew. Giving the
    // same size as the cache already has is accepted, so a command can be repeated word for word.
    if (cache.IsCompact() && options.packet > 0 && options.packet != cache.PacketSize()) {
        throw Failure(options.source + " has bundles of another --packet; convert it to exploded first");
    }
    RequireWritable(options.source);

    // A cache that has that storage already is still handed over, to clear away what a conversion that was cut short
    // left there.
    using Convertor = IMapCacheStorageFormatConvertor;
    const auto convertor = ClientFor<Convertor>(CLSID_MapCacheStorageFormatConvertor, options.source);
    // The size of existing bundles wins, then --packet, then the default. An exploded cache
    // without --packet gets 128, and one with --packet 64 gets 64.
    const int32_t packet = cache.IsCompact() ? cache.PacketSize() : options.packet;
    convertor->SetPacketSize(packet > 0 ? packet : kDefaultPacketSize);
    // The two conversions share one signature, so a pointer to the member picks the direction and
    // the call below is written once.
    const auto convert = compress ? &Convertor::CompressTiles : &Convertor::DecompressTiles;
    // A conversion that fails before the description changes undoes its copies. One that is stopped, or that fails
    // after, leaves tiles in both storages, which the next conversion clears away.
    const std::string unfinished = options.source + " is half converted: the same command finishes it";
    // Installed before the work starts, so that a stop at any moment has an answer. The folder's
    // name is captured by value, and the folder is examined only when the text is asked for.
    LastWordsOnStop stopped([folder = options.source, compress] { return StateAfterStop(folder, compress); });
    try {
        CheckJobs((*convertor.*convert)(options.jobs, nullptr, TrackerSaying(u"Converting tiles"), VARIANT_TRUE),
                  options.source);
        // The cache is wholly in its new storage: a stop from now on would say otherwise.
        WorkIsDone();
        stopped.Dismiss();
    } catch (const Failure& failure) {
        // After an interrupt the words set up above describe the folder, so the failure passes on
        // without a second account of it.
        if (WasInterrupted()) throw;
        // Reads the description from disk again, because `cache` still holds what it said before
        // the work. A folder whose description cannot be read counts as not switched.
        const auto switched = [&] {
            try {
                return RequireCache(options.source).IsCompact() == compress;
            } catch (const Failure&) {
                return false;
            }
        };
        const std::string told = failure.what();
        // This has to come before the test for damage: once the description names the new storage,
        // the cache is no longer "as it was".
        if (switched()) throw Failure(told + "; " + unfinished);
        if (told.ends_with(" is damaged")) {
            throw Failure(told + ": a cache build from the cache's data draws it again; " + options.source +
                          " is as it was");
        }
        throw;
    }
}

// Levels are positions from 0 in the source's scheme, not level ids. Without --levels a source of
// five levels gives 0, 1, 2, 3, 4.
std::vector<int32_t> ChooseLevels(const JobOptions& options, const Cache& source) {
    std::vector<int32_t> levels(static_cast<size_t>(source.LevelCount()));
    std::iota(levels.begin(), levels.end(), 0);
    if (!options.levels.empty()) levels = ParseLevels("--levels", options.levels);
    // Only the last entry is compared, which relies on the list being in ascending order. In a
    // source of five levels 0-4 passes and 0-5 is refused. The test for an empty list must come
    // first, since back() needs an element.
    if (levels.empty() || levels.back() >= source.LevelCount()) {
        throw Failure("--levels: " + options.source + " has " + std::to_string(source.LevelCount()) + " levels");
    }
    return levels;
}

/// The union of the polygons of --area, else the source's extent.
ComPtr<IGeometry> ChooseArea(const JobOptions& options, const Cache& source) {
    // The area is returned in the cache's own coordinate system on both paths, because it is later
    // compared with the tile grid.
    const auto reference = Get(source.scheme, &ITileCacheInfo::GetSpatialReference);
    if (options.area.empty()) return MakeEnvelope(source.extent, reference);

    // Of a saved map, the polygons that its layer shows.
    const auto layer = OpenSourceLayer(options.area);
    const auto features = Get(layer, &IFeatureLayer::GetFeatureClass);
    RequireRows(features.As<ITable>(), "--area: " + options.area);
    RequireShownFeatures(layer, "--area: " + options.area);
    // Longitudes and latitudes taken as metres would pick the tiles near the origin.
    if (const auto own = Get(features.As<IGeoDataset>(), &IGeoDataset::GetSpatialReference);
        !Supports<IProjectedSystem>(own) && !Supports<IGeographicSystem>(own)) {
        const int32_t code = Get(reference, &ISpatialReference::GetFactoryCode);
        const std::string system =
            code > 0 ? "EPSG:" + std::to_string(code) : ToUtf8(Get(reference, &ISpatialReference::GetName).View());
        Note("--area: " + options.area + " has no coordinate system: its coordinates are taken as those of " + system);
    }
    const auto shapes = Require<IGeometryCollection>(CLSID_GeometryCollector);
    ComPtr<IFeatureCursor> cursor;
    Check(layer->Search(nullptr, VARIANT_FALSE, cursor.Put()), options.area);
    for (ComPtr<IFeature> feature;;) {
        Check(cursor->NextFeature(feature.Put()), options.area);
        if (!feature) break;
        // The shape is projected in place below, so a copy is changed instead of the feature's own
        // geometry.
        const auto shape = CloneOf(Get(feature, &IFeature::GetShape));
        // Points and lines are passed over without a word. If nothing but such shapes is shown,
        // the union stays empty and the check at the end reports it.
        if (!Supports<IPolygon>(shape)) continue;
        // Each shape is brought to the cache's system before it is collected, so that the union is
        // formed from coordinates of one kind.
        Check(shape->Project(reference), options.area);
        Check(shapes->AddGeometry(shape, nullptr, nullptr), options.area);
    }
    const auto area = MakePolygon({}, reference);
    // All the shapes are united in one call after the loop, so overlapping polygons end up as one
    // area.
    Check(area.As<ITopologicalOperator>()->ConstructUnion(shapes.As<IGeometrySource>()), options.area);
    if (IsEmptyGeometry(area)) throw Failure("--area: " + options.area + " has no polygons");
    return area;
}

/// Whether the folder of one level holds a tile within `range`, as files named by row and column or as bundles that
/// reach into it.
bool LevelHoldsTileIn(const std::filesystem::path& level, const Cache& source, const TileRange& range) {
    namespace fs = std::filesystem;
    // The rest of `text` after its leading number, which lies in `text` itself; "?" when it starts with none.
    const auto number = [](std::string_view text, int32_t& value) {
        const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
        // "?" equals none of the endings compared below and is not empty, so a name without a
        // leading number fails each test without a separate flag.
        return error == std::errc() ? std::string_view(end, text.data() + text.size()) : std::string_view("?");
    };
    std::error_code error;
    for (fs::directory_iterator entry(level, error), end; !error && entry != end; entry.increment(error)) {
        const std::string name = entry->path().filename().string();
        int32_t row = 0;
        int32_t column = 0;
        if (source.IsCompact()) {
            const std::string_view rest = number(name, row);
            // "128_256.bundle" gives row 128, then the rest "_256.bundle", then column 256 and
            // ".bundle". Names of any other form are skipped.
            if (!rest.starts_with('_') || number(rest.substr(1), column) != ".bundle") continue;
            const int32_t side = source.PacketSize() - 1;
            // The braces take the column before the row, while Contains and GetTile take the row
            // first. With packets of 128, the bundle at row 128 and column 256 covers rows 128 to
            // 255 and columns 256 to 383.
            const TileRange inside = range.Intersection({column, row, column + side, row + side});
            if (inside.IsEmpty()) continue;
            const auto bundle = Require<ITilesTable>(CLSID_TilesTable);
            // A bundle that cannot be read is left for the copy to name.
            if (FAILED(bundle->Open(BString(ToUtf16(level.string())), row, column, VARIANT_TRUE))) return true;
            // A bundle file can exist without the tiles asked for, so its name is not enough and
            // the tiles in the shared part are tried one by one.
            for (int32_t r = inside.first_row; r <= inside.last_row; ++r) {
                for (int32_t c = inside.first_column; c <= inside.last_column; ++c) {
                    ComPtr<IMemoryBlobStream> tile;
                    if (SUCCEEDED(bundle->GetTile(r, c, tile.Put()))) return true;
                }
            }
            continue;
        }
        // The whole name has to be a number, so an entry such as "12.tmp" is not taken for a row.
        // Rows outside the range are dropped before their folder is opened.
        if (!number(name, row).empty() || row < range.first_row || row > range.last_row) continue;
        std::error_code in_row;
        for (fs::directory_iterator tile(entry->path(), in_row), last; !in_row && tile != last;
             tile.increment(in_row)) {
            const std::string file = tile->path().filename().string();
            const std::string_view kind = number(file, column);
            std::error_code size_error;
            // An empty file does not count as a tile. On an error file_size returns the largest
            // value of its type, which is above zero, so the error code has to be tested after it.
            if ((kind == ".png" || kind == ".jpg") && range.Contains(row, column) && tile->file_size(size_error) > 0 &&
                !size_error) {
                return true;
            }
        }
    }
    return false;
}

/// A copy that finds no tile would end in a cache without the tiles that were asked for, so it is refused before the
/// target is made or changed, naming the option that left none.
void RequireTilesToCopy(const JobOptions& options, const Cache& source, const std::vector<int32_t>& levels,
                        IGeometry* area) {
    const std::filesystem::path layers = std::filesystem::path(options.source) / "_alllayers";
    const auto infos = Get(source.scheme, &ITileCacheInfo::GetLevelInfos);
    // Within the bounds, or anywhere without them.
    const auto holds_tile = [&](const WKSEnvelope* bounds) {
        return std::ranges::any_of(levels, [&](int32_t level) {
            // Starts out as every row and column from 0, so that without bounds any tile of the
            // level counts.
            TileRange range{0, 0, std::numeric_limits<int32_t>::max(), std::numeric_limits<int32_t>::max()};
            if (bounds) {
                TileGrid grid;
                // When the grid cannot be worked out, the level counts as holding a tile, so this
                // check does not refuse a copy for a reason it cannot name.
                if (FAILED(CacheUtils::GetTileGrid(source.scheme, nullptr, level, grid))) return true;
                range = grid.RangeOf(*bounds).FromOrigin();
            }
            // Folders are named by the level's id, which need not equal its position in the
            // scheme.
            const int32_t id = Get(Get(infos, &ILevelInfos::GetItem, level), &ILevelInfo::GetLevelId);
            return LevelHoldsTileIn(layers / std::to_string(id), source, range);
        });
    };
    if (!holds_tile(nullptr)) {
        // A source that is empty at all its levels is let through, as no option of the user's is
        // to blame.
        if (options.levels.empty()) return;
        throw Failure("--levels: " + options.source + " holds no tile at levels " + options.levels);
    }
    // The levels are known to hold something by now, so a miss here is due to the area. The test
    // uses the box around the area, not its exact outline.
    if (const WKSEnvelope bounds = BoundsOf(area); !options.area.empty() && !holds_tile(&bounds)) {
        throw Failure("--area: " + options.area + " meets no tile of " + options.source);
    }
}

/// Tiles keep their bytes and their numbers, so both must mean the same in the two caches.
void RequireSameKind(const Cache& source, const Cache& target, const JobOptions& options) {
    // Only the levels that both caches have are compared. A target with levels 0 to 3 accepts a
    // source with levels 0 to 6 when the first four agree, and MakeRoom adds the others later.
    const auto grid_of = [levels = std::min(source.LevelCount(), target.LevelCount())](const Cache& cache) {
        const WKSPoint origin = CoordsOf(Get(cache.scheme, &ITileCacheInfo::GetOrigin));
        std::vector<double> grid{origin.X, origin.Y};
        grid.push_back(Get(cache.scheme, &ITileCacheInfo::GetTileWidth));
        grid.push_back(Get(cache.scheme, &ITileCacheInfo::GetTileHeight));
        const auto infos = Get(cache.scheme, &ITileCacheInfo::GetLevelInfos);
        for (int32_t level = 0; level < levels; ++level) {
            const auto info = Get(infos, &ILevelInfos::GetItem, level);
            // The numbers are compared for exact equality, and so are the ids, since those name
            // the folders that the tiles lie in.
            grid.push_back(Get(info, &ILevelInfo::GetResolution));
            grid.push_back(Get(info, &ILevelInfo::GetLevelId));
        }
        return grid;
    };
    const auto refuse = [&](const std::string& what) {
        throw Failure(options.target + " has another " + what + " than " + options.source);
    };
    if (grid_of(source) != grid_of(target)) refuse("tiling scheme");
    // Both names go through TileFormatName, so that PNG and PNG32 are not taken for two formats.
    if (TileFormatName(ToUtf8(source.format.View())) != TileFormatName(ToUtf8(target.format.View())))
        refuse("tile format");
}

/// Makes the target's description cover the levels and the area that are coming, so that later commands find them.
void MakeRoom(IMapCooker* target, const Cache& source, int32_t deepest, WKSEnvelope area, const std::string& folder) {
    Cache cache = DescriptionOf(target);
    const auto source_levels = Get(source.scheme, &ITileCacheInfo::GetLevelInfos);
    // Levels are added without a gap up to the deepest one, even if only some were chosen: a
    // target with levels 0 to 3 that is to take level 6 also gets 4 and 5. Nothing is added when
    // it is deep enough already.
    for (int32_t level = cache.LevelCount(); level <= deepest; ++level) {
        const auto info = Get(source_levels, &ILevelInfos::GetItem, level);
        cache.scheme->AddLevelWithId(Get(info, &ILevelInfo::GetLevelId), Get(info, &ILevelInfo::GetScale),
                                     Get(info, &ILevelInfo::GetResolution));
    }
    // First cut to what the source covers, then widened by what the target covered before. In this
    // order a generous --area does not claim ground without tiles, and the target's extent never
    // shrinks.
    area.Intersect(source.extent);
    area.Union(cache.extent);
    Check(target->putref_TileCacheInfo(cache.scheme), folder);
    Check(target->put_Extent(MakeEnvelope(area, Get(cache.scheme, &ITileCacheInfo::GetSpatialReference))), folder);
    // The two calls above change the cooker; this one writes the description to the folder.
    Check(As<IMapCooker3>(target)->WriteTilingSchemeEx(), folder);
}

/// A cache in a folder of another would be read or written as part of it.
void RequireApart(const JobOptions& options) {
    const auto within = [](const std::string& inner, const std::string& outer) {
        const std::filesystem::path inside(OneNameOf(inner));
        const std::filesystem::path around(OneNameOf(outer));
        // Paths are compared part by part and not as text, so "/a/tiles2" is not taken to lie
        // within "/a/tiles", while "/a/tiles/x" is.
        const auto [end, _] = std::mismatch(around.begin(), around.end(), inside.begin(), inside.end());
        // A path that ends in a separator has an empty last part, which must not count as a
        // difference.
        if (end == around.end() || (std::next(end) == around.end() && end->empty())) {
            throw UsageError(inner + " lies within " + outer + ", which cannot be copied into itself");
        }
    };
    // Catches two names for one folder that differ as text. equivalent throws for a path that does
    // not exist, hence the test for existence before it.
    if (std::filesystem::exists(options.target) && std::filesystem::equivalent(options.source, options.target)) {
        throw UsageError(options.source + " cannot be copied into itself");
    }
    within(options.target, options.source);
    within(options.source, options.target);
}

// Everything that can refuse the copy stands before MakeRoom, so a refused command leaves the
// target's description as it was.
void Import(const JobOptions& options) {
    const Cache source = RequireCache(options.source);
    RequireSameKind(source, RequireCache(options.target), options);
    RequireApart(options);
    RequireWritable(options.target);
    const std::vector<int32_t> levels = ChooseLevels(options, source);
    const auto area = ChooseArea(options, source);
    RequireTilesToCopy(options, source, levels, area);
    // `levels.back()` is the deepest level because the list ascends. The target is widened before
    // its tiles arrive and before the service below is set up on it.
    MakeRoom(ConnectTo(options.target), source, levels.back(), BoundsOf(area), options.target);

    const auto importer = ClientFor<IMapCacheExporter>(CLSID_MapCacheExporter, OneNameOf(options.target));
    // For an import the service stands for the target and the folder names the source; Export has
    // them the other way round.
    importer->SetFolder(BString(ToUtf16(OneNameOf(options.source))));
    CheckJobs(importer->ImportTiles(MakeLevelList(levels), area, options.jobs, TrackerSaying(u"Copying tiles")),
              options.target);
    // The copy has ended: run again, it would lay its tiles over the target once more.
    WorkIsDone();
}

void Export(const JobOptions& options) {
    const Cache source = RequireCache(options.source);
    // Comes before the target is opened or made, so a target inside the source is refused
    // untouched.
    RequireApart(options);
    // An export would replace the description of a cache that is there, and so hide some of its tiles.
    if (DescriptionOf(ConnectTo(options.target)).scheme) return Import(options);
    RequireWritableFolder(options.target);

    const std::vector<int32_t> chosen = ChooseLevels(options, source);
    const auto area = ChooseArea(options, source);
    RequireTilesToCopy(options, source, chosen, area);
    const auto levels = MakeLevelList(chosen);
    const auto exporter = ClientFor<IMapCacheExporter>(CLSID_MapCacheExporter, OneNameOf(options.source));
    exporter->SetFolder(BString(ToUtf16(OneNameOf(options.target))));
    // The source's storage is passed along for the new cache. Import passes none, since its target
    // already has its own.
    CheckJobs(exporter->ExportTiles(levels, area, options.jobs, TrackerSaying(u"Copying tiles"), source.storage),
              options.target);
    WorkIsDone();
}

CLI::App& AddCommand(CLI::App& cache, const std::string& name, const std::string& purpose, const std::string& example,
                     const std::shared_ptr<JobOptions>& options, void (*body)(const JobOptions&)) {
    CLI::App& command = *cache.add_subcommand(name, purpose);
    command.footer("Example:\n  oxarmap cache " + name + " " + example);
    // The callback runs once the command line has been parsed. It holds the shared pointer, which
    // keeps the options alive after the function that made them has returned; the options
    // themselves are bound by reference.
    command.callback([options, body] { body(*options); });
    command.add_option("DIR", options->source, "The cache")->required();
    return command;
}

void AddCopyOptions(CLI::App& command, JobOptions& options) {
    command.add_option("--levels", options.levels, "By default all")->type_name("A-B");
    command.add_option("--area", options.area, "Only the tiles around these polygons")->type_name("SOURCE");
    AddJobsOption(command, options.jobs);
}

}  // namespace

std::string TileFormatName(std::string_view format) {
    std::string name(format);
    // The parameter is unsigned char because toupper is undefined for negative values. "png"
    // becomes "PNG" and then "PNG32"; "png32" also ends as "PNG32", and other names are only put
    // in upper case.
    std::ranges::transform(name, name.begin(), [](unsigned char c) { return std::toupper(c); });
    return name == "PNG" ? "PNG32" : name;
}

void AddJobsOption(CLI::App& command, int32_t& jobs) {
    command.add_option("--jobs", jobs, "Threads; a bundle is the work of one")
        ->type_name("N")
        ->check(CLI::Range(1, kMostJobs));
}

void AddCacheJobCommands(CLI::App& cache) {
    const auto options = std::make_shared<JobOptions>();
    CLI::App& convert = AddCommand(cache, "convert", "Change how a cache stores its tiles, in place",
                                   "tiles --to compact --jobs 4", options, Convert);
    // Convert takes any word other than "compact" to mean exploded, so this check is what keeps a
    // misspelled storage out.
    convert.add_option("--to", options->storage, "A file for each tile, or bundles")
        ->check(CLI::IsMember({"exploded", "compact"}))
        ->required();
    convert.add_option("--packet", options->packet, "Tiles along a bundle's side; by default 128")
        ->check(CLI::Range(8, 1024));
    AddJobsOption(convert, options->jobs);

    CLI::App& copy_out = AddCommand(cache, "export", "Copy tiles into a new cache of the same kind",
                                    "tiles -o overview --levels 0-3", options, Export);
    copy_out.add_option("-o,--output", options->target, "The new cache; one that is there is added to")
        ->type_name("DIR")
        ->required();
    AddCopyOptions(copy_out, *options);

    CLI::App& copy_in = AddCommand(cache, "import", "Lay the tiles of a cache over those of another",
                                   "overview --into tiles", options, Import);
    copy_in.add_option("--into", options->target, "The cache that takes the tiles")->type_name("DIR")->required();
    AddCopyOptions(copy_in, *options);
}

void BuildInParallel(IMap* map, IMapCooker* cooker, const std::vector<int32_t>& levels, oxarMapCacheUpdateMode mode,
                     int32_t jobs, ITrackCancel* tracker) {
    const BString folder = Get(cooker, &IMapCooker::get_Path);
    // An exploded cache gets smaller shares so that the threads divide the work finely. A compact
    // one keeps its packet size, because a bundle is the work of one thread.
    if (!DescriptionOf(cooker).IsCompact()) {
        As<IMapCooker3>(cooker)->putref_CacheStorageInfo(MakeCacheStorageInfo(oxarMapCacheExploded, kExplodedShare));
    }
    const auto planner = Require<IMultithreadedMapCooker>(CLSID_MultithreadedMapCooker);
    planner->SetMap(map);
    planner->SetSourceCooker(cooker);
    planner->SetCachePath(folder);
    // The area is the cooker's whole extent, so a caller that wants less has to narrow that extent
    // first.
    planner->SetArea(Get(cooker, &IMapCooker::get_Extent));
    planner->SetLevels(MakeLevelList(levels));
    planner->SetMode(mode);
    planner->SetWorkerCount(jobs);
    CheckJobs(planner->Run(tracker), ToUtf8(folder.View()));
}

}  // namespace oxar::host

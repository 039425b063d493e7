/// oxarmap cache build, oxarmap cache tile
#include <CLI/CLI.hpp>
#include <cmath>
#include <cstdio>
#include <future>
#include <iostream>

#include "host/build_progress.h"
#include "host/cache_job_commands.h"
#include "host/commands.h"
#include "host/drafts.h"
#include "host/failure.h"
#include "host/interrupts.h"
#include "host/map_window.h"
#include "host/numbers.h"
#include "host/progress.h"
#include "host/sources.h"
#include "host/style.h"
#include "host/unshown_features.h"
#include "host/values.h"
#include "oxar/carto/tile_cache.h"
#include "oxar/com/persistence.h"
#include "oxar/com/properties.h"
#include "oxar/com/scope.h"
#include "oxar/com/text.h"
#include "oxar/suite/basics.h"
#include "oxar/suite/display.h"
#include "oxar/suite/geometry_helpers.h"
#include "oxar/suite/layers.h"
#include "oxar/suite/tiling_helpers.h"
#include "platform/os/heap.h"
#include "platform/quire/cache_utils.h"

namespace oxar::host {
namespace {

constexpr int32_t kDefaultPacketSize = 128;
/// Where the square of web mercator ends, north and south: the latitude whose y is half the equator's length.
constexpr double kWebMercatorLatitude = 85.0511287798066;
/// WGS 84's longitudes and latitudes.
constexpr int32_t kGeographicCode = 4326;
constexpr WKSEnvelope kWorld{-kWebMercatorReach, -kWebMercatorReach, kWebMercatorReach, kWebMercatorReach};

/// Settings that are left empty, or 0, are those of the cache that is there, else the defaults.
struct BuildOptions {
    std::vector<std::string> sources;
    std::string folder;
    std::string levels;
    std::string extent;
    StyleOptions style;
    std::string storage;
    std::string format;
    int32_t packet = 0;
    int32_t jobs = 1;
    bool rebuild = false;
};

struct TileOptions {
    std::string folder;
    int32_t level = 0;
    int32_t row = 0;
    int32_t column = 0;
    std::string output;
};

std::string UpperCase(std::string text) {
    std::ranges::transform(text, text.begin(), [](unsigned char c) { return std::toupper(c); });
    return text;
}

/// Only bundles have a packet size.
void DescribeNewCache(IMapCooker2* cooker, const BuildOptions& options) {
    const bool compact = options.storage == "compact";
    if (options.packet > 0 && !compact) throw UsageError("--packet goes with --storage compact");
    const int32_t packet = options.packet > 0 ? options.packet : kDefaultPacketSize;
    const auto storage =
        MakeCacheStorageInfo(compact ? oxarMapCacheCompact : oxarMapCacheExploded, compact ? packet : 0);
    Check(As<IMapCooker3>(cooker)->putref_CacheStorageInfo(storage), "--storage");
    if (!options.format.empty()) Check(cooker->put_Format(BString(ToUtf16(UpperCase(options.format)))), "--format");
}

/// Tiles of two kinds in one cache would hide each other.
void RequireSameKind(IMapCooker2* cooker, const BuildOptions& options) {
    const auto refuse = [&](const std::string& option) {
        throw Failure(options.folder + " holds a cache with another " + option);
    };
    const auto storage = Get(As<IMapCooker3>(cooker), &IMapCooker3::get_CacheStorageInfo);
    const bool compact = Get(storage, &ICacheStorageInfo::GetStorageFormat) == oxarMapCacheCompact;
    if (!options.storage.empty() && (options.storage == "compact") != compact) refuse("--storage");
    if (options.packet > 0 && !compact)
        throw Failure(options.folder + " holds an exploded cache, which has no --packet");
    if (options.packet > 0 && options.packet != Get(storage, &ICacheStorageInfo::GetPacketSize)) refuse("--packet");
    const std::string format = ToUtf8(Get(cooker, &IMapCooker::get_Format).View());
    if (!options.format.empty() && TileFormatName(options.format) != TileFormatName(format)) refuse("--format");

    // The tiles are drawn on web maps' grid, so the cache must be laid out on it.
    const auto scheme = Get(cooker, &IMapCooker::get_TileCacheInfo);
    const auto levels = Get(scheme, &ITileCacheInfo::GetLevelInfos);
    const int32_t level_count = Get(levels, &ILevelInfos::GetCount);
    const auto ours = MakeWebMercatorScheme(level_count);
    if (Get(scheme, &ITileCacheInfo::GetTileWidth) != Get(ours, &ITileCacheInfo::GetTileWidth) ||
        Get(scheme, &ITileCacheInfo::GetTileHeight) != Get(ours, &ITileCacheInfo::GetTileHeight)) {
        refuse("tile size than web maps' 256 pixels");
    }
    const auto near = [](double a, double b) { return std::abs(a - b) <= 1e-9 * std::max(std::abs(a), std::abs(b)); };
    const auto origin = Get(scheme, &ITileCacheInfo::GetOrigin);
    double x = 0;
    double y = 0;
    bool same = Get(Get(scheme, &ITileCacheInfo::GetSpatialReference), &ISpatialReference::GetFactoryCode) ==
                    kWebMercatorCode &&
                origin && SUCCEEDED(origin->QueryCoords(&x, &y)) && near(x, -kWebMercatorReach) &&
                near(y, kWebMercatorReach);
    const auto our_levels = Get(ours, &ITileCacheInfo::GetLevelInfos);
    for (int32_t level = 0; same && level < level_count; ++level) {
        same = near(Get(Get(levels, &ILevelInfos::GetItem, level), &ILevelInfo::GetResolution),
                    Get(Get(our_levels, &ILevelInfos::GetItem, level), &ILevelInfo::GetResolution));
    }
    if (!same) refuse("tiling scheme than web maps'");
}

/// A cache has only the levels that were asked for so far; deeper ones continue the halving.
ComPtr<ITileCacheInfo> SchemeWithLevel(ComPtr<ITileCacheInfo> scheme, int32_t deepest, const std::string& folder) {
    if (!scheme) return MakeWebMercatorScheme(deepest + 1);
    const auto levels = Get(scheme, &ITileCacheInfo::GetLevelInfos);
    const int32_t last = Get(levels, &ILevelInfos::GetCount) - 1;
    const auto finest = Get(levels, &ILevelInfos::GetItem, last);
    for (int32_t level = last + 1; level <= deepest; ++level) {
        Check(scheme->AddLevel(std::ldexp(Get(finest, &ILevelInfo::GetScale), last - level),
                               std::ldexp(Get(finest, &ILevelInfo::GetResolution), last - level)),
              folder + ": level " + std::to_string(level));
    }
    return scheme;
}

/// Jobs number their failures, "command 3: ...", which says nothing of the cause.
std::string WithoutJobNumber(std::string text) {
    constexpr std::string_view kJob = "command ";
    if (!text.starts_with(kJob)) return text;
    const size_t end = text.find_first_not_of("0123456789", kJob.size());
    if (end > kJob.size() && end != std::string::npos && text.compare(end, 2, ": ") == 0) text.erase(0, end + 2);
    return text;
}

/// "87.5°N"
std::string Latitude(double degrees) {
    char text[32];
    std::snprintf(text, sizeof text, "%.4f", std::abs(degrees));
    std::string number = text;
    number.erase(number.find_last_not_of('0') + 1);
    if (number.ends_with('.')) number.pop_back();
    return number + (degrees < 0 ? "°S" : "°N");
}

/// What the layers from data cover in longitudes and latitudes, which web mercator may not reach, so that the map's own
/// extent in it leaves them out.
WKSEnvelope GeographicExtent(const OpenedSources& opened) {
    const auto geographic = MakeSpatialReference(kGeographicCode);
    WKSEnvelope all = WKSEnvelope::Empty();
    for (const OpenedSources::Layer& layer : opened.layers) {
        const auto data = layer.layer.As<IGeoDataset>();
        const auto extent = Get(data, &IGeoDataset::GetExtent);
        if (!extent || IsEmptyGeometry(extent)) continue;
        const auto copy = CloneOf(extent);
        if (SUCCEEDED(copy->Project(geographic))) all.Union(BoundsOf(copy));
    }
    return all;
}

/// Tiles of web mercator cover a square, which ends short of the poles; data of a coordinate system lies beyond it only
/// there, and data without one is taken as metres, which may lie beyond it on any side.
[[noreturn]] void RefuseDataBeyondTheWorld(const WKSEnvelope& data, const OpenedSources& opened,
                                           const std::string& name, bool unplaced) {
    const std::string ending = "where web mercator's square world ends, so no tile of the cache can hold it";
    if (!unplaced) {
        const WKSEnvelope degrees = GeographicExtent(opened);
        const bool beyond =
            !degrees.IsEmpty() && (degrees.YMin > kWebMercatorLatitude || degrees.YMax < -kWebMercatorLatitude);
        if (!beyond) throw Failure(name + " has nothing to draw");
        throw Failure(name + " lies between latitudes " + Latitude(degrees.YMin) + " and " + Latitude(degrees.YMax) +
                      ", beyond 85.0511 degrees north and south, " + ending);
    }
    const bool beside = data.XMin > kWorld.XMax || data.XMax < kWorld.XMin;
    throw Failure(name + " lies between " + (beside ? "x = " : "y = ") +
                  GroupedDecimals(beside ? data.XMin : data.YMin, 0) + " and " +
                  GroupedDecimals(beside ? data.XMax : data.YMax, 0) + " metres, beyond " +
                  GroupedDecimals(kWebMercatorReach, 0) + " metres " +
                  (beside ? "east and west, " : "north and south, ") + ending + "; it has no coordinate " +
                  "system, so its coordinates are taken as EPSG:" + std::to_string(kWebMercatorCode) + " metres");
}

WKSEnvelope ChooseArea(IMap* map, const OpenedSources& opened, const BuildOptions& options,
                       const std::vector<std::string>& unplaced) {
    const WKSEnvelope data = DataExtent(map);
    WKSEnvelope area = options.extent.empty() ? data : ParseBox("--extent", options.extent);
    area.Intersect(kWorld);
    if (!area.IsEmpty()) return area;
    if (!options.extent.empty()) throw UsageError("--extent lies outside the world");
    const std::string name = options.sources.size() == 1 ? options.sources.front() : "the data";
    if (!unplaced.empty() && !data.IsEmpty()) RefuseDataBeyondTheWorld(data, opened, unplaced.front(), true);
    RefuseDataBeyondTheWorld(data, opened, name, false);
}

/// What the build passes: every tile of the area at each level, whether it is drawn or found.
int64_t TilesOfArea(ITileCacheInfo* scheme, const std::vector<int32_t>& levels, const WKSEnvelope& area) {
    int64_t tiles = 0;
    for (const int32_t level : levels) {
        TileGrid grid;
        if (SUCCEEDED(CacheUtils::GetTileGrid(scheme, nullptr, level, grid)))
            tiles += grid.RangeOf(area).FromOrigin().Count();
    }
    return tiles;
}

/// Tiles that the build found in place, or that another builder held, count as present. Damaged tiles where it drew
/// nothing are told only when there are any.
void ReportTiles(const TileCounts& tiles) {
    const int64_t present = tiles.visited - tiles.drawn - tiles.redrawn;
    std::cout << "tiles drawn: " << Grouped(tiles.drawn) << ", damaged and redrawn: " << Grouped(tiles.redrawn)
              << ", already present: " << Grouped(present);
    if (tiles.removed > 0) std::cout << ", damaged and removed: " << Grouped(tiles.removed);
    std::cout << '\n';
}

/// Whether any layer of the map shows labels, which a build places over the cache's whole extent.
bool ShowsLabels(IMap* map) {
    const auto layers = Get(map, &IMap::GetLayers, nullptr, VARIANT_TRUE);
    while (const auto layer = NextItem(layers)) {
        const auto labelled = layer.As<ILabelledLayer>();
        if (labelled && Get(labelled, &ILabelledLayer::GetShowLabels)) return true;
    }
    return false;
}

/// Makes the system of web-mercator caches and its text, which the process then keeps for every thread.
void PrepareWebMercator() {
    CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
    const ScopeExit leave_apartment(CoUninitialize);
    if (const auto reference = MakeSpatialReference(kWebMercatorCode))
        static_cast<void>(Get(reference, &ISpatialReference::GetWellKnownText));
}

void Build(const BuildOptions& options) {
    const std::vector<int32_t> levels = ParseLevels("--levels", options.levels);
    RequireWritableFolder(options.folder);
    const BString folder(ToUtf16(options.folder));
    const auto cooker = Require<IMapCooker2>(CLSID_MapCooker);
    // Both wait for databases: PROJ's for the system of the cache, and the data's own.
    std::future<void> mercator = std::async(std::launch::async, PrepareWebMercator);
    const OpenedSources opened = OpenSources(options.sources);
    mercator.get();

    Check(cooker->Connect(nullptr, folder), options.folder);
    const auto former_scheme = Get(cooker, &IMapCooker::get_TileCacheInfo);
    former_scheme ? RequireSameKind(cooker, options) : DescribeNewCache(cooker, options);
    const auto scheme = SchemeWithLevel(former_scheme, levels.back(), options.folder);
    Check(cooker->putref_TileCacheInfo(scheme), "--levels");

    const double one_pixel = kPointsPerInch / Get(scheme, &ITileCacheInfo::GetDpi);
    const auto reference = Get(scheme, &ITileCacheInfo::GetSpatialReference);
    const auto map = AssembleMap(opened, options.sources, one_pixel);
    ApplyStyle(TopSourceLayers(opened), options.style, one_pixel, options.sources.front());
    Check(map->SetSpatialReference(reference), options.sources.front());
    TransformationOf(map)->SetRotation(0);
    // Longitudes and latitudes taken as metres would all lie near the origin.
    const std::vector<std::string> unplaced = DataWithoutCoordinateSystem(map, options.sources);
    for (const std::string& data : unplaced) {
        Note(data + " has no coordinate system: its coordinates are taken as EPSG:" +
             std::to_string(Get(reference, &ISpatialReference::GetFactoryCode)) + " metres");
    }

    NoteFeaturesNotShown(map, opened);

    // The description covers every build so far; this one stays within its own area.
    const WKSEnvelope area = ChooseArea(map, opened, options, unplaced);
    const WKSEnvelope former = BoundsOf(Get(cooker, &IMapCooker::get_Extent));
    WKSEnvelope covered = former;
    covered.Union(area);
    const bool widens_labels = former_scheme && !former.IsEmpty() && !former.Contains(area) && ShowsLabels(map);
    Check(cooker->put_Extent(MakeEnvelope(covered, reference)), "--extent");
    Check(cooker.As<IMapCooker3>()->WriteTilingSchemeEx(), options.folder);
    Check(cooker->put_Extent(MakeEnvelope(area, reference)), "--extent");

    const auto mode = options.rebuild ? oxarMapCacheRebuildTiles : oxarMapCacheFillMissingTiles;
    const auto tiles = std::make_shared<TileCounts>();
    const int64_t most = TilesOfArea(scheme, levels, area);
    // A deep level may hold millions of tiles, which is better known before than after.
    // Every tile is whole once it is in place, and a build fills in only what is missing.
    LastWordsOnStop stopped([&options] {
        return options.folder + ": the build was stopped; the same command goes on from where it stopped";
    });
    std::cout << FormatBuildStart(most, levels.front(), levels.back()) << std::endl;
    try {
        const BuildProgressLine progress(most, [tiles] { return tiles->visited.load(); });
        if (options.jobs > 1) {
            BuildInParallel(map, cooker, levels, mode, options.jobs, MakeTracker(tiles));
        } else {
            const auto display = Get(map.As<IActiveView>(), &IActiveView::GetScreenDisplay);
            Check(
                cooker->UpdateCacheEx(map, nullptr, display, nullptr, MakeLevelList(levels), mode, MakeTracker(tiles)),
                options.folder);
        }
    } catch (const Failure& failure) {
        if (auto told = TellOfSource(WithoutJobNumber(WithoutSubject(failure.what(), options.folder)), opened))
            throw Failure(*told);
        throw;
    }
    // Every tile is in place: a stop from now on would say otherwise.
    WorkIsDone();
    stopped.Dismiss();
    ReportTiles(*tiles);
    if (widens_labels) {
        std::cerr << "oxarmap: the labels of the tiles already present were placed within the former extent, and may "
                     "repeat or be cut where they meet the new tiles; build the levels that hold tiles again with "
                     "--rebuild\n";
    }
}

/// A mixed cache holds tiles of both kinds, so the tile's own bytes tell which it is.
void RequireExtensionOfTile(const TileOptions& options, std::string_view bytes) {
    const std::string& path = options.output;
    const bool png = bytes.starts_with("\x89PNG"), jpeg = bytes.starts_with("\xFF\xD8\xFF");
    if (!png && !jpeg) throw Failure(options.folder + ": the tile is neither a PNG nor a JPEG picture");
    const std::string extension = ExtensionOf(path);
    if (png && extension != ".png") throw UsageError("-o: the tile is a PNG picture, so its file ends in .png");
    if (jpeg && extension != ".jpg" && extension != ".jpeg")
        throw UsageError("-o: the tile is a JPEG picture, so its file ends in .jpg");
}

void CopyTile(const TileOptions& options) {
    const auto cooker = Require<IMapCooker2>(CLSID_MapCooker);
    Check(cooker->Connect(nullptr, BString(ToUtf16(options.folder))), options.folder);
    if (Get(cooker, &IMapCooker::get_NumLevels) == 0) throw Failure(options.folder + " holds no tile cache");
    // Nothing is drawn, so bundles smaller than the usual render block are no obstacle.
    cooker.As<IMapCookerImpl>()->PutRenderBlockSize(1);

    SAFEARRAY* bytes = nullptr;
    Check(cooker->GetTile(nullptr, options.level, options.row, options.column, &bytes), options.folder);
    const ScopeExit free_bytes([&] { SafeArrayDestroy(bytes); });
    RequireWritable(options.output);
    RequireExtensionOfTile(options, {static_cast<const char*>(bytes->pvData), bytes->rgsabound[0].cElements});
    const auto file = Require<IMemoryBlobStream>(CLSID_MemoryBlobStream);
    Check(file->LoadBytes(static_cast<const BYTE*>(bytes->pvData), bytes->rgsabound[0].cElements), options.output);
    PlacingOutputs placing;
    if (WasInterrupted()) return;
    RemoveLeftWriterDrafts(options.output);
    Check(file->SaveToFile(ToUtf16(options.output).c_str()), options.output);
    placing.Placed();
}

void AddBuildCommand(CLI::App& cache) {
    const auto options = std::make_shared<BuildOptions>();
    CLI::App& build = *cache.add_subcommand("build", "Build the tiles that a web-mercator cache still lacks");
    build.footer(
        "A build over a cache draws the tiles that it lacks and those that are damaged, and keeps the others.\n"
        "It first says how many tiles it visits at most: level L of the world holds 4^L.\n"
        "To style a cache, draw the map with --save FILE.oxm and build from the saved map.\n"
        "An exploded cache keeps each tile at DIR/_alllayers/{z}/{y}/{x}.png, or .jpg in JPEG.\n\n"
        "Examples:\n"
        "  oxarmap cache build data/countries.gpkg -o tiles --levels 0-5\n"
        "  oxarmap draw data/countries.gpkg -o world.png --color-by map_color --save world.oxm\n"
        "  oxarmap cache build world.oxm -o styled --levels 0-5");
    build.callback([options] { Build(*options); });

    build.add_option("SOURCE", options->sources, "The layers, top first; the style options apply to the first")
        ->required();
    build.add_option("-o,--output", options->folder, "The cache; tiles that it holds are kept")
        ->type_name("DIR")
        ->required();
    build.add_option("--levels", options->levels, "Level 0 shows the world in one tile")->type_name("A-B")->required();
    build.add_option("--extent", options->extent, "XMIN,YMIN,XMAX,YMAX in metres; by default that of the data")
        ->type_name("BOX");
    build.add_option("--fill", options->style.fill, "#rrggbb or none")->type_name("C");
    build.add_option("--stroke", options->style.stroke, "#rrggbb or none")->type_name("C");
    build.add_option("--storage", options->storage, "A file for each tile (the default), or bundles")
        ->check(CLI::IsMember({"exploded", "compact"}));
    build.add_option("--format", options->format, "By default png32; mixed is JPEG where a tile is opaque")
        ->check(CLI::IsMember({"png8", "png24", "png32", "jpeg", "mixed"}));
    build.add_option("--packet", options->packet, "Tiles along a bundle's side; by default 128")
        ->check(CLI::Range(8, 1024));
    AddJobsOption(build, options->jobs);
    build.add_flag("--rebuild", options->rebuild, "Draw the levels and area asked for anew, also tiles that are there");
}

void AddTileCommand(CLI::App& cache) {
    const auto options = std::make_shared<TileOptions>();
    CLI::App& tile = *cache.add_subcommand("tile", "Copy one tile out of a cache");
    tile.footer("Example:\n  oxarmap cache tile tiles 3 2 4 -o europe.png");
    tile.callback([options] { CopyTile(*options); });

    tile.add_option("DIR", options->folder, "The cache")->required();
    tile.add_option("LEVEL", options->level, "0 is the coarsest")->required();
    tile.add_option("ROW", options->row, "From the top")->required();
    tile.add_option("COLUMN", options->column, "From the left")->required();
    tile.add_option("-o,--output", options->output, "The image, in the cache's format")->type_name("FILE")->required();
}

}  // namespace

void AddCacheCommands(CLI::App& app) {
    CLI::App& cache = *app.add_subcommand("cache", "Build, read, convert, export and import tile caches");
    cache.require_subcommand(1);
    // Threads that draw tile after tile free and take blocks of megabytes all the time.
    cache.preparse_callback([](size_t) { KeepFreedMemory(); });
    AddBuildCommand(cache);
    AddTileCommand(cache);
    AddCacheJobCommands(cache);
}

}  // namespace oxar::host

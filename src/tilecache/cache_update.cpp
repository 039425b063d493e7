// The ways in which a client has a cache built or emptied.
#include "oxar/com/errors.h"
#include "oxar/suite/geodatabase.h"
#include "oxar/suite/geometry_helpers.h"
#include "platform/kernos/values.h"
#include "tilecache/label_keeping.h"
#include "tilecache/map_cooker.h"
#include "tilecache/server_extension.h"

namespace oxar::carto {
namespace {

/// The folder that a server was given for this, else the system's.
String StagingRoot(IProcessEnvironment* environment) {
    const auto properties =
        Get(FindServerExtension(environment).As<IServerExtension>(), &IServerExtension::GetProperties);
    const Variant configured = Get(properties, &IPropertySet::GetProperty, BString(u"localTempFolder"));
    const String folder = configured.vt == VT_BSTR ? View(configured.bstrVal) : u"";
    // A configured value that is not a string, is empty or names no existing directory falls back
    // to the system's folder.
    return !folder.empty() && FileStat(folder).IsDirectory() ? folder : OxarOSDir::GetTempPathW();
}

}  // namespace

// Without a list, each index below LevelCount() serves as the level itself. Listed levels that the
// layout lacks are dropped without an error: a list of 2 and 40, where the layout lacks 40, sets
// bit 2 alone.
LevelTable MapCooker::MakeLevelTable(ILevelList* levels) const {
    LevelTable table;
    const int32_t count = levels ? Get(levels, &ILevelList::GetCount) : layout_.LevelCount();
    for (int32_t i = 0; i < count; ++i) {
        const int32_t level = levels ? Get(levels, &ILevelList::GetItem, i) : i;
        if (layout_.HasLevel(level)) table.set(level);
    }
    return table;
}

HRESULT MapCooker::UpdateCache(IMap* map, ILayer* layer, IDisplay* display, IGeometry* area, ILevelList* levels,
                               oxarMapCacheUpdateMode mode, ITrackCancel* tracker) {
    return area ? UpdateCacheEx(map, layer, display, area, levels, mode, tracker) : E_INVALIDARG;
}

HRESULT MapCooker::UpdateCacheEx(IMap* map, ILayer* layer, IDisplay* display, IGeometry* area, ILevelList* levels,
                                 oxarMapCacheUpdateMode mode, ITrackCancel* tracker) {
    // Checked here, because the deletion comes before the build.
    if (mode != oxarMapCacheDeleteOnly && (!display || (!map && !layer))) return E_INVALIDARG;
    // Declared after the argument check, so a refused call leaves the lock alone; from here on it
    // is removed on success and failure alike.
    const ScopeExit unlock([&] { RemoveGoLock(); });
    return Guarded([&] {
        SetCacheDrawing(map, true);
        OXAR_RETURN_IF_FAILED(Prepare(map, layer));
        const LabelKeepingScope keeping(layer ? nullptr : map);
        // The local keeps the envelope alive until Update returns, since Get() hands out a bare
        // pointer.
        const auto extent = ExtentEnvelope();
        return Update({{map, layer, tracker}, display, area ? area : extent.Get(), MakeLevelTable(levels)}, mode);
    });
}

HRESULT MapCooker::Update(const BuildRequest& request, oxarMapCacheUpdateMode mode) {
    if (local_staging_ && layout_.IsCompact()) {
        if (const HRESULT made = MakeStagingFolder(); made != S_OK) return made;
    }
    // RemoveDirectoryW takes only an empty folder, so staged files that are still there keep
    // theirs.
    const ScopeExit remove_if_empty([&] {
        if (local_staging_) RemoveDirectoryW(staging_path_.c_str());
    });
    tiles_cooked_ = 0;
    bytes_written_ = 0;
    left_to_others_ = false;

    // An interrupted build is resumed: what it has made must stay.
    const bool from_start = IsAtStart();
    if (from_start) {
        position_ = kNoPosition;
        // Rows that are links have to be found before the deletion, which would otherwise reach
        // through them to files elsewhere.
        OXAR_RETURN_IF_FAILED(RequireNoLinkedRows(request.area, request.levels));
        OXAR_RETURN_IF_FAILED(DeleteTiles(request.area, request.levels, mode, request.subject.tracker));
    }
    if (mode != oxarMapCacheDeleteOnly) {
        const HRESULT built = BuildLevel(request);
        OXAR_RETURN_IF_FAILED(built);
        // The second pass fills in what the first one had to leave to writers that then did not deliver. After a whole
        // first pass that left nothing to others, it would only find every tile there.
        const bool complete = from_start && built == S_OK && !left_to_others_;
        // A resumed build never counts as complete, because from_start is false for it. Even with
        // S_OK and nothing left to others it goes on to the second pass, unless the mode is
        // RebuildTiles or staging is local.
        if (mode != oxarMapCacheRebuildTiles && !local_staging_ && !complete)
            OXAR_RETURN_IF_FAILED(BuildLevelAtRenderSize(request));
    }
    SetCacheDrawing(request.subject.map, false);
    return S_OK;
}

HRESULT MapCooker::MakeStagingFolder() {
    const auto environment = Create<IProcessEnvironment>(CLSID_ProcessEnvironment);
    if (!environment) return S_FALSE;
    const String root = StagingRoot(environment);
    WCHAR unique[MAX_PATH] = {};
    // With 0 as its number, GetTempFileNameW creates the file it names, which proves that the root
    // can be written to. Only the name is of use afterwards, so the file is deleted.
    if (GetTempFileNameW(root.c_str(), u"L", 0, unique) == 0) return ReportError(E_FAIL, u"cannot write into " + root);
    DeleteFileW(unique);

    String stem(unique);
    // Cuts the four characters of the extension: a name ending in L1A2.tmp becomes L1A2, to which
    // a GUID is added.
    stem.resize(stem.size() - std::u16string_view(u".tmp").size());
    do {
        staging_path_ = FileSystemPath(stem + Guid::Generate().ToString());
    } while (FileStat(staging_path_).Exists());
    return File::CreateDirectoryW(staging_path_) ? S_OK : ReportError(E_FAIL, u"cannot create " + staging_path_);
}

HRESULT MapCooker::DeleteCachedTiles(IMap* map, ILayer* layer, IGeometry* area, ILevelList* levels,
                                     ITrackCancel* tracker) {
    if (!area) return E_INVALIDARG;
    SetCacheDrawing(map, true);
    const ScopeExit restore([&] { SetCacheDrawing(map, false); });
    return Guarded([&] {
        OXAR_RETURN_IF_FAILED(Prepare(map, layer));
        // Away from the start, the tiles belong to an interrupted build that can be resumed, so
        // none are deleted and the call still succeeds.
        return IsAtStart() ? DeleteTiles(area, MakeLevelTable(levels), oxarMapCacheRebuildTiles, tracker) : S_OK;
    });
}

HRESULT MapCooker::WriteTilingScheme(IMap* map, ILayer* layer, IDisplay* display, ITrackCancel* tracker) {
    if (!display || (!map && !layer)) return E_INVALIDARG;
    return Guarded([&] {
        OXAR_RETURN_IF_FAILED(Prepare(map, layer));
        OXAR_RETURN_IF_FAILED(WriteInfo(path_, description_));
        WKSEnvelope area = extent_;
        if (const auto data = Get(As<IGeoDataset>(layer), &IGeoDataset::GetExtent)) {
            // Intersect compares bare coordinates, so the data's extent is first brought into the
            // cache's reference. With a cache from 0 to 100 and data from 60 to 140, the area
            // becomes 60 to 100.
            data->Project(CacheReference());
            area.Intersect(BoundsOf(data));
        }
        return BuildLevel(
            {{map, layer, tracker}, display, MakeEnvelope(area, CacheReference()), MakeLevelTable(nullptr)});
    });
}

HRESULT MapCooker::WriteTilingSchemeToFolder(ITileCacheInfo* scheme, ITileImageInfo* image, BSTR folder,
                                             BSTR layer_name) {
    const BString map_name = Get(map_, &IMap::GetName);
    // The map's name becomes a part of the path below, so one that would lead out of the folder is
    // refused before anything is stored or written.
    if (View(folder).empty() || !CacheUtils::StaysInFolder(map_name.View()) ||
        !CacheUtils::StaysInFolder(View(layer_name)))
        return E_INVALIDARG;
    return Guarded([&] {
        // With an image, the scheme is stored in this object as well. Without one, it goes only
        // into the copy that is written, and description_ keeps its own.
        if (image) {
            if (scheme) OXAR_RETURN_IF_FAILED(putref_TileCacheInfo(scheme));
            OXAR_RETURN_IF_FAILED(putref_TileImageInfo(image));
        }
        OXAR_RETURN_IF_FAILED(AddLayerByName(View(layer_name)));
        CacheDescription written = description_;
        if (scheme) written.scheme = scheme;
        return WriteInfo(FileSystemPath(View(folder)) / map_name.View(), written);
    });
}

HRESULT MapCooker::AddLayerByName(std::u16string_view name) {
    if (name.empty()) return AddLayer(nullptr, nullptr);
    // The first layer whose name matches without regard to case is taken, so a later duplicate is
    // not reached.
    for (int32_t i = 0; i < Get(map_, &IMap::GetLayerCount); ++i) {
        const auto layer = Get(map_, &IMap::GetLayer, i);
        if (EqualNoCase(Get(layer, &ILayer::GetName).View(), name)) return AddLayer(nullptr, layer);
    }
    return E_FAIL;
}

HRESULT MapCooker::GetTileRange(int32_t level, IGeometry* area, int32_t* first_column, int32_t* first_row,
                                int32_t* last_column, int32_t* last_row) {
    if (!first_column || !first_row || !last_column || !last_row) return E_POINTER;
    if (layer_caches_.empty() || !description_.scheme || !layout_.HasPixels()) return E_FAIL;
    if (!layout_.HasLevel(level)) return E_INVALIDARG;
    const WKSEnvelope bounds = area ? BoundsOf(area) : extent_;
    // An empty area from the caller is no error, but the four outputs keep what they held; an
    // empty extent of the cache is a failure.
    if (bounds.IsEmpty()) return area ? S_OK : E_FAIL;
    const TileRange range = layout_.Grid(level).RangeOf(bounds);
    *first_column = range.first_column;
    *first_row = range.first_row;
    *last_column = range.last_column;
    *last_row = range.last_row;
    return S_OK;
}

}  // namespace oxar::carto

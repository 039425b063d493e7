// The cooker's settings and layer caches.
#include "platform/quire/basic_map_cooker.h"

#include <algorithm>

#include "oxar/carto/active_view.h"
#include "oxar/com/errors.h"
#include "oxar/suite/tiling_helpers.h"

namespace oxar {
namespace {

constexpr int32_t kLargestTile = 1 << 16;
constexpr int32_t kLargestRenderBlock = 64;

// Answers how many metres one map unit spans, which relates a level's resolution to its scale.
// Degrees are measured along the equator, half of it spread over 180 of them; a system that is
// neither projected nor geographic counts as metres.
double MetresPerUnit(ISpatialReference* reference) {
    constexpr double kMetresPerDegreeAtEquator = kWebMercatorReach / 180;
    if (const auto unit = Get(As<IProjectedSystem>(reference), &IProjectedSystem::GetLinearUnit))
        return Get(unit, &ILinearUnit::GetMetersPerUnit);
    return Supports<IGeographicSystem>(reference) ? kMetresPerDegreeAtEquator : 1;
}

/// A system without a catalogue code may be any, so only codes can tell.
bool AreKnownToDiffer(ISpatialReference* a, ISpatialReference* b) {
    const int32_t code_a = Get(a, &ISpatialReference::GetFactoryCode);
    const int32_t code_b = Get(b, &ISpatialReference::GetFactoryCode);
    // A code of 0 means none: 4326 against 3857 differ for certain, while 0 against 4326 is let
    // through.
    return code_a != 0 && code_b != 0 && code_a != code_b;
}

String FolderNameOf(ILayer* layer) {
    return CacheUtils::GetLayerFolderName(Get(layer, &ILayer::GetName).View());
}

}  // namespace

// The scheme starts out null, so SetDefaultLODInfos has to create one when none was put before.
BasicMapCooker::BasicMapCooker() : tile_stream_(Create<IMemoryBlobStream>(CLSID_MemoryBlobStream)) {
    TakeDescription({nullptr, Create<ITileImageInfo>(CLSID_TileImageInfo),
                     Create<ICacheStorageInfo>(CLSID_CacheStorageInfo),
                     Create<ICacheDatasetInfo>(CLSID_CacheDatasetInfo)});
}

BasicMapCooker::~BasicMapCooker() = default;

// The setters end here. The layout is worked out from the new description and the current extent,
// and a scheme with too many levels is refused before the description is replaced.
HRESULT BasicMapCooker::TakeDescription(CacheDescription description) {
    TileLayout layout = TileLayout::Of(description, extent_);
    if (layout.LevelCount() > kMaxTileLevels) return ReportError(E_FAIL, u"the tiling scheme has too many levels");
    description_ = std::move(description);
    // An equal layout keeps the drawn block and the encoders, so VerifyConnected can call this
    // each time without losing work.
    if (layout == layout_) return S_OK;
    layout_ = std::move(layout);
    // The block was drawn for the old layout, whose levels, tile size or format may no longer fit.
    drawn_block_ = {};
    // An unknown format gets a stand-by encoder here and is no error yet; VerifyConnected refuses
    // it.
    writer_ = ImageIO(TileFormatOf(layout_.format).value_or(ImageFormat::Png32), layout_.jpeg_quality);
    opaque_writer_ = ImageIO(ImageFormat::Jpeg, layout_.jpeg_quality);
    // The encoders have just been replaced, and the new ones do not know the background yet.
    SetTileBackground(background_);
    return S_OK;
}

void BasicMapCooker::SetTileBackground(OLE_COLOR color) {
    background_ = color;
    writer_.SetBackground(color);
    opaque_writer_.SetBackground(color);
}

HRESULT BasicMapCooker::putref_TileCacheInfo(ITileCacheInfo* scheme) {
    return scheme ? TakeDescription({scheme, description_.image, description_.storage, description_.dataset})
                  : E_INVALIDARG;
}

HRESULT BasicMapCooker::putref_TileImageInfo(ITileImageInfo* image) {
    if (!TileFormatOf(Get(image, &ITileImageInfo::GetFormat).View())) return E_INVALIDARG;
    return TakeDescription({description_.scheme, image, description_.storage, description_.dataset});
}

HRESULT BasicMapCooker::putref_CacheStorageInfo(ICacheStorageInfo* storage) {
    return storage ? TakeDescription({description_.scheme, description_.image, storage, description_.dataset})
                   : E_INVALIDARG;
}

HRESULT BasicMapCooker::putref_CacheDatasetInfo(ICacheDatasetInfo* dataset) {
    if (!dataset) return E_INVALIDARG;
    // Stored before put_Extent runs, because that writes the extent into whichever dataset the
    // description holds. A dataset without an extent leaves the present extent and layout as they
    // are.
    description_.dataset = dataset;
    const auto extent = Get(dataset, &ICacheDatasetInfo::GetExtent);
    return extent ? put_Extent(extent) : S_OK;
}

HRESULT BasicMapCooker::put_Format(BSTR format) {
    // The change is made to a copy, so a refused format leaves the image settings in force
    // untouched, along with anyone else who holds them.
    const auto image = CloneOf(description_.image);
    if (image) image->SetFormat(format);
    return putref_TileImageInfo(image);
}

HRESULT BasicMapCooker::put_Antialiasing(VARIANT_BOOL on) {
    const auto image = CloneOf(description_.image);
    if (image) image->SetAntialiasing(on);
    return putref_TileImageInfo(image);
}

HRESULT BasicMapCooker::put_Extent(IEnvelope* extent) {
    if (BoundsOf(extent).IsEmpty()) return E_INVALIDARG;
    extent_ = BoundsOf(extent);
    if (description_.dataset) description_.dataset->SetExtent(extent);
    // The extent is an input of the layout, so the unchanged description has to be taken again.
    return TakeDescription(description_);
}

WKSEnvelope BasicMapCooker::LabelFrame(int32_t level) const {
    // The extent that Connect read from the stored configuration is included, so narrowing the
    // extent afterwards does not shrink the frame.
    WKSEnvelope whole = extent_;
    if (!described_extent_.IsEmpty()) whole.Union(described_extent_);
    const TileGrid grid = layout_.Grid(level);
    return grid.BoundsOf(grid.RangeOf(whole).FromOrigin());
}

ComPtr<IEnvelope> BasicMapCooker::ExtentEnvelope() const {
    return extent_.IsEmpty() ? nullptr : MakeEnvelope(extent_, CacheReference());
}

HRESULT BasicMapCooker::PutRenderBlockSize(int32_t tiles) {
    return tiles >= 1 && tiles <= kLargestRenderBlock ? Store(render_block_size_, tiles) : E_INVALIDARG;
}

// Replaces the levels of a copy of the scheme, or of a new one, and installs it only at the end,
// so a failure on the way leaves the old levels in force. The extent must be known first.
HRESULT BasicMapCooker::SetDefaultLODInfos(int32_t level_count) {
    if (level_count < 1 || level_count > kMaxTileLevels) return E_INVALIDARG;
    if (extent_.IsEmpty()) return E_PENDING;
    const auto scheme =
        description_.scheme ? CloneOf(description_.scheme) : Create<ITileCacheInfo>(CLSID_TileCacheInfo);
    if (!scheme) return E_FAIL;
    // Filled in before the levels are added, because they are given the metres per unit of the
    // reference that the scheme has by then.
    if (!CacheReference()) scheme->SetSpatialReference(Get(map_, &IMap::GetSpatialReference));
    if (!Get(scheme, &ITileCacheInfo::GetOrigin)) scheme->SetOrigin(MakePoint({extent_.XMin, extent_.YMax}));
    // At this resolution one tile spans the whole extent: 1000 by 500 units on tiles of 256 pixels
    // give max(3.90625, 1.953125) = 3.90625 units per pixel.
    const double resolution = std::max(extent_.Width() / Get(scheme, &ITileCacheInfo::GetTileWidth),
                                       extent_.Height() / Get(scheme, &ITileCacheInfo::GetTileHeight));
    // Stops a tile size of zero, which makes the quotient infinite or not a number.
    if (!std::isnormal(resolution)) return E_FAIL;
    scheme->ClearLevels();
    AddHalvingLevels(scheme, level_count, resolution, MetresPerUnit(Get(scheme, &ITileCacheInfo::GetSpatialReference)));
    return putref_TileCacheInfo(scheme);
}

HRESULT BasicMapCooker::GetResolution(int32_t level, double* resolution) {
    OXAR_CLEAR_OUT(resolution);
    return layout_.HasLevel(level) ? CopyOut(layout_.levels[level].resolution, resolution) : E_INVALIDARG;
}

HRESULT BasicMapCooker::Snap2(double scale, oxarRasterResamplingHint hint, int32_t* level) {
    OXAR_CLEAR_OUT(level);
    // Written as a negation so that a NaN is refused too.
    if (!(scale > 0)) return E_INVALIDARG;
    if (layout_.levels.empty()) return E_PENDING;
    // Levels run from coarse to fine.
    int32_t chosen = layout_.NearestLevel(&TileLayout::Level::scale, scale);
    // Scales are denominators, so a larger one is coarser. With levels 4000, 2000 and 1000, a
    // scale of 1800 is nearest to 2000, and the finer hint moves on to 1000. For 900 the step
    // would leave the list, and the clamp below brings it back to 1000.
    if (hint == oxarResampleFinerLevel && layout_.levels[chosen].scale > scale) ++chosen;
    if (hint == oxarResampleCoarserLevel && layout_.levels[chosen].scale < scale) --chosen;
    return CopyOut(std::clamp(chosen, 0, layout_.LevelCount() - 1), level);
}

// Picks the level nearest to the resolution that fits the bounds into the frame, then resizes the
// bounds about their centre to match that level exactly. They may shrink as well as grow.
HRESULT BasicMapCooker::SnapToLevel(const RECT& frame, WKSEnvelope& bounds, int32_t& level) const {
    const double width = frame.right - frame.left;
    const double height = frame.bottom - frame.top;
    if (width < 1 || height < 1 || bounds.IsEmpty() || layout_.levels.empty()) return E_FAIL;
    level = layout_.NearestLevel(&TileLayout::Level::resolution,
                                 std::max(bounds.Width() / width, bounds.Height() / height));
    const double resolution = layout_.levels[level].resolution;
    // A frame of 400 by 200 pixels over 900 by 300 units asks for 2.25. If the nearest level has
    // 2, the bounds become 800 by 400: the sides move by -50 and +50.
    bounds.Expand((width * resolution - bounds.Width()) / 2, (height * resolution - bounds.Height()) / 2);
    return S_OK;
}

TileSpan BasicMapCooker::SupertileSpan() const {
    // In a compact cache the block shrinks until whole blocks fill a packet: 12 tiles with a
    // packet of 128 go down to 8. The loop ends at 1 at the latest, provided that the size starts
    // at 1 or more, which PutRenderBlockSize sees to.
    int32_t size = render_block_size_;
    while (layout_.IsCompact() && layout_.packet_size % size != 0) --size;
    return {size, size};
}

void BasicMapCooker::TakeMap(IMap* map) {
    map_ = map;
    // The map's extent is only a fallback. If the extent is still empty after this,
    // VerifyConnected answers E_PENDING.
    if (extent_.IsEmpty()) put_Extent(Get(As<IActiveView>(map), &IActiveView::GetFullExtent));
}

// The configuration is read before Exit, so a failure there leaves the previous map, path and
// layer caches in place. The path and map are set after Exit, which clears them, and the map comes
// after the stored extent, so that the stored one wins.
HRESULT BasicMapCooker::Connect(IMap* map, BSTR folder) {
    if (View(folder).empty()) return E_INVALIDARG;
    const FileSystemPath configuration = FileSystemPath(View(folder)) / CacheUtils::kConfigurationFile;
    const bool exists = FileStat(configuration).Exists();
    described_extent_ = WKSEnvelope::Empty();
    if (exists) {
        CacheDescription stored;
        OXAR_RETURN_IF_FAILED(CacheUtils::ReadCacheConfiguration(configuration, stored));
        OXAR_RETURN_IF_FAILED(TakeDescription(stored));
        // The dataset is already stored by now; this call puts its extent into force.
        OXAR_RETURN_IF_FAILED(putref_CacheDatasetInfo(stored.dataset));
        described_extent_ = extent_;
    }
    Exit();
    put_Path(folder);
    TakeMap(map);
    if (!exists) return S_OK;
    OXAR_RETURN_IF_FAILED(AddCachedLayers());
    // A configured cache without layer folders still gets one entry, for no particular layer. A
    // new cache gets its entries later, through Prepare.
    return layer_caches_.empty() ? AddLayer(nullptr, nullptr) : S_OK;
}

// The description and the extent survive, so the next connection to a new folder starts with the
// same settings.
HRESULT BasicMapCooker::Exit() {
    CleanUPState();
    map_ = nullptr;
    layer_caches_.clear();
    current_layer_cache_.clear();
    path_.clear();
    return S_OK;
}

HRESULT BasicMapCooker::CleanUPState() {
    position_ = kNoPosition;
    tiles_cooked_ = 0;
    bytes_written_ = 0;
    return RemoveTileLock(S_OK);
}

HRESULT BasicMapCooker::QueryTilePosition(int32_t* level, int32_t* row, int32_t* column) {
    OXAR_RETURN_IF_FAILED(CopyOut(position_.level, level));
    OXAR_RETURN_IF_FAILED(CopyOut(position_.row, row));
    return CopyOut(position_.column, column);
}

HRESULT BasicMapCooker::VerifyConnected() {
    // Callers may still hold the description's objects and have changed them since they were put,
    // so the layout is worked out afresh.
    OXAR_RETURN_IF_FAILED(TakeDescription(description_));
    if (path_.empty() || layout_.levels.empty() || extent_.IsEmpty()) return E_PENDING;
    if (!TileFormatOf(layout_.format)) return ReportError(E_FAIL, u"unknown tile format " + layout_.format);
    return VerifyLayout();
}

HRESULT BasicMapCooker::VerifyLayout() const {
    if (!tile_stream_) return E_FAIL;
    if (!layout_.HasPixels() || std::max(layout_.tile_width, layout_.tile_height) > kLargestTile) {
        return ReportError(E_FAIL, u"the tiling scheme has no usable tile size");
    }
    if (layout_.IsCompact() && layout_.packet_size < render_block_size_) {
        return ReportError(E_FAIL,
                           String::Format(u"the packet size is below %d, a render block's", render_block_size_));
    }
    return S_OK;
}

HRESULT BasicMapCooker::Prepare(IMap* map, ILayer* layer) {
    if (map) TakeMap(map);
    // Comes after the map is taken, which may supply the missing extent, and before the layer is
    // chosen, whose folder lies under the path checked here.
    OXAR_RETURN_IF_FAILED(VerifyConnected());
    if (AreKnownToDiffer(Get(map, &IMap::GetSpatialReference), CacheReference())) {
        return ReportError(E_INVALIDARG, u"the map is not in the coordinate system of the cache");
    }
    OXAR_RETURN_IF_FAILED(SelectLayerCache(layer));
    return File::CreateDirectoryW(current_layer_cache_) ? S_OK
                                                        : ReportError(E_FAIL, u"cannot create " + current_layer_cache_);
}

// Looks for the very layer first, then for an entry of the same name that is not bound to a layer,
// such as those AddCachedLayers makes. An empty path means that there is none.
FileSystemPath BasicMapCooker::FindLayerCacheName(ILayer* layer) const {
    const auto find = [&](auto matches) { return std::find_if(layer_caches_.begin(), layer_caches_.end(), matches); };
    auto found = find([&](const LayerCache& cache) { return layer && SameObject(cache.layer, layer); });
    if (found == layer_caches_.end()) {
        const String name = FolderNameOf(layer);
        // This folder is kept for the cache without a layer, so a layer that happens to bear its
        // name must not find it.
        if (layer && name == CacheUtils::kAllLayersFolder) return {};
        found = find([&](const LayerCache& cache) { return !cache.layer && cache.name == name; });
    }
    return found == layer_caches_.end() || path_.empty() ? FileSystemPath() : path_ / found->name;
}

HRESULT BasicMapCooker::SelectLayerCache(ILayer* layer) {
    if (FindLayerCacheName(layer).empty()) OXAR_RETURN_IF_FAILED(AddLayer(nullptr, layer));
    current_layer_cache_ = FindLayerCacheName(layer);
    return current_layer_cache_.empty() ? E_FAIL : S_OK;
}

HRESULT BasicMapCooker::AddLayer(BSTR name, ILayer* layer) {
    const String folder = View(name).empty() ? FolderNameOf(layer) : CacheUtils::GetLayerFolderName(View(name));
    // Keeps a layer's name from leading out of the cache's folder, and from claiming the one for
    // all layers.
    if (!CacheUtils::StaysInFolder(folder) || (layer && folder == CacheUtils::kAllLayersFolder)) {
        return ReportError(E_INVALIDARG, String::Format(u"\"%s\" cannot name the cache of a layer", folder));
    }
    for (LayerCache& cache : layer_caches_) {
        // Each folder has one entry: a layer added under a known name takes the entry over, while
        // a null layer leaves its binding alone.
        if (cache.name == folder) return layer ? Store(cache.layer, layer) : S_OK;
    }
    layer_caches_.push_back({folder, layer});
    return S_OK;
}

HRESULT BasicMapCooker::AddCachedLayers() {
    if (path_.empty()) return E_PENDING;
    StringArray names = TileStore::ListFolder(path_);
    std::sort(names.begin(), names.end());
    for (const String& name : names) {
        // Plain files, such as the configuration, are passed over. The answer is ignored, so a
        // folder that cannot name a layer's cache does not stop the others.
        if (FileStat(path_ / name).IsDirectory()) AddLayer(BString(name), nullptr);
    }
    return S_OK;
}

HRESULT BasicMapCooker::GetCacheDirectory(ILayer* layer, BSTR* folder) {
    OXAR_CLEAR_OUT(folder);
    // Only looks: unlike SelectLayerCache, it adds no entry for an unknown layer.
    const FileSystemPath found = FindLayerCacheName(layer);
    return found.empty() ? E_FAIL : CopyOut(found, folder);
}

}  // namespace oxar

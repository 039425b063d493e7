/*
 * Turns the arguments of a cache command into plain values on the caller's thread and, later on a
 * worker, into tiles. BuildOrderReader packs the map and the area into bytes; CacheBuilder unpacks
 * them, connects a cooker to the cache's folder and updates one level under the area. Map and
 * cooker stay from order to order, and Connect decides which of them still fit. An update that
 * ends in anything but S_OK costs the cooker but not the map.
 */
#include "suite/jobs/cache_builder.h"

#include "oxar/carto/active_view.h"
#include "oxar/carto/map_contents.h"
#include "oxar/com/errors.h"
#include "oxar/suite/display.h"
#include "oxar/suite/geometry_operators.h"
#include "oxar/suite/jobs.h"
#include "oxar/suite/labeling.h"
#include "oxar/suite/layers.h"
#include "oxar/suite/tiling_helpers.h"
#include "platform/quire/cache_utils.h"

namespace oxar::suite {
namespace {

/// An area that was cut along the border of a block can, by rounding, begin a hair inside the block before it, which is
/// another worker's. The far sides are safe, since the cooker takes half a pixel off them.
HRESULT TrimNearSides(IGeometry* area, const TileGrid& grid) {
    constexpr double kHairInPixels = 1e-4;
    const double hair = kHairInPixels * grid.resolution;
    WKSEnvelope bounds = BoundsOf(area);
    // The near sides are the left and the top. The limits keep an area thinner than the hair from
    // turning inside out: at a resolution of 10 the hair is 0.001, so XMin 5 with XMax 5.0005
    // becomes 5.0005 and not 5.001.
    bounds.XMin = std::min(bounds.XMin + hair, bounds.XMax);
    bounds.YMax = std::max(bounds.YMax - hair, bounds.YMin);
    if (const auto envelope = As<IEnvelope>(area)) return envelope->PutWKSCoords(&bounds);
    const auto shape = As<ITopologicalOperator>(area);
    return shape ? shape->Clip(MakeEnvelope(bounds)) : E_FAIL;
}

/// Without its data a layer draws nothing, and the tiles would pass for good ones.
HRESULT RequireData(IMap* map) {
    const auto layers = Get(map, &IMap::GetLayers, nullptr, VARIANT_TRUE);
    while (const auto layer = NextItem(layers)) {
        if (Get(layer, &ILayer::GetValid)) continue;
        // The first such layer fails the order. Connect has not stored the map by then, so the
        // next order opens it anew.
        return ReportError(E_FAIL, u"cannot open the data of layer " + Get(layer, &ILayer::GetName).Text());
    }
    return S_OK;
}

/// The worker's map does not change, so the labels that one order placed over a level serve the next orders too.
void KeepLabelPlacements(IMap* map) {
    const auto engine = Get(As<IMapOverposter>(map), &IMapOverposter::GetLabelEngine);
    if (const auto keeping = engine.As<ILabelPlacementKeeping>()) keeping->SetKeepPlacements(VARIANT_TRUE);
}

}  // namespace

HRESULT BuildOrderReader::Read(IPropertySet* arguments, BuildOrder& order) {
    const auto argument = [&](const WCHAR* name) { return Get(arguments, &IPropertySet::GetProperty, BString(name)); };
    const auto map = argument(build_command::kMap).ToObject<IUnknown>();
    const String map_path = map ? String() : String(argument(build_command::kMapPath).ToText());
    const auto area = argument(build_command::kGeometry).ToObject<IGeometry>();
    order.cache_path = argument(build_command::kCachePath).ToText();
    if ((!map && map_path.empty()) || !area || order.cache_path.empty()) return E_INVALIDARG;

    OXAR_RETURN_IF_FAILED(PackMap(map, map_path));
    order.map = packed_map_;
    order.map_folder = FileSystemPath(map_path).GetParent();
    if (const auto extent = argument(build_command::kExtent).ToObject<IEnvelope>()) order.extent = BoundsOf(extent);
    order.level = argument(build_command::kLevel).ToInt32();
    order.mode = static_cast<oxarMapCacheUpdateMode>(argument(build_command::kMode).ToInt32());
    return Pack(area, order.area);
}

// Within one reader the same object or path counts as the same map, and changes made to it between
// two commands are not picked up. Holding map_ also keeps its address from passing to another map,
// which would be mistaken for this one.
HRESULT BuildOrderReader::PackMap(IUnknown* map, const String& map_path) {
    if (packed_map_ && map == map_ && map_path == map_path_) return S_OK;
    PackedObject packed;
    OXAR_RETURN_IF_FAILED(map ? Pack(map, packed) : File::ReadAll(map_path, packed));
    // A fresh buffer, since orders already handed out share the old one.
    packed_map_ = std::make_shared<const PackedObject>(std::move(packed));
    map_ = map;
    return Store(map_path_, map_path);
}

HRESULT CacheBuilder::Build(const BuildOrder& order, ITrackCancel* tracker) {
    ComPtr<IGeometry> area;
    OXAR_RETURN_IF_FAILED(Unpack(order.area, area));
    if (IsEmptyGeometry(area)) return S_OK;
    OXAR_RETURN_IF_FAILED(Connect(order));

    TileGrid grid;
    // The grid comes from the cooker, so Connect has to run first.
    const auto scheme = Get(cooker_, &IMapCooker::get_TileCacheInfo);
    OXAR_RETURN_IF_FAILED(CacheUtils::GetTileGrid(scheme, nullptr, order.level, grid));
    OXAR_RETURN_IF_FAILED(TrimNearSides(area, grid));
    if (grid.RangeOf(BoundsOf(area)).FromOrigin().IsEmpty()) return S_OK;

    const auto display = Get(map_.As<IActiveView>(), &IActiveView::GetScreenDisplay);
    const HRESULT result =
        cooker_->UpdateCache(map_, nullptr, display, area, MakeLevelList({order.level}), order.mode, tracker);
    // A cooker that broke off would take the next order for the rest of this one.
    if (result != S_OK) cooker_.Reset();
    return result;
}

HRESULT CacheBuilder::Connect(const BuildOrder& order) {
    // Each reader packs a map into a buffer of its own, so the bytes are compared when the
    // pointers differ. The folder counts too, because relative paths in equal bytes lead to other
    // data from another folder.
    const bool same_map = map_ && order.map_folder == connected_for_.map_folder &&
                          (order.map == connected_for_.map || *order.map == *connected_for_.map);
    const bool same_cache = order.cache_path == connected_for_.cache_path && order.extent == connected_for_.extent;
    if (same_map && same_cache && cooker_) return S_OK;

    cooker_.Reset();
    if (!same_map) {
        ComPtr<IMap> map;
        OXAR_RETURN_IF_FAILED(Unpack(*order.map, map, order.map_folder));
        OXAR_RETURN_IF_FAILED(RequireData(map));
        KeepLabelPlacements(map);
        // Replaced only once it is open and checked; until then the old map still matches
        // connected_for_.
        map_ = map;
    }
    connected_for_ = order;

    const String description = FileSystemPath(order.cache_path) / CacheUtils::kConfigurationFile;
    if (!FileStat(description).Exists()) return ReportError(E_FAIL, description + u" is missing");
    ComPtr<IMapCooker2> cooker;
    OXAR_RETURN_IF_FAILED(Create(CLSID_MapCooker, cooker));
    OXAR_RETURN_IF_FAILED(cooker->Connect(map_, BString(order.cache_path)));
    if (order.extent) OXAR_RETURN_IF_FAILED(cooker->put_Extent(MakeEnvelope(*order.extent)));
    // Kept only when fully set up, so that no later order meets a cooker without its extent.
    return Store(cooker_, cooker);
}

}  // namespace oxar::suite

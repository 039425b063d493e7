/*
 * Turns stored places into map extents and saves and loads them. Each ZoomTo works out an envelope
 * through the helpers at the top and hands it to the map's active view. Places without width or
 * height get a box sized from the map's full extent, so the view never receives them as a bare
 * point or line. Save and Load mirror each other field by field behind a shared version number, so
 * a change to one needs the same change in the other.
 */
#include "map/bookmarks.h"

#include "oxar/carto/active_view.h"
#include "oxar/carto/map.h"
#include "oxar/suite/geometry_helpers.h"
#include "oxar/suite/names.h"
#include "oxar/suite/spatial_reference.h"
#include "platform/kernos/streams.h"

namespace oxar::carto {
namespace {

/// What to show of a place that has no area: a box around it, a tenth of the full extent wide and high. The place is
/// projected into the map's coordinate system.
ComPtr<IEnvelope> BoxAround(IGeometry* place, IMap* map) {
    // Expand adds its amount on each side, hence half of the tenth. With a full extent 200 wide,
    // 10 goes on the left and 10 on the right, giving a box 20 wide.
    constexpr double kHalfOfATenth = 1.0 / 20;
    const WKSEnvelope full = BoundsOf(Get(As<IActiveView>(map), &IActiveView::GetFullExtent));
    const auto reference = Get(map, &IMap::GetSpatialReference);
    // Must come before the bounds are read. Project works on the object passed in, not on a copy.
    if (reference) place->Project(reference);

    const WKSEnvelope bounds = BoundsOf(place);
    // Starts as a single point, so the size of the box comes from the full extent alone.
    WKSEnvelope box{bounds.XMax, bounds.YMax, bounds.XMax, bounds.YMax};
    box.Expand(full.Width() * kHalfOfATenth, full.Height() * kHalfOfATenth);
    return MakeEnvelope(box, reference);
}

// A null area is passed through as null, and an area with both sides non-zero is returned as it
// is. One zero side is enough to need the box: 5 wide and 0 high goes to BoxAround.
ComPtr<IEnvelope> ComputeBookmarkExtent(IMap* map, IEnvelope* area) {
    if (!area || (Get(area, &IEnvelope::GetWidth) != 0 && Get(area, &IEnvelope::GetHeight) != 0)) return area;
    return BoxAround(area, map);
}

// Shapes other than points use their own envelope, enlarged by ratio: 100 wide becomes 110.
ComPtr<IEnvelope> ComputeFeatureExtent(IMap* map, IGeometry* shape) {
    constexpr double kEnlargement = 1.1;
    if (Get(shape, &IGeometry::GetGeometryType) == GeometryType::Point) return BoxAround(shape, map);
    auto extent = Get(shape, &IGeometry::GetEnvelope);
    if (extent) extent->Expand(kEnlargement, kEnlargement, VARIANT_TRUE);
    return extent;
}

// Used for writing and for reading, and shared by both kinds of bookmark, so raising it affects
// both stream layouts.
constexpr int16_t kBookmarkStreamVersion = 1;

/// A version that cannot be written or read is E_FAIL, whatever the stream said.
HRESULT WriteBookmarkVersion(StreamWriter& out) {
    out.WriteVersion({kBookmarkStreamVersion});
    return out.Ok() ? S_OK : E_FAIL;
}

HRESULT ReadBookmarkVersion(StreamReader& in) {
    in.ReadVersion(kBookmarkStreamVersion);
    return in.Ok() ? S_OK : E_FAIL;
}

}  // namespace

// Only sets the extent; unlike the feature bookmark's ZoomTo it does not call RefreshAll.
HRESULT AOIBookmark::ZoomTo(IMap* map) {
    if (!map) return E_POINTER;
    const auto view = As<IActiveView>(map);
    if (!view) return E_NOINTERFACE;
    view->SetExtent(ComputeBookmarkExtent(map, area_));
    return S_OK;
}

HRESULT AOIBookmark::Save(IStream* stream, BOOL clear_dirty) {
    if (!stream) return E_POINTER;
    StreamWriter out(stream, clear_dirty);
    OXAR_RETURN_IF_FAILED(WriteBookmarkVersion(out));
    return out.Write(area_, name_).Result();
}

HRESULT AOIBookmark::Load(IStream* stream) {
    if (!stream) return E_POINTER;
    StreamReader in(stream);
    OXAR_RETURN_IF_FAILED(ReadBookmarkVersion(in));
    // Cleared only after the version has been accepted, so a rejected stream leaves the bookmark
    // as it was.
    area_ = nullptr;
    return in.Read(area_, name_).Result();
}

HRESULT FeatureBookmark::ZoomTo(IMap* map) {
    if (!map) return E_POINTER;
    if (!feature_class_) return E_FAIL;
    ComPtr<IFeature> feature;
    OXAR_RETURN_IF_FAILED(feature_class_->GetFeature(feature_id_, feature.Put()));
    // Stays null when there is no feature, so the one check below covers a missing feature as well
    // as a missing shape.
    ComPtr<IGeometry> shape;
    if (feature) OXAR_RETURN_IF_FAILED(feature->GetShape(shape.Put()));
    if (!shape) return E_FAIL;

    const auto view = As<IActiveView>(map);
    if (!view) return E_NOINTERFACE;
    view->SetExtent(ComputeFeatureExtent(map, shape));
    view->RefreshAll();
    return S_OK;
}

HRESULT FeatureBookmark::Save(IStream* stream, BOOL clear_dirty) {
    if (!stream) return E_POINTER;
    StreamWriter out(stream, clear_dirty);
    OXAR_RETURN_IF_FAILED(WriteBookmarkVersion(out));
    // The class is stored by its dataset name, which Load opens again. The order is id, class
    // name, bookmark name.
    return out.Write(feature_id_, Get(feature_class_.As<IDataset>(), &IDataset::GetFullName), name_).Result();
}

HRESULT FeatureBookmark::Load(IStream* stream) {
    if (!stream) return E_POINTER;
    StreamReader in(stream);
    OXAR_RETURN_IF_FAILED(ReadBookmarkVersion(in));
    OXAR_RETURN_IF_FAILED(in.Read(feature_id_).Result());
    feature_class_ = nullptr;
    ComPtr<IName> class_name;
    OXAR_RETURN_IF_FAILED(in.Read(class_name).Result());
    // When opening yields no feature class, loading still goes on to the bookmark's name, and
    // ZoomTo later answers E_FAIL.
    feature_class_ = Get(class_name, &IName::Open).As<IFeatureClass>();
    return in.Read(name_).Result();
}

}  // namespace oxar::carto

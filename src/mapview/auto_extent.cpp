// A map that follows something outside itself: a rule for its extent, or the current page of a page index.

#include "map/map.h"
#include "mapview/view_geometry.h"
#include "oxar/suite/geometry_helpers.h"
#include "oxar/suite/layer_options.h"
#include "oxar/suite/page_layout.h"
#include "platform/kernos/units.h"
#include "platform/quire/map_queries.h"

namespace oxar::carto {

namespace {

// None leaves the user free and PageDriven takes its view from the page index, so neither locks
// zoom. Every other type does.
bool LocksZoom(AutoExtentType type) {
    return type != AutoExtentType::None && type != AutoExtentType::PageDriven;
}

// FixedScale is the one type that locks zoom but not pan: the map may move as long as its scale
// holds. FixedExtent and the source types lock both.
bool LocksPan(AutoExtentType type) {
    return LocksZoom(type) && type != AutoExtentType::FixedScale;
}

// Relies on the declaration order of AutoExtentType. An enumerator placed between these two counts
// as following a source map, and one placed outside them does not.
bool FollowsSourceMap(AutoExtentType type) {
    return type >= AutoExtentType::SourceWithRatio && type <= AutoExtentType::SourceWithFrameMargin;
}

// Changes the geometry in place, so callers pass a copy or a shape they have just built.
void ProjectInto(IGeometry* geometry, ISpatialReference* reference) {
    ChangeSpatialReference(geometry, Get(geometry, &IGeometry::GetSpatialReference), reference);
}

}  // namespace

HRESULT Map::GetAutoExtentType(AutoExtentType* type) {
    return CopyOut(auto_extent_.type, type);
}

// The extent history is dropped only on a real change to FixedScale or FixedExtent; setting the
// same type again keeps it. The view itself does not move until SyncDisplayTransformation runs.
HRESULT Map::SetAutoExtentType(AutoExtentType type) {
    const bool changed = std::exchange(auto_extent_.type, type) != type;
    if (changed && (type == AutoExtentType::FixedScale || type == AutoExtentType::FixedExtent))
        extents_.history->Reset();
    return S_OK;
}

// A stored scale of 0 means none was set, and the current map scale is reported instead.
HRESULT Map::GetAutoExtentScale(double* scale) {
    return CopyOut(auto_extent_.scale != 0 ? auto_extent_.scale : MapScale(), scale);
}

HRESULT Map::SetAutoExtentScale(double scale) {
    return Store(auto_extent_.scale, scale);
}

// The stored envelope is reported under FixedExtent alone, as a clone. Other types report the live
// extent, even though ApplySourceExtent may have stored an envelope too.
HRESULT Map::GetAutoExtentBounds(IEnvelope** extent) {
    return auto_extent_.type == AutoExtentType::FixedExtent ? CloneOf(auto_extent_.extent).CopyTo(extent)
                                                            : GetExtent(extent);
}

// Clones before projecting, so the caller's envelope keeps its own coordinates. This only stores
// the bounds; SyncDisplayTransformation applies them.
HRESULT Map::SetAutoExtentBounds(IEnvelope* extent) {
    auto_extent_.extent = CloneOf(extent);
    ProjectInto(auto_extent_.extent, reference_.current);
    return S_OK;
}

HRESULT Map::GetAutoExtentSourceMap(IMap** map) {
    return auto_extent_.source_map.CopyTo(map);
}

HRESULT Map::SetAutoExtentSourceMap(IMap* map) {
    return Store(auto_extent_.source_map, map);
}

HRESULT Map::GetAutoExtentMargin(double* margin) {
    return CopyOut(auto_extent_.margin, margin);
}

HRESULT Map::SetAutoExtentMargin(double margin) {
    return Store(auto_extent_.margin, margin);
}

HRESULT Map::GetAutoExtentMarginUnits(oxarUnits* units) {
    return CopyOut(auto_extent_.margin_units, units);
}

HRESULT Map::SetAutoExtentMarginUnits(oxarUnits units) {
    return Store(auto_extent_.margin_units, units);
}

HRESULT Map::GetAutoExtentSourceLayer(ILayer** layer) {
    return auto_extent_.source_layer.CopyTo(layer);
}

// Null clears the source layer. A layer that is not at the top level of this map is refused, and
// the former one stays.
HRESULT Map::SetAutoExtentSourceLayer(ILayer* layer) {
    return layer && FindTopLevelLayerIndex(layer) < 0 ? E_INVALIDARG : Store(auto_extent_.source_layer, layer);
}

HRESULT Map::IsZoomLocked(VARIANT_BOOL* locked) {
    return CopyOut(LocksZoom(auto_extent_.type), locked);
}

HRESULT Map::IsPanLocked(VARIANT_BOOL* locked) {
    return CopyOut(LocksPan(auto_extent_.type), locked);
}

// Pushes the current rule to the display: first the pan and zoom locks, then the scale or extent.
// None and PageDriven change only the locks.
HRESULT Map::SyncDisplayTransformation() {
    const AutoExtentType type = auto_extent_.type;
    // The locks are set before the test for re-entry, so a nested call still brings them up to
    // date.
    if (const auto activity = display_.screen.As<IScreenDisplayActivity>()) {
        activity->SetPanLocked(ToVariantBool(LocksPan(type)));
        activity->SetZoomLocked(ToVariantBool(LocksZoom(type)));
    }
    // Setting the extent raises events that lead back here.
    if (auto_extent_.applying) return S_OK;
    const ScopedValue applying(auto_extent_.applying, true);

    if (type == AutoExtentType::FixedScale) {
        SetMapScale(0);
        SetMapScale(auto_extent_.scale);
    } else if (type == AutoExtentType::FixedExtent && auto_extent_.extent) {
        SetExtent(auto_extent_.extent);
    } else if (FollowsSourceMap(type)) {
        ApplySourceExtent();
    }
    return S_OK;
}

// Takes the extent and rotation from the source map. SyncDisplayTransformation calls it with
// `applying` set, which stops the events from SetExtent from starting it again.
void Map::ApplySourceExtent() {
    // A source layer that has left the top level ends the rule for good: the type falls back to
    // None and both references are released.
    if (!IsSourceExtentValid()) {
        SetAutoExtentType(AutoExtentType::None);
        auto_extent_.source_layer.Reset();
        auto_extent_.source_map.Reset();
        return;
    }
    // The local pointer keeps the source map alive until its rotation is read below, even if an
    // event from SetExtent replaces the member.
    const auto source = auto_extent_.source_map;
    if (!source) return;

    if (const auto extent = ComputeSourceGeometry()) {
        AddAutoExtentMargin(extent);
        // The envelope is kept with its margin already added, except for the frame margin type,
        // which leaves the stored one alone.
        if (auto_extent_.type != AutoExtentType::SourceWithFrameMargin) auto_extent_.extent = extent;
        SetExtent(extent);
    }
    // The rotation is copied even when the source shows nothing and the extent was left as it was.
    Transformation()->SetRotation(Get(GetTransform(source), &IDisplayTransformation::GetRotation));
}

// No source layer is valid, since the layer is optional; one that is set must still be found at
// the top level.
bool Map::IsSourceExtentValid() const {
    return !auto_extent_.source_layer || FindTopLevelLayerIndex(auto_extent_.source_layer) >= 0;
}

// Returns the source map's extent in this map's spatial reference, enlarged to hold whole features
// of the source layer. Null means the source shows an empty extent, and the caller then keeps its
// own.
ComPtr<IEnvelope> Map::ComputeSourceGeometry() const {
    const auto shown = Get(auto_extent_.source_map.As<IActiveView>(), &IActiveView::GetExtent);
    if (IsEmptyGeometry(shown)) return nullptr;
    // The extent is projected as a rectangle and only then reduced to an envelope, so the result
    // bounds the projected outline.
    const auto outline = MakeRectangle(BoundsOf(shown), Get(shown, &IGeometry::GetSpatialReference));
    ProjectInto(outline, reference_.current);

    auto extent = Get(outline, &IGeometry::GetEnvelope);
    // The search gets its own clone because `extent` grows while the cursor is being read. If the
    // source shows x from 0 to 100 and a feature found runs from 90 to 130, the result runs from 0
    // to 130.
    const auto features = SearchLayerByShape(auto_extent_.source_layer.As<IFeatureLayer>(), CloneOf(extent));
    while (const auto feature = Get(features, &IFeatureCursor::NextFeature))
        extent->Union(Get(feature, &IFeature::GetExtent));
    return extent;
}

// Grows the envelope in place. A ratio is passed on as it is, while the other two types turn the
// margin into one growth value used for both x and y.
void Map::AddAutoExtentMargin(IEnvelope* extent) const {
    const double margin = auto_extent_.margin;
    if (margin == 0) return;
    if (auto_extent_.type == AutoExtentType::SourceWithRatio) {
        extent->Expand(margin, margin, VARIANT_TRUE);
        return;
    }
    const auto margin_in = [&](oxarUnits units) { return ConvertUnits(margin, auto_extent_.margin_units, units); };
    // A distance is converted to the units of this map's transformation. A frame margin is
    // converted to inches and handed to GrowthForFrameMargin with the extent and the frame size.
    const double growth =
        auto_extent_.type == AutoExtentType::SourceWithDistance
            ? margin_in(Get(Transformation(), &IDisplayTransformation::GetUnits))
            : GrowthForFrameMargin(BoundsOf(extent), frame_.width, frame_.height, margin_in(oxarInches));
    extent->Expand(growth, growth, VARIANT_FALSE);
}

// Returns null if the layer has no feature class or the filter cannot be created. The filter asks
// for shapes in the map's reference, so that their extents can be united with the map's envelope.
ComPtr<IFeatureCursor> Map::SearchLayerByShape(IFeatureLayer* layer, IGeometry* shape) const {
    const auto feature_class = Get(layer, &IFeatureLayer::GetFeatureClass);
    const auto filter = feature_class ? Create<ISpatialFilter>(CLSID_SpatialFilter) : nullptr;
    if (!filter) return nullptr;

    const BString shape_field = Get(feature_class, &IFeatureClass::GetShapeFieldName);
    filter->SetSpatialRelation(SpatialRelation::Intersects);
    filter->SetGeometry(shape);
    filter->SetGeometryField(shape_field);
    filter->SetOutputSpatialReference(shape_field, reference_.current);
    return Get(layer, &IFeatureLayer::Search, filter, VARIANT_FALSE);
}

HRESULT Map::GetPageIndex(IPageIndex** pages) {
    return CopyOut(display_.page_index, pages);
}

// The index is stored before the clip is applied, because ApplyClipOption reads the page shape
// from it. Null is allowed and is passed on to the layers as well.
HRESULT Map::PutPageIndex(IPageIndex* pages) {
    display_.page_index = pages;
    PassPageToLayers(pages);
    NotifyLayersOfViewChange();
    ApplyClipOption();
    return S_OK;
}

// With no index, storing the null is all there is to do. Otherwise the page moves the map first,
// and the locks, clip and layers are brought up to date after that.
HRESULT Map::OnPageChanged(IPageIndex* pages) {
    PutPageIndex(pages);
    if (!pages) return S_OK;

    // Other maps can listen to the same index, but only the map it drives takes its rotation and
    // extent from the page.
    if (SameObject(Get(As<IPageIndexMap>(pages), &IPageIndexMap::GetMap), AsMap())) {
        pages->ApplyToMap(PageAspect::Rotation);
        pages->ApplyToMap(PageAspect::Extent);
        pages->RefreshMap();
    }
    SyncDisplayTransformation();
    ApplyClipOption();
    PassPageToLayers(pages);
    return S_OK;
}

// Hands the current page and its name to the layers that are page aware. A layer without the
// receiver interface is skipped.
void Map::PassPageToLayers(IPageIndex* pages) {
    const auto page = Get(pages, &IPageIndex::GetCurrentPage);
    const BString name(Get(pages, &IPageIndex::GetCurrentPageName).View());
    for (const auto& layer : CollectMatchingLayers(IPageAwareLayer::kIid, true)) {
        const auto receiver = layer.As<IPageReceiver>();
        if (!receiver) continue;
        receiver->SetPage(page);
        receiver->SetPageName(name);
    }
}

}  // namespace oxar::carto

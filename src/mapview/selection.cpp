// The view's current selection, and selecting features in all layers at once. Each layer keeps its own selection;
// the map drives them and tells its listeners once.

#include <algorithm>

#include "map/layer_tree.h"
#include "map/map.h"
#include "oxar/suite/data_layers.h"
#include "oxar/suite/layer_options.h"
#include "oxar/suite/selection_environment.h"
#include "oxar/suite/time.h"
#include "platform/quire/map_queries.h"
#include "platform/vitra/geometry_helpers.h"

namespace oxar::carto {

namespace {

int32_t CountOf(ISelectionSet* set) {
    return Get(set, &ISelectionSet::GetCount);
}

ComPtr<ISelectionSet> SelectionSetOf(ITableSelection* selection) {
    return Get(selection, &ITableSelection::GetSelectionSet);
}

bool AllowsClearing(ILayer* layer) {
    const auto keeping = As<ISelectionKeeping>(layer);
    return !keeping || Get(keeping, &ISelectionKeeping::GetAllowsClearing);
}

bool ClearsHiddenLayers(ISelectionEnvironment* environment) {
    const auto hidden = As<IHiddenLayerSelection>(environment);
    return !hidden || Get(hidden, &IHiddenLayerSelection::GetClearHiddenLayers);
}

bool IsSelectable(IBasicMap* map, IFeatureLayer* layer, double scale) {
    const auto is_shown = [scale](ILayer* each) { return IsLayerShownAtScale(each, scale); };
    if (!Get(layer, &IFeatureLayer::GetSelectable) || !is_shown(layer)) return false;
    const LayerList parents = CollectParents(map, layer);
    return std::all_of(parents.begin(), parents.end(), is_shown);
}

ComPtr<IFeatureClass> ClassToQuery(IFeatureLayer* layer) {
    const auto joinable = As<ILabelledLayer>(layer);
    return joinable ? Get(joinable, &ILabelledLayer::GetDisplayFeatureClass)
                    : Get(layer, &IFeatureLayer::GetFeatureClass);
}

SpatialRelation RelationFor(IFeatureClass* feature_class, ISelectionEnvironment* environment) {
    switch (Get(feature_class, &IFeatureClass::GetShapeType)) {
        case GeometryType::Point:
        case GeometryType::Multipoint: return Get(environment, &ISelectionEnvironment::GetPointRelation);
        case GeometryType::Polyline: return Get(environment, &ISelectionEnvironment::GetLineRelation);
        case GeometryType::Polygon: return Get(environment, &ISelectionEnvironment::GetAreaRelation);
        default: return SpatialRelation::Intersects;
    }
}

/// One selection by shape, as it goes from layer to layer.
class ShapeQuery {
public:
    ShapeQuery(IGeometry* shape, ISelectionEnvironment* environment, VARIANT_BOOL just_one,
               ISpatialReference* reference, IDisplay* display)
        : environment_(environment), just_one_(just_one), reference_(reference), display_(display) {
        if (const auto timed = filter_.As<IFilterTime>(); timed && display) {
            timed->SetTimeValue(Get(As<IDisplayTime>(display), &IDisplayTime::GetTimeValue));
        }
        if (filter_) filter_->SetGeometry(shape);
    }

    bool StartsNewSelection() const { return method_ == SelectionMethod::New; }

    /// Whether only one feature was wanted, and a layer has given it.
    bool IsSatisfied() const { return satisfied_; }

    HRESULT SelectIn(IFeatureLayer* layer, IFeatureSelection* selection) {
        const auto feature_class = ClassToQuery(layer);
        if (!feature_class) return S_OK;
        if (!filter_) return E_FAIL;

        const auto count = [&] { return CountOf(Get(selection, &IFeatureSelection::GetSelectionSet)); };
        const int32_t count_before = StartsNewSelection() ? 0 : count();
        OXAR_RETURN_IF_FAILED(selection->SelectFeatures(FilterFor(feature_class, selection), method_, just_one_));
        satisfied_ = just_one_ && count() != count_before;
        return S_OK;
    }

private:
    ComPtr<ISpatialFilter> FilterFor(IFeatureClass* feature_class, IFeatureSelection* selection) {
        filter_->SetWhereClause(BString(u""));
        filter_->SetSpatialRelation(RelationFor(feature_class, environment_));
        if (const auto timed = As<ITimeDisplayTable>(selection)) timed->RestrictFilterToTimeFilter(display_, filter_);

        const BString shape_field = Get(feature_class, &IFeatureClass::GetShapeFieldName);
        filter_->SetGeometryField(shape_field);
        filter_->SetOutputSpatialReference(shape_field, reference_);
        if (const auto resolution = filter_.As<IFilterResolution>(); resolution && display_) {
            const auto stored_in = Get(As<IGeoDataset>(feature_class), &IGeoDataset::GetSpatialReference);
            resolution->SetPixelLength(
                GetPixelLength(Get(display_, &IDisplay::GetTransformation), reference_, stored_in, 1));
        }

        const auto adjuster = As<ILayerFilterAdjuster>(selection);
        if (!adjuster) return filter_;
        auto own_filter = CloneOf(filter_);
        adjuster->AdjustFilter(own_filter);
        return own_filter;
    }

    ISelectionEnvironment* environment_;
    VARIANT_BOOL just_one_;
    ComPtr<ISpatialReference> reference_;
    IDisplay* display_;
    SelectionMethod method_ = Get(environment_, &ISelectionEnvironment::GetSelectionMethod);
    ComPtr<ISpatialFilter> filter_ = Create<ISpatialFilter>(CLSID_TimeSpatialFilter);
    bool satisfied_ = false;
};

}  // namespace

HRESULT Map::GetWatchedViewObject(ISelection** selection) {
    return selection_.watched.CopyTo(selection);
}

HRESULT Map::SetWatchedViewObject(ISelection* selection) {
    if (!selection) return E_INVALIDARG;
    if (SameObject(selection, selection_.watched)) return S_OK;

    auto& connector = selection_.watched_connector;
    if (!connector) Create(CLSID_SelectionEventsConnector, connector);
    const auto former = std::exchange(selection_.watched, selection);
    if (connector && Supports<IConnectionPointContainer>(former)) connector->UnadviseSource(former);
    if (connector && Supports<IConnectionPointContainer>(selection)) {
        connector->AdviseSource(static_cast<ISelectionEvents*>(this), ISelectionEvents::kIid, selection);
    }
    FireSelectionEvent(SelectionReplacedEvent(former, selection), selection);
    return S_OK;
}

MapEventId Map::SelectionReplacedEvent(ISelection* former, ISelection* next) const {
    const bool to_features = Supports<IFeatureSelection>(next);
    if (Supports<IElementSelection>(former) && to_features && SameObject(next, selection_.features)) {
        return MapEventId::SelectionTurnedToFeatures;
    }
    if (Supports<IFeatureSelection>(former) && Supports<IElementSelection>(next) &&
        SameObject(next, selection_.current_elements)) {
        return MapEventId::SelectionTurnedToElements;
    }
    return to_features ? MapEventId::FeatureSelectionChanged : MapEventId::SelectionReplaced;
}

HRESULT Map::GetCurrentElementSelection(ISelection** selection) {
    return selection_.current_elements.CopyTo(selection);
}

HRESULT Map::SetCurrentElementSelection(ISelection* selection) {
    return Store(selection_.current_elements, selection ? selection : selection_.own_elements.Get());
}

HRESULT Map::GetFeatureSelection(ISelection** selection) {
    OXAR_CLEAR_OUT(selection);
    if (const auto features = selection_.features.As<IEnumFeature>()) features->Reset();
    return selection_.features.CopyTo(selection);
}

HRESULT Map::SetFeatureSelection(ISelection* selection) {
    return selection ? Store(selection_.features, selection) : E_POINTER;
}

HRESULT Map::GetSelectionCount(uint32_t* count) {
    OXAR_CLEAR_OUT(count);
    for (const auto& layer : CollectMatchingLayers(ITableSelection::kIid)) {
        *count += static_cast<uint32_t>(CountOf(SelectionSetOf(layer.As<ITableSelection>())));
    }
    return S_OK;
}

HRESULT Map::SelectFeature(ILayer* layer, IFeature* feature) {
    const EventBatch batch(*this);
    SetWatchedViewObject(selection_.features);
    const auto selection = As<IFeatureSelection>(layer);
    if (!selection) return E_FAIL;
    if (!feature) return E_POINTER;
    OXAR_RETURN_IF_FAILED(selection->AddFeature(feature));
    QueueMapEvent(MapEventId::FeatureSelected, As<IUnknown>(layer));
    return S_OK;
}

HRESULT Map::ClearSelection() {
    for (const auto& table : BaseArray(tables_)) {
        const auto selection = table.As<ITableSelection>();
        if (CountOf(SelectionSetOf(selection)) != 0) selection->ClearSelection();
    }
    SetWatchedViewObject(selection_.features);

    bool cleared = false;
    for (const auto& layer : CollectMatchingLayers(ITableSelection::kIid)) {
        const auto selection = layer.As<ITableSelection>();
        if (!SelectionSetOf(selection) || !AllowsClearing(layer)) continue;
        selection->ClearSelection();
        cleared = true;
    }
    if (cleared) FireSelectionEvent(MapEventId::FeatureSelectionChanged, nullptr);
    return S_OK;
}

HRESULT Map::SelectByShape(IGeometry* shape, ISelectionEnvironment* environment, VARIANT_BOOL just_one) {
    return SelectFeaturesByShape(shape, environment, just_one, MapScale(), nullptr);
}

HRESULT Map::SelectByShapeAtScale(IGeometry* shape, ISelectionEnvironment* environment, VARIANT_BOOL just_one,
                                  double scale) {
    return SelectFeaturesByShape(shape, environment, just_one, scale, nullptr);
}

HRESULT Map::SelectByShapeOnDisplay(IDisplay* display, IGeometry* shape, ISelectionEnvironment* environment,
                                    VARIANT_BOOL just_one) {
    const double scale = Get(Get(display, &IDisplay::GetTransformation), &IDisplayTransformation::GetScale);
    return SelectFeaturesByShape(shape, environment, just_one, scale, display);
}

HRESULT Map::OnSelectionChanged() {
    FireSelectionEvent(MapEventId::SelectionChanged, nullptr);
    return S_OK;
}

HRESULT Map::SelectFeaturesByShape(IGeometry* shape, ISelectionEnvironment* environment, VARIANT_BOOL just_one,
                                   double scale, IDisplay* display) {
    if (!shape) return E_POINTER;
    const ScopeExit resume_drawing([this, no_draw = draw_.no_draw] { SetNoDraw(no_draw); });
    SetNoDraw(VARIANT_TRUE);
    const EventBatch batch(*this);
    SetWatchedViewObject(selection_.features);

    const auto settings = environment ? ComPtr(environment) : Create<ISelectionEnvironment>(CLSID_SelectionEnvironment);
    const HRESULT result = Guarded([&] { return SelectInLayers(shape, settings, just_one, scale, display); });
    ClearZeroSelections(this, false);
    QueueMapEvent(MapEventId::FeatureSelectionChanged, nullptr);
    return result;
}

HRESULT Map::SelectInLayers(IGeometry* shape, ISelectionEnvironment* environment, VARIANT_BOOL just_one, double scale,
                            IDisplay* display) {
    ShapeQuery query(shape, environment, just_one, reference_.current, display);
    if (query.StartsNewSelection() && ClearsHiddenLayers(environment)) {
        for (const auto& layer : CollectMatchingLayers(IFeatureSelection::kIid)) {
            if (Get(layer, &ILayer::GetValid) && !IsLayerShownAtScale(layer, scale))
                layer.As<IFeatureSelection>()->ClearSelection();
        }
    }

    for (const auto& found : CollectMatchingLayers(IFeatureLayer::kIid)) {
        const auto layer = found.As<IFeatureLayer>();
        const auto selection = found.As<IFeatureSelection>();
        if (!selection || !Get(layer, &ILayer::GetValid)) continue;
        if (!query.IsSatisfied() && IsSelectable(this, layer, scale)) {
            OXAR_RETURN_IF_FAILED(query.SelectIn(layer, selection));
        } else if (query.StartsNewSelection()) {
            selection->ClearSelection();
        }
    }
    return S_OK;
}

}  // namespace oxar::carto

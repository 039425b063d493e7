/*
 * Presents the selected features of a map as one sequence by searching the selection sets of its
 * feature layers one after another. Next drives the walk: it drains the current cursor, then takes
 * the following layer from the list that Layers built and has SearchSelection open a cursor on it.
 * Reset drops both cursor and list, so the next walk starts from the layers the map has by then.
 */
#include "mapview/map_selection.h"

#include <algorithm>

#include "oxar/suite/basics.h"
#include "oxar/suite/transformation.h"
#include "platform/quire/map_queries.h"
#include "platform/vitra/geometry_helpers.h"

namespace oxar::carto {

namespace {

ComPtr<ISelectionSet> SelectionSetOf(IFeatureLayer* layer) {
    return Get(As<IFeatureSelection>(layer), &IFeatureSelection::GetSelectionSet);
}

}  // namespace

void MapSelection::ForgetMap() {
    map_ = nullptr;
    Reset();
}

HRESULT MapSelection::Next(IFeature** feature) {
    OXAR_CLEAR_OUT(feature);
    if (at_end_) return S_FALSE;
    // A layer that yields no cursor and a cursor that has ended or failed are treated alike: the
    // loop moves on to the next layer, so one failing search does not end the walk.
    while (!cursor_ || cursor_->NextFeature(feature) != S_OK) {
        cursor_.Reset();
        if (next_layer_ >= Layers().size()) {
            // The layers are let go; layers added since must not be walked from the middle.
            layers_.reset();
            at_end_ = true;
            return S_FALSE;
        }
        cursor_ = SearchSelection(Layers()[next_layer_++]);
    }
    return S_OK;
}

HRESULT MapSelection::Reset() {
    next_layer_ = 0;
    at_end_ = false;
    cursor_.Reset();
    layers_.reset();
    return S_OK;
}

HRESULT MapSelection::HasSelection(VARIANT_BOOL* has) {
    const auto has_selected = [](IFeatureLayer* layer) {
        return Get(SelectionSetOf(layer), &ISelectionSet::GetCount) != 0;
    };
    const FeatureLayers& layers = Layers();
    return CopyOut(std::any_of(layers.begin(), layers.end(), has_selected), has);
}

const MapSelection::FeatureLayers& MapSelection::Layers() {
    // Next and HasSelection share this list. Asking for a selection in the middle of a walk leaves
    // next_layer_ and the cursor alone.
    if (!layers_) {
        layers_.emplace();
        const auto found = Get(map_, &IMap::GetLayers, MakeUid(IFeatureLayer::kIid), VARIANT_TRUE);
        while (const auto layer = NextItem(found)) {
            if (Supports<IFeatureSelection>(layer)) layers_->push_back(layer.As<IFeatureLayer>());
        }
    }
    return *layers_;
}

ComPtr<IFeatureCursor> MapSelection::SearchSelection(IFeatureLayer* layer) const {
    const auto selected = SelectionSetOf(layer);
    const auto feature_class = Get(layer, &IFeatureLayer::GetFeatureClass);
    const auto filter = selected && feature_class ? Create<IQueryFilter>(CLSID_QueryFilter) : nullptr;
    if (!filter) return nullptr;

    const auto reference = Get(map_, &IMap::GetSpatialReference);
    const BString shape_field = Get(feature_class, &IFeatureClass::GetShapeFieldName);
    filter->SetOutputSpatialReference(shape_field, reference);
    filter->SetSubFields(all_fields_ ? BString(u"*") : shape_field);
    if (const auto resolution = filter.As<IFilterResolution>()) {
        // Both references are handed over because the features are stored in one and delivered in
        // the other.
        const auto stored_in = Get(feature_class.As<IGeoDataset>(), &IGeoDataset::GetSpatialReference);
        resolution->SetPixelLength(GetPixelLength(GetTransform(map_), reference, stored_in, 1));
    }
    return Get(selected, &ISelectionSet::Search, filter, search_flag_).As<IFeatureCursor>();
}

}  // namespace oxar::carto

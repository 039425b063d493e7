// Labels are placed for all layers at once, so the map gathers their label classes and hands them to its engine.

#include <algorithm>

#include "map/layer_tree.h"
#include "map/map.h"
#include "mapview/draw_log.h"
#include "mapview/draw_scopes.h"

namespace oxar::carto {

namespace {

// Copies the classes out, so callers can walk them independently of the collection. Empty places
// are left out, so the result can be shorter than the count.
std::vector<ComPtr<ILabelClass>> ClassesOf(ILabelClassCollection* collection) {
    std::vector<ComPtr<ILabelClass>> classes;
    const int32_t count = Get(collection, &ILabelClassCollection::GetCount);
    for (int32_t index = 0; index < count; ++index) {
        ComPtr<ILabelClass> item;
        collection->GetItem(index, item.Put(), nullptr, nullptr);
        if (item) classes.push_back(std::move(item));
    }
    return classes;
}

// A scale of 0 passes every range, and an upper limit of 0 means none. With limits 5000 and 0, a
// scale of 24000 passes and 1000 does not.
bool IsInScaleRange(ILabelClass* label_class, double scale) {
    const double upper = Get(label_class, &ILabelClass::GetUpperScaleLimit);
    return scale == 0 ||
           (Get(label_class, &ILabelClass::GetLowerScaleLimit) <= scale && (upper == 0 || upper >= scale));
}

ComPtr<IUnknown> PlacementOf(ILabelClass* label_class) {
    return Get(As<ILabelClassPlacement>(label_class), &ILabelClassPlacement::GetPlacement);
}

/// A copy that keeps other labels off its features and places none itself; null unless the class is a barrier.
ComPtr<ILabelClass> BarrierOnlyCopy(ILabelClass* label_class) {
    if (!Get(PlacementOf(label_class).As<ILabelBarrierSettings>(), &ILabelBarrierSettings::GetIsBarrier))
        return nullptr;
    // The class belongs to the layer, so the expression is emptied on a clone and the layer keeps
    // its own.
    auto copy = CloneOf(label_class);
    if (!copy) return nullptr;
    copy->SetExpression(BString(u""));
    if (const auto placement = PlacementOf(copy).As<ILabelPlacement>()) placement->SetPlaceLabels(VARIANT_FALSE);
    return copy;
}

/// True when it added a class whose labels are to be placed.
bool CollectLabelClasses(ILabelledLayer* layer, ILabelClassCollection* label_set, double scale) {
    if (!Get(layer, &ILayer::GetVisible)) return false;
    if (scale > 1) scale = RoundScaleForTest(scale);
    const bool layer_shows_labels = Get(layer, &ILabelledLayer::GetShowLabels);

    bool has_labels = false;
    for (const auto& label_class : ClassesOf(Get(layer, &ILabelledLayer::GetLabelClasses))) {
        if (!IsInScaleRange(label_class, scale)) continue;
        // Both the layer and the class must show labels. A class that fails this can still enter
        // the set as a barrier, but it does not count as having labels.
        const bool shown = layer_shows_labels && Get(label_class, &ILabelClass::GetShowLabels);
        const auto added = shown ? label_class : BarrierOnlyCopy(label_class);
        if (!added) continue;
        // A shown class is the layer's own object and not a copy, so `RunLabelEngine` has to undo
        // this link when the pass ends.
        added->SetLayer(layer);
        label_set->Add(added);
        has_labels |= shown;
    }
    return has_labels;
}

}  // namespace

void Map::DrawLabels(DrawPass& pass) {
    ShowProgress(pass.tracker, TextId::Labeling);
    const auto log = LogDrawStep(kLabelingStep);
    const GdiCommentScope comment(WantsGdiComments(pass.display), pass.display, LoadText(TextId::Labels));
    RunLabelEngine(pass);
    // `RunLabelEngine` has several early returns, so the test for going on stands here, behind all
    // of them.
    pass.CheckContinue();
}

// Collects the classes of all layers into one set, sorts it and hands it to the engine in a single
// call, so that labels of different layers can be weighed against each other. The engine is not
// called when the set holds nothing but barriers, since there are no labels to keep away.
void Map::RunLabelEngine(DrawPass& pass) {
    if (layers_.empty() || !ClearLabelSet()) return;
    if (!labels_.properties) Get(this, &IMapOverposter::GetLabelEngine);  // asking for the engine installs it

    // A layer that is added during the pass has the map's label set refilled, so the pass takes the set to itself.
    const auto label_set = std::exchange(draw_.label_set, nullptr);
    // Runs on every way out from here: it unlinks the classes from their layers and gives the set
    // back to the map. The classes stay in it until the next `ClearLabelSet`.
    const ScopeExit release_layers([&] {
        for (const auto& label_class : ClassesOf(label_set)) label_class->SetLayer(nullptr);
        draw_.label_set = label_set;
    });

    bool has_labels = false;
    ForEachLayer(AllLayers(), pass, [&](int32_t, ILayer* layer) {
        const auto clip = LiftClipForExemptLayer(pass.display, layer);
        has_labels |= CollectLayerLabels(layer, label_set, pass);
    });
    if (!has_labels || !pass.go) return;

    LogLabelledLayers(label_set);
    const auto engine = Get(this, &IMapOverposter::GetLabelEngine);
    // Sorted only once every layer has added its classes, because the order runs across layers.
    label_set->Sort();
    // The input object is created once and reused by later passes; if it cannot be created, this
    // pass draws no labels.
    if (!draw_.label_pass_input && FAILED(Create(CLSID_LabelPassInput, draw_.label_pass_input))) return;
    draw_.label_pass_input->SetLabelClasses(label_set);
    if (const auto drawing = labels_.properties.As<ILabelDrawing>()) {
        drawing->DrawLabels(pass.display, engine, draw_.label_pass_input, this, pass.tracker);
    }
}

// Walks down through group layers to the feature layers. Each group must itself be valid and shown
// at the scale, so a hidden group takes all its members out of the labelling.
bool Map::CollectLayerLabels(ILayer* layer, ILabelClassCollection* label_set, DrawPass& pass) {
    if (!pass.go || !Get(layer, &ILayer::GetValid) || !IsLayerShownAtScale(layer, pass.scale)) return false;

    bool has_labels = false;
    if (Supports<ILayerMembers>(layer)) {
        // `|=` visits every member, whereas `||` would stop at the first one with labels and lose
        // the classes of the rest.
        for (const auto& member : MembersOf(layer)) has_labels |= CollectLayerLabels(member, label_set, pass);
        return has_labels;
    }

    // Such a wrapper is left out before it is unwrapped, or the layer inside would be labelled
    // here as well.
    if (Get(As<ILayerWrapper>(layer), &ILayerWrapper::GetWrapperKind) == WrapperKind::LabelsItself) return false;
    const auto features = UnwrapLayer(layer).As<IFeatureLayer>();
    if (!features) return false;
    features->SetSpatialReference(reference_.current);
    has_labels = CollectLabelClasses(features.As<ILabelledLayer>(), label_set, pass.scale);
    pass.CheckContinue();
    return has_labels;
}

void Map::LogLabelledLayers(ILabelClassCollection* label_set) const {
    // Leaves before the names are gathered when nobody would read them.
    if (!draw_.logger.WillLog(kDetailLogLevel)) return;
    String labelled;
    String barriers;
    for (const auto& label_class : ClassesOf(label_set)) {
        const auto layer = Get(label_class, &ILabelClass::GetLayer);
        // The names are added per class, so a layer with two classes in the set is named twice.
        String& names = Get(layer.As<ILabelledLayer>(), &ILabelledLayer::GetShowLabels) ? labelled : barriers;
        if (!names.empty()) names += u',';
        names += Get(layer, &ILayer::GetName).View();
    }
    draw_.logger.LogMessage(kDetailLogLevel, kDrawLogSource, kLabelledLayersCode,
                            FormatText(TextId::LabeledLayersAndBarriers, labelled, barriers));
}

// Converts the label classes of all layers for the current overposter. The label set serves as a
// scratch list here and is emptied at the end.
void Map::PassOverposterToLayerItems() {
    if (!ClearLabelSet()) return;
    // Walks a copy, so a change to the map's layers during the loop does not disturb it.
    for (const auto& layer : LayerList(layers_)) CollectLayerItems(layer);
    for (const auto& label_class : ClassesOf(draw_.label_set)) {
        if (const auto old = label_class.As<ILabelClassConversion>())
            old->Convert(kConvertToEngine, labels_.overposter);
    }
    draw_.label_set->Clear();
}

// Numbers the label classes of all layers from 1 in their sorted order, and leaves the set empty.
void Map::RefreshLayerItemsForOverposter() {
    if (!ClearLabelSet()) return;
    LayerList layers = layers_;
    // The map's list starts with the topmost layer. An engine that works top down gets it as it
    // is; for any other, layers A, B, C are collected as C, B, A.
    if (!Supports<ITopDownLabelEngine>(labels_.overposter)) std::reverse(layers.begin(), layers.end());
    for (const auto& layer : layers) CollectLayerItems(layer);

    draw_.label_set->Sort();
    int32_t order = 0;
    for (const auto& label_class : ClassesOf(draw_.label_set)) label_class->SetOrder(++order);
    draw_.label_set->Clear();
}

// Takes members before the layer's own classes, with no test of visibility or scale, so hidden
// layers are included.
void Map::CollectLayerItems(ILayer* layer) {
    for (const auto& member : MembersOf(layer)) CollectLayerItems(member);
    for (const auto& label_class : ClassesOf(Get(As<ILabelledLayer>(layer), &ILabelledLayer::GetLabelClasses))) {
        draw_.label_set->Add(label_class);
    }
}

// Creates the set on first use and empties it on later ones; false means there is no set to work
// with. While `RunLabelEngine` holds the set, a call makes a second one and leaves the running
// pass's classes alone.
bool Map::ClearLabelSet() {
    if (!draw_.label_set && FAILED(Create(CLSID_LabelClassCollection, draw_.label_set))) return false;
    draw_.label_set->Clear();
    return true;
}

}  // namespace oxar::carto

/// Saving a map. map_reader.cpp reads the same fields in the same order, and those of older versions too.

#include "map/map.h"
#include "map/map_save_helper.h"
#include "map/stream_format.h"
#include "mapview/map_overlay.h"
#include "oxar/suite/geometry_helpers.h"
#include "platform/kernos/streams.h"

namespace oxar::carto {
namespace {

/// The layers of a tree that have masking of their own, each group before its members.
void CollectMaskingOwners(ILayer* layer, LayerList& owners) {
    // The layer is unwrapped first, so the list holds the inner objects and not their wrappers. A
    // layer without masking ends the walk at that point: it is not listed, and its members are not
    // looked at either.
    const auto inner = UnwrapLayer(layer);
    if (!Supports<ILayerMasking>(inner)) return;
    owners.push_back(inner);
    for (ILayer* member : MembersOf(inner)) CollectMaskingOwners(member, owners);
}

}  // namespace

// Writes one map to one stream and lives for a single Map::Save. Fields carry no names in the
// stream, so their order here is the format: a write that is moved, added or dropped puts the
// reader out of step for all that follows.
class MapWriter {
public:
    MapWriter(Map& map, IStream* stream, BOOL clear_dirty)
        : map_(map), out_(stream, clear_dirty), clear_dirty_(clear_dirty) {}

    HRESULT Save() {
        // Tested before anything reaches the stream, because the scale, rotation and scale list
        // are all taken from the transformation.
        if (!transformation_) return E_FAIL;
        map_.UpdateStoredExtent(/*force=*/false);
        map_.SaveViewState();

        out_.AllowReferencesTo(&map_);
        // The answer is one of kMapSaveVersions, and each Has() below depends on it. With 22,
        // Has(since::kLayerKinds) asks 22 >= 23 and is false, so the layers take the legacy form.
        version_ = out_.WriteVersion(kMapSaveVersions);
        if (!out_.Ok()) return E_FAIL;
        // Declared out here, not inside the condition, so that its destructor puts the symbol
        // levels back after the fields are written, also when writing them fails.
        MapSaveHelper helper(&map_);
        if (out_.DocumentVersion() == kOldestDocumentVersion) helper.Apply();
        WriteFields();
        return out_.Result();
    }

private:
    // Gives a true answer only once Save() has set version_. Until then version_ is 0, below each
    // constant in `since`.
    bool Has(int16_t version) const { return version_ >= version; }

    /// Each document version ends after the last field that its readers know.
    void WriteFields() {
        WriteContents();
        WriteViewSettings();
        // Of the versions that are saved, only 22 lies below 23, so this is where the oldest form
        // ends.
        if (!Has(since::kLabelEngine)) {
            out_.Write(map_.labels_.properties);
            return;
        }
        // This form stores the overposter in place of the label properties, so a map that has such
        // properties is given its engine before the overposter is read.
        if (map_.labels_.properties) map_.EnsureLabelEngine();
        out_.Write(map_.labels_.overposter);
        out_.Write(map_.map_cache_.automatic, map_.map_cache_.max_scale, map_.map_cache_.scale_limit);
        WriteViewStates();
        SaveMapLayerMasking();
        out_.Write(Get(&map_, &IMap::GetOutputSwitch));
        // Versions 29, 30 and 31 part here: 29 gets neither field, 30 gets the text, 31 gets the
        // text and the switch. All three then stop, and 45 and 51 go on.
        if (Has(since::kSecondText)) out_.Write(map_.document_.second_text);
        if (Has(since::kMapSwitch)) out_.Write(map_.document_.map_switch);
        if (!Has(since::kTimeDisplaySwitch)) return;

        out_.Write(map_.dynamic_.on);
        WriteClipOptions();
        WriteAutoExtent();
        WriteScaleList();
        WriteTimeSettings();
        if (Has(since::kTimeText)) WriteTimeText();
    }

    void WriteContents() {
        const DocumentProperties& document = map_.document_;
        out_.Write(document.name, document.description, map_.reference_.current);
        if (Has(since::kLayerKinds)) {
            SaveMapLayers();
        } else {
            SaveMapLayersLegacy();
        }
        out_.Write(map_.graphics_.basic);
        if (!Has(since::kMaskingTree)) out_.Write(int32_t{0}, VARIANT_FALSE);  // No masks, and masking off.
        WriteList(map_.surrounds_);

        // The map units are asked of the map because they live in its display transformation,
        // while the distance units are a field of the document properties.
        out_.Write(BoundsOf(map_.extents_.visible), Get(&map_, &IMap::GetMapUnits), document.distance_units,
                   map_.extents_.full_override);
        WriteList(map_.bookmarks_);
        // Whether to show scroll bars is now a setting of the user's.
        out_.Write(VARIANT_TRUE, map_.display_.per_layer_notices, document.reference_scale, map_.caches_.shared_cache);
        WriteList(map_.tables_);
    }

    // Writes the count, then a kind and a layer for each entry, then the index of the active
    // layer. The kind has to come first, as it tells the reader what follows.
    void SaveMapLayers() {
        const LayerList layers = map_.layers_;
        out_.Write(static_cast<int32_t>(layers.size()));
        for (ILayer* layer : layers) out_.Write(KindOf(layer), layer);
        out_.Write(ActiveIndexIn(layers));
    }

    // The older form has two lists, with the graphics layers in the second. The order within each
    // list is kept, but how the two were interleaved is lost. For plain A, graphics G, plain B,
    // graphics H with H active, it writes A B, then G H, then index 1, which counts in the
    // graphics list alone.
    void SaveMapLayersLegacy() {
        LayerList others;
        LayerList graphics;
        for (const auto& layer : map_.layers_) (Supports<IGraphicsLayer>(layer) ? graphics : others).push_back(layer);
        out_.Write(others, graphics, ActiveIndexIn(graphics));
    }

    SavedLayerKind KindOf(ILayer* layer) const {
        if (Supports<IGraphicsLayer>(layer)) return SavedLayerKind::Graphics;
        // Before version 45 there is no basemap kind, so a basemap layer goes out as Plain.
        return Supports<IBasemapLayer>(layer) && Has(since::kBasemapKind) ? SavedLayerKind::Basemap
                                                                          : SavedLayerKind::Plain;
    }

    // Searches from the end and answers -1 when the active layer is not in the list. An empty list
    // starts at -1, so the loop body never runs.
    int32_t ActiveIndexIn(const LayerList& layers) const {
        auto index = static_cast<int32_t>(layers.size()) - 1;
        while (index >= 0 && !SameObject(layers[index], map_.graphics_.active)) --index;
        return index;
    }

    template <class Item>
    void WriteList(const BaseArray<Item>& list) {
        out_.Write(std::vector<Item>(list.begin(), list.end()));
    }

    void WriteViewSettings() {
        const OutputState& output = map_.output_;
        out_.Write(Get(screen_, &IDisplay::GetSettings), map_.caches_.layer_caching, int16_t{0}, output.band_kilobytes,
                   map_.display_.host_view_switch, map_.document_.host_switch);

        const ClipShapeSettings& shape = map_.clip_.shape_settings;
        out_.Write(map_.clip_.geometry, map_.clip_.border);
        out_.Write(shape.kind, shape.source, shape.filter, shape.envelope, shape.units, shape.option);

        const auto settings = transformation_.As<ITransformationSettings>();
        out_.Write(Get(settings, &ITransformationSettings::GetStoredValue), output.preset_raster_phase,
                   output.preset_raster_layer, Get(settings, &ITransformationSettings::GetStoredSwitch),
                   Get(transformation_, &IDisplayTransformation::GetRotation));
        WriteDatumTransformations();
        out_.Write(map_.MapScale(), Get(screen_, &IScreenDisplay::GetScaleContents), map_.frame_.background);
    }

    void WriteDatumTransformations() {
        const auto set = map_.reference_.transformations;
        // The count goes out even when there is no set, so that the reader finds a number here in
        // either case.
        out_.Write(Get(set, &IGeographicTransformationSet::GetCount));
        if (!set) return;
        // The set remembers its position, and PushGeographicTransformations walks it too. Without
        // the reset, fewer items than the count just written could follow.
        set->Reset();
        TransformDirection direction{};
        for (ComPtr<IGeographicTransformation> item; set->Next(&direction, item.Put()) == S_OK;)
            out_.Write(direction, item);
    }

    // Two passes, because the frames came one stream version after the rest of the record. Two
    // records give extent, bounds and scale of the first, the same of the second, then both
    // frames. No count is written here.
    void WriteViewStates() {
        const auto& records = map_.view_states_.records;
        for (const ViewStateRecord& record : records) out_.Write(record.extent, record.bounds, record.scale);
        for (const ViewStateRecord& record : records) out_.Write(record.frame);
    }

    /// The map's record, then those of its groups. Each of these names its group, so that the reader stays in step
    /// whichever layers it could not load.
    void SaveMapLayerMasking() {
        LayerList owners;
        for (ILayer* layer : map_.layers_) {
            // Older documents hold a basemap layer as a plain group without masking.
            const bool keeps_masking =
                Has(since::kBasemapKind) || !Supports<IBasemapLayer>(layer) || Supports<IBasemapKeepsMasking>(layer);
            if (keeps_masking) CollectMaskingOwners(layer, owners);
        }
        // The map's own record goes first and without a name, ahead of the count, since there is
        // exactly one.
        WriteMasking(&map_);
        out_.Write(static_cast<int32_t>(owners.size()));
        for (const auto& owner : owners) {
            out_.Write(owner);
            WriteMasking(owner.As<ILayerMasking>());
        }
    }

    void WriteMasking(ILayerMasking* masking) {
        // SaveLayerMasking writes to the raw stream, past out_. So an earlier failure has to be
        // tested for here, and the result handed back through Check, or Save() would not learn of
        // it.
        if (out_.Ok()) out_.Check(LayerMasking::SaveLayerMasking(masking, out_.Stream(), clear_dirty_));
    }

    void WriteClipOptions() { out_.Write(PruneClipOptionLayers(), map_.clip_.type, map_.clip_.map); }

    /// Drops the exempt layers that have left the map, and answers the others.
    LayerList PruneClipOptionLayers() {
        LayerList kept;
        const auto exempt = map_.clip_.exempt_layers;
        if (exempt) exempt->Reset();
        while (const auto item = NextItem(exempt)) {
            if (auto layer = item.As<ILayer>(); map_.FindTopLevelLayerIndex(layer) >= 0) {
                kept.push_back(std::move(layer));
            } else {
                exempt->Remove(item);
            }
        }
        return kept;
    }

    void WriteAutoExtent() {
        const AutoExtentState& rule = map_.auto_extent_;
        // The last value belongs to the clip state but has its place here, after the auto extent,
        // and not in WriteClipOptions.
        out_.Write(rule.type, rule.scale, rule.extent, rule.source_map, rule.margin, rule.margin_units,
                   rule.source_layer, map_.clip_.option_value);
    }

    void WriteScaleList() {
        const auto list = transformation_.As<IScaleList>();
        const int32_t count = Get(list, &IScaleList::GetScaleCount);
        out_.Write(count);
        for (int32_t index = 0; index < count; ++index) out_.Write(Get(list, &IScaleList::GetScaleAt, index));
        // Snapping arrived one version after the list itself, so it follows the scales and does
        // not stand beside the count.
        out_.Write(Get(list, &IScaleList::GetSnapping));
    }

    void WriteTimeSettings() {
        TimeState& time = map_.time_;
        out_.Write(time.step, time.step_units, time.window, time.fixed_extent,
                   Get(&map_, &IMapTimeDisplay::GetDisplayTime), Get(&map_, &IMapTimeDisplay::GetTimeReference),
                   time.stored_extent);
        time.FillStoredExtent();
        out_.Write(int32_t{-1}, time.date_text, time.playback_switch, time.playback_speed, time.playback_mode);
        out_.Write(time.extent_mode, time.extent_layer, time.extent_switch, time.clock_text, time.current,
                   time.display_switch);
    }

    void WriteTimeText() {
        out_.Write(map_.time_.live_switch, Get(&map_, &IMapTimeDisplay2::GetTimeRelation), map_.time_.show_text);
        // Has to run before the overlay is fetched, so that the overlay written next reflects the
        // current texts.
        map_.BuildMapOverlayTexts(/*force=*/false);
        out_.Write(Get(&map_, &IMapOverlay::GetOverlay, kTimeOverlay));
    }

    Map& map_;
    // This and the next member are initialized from map_, so map_ must stay declared above them.
    const ComPtr<IScreenDisplay> screen_ = map_.display_.screen;
    const ComPtr<IDisplayTransformation> transformation_ = map_.Transformation();
    StreamWriter out_;
    BOOL clear_dirty_;
    int16_t version_ = 0;
};

HRESULT Map::Save(IStream* stream, BOOL clear_dirty) {
    if (!stream) return E_POINTER;
    // A new writer for each call, so no version or error state carries over from one save to the
    // next.
    return Guarded([&] { return MapWriter(*this, stream, clear_dirty).Save(); });
}

// For a persistent object S_OK means changed. The map thus reports itself as changed at all times,
// even right after a save that was asked to clear the flag.
HRESULT Map::IsDirty() {
    return S_OK;
}

// No size is offered, and the argument is left untouched, so a caller cannot size a buffer from
// it.
HRESULT Map::GetSizeMax(uint64_t*) {
    return E_NOTIMPL;
}

// Says yes whatever the version, since Save() itself picks the older form and leaves out the
// fields that it lacks.
HRESULT Map::IsSupportedAtVersion(int32_t, VARIANT_BOOL* supported) {
    return CopyOut(true, supported);
}

// Success with a null substitute: the map is to be saved as itself.
HRESULT Map::GetSubstituteForVersion(int32_t, IUnknown** substitute) {
    OXAR_CLEAR_OUT(substitute);
    return S_OK;
}

}  // namespace oxar::carto

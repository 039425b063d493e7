/*
 * Rebuilds a map from a stream whose layout depends on the version it was saved with. Map::Load
 * makes a MapReader for one run, which reads the version and then calls a fixed list of member
 * functions that write straight into the map's state. Fields of later versions are read behind
 * Has; for an older stream they get a default or keep what the map had. Reading moves the stream
 * on for whatever follows, so a value is read even where nothing takes it. Finish brings the
 * derived state up to date once all reads have succeeded.
 */
#include "map/map_reader.h"

#include "map/reference_precision.h"
#include "mapview/map_overlay.h"
#include "oxar/suite/geometry_helpers.h"
#include "oxar/suite/symbols.h"

namespace oxar::carto {
namespace {

/// Early programs stored values that are too small to use.
double RepairStoredValue(double value) {
    // Values above 0 and below 10 are replaced: 3 becomes 200, while 10 stays 10. Zero and
    // negative values pass through unchanged.
    constexpr double kSmallestUsable = 10;
    constexpr double kReplacement = 200;
    return value > 0 && value < kSmallestUsable ? kReplacement : value;
}

// The switch may sit on the symbol, on the element or on both, and is cleared wherever the
// interface is offered. The changed symbol is handed back to the element. Without a text symbol
// nothing is changed, not even the element's own switch.
void ClearLayoutSwitches(IElement* element) {
    const auto text = As<ITextElement>(element);
    const auto symbol = Get(text, &ITextElement::GetSymbol);
    if (!symbol) return;
    if (const auto layout = symbol.As<ITextLayoutSwitch>()) layout->SetLayoutSwitch(VARIANT_FALSE);
    text->SetSymbol(symbol);
    if (const auto layout = text.As<ITextLayoutSwitch>()) layout->SetLayoutSwitch(VARIANT_FALSE);
}

}  // namespace

HRESULT Map::Load(IStream* stream) {
    if (!stream) return E_POINTER;
    return Guarded([&] { return MapReader(*this, stream).Load(); });
}

HRESULT MapReader::Load() {
    in_.AllowReferencesTo(&map_);
    version_ = in_.ReadVersion(kMapSaveVersions.back());
    // Both checks come before ClearView, so a stream with an unreadable version leaves the map's
    // contents alone. Later steps such as ReadIdentity call through the transformation without
    // testing it.
    if (!in_.Ok() || !transformation_) return E_FAIL;

    map_.ClearView();
    GraphicsState& graphics = map_.graphics_;
    graphics.active = nullptr;
    // Runs on failed loads too, where ReadBasicGraphicsLayer may not have been reached. The map
    // then still has its basic layer as the active one.
    const ScopeExit stay_usable([&] {
        if (!graphics.active) graphics.active = graphics.basic;
    });

    // In the order of the stream.
    // clang-format off
    for (const auto read_fields : {
             &MapReader::ReadIdentity,
             &MapReader::LoadMapLayers,
             &MapReader::ReadBasicGraphicsLayer,
             &MapReader::ReadSurrounds,
             &MapReader::ReadExtents,
             &MapReader::ReadBookmarks,
             &MapReader::ReadDrawingSettings,
             &MapReader::ReadTables,
             &MapReader::ReadDisplaySettings,
             &MapReader::ReadHostSettings,
             &MapReader::ReadClip,
             &MapReader::ReadTransformation,
             &MapReader::ReadLabelEngine,
             &MapReader::ReadViewStates,
             &MapReader::LoadMapLayerMasking,
             &MapReader::ReadSwitches,
             &MapReader::ReadClipOptions,
             &MapReader::ReadAutoExtent,
             &MapReader::ReadScaleList,
             &MapReader::ReadTimeStep,
             &MapReader::ReadTimePlayback,
             &MapReader::ReadTimeExtentSettings,
             &MapReader::ReadTimeText}) {
        (this->*read_fields)();
        // After a failed read the position in the stream means nothing to the next step, so the
        // run ends here and Finish is not called.
        OXAR_RETURN_IF_FAILED(in_.Result());
    }
    // clang-format on
    Finish();
    return S_OK;
}

// The bounds are used twice: first as a plain envelope for the visible extent, then on the map's
// spatial reference for SetExtent. The second use has to wait until the full extent is computed
// and the reference has its missing precision filled in.
void MapReader::ReadExtents() {
    const auto bounds = in_.Get<WKSEnvelope>();
    if (!in_.Ok()) return;
    map_.extents_.visible = MakeEnvelope(bounds);
    ReadInto(&map_, &IMap::SetMapUnits);
    // The override may be skipped if it cannot be loaded; the units may not, and without them the
    // extent is not set.
    if (!in_.Read(map_.document_.distance_units).ReadOrSkip(map_.extents_.full_override).Ok()) return;

    map_.RecalcFullExtent();
    FillUnsetPrecision(map_.reference_.current, /*including_xy=*/false);
    map_.SetExtent(MakeEnvelope(bounds, map_.reference_.current));
}

void MapReader::ReadDrawingSettings() {
    // The user's setting for scroll bars holds over the saved one; asking for it takes it in.
    in_.Get<VARIANT_BOOL>();
    Get(&map_, &IActiveView::GetShowScrollBars);

    double reference_scale = 0;
    if (!in_.Read(map_.display_.per_layer_notices, reference_scale).Ok()) return;
    map_.ApplyReferenceScale(reference_scale, /*notify_basemaps=*/false);
    // One saved flag sets both fields, so they agree after a load. If the read fails, state_switch
    // keeps its value.
    if (in_.Read(map_.caches_.shared_cache).Ok()) map_.document_.state_switch = map_.caches_.shared_cache;
}

void MapReader::ReadDisplaySettings() {
    // Newer streams hold a whole settings object. Older ones hold a position and one number, which
    // are put into the settings the display already has.
    if (Has(since::kDisplaySettingsObject)) return ReadInto(screen_, &IDisplay::SetSettings);
    WKSPointZ position;
    double value = 0;
    const auto settings = Get(screen_, &IDisplay::GetSettings);
    if (!in_.Read(position, value).Ok() || !settings) return;
    settings->SetPosition(&position);
    settings->SetValue(value);
    screen_->SetSettings(settings);
}

void MapReader::ReadHostSettings() {
    // Defaults come first because a stream older than these fields would otherwise leave the
    // values of the map that was loaded before.
    map_.caches_.layer_caching = VARIANT_FALSE;
    map_.output_.band_kilobytes = OutputState().band_kilobytes;
    map_.display_.host_view_switch = VARIANT_FALSE;
    map_.document_.host_switch = VARIANT_TRUE;

    if (Has(since::kLayerCaching)) {
        int16_t unused = 0;
        in_.Read(map_.caches_.layer_caching, unused, map_.output_.band_kilobytes);
        // Streams from kLayerCaching up to, but not including, kTrustedLayerCaching carry a flag
        // that is read for its place and then overruled with true. Still older streams keep the
        // false set above.
        if (!Has(since::kTrustedLayerCaching)) map_.caches_.layer_caching = VARIANT_TRUE;
    }
    if (Has(since::kHostViewSwitch)) in_.Read(map_.display_.host_view_switch);
    if (Has(since::kHostSwitch)) in_.Read(map_.document_.host_switch);
}

void MapReader::ReadClip() {
    ClipState& clip = map_.clip_;
    if (Has(since::kClip)) {
        in_.Read(clip.geometry, clip.border);
        // The type is not stored at this point and follows from the geometry. ReadClipOptions
        // replaces it with a saved type where the stream has one.
        clip.type = clip.geometry ? ClipType::Custom : ClipType::None;
    }
    if (Has(since::kClipShapeSettings)) {
        ClipShapeSettings& shape = clip.shape_settings;
        in_.Read(shape.kind).ReadOrSkip(shape.source).Read(shape.filter, shape.envelope, shape.units, shape.option);
    }
}

void MapReader::ReadTransformation() {
    const auto settings = transformation_.As<ITransformationSettings>();
    if (Has(since::kClipShapeSettings)) {
        // Read before settings is tested, so that the fields behind it still line up when the
        // transformation lacks that interface.
        const auto value = in_.Get<double>();
        if (settings && in_.Ok()) settings->SetStoredValue(RepairStoredValue(value));
    }
    if (Has(since::kRasterPreset)) in_.Read(map_.output_.preset_raster_phase, map_.output_.preset_raster_layer);
    if (Has(since::kTransformationSwitch)) ReadInto(settings, &ITransformationSettings::SetStoredSwitch);
    if (Has(since::kRotation)) ReadInto(transformation_, &IDisplayTransformation::SetRotation);
    // Called for all versions, since it also empties the old list. In the stream its data lies
    // between the rotation and the scale.
    ReadDatumTransformations();
    if (Has(since::kScale)) ReadInto(transformation_, &IDisplayTransformation::SetScale);
    if (Has(since::kScaleContents)) in_.Get<VARIANT_BOOL>();  // The host decides this anew.
    if (Has(since::kBackground)) in_.Read(map_.frame_.background);
}

void MapReader::ReadDatumTransformations() {
    const auto set = map_.reference_.transformations;
    // Emptied before the version check, so an older stream ends with no transformations instead of
    // those from before.
    if (set) set->RemoveAll();
    if (!Has(since::kDatumTransformations)) return;
    ReadEach([&] {
        // Streams without stored directions mean forward for all their transformations.
        auto direction = TransformDirection::Forward;
        if (Has(since::kTransformationDirections)) in_.Read(direction);
        const auto transformation = in_.Get<ComPtr<IGeographicTransformation>>();
        if (const auto loaded = transformation.As<ILoadedTransformation>()) loaded->Prepare();
        if (set && transformation) set->Add(direction, transformation);
    });
}

void MapReader::ReadViewStates() {
    MapCacheState& cache = map_.map_cache_;
    if (Has(since::kMapCache)) in_.Read(cache.automatic, cache.max_scale, cache.scale_limit);

    // No count is read; the records already in the map set how many are expected. Frames came
    // later and follow as a block of their own, so two records lie as extent, bounds, scale,
    // extent, bounds, scale, frame, frame.
    auto& records = map_.view_states_.records;
    if (Has(since::kViewStates)) {
        for (ViewStateRecord& record : records) in_.Read(record.extent, record.bounds, record.scale);
    }
    if (Has(since::kViewStateFrames)) {
        for (ViewStateRecord& record : records) in_.Read(record.frame);
    }
}

void MapReader::ReadSwitches() {
    if (Has(since::kOutputSwitch)) ReadInto(&map_, &IMap::SetOutputSwitch);
    if (Has(since::kSecondText)) in_.Read(map_.document_.second_text);
    map_.document_.map_switch = Has(since::kMapSwitch) ? in_.Get<VARIANT_BOOL>() : VARIANT_FALSE;
    // The version test must stand first: the read is then left out for older streams, which get
    // false.
    map_.dynamic_.restore = Has(since::kDynamicMode) && in_.Get<bool>();
}

void MapReader::ReadClipOptions() {
    ClipState& clip = map_.clip_;
    clip.exempt_layers = nullptr;
    clip.map = nullptr;
    if (!Has(since::kClipOptions)) return;
    ReadEach([&] {
        const auto layer = ReadLayer(/*skippable=*/true);
        // The set is created for the first layer that loads, so exempt_layers stays null when the
        // list is empty or all its layers were skipped.
        if (layer && !clip.exempt_layers) in_.Check(Create(CLSID_ObjectSet, clip.exempt_layers));
        if (layer && in_.Ok()) clip.exempt_layers->Add(layer);
    });
    in_.Read(clip.type, clip.map);
    DropSelfReference(clip.map);
}

void MapReader::ReadAutoExtent() {
    AutoExtentState& rule = map_.auto_extent_;
    // Reset ahead of the version check, so no rule from an earlier load stays in force after an
    // older stream.
    rule = {};
    rule.margin_units = oxarUnknownUnits;
    map_.clip_.option_value = VARIANT_TRUE;
    if (!Has(since::kAutoExtent)) return;
    in_.Read(rule.type, rule.scale, rule.extent, rule.source_map, rule.margin, rule.margin_units);
    in_.ReadOrSkip(rule.source_layer).Read(map_.clip_.option_value);
    DropSelfReference(rule.source_map);
}

/// Only a corrupt stream makes a map follow itself, and such a map would never be freed.
void MapReader::DropSelfReference(ComPtr<IMap>& other) const {
    if (SameObject(other, map_.AsMap())) other = nullptr;
}

void MapReader::ReadScaleList() {
    const auto list = transformation_.As<IScaleList>();
    if (list) list->RemoveAllScales();
    if (Has(since::kScaleList)) ReadEach([&] { ReadInto(list, &IScaleList::AddScale); });
    // Runs for all versions, once the list has been emptied and refilled, and before the snapping
    // flag is read.
    map_.CheckDisplayTransformation();
    if (Has(since::kScaleSnapping)) ReadInto(list, &IScaleList::SetSnapping);
}

void MapReader::ReadTimeStep() {
    if (!Has(since::kTimeStep)) return;
    TimeState& time = map_.time_;
    in_.Read(time.step, time.step_units, time.window, time.fixed_extent);
    const auto display = screen_.As<IDisplayTime>();
    ReadInto(display, &IDisplayTime::SetTimeValue);
    ReadInto(display, &IDisplayTime::SetTimeReference);
}

void MapReader::ReadTimePlayback() {
    TimeState& time = map_.time_;
    if (!Has(since::kTimePlayback)) {
        time.date_text.clear();
        time.playback_switch = VARIANT_TRUE;
        time.playback_speed = TimeState::kDefaultPlaybackSpeed;
        time.playback_mode = 0;
        return;
    }
    in_.Read(time.stored_extent);
    time.FillStoredExtent();
    int32_t unused = 0;
    in_.Read(unused, time.date_text, time.playback_switch, time.playback_speed, time.playback_mode);
    // Streams with playback but no display switch have one more 16-bit value here. It is dropped,
    // and ReadTimeExtentSettings works out the switch for them.
    if (!Has(since::kTimeDisplaySwitch)) in_.Get<int16_t>();
}

void MapReader::ReadTimeExtentSettings() {
    TimeState& time = map_.time_;
    time.extent_mode = TimeExtentMode::AllLayersAndTables;
    time.extent_layer = nullptr;
    time.extent_switch = VARIANT_FALSE;
    if (Has(since::kTimeExtentMode)) in_.Read(time.extent_mode).ReadOrSkip(time.extent_layer);
    // This one version has an extra 16-bit value ahead of the switch, hence the test for equality.
    // Its streams give up two values here, later ones a single value.
    if (version_ == since::kTimeExtentSwitch) in_.Get<int16_t>();
    if (Has(since::kTimeExtentSwitch)) in_.Read(time.extent_switch);
    if (Has(since::kClockText)) in_.Read(time.clock_text);
    if (Has(since::kCurrentTime)) in_.Read(time.current);

    if (Has(since::kTimeDisplaySwitch)) {
        in_.Read(time.display_switch);
    } else {
        // Older streams have no such switch, so it is on exactly when the map reports a display
        // time.
        time.display_switch = ToVariantBool(Get(&map_, &IMapTimeDisplay::GetDisplayTime) != nullptr);
    }
    if (Has(since::kLiveTimeSwitch)) in_.Read(time.live_switch);
    if (Has(since::kTimeRelation)) ReadInto(&map_, &IMapTimeDisplay2::SetTimeRelation);
}

void MapReader::ReadTimeText() {
    // One version alone has a list of elements with flags here. The pairs are read and dropped to
    // reach what follows.
    if (version_ == since::kOverlayList) {
        ReadEach([&] {
            in_.Get<ComPtr<IElement>>();
            in_.Get<VARIANT_BOOL>();
        });
    }
    if (!Has(since::kTimeText)) return;
    ComPtr<IElement> element;
    if (!in_.Read(map_.time_.show_text, element).Ok() || !element) return;
    ClearLayoutSwitches(element);
    // The overlay texts are built first and the loaded element is set last, so that the loaded one
    // ends up as the time overlay.
    map_.BuildMapOverlayTexts(/*force=*/true);
    map_.SetOverlay(kTimeOverlay, element);
}

void MapReader::Finish() {
    map_.RestoreViewState();
    map_.UpdateStoredExtent(/*force=*/true);
    if (const auto history = Get(&map_, &IActiveView::GetExtentHistory)) {
        // Pushed after RestoreViewState, so the history receives the bounds of the restored view.
        history->PushExtent(Get(transformation_, &IDisplayTransformation::GetVisibleBounds));
    }
    map_.RefreshMapCacheIfAuto();

    // ReadLabelEngine cleared both fields, so both are still null if the stream brought no engine.
    // A default one is installed before the overposter is passed on to the layers below.
    if (!map_.labels_.properties && !map_.labels_.overposter) {
        map_.InstallLabelEngine(Create<ILabelEngine>(CLSID_LabelEngine), /*notify_basemaps=*/false);
    }
    if (!Has(since::kConvertedLabelClasses)) map_.PassOverposterToLayerItems();
    map_.RefreshLayerItemsForOverposter();
    map_.PassPageToLayers(map_.display_.page_index);
    // The reference scale and the label engine were set without notifying basemaps; their layers
    // are bound here, when both are in place.
    map_.BindLoadedBasemapLayers();
    // Fired last, so listeners find the finished map.
    FireEvent(&map_, &IActiveViewEvents::OnContentsChanged);
}

}  // namespace oxar::carto

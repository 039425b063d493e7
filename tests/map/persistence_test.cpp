/*
 * Saves maps as bytes for the supported document versions, loads the bytes into a second map and
 * compares the two. Most tests share a fixture that holds the map to save and the copy to load
 * into; a test fills the first, takes its bytes, and may cut or alter them before loading. Others
 * let single writes fail, or check what saving does to the map itself. The last ones look at what
 * loading does around the layers: how many display caches it makes, and whether the process keeps
 * its current directory.
 */
#include <cmath>

#include "arrangements.h"
#include "oxar/carto/bookmarks.h"
#include "oxar/carto/map_admin.h"
#include "oxar/carto/map_contents.h"
#include "oxar/carto/map_time.h"
#include "oxar/carto/scale_bar.h"
#include "oxar/carto/view_options.h"
#include "oxar/com/scope.h"
#include "oxar/suite/basemap_layers.h"
#include "oxar/suite/display.h"
#include "oxar/suite/labeling.h"
#include "oxar/suite/layer_options.h"
#include "oxar/suite/legend_info.h"
#include "oxar/suite/renderers.h"
#include "oxar/suite/symbol_helpers.h"
#include "platform/os/heap.h"
#include "stand_ins.h"
#include "support/faulty_stream.h"
#include "support/files.h"

namespace oxar::test {
namespace {

/// Makes the `occurrence`th object of a class, counted from 0, one of a class that nobody knows.
void MakeUnknown(std::string& bytes, REFCLSID id, int occurrence) {
    // The id is searched for as it lies in memory, which is also how the stream holds it.
    const std::string_view pattern(reinterpret_cast<const char*>(&id), sizeof id);
    size_t at = bytes.find(pattern);
    while (occurrence-- > 0) at = bytes.find(pattern, at + 1);
    // Flipping bits changes the id for certain, whatever the byte was. An id that is nowhere in
    // the bytes gives npos, and `at` then throws instead of letting the test run on intact bytes.
    bytes.at(at) ^= 0x55;
}

class MapStream : public MapTest {
protected:
    // Fills the map with content of many kinds, and names some layers in several places, so that a
    // load has to bring the references back together.
    void FillMap() {
        // The frame has the shape of the extent set below, 400 by 200, so an extent fitted to the
        // frame keeps its bounds and can be compared exactly.
        SetFrame(400, 200);
        const auto roads = Box("roads");
        const auto lakes = Box("lakes");
        const auto parks = Box("parks");
        const auto land = Group("land", {parks, lakes});
        const auto notes = Graphics("notes");
        // The graphics layer stands between other layers on purpose: the oldest document keeps
        // graphics layers in a list of their own, and the changed order then shows.
        map_->AddLayers(Sequence({roads, notes, land, MakeLayer(CLSID_BasemapLayer, "base", {Box("relief")})}),
                        VARIANT_FALSE);
        map_->SetActiveGraphicsLayer(notes);
        AddMarker(map_, {5, 5});
        // The map masks roads by a layer inside a group, and the group has a mask of its own by
        // the same layer. Both must lead to one object after loading.
        Mask(map_, roads, lakes);
        Mask(land, parks, lakes);

        map_->SetName(BString(u"Atlas"));
        map_->SetDistanceUnits(oxarMiles);
        map_->SetReferenceScale(25000);
        map_->SetClipGeometry(MakeRectangle({100, 100, 900, 800}));
        Face<IMapClipOptions>()->SetClipExemptLayers(SetOf(roads));
        Face<IBasicMap2>()->SetSecondText(BString(u"second"));
        Face<IMapTimeDisplay2>()->SetTimeExtentLayer(roads);
        Face<IMapTimeDisplay2>()->SetShowTimeText(VARIANT_TRUE);
        view_->SetExtent(MakeEnvelope({200, 300, 600, 500}));

        const auto bookmark = Create<IAOIBookmark>(CLSID_AOIBookmark);
        bookmark->SetAreaOfInterest(MakeEnvelope({1, 2, 3, 4}));
        Face<IMapBookmarks>()->AddBookmark(bookmark);
    }

    // Looks in the copy, not in the map that was saved, so comparing with its result shows that a
    // reference leads to a loaded layer.
    ComPtr<ILayer> Loaded(const std::string& name) const { return FindLayer(copy_, name); }

    // Only the pointer is constant. Several tests load into this one map repeatedly, and each load
    // has to replace what the last one brought.
    const ComPtr<IMap> copy_ = Create<IMap>(CLSID_Map);
};

class EachDocumentVersion : public MapStream, public testing::WithParamInterface<int32_t> {};

// The end of the range is excluded, so the documents are 0 to 5.
INSTANTIATE_TEST_SUITE_P(, EachDocumentVersion, testing::Range(0, 6));

TEST_P(EachDocumentVersion, LoadsBackWhatThatVersionHolds) {
    const int32_t version = GetParam();
    FillMap();
    const std::string bytes = SaveBytes(map_, version);
    // The stream begins with its version as a two-byte number, low byte first. All of these
    // versions fit into the first byte.
    EXPECT_EQ(bytes[0], (std::array{22, 29, 30, 31, 45, 51}[version]));
    EXPECT_EQ(SaveBytes(map_, version), bytes) << "saving changed the map";
    // This layer has to be gone after the load. The recorder is attached after it was added, so
    // the events below come from the load.
    copy_->AddLayer(Box("former"));
    EventRecorder events(copy_);
    ASSERT_OK(LoadBytes(copy_, bytes));
    EXPECT_EQ(events.Take().back(), "contents");

    // Document 0 holds two lists, and loading puts the graphics layers below the others. From
    // document 1 on, one list keeps the order.
    EXPECT_EQ(LayerTree(copy_), version == 0 ? "roads land(parks lakes) base(relief) notes"
                                             : "roads notes land(parks lakes) base(relief)");
    EXPECT_EQ(Get(copy_, &IMap::GetName), u"Atlas");
    EXPECT_EQ(Get(Get(copy_, &IMap::GetSpatialReference), &ISpatialReference::GetFactoryCode), kWebMercator);
    EXPECT_EQ(Get(copy_, &IMap::GetDistanceUnits), oxarMiles);
    EXPECT_EQ(Get(copy_, &IMap::GetReferenceScale), 25000);
    EXPECT_TRUE(SameBounds(Get(copy_.As<IActiveView>(), &IActiveView::GetExtent), {200, 300, 600, 500}));
    EXPECT_TRUE(SameBounds(Get(copy_, &IMap::GetClipGeometry), {100, 100, 900, 800}));
    const auto bookmark = NextItem(Get(copy_.As<IMapBookmarks>(), &IMapBookmarks::GetBookmarks)).As<IAOIBookmark>();
    EXPECT_TRUE(SameBounds(Get(bookmark, &IAOIBookmark::GetAreaOfInterest), {1, 2, 3, 4}));

    // Layers that are named in several places are one object again.
    EXPECT_TRUE(SameObject(MaskOf(copy_, Loaded("roads")), version >= 1 ? Loaded("lakes") : nullptr));
    EXPECT_TRUE(SameObject(MaskOf(Loaded("land"), Loaded("parks")), Loaded("lakes")));
    const auto exempt = Get(copy_.As<IMapClipOptions>(), &IMapClipOptions::GetClipExemptLayers);
    // These references are in the stream from version 45 on, which is document 4.
    EXPECT_EQ(Get(exempt, &ISet::Contains, Loaded("roads")) != 0, version >= 4);
    EXPECT_EQ(Get(copy_.As<IMapTimeDisplay>(), &IMapTimeDisplay::GetTimeExtentLayer),
              version >= 4 ? Loaded("roads") : nullptr);

    EXPECT_EQ(Get(copy_.As<IBasicMap2>(), &IBasicMap2::GetSecondText), version >= 2 ? u"second" : u"");
    // The switch was not touched when the map was filled, so it is on there by default. Documents
    // before 3 have no field for it, and loading them leaves it off.
    EXPECT_EQ(Get(copy_.As<IMapAdmin4>(), &IMapAdmin4::GetMapSwitch) != 0, version >= 3);
    // The basemap must be bound to the map that it was loaded into, not to the one that was saved.
    EXPECT_EQ(Get(Loaded("base").As<IBasemapBinding>(), &IBasemapBinding::GetBoundMap), version >= 4 ? copy_ : nullptr);
    EXPECT_EQ(Get(copy_.As<IMapTimeDisplay2>(), &IMapTimeDisplay2::GetShowTimeText) != 0, version >= 5);

    EXPECT_EQ(ActiveLayerName(copy_), "notes");
    // Exactly one event is expected. None would mean that the loaded graphics layer is not
    // connected to the map, and two that it is connected twice.
    EXPECT_OK(copy_.As<IGraphicsContainerSelect>()->SelectAllElements());
    EXPECT_EQ(events.Take(), Texts{"selection"});
}

TEST_F(MapStream, EveryCutFailsAndLeavesAUsableMap) {
    FillMap();
    const auto layer = Box("after");
    for (const int32_t version : {kOldestDocumentVersion, kNewestDocumentVersion}) {
        const std::string bytes = SaveBytes(map_, version);
        // Tries each length from 0 to one byte short of the whole. The whole is left out, because
        // it would load.
        for (size_t size = 0; size < bytes.size(); ++size) {
            const auto map = Create<IMap>(CLSID_Map);
            ASSERT_TRUE(FAILED(LoadBytes(map, std::string_view(bytes).substr(0, size)))) << size << " bytes";
            // After a failed load the map must still have a graphics container that works and must
            // still take layers, however early the stream broke off.
            ASSERT_OK(map.As<IGraphicsContainer>()->DeleteAllElements()) << size << " bytes";
            ASSERT_OK(map->AddLayer(layer));
        }
    }
}

TEST_F(MapStream, EveryFailedWriteIsReportedAndTheOldestFormPutsTheMapBack) {
    FillMap();
    ExpectEveryFailedWriteIsReported(map_);

    // Saving for the oldest document changes the symbol levels for a while. This layer has them
    // switched on, so the loop can see whether a failed save puts them back.
    const auto levels = AddBox("levelled").As<ISymbolLevelSwitch>();
    levels->SetUseSymbolLevels(VARIANT_TRUE);
    // Lets the first write fail, then the second, and so on. The loop ends with the first save
    // that gets through without reaching its faulty write, so the number of writes need not be
    // known.
    for (int faulty = 0;; ++faulty) {
        const auto stream = Make<FaultyStream>(faulty);
        ComPtr<IObjectStream> document;
        CreateDocumentStream(stream, kOldestDocumentVersion, {}, document.Put());
        const HRESULT result = Face<IPersistStream>()->Save(document, FALSE);
        // Works both ways: a failed write must not go unreported, and a save without one must not
        // fail.
        ASSERT_EQ(FAILED(result), stream->HasFailed()) << "write " << faulty;
        EXPECT_TRUE(Get(levels, &ISymbolLevelSwitch::GetUseSymbolLevels)) << "write " << faulty;
        EXPECT_FALSE(Get(Face<IMapState>(), &IMapState::GetStateSwitch)) << "write " << faulty;
        if (!stream->HasFailed()) break;
    }
}

TEST_F(MapStream, TheMapAlwaysCountsAsChangedAndCanBeSavedForEveryDocument) {
    const auto persist = Face<IPersistStream>();
    // For IsDirty, S_OK means that there are changes to save; an unchanged object would answer
    // S_FALSE.
    EXPECT_OK(persist->IsDirty());
    uint64_t size = 0;
    EXPECT_RESULT(E_NOTIMPL, persist->GetSizeMax(&size));
    EXPECT_EQ(Get(persist, &IPersist::GetClassID), CLSID_Map);
    EXPECT_RESULT(E_POINTER, persist->Load(nullptr));
    EXPECT_RESULT(E_POINTER, persist->Save(nullptr, FALSE));

    const auto versions = Face<IDocumentVersionSupport>();
    // The version after the newest one is accepted as well.
    for (const int32_t version : {kOldestDocumentVersion, kNewestDocumentVersion, kNewestDocumentVersion + 1}) {
        EXPECT_EQ(Get(versions, &IDocumentVersionSupport::IsSupportedAtVersion, version), VARIANT_TRUE);
        // Starts out as something other than null, so the check shows that the call itself clears
        // it.
        IUnknown* substitute = map_;
        EXPECT_OK(versions->GetSubstituteForVersion(version, &substitute));
        EXPECT_EQ(substitute, nullptr);
    }
    EXPECT_RESULT(E_POINTER, versions->IsSupportedAtVersion(0, nullptr));
    EXPECT_RESULT(E_POINTER, versions->GetSubstituteForVersion(0, nullptr));
}

TEST_F(MapStream, ALayerThatCannotBeLoadedIsSkippedWithWhatRefersToIt) {
    FillMap();
    const std::string intact = SaveBytes(map_);

    std::string bytes = intact;
    // The first object of this class is roads. Its mask, its exemption from the clip and its role
    // in the time settings all refer to it and must not make the load fail.
    MakeUnknown(bytes, CLSID_FeatureLayer, 0);
    ASSERT_OK(LoadBytes(copy_, bytes));
    EXPECT_EQ(LayerTree(copy_), "notes land(parks lakes) base(relief)");
    EXPECT_EQ(ActiveLayerName(copy_), "notes");
    EXPECT_TRUE(SameObject(MaskOf(Loaded("land"), Loaded("parks")), Loaded("lakes")));

    bytes = intact;
    // The first group is land, so parks and lakes go with it. Lakes is also the mask of roads,
    // which stays.
    MakeUnknown(bytes, CLSID_GroupLayer, 0);
    ASSERT_OK(LoadBytes(copy_, bytes));
    EXPECT_EQ(LayerTree(copy_), "roads notes base(relief)");
    // This text comes after the layers in the stream, so it shows that the reader found its place
    // again behind the group it skipped.
    EXPECT_EQ(Get(copy_.As<IBasicMap2>(), &IBasicMap2::GetSecondText), u"second");

    bytes = intact;
    // The same holds for an object that is not a layer: without its spatial reference the map
    // still gets all of its layers.
    MakeUnknown(bytes, CLSID_ProjectedSystem, 0);
    ASSERT_OK(LoadBytes(copy_, bytes));
    EXPECT_EQ(LayerTree(copy_), LayerTree(map_));
}

TEST_F(MapStream, ASurroundThatCannotBeReadFailsTheLoadInTheMap) {
    ASSERT_TRUE(Get(map_, &IMap::CreateMapSurround, MakeUid(CLSID_ScaleLine), nullptr));
    const std::string intact = SaveBytes(map_);
    const std::string_view bar(reinterpret_cast<const char*>(&CLSID_ScaleLine), sizeof(CLSID));
    // Finds where the surround's own version stands. Saved alone, the surround begins with that
    // two-byte version, so the same two bytes are looked for behind its class id in the map's
    // stream.
    const size_t version =
        intact.find(SaveBytes(Get(map_, &IMap::GetMapSurround, 0)).substr(0, 2), intact.find(bar) + bar.size());

    // Made but not read: it joins the map before the load fails.
    std::string bytes = intact;
    bytes.at(version) = 99;
    EXPECT_RESULT(E_FAIL, LoadBytes(copy_, bytes));
    // The load fails, but the surround stays in the map and already knows the map as its own.
    const auto kept = Get(copy_, &IMap::GetMapSurround, 0);
    EXPECT_TRUE(Supports<IScaleLine>(kept));
    EXPECT_EQ(Get(kept, &IMapSurround::GetMap), copy_);

    // Never made: nothing joins.
    bytes = intact;
    MakeUnknown(bytes, CLSID_ScaleLine, 0);
    EXPECT_TRUE(FAILED(LoadBytes(copy_, bytes)));
    // The copy still held the surround of the first attempt, so 0 also shows that a failing load
    // has first cleared the former content.
    EXPECT_EQ(Get(copy_, &IMap::GetMapSurroundCount), 0);
}

TEST_F(MapStream, EveryTimeSettingIsSavedAndTheStoredExtentFilledFromTheFixedOne) {
    // The extents in this test get different times, so two that are mixed up in the stream show by
    // their start: 10 for the fixed one and 30 for the displayed one.
    const auto extent = [](double start, double end) {
        auto made = Create<ITimeExtent>(CLSID_TimeExtent);
        made->SetTimes(start, end);
        return made;
    };
    const auto start_of = [](ITimeValue* value) { return Get(value, &ITimeValue::GetStartTime); };
    const auto roads = AddBox("roads");
    const auto time = Face<IMapTimeDisplay2>();
    time->SetTimeStep(3);
    time->SetTimeStepUnits(oxarWeeks);
    time->SetTimeWindow(4);
    time->SetFixedTimeExtent(extent(10, 20));
    time->SetDisplayTime(extent(30, 40));
    time->SetDateText(BString(u"date"));
    time->SetClockText(BString(u"clock"));
    time->SetPlaybackSwitch(VARIANT_FALSE);
    time->SetPlaybackSpeed(7);
    time->SetPlaybackMode(2);
    time->SetTimeExtentMode(TimeExtentMode::OneLayer);
    time->SetTimeExtentLayer(roads);
    time->SetTimeExtentSwitch(VARIANT_TRUE);
    time->SetTimeDisplaySwitch(VARIANT_FALSE);
    time->SetLiveTimeSwitch(VARIANT_TRUE);
    time->SetTimeRelation(oxarTimeExcludesStart);

    const std::string bytes = SaveBytes(map_);
    // Saving fills the stored extent from the fixed one.
    EXPECT_EQ(start_of(Get(time, &IMapTimeDisplay::GetStoredTimeExtent)), 10);
    ASSERT_OK(LoadBytes(copy_, bytes));

    const auto loaded = copy_.As<IMapTimeDisplay2>();
    EXPECT_EQ(Get(loaded, &IMapTimeDisplay::GetTimeStep), 3);
    EXPECT_EQ(Get(loaded, &IMapTimeDisplay::GetTimeStepUnits), oxarWeeks);
    EXPECT_EQ(Get(loaded, &IMapTimeDisplay::GetTimeWindow), 4);
    EXPECT_EQ(start_of(Get(loaded, &IMapTimeDisplay::GetFixedTimeExtent)), 10);
    EXPECT_EQ(start_of(Get(loaded, &IMapTimeDisplay::GetStoredTimeExtent)), 10);
    EXPECT_EQ(start_of(Get(loaded, &IMapTimeDisplay::GetDisplayTime)), 30);
    // The displayed time must also become the current time that the map uses internally, not just
    // the value that the property gives back.
    EXPECT_EQ(start_of(Get(copy_.As<IMapTimeDisplayImpl>(), &IMapTimeDisplayImpl::GetCurrentDisplayTime)), 30);
    EXPECT_EQ(Get(loaded, &IMapTimeDisplay::GetDateText), u"date");
    EXPECT_EQ(Get(loaded, &IMapTimeDisplay::GetClockText), u"clock");
    EXPECT_EQ(Get(loaded, &IMapTimeDisplay::GetPlaybackSwitch), VARIANT_FALSE);
    EXPECT_EQ(Get(loaded, &IMapTimeDisplay::GetPlaybackSpeed), 7);
    EXPECT_EQ(Get(loaded, &IMapTimeDisplay::GetPlaybackMode), 2);
    EXPECT_EQ(Get(loaded, &IMapTimeDisplay::GetTimeExtentMode), TimeExtentMode::OneLayer);
    // Must be the copy's own layer, as the same pointer and not merely one of the same name.
    EXPECT_EQ(Get(loaded, &IMapTimeDisplay::GetTimeExtentLayer), Loaded("roads"));
    EXPECT_EQ(Get(loaded, &IMapTimeDisplay::GetTimeExtentSwitch), VARIANT_TRUE);
    EXPECT_EQ(Get(loaded, &IMapTimeDisplay::GetTimeDisplaySwitch), VARIANT_FALSE);
    EXPECT_EQ(Get(loaded, &IMapTimeDisplay2::GetLiveTimeSwitch), VARIANT_TRUE);
    EXPECT_EQ(Get(loaded, &IMapTimeDisplay2::GetTimeRelation), oxarTimeExcludesStart);
}

TEST_F(MapStream, AStoredTimeExtentAndTheDisplaysTimeReferenceAreSavedAsTheyWereGiven) {
    const auto time = Face<IMapTimeDisplay2>();
    const auto fixed = Create<ITimeExtent>(CLSID_TimeExtent);
    fixed->SetTimes(10, 20);
    const auto stored = Create<ITimeExtent>(CLSID_TimeExtent);
    // Differs from the fixed extent, so the check after loading shows that saving fills the stored
    // extent only where none was given: it must start at 5, not at 10.
    stored->SetTimes(5, 6);
    const auto zone = Create<ITimeReference>(CLSID_TimeReference);
    zone->SetUtcOffset(180);
    time->SetFixedTimeExtent(fixed);
    EXPECT_OK(time->SetStoredTimeExtent(stored));
    EXPECT_EQ(Get(time, &IMapTimeDisplay::GetStoredTimeExtent), stored);
    EXPECT_OK(time->SetTimeReference(zone));
    EXPECT_EQ(Get(time, &IMapTimeDisplay::GetTimeReference), zone);
    // Setting the reference on the map passes the same object on to the screen display.
    const auto screen = Get(view_, &IActiveView::GetScreenDisplay).As<IDisplayTime>();
    EXPECT_EQ(Get(screen, &IDisplayTime::GetTimeReference), zone) << "the screen display's own";

    ASSERT_OK(LoadBytes(copy_, SaveBytes(map_)));
    const auto loaded = copy_.As<IMapTimeDisplay2>();
    EXPECT_EQ(Get(Get(loaded, &IMapTimeDisplay::GetStoredTimeExtent), &ITimeValue::GetStartTime), 5);
    EXPECT_EQ(Get(Get(loaded, &IMapTimeDisplay::GetTimeReference), &ITimeReference::GetUtcOffset), 180);

    EXPECT_OK(time->SetStoredTimeExtent(nullptr));
    EXPECT_EQ(Get(time, &IMapTimeDisplay::GetStoredTimeExtent), nullptr);
}

TEST_F(MapStream, LayersExemptFromTheClipAreSavedOnlyWhileInTheMap) {
    const auto roads = AddBox("roads");
    const auto lakes = AddBox("lakes");
    const auto gone = AddBox("gone");
    const auto exempt = Create<ISet>(CLSID_ObjectSet);
    // The layer to be deleted stands between the other two, so its removal leaves a gap in the set
    // that saving has to close.
    for (ILayer* layer : {roads, gone, lakes}) exempt->Add(layer);
    Face<IMapClipOptions>()->SetClipExemptLayers(exempt);
    map_->DeleteLayer(gone);

    ASSERT_OK(LoadBytes(copy_, SaveBytes(map_)));
    // The saved map's own set is down to two as well, not just the loaded one.
    EXPECT_EQ(Get(Get(Face<IMapClipOptions>(), &IMapClipOptions::GetClipExemptLayers), &ISet::GetCount), 2);
    const auto loaded = Get(copy_.As<IMapClipOptions>(), &IMapClipOptions::GetClipExemptLayers);
    EXPECT_EQ(Get(loaded, &ISet::GetCount), 2);
    EXPECT_TRUE(Get(loaded, &ISet::Contains, Loaded("roads")) && Get(loaded, &ISet::Contains, Loaded("lakes")));
}

TEST_F(MapStream, TheMapThatAnotherFollowsIsSavedWithIt) {
    const auto detail = Create<IMap>(CLSID_Map);
    detail->AddLayer(Box("streets"));
    Face<IMapClipOptions>()->SetClipMap(detail);
    Face<IMapAutoExtentOptions>()->SetAutoExtentSourceMap(detail);

    ASSERT_OK(LoadBytes(copy_, SaveBytes(map_)));
    const auto loaded = Get(copy_.As<IMapClipOptions>(), &IMapClipOptions::GetClipMap);
    ASSERT_TRUE(loaded);
    EXPECT_EQ(LayerTree(loaded), "streets");
    // Both roles were given to one map, and after loading they must again share one map, not two
    // equal ones.
    EXPECT_EQ(Get(copy_.As<IMapAutoExtentOptions>(), &IMapAutoExtentOptions::GetAutoExtentSourceMap), loaded);
}

TEST_F(MapStream, NothingOfTheFormerDocumentStaysBehind) {
    // Taken from a new map before anything is loaded, so these bytes hold nothing but defaults.
    const std::string empty = SaveBytes(copy_);
    FillMap();
    ASSERT_OK(LoadBytes(map_, empty));
    EXPECT_EQ(LayerTree(map_), "");
    EXPECT_EQ(Get(map_, &IMap::GetClipGeometry), nullptr);
    EXPECT_EQ(Get(Get(Face<IMapClipOptions>(), &IMapClipOptions::GetClipExemptLayers), &ISet::GetCount), 0);
    // With no graphics layer in the stream's list, the basic one becomes active, and it must not
    // be the former active layer.
    EXPECT_EQ(ActiveLayerName(map_), "<Default>");
}

TEST_F(MapStream, AnImpossibleVersionChangesNothing) {
    AddBox("kept");
    std::string bytes = SaveBytes(copy_);
    // The nearest values outside the range of 1 to 51. Changing the low byte is enough, as the
    // high byte of a valid version is 0.
    for (const char version : {0, 52}) {
        bytes[0] = version;
        EXPECT_RESULT(E_FAIL, LoadBytes(map_, bytes));
    }
    // The version has to be checked before the map is cleared, or this layer would be lost.
    EXPECT_EQ(LayerTree(map_), "kept");
}

// Only properties are set here. The newest stream holds an engine in their place, so the map must
// have one by the time it is saved; the test looks for its class id in the bytes.
TEST_F(MapStream, TheEngineOfNewPropertiesIsSaved) {
    map_->SetLabelEngineProperties(Create<ILabelEngineProperties>(CLSID_LabelEngineProperties));
    const std::string_view engine(reinterpret_cast<const char*>(&CLSID_LabelEngine), sizeof(CLSID));
    EXPECT_NE(SaveBytes(map_).find(engine), std::string::npos);
}

TEST_F(MapStream, TheOldestDocumentsGetOneSequenceOfLevelsAndTheMapStaysAsItWas) {
    const auto classes_of = [](ILayer* layer) { return Get(As<ILegendInfo>(layer), &ILegendInfo::GetLegendGroup, 0); };
    const auto symbol_of = [&](ILayer* layer, int32_t index) {
        return Get(Get(classes_of(layer), &ILegendGroup::GetClass, index), &ILegendClass::GetSymbol);
    };
    // Makes a layer with one class for each given level, in that order, so an index into `levels`
    // is also the index of the legend class.
    const auto levelled = [&](const std::string& name, const std::vector<int32_t>& levels) {
        const auto renderer = Create<IUniqueValueRenderer>(CLSID_UniqueValueRenderer);
        for (size_t i = 0; i < levels.size(); ++i) {
            const auto symbol = MakeFillSymbol(kWhite);
            symbol.As<IDrawingLevel>()->SetLevel(levels[i]);
            renderer->AddValue(BString(ToUtf16(std::to_string(i))), nullptr, symbol.As<ISymbol>());
        }
        auto layer = AddBox(name);
        layer.As<ILabelledLayer>()->SetRenderer(renderer.As<IFeatureRenderer>());
        return layer;
    };
    const auto levels_of = [&](ILayer* layer, int32_t count) {
        std::vector<int32_t> levels;
        for (int32_t i = 0; i < count; ++i)
            levels.push_back(Get(symbol_of(layer, i).As<IDrawingLevel>(), &IDrawingLevel::GetLevel));
        return levels;
    };
    const auto uses_levels = [](ILayer* layer) {
        return Get(As<ISymbolLevelSwitch>(layer), &ISymbolLevelSwitch::GetUseSymbolLevels);
    };

    const auto lower = levelled("lower", {3, 3});
    const auto upper = levelled("upper", {5, 7, 5});
    upper.As<ISymbolLevelSwitch>()->SetUseSymbolLevels(VARIANT_TRUE);
    ASSERT_OK(LoadBytes(copy_, SaveBytes(map_, kOldestDocumentVersion)));
    // The layers are numbered from the bottom in one sequence. This one does not use levels, so
    // its two 3s are ignored and its classes get 0 and 1. The next layer does: its 5 and 7 become
    // 2 and 3, and equal levels stay equal.
    EXPECT_EQ(levels_of(Loaded("lower"), 2), (std::vector{0, 1}));
    EXPECT_EQ(levels_of(Loaded("upper"), 3), (std::vector{2, 3, 2}));
    // The single sequence replaces the layers' own switches, and the shared cache is turned on for
    // the whole map.
    EXPECT_FALSE(uses_levels(Loaded("upper")));
    EXPECT_TRUE(Get(copy_, &IMap::GetSharedCache));

    // Now with a renderer that two layers share, a layer that has none, and the shared cache on.
    AddBox("twin").As<ILabelledLayer>()->SetRenderer(Get(lower.As<ILabelledLayer>(), &ILabelledLayer::GetRenderer));
    const auto plain = AddBox("plain");
    // A layer without a renderer has no symbols to number, but its switch must come back all the
    // same.
    plain.As<ILabelledLayer>()->SetRenderer(nullptr);
    plain.As<ISymbolLevelSwitch>()->SetUseSymbolLevels(VARIANT_TRUE);
    // The cache was on before saving, so it must be restored to that and not simply be turned off.
    map_->SetSharedCache(VARIANT_TRUE);
    SaveBytes(map_, kOldestDocumentVersion);
    EXPECT_EQ(levels_of(lower, 2), (std::vector{3, 3}));
    EXPECT_EQ(levels_of(upper, 3), (std::vector{5, 7, 5}));
    EXPECT_TRUE(uses_levels(upper) && uses_levels(plain) && Get(map_, &IMap::GetSharedCache));
    EXPECT_FALSE(Get(Face<IMapState>(), &IMapState::GetStateSwitch));
}

TEST_F(MapStream, TheOldestDocumentsNumberThePartsOfASymbolThatHasNoLevelOfItsOwn) {
    const auto stack = Create<IMultiLayerFillSymbol>(CLSID_MultiLayerFillSymbol);
    for (int i = 0; i < 2; ++i) stack->AddLayer(MakeFillSymbol(kWhite));
    const auto part_levels = [](IUnknown* symbol) {
        const auto parted = As<IMultiLayerFillSymbol>(symbol);
        std::vector<int32_t> levels;
        for (int32_t i = 0; i < Get(parted, &IMultiLayerFillSymbol::GetLayerCount); ++i) {
            levels.push_back(
                Get(Get(parted, &IMultiLayerFillSymbol::GetLayer, i).As<IDrawingLevel>(), &IDrawingLevel::GetLevel));
        }
        return levels;
    };
    Get(stack, &IMultiLayerFillSymbol::GetLayer, 0).As<IDrawingLevel>()->SetLevel(4);
    Get(stack, &IMultiLayerFillSymbol::GetLayer, 1).As<IDrawingLevel>()->SetLevel(2);
    // The symbol itself stands for all levels, so the levels that count are those of its parts,
    // here 4 and 2.
    stack.As<IDrawingLevel>()->SetLevel(kAllDrawingLevels);
    const auto renderer = Create<IUniqueValueRenderer>(CLSID_UniqueValueRenderer);
    renderer->AddValue(BString(u"a"), nullptr, stack.As<ISymbol>());
    const auto layer = AddBox("stacked");
    layer.As<ILabelledLayer>()->SetRenderer(renderer.As<IFeatureRenderer>());
    layer.As<ISymbolLevelSwitch>()->SetUseSymbolLevels(VARIANT_TRUE);

    ASSERT_OK(LoadBytes(copy_, SaveBytes(map_, kOldestDocumentVersion)));
    const auto loaded =
        Get(Get(Get(Loaded("stacked").As<ILegendInfo>(), &ILegendInfo::GetLegendGroup, 0), &ILegendGroup::GetClass, 0),
            &ILegendClass::GetSymbol);
    // The parts are numbered by rank: level 2 is the lowest and becomes 0, and level 4 becomes 1.
    EXPECT_EQ(part_levels(loaded), (std::vector{1, 0}));
    EXPECT_EQ(Get(loaded.As<IDrawingLevel>(), &IDrawingLevel::GetLevel), kAllDrawingLevels);
    const auto kept =
        Get(Get(Get(layer.As<ILegendInfo>(), &ILegendInfo::GetLegendGroup, 0), &ILegendGroup::GetClass, 0),
            &ILegendClass::GetSymbol);
    // The layer that was saved still has its first levels, so the numbering was undone in the
    // parts as well.
    EXPECT_EQ(part_levels(kept), (std::vector{4, 2}));
}

TEST_F(MapStream, LoadedLayersGetCachesOfTheirOwnOnlyWhenTheyAskAndShareTheRestInRuns) {
    const auto caches_after_loading = [&](const std::vector<bool>& own) {
        const auto map = Create<IMap>(CLSID_Map);
        std::vector<ComPtr<ILayer>> layers;
        for (const bool cached : own) {
            layers.push_back(Group("layer"));
            layers.back()->SetCached(ToVariantBool(cached));
        }
        map->AddLayers(Sequence(layers), VARIANT_FALSE);
        EXPECT_OK(LoadBytes(copy_, SaveBytes(map)));
        // The count includes any caches that the display has anyway. The tests compare two counts,
        // so those cancel out.
        return Get(Get(copy_.As<IActiveView>(), &IActiveView::GetScreenDisplay), &IScreenDisplay::GetCacheCount);
    };
    // Two that ask, and the runs between and below them: one more cache than the run of all five.
    EXPECT_EQ(caches_after_loading({true, false, false, true, false}) -
                  caches_after_loading({false, false, false, false, false}),
              3);
}

TEST_F(MapStream, CachesBeyondTheirShareOfMemoryAreGivenOnlyToLayersThatAsk) {
    // A machine whose 15 % share of memory holds two caches of a 2,000-pixel window and not three. The bitmaps are
    // reserved but never drawn on, so they cost no memory.
    constexpr int32_t side = 2000;
    // One cache takes 2000 x 2000 x 4 = 16,000,000 bytes. Room for 2.5 of them is 40,000,000
    // bytes, which is 15 % of about 267 million. Two need 32 million and fit; three need 48
    // million and do not.
    const uint64_t real = ReplacePhysicalMemory(static_cast<uint64_t>(double{side} * side * 4 * 2.5 / 0.15));
    // Puts the real amount back on every way out of the test, so that later tests do not run with
    // the small one.
    const ScopeExit restore([real] { ReplacePhysicalMemory(real); });

    // `asking` counts from the top, so 0 is the topmost of the six layers and -1 means that none
    // asks.
    const auto caches_after_loading = [&](int32_t frame_side, int asking) {
        const auto source = Create<IMap>(CLSID_Map);
        std::vector<ComPtr<ILayer>> layers;
        for (int i = 0; i < 6; ++i) {
            layers.push_back(Group("layer"));
            layers.back()->SetCached(ToVariantBool(i == asking));
        }
        source->AddLayers(Sequence(layers), VARIANT_FALSE);
        // Every layer would have a cache of its own.
        source.As<IViewManager>()->SetLayerCaching(VARIANT_FALSE);
        const std::string bytes = SaveBytes(source);

        const auto map = Create<IMap>(CLSID_Map);
        map.As<IViewManager>()->SetLayerCaching(VARIANT_FALSE);
        const auto screen = Get(map.As<IActiveView>(), &IActiveView::GetScreenDisplay);
        const RECT frame{0, 0, frame_side, frame_side};
        // The size of a cache follows from the window, so the frame has to be set before the
        // layers are loaded.
        Get(screen, &IDisplay::GetTransformation)->SetDeviceFrame(&frame);
        EXPECT_OK(LoadBytes(map, bytes));
        return Get(screen, &IScreenDisplay::GetCacheCount);
    };
    // At 100 pixels a side a cache takes 40,000 bytes, so all six layers stay far below the bound
    // and each has its own.
    const int16_t unbounded = caches_after_loading(100, -1);
    // From the bottom: two caches of their own, a third that breaks the bound, then one for all above.
    EXPECT_EQ(unbounded - caches_after_loading(side, -1), 2);
    // A layer that asks for its own cache gets one all the same: here the top one.
    EXPECT_EQ(unbounded - caches_after_loading(side, 0), 1);
}

TEST_F(MapStream, ALayerCannotChangeTheCurrentDirectory) {
    map_->AddLayers(Sequence({Group("first"), Group("last")}), VARIANT_FALSE);
    const std::string bytes = SaveBytes(map_);
    const TempFolder elsewhere;
    const auto home = std::filesystem::current_path();
    // Takes the place of the group layer's class while the test runs. Each attempt to make a layer
    // moves to another directory and makes nothing; the second attempt checks that the loader had
    // already moved back after the first.
    const ReplacedClass wandering(CLSID_GroupLayer, [&] {
        EXPECT_EQ(std::filesystem::current_path(), home);
        std::filesystem::current_path(elsewhere.Path());
        return nullptr;
    });
    // Cut inside the basic graphics layer, the first thing after the layers.
    const std::string_view basic(reinterpret_cast<const char*>(&CLSID_BasicGraphicsLayer), sizeof(CLSID));
    // Keeps a single byte of that class id, so the load fails only after both layers were tried.
    // The directory has to be right after a failed load too.
    EXPECT_TRUE(FAILED(LoadBytes(copy_, bytes.substr(0, bytes.find(basic) + 1))));
    EXPECT_EQ(std::filesystem::current_path(), home);
}

}  // namespace
}  // namespace oxar::test

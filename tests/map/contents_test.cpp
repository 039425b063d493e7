/// Surrounds, tables, workspaces, graphics and time.

#include "arrangements.h"
#include "oxar/carto/map_admin.h"
#include "oxar/carto/map_contents.h"
#include "oxar/carto/map_time.h"
#include "oxar/carto/scale_bar.h"
#include "oxar/suite/basemap_layers.h"
#include "oxar/suite/blender.h"
#include "oxar/suite/data_layers.h"
#include "oxar/suite/labeling.h"
#include "oxar/suite/relationships.h"
#include "stand_ins.h"

namespace oxar::test {
namespace {

class MapContents : public MapTest {
protected:
    ComPtr<ITable> Table(const WCHAR* name) { return MakeTable(workspace_, name, {{u"name"}}, {}); }

    static ComPtr<IDataset> DatasetOf(ILayer* layer) {
        return Get(As<IFeatureLayer>(layer), &IFeatureLayer::GetFeatureClass).As<IDataset>();
    }

    // Counts the sinks connected for workspace events, which shows whether a map still listens.
    // Next hands out each sink with a reference that the caller owns, hence the Release in the
    // loop. No enumerator counts as no listeners.
    static int CountListeners(IWorkspace* workspace) {
        const auto point = Get(As<IConnectionPointContainer>(workspace),
                               &IConnectionPointContainer::FindConnectionPoint, IWorkspaceEvents2::kIid);
        const auto connections = Get(point, &IConnectionPoint::EnumConnections);
        int count = 0;
        for (CONNECTDATA connection{}; connections && connections->Next(1, &connection, nullptr) == S_OK; ++count)
            connection.pUnk->Release();
        return count;
    }

    const ComPtr<IStandaloneTableCollection> tables_ = Face<IStandaloneTableCollection>();
};

TEST_F(MapContents, SurroundsAreBoundOnlyWhileTheMapHoldsThem) {
    const auto deleted = Make<WatchedSurround>();
    const auto outliving = Make<WatchedSurround>();
    {
        // The map lives only inside this block, so that the end of the test can look at a surround
        // that outlives it.
        const auto map = Create<IMap>(CLSID_Map);
        // The surround given twice is accepted both times but held once, as the count of 2 and the
        // S_FALSE of its second deletion show.
        for (IMapSurround* surround : {deleted, outliving, deleted}) EXPECT_OK(map->AddMapSurround(surround));
        EXPECT_EQ(Get(map, &IMap::GetMapSurroundCount), 2);
        EXPECT_OK(map->DeleteMapSurround(deleted));
        EXPECT_RESULT(S_FALSE, map->DeleteMapSurround(deleted));
        EXPECT_EQ(Get(deleted, &IMapSurround::GetMap), nullptr);
        EXPECT_EQ(Get(outliving, &IMapSurround::GetMap), map);

        ComPtr<IMapSurround> created;
        // The class exists but is not a surround: the call succeeds, hands back null and adds
        // nothing.
        EXPECT_OK(map->CreateMapSurround(MakeUid(CLSID_Envelope), nullptr, created.Put()));
        EXPECT_EQ(created, nullptr);
        EXPECT_RESULT(E_POINTER, map->CreateMapSurround(nullptr, nullptr, created.Put()));
        EXPECT_RESULT(E_POINTER, map->CreateMapSurround(MakeUid(CLSID_ScaleLine), nullptr, nullptr));
        EXPECT_RESULT(E_FAIL, map->AddMapSurround(nullptr));
        // Only the outliving surround is left, so none of the refused calls above changed the
        // list.
        EXPECT_EQ(Get(map, &IMap::GetMapSurroundCount), 1);

        const auto line = Get(map, &IMap::CreateMapSurround, MakeUid(CLSID_ScaleLine), nullptr);
        line.As<IScaleBar>()->SetDivisions(7);
        // Given a surround to start from, the map copies that one and pays no heed to the class
        // id, which here names an envelope. The seven divisions prove that the settings came
        // along.
        const auto copy = Get(map, &IMap::CreateMapSurround, MakeUid(CLSID_Envelope), line);
        ASSERT_NE(copy, nullptr);
        EXPECT_NE(copy, line);
        EXPECT_EQ(Get(copy.As<IScaleBar>(), &IScaleBar::GetDivisions), 7);
        EXPECT_EQ(Get(copy, &IMapSurround::GetMap), map);
        // Created surrounds are added at once: the outliving one is at 0, the line at 1 and its
        // copy at 2.
        EXPECT_EQ(Get(map, &IMap::GetMapSurround, 2), copy);
        // A source that is not a surround gives null even though the class id is a good one, and
        // the count stays at 3.
        EXPECT_EQ(Get(map, &IMap::CreateMapSurround, MakeUid(CLSID_ScaleLine), Box("no surround")), nullptr);
        EXPECT_EQ(Get(map, &IMap::GetMapSurroundCount), 3);
    }
    // The map has gone and must have unbound its surrounds on the way out, or this one would still
    // point at it.
    EXPECT_EQ(Get(outliving, &IMapSurround::GetMap), nullptr);
}

TEST_F(MapContents, TablesAreDuplicatesOnlyByNameWithinOneWorkspace) {
    const ScratchWorkspace elsewhere;
    const auto add = [&](const WCHAR* name, ITable* base) {
        return tables_->AddStandaloneTable(NamedTable(name, base));
    };
    const auto base = Table(u"base");
    EventRecorder events(map_);

    EXPECT_OK(add(u"t", base));
    // The same name in another case, within the same workspace, is a duplicate even though a
    // different table lies beneath.
    EXPECT_RESULT(S_FALSE, add(u"T", Table(u"other")));
    // The plain table is refused as well, since the entry called t already reads it.
    EXPECT_RESULT(S_FALSE, Face<ITableCollection>()->AddTable(base));
    // Both T and base are taken in the first workspace, but this table lives in another one, so it
    // is added.
    EXPECT_OK(add(u"T", MakeTable(elsewhere, u"base", {{u"name"}}, {})));
    // An entry without a table has no workspace to compare, so two with the same name can stand
    // side by side.
    EXPECT_OK(add(u"lost", nullptr));
    EXPECT_OK(add(u"lost", nullptr));
    EXPECT_EQ(events.Take(), (Texts{"added t", "added T", "added lost", "added lost"}));

    // The entry is found by the table it reads, though it is called t. The event names the table
    // that was passed in, hence "deleted base" below.
    EXPECT_OK(Face<ITableCollection>()->RemoveTable(base));
    EXPECT_RESULT(E_FAIL, Face<ITableCollection>()->RemoveTable(base));
    EXPECT_OK(tables_->RemoveAllStandaloneTables());
    EXPECT_EQ(events.Take(), (Texts{"deleted base", "deleted T", "deleted lost", "deleted lost"}));
    // With the last table from there gone, the map must have stopped listening to that workspace.
    EXPECT_EQ(CountListeners(elsewhere), 0);
}

TEST_F(MapContents, AStandaloneTableGivenAsATableIsListedItselfEachTime) {
    const auto standalone = NamedTable(u"s", Table(u"s"));
    const auto tables = Face<ITableCollection>();
    // Already a standalone table, so it is listed as it is, with no wrapper and no check for
    // duplicates: index 1 holds the same object again.
    EXPECT_OK(tables->AddTable(standalone.As<ITable>()));
    EXPECT_OK(tables->AddTable(standalone.As<ITable>()));
    EXPECT_EQ(Get(tables_, &IStandaloneTableCollection::GetStandaloneTable, 1), standalone);
    // Removal looks for the table beneath an entry, so passing the entry itself finds nothing.
    EXPECT_RESULT(E_FAIL, tables->RemoveTable(standalone.As<ITable>()));
    // The two entries sit at 0 and 1, so these are the nearest positions outside. The pointer
    // starts out set, which shows that a refused call clears it.
    for (const int32_t outside : {-1, 2}) {
        IStandaloneTable* table = standalone;
        EXPECT_RESULT(E_INVALIDARG, tables_->GetStandaloneTable(outside, &table));
        EXPECT_EQ(table, nullptr);
    }
    IEnumRelationshipClass* relationships = nullptr;
    EXPECT_OK(Face<IRelationshipClassCollection>()->GetRelationshipClasses(&relationships));
    EXPECT_EQ(relationships, nullptr);

    // While events are delayed, removing all only queues.
    EventRecorder events(map_);
    // TRUE starts the delay; the later call with FALSE ends it and delivers what has queued up, in
    // order.
    map_->FlushQueuedEvents(VARIANT_TRUE);
    EXPECT_OK(tables_->RemoveAllStandaloneTables());
    EXPECT_EQ(events.Take(), Texts{});
    EXPECT_EQ(Get(Face<IMapEventSource>(), &IMapEventSource::GetQueuedEventCount), 2);
    map_->FlushQueuedEvents(VARIANT_FALSE);
    EXPECT_EQ(events.Take(), (Texts{"deleted s", "deleted s"}));
}

TEST_F(MapContents, APlainTableIsWrappedAndItsSelectionClearedWithTheMaps) {
    const auto base = MakeTable(workspace_, u"plain", {{u"name"}}, {{"a"}});
    EventRecorder events(map_);
    ASSERT_OK(Face<ITableCollection>()->AddTable(base));
    EXPECT_EQ(events.Take(), Texts{"added plain"});
    // The wrapper stays hidden from this interface, which gives back the very table that was
    // added.
    EXPECT_EQ(Get(Face<ITableCollection>(), &ITableCollection::GetTable, 0), base);

    const auto selection = Get(tables_, &IStandaloneTableCollection::GetStandaloneTable, 0).As<ITableSelection>();
    // Without a filter the one row is selected. The selection belongs to the wrapper, so the map
    // has to reach into its tables, not just its layers, to clear it.
    ASSERT_OK(selection->SelectRows(nullptr, SelectionMethod::New, VARIANT_FALSE));
    EXPECT_OK(map_->ClearSelection());
    EXPECT_TRUE(SelectedIds(Get(selection, &ITableSelection::GetSelectionSet)).empty());
}

TEST_F(MapContents, ListensToAWorkspaceWhileAnythingUsesIt) {
    const auto a = AddBox("a");
    const auto group = Group("g", {Box("b")});
    map_->AddLayer(group);
    const auto table = NamedTable(u"t", Table(u"t"));
    tables_->AddStandaloneTable(table);
    map_->DeleteLayer(a);
    tables_->RemoveStandaloneTable(table);
    // The box, the group's member and the table shared one connection. Two of them have gone, but
    // b inside the group still needs it.
    EXPECT_EQ(CountListeners(workspace_), 1);

    // The members of a deleted group are let go with the next event.
    map_->DeleteLayer(group);
    // Any event will do; this one makes the map look again at which workspaces are in use.
    view_->NotifyContentsChanged();
    EXPECT_EQ(CountListeners(workspace_), 0);

    // Clearing the layers lets go of every workspace, even one that a table still reads.
    AddBox("c");
    tables_->AddStandaloneTable(table);
    EXPECT_EQ(CountListeners(workspace_), 1);
    map_->ClearLayers();
    EXPECT_EQ(CountListeners(workspace_), 0);
    // The workspace was already let go when the layers were cleared, so this removal must cope
    // with having nothing left to disconnect.
    EXPECT_OK(tables_->RemoveStandaloneTable(table));
    EXPECT_EQ(CountListeners(workspace_), 0);
}

TEST_F(MapContents, ADeletedDatasetTakesItsLayersAndTablesOutOfTheMap) {
    const ScratchWorkspace elsewhere;
    const auto doomed = AddBox("roads");
    const auto dataset = DatasetOf(doomed);
    // The doomed dataset is used by a second layer inside a group, next to one that has to stay.
    // The other roads layer shares only the name, as it comes from another workspace.
    map_->AddLayer(Group("g", {MakeFeatureLayer("again", dataset.As<IFeatureClass>()), Box("rivers")}));
    map_->AddLayer(MakeBoxLayer(elsewhere, "roads"));
    tables_->AddStandaloneTable(NamedTable(u"one", dataset.As<ITable>()));
    // Stands between the two doomed tables, so the removal has to pass over an entry and still
    // find the next.
    tables_->AddStandaloneTable(NamedTable(u"kept", Table(u"kept")));
    tables_->AddStandaloneTable(NamedTable(u"two", dataset.As<ITable>()));

    ASSERT_OK(dataset->Delete());
    EXPECT_EQ(LayerTree(map_), "roads g(rivers)");
    EXPECT_EQ(Get(tables_, &IStandaloneTableCollection::GetStandaloneTableCount), 1);
    // The test still holds the removed layer, which now has no data behind it and says so.
    EXPECT_FALSE(Get(doomed, &ILayer::GetValid));
}

TEST_F(MapContents, AChangedDatasetIsAnnouncedOnlyWhenTheMapShowsIt) {
    const auto shown = DatasetOf(AddBox("shown"));
    const auto unused = Table(u"unused").As<IDataset>();
    EventRecorder events(map_);
    // The sink is called directly, so the test decides which dataset is reported without having to
    // change one. Nothing in the map reads this table, so no event may follow.
    Face<IWorkspaceEvents2>()->OnDatasetChanged(unused);
    EXPECT_EQ(events.Take(), Texts{});
    Face<IWorkspaceEvents2>()->OnDatasetChanged(shown);
    EXPECT_EQ(events.Take(), Texts{"contents"});

    const auto table = NamedTable(u"listed", Table(u"listed"));
    tables_->AddStandaloneTable(table);
    // Drops the event for adding the table, so that the next Take sees only what the change
    // caused.
    events.Take();
    Face<IWorkspaceEvents2>()->OnDatasetChanged(Get(table, &IStandaloneTable::GetTable).As<IDataset>());
    EXPECT_EQ(events.Take(), Texts{"contents"});
}

TEST_F(MapContents, ACreatedOrRenamedDatasetLeavesTheMapAlone) {
    const auto shown = DatasetOf(AddBox("shown"));
    tables_->AddStandaloneTable(NamedTable(u"listed", shown.As<ITable>()));
    EventRecorder events(map_);
    // Calling the sink by hand reports a creation and a renaming that never took place. The map
    // must neither rename, add nor remove anything, and null arguments are accepted.
    const auto sink = Face<IWorkspaceEvents>();
    EXPECT_OK(sink->OnDatasetCreated(shown));
    EXPECT_OK(sink->OnDatasetRenamed(shown, BString(u"shown"), BString(u"renamed")));
    EXPECT_OK(sink->OnDatasetRenamed(nullptr, nullptr, nullptr));
    EXPECT_EQ(events.Take(), Texts{});
    EXPECT_EQ(LayerTree(map_), "shown");
    EXPECT_EQ(Get(tables_, &IStandaloneTableCollection::GetStandaloneTableCount), 1);
}

TEST_F(MapContents, BasemapLayersAreListedAndToldOfTheMap) {
    const auto container = Face<IBasemapLayerContainer>();
    EventRecorder events(map_);
    // With no basemap layer in the map there is nobody to tell, so no event is raised. Once there
    // is one, the same call counts as a change, as the end of this test shows.
    EXPECT_OK(container->NotifyBasemapLayers(nullptr, VARIANT_TRUE));
    EXPECT_EQ(events.Take(), Texts{});

    AddBox("roads");
    map_->AddLayer(MakeLayer(CLSID_BasemapLayer, "base", {Box("relief")}));
    // Lists layer names in walking order, a group before its members. A null filter lets every
    // kind through; otherwise only layers with the given interface are listed.
    const auto names = [&](IUID* filter) {
        std::string text;
        const auto layers =
            Get(container, &IBasemapLayerContainer::GetBasemapLayers, filter, VARIANT_TRUE, VARIANT_TRUE);
        while (const auto layer = NextItem(layers)) text += NameOf(layer) + " ";
        return text;
    };
    EXPECT_EQ(names(nullptr), "base relief roads ");
    EXPECT_EQ(names(MakeUid(IBasemapLayer::kIid)), "base ");
    // An identifier object that lacks IRawIdentifier cannot be read, and is refused rather than
    // treated as no filter.
    EXPECT_RESULT(E_INVALIDARG,
                  container->GetBasemapLayers(Make<Without>(CLSID_UID, std::vector{IRawIdentifier::kIid}).As<IUID>(),
                                              VARIANT_TRUE, VARIANT_TRUE, ComPtr<IEnumLayer>().Put()));
    events.Take();
    // Even when no basemap layer is the one meant, the map's contents count as changed.
    EXPECT_OK(container->NotifyBasemapLayers(Box("elsewhere"), VARIANT_FALSE));
    EXPECT_EQ(events.Take(), Texts{"contents"});

    const auto admin = Face<IBaseMapBlenderAdmin>();
    const auto blender = Create<IUnknown>(CLSID_BaseMapBlender);
    EXPECT_OK(admin->SetBlender(blender));
    EXPECT_TRUE(SameObject(Get(admin, &IBaseMapBlenderAdmin::GetBlender), blender));
    // Null is a valid value and takes the blender away again.
    EXPECT_OK(admin->SetBlender(nullptr));
    EXPECT_EQ(Get(admin, &IBaseMapBlenderAdmin::GetBlender), nullptr);
}

TEST_F(MapContents, GraphicsGoToTheActiveLayerAndAreFoundInAllVisibleOnes) {
    AddBox("land");
    const auto container = Face<IGraphicsContainer>();
    const auto nested = Graphics("nested");
    const auto active = Graphics("active");
    map_->AddLayer(Group("g", {nested}));
    map_->AddLayer(active);
    // No layer has been made active yet, so this marker goes to the map's basic graphics layer.
    // The next one goes to the active layer, and the third is put straight into the nested one.
    const auto in_basic = AddMarker(map_, {5, 5});
    map_->SetActiveGraphicsLayer(active);
    const auto in_active = AddMarker(map_, {5, 5});
    const auto in_nested = AddMarker(nested, {5, 5});
    const auto found = [&] {
        std::vector<ComPtr<IElement>> elements;
        const auto hits = Get(container, &IGraphicsContainer::LocateElementsInEnvelope, MakeEnvelope({0, 0, 10, 10}));
        while (const auto element = NextItem(hits)) elements.push_back(element);
        return elements;
    };

    // The markers share one place, so the order comes from their layers alone: the nested layer,
    // then the active one added after it, and the basic graphics last.
    EXPECT_EQ(found(), (std::vector{in_nested, in_active, in_basic}));
    active->SetVisible(VARIANT_FALSE);
    // The element lies in a layer that is not the active one, and the active one is hidden at this
    // point; the map still finds and deletes it. The second try finds nothing.
    EXPECT_OK(container->DeleteElement(in_nested));
    EXPECT_RESULT(E_FAIL, container->DeleteElement(in_nested));
    EXPECT_EQ(found(), std::vector{in_basic});
    // Only an envelope is accepted here; a polygon of rectangular shape is refused.
    EXPECT_RESULT(E_INVALIDARG,
                  container->LocateElementsInEnvelope(MakeRectangle({0, 0, 9, 9}), ComPtr<IEnumElement>().Put()));

    map_->DeleteLayer(active);
    // The map must not keep a deleted layer active, so it falls back to its basic graphics layer.
    EXPECT_EQ(ActiveLayerName(map_), "<Default>");
}

TEST_F(MapContents, EveryGraphicsCallReachesTheActiveLayerUnchanged) {
    const auto notes = Graphics("notes");
    map_->AddLayer(notes);
    map_->SetActiveGraphicsLayer(notes);
    const auto container = Face<IGraphicsContainer2>();
    const auto select = Face<IGraphicsContainerSelect>();
    const auto own_select = notes.As<IGraphicsContainerSelect>();
    const auto a = AddMarker(map_, {1, 1});
    const auto b = AddMarker(map_, {2, 2});
    // Elements by their x, bottom first, as the map walks them.
    const auto order = [&] {
        std::string text;
        // The container is its own enumerator and remembers where it stopped, so each walk starts
        // with a rewind.
        container->Reset();
        while (const auto element = NextItem(container)) {
            text += std::to_string(static_cast<int>(BoundsOf(Get(element, &IElement::GetGeometry)).XMin));
        }
        return text;
    };
    // Handed out by another layer's selection, which then lets them go.
    const auto elements_of = [](const std::vector<ComPtr<IElement>>& elements) {
        const auto scratch = Graphics("scratch").As<IGraphicsContainerSelect>();
        for (IElement* element : elements) scratch.As<IGraphicsContainer>()->AddElement(element, kOnTopOfElements);
        scratch->SelectAllElements();
        return Get(scratch, &IGraphicsContainerSelect::GetSelectedElements);
    };
    // The layer called elsewhere is gone at the end of this statement, which leaves c free to be
    // added to another container.
    const auto c = AddMarker(Graphics("elsewhere"), {3, 3});
    ASSERT_OK(container->AddElements(elements_of({c}), kOnTopOfElements));
    EXPECT_EQ(order(), "123");
    EXPECT_EQ(Get(container, &IGraphicsContainer::GetElementAt, Variant(0)), a);
    EXPECT_EQ(Get(container, &IGraphicsContainer::GetElementPosition, c), 2);

    // The moves run in turn, each on the order left by the one before. Element 1 starts at the
    // bottom of 123, goes to the top (231), back to the bottom (123), up one place (213) and down
    // again (123).
    const std::pair<HRESULT (IGraphicsContainer::*)(IElement*), const char*> moves[] = {
        {&IGraphicsContainer::RaiseToTop, "231"},
        {&IGraphicsContainer::LowerToBottom, "123"},
        {&IGraphicsContainer::Raise, "213"},
        {&IGraphicsContainer::Lower, "123"},
    };
    for (const auto& [move, expected] : moves) {
        EXPECT_OK((container.Get()->*move)(a));
        EXPECT_EQ(order(), expected);
    }
    // Position 1 is b, which leaves 13. Putting b in the place of c then gives 12.
    EXPECT_OK(container->DeleteElementAt(Variant(1)));
    EXPECT_OK(container->ReplaceElement(c, b));
    EXPECT_EQ(order(), "12");

    EXPECT_OK(select->SelectElements(elements_of({a})));
    EXPECT_OK(select->SelectElement(b));
    // Selecting b adds to the selection of a. The layer is asked as well as the map, to show that
    // the map passes the call on instead of keeping a selection of its own.
    EXPECT_EQ(Get(own_select, &IGraphicsContainerSelect::GetSelectedElementCount), 2);
    EXPECT_EQ(Get(select, &IGraphicsContainerSelect::GetSelectedElementCount), 2);
    EXPECT_EQ(Get(select, &IGraphicsContainerSelect::GetSelectedElement, 1), b);
    EXPECT_EQ(Get(select, &IGraphicsContainerSelect::GetSelectedElementPosition, 1), 1);
    EXPECT_TRUE(Get(select, &IGraphicsContainerSelect::IsElementSelected, a));
    EXPECT_OK(select->SetPrimaryElement(a));
    EXPECT_EQ(Get(own_select, &IGraphicsContainerSelect::GetPrimaryElement), a);
    EXPECT_EQ(Get(select, &IGraphicsContainerSelect::GetPrimaryElement), a);
    EXPECT_OK(select->UnselectElement(a));
    EXPECT_OK(select->UnselectElements(elements_of({b})));
    EXPECT_EQ(Get(own_select, &IGraphicsContainerSelect::GetSelectedElementCount), 0);
    EXPECT_OK(select->SelectAllElements());
    std::vector<ComPtr<IElement>> selected;
    const auto all = Get(select, &IGraphicsContainerSelect::GetSelectedElements);
    while (auto element = NextItem(all)) selected.push_back(std::move(element));
    // Selecting all hands the elements out bottom first.
    EXPECT_EQ(selected, (std::vector{a, b}));
    EXPECT_OK(select->UnselectAllElements());
    EXPECT_RESULT(E_INVALIDARG, select->UnselectElement(nullptr));

    EXPECT_OK(container->DeleteAllElements());
    // Past the end of an emptied layer the answer is null. The basic layer is checked too, since a
    // call that went there by mistake would have left an element behind.
    EXPECT_EQ(Get(notes.As<IGraphicsContainer>(), &IGraphicsContainer::GetElementAt, Variant(0)), nullptr);
    const auto basic = Get(map_, &IMap::GetBasicGraphicsLayer).As<IGraphicsContainer>();
    basic->Reset();
    EXPECT_EQ(NextItem(basic), nullptr);
}

TEST_F(MapContents, AnElementStaysWhereItIsWhenItsNewHolderRefusesIt) {
    const auto container = Face<IGraphicsContainer>();
    const auto group = Create<IGroupElement>(CLSID_GroupElement);
    container->AddElement(group.As<IElement>(), kOnTopOfElements);
    // A group cannot hold itself. ElementChanged accepts only elements that the container holds
    // directly, so its success shows that the group is still in the map.
    EXPECT_TRUE(FAILED(container->MoveElementToGroup(group.As<IElement>(), group)));
    EXPECT_OK(container->ElementChanged(group.As<IElement>()));

    const auto marker = AddMarker(map_, {1, 1});
    EXPECT_OK(container->MoveElementToGroup(marker, group));
    // The marker now belongs to the group, so the map no longer knows it as one of its own
    // elements.
    EXPECT_RESULT(E_FAIL, container->ElementChanged(marker));

    // A layer that cannot hold graphics is made active, so the map has nowhere to put an element
    // taken from the group. The move must fail before the group lets go of the marker, as the
    // count of 1 confirms.
    const auto no_container = Make<Without>(CLSID_GraphicsLayer, std::vector{IGraphicsContainer::kIid}).As<ILayer>();
    map_->AddLayer(no_container);
    map_->SetActiveGraphicsLayer(no_container);
    EXPECT_RESULT(E_FAIL, container->MoveElementFromGroup(group, marker, 0));
    EXPECT_EQ(Get(group, &IGroupElement::GetElementCount), 1);
}

TEST_F(MapContents, BarriersComeFromVisibleLayersBottomFirst) {
    AddBox("land");
    // A graphics layer with a single marker, whose weight tells later which layer a barrier came
    // from.
    const auto barrier = [](const std::string& name, int32_t weight) {
        auto layer = Graphics(name);
        AddMarker(layer, {5, 5});
        layer.As<IBarrierProvider2>()->SetBarrierWeight(weight);
        return layer;
    };
    // Its weight of 9 would pass the filter below, so it would be noticed if a hidden layer inside
    // a visible group were counted.
    const auto hidden = barrier("hidden", 9);
    hidden->SetVisible(VARIANT_FALSE);
    map_->AddLayers(Sequence({barrier("top", 7), barrier("none", 0), Group("g", {hidden, barrier("inner", 8)})}),
                    VARIANT_FALSE);

    const auto barriers = Get(map_, &IMap::GetBarriers, MakeEnvelope({0, 0, 10, 10}));
    std::vector<int32_t> weights;
    for (int32_t index = 0; index < Get(barriers, &IBarrierCollection::GetCount); ++index) {
        // Only the weight matters here; the geometry goes into a temporary and is dropped.
        const int32_t weight = Get(barriers, &IBarrierCollection::GetItem, index, ComPtr<IGeometryCollection>().Put());
        // Leaves out barriers from other layers, such as the land, and keeps the weights this test
        // looks for.
        if (weight >= 7) weights.push_back(weight);
    }
    // The group is the lowest of the layers added, so its inner 8 comes before the 7 of the top
    // one.
    EXPECT_EQ(weights, (std::vector{8, 7}));
}

TEST_F(MapContents, TheTimeExtentFollowsTheModeAndTheLayers) {
    // Adds a layer of two points, each with a date, so its time extent runs from the first date to
    // the last. The layer needs to be told which field holds the time and that time is to be used.
    const auto timed = [&](const std::string& name, const char* first, const char* last) {
        const Rows rows = {{"POINT (0 0)", first}, {"POINT (9 9)", last}};
        auto layer = MakeFeatureLayer(
            name, MakeFeatureClass(workspace_, ToUtf16(name), kWebMercator, {{u"seen", FieldType::Date}}, rows));
        layer.As<ITimeTableDefinition>()->put_StartTimeFieldName(BString(u"seen"));
        layer.As<ITimeData>()->put_UseTime(VARIANT_TRUE);
        map_->AddLayer(layer);
        return layer;
    };
    const auto time = Face<IMapTimeDisplay2>();
    // Switches the mode and gives the extent as days of January 2000. Times are counted in days,
    // with 36525 for the last day of 1999, so 36526 becomes 1.
    const auto days_in = [&](TimeExtentMode mode) {
        constexpr double kLastDayOf1999 = 36525;
        time->SetTimeExtentMode(mode);
        const auto extent = Get(time, &IMapTimeDisplay::GetTimeExtent);
        return std::pair<int, int>(Get(extent, &ITimeValue::GetStartTime) - kLastDayOf1999,
                                   Get(extent, &ITimeValue::GetEndTime) - kLastDayOf1999);
    };

    EXPECT_FALSE(Get(time, &IMapTimeDisplay::HasTimeData));
    const auto early = timed("early", "2000-01-01", "2000-01-10");
    timed("late", "2000-01-05", "2000-01-20");
    EXPECT_TRUE(Get(time, &IMapTimeDisplay::HasTimeData));

    early->SetVisible(VARIANT_FALSE);
    time->SetTimeExtentLayer(early);
    // The hidden layer counts here and stretches the extent from 1 to 20. Among visible layers
    // only the late one is left, giving 5 to 20. Named as the one layer, the early one gives 1 to
    // 10, hidden or not.
    EXPECT_EQ(days_in(TimeExtentMode::AllLayersAndTables), std::pair(1, 20));
    EXPECT_EQ(days_in(TimeExtentMode::VisibleLayers), std::pair(5, 20));
    EXPECT_EQ(days_in(TimeExtentMode::OneLayer), std::pair(1, 10));

    const auto fixed = Create<ITimeExtent>(CLSID_TimeExtent);
    // 36527 and 36528 less 36525 give days 2 and 3, whatever the layers hold.
    fixed->SetTimes(36527, 36528);
    time->SetFixedTimeExtent(fixed);
    EXPECT_EQ(days_in(TimeExtentMode::Fixed), std::pair(2, 3));

    map_->ClearLayers();
    // The fixed extent is still set, but whether there is time data depends on the layers, and
    // none are left.
    EXPECT_FALSE(Get(time, &IMapTimeDisplay::HasTimeData));
}

}  // namespace
}  // namespace oxar::test

/*
 * Selects features and graphic elements through the map and checks what ends up selected, which
 * events are sent and what the selection enumerator returns. The fixture has two feature layers,
 * one of them inside a group, with boxes whose left edges all differ, so a feature can be named by
 * that edge alone. Tests select through Select or the map itself, then read the result with
 * Selected, which walks the enumerator and compares its length with the map's own count.
 * EventRecorder shows how many announcements a step made, and the event queue shows those held
 * back.
 */
#include "oxar/suite/selection.h"
#include "oxar/carto/map_admin.h"
#include "oxar/carto/map_selection.h"
#include "oxar/suite/elements.h"
#include "oxar/suite/graphics.h"
#include "oxar/suite/selection_environment.h"
#include "support/data_fixtures.h"
#include "view_fixture.h"

namespace oxar::test {
namespace {

class Selection : public ViewTest {
protected:
    // The group goes in first and so lies below upper_. The walk starts at the top, which is why
    // upper's edges come before those of lower_ in the expected lists.
    Selection() {
        map_->AddLayer(group_);
        map_->AddLayer(upper_);
        Activate();
    }

    // Works through a fresh environment each time, so the method of one call doesn't leak into the
    // next.
    void Select(const WKSEnvelope& box, SelectionMethod method = SelectionMethod::New,
                VARIANT_BOOL just_one = VARIANT_FALSE) {
        const auto environment = Create<ISelectionEnvironment>(CLSID_SelectionEnvironment);
        environment->SetSelectionMethod(method);
        EXPECT_OK(map_->SelectByShape(MakeEnvelope(box), environment, just_one));
    }

    ComPtr<IEnumFeature> Features() const { return Get(map_, &IMap::GetFeatureSelection).As<IEnumFeature>(); }

    /// The left edges of the selected features, in the order of the map's walk.
    std::vector<double> Selected() const {
        std::vector<double> edges;
        const auto features = Features();
        // NextItem gives an empty pointer at the end of the walk, which ends the loop.
        while (const auto feature = NextItem(features))
            edges.push_back(BoundsOf(Get(feature, &IFeature::GetShape)).XMin);
        EXPECT_EQ(Get(map_, &IMap::GetSelectionCount), edges.size());
        return edges;
    }

    ComPtr<ILayer> upper_ = Boxes("upper", kRed, {{10, 10, 20, 20}, {30, 10, 40, 20}, {50, 10, 60, 20}});
    ComPtr<ILayer> lower_ = Boxes("lower", kBlue, {{11, 10, 21, 20}, {31, 10, 41, 20}});
    // Built from lower_, so it has to be declared after it: members are initialised in the order
    // of their declaration.
    ComPtr<ILayer> group_ = MakeLayer(CLSID_GroupLayer, "group", {lower_});
};

using Edges = std::vector<double>;

TEST_F(Selection, ByShapeGoesThroughAllLayersAndIsAnnouncedOnce) {
    EventRecorder events(map_);
    Select(kWindowExtent);
    // Two layers gain features here, one through its group, yet only one event is announced.
    EXPECT_EQ(Selected(), (Edges{10, 30, 50, 11, 31}));
    EXPECT_EQ(events.Take(), Texts{"selection"});

    // The box ends at x 25 and so covers only the boxes starting at 10 and 11. Taking them away
    // leaves 30, 50 and 31.
    Select({0, 0, 25, 100}, SelectionMethod::Subtract);
    EXPECT_EQ(Selected(), (Edges{30, 50, 31}));
    // Both 10 and 11 are in the box, but with just_one the walk stops at the first hit, which is
    // in the upper layer.
    Select({0, 0, 25, 100}, SelectionMethod::New, VARIANT_TRUE);
    EXPECT_EQ(Selected(), Edges{10});

    // Drops the events of the two selections above, so that the one from ClearSelection is seen
    // alone.
    events.Take();
    EXPECT_OK(map_->ClearSelection());
    EXPECT_EQ(Selected(), Edges{});
    EXPECT_EQ(events.Take(), Texts{"selection"});
    EXPECT_RESULT(E_POINTER, map_->SelectByShape(nullptr, nullptr, VARIANT_FALSE));
}

TEST_F(Selection, LayersOutOfReachLoseTheirsOnlyToANewSelection) {
    Select({0, 0, 25, 100});
    group_->SetVisible(VARIANT_FALSE);
    // The box covers 30 in the visible layer and 31 in the hidden group. Only 30 is added, while
    // the hidden layer keeps its earlier 11.
    Select({25, 0, 45, 100}, SelectionMethod::Add);
    EXPECT_EQ(Selected(), (Edges{10, 30, 11}));

    upper_.As<IFeatureLayer>()->SetSelectable(VARIANT_FALSE);
    // A new selection clears both layers, the hidden one and the one that is no longer selectable,
    // and finds nothing to put in their place.
    Select(kWindowExtent);
    EXPECT_EQ(Selected(), Edges{});
}

TEST_F(Selection, OfOneFeatureNeverStrandsAnEvent) {
    // Feature 2 is the second box of lower_, with its left edge at 31.
    const auto feature =
        Get(Get(lower_.As<IFeatureLayer>(), &IFeatureLayer::GetFeatureClass), &IFeatureClass::GetFeature, 2);
    EventRecorder events(map_);
    // A group has no features of its own, so the call fails. It still announces the selection, and
    // the queue must be empty afterwards.
    EXPECT_RESULT(E_FAIL, map_->SelectFeature(group_, feature));
    EXPECT_EQ(events.Take(), Texts{"selection"}) << "the features have become the view's selection";
    EXPECT_EQ(Get(Face<IMapEventSource>(), &IMapEventSource::GetQueuedEventCount), 0);

    EXPECT_RESULT(E_POINTER, map_->SelectFeature(lower_, nullptr));
    // A feature layer without a class cannot hold the feature. This failure, like the one for a
    // null feature, comes without an event.
    EXPECT_TRUE(FAILED(map_->SelectFeature(Create<ILayer>(CLSID_FeatureLayer), feature)));
    EXPECT_EQ(events.Take(), Texts{});

    // VARIANT_TRUE holds events back and VARIANT_FALSE lets them go, so the selection below is
    // announced only at the second call.
    map_->FlushQueuedEvents(VARIANT_TRUE);
    EXPECT_OK(map_->SelectFeature(lower_, feature));
    EXPECT_EQ(events.Take(), Texts{});
    map_->FlushQueuedEvents(VARIANT_FALSE);
    EXPECT_EQ(events.Take(), Texts{"selection"});
    EXPECT_EQ(Selected(), Edges{31});
}

TEST_F(Selection, EnumeratorFetchesAllFieldsOnRequestAndEndsWithTheMap) {
    // A layer without data on top of the others: the walk meets it first and has to step over it.
    map_->AddLayer(Create<ILayer>(CLSID_FeatureLayer));
    Select({0, 0, 25, 100});
    // Fetches the enumerator anew at each call and reads the name of its first feature, which
    // shows whether that field was filled.
    const auto name_of_first = [&] {
        const auto name_field =
            Get(Get(upper_.As<IFeatureLayer>(), &IFeatureLayer::GetFeatureClass), &IClass::FindField, BString(u"name"));
        return ToUtf8(Get(NextItem(Features()), &IRow::GetValue, name_field).ToText());
    };
    // Without the request for all fields the name comes back empty, although the row has one.
    EXPECT_EQ(name_of_first(), "");
    const auto features = Features();
    features.As<IEnumFeatureSetup>()->SetAllFields(VARIANT_TRUE);
    // The getter answers 1 and not the VARIANT_TRUE (-1) that was set. The setting also holds for
    // the enumerator fetched on the next line.
    EXPECT_EQ(Get(features.As<IEnumFeatureSetup>(), &IEnumFeatureSetup::GetAllFields), 1);
    EXPECT_EQ(name_of_first(), "upper");
    EXPECT_TRUE(Get(features.As<ISelection>(), &ISelection::HasSelection));

    // Gives up the view and the map while the enumerator is still held. It must then behave as one
    // with nothing selected and not reach for the map.
    view_.Reset();
    map_.Reset();
    ComPtr<IFeature> feature;
    EXPECT_RESULT(S_FALSE, features->Next(feature.Put()));
    EXPECT_FALSE(Get(features.As<ISelection>(), &ISelection::HasSelection));
}

TEST_F(Selection, EnumeratorStaysAtItsEndUntilResetAndOffersNoCommands) {
    Select(kWindowExtent);
    const auto features = Features();
    for (int fetched = 0; fetched < 5; ++fetched) EXPECT_TRUE(NextItem(features));
    // A layer added after the walk has ended must not bring the enumerator back to life; only
    // Reset does.
    map_->AddLayer(Boxes("late", kGreen, {{70, 10, 80, 20}}));
    ComPtr<IFeature> feature;
    EXPECT_RESULT(S_FALSE, features->Next(feature.Put()));
    EXPECT_RESULT(S_FALSE, features->Next(feature.Put()));
    EXPECT_RESULT(E_POINTER, features->Next(nullptr));
    features->Reset();
    EXPECT_EQ(BoundsOf(Get(NextItem(features), &IFeature::GetShape)).XMin, 10);

    const auto setup = features.As<IEnumFeatureSetup>();
    // VARIANT_TRUE is -1, so a plain 1 counts as no.
    setup->SetAllFields(1);
    EXPECT_EQ(Get(setup, &IEnumFeatureSetup::GetAllFields), 0) << "only VARIANT_TRUE asks for all fields";
    setup->SetSearchFlag(VARIANT_TRUE);
    EXPECT_EQ(Get(setup, &IEnumFeatureSetup::GetSearchFlag), VARIANT_TRUE);

    const auto selection = features.As<ISelection>();
    for (const auto query :
         {&ISelection::CanClear, &ISelection::CanSelectAll, &ISelection::CanInvert, &ISelection::CanDelete}) {
        // Starts as true, so the check fails if the query returns without writing its answer.
        VARIANT_BOOL can = VARIANT_TRUE;
        EXPECT_OK((selection.Get()->*query)(&can));
        EXPECT_EQ(can, VARIANT_FALSE);
        EXPECT_RESULT(E_POINTER, (selection.Get()->*query)(nullptr));
    }
    // The commands report success but change nothing, as the full list of edges at the end of the
    // test shows.
    for (const auto command : {&ISelection::Clear, &ISelection::SelectAll, &ISelection::Invert, &ISelection::Delete})
        EXPECT_OK((selection.Get()->*command)());
    EXPECT_RESULT(E_NOTIMPL, selection->Duplicate());
    EXPECT_RESULT(E_POINTER, selection->Draw(nullptr, nullptr));
    EXPECT_OK(selection->Draw(Screen(), nullptr));
    EXPECT_EQ(Selected(), (Edges{10, 30, 50, 11, 31})) << "the layers keep their selections";
}

TEST_F(Selection, ReplacingTheViewsSelectionQueuesOneEvent) {
    const auto elements = Get(Face<IViewManager>(), &IViewManager::GetCurrentElementSelection);
    // With events held back from here on, the queue itself can be counted.
    map_->FlushQueuedEvents(VARIANT_TRUE);
    EXPECT_RESULT(E_INVALIDARG, view_->SetWatchedViewObject(nullptr));
    EXPECT_OK(view_->SetWatchedViewObject(elements));
    // Setting the same object a second time adds nothing to the queue, and neither does the
    // refused null before it.
    EXPECT_OK(view_->SetWatchedViewObject(elements));

    const auto queue = Face<IMapEventSource>();
    EXPECT_EQ(Get(queue, &IMapEventSource::GetQueuedEventCount), 1);
    EXPECT_EQ(static_cast<int>(Get(queue, &IMapEventSource::GetQueuedEventId, 0)), 19);
}

TEST_F(Selection, ElementsAreUnselectedWhenAnotherLayerBecomesActive) {
    const auto element = Create<IElement>(CLSID_RectangleElement);
    element->SetGeometry(MakeEnvelope({80, 40, 140, 60}));
    Face<IGraphicsContainer>()->AddElement(element, kOnTopOfElements);
    const auto basic = Get(map_, &IMap::GetBasicGraphicsLayer);
    const auto selected_count = [&] {
        return Get(basic.As<IGraphicsContainerSelect>(), &IGraphicsContainerSelect::GetSelectedElementCount);
    };

    Face<IGraphicsContainerSelect>()->SelectElement(element);
    // The basic layer is already the active one, so this is no change and the element stays
    // selected.
    EXPECT_OK(map_->SetActiveGraphicsLayer(basic.As<ILayer>()));
    EXPECT_EQ(selected_count(), 1);

    // The call succeeds and drops the selected elements, even though the group is not taken as the
    // active layer.
    EXPECT_OK(map_->SetActiveGraphicsLayer(group_));
    EXPECT_EQ(selected_count(), 0);
    EXPECT_TRUE(SameObject(Get(map_, &IMap::QueryActiveGraphicsLayer), basic)) << "a group takes no graphics";
}

TEST_F(Selection, ByShapeAtAScaleOrOnADisplayLeavesLayersOutsideTheirRangeOut) {
    lower_->SetUpperScaleLimit(Get(map_, &IMap::GetMapScale) * 2);
    const auto shape = MakeEnvelope(kWindowExtent);
    const auto admin = Face<IMapPrivate>();
    // Four times the present scale lies beyond the limit of twice that scale, so lower_ is left
    // out without the view itself being zoomed.
    EXPECT_OK(admin->SelectByShapeAtScale(shape, nullptr, VARIANT_FALSE, Get(map_, &IMap::GetMapScale) * 4));
    EXPECT_EQ(Selected(), (Edges{10, 30, 50}));

    // The display still shows the present scale, which is within the limit, so both layers take
    // part.
    EXPECT_OK(admin->SelectByShapeOnDisplay(Screen(), shape, nullptr, VARIANT_FALSE));
    EXPECT_EQ(Selected(), (Edges{10, 30, 50, 11, 31}));
    EXPECT_OK(admin->SelectByShapeAtScale(shape, nullptr, VARIANT_TRUE, 0));
    EXPECT_EQ(Selected(), Edges{10}) << "a scale of 0 shows every layer";
    EXPECT_RESULT(E_POINTER, admin->SelectByShapeOnDisplay(Screen(), nullptr, nullptr, VARIANT_FALSE));
}

TEST_F(Selection, AHostMayPutAnotherFeatureSelection) {
    // There is no watched object until something is selected; from then on it is the map's feature
    // selection.
    EXPECT_FALSE(Get(view_, &IActiveView::GetWatchedViewObject));
    Select(kWindowExtent);
    const auto own = Get(map_, &IMap::GetFeatureSelection);
    EXPECT_TRUE(SameObject(Get(view_, &IActiveView::GetWatchedViewObject), own));

    const auto other = Create<ISelection>(CLSID_ElementSelection);
    EXPECT_RESULT(E_POINTER, map_->SetFeatureSelection(nullptr));
    // Any selection object will do, even one meant for elements.
    EXPECT_OK(map_->SetFeatureSelection(other));
    EXPECT_TRUE(SameObject(Get(map_, &IMap::GetFeatureSelection), other));
    EXPECT_OK(map_->SetFeatureSelection(own));
    // The five features are still there after the exchange, because the layers hold them and the
    // selection object only walks them.
    EXPECT_EQ(Selected().size(), 5U);
}

/// Listens for a change of the layer that takes new graphics.
struct ActiveLayerListener final : CountedObject<IMapEvents2> {
    HRESULT OnClassChanged(IUnknown*, IUnknown*) override { return S_OK; }
    // Keeps the pairs in the order of the calls, so a test can check both the number of changes
    // and their direction.
    HRESULT OnActiveGraphicsLayerChanged(IGraphicsLayer* former, IGraphicsLayer* current) override {
        changes.emplace_back(former, current);
        return S_OK;
    }
    std::vector<std::pair<ComPtr<IGraphicsLayer>, ComPtr<IGraphicsLayer>>> changes;
};

TEST_F(Selection, SelectedElementsMoveToTheNewActiveGraphicsLayer) {
    const auto element = Create<IElement>(CLSID_RectangleElement);
    element->SetGeometry(MakeEnvelope({80, 40, 140, 60}));
    Face<IGraphicsContainer>()->AddElement(element, kOnTopOfElements);
    Face<IGraphicsContainerSelect>()->SelectElement(element);
    const auto basic = Get(map_, &IMap::GetBasicGraphicsLayer);
    const auto notes = Create<IGraphicsLayer>(CLSID_GraphicsLayer);
    map_->AddLayer(notes.As<ILayer>());
    notes.As<IGraphicsContainer>()->AddElement(element, kOnTopOfElements);  // a layer selects only what it holds
    const auto listener = Make<ActiveLayerListener>();
    DWORD cookie = 0;
    const auto point =
        Get(Face<IConnectionPointContainer>(), &IConnectionPointContainer::FindConnectionPoint, IMapEvents2::kIid);
    // Listening starts only now, after the layer has been added and the element selected, so only
    // the calls below are recorded. The cookie is needed to end it.
    point->Advise(listener->AsUnknown(), &cookie);

    // The refused null must not reach the listener, which is to hold exactly one change
    // afterwards.
    EXPECT_RESULT(E_POINTER, map_->SetActiveGraphicsLayer(nullptr));
    EXPECT_OK(map_->SetActiveGraphicsLayer(notes.As<ILayer>()));
    const auto selected_in = [](IGraphicsLayer* layer) {
        return Get(As<IGraphicsContainerSelect>(layer), &IGraphicsContainerSelect::GetSelectedElementCount);
    };
    // The selection has moved and was not copied: it leaves the former layer as it appears in the
    // new one.
    EXPECT_EQ(selected_in(basic), 0);
    EXPECT_EQ(selected_in(notes), 1);
    // An assertion that ends the test, because the lines below read the first entry and there may
    // be none.
    ASSERT_EQ(listener->changes.size(), 1U);
    EXPECT_TRUE(SameObject(listener->changes[0].first, basic));
    EXPECT_TRUE(SameObject(listener->changes[0].second, notes));
    EXPECT_TRUE(SameObject(Get(map_, &IMap::QueryActiveGraphicsLayer), notes));
    point->Unadvise(cookie);
}

}  // namespace
}  // namespace oxar::test

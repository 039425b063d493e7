/// How a legend's list of items follows its user and its map.

#include <cstdlib>
#include <optional>
#include <string>

#include "foreign_item.h"
#include "oxar/com/scope.h"
#include "platform/kernos/activation.h"
#include "support/value_checks.h"

namespace oxar::test {
namespace {

class LegendItems : public LegendTest {
protected:
    Texts Listed() const { return ItemLayers(legend_); }
    ComPtr<ILegendItem> ItemFor(ILayer* layer) { return Get(legend_, &ILegend2::CreateItem, layer); }
    // Fires the event by its number with an empty argument, without any change to the map itself.
    void Raise(int32_t id) { Face<IMapEventSource>()->FireMapEvent(MapEventId{id}, Variant()); }
};

TEST(Legend, StartsEmptyAndReadsInTheUsersDirection) {
    const auto legend = Create<ILegend3>(CLSID_Legend);
    EXPECT_EQ(Get(legend, &ILegend::GetTitle), BString(u"Legend"));
    EXPECT_EQ(Get(legend, &IMapSurround::GetName), BString(u"Legend"));
    EXPECT_EQ(Get(legend, &ILegend::GetItemCount), 0);
    for (const auto getter : {&ILegend::GetAddsNewLayers, &ILegend::GetFollowsLayerOrder,
                              &ILegend::GetVisibleLayersOnly, &ILegend::GetFlowsLeftToRight})
        EXPECT_EQ(Get(legend, getter), VARIANT_TRUE);
    for (const auto getter : {&ILegend3::GetReflowsColumns, &ILegend3::GetShrinksContents, &ILegend3::GetCanReflow})
        EXPECT_EQ(Get(legend, getter), VARIANT_TRUE);
    EXPECT_EQ(Get(legend, &ILegend2::GetUsesReferenceScale), VARIANT_FALSE);
    EXPECT_EQ(Get(legend, &ILegend3::GetFitsFrame), VARIANT_FALSE);
    EXPECT_EQ(Get(legend, &ILegend3::GetMinimumFontSize), 4);
    EXPECT_EQ(Get(legend.As<IMapSurroundOverflow>(), &IMapSurroundOverflow::GetOverflow), VARIANT_FALSE);
    legend->SetFlowsLeftToRight(VARIANT_FALSE);
    EXPECT_EQ(Get(legend.As<IReadingDirection>(), &IReadingDirection::GetRightToLeft), VARIANT_TRUE);

    // The value is copied because setenv may invalidate the pointer from getenv. The optional
    // tells an unset variable from an empty one, and the guard restores either state however the
    // test ends.
    const char* former = std::getenv("LC_ALL");
    const ScopeExit back([kept = former ? std::optional<std::string>(former) : std::nullopt] {
        kept ? setenv("LC_ALL", kept->c_str(), 1) : unsetenv("LC_ALL");
    });
    setenv("LC_ALL", "he_IL.UTF-8", 1);
    // The direction is taken from the locale when a legend is created, so this needs a new object.
    EXPECT_EQ(Get(Create<ILegend>(CLSID_Legend), &ILegend::GetFlowsLeftToRight), VARIANT_FALSE);
}

TEST_F(LegendItems, AreEditedByIndex) {
    // Otherwise each AddBox below would put an item in the list by itself.
    legend_->SetAddsNewLayers(VARIANT_FALSE);
    SurroundRecorder events(legend_);
    const auto a = AddBox("a"), b = AddBox("b"), c = AddBox("c");
    EXPECT_OK(legend_->SetFormat(Format()));
    EXPECT_EQ(events.Take(), Texts{});

    // An index outside the list appends: 7 gives {a}, then -1 gives {a, b}. Index 1 puts c between
    // them, and removing index 3 from a list of three succeeds without effect.
    EXPECT_OK(legend_->InsertItem(7, ItemFor(a)));
    EXPECT_OK(legend_->InsertItem(-1, ItemFor(b)));
    EXPECT_OK(legend_->InsertItem(1, ItemFor(c)));
    EXPECT_OK(legend_->RemoveItem(3));
    EXPECT_EQ(Listed(), (Texts{"a", "c", "b"}));
    // Four calls give four events, although the last one removed nothing.
    EXPECT_EQ(events.Take().size(), 4U);

    ComPtr<ILegendItem> item;
    EXPECT_RESULT(E_INVALIDARG, legend_->GetItem(3, item.Put()));
    EXPECT_RESULT(E_INVALIDARG, legend_->CreateItem(nullptr, item.Put()));
    EXPECT_RESULT(E_POINTER, legend_->AddItem(nullptr));
    EXPECT_RESULT(E_INVALIDARG, legend_->SetFormat(nullptr));
    // A group layer gets no item of its own: the call succeeds and hands back null.
    EXPECT_OK(legend_->CreateItem(MakeLayer(CLSID_GroupLayer, "group"), item.Put()));
    EXPECT_EQ(item, nullptr);
}

TEST_F(LegendItems, ComeFromTheirCategoryAndTakeAfterTheFirst) {
    const auto listed = CategoryMgr(CATID_LegendItems).CreateNext<IPersist>();
    EXPECT_TRUE(Get(listed, &IPersist::GetClassID) == CLSID_DefaultLegendItem);

    AddBox("plain");
    Item(0)->SetHeadingSymbol(MakeTextSymbol(kBlack, 6));
    AddClassified("land", 2);
    const auto lines = Lines();
    // The new item on top takes the heading size 6 from the item that was first. Its name gets the
    // size midway between title and heading, (14 + 6) / 2 = 10, where a default heading of 10
    // gives 12.
    EXPECT_EQ(lines[1].text_size, (14 + 6) / 2);
    EXPECT_EQ(lines[2].text_size, 6);
}

TEST_F(LegendItems, FollowAddedMovedAndDeletedLayers) {
    const auto a = AddBox("a");
    const auto group = MakeLayer(CLSID_GroupLayer, "group", {Box("b"), Box("c")});
    map_->AddLayer(group);
    const auto d = AddBox("d");
    // The group is replaced by its members in their own order, at the place where the group stands
    // in the map. New layers go on top, hence d first.
    EXPECT_EQ(Shown(), (Texts{"Legend", "d", "b", "c", "a"}));

    map_->MoveLayer(a, 0);
    EXPECT_EQ(Shown(), (Texts{"Legend", "a", "d", "b", "c"}));
    map_->DeleteLayer(group);
    EXPECT_EQ(Shown(), (Texts{"Legend", "a", "d"}));

    legend_->SetFollowsLayerOrder(VARIANT_FALSE);
    // With order following off, d moves to the top of the map while the list keeps a before d.
    map_->MoveLayer(d, 0);
    EXPECT_EQ(Listed(), (Texts{"a", "d"}));
}

TEST_F(LegendItems, ChangeOnceForABatchAndBearHearingItTwice) {
    SurroundRecorder events(legend_);
    map_->FlushQueuedEvents(VARIANT_TRUE);
    for (const char* name : {"a", "b", "c"}) AddBox(name);
    // While the map queues its events the legend hears nothing. Releasing the queue brings all
    // three layers in with a single change event.
    EXPECT_EQ(Listed(), Texts{});
    map_->FlushQueuedEvents(VARIANT_FALSE);
    EXPECT_EQ(Listed(), (Texts{"c", "b", "a"}));
    EXPECT_EQ(events.Take().size(), 1U);

    map_->FlushQueuedEvents(VARIANT_TRUE);
    // This extra event inside the batch makes the legend go through the layers once more than
    // needed. Layer d must still get one item, not two.
    Raise(0);
    AddBox("d");
    map_->FlushQueuedEvents(VARIANT_FALSE);
    EXPECT_EQ(Listed(), (Texts{"d", "c", "b", "a"}));
}

TEST_F(LegendItems, OfOneLayerStayTogetherThroughAReorder) {
    const auto a = AddBox("a");
    AddBox("b");
    // Layer b lies on top, so item 1 belongs to a. The list becomes {b, a, a, stranger} before the
    // move.
    const auto first = Item(1), second = ItemFor(a);
    legend_->AddItem(second);
    legend_->AddItem(ItemFor(Box("stranger")));
    map_->MoveLayer(a, 0);
    // The reorder moves both items of a together, in their former order, and drops the item whose
    // layer is not in the map. The checks below show that the same objects were moved, not made
    // anew.
    EXPECT_EQ(Listed(), (Texts{"a", "a", "b"}));
    EXPECT_EQ(Item(0), first);
    EXPECT_EQ(Item(1), second);
}

TEST_F(LegendItems, AreRenewedByEventsThatMayHaveChangedTheirLayers) {
    const auto layer = AddBox("a");
    for (const int32_t id : {-1, 0, 1, 2, 3, 4, 5, 6, 7, 8, 10, 14, 19, 25}) {
        const auto item = Make<ForeignItem<>>(layer);
        // The item now denies that it suits its layer, so a legend that checks its items has to
        // replace it with a new one for the same layer.
        item->accepts = false;
        legend_->ClearItems();
        legend_->AddItem(item);
        Raise(id);
        // Of the numbers tried, -1, 0, 1, 3, 4, 5 and 25 lead to a replacement; 2 and the others
        // leave the item alone. The list names "a" in both cases.
        EXPECT_EQ(!SameObject(Item(0), item), (id <= 5 && id != 2) || id == 25) << id;
        EXPECT_EQ(Listed(), Texts{"a"});
    }
}

TEST_F(LegendItems, ShowOnlyVisibleLayersUnlessToldOtherwise) {
    AddBox("a");
    const auto hidden = AddBox("b");
    EXPECT_EQ(Shown(), (Texts{"Legend", "b", "a"}));
    hidden->SetVisible(VARIANT_FALSE);
    // The visibility was set on the layer itself, so the map's event is raised by hand to tell the
    // legend.
    Raise(static_cast<int32_t>(MapEventId::LayerVisibilityChanged));
    EXPECT_EQ(Shown(), (Texts{"Legend", "a"}));

    legend_->SetVisibleLayersOnly(VARIANT_FALSE);
    legend_->Invalidate();
    EXPECT_EQ(Shown(), (Texts{"Legend", "b", "a"}));
}

TEST_F(LegendItems, MoveToTheSameLayersOfACopyOfTheMapAndAreReplacedInAnyOther) {
    // Twins that differ in nothing but their identity.
    const auto upper = AddBox("twin");
    map_->AddLayer(ObjectFromBytes(BytesOfObject(upper)).As<ILayer>());
    const auto kept = Item(1);
    // An item without a layer has no counterpart in the copy, so it is gone after the change of
    // map.
    legend_->AddItem(Create<ILegendItem>(CLSID_DefaultLegendItem));

    const auto copy = Create<IMap>(CLSID_Map);
    ASSERT_OK(LoadBytes(copy, SaveBytes(map_)));
    // The twins have equal contents, so items can be matched to the copied layers only by
    // position. Item 1 must survive as the same object and point at layer 1 of the copy, not at
    // layer 0.
    legend_->SetMap(copy);
    ASSERT_EQ(Listed(), (Texts{"twin", "twin"}));
    EXPECT_EQ(Item(1), kept);
    for (const int32_t index : {0, 1})
        EXPECT_TRUE(SameObject(Get(Item(index), &ILegendItem::GetLayer), Get(copy, &IMap::GetLayer, index)));

    const auto other = Create<IMap>(CLSID_Map);
    other->AddLayer(Box("other"));
    legend_->SetMap(other);
    // This layer goes into the first map, which the legend has left, so the list must not change.
    AddBox("unheard");
    EXPECT_EQ(Listed(), Texts{"other"});
}

TEST_F(LegendItems, GetTheirOwnLayersBackAfterDetachingInAMixedList) {
    AddBox("a");
    AddBox("b");
    // The list is {b, a} at first. The two insertions make it {foreign, b, -, a}, where "-" stands
    // for an item without a layer.
    legend_->InsertItem(0, Make<ForeignItem<>>(Box("foreign")));
    legend_->InsertItem(2, Create<ILegendItem>(CLSID_DefaultLegendItem));
    const auto admin = legend_.As<IMapSurroundAdmin>();
    const auto references = Get(admin, &IMapSurroundAdmin::DetachReferences);
    // Detaching clears the layers of the legend's own kind of item, while the foreign item keeps
    // its layer.
    EXPECT_EQ(Listed(), (Texts{"foreign", "-", "-", "-"}));
    EXPECT_OK(admin->ReattachReferences(references));
    AddBox("c");
    // Each layer returns to the item it came from, and the item that had none stays without one.
    // Adding c puts it on top and leaves the foreign and the empty item in place.
    EXPECT_EQ(Listed(), (Texts{"c", "foreign", "b", "-", "a"}));
}

TEST_F(LegendItems, OutliveTheirMap) {
    AddBox("a");
    legend_ = CloneOf(legend_);
    view_.Reset();
    map_.Reset();
    // The legend must not keep its map alive: once the last outside references are released it
    // reports no map. Its item still holds the layer, so the contents can be drawn.
    EXPECT_EQ(Get(legend_, &ILegend::GetMap), nullptr);
    EXPECT_EQ(Shown(), (Texts{"Legend", "a"}));
}

TEST_F(LegendItems, StayAsTheyAreWhileTheMapIsRedrawnOrReprojected) {
    AddBox("a");
    AddBox("b");
    SurroundRecorder events(legend_);
    // The steps from here on redraw the map, reproject it, change the resolution and draw to
    // another device. None of them alters the layers, so no event may come and the list must stay.
    EXPECT_OK(view_->PartialRefresh(ViewPhase::Geography, nullptr, nullptr));
    EXPECT_OK(view_->RefreshAll());
    EXPECT_OK(map_->SetSpatialReference(MakeSpatialReference(4326)));
    EXPECT_OK(Screen()->SetResolution(192));
    Sheet window(120, 60);
    const RECT frame{0, 0, 120, 60};
    EXPECT_OK(view_->Output(ToOleHandle(window.Bitmap().CreateDCW()), 96, &frame, nullptr, nullptr));
    EXPECT_EQ(events.Take(), Texts{});
    EXPECT_EQ(Listed(), (Texts{"b", "a"}));
}

TEST(Legend, KeepsItsProportionsUnlessItFitsItsFrame) {
    const auto legend = Create<ILegend3>(CLSID_Legend);
    const auto bounds = legend.As<IBoundsProperties>();
    // The call succeeds but has no effect, since the answer follows from whether the legend fits
    // its frame.
    EXPECT_OK(bounds->SetKeepsProportions(VARIANT_FALSE));
    EXPECT_EQ(Get(bounds, &IBoundsProperties::GetKeepsProportions), VARIANT_TRUE);
    legend->SetFitsFrame(VARIANT_TRUE);
    EXPECT_EQ(Get(bounds, &IBoundsProperties::GetKeepsProportions), VARIANT_FALSE);
    legend->SetFitsFrame(VARIANT_FALSE);
    EXPECT_EQ(Get(bounds, &IBoundsProperties::GetKeepsProportions), VARIANT_TRUE);
}

TEST_F(LegendItems, AreOutOfDateOnlyWhenAZoomChangesTheScaleRatio) {
    AddBox("a");
    SurroundRecorder events(legend_);
    // Without a reference scale there is no ratio to change, so this zoom goes unnoticed.
    map_->SetMapScale(5000);
    EXPECT_EQ(events.Take(), Texts{});
    map_->SetReferenceScale(10000);
    map_->SetMapScale(20000);
    EXPECT_NE(events.Take(), Texts{});
    // The ratio changes by only one part in two million, which counts as no change.
    map_->SetMapScale(20000.01);
    EXPECT_EQ(events.Take(), Texts{});
}

TEST_F(LegendItems, OfALegendOutsideTheMapGoWithItsContentsAndAreOutOfDateWhenTheFrameResizesTheScale) {
    // A legend bound to the map but not in its list of surrounds, as on a page, stays bound through a clearing.
    const auto legend = Create<ILegend3>(CLSID_Legend);
    EXPECT_OK(legend->SetMap(map_));
    AddBox("a");
    AddBox("b");
    EXPECT_EQ(ItemLayers(legend), (Texts{"b", "a"}));
    SurroundRecorder events(legend);
    // Clearing the view takes away the layers and with them the items, but the legend stays bound
    // to the same map.
    EXPECT_OK(view_->ClearView());
    EXPECT_EQ(ItemLayers(legend), Texts{});
    EXPECT_NE(events.Take(), Texts{});
    EXPECT_EQ(Get(legend, &ILegend::GetMap), map_);

    // A wider window at the same extent shows the map at another scale, and so at another reference-scale ratio.
    map_->SetReferenceScale(10000);
    // Empties the recorder, so that the next check sees only what the resize causes.
    events.Take();
    const RECT wider{0, 0, 768, 192};
    EXPECT_OK(Screen()->SetDeviceFrame(&wider));
    EXPECT_NE(events.Take(), Texts{});
    // The same frame again leaves the scale as it is, so nothing is announced.
    EXPECT_OK(Screen()->SetDeviceFrame(&wider));
    EXPECT_EQ(events.Take(), Texts{});
}

}  // namespace
}  // namespace oxar::test

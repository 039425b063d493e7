/*
 * Checks how layers are added, inserted, moved, deleted, enumerated and shown, both at the top
 * level of the map and inside groups. Most tests compare the tree of names, top layer first and
 * members in brackets, with the events that a recorder heard. Layers are changed through IMap or
 * through IMapLayers2, two interfaces of the same map. The LayerGroups tests run twice, with a
 * group that can insert at a position and with one that cannot, and expect the same results of
 * both.
 */
#include "arrangements.h"
#include "oxar/carto/map_admin.h"
#include "oxar/suite/basemap_layers.h"
#include "oxar/suite/layer_options.h"
#include "stand_ins.h"

namespace oxar::test {
namespace {

class LayerList : public MapTest {
protected:
    ComPtr<IMapLayers2> layers_ = Face<IMapLayers2>();
};

// The list grows from "b a" to "b a c d", then to "b e f a c d" by the insertion at 1. Position 99
// is beyond the end and means the end, and a layer that is already in the map may be added again.
TEST_F(LayerList, OneLayerGoesOnTopButSeveralGoBelow) {
    EventRecorder events(map_);
    const auto a = AddBox("a");
    AddBox("b");
    EXPECT_OK(map_->AddLayers(Sequence({Box("c"), Box("d")}), VARIANT_FALSE));
    EXPECT_OK(layers_->InsertLayers(Sequence({Box("e"), Box("f")}), VARIANT_FALSE, 1));
    EXPECT_OK(layers_->InsertLayer(a, VARIANT_FALSE, 99));

    EXPECT_EQ(LayerTree(map_), "b e f a c d a");
    // The first layer in the empty map also brings a change of spatial reference, which is heard
    // once and before the layer's own event.
    EXPECT_EQ(events.Take(),
              (Texts{"reference", "added a", "added b", "added c", "added d", "added e", "added f", "added a"}));
}

// The results differ by kind: a missing layer or sequence is E_POINTER at the top level but
// E_INVALIDARG for a group, and deleting what is not there is S_FALSE, not a failure. No refused
// call may change the tree or raise an event.
TEST_F(LayerList, RefusesWhatIsNoLayerOfIts) {
    const auto inner = Box("inner");
    const auto group = Group("g", {inner});
    map_->AddLayer(group);
    EventRecorder events(map_);
    ComPtr<ILayer> layer;

    EXPECT_RESULT(E_POINTER, map_->AddLayer(nullptr));
    EXPECT_RESULT(E_POINTER, map_->AddLayers(nullptr, VARIANT_FALSE));
    EXPECT_RESULT(E_POINTER, layers_->InsertLayer(nullptr, VARIANT_FALSE, 0));
    EXPECT_RESULT(E_INVALIDARG, layers_->InsertLayerInGroup(group, nullptr, VARIANT_FALSE, 0));
    EXPECT_RESULT(E_INVALIDARG, layers_->InsertLayerInGroup(Group("stranger"), inner, VARIANT_FALSE, 0));
    EXPECT_RESULT(S_FALSE, map_->DeleteLayer(nullptr));
    EXPECT_RESULT(S_FALSE, map_->DeleteLayer(Box("stranger")));
    // MoveLayer works on the top level alone, so a member of a group is refused.
    EXPECT_RESULT(E_INVALIDARG, map_->MoveLayer(inner, 0));
    EXPECT_RESULT(E_INVALIDARG, map_->GetLayer(-1, layer.Put()));
    EXPECT_RESULT(E_INVALIDARG, map_->GetLayer(1, layer.Put()));
    EXPECT_EQ(LayerTree(map_), "g(inner)");
    EXPECT_EQ(events.Take(), Texts{});
}

TEST_F(LayerList, AnnouncesOnlyTheLayersThatWereLeftInAnEnumeration) {
    AddBox("base");
    const auto sequence = Sequence({Box("read"), Box("left")});
    // Moves the enumeration past its first layer. The map goes on from there and does not reset
    // it, so "read" is neither added nor announced.
    NextItem(sequence);
    EventRecorder events(map_);
    map_->AddLayers(sequence, VARIANT_FALSE);
    EXPECT_EQ(LayerTree(map_), "base left");
    EXPECT_EQ(events.Take(), Texts{"added left"});
}

TEST_F(LayerList, ArrangesPointsOverLinesOverAreasAlsoInGroups) {
    // Makes a layer with a single feature whose well-known text decides the kind of geometry.
    const auto shaped = [&](const std::string& name, const char* shape) {
        return MakeFeatureLayer(name, MakeFeatureClass(workspace_, ToUtf16(name), kWebMercator, {}, {{shape}}));
    };
    const auto points = shaped("points", "POINT (1 1)");
    const auto lines = shaped("lines", "LINESTRING (0 0, 5 5)");
    const auto areas = Box("areas");
    // VARIANT_TRUE asks for the arrangement, so the order within the sequence does not count.
    map_->AddLayers(Sequence({lines, areas, points}), VARIANT_TRUE);
    EXPECT_EQ(LayerTree(map_), "points lines areas");

    // The second layer is placed among the members as they stand after the first.
    map_->ClearLayers();
    const auto group = Group("g", {areas});
    map_->AddLayer(group);
    // The arrangement overrides the position -1, which would put layers at the end. The points go
    // above the areas, and then the lines go between the two.
    EXPECT_OK(layers_->InsertLayersInGroup(group, Sequence({points, lines}), VARIANT_TRUE, -1));
    EXPECT_EQ(LayerTree(map_), "g(points lines areas)");
}

TEST_F(LayerList, MovesDeletesAndClears) {
    const auto c = Box("c");
    const auto b = Box("b");
    const auto a = Box("a");
    map_->AddLayers(Sequence({a, b, Group("g", {c})}), VARIANT_FALSE);
    EventRecorder events(map_);

    // The layer is at 0 already, so the call succeeds without an event.
    EXPECT_OK(map_->MoveLayer(a, 0));
    // The position -1 means the end, and the event gives the index that results, 2 of three
    // layers.
    EXPECT_OK(map_->MoveLayer(a, -1));
    EXPECT_EQ(LayerTree(map_), "b g(c) a");
    EXPECT_OK(map_->MoveLayer(a, 1));
    // DeleteLayer also reaches members of groups, unlike MoveLayer.
    EXPECT_OK(map_->DeleteLayer(c));
    EXPECT_EQ(LayerTree(map_), "b a g()");
    EXPECT_OK(map_->ClearLayers());
    EXPECT_EQ(LayerTree(map_), "");
    // Clearing adds nothing to the record, so sinks that follow deletions alone do not learn of
    // it.
    EXPECT_EQ(events.Take(), (Texts{"moved a 2", "moved a 1", "deleted c", "selection"}));
}

TEST_F(LayerList, DeletingDropsMaskingAndBindingUnlessTheGroupRefuses) {
    const auto basemap = MakeLayer(CLSID_BasemapLayer, "basemap", {Box("tiles")});
    const auto bound_map = [&] { return Get(basemap.As<IBasemapBinding>(), &IBasemapBinding::GetBoundMap); };
    // Without IGroupLayer the map cannot take members out of this group. The basemap therefore
    // goes in through the insertion interface, which the group still has.
    const auto fixed = Make<Without>(CLSID_GroupLayer, std::vector{IGroupLayer::kIid});
    fixed.As<IGroupLayerInsertion>()->AddMember(basemap);
    const auto mask = AddBox("mask");
    map_->AddLayer(fixed.As<ILayer>());
    Mask(map_, basemap, mask);

    // As the basemap stays where it is, its binding to the map and its masking must stay too.
    // Dropping them before the group has agreed would leave a layer in the map without its ties.
    EXPECT_RESULT(S_FALSE, map_->DeleteLayer(basemap));
    EXPECT_EQ(bound_map(), map_);
    EXPECT_TRUE(SameObject(MaskOf(map_, basemap), mask));

    EXPECT_OK(map_->DeleteLayer(mask));
    EXPECT_EQ(MaskOf(map_, basemap), nullptr);
    // Deleting the outer group must also release the basemap inside it, although the group keeps
    // it as a member.
    EXPECT_OK(map_->DeleteLayer(fixed.As<ILayer>()));
    EXPECT_EQ(bound_map(), nullptr);
}

TEST_F(LayerList, ADeletedLayerKeepsNoTiesThroughGroups) {
    const auto mask = Box("mask"), land = Box("land");
    const auto notes = Graphics("notes"), sketches = Graphics("sketches");
    const auto group = Group("g", {land, notes}), folder = Group("folder", {sketches});
    map_->AddLayers(Sequence({mask, group, folder}), VARIANT_FALSE);
    // This masking is kept by the group and not by the map, so deleting the mask from the top
    // level has to look into groups.
    Mask(group, land, mask);
    map_->SetActiveGraphicsLayer(sketches);
    // Gives the later selection something to select, so that silence shows that the map has
    // stopped listening.
    AddMarker(notes, {5, 5});

    // The three are a layer at the top level, a member of a group, and a group whose member is the
    // active graphics layer. With the last one gone, the default layer becomes active.
    for (ILayer* layer : {mask, notes, folder}) EXPECT_OK(map_->DeleteLayer(layer));
    EXPECT_EQ(MaskOf(group, land), nullptr);
    EXPECT_EQ(ActiveLayerName(map_), "<Default>");
    EventRecorder events(map_);
    notes.As<IGraphicsContainerSelect>()->SelectAllElements();
    EXPECT_EQ(events.Take(), Texts{});
}

TEST_F(LayerList, IsShownWithinItsScaleLimitsAndVisibleGroups) {
    const auto layer = Box("a");
    const auto group = Group("g", {layer});
    map_->AddLayer(group);
    SetFrame(400, 400);
    // The first answer is for the layer itself and the second for the groups above it.
    const auto shown = [&] {
        std::pair<VARIANT_BOOL, VARIANT_BOOL> answer;
        EXPECT_OK(layers_->IsLayerShownWithParents(layer, &answer.first, &answer.second));
        return answer;
    };

    layer->SetLowerScaleLimit(1000);
    layer->SetUpperScaleLimit(2000);
    // The limits have a small tolerance: 999.996 and 2000.004 still count as within 1000 to 2000,
    // while 999.99 and 2000.01 do not.
    for (const auto& [scale, expected] :
         {std::pair{999.99, false}, {999.996, true}, {2000.004, true}, {2000.01, false}}) {
        map_->SetMapScale(scale);
        EXPECT_EQ(shown(), std::pair(ToVariantBool(expected), VARIANT_TRUE)) << scale;
    }
    map_->SetMapScale(1500);
    // The scale of 1500 is within the limits, so both answers turn false on account of the hidden
    // group alone.
    group->SetVisible(VARIANT_FALSE);
    EXPECT_EQ(shown(), std::pair(VARIANT_FALSE, VARIANT_FALSE));
}

TEST_F(LayerList, EnumeratesByInterfaceAndDepth) {
    map_->AddLayers(Sequence({Box("a"), Group("g", {Box("b"), Graphics("notes")})}), VARIANT_FALSE);
    const auto names = [&](IUID* filter, VARIANT_BOOL recursive) {
        Texts found;
        const auto layers = Get(map_, &IMap::GetLayers, filter, recursive);
        while (const auto layer = NextItem(layers)) found.push_back(NameOf(layer));
        return found;
    };
    EXPECT_EQ(names(nullptr, VARIANT_FALSE), (Texts{"a", "g"}));
    // A group comes before its members. The filter in the next check leaves out the group itself
    // but not the feature layer inside it.
    EXPECT_EQ(names(nullptr, VARIANT_TRUE), (Texts{"a", "g", "b", "notes"}));
    EXPECT_EQ(names(MakeUid(IFeatureLayer::kIid), VARIANT_TRUE), (Texts{"a", "b"}));
}

TEST_F(LayerList, OnlyTheTopTwentyLayersMayStartDrawingEarly) {
    // Keeps whatever hint the map sets. It starts with the hint on, so a minus shows that the map
    // has turned it off.
    struct HintedLayer final : Extended<ILayerDrawHint> {
        HintedLayer() : Extended(CLSID_GroupLayer) {}
        HRESULT GetDrawHint(VARIANT_BOOL* value) override { return CopyOut(hint, value); }
        HRESULT SetDrawHint(VARIANT_BOOL value) override { return Store(hint, value); }
        HRESULT StartEarly(LayerPhase, IDisplay*, ITrackCancel*) override { return E_NOTIMPL; }
        VARIANT_BOOL hint = VARIANT_TRUE;
    };
    const auto hints = [&] {
        std::string text;
        const auto all = Get(map_, &IMap::GetLayers, MakeUid(ILayerDrawHint::kIid), VARIANT_TRUE);
        while (const auto layer = NextItem(all))
            text += Get(layer.As<ILayerDrawHint>(), &ILayerDrawHint::GetDrawHint) ? '+' : '-';
        return text;
    };
    for (int count = 0; count < 22; ++count) map_->AddLayer(Make<HintedLayer>().As<ILayer>());
    map_->AddLayer(Group("g", {Make<HintedLayer>().As<ILayer>()}));
    // From the top these are the layer inside the group, then the 22 others. The nested one is
    // turned off, the next twenty stay on and the last two are off. The group itself has no hint
    // and does not use up one of the twenty.
    EXPECT_EQ(hints(), "-" + std::string(20, '+') + "--");
    map_->SetSharedCache(VARIANT_TRUE);
    // The plain layer has no hint, so it adds no character: the 23 hints are still those of
    // before, now all off.
    AddBox("a");
    EXPECT_EQ(hints(), std::string(23, '-'));
}

TEST_F(LayerList, SurvivesASinkThatEmptiesTheMap) {
    const auto a = AddBox("a");
    // Empties the map at each event, so while b is being announced the map already loses the
    // layers that were added with it.
    const EventRecorder events(map_, [&](const std::string&) { map_->ClearLayers(); });
    EXPECT_OK(map_->AddLayers(Sequence({Box("b"), Box("c")}), VARIANT_FALSE));
    EXPECT_OK(map_->AddLayer(a));
    EXPECT_EQ(LayerTree(map_), "");
}

/// A group that can insert at a position, and one that must be rebuilt.
class LayerGroups : public LayerList, public testing::WithParamInterface<bool> {
protected:
    // Members are added through IGroupLayer, which both kinds of group have. The tests start from
    // "top g(a b c)".
    void SetUp() override {
        group_ = GetParam() ? Create<ILayer>(CLSID_GroupLayer)
                            : Make<Without>(CLSID_GroupLayer, std::vector{IGroupLayerInsertion::kIid}).As<ILayer>();
        group_->SetName(BString(u"g"));
        for (ILayer* member : {a_, b_, c_}) group_.As<IGroupLayer>()->AddMember(member);
        map_->AddLayers(Sequence({top_, group_}), VARIANT_FALSE);
    }

    ComPtr<ILayer> group_;
    const ComPtr<ILayer> top_ = Box("top"), a_ = Box("a"), b_ = Box("b"), c_ = Box("c");
};

// The names replace the numbers that would otherwise tell the two runs apart.
INSTANTIATE_TEST_SUITE_P(, LayerGroups, testing::Bool(),
                         [](const auto& test) { return test.param ? "Inserting" : "Rebuilt"; });

TEST_P(LayerGroups, InsertingKeepsOrderAndMasking) {
    // Masking is set before the insertion, because a group that is rebuilt has its members taken
    // out and put back, which must not lose it. Nor may the rebuilding show up as events for a, b
    // or c.
    Mask(group_, a_, b_);
    EventRecorder events(map_);
    EXPECT_OK(layers_->InsertLayersInGroup(group_, Sequence({Box("x"), Box("y")}), VARIANT_FALSE, 1));
    EXPECT_OK(layers_->InsertLayerInGroup(group_, Box("z", {0, 0, 2000, 1000}), VARIANT_FALSE, -1));

    EXPECT_EQ(LayerTree(map_), "top g(a x y b c z)");
    EXPECT_EQ(events.Take(), (Texts{"added x", "added y", "added z"}));
    EXPECT_TRUE(SameObject(MaskOf(group_, a_), b_));
    // The new layer z covers 0 to 2000 by 0 to 1000, and the full extent adds a twentieth of that
    // size on each side: 100 across and 50 up and down.
    EXPECT_TRUE(SameBounds(Get(view_, &IActiveView::GetFullExtent), {-100, -50, 2100, 1050}));
}

TEST_P(LayerGroups, MovesRaiseOneEventAndCarryTheMasking) {
    Mask(map_, top_, c_);
    EventRecorder events(map_);

    // The layer is at 0 already, so nothing is raised.
    EXPECT_OK(layers_->MoveLayerEx(group_, group_, a_, 0));
    EXPECT_OK(layers_->MoveLayerEx(group_, group_, a_, 1));
    EXPECT_EQ(LayerTree(map_), "top g(b a c)");
    EXPECT_OK(layers_->MoveLayerEx(group_, group_, c_, 0));
    // Moving into a group passes the masking of top from the map to the group, and moving out
    // passes it back.
    EXPECT_OK(layers_->MoveLayerEx(nullptr, group_, top_, -1));
    EXPECT_EQ(LayerTree(map_), "g(c b a top)");
    EXPECT_TRUE(SameObject(MaskOf(group_, top_), c_));
    EXPECT_EQ(MaskOf(map_, top_), nullptr);

    EXPECT_OK(layers_->MoveLayerEx(group_, nullptr, top_, 0));
    EXPECT_EQ(LayerTree(map_), "top g(c b a)");
    EXPECT_TRUE(SameObject(MaskOf(map_, top_), c_));
    // The number is not always the one asked for: a is sent to 1 and reported with 2, and top is
    // sent to -1 and reported with 3, where it ends up.
    EXPECT_EQ(events.Take(), (Texts{"moved a 2", "moved c 0", "moved top 3", "moved top 0"}));
}

TEST_P(LayerGroups, ALayerMovedIntoAGroupIsStillHeard) {
    // The data lies in a workspace of its own, so the map hears of its deletion only if it goes on
    // listening there after the move takes the layer off the top level.
    const ScratchWorkspace elsewhere;
    const auto roads = MakeBoxLayer(elsewhere, "roads");
    const auto notes = Graphics("notes");
    for (ILayer* layer : {roads, notes}) {
        map_->AddLayer(layer);
        EXPECT_OK(layers_->MoveLayerEx(nullptr, group_, layer, 0));
    }
    AddMarker(notes, {5, 5});

    EventRecorder events(map_);
    notes.As<IGraphicsContainerSelect>()->SelectAllElements();
    // Heard once, so the move neither ended the map's connection to the layer nor doubled it.
    EXPECT_EQ(events.Take(), Texts{"selection"});
    Get(roads.As<IFeatureLayer>(), &IFeatureLayer::GetFeatureClass).As<IDataset>()->Delete();
    EXPECT_EQ(LayerTree(map_), "top g(notes a b c)");
}

TEST_P(LayerGroups, RefusesCyclesNestedBasemapsAndWrongSources) {
    const auto inner = Group("inner");
    const auto basemap = MakeLayer(CLSID_BasemapLayer, "basemap");
    // The basemap is hidden one level down, so refusing nested basemaps takes a look inside the
    // group that is being added.
    const auto holder = Group("holder", {MakeLayer(CLSID_BasemapLayer, "other")});
    layers_->InsertLayerInGroup(group_, inner, VARIANT_FALSE, -1);
    map_->AddLayers(Sequence({basemap, holder}), VARIANT_FALSE);
    const std::string before = LayerTree(map_);

    EXPECT_RESULT(E_INVALIDARG, layers_->InsertLayerInGroup(group_, group_, VARIANT_FALSE, 0));
    // The first layer of the sequence would be acceptable, but the second would close a cycle. The
    // whole sequence must be refused before anything is inserted.
    EXPECT_RESULT(E_INVALIDARG, layers_->InsertLayersInGroup(inner, Sequence({top_, group_}), VARIANT_FALSE, 0));
    EXPECT_RESULT(E_INVALIDARG, layers_->MoveLayerEx(nullptr, inner, group_, 0));
    EXPECT_RESULT(E_INVALIDARG, layers_->InsertLayerInGroup(basemap, holder, VARIANT_FALSE, 0));
    EXPECT_RESULT(E_INVALIDARG, layers_->MoveLayerEx(nullptr, basemap, holder, 0));
    // The layer is in the map but not in the group named as its source.
    EXPECT_RESULT(E_INVALIDARG, layers_->MoveLayerEx(group_, nullptr, top_, 0));
    EXPECT_EQ(LayerTree(map_), before);
}

}  // namespace
}  // namespace oxar::test

#include "element_makers.h"
#include "oxar/com/connection_points.h"
#include "oxar/suite/graphics.h"
#include "oxar/suite/labeling.h"
#include "oxar/suite/layers.h"
#include "oxar/suite/selection.h"
#include "support/value_checks.h"

namespace oxar::test {
namespace {

using Elements = std::vector<ComPtr<IElement>>;

struct SelectionCounter : CountedObject<ISelectionEvents> {
    HRESULT OnSelectionChanged() override { return Store(changes, changes + 1); }
    int changes = 0;
};

template <class Walk>
Elements All(const ComPtr<Walk>& walk) {
    Elements elements;
    if (walk) walk->Reset();
    while (auto element = NextItem(walk)) elements.push_back(element);
    return elements;
}

struct GraphicsLayer : testing::Test {
    ComPtr<IGraphicsContainer> AddMember(ILayer* associated = nullptr) const {
        return Get(layer.As<IBasicGraphicsLayer>(), &IBasicGraphicsLayer::AddGraphicsLayer, BString(u"Notes"),
                   associated)
            .As<IGraphicsContainer>();
    }

    const ComPtr<ILayer> layer = Create<ILayer>(CLSID_BasicGraphicsLayer);
    const ComPtr<IGraphicsContainer> container = layer.As<IGraphicsContainer>();
    const ComPtr<IGraphicsContainerSelect> selector = layer.As<IGraphicsContainerSelect>();
    const ComPtr<IElement> red = Box({10, 10, 60, 60}, kRed);
    const ComPtr<IElement> blue = Box({40, 40, 90, 90}, kBlue);
    const ComPtr<IElement> dot = Dot({20, 80}, 10);
};

TEST_F(GraphicsLayer, KeepsOrderAndSurvivesDeletingDuringAWalk) {
    container->AddElement(red, kOnTopOfElements);
    container->AddElement(blue, 99);
    container->AddElement(dot, 0);
    EXPECT_RESULT(E_INVALIDARG, container->AddElement(dot, 0));
    EXPECT_EQ(All(container), (Elements{dot, red, blue}));
    container->RaiseToTop(dot);
    container->Lower(blue);
    EXPECT_EQ(All(container), (Elements{blue, red, dot}));

    container->Reset();
    while (const auto element = NextItem(container)) EXPECT_OK(container->DeleteElement(element));
    EXPECT_EQ(All(container), Elements{});
    EXPECT_RESULT(E_INVALIDARG, container->DeleteElement(red));
}

TEST_F(GraphicsLayer, LocatesElements) {
    for (const auto& element : {red, blue, dot}) container->AddElement(element, kOnTopOfElements);
    EXPECT_EQ(All(Get(container, &IGraphicsContainer::LocateElements, MakePoint({50, 50}), 0.0)),
              (Elements{red, blue}));
    EXPECT_EQ(All(Get(container, &IGraphicsContainer::LocateElementsInEnvelope, MakeEnvelope({0, 70, 45, 99}))),
              (Elements{blue, dot}));
    EXPECT_EQ(Get(container, &IGraphicsContainer::LocateElements, MakePoint({80, 20}), 5.0), nullptr);

    const auto barriers = Create<IGeometryCollection>(CLSID_GeometryCollector);
    ASSERT_OK(
        layer.As<IBarrierProvider2>()->QueryBarriersTracked(nullptr, barriers, MakeEnvelope({0, 0, 30, 99}), nullptr));
    EXPECT_EQ(Get(barriers, &IGeometryCollection::GetGeometryCount), 2);
}

TEST_F(GraphicsLayer, DrawsMembersOnTopWhileTheirLayerIsVisible) {
    const auto associated = Create<ILayer>(CLSID_GroupLayer);
    container->AddElement(red, kOnTopOfElements);
    AddMember(associated)->AddElement(blue, kOnTopOfElements);
    const auto overlap = [&](LayerPhase phase) {
        Sheet sheet;
        EXPECT_OK(layer->Draw(phase, sheet, nullptr));
        return sheet.ColorAt(50, 50);
    };
    EXPECT_EQ(overlap(LayerPhase::Geography), kWhite);
    EXPECT_EQ(overlap(LayerPhase::Annotation), kBlue);

    Sheet own;
    ASSERT_OK(layer.As<IBasicGraphicsLayer>()->DrawOwnElements(LayerPhase::Annotation, own, nullptr));
    EXPECT_EQ(own.ColorAt(50, 50), kRed);
    associated->SetVisible(VARIANT_FALSE);
    EXPECT_EQ(overlap(LayerPhase::Annotation), kRed);
}

TEST_F(GraphicsLayer, AnnouncesEachRealChangeOfSelectionOnce) {
    const auto counter = Make<SelectionCounter>();
    const auto connector = Create<IConnectionHelper>(CLSID_SelectionEventsConnector);
    ASSERT_OK(connector->AdviseSource(counter, ISelectionEvents::kIid, layer));
    for (const auto& element : {red, blue}) container->AddElement(element, kOnTopOfElements);

    selector->SelectAllElements();
    selector->SelectElement(red);
    EXPECT_RESULT(E_INVALIDARG, selector->SelectElement(dot));
    EXPECT_EQ(counter->changes, 1);

    const auto snapshot = Get(selector, &IGraphicsContainerSelect::GetSelectedElements);
    container->DeleteElement(red);
    EXPECT_EQ(counter->changes, 2);
    EXPECT_EQ(All(snapshot), (Elements{red, blue}));
    EXPECT_EQ(All(Get(selector, &IGraphicsContainerSelect::GetSelectedElements)), Elements{blue});

    const auto member = AddMember();
    member->AddElement(dot, kOnTopOfElements);
    member.As<IGraphicsContainerSelect>()->SelectElement(dot);
    EXPECT_EQ(counter->changes, 3);
    connector->UnadviseSource(layer);
}

TEST_F(GraphicsLayer, SelectionDrawsItsHandlesWithinItsBounds) {
    for (const auto& element : {red, blue}) container->AddElement(element, kOnTopOfElements);
    const auto selection = Create<ISelection>(CLSID_ElementSelection);
    selection.As<IElementSelectionBinding>()->SetGraphicsContainer(container);
    selector->SelectElement(blue);
    ASSERT_OK(selection->Invert());

    Sheet sheet;
    ASSERT_OK(selection->Draw(sheet, nullptr));
    EXPECT_TRUE(IsBox(sheet.Ink(), {7, 7, 63, 63}));
    EXPECT_TRUE(BoundsOf(Get(selector, &IGraphicsContainerSelect::GetSelectionBounds, sheet)).Contains(sheet.Ink()));

    ASSERT_OK(selection->Delete());
    EXPECT_EQ(All(container), Elements{blue});
    EXPECT_EQ(Get(selector, &IGraphicsContainerSelect::GetSelectionBounds, sheet), nullptr);
}

TEST_F(GraphicsLayer, ProjectsAndSavesNestedElements) {
    const auto alterable = layer.As<IAlterableSpatialReference>();
    ASSERT_OK(alterable->AlterSpatialReference(MakeSpatialReference(4326)));
    const auto place = Dot({180, 0}, 5);
    AddMember()->AddElement(Group({place}), kOnTopOfElements);
    container->AddElement(red, kOnTopOfElements);

    ASSERT_OK(alterable->AlterSpatialReference(MakeSpatialReference(3857)));
    EXPECT_NEAR(BoundsOf(Get(place, &IElement::GetGeometry)).XMin, 20037508.343, 1e-3);

    const auto bytes = BytesOfObject(layer);
    const auto loaded = ObjectFromBytes(bytes);
    EXPECT_EQ(BytesOfObject(loaded), bytes);
    const auto member = Get(loaded.As<ILayerMembers>(), &ILayerMembers::GetMember, 0);
    EXPECT_EQ(Get(member, &ILayer::GetName), BString(u"Notes"));
    EXPECT_TRUE(EqualObjects(All(member.As<IGraphicsContainer>()).at(0), Group({place})));
}

}  // namespace
}  // namespace oxar::test

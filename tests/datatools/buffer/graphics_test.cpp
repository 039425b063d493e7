/// Graphic elements as input and as output.
#include <set>

#include "buffer_fixture.h"
#include "datatools/buffer/graphic_output.h"
#include "oxar/suite/geometry_operators.h"
#include "oxar/suite/symbol_helpers.h"

namespace oxar::test {
namespace {

using testing::ElementsAre;

std::vector<ComPtr<IElement>> ElementsOf(IUnknown* layer) {
    const auto container = As<IGraphicsContainer>(layer);
    // The container keeps its own place in the list, so without this a second reading would start
    // where the last one ended.
    container->Reset();
    std::vector<ComPtr<IElement>> elements;
    while (const auto element = NextItem(container)) elements.push_back(element);
    return elements;
}

ComPtr<IFillSymbol> FillOf(IElement* element) {
    return Get(As<IFillShapeElement>(element), &IFillShapeElement::GetSymbol);
}

class BufferGraphics : public BufferTest {
protected:
    /// Buffers into a new target with so many members, and notes the elements of the target and then of its members.
    void BufferToTarget(int members) {
        const auto target = Create<IBasicGraphicsLayer>(CLSID_BasicGraphicsLayer);
        // The target comes first, so its own elements precede those of its members in the three
        // lists.
        std::vector<ComPtr<IUnknown>> layers{target};
        for (int i = 0; i < members; ++i) {
            layers.emplace_back(
                Get(target, &IBasicGraphicsLayer::AddGraphicsLayer, BString(ToUtf16(std::to_string(i))), nullptr));
        }
        tool_->PutInputCursor(InputCursor());
        // A failed assertion leaves this helper but not the test, which then goes on with the
        // lists of the run before.
        ASSERT_OK(tool_->BufferToGraphics(target.As<ILayer>()));
        areas_.clear();
        colors_.clear();
        shapes_.clear();
        for (const auto& layer : layers) {
            for (const auto& element : ElementsOf(layer)) {
                shapes_.push_back(Get(element, &IElement::GetGeometry));
                areas_.push_back(AreaOf(shapes_.back()));
                colors_.push_back(RgbOf(Get(FillOf(element), &IFillSymbol::GetColor)).value_or(0));
                EXPECT_EQ(RgbOf(Get(Get(FillOf(element), &IFillSymbol::GetOutline), &ILineSymbol::GetColor)),
                          0x6E6E6EU);
            }
        }
    }

    std::vector<double> areas_;
    std::vector<OLE_COLOR> colors_;
    /// The elements' own shapes, as the tool made them.
    std::vector<ComPtr<IGeometry>> shapes_;
};

TEST_F(BufferGraphics, RingsGoToTheMembersInTheColoursOfTheCurrentRamp) {
    UseShapes({"POINT (0 0)"});
    tool_->SetBufferDistance(10);
    BufferToTarget(0);
    EXPECT_THAT(areas_, AreNear({Disc(10)}));
    // Colours are written with blue in the high byte: 0xBCC3A6 is red 166, green 195 and blue 188.
    EXPECT_THAT(colors_, ElementsAre(0xBCC3A6));

    tool_->SetRings(3, 10);
    BufferToTarget(2);
    // Of the rings of 10, 20 and 30 the two members get the outer two, the largest first.
    EXPECT_THAT(areas_, AreNear({Disc(30), Disc(20)}));
    EXPECT_EQ(colors_.at(0), 0x919C6FU);

    const auto ramp = Create<IColorRamp>(CLSID_TwoColorRamp);
    // Three rings over a red of 0x10 to 0x30 leave steps of 0x10, so the middle ring comes out as
    // 0x20.
    ramp->SetFromColor(MakeColor(0x000010));
    ramp->SetToColor(MakeColor(0x000030));
    ramp->SetBlend(RampBlend::Rgb);
    tool_.As<IBufferProcessingSymbology>()->PutColorRamp(ramp);
    options_->PutClipRings(VARIANT_TRUE);
    BufferToTarget(3);
    // Clipped rings come from the inside out, each without the disc inside it: about 314, 942 and
    // 1571.
    EXPECT_THAT(areas_, AreNear({Disc(10), Disc(20) - Disc(10), Disc(30) - Disc(20)}));
    EXPECT_THAT(colors_, ElementsAre(0x10, 0x20, 0x30));
}

TEST_F(BufferGraphics, BandsMadeOfReversedRingsKeepIslandsInsideHoles) {
    UseShapes({"POLYGON ((0 0, 0 100, 100 100, 100 0, 0 0), (20 20, 80 20, 80 80, 20 80, 20 20))"});
    tool_->PutSideOption(BufferSide::Grown);
    tool_->SetRings(2, 10);
    options_->PutClipRings(VARIANT_TRUE);
    // The first band should have about 4314 outside the square and 3600 - 1600 = 2000 inside the
    // hole, together about 6314. The second has about 4942 and 1600 - 400 = 1200, together about
    // 6142.
    BufferToTarget(2);
    // The hole of 60 shrinks to 40 and then to 20.
    EXPECT_THAT(areas_,
                AreNear({Square(10) - Square() + 60 * 60 - 40 * 40, Square(20) - Square(10) + 40 * 40 - 20 * 20}));
    // The points lie on the line y = 50. There the first band covers x from -10 to 0 and from 20
    // to 30, the second from -20 to -10 and from 30 to 40; x = 50 is in the hole that remains.
    const struct {
        size_t band;
        double x;
        bool covered;
    } cases[] = {{0, -5, true},  {0, 10, false}, {0, 25, true}, {0, 50, false},
                 {1, -15, true}, {1, -5, false}, {1, 35, true}, {1, 50, false}};
    for (const auto& [band, x, covered] : cases) {
        const auto relations = shapes_.at(band).As<IRelationalOperator>();
        EXPECT_EQ(Get(relations, &IRelationalOperator::Contains, MakePoint({x, 50})), ToVariantBool(covered))
            << band << " at " << x;
    }
    // An overlay takes the rings as they nest, too.
    const auto outer = Get(shapes_.at(1).As<ITopologicalOperator>(), &ITopologicalOperator::Union, shapes_.at(0));
    // Bands that share no area add up in the union. The tolerance is far tighter than AreNear's,
    // since both sides come from the same polygons and no circle is being approximated.
    EXPECT_NEAR(AreaOf(outer), areas_.at(0) + areas_.at(1), 1e-6 * areas_.at(1));
}

TEST_F(BufferGraphics, ARunIntoAClassTurnsGraphicOutputOff) {
    UseShapes({"POINT (0 0)"});
    tool_->SetBufferDistance(10);
    ASSERT_OK(Buffer());
    EXPECT_RESULT(E_POINTER, tool_->BufferToGraphics(Create<ILayer>(CLSID_BasicGraphicsLayer)));
    const auto ramp = Get(tool_.As<IBufferProcessingSymbology>(), &IBufferProcessingSymbology::GetColorRamp);
    EXPECT_EQ(RgbOf(Get(ramp, &IColorRamp::GetToColor)), 0xD6E4EEU);

    options_->PutOutputToGraphics(VARIANT_TRUE);
    BufferToTarget(0);
    // With a fresh cursor, the failure can be put down to the kind of layer and not to input
    // already read.
    tool_->PutInputCursor(InputCursor());
    EXPECT_RESULT(E_FAIL, tool_->BufferToGraphics(Create<ILayer>(CLSID_GraphicsLayer)));
}

TEST_F(BufferGraphics, BuffersTheSelectedElementsOrAll) {
    const auto container = Create<IGraphicsContainer>(CLSID_GraphicsLayer);
    const auto marker = Create<IElement>(CLSID_MarkerElement), polygon = Create<IElement>(CLSID_PolygonElement);
    marker->SetGeometry(MakePoint({500, 500}));
    polygon->SetGeometry(ShapeFromWkt(kSquare));
    for (const auto& element : {marker, polygon}) container->AddElement(element, kOnTopOfElements);
    container.As<IGraphicsContainerSelect>()->SelectElement(marker);
    tool_->PutInputSpatialReference(MakeSpatialReference(kUtm));
    options_->PutProjectionOption(BufferProjection::PerShape);
    tool_->PutSideOption(BufferSide::Grown);
    tool_->SetBufferDistance(10);

    int32_t count = 0;
    // Starts as true, so the expected false has to come from the call.
    VARIANT_BOOL has_polygon = VARIANT_TRUE;
    ASSERT_OK(tool_->PutInputGraphicsEx(container, VARIANT_TRUE, &count, &has_polygon));
    EXPECT_EQ(std::pair(count, has_polygon), std::pair(1, VARIANT_FALSE));
    ASSERT_OK(tool_->Buffer(NewOutput()));
    EXPECT_EQ(Shapes().size(), 1U);

    ASSERT_OK(tool_->PutInputGraphicsEx(container, VARIANT_FALSE, &count, &has_polygon));
    EXPECT_EQ(std::pair(count, has_polygon), std::pair(2, VARIANT_TRUE));
    options_->PutProjectionOption(BufferProjection::None);
    // Both runs use the input put in once, so the second shows that the elements are read again
    // from the first.
    for (int run = 0; run < 2; ++run) {
        ASSERT_OK(tool_->Buffer(NewOutput()));
        EXPECT_THAT(Areas(), AreNear({Disc(10), Square(10)}));
    }
    EXPECT_EQ(Get(Output(), &IFeatureClass::GetShapeFieldName).Text(), u"Shape");
    // The tool has to leave the caller's elements where they were.
    EXPECT_EQ(BoundsOf(Get(marker, &IElement::GetGeometry)).Center(), (WKSPoint{500, 500}));

    tool_->SetDistanceField(BString(u"d"));
    // Graphic elements carry no fields to take a distance from.
    EXPECT_RESULT(E_FAIL, tool_->Buffer(NewOutput()));
}

TEST_F(BufferGraphics, AlwaysSimplifyRepairsShapesThatClaimToBeSimple) {
    const auto container = Create<IGraphicsContainer>(CLSID_GraphicsLayer);
    const auto polygon = Create<IElement>(CLSID_PolygonElement);
    // The ring crosses itself at (50, 50) and makes two triangles of 2500 each.
    const auto bow_tie = ShapeFromWkt("POLYGON ((0 0, 100 100, 100 0, 0 100, 0 0))");
    bow_tie.As<ITopologicalOperator2>()->SetKnownSimple(VARIANT_TRUE);
    polygon->SetGeometry(bow_tie);
    container->AddElement(polygon, kOnTopOfElements);
    tool_->PutInputSpatialReference(MakeSpatialReference(kUtm));
    tool_->PutSideOption(BufferSide::Grown);
    // So small a distance adds about half a unit to the area, well within the tolerance of
    // AreNear.
    tool_->SetBufferDistance(0.001);
    const auto area = [&](VARIANT_BOOL always) {
        options_->PutAlwaysSimplify(always);
        EXPECT_OK(tool_->PutInputGraphicsEx(container, VARIANT_FALSE, nullptr, nullptr));
        EXPECT_OK(tool_->Buffer(NewOutput()));
        return Areas();
    };
    // Taken at its word, the crossed ring loses one of its halves.
    EXPECT_LT(area(VARIANT_FALSE).at(0), 4000);
    EXPECT_THAT(area(VARIANT_TRUE), AreNear({5000}));
}

TEST(BufferRingColor, VariesTheTableForFurtherRings) {
    const OLE_COLOR one[] = {MakeRgb(166, 195, 188)}, three[] = {0, MakeRgb(1, 250, 3), 0};
    // One entry serves further rings by shifting a channel: ring 1 raises green by 10, from 195 to
    // 205, and ring 3 raises red by 30, from 166 to 196.
    EXPECT_EQ(carto::BufferRingColor(one, 1), MakeRgb(166, 205, 188));
    EXPECT_EQ(carto::BufferRingColor(one, 3), MakeRgb(196, 195, 188));
    // Ring 4 returns to entry 1 of three, and its green of 250 wraps round to 8.
    EXPECT_EQ(carto::BufferRingColor(three, 4), MakeRgb(1, 8, 3));
    // Without a table, any colour.
    std::set<OLE_COLOR> drawn;
    // Five draws may repeat one another, as long as they are not all the same.
    for (int i = 0; i < 5; ++i) drawn.insert(carto::BufferRingColor({}, 0));
    EXPECT_GT(drawn.size(), 1U);
}

}  // namespace
}  // namespace oxar::test

/*
 * Draws small scenes along two paths, to the screen and to an output, and reads single pixels to
 * check how clipping, masks, symbol levels, labels, graphics and the selection combine. A
 * parameterised test builds its scene on the fixture's map, activates the view, calls Render and
 * compares colours at map coordinates. Several then change one setting and render again, so their
 * later checks rest on the state left by the earlier ones. The last test needs no view: it feeds a
 * hand-made renderer to the function that collects symbol levels.
 */
#include "mapview/layer_traits.h"
#include "oxar/carto/view_options.h"
#include "oxar/suite/basics.h"
#include "oxar/suite/elements.h"
#include "oxar/suite/graphics.h"
#include "oxar/suite/labeling.h"
#include "oxar/suite/masking.h"
#include "oxar/suite/raster.h"
#include "oxar/suite/renderers.h"
#include "view_fixture.h"

namespace oxar::test {
namespace {

ComPtr<ISet> SetOf(ILayer* layer) {
    auto set = Create<ISet>(CLSID_ObjectSet);
    set->Add(layer);
    return set;
}

/// Runs once on the screen and once as an output.
class Phases : public ViewTest, public testing::WithParamInterface<bool> {
protected:
    // The caches are rebuilt before each picture, so a test can change the map and render again
    // without asking for a refresh.
    Picture Render() {
        Face<IViewRefresh>()->RebuildLayerCaches();
        return GetParam() ? DrawScreen() : Output();
    }
};

INSTANTIATE_TEST_SUITE_P(, Phases, testing::Bool(), [](const auto& info) { return info.param ? "Screen" : "Output"; });

TEST_P(Phases, ClipAllButTheExemptLayers) {
    AddThreeLayers();
    Activate();
    map_->SetClipGeometry(MakeEnvelope({40, 40, 160, 60}));
    Face<IMapClipOptions>()->SetClipExemptLayers(SetOf(layers_[1]));
    // The clip spans 40 to 160 by 40 to 60. Red is cut at x 20 and blue at y 70, while green, the
    // exempt layer, still shows at y 65.
    const Picture clipped = Render();
    EXPECT_EQ(clipped.At(45, 50), kRed);
    EXPECT_EQ(clipped.At(20, 50), kWhite);
    EXPECT_EQ(clipped.At(60, 65), kGreen);
    EXPECT_EQ(clipped.At(150, 50), kBlue);
    EXPECT_EQ(clipped.At(150, 70), kWhite);

    // With the clip out of view, the other layers are not even asked.
    map_->SetClipGeometry(MakeEnvelope({1000, 0, 1100, 100}));
    // Discards the counts of the render above, so that the next check sees a single render.
    TakeDraws();
    EXPECT_EQ(Render().At(60, 50), kGreen);
    EXPECT_EQ(TakeDraws(), (Counts{0, 1, 0}));

    Face<IMapClipOptions>()->SetClipExemptLayers(nullptr);
    EXPECT_EQ(Render().Differences(Picture()), 0);
}

TEST_P(Phases, KeepTheClipWithinTheFrameAndDrawItsBorder) {
    AddThreeLayers();
    Activate();
    Face<IMapAdmin>()->SetAdminGeometry(MakeRectangle({0, 0, 100, 100}));
    // Together with the frame of 100 by 100 this leaves 40 to 100 by 10 to 60. The point (110, 50)
    // is inside the clip but outside the frame, and (90, 70) is the other way round.
    map_->SetClipGeometry(MakeEnvelope({40, 10, 160, 60}));
    const auto border = Create<ISymbolBorder>(CLSID_SymbolBorder);
    border->SetLineSymbol(MakeLineSymbol(kBlack, 6));
    map_->SetClipBorder(border);

    const Picture picture = Render();
    EXPECT_EQ(picture.At(90, 50), kGreen);
    EXPECT_EQ(picture.At(110, 50), kWhite);
    EXPECT_EQ(picture.At(90, 70), kWhite);
    // The line is centred on the clip's edge at x 40, so a point 2 units outside shows that the
    // border itself is not clipped.
    EXPECT_EQ(picture.At(38, 20), kBlack) << "the border's outer half";
}

TEST_P(Phases, CutMasksOutOfOneLayerAlsoWhenItThrows) {
    AddThreeLayers();
    const auto mask = Boxes("mask", kBlack, {{55, 45, 125, 55}});
    // A hidden layer still masks, and hiding it keeps its own black box out of the picture.
    mask->SetVisible(VARIANT_FALSE);
    map_->AddLayer(mask);
    Activate();
    Face<ILayerMasking>()->put_UseMasking(VARIANT_TRUE);
    Face<ILayerMasking>()->put_MaskingLayers(layers_[1], SetOf(mask));

    // The layer throws while it is being drawn with its mask. The next render has to come out
    // right all the same, with no trace of the interrupted one.
    layers_[1]->before_drawing = [](IDisplay*, ITrackCancel*) -> HRESULT { throw 1; };
    Render();
    layers_[1]->before_drawing = nullptr;

    // Within the mask red and blue stay and only green is cut, so (90, 50), where nothing else
    // lies, turns white. The point (90, 60) is beyond the mask and stays green.
    const Picture picture = Render();
    EXPECT_EQ(picture.At(60, 50), kRed);
    EXPECT_EQ(picture.At(90, 50), kWhite);
    EXPECT_EQ(picture.At(90, 60), kGreen);
    EXPECT_EQ(picture.At(120, 50), kBlue);
}

TEST_P(Phases, SurviveLayersBeingDeletedMidDraw) {
    AddThreeLayers();
    Activate();
    // The bottom layer, which only the map holds, leaves it; a listener then takes the next one out too.
    const EventRecorder events(map_, [&](const std::string& change) {
        if (change == "deleted blue") map_->DeleteLayer(layers_[1]);
    });
    // Captures a bare pointer, since a counted one stored in the layer's own callback would keep
    // the layer alive and defeat the test.
    layers_[2]->before_drawing = [this, self = layers_[2].Get()](IDisplay*, ITrackCancel*) {
        return map_->DeleteLayer(self);
    };
    // Drops the fixture's reference, so that the map's is the last one when the layer is deleted
    // during its own drawing.
    layers_.pop_back();
    Render();
    EXPECT_EQ(LayerTree(map_), "red");

    // Unlike Render(), this does not rebuild the caches first, so the picture has to be right
    // after the deletions alone.
    const Picture picture = GetParam() ? DrawScreen() : Output();
    EXPECT_EQ(picture.At(30, 50), kRed);
    EXPECT_EQ(picture.At(90, 50), kWhite);
    EXPECT_EQ(picture.At(150, 50), kWhite);
}

TEST_P(Phases, OrderSymbolLevelsAcrossLayers) {
    const auto add = [&](const std::string& name, OLE_COLOR color, const WKSEnvelope& box, int32_t level) {
        const auto layer = Boxes(name, color, {box});
        const auto symbol = MakeFillSymbol(color);
        symbol.As<IDrawingLevel>()->SetLevel(level);
        SetSymbol(layer, symbol);
        map_->AddLayer(layer);
    };
    add("bridge", kRed, {0, 40, 200, 60}, 2);
    add("river", kBlue, {90, 0, 110, 100}, 1);
    // Added last, this layer lies over the other two and covers them at (100, 50) as long as layer
    // order decides.
    const auto plain = Make<WatchedLayer>(Boxes("plain", kGreen, {{50, 20, 150, 80}}));
    map_->AddLayer(plain);
    Activate();
    EXPECT_EQ(Render().At(100, 50), kGreen);

    // From here the levels decide across layers: the bridge at 2 goes over the river at 1, and
    // both over the plain layer. At (100, 70), beyond the bridge, the river shows.
    map_->SetSharedCache(VARIANT_TRUE);
    plain->draws = 0;
    const Picture picture = Render();
    EXPECT_EQ(picture.At(100, 50), kRed);
    EXPECT_EQ(picture.At(100, 70), kBlue);
    EXPECT_EQ(picture.At(60, 70), kGreen);
    EXPECT_EQ(plain->draws, 1) << "a layer without levels lies below them all";
}

TEST_P(Phases, MaskOnlyTheListedSymbolLevels) {
    const auto road = Boxes("road", kRed, {{0, 40, 200, 60}});
    const auto symbol = MakeFillSymbol(kRed);
    symbol.As<IDrawingLevel>()->SetLevel(2);
    SetSymbol(road, symbol);
    const auto mask = Boxes("mask", kBlack, {{90, 0, 110, 100}});
    mask->SetVisible(VARIANT_FALSE);
    map_->AddLayer(road);
    map_->AddLayer(mask);
    map_->SetSharedCache(VARIANT_TRUE);
    Activate();
    Face<ILayerMasking>()->put_UseMasking(VARIANT_TRUE);
    Face<ILayerMasking>()->put_MaskingLayers(road, SetOf(mask));

    // The road draws at level 2, so listing level 1 leaves it whole; once 2 is listed as well, the
    // mask cuts it at x 100.
    Face<ILevelMasking>()->AddMaskedLevel(road, 1);
    EXPECT_EQ(Render().At(100, 50), kRed);
    Face<ILevelMasking>()->AddMaskedLevel(road, 2);
    EXPECT_EQ(Render().At(100, 50), kWhite);
}

TEST_P(Phases, LabelVisibleLayersWithinTheirClassesScales) {
    // White on a white background, so the box itself leaves no trace and any difference from a
    // blank picture comes from the label.
    const auto land = Boxes("land", kWhite, {{20, 20, 180, 80}}).As<ILabelledLayer>();
    const auto group = MakeLayer(CLSID_GroupLayer, "group", {land});
    map_->AddLayer(group);
    Activate();
    const auto is_labelled = [&] { return Render().Differences(Picture()) > 0; };
    EXPECT_FALSE(is_labelled());
    land->SetShowLabels(VARIANT_TRUE);
    EXPECT_TRUE(is_labelled());

    ComPtr<ILabelClass> label_class;
    Get(land, &ILabelledLayer::GetLabelClasses)->GetItem(0, label_class.Put(), nullptr, nullptr);
    EXPECT_FALSE(Get(label_class, &ILabelClass::GetLayer)) << "or the layer would hold itself";

    const double scale = Get(map_, &IMap::GetMapScale);
    // The limit is held against the map's present scale: 1 below it hides the label, 1 above it
    // brings the label back.
    label_class->SetUpperScaleLimit(scale - 1);
    EXPECT_FALSE(is_labelled());
    label_class->SetUpperScaleLimit(scale + 1);
    EXPECT_TRUE(is_labelled());
    // The layer's own settings still ask for labels; a hidden group above it is enough to suppress
    // them.
    group->SetVisible(VARIANT_FALSE);
    EXPECT_FALSE(is_labelled());
}

TEST_P(Phases, PutGraphicsOverTheLayersAndTheSelectionOverBoth) {
    const auto land = Boxes("land", kGreen, {{20, 20, 100, 80}});
    land.As<IFeatureSelection>()->SetSelectionSymbol(MakeFillSymbol(kBlue).As<ISymbol>());
    map_->AddLayer(land);
    Activate();
    const auto element = Create<IFillShapeElement>(CLSID_RectangleElement);
    element->SetSymbol(MakeFillSymbol(kRed));
    element.As<IElement>()->SetGeometry(MakeEnvelope({80, 40, 140, 60}));
    Face<IGraphicsContainer>()->AddElement(element.As<IElement>(), kOnTopOfElements);
    EXPECT_EQ(Render().At(90, 50), kRed);

    // The point hits the land, whose selection colour then covers the element where the two
    // overlap, at (90, 50). At (120, 50) there is only the element, which stays red.
    map_->SelectByShape(MakePoint({30, 30}), nullptr, VARIANT_FALSE);
    Picture picture = Render();
    EXPECT_EQ(picture.At(90, 50), kBlue);
    EXPECT_EQ(picture.At(120, 50), kRed);

    // Only the output leaves the selection out; the screen goes on showing it.
    Face<IMapPrivate>()->SetOutputSelections(VARIANT_FALSE);
    EXPECT_EQ(Render().At(90, 50), GetParam() ? kBlue : kRed);
}

TEST_P(Phases, DrawTheGraphicsOfAnExemptLayerUnclipped) {
    AddThreeLayers();
    Activate();
    map_->SetClipGeometry(MakeEnvelope({0, 0, 100, 100}));
    Face<IMapClipOptions>()->SetClipExemptLayers(SetOf(layers_[2]));
    const auto basic = Get(map_, &IMap::GetBasicGraphicsLayer).As<IBasicGraphicsLayer>();
    const auto add_note = [&](ILayer* associated, const WKSEnvelope& box) {
        ComPtr<IGraphicsLayer> notes;
        EXPECT_OK(basic->AddGraphicsLayer(BString(u"notes"), associated, notes.Put()));
        const auto element = Create<IFillShapeElement>(CLSID_RectangleElement);
        element->SetSymbol(MakeFillSymbol(kBlack));
        element.As<IElement>()->SetGeometry(MakeEnvelope(box));
        notes.As<IGraphicsContainer>()->AddElement(element.As<IElement>(), kOnTopOfElements);
    };
    // The three boxes are, in turn, outside the clip with an exempt layer, outside it with a
    // clipped layer, and inside it with a clipped layer.
    add_note(layers_[2], {150, 40, 160, 50});
    add_note(layers_[0], {170, 40, 180, 50});
    add_note(layers_[0], {60, 40, 70, 50});

    const Picture picture = Render();
    EXPECT_EQ(picture.At(155, 45), kBlack) << "its layer is exempt from the clip";
    EXPECT_EQ(picture.At(175, 45), kBlue) << "clipped away, over an exempt layer";
    EXPECT_EQ(picture.At(65, 45), kBlack);
}

TEST(SymbolLevels, AreReadFromAnArrayWithAnyLowerBound) {
    struct Renderer : CountedObject<IFeatureRenderer, ILevelRenderer> {
        HRESULT GetClassField(BSTR*) override { return E_NOTIMPL; }
        HRESULT Classify(BSTR, int32_t*) override { return E_NOTIMPL; }
        HRESULT RendersPhase(LayerPhase, VARIANT_BOOL*) override { return E_NOTIMPL; }
        HRESULT GetLevels(VARIANT* levels) override {
            levels->vt = VT_ARRAY | VT_I4;
            // The valid indices are 1 and 2, so a reader that assumed 0 as the first would go
            // wrong. The array passes to the caller with the variant.
            levels->parray = SafeArrayCreateVector(VT_I4, 1, 2);
            std::copy_n(std::array{7, 4}.begin(), 2, static_cast<int32_t*>(levels->parray->pvData));
            return S_OK;
        }
    };
    const auto features = Create<ILabelledLayer>(CLSID_FeatureLayer);
    features->SetRenderer(Make<Renderer>());
    std::set<int32_t> levels;
    carto::CollectLayerLevels(levels,
                              MakeLayer(CLSID_GroupLayer, "group", {features, Create<ILayer>(CLSID_RasterLayer)}));
    // The 4 and 7 are found through the group; -3 is not in the renderer's array and comes from
    // elsewhere in the tree.
    EXPECT_EQ(levels, (std::set{-3, 4, 7}));
}

}  // namespace
}  // namespace oxar::test

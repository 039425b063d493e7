// Layers, masks and labels as a map's output uses them.
#include "oxar/suite/labeling.h"
#include "oxar/suite/masking.h"
#include "support/layer_fixtures.h"
#include "support/map_fixture.h"

namespace oxar::test {
namespace {

class LayersInAMap : public MapTest {
protected:
    void OutputTo(Sheet& sheet) {
        const RECT frame{0, 0, 100, 100};
        EXPECT_OK(view_->Output(ToOleHandle(sheet.Bitmap().CreateDCW()), 72, &frame, MakeEnvelope({0, 0, 100, 100}),
                                nullptr));
    }

    WKSEnvelope Ink() {
        Sheet sheet;
        OutputTo(sheet);
        return sheet.Ink();
    }
};

TEST_F(LayersInAMap, LabelsKeepOffALayerWithABarrierWeight) {
    // Lake and marker are white on a white sheet, so the only ink that can show is the label's
    // text.
    const auto lake = BoxLayer(workspace_, u"lake", BoxWkt(55, 0, 100, 100), kWhite);
    const auto towns = LayerOver(MakeFeatureClass(workspace_, u"towns", 0, {{u"name"}}, {{"POINT (50 50)", "Town"}}),
                                 MakeMarkerSymbol(kWhite, 4).As<ISymbol>());
    map_->AddLayer(lake);
    map_->AddLayer(towns);
    EXPECT_TRUE(Ink().IsEmpty());
    towns->SetShowLabels(VARIANT_TRUE);
    EXPECT_GT(Ink().XMin, 50);
    // Until now the label could lie over the lake, which begins at x = 55. With a weight the lake
    // pushes it to the other side of the town.
    lake.As<IBarrierProvider2>()->SetBarrierWeight(1);
    EXPECT_LT(Ink().XMax, 50);
}

TEST_F(LayersInAMap, AMaskHidesWhatLiesUnderItEvenWhenThatIsEverything) {
    const auto land = BoxLayer(workspace_, u"land", BoxWkt(0, 0, 100, 100), kGreen);
    map_->AddLayer(land);
    Face<ILayerMasking>()->put_UseMasking(VARIANT_TRUE);
    const auto masks = Create<ISet>(CLSID_ObjectSet);
    // The mask is not added to the map; it works through its shape alone.
    masks->Add(BoxLayer(workspace_, u"half", BoxWkt(-10, -10, 50, 110), kRed));
    Face<ILayerMasking>()->put_MaskingLayers(land, masks);
    EXPECT_TRUE(IsBox(Ink(), {50, 0, 100, 100}));

    // The masks overlap from 40 to 50 and together cover the land. If overlaps cancelled out, that
    // strip would show, and if an empty remainder counted as no mask, all of the land would.
    masks->Add(BoxLayer(workspace_, u"rest", BoxWkt(40, -10, 110, 110), kRed));
    Face<ILayerMasking>()->put_MaskingLayers(land, masks);
    EXPECT_TRUE(Ink().IsEmpty());
}

}  // namespace
}  // namespace oxar::test
